// Functions that change things run on registers: elements of INTEGER and
// REAL array parameters written with =, += and -=, GLOBAL and STATIC
// numbers read and written, lines written as the last steps. Each run is
// checked against values and lines worked by hand and against the same
// run with every instruction on the general path (`!!idebug memveropcode`,
// which keeps calls off the registers): values, messages, lines, and the
// arrays, globals and statics left behind, also when a run fails after
// some writes, when arguments alias what the function writes and when an
// interrupt or host code stops the run.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "sm/execute/smexepure.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/sm/smjoin.h"
#include "tests/sm/smrunboth.h"

namespace {

struct SmEffRandom {
  std::uint32_t state;
  explicit SmEffRandom(std::uint32_t seed) : state(seed) {}
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
};

const char* const kSmEffGlobals[] = {"sme_ga", "sme_gr", "sme_gi", "sme_gx", "sme_total", "sme_gg", "sme_o"};

class SmExeEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    fresh();
  }
  void TearDown() override {
    SmExecString("!!idebug off memveropcode\n", nullptr);
    fresh();
    SmMsgFirstClear();
  }
  // No functions (their statics go with them) and none of the globals.
  static void fresh() {
    SmFuncClear(nullptr);
    for (const char* name : kSmEffGlobals) SmSymbDeleteGlobal(name);
  }
  void define(const std::string& script) {
    const int errors = SmGetErrCounts(0);
    SmExecString(script.c_str(), nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors) << script;
  }
  static bool qualifies(const char* name) {
    SmFunction* fn = SmFuncFind(name);
    return fn && SmExePureQualifies(fn) == 1;
  }
  static int compare(const std::string& script, const std::vector<std::string>& statements, const std::string& what) {
    return smBothCompare(script, statements, what, fresh);
  }
};

// Values and lines worked by hand; each callee runs on registers.
TEST_F(SmExeEffects, WritesGiveTheValuesWorkedByHand) {
  const std::string script =
      "FUNCTION sme_fill(v, n)\nINTEGER v(5), n, i\nFOR (i = 1 TO n)\n  v(i) = i * i\nEND FOR\n"
      "RETURN v(n) + v(1)\nEND FUNCTION\n"
      "FUNCTION sme_h1()\nINTEGER a(5), r\nr = sme_fill(a, 4)\nRETURN r * 1000 + a(1) + a(2) + a(3) + a(4) + a(5)\n"
      "END FUNCTION\n"
      "FUNCTION sme_acc(w, x)\nREAL w(0:2), x\nw(0) += x\nw(1) -= 2 * x\nw(2) = w(0) + w(1)\nRETURN w(2)\n"
      "END FUNCTION\n"
      "FUNCTION sme_h2()\nREAL b(0:2), r\nb(0) = 1.5\nb(1) = 10\nr = sme_acc(b, 0.25)\n"
      "RETURN r * 100 + b(0) + b(1) * 10\nEND FUNCTION\n"
      "FUNCTION sme_trunc(v, x)\nINTEGER v(3)\nREAL x\nv(1) = x * 3\nv(2) += x\nv(3) -= x\n"
      "RETURN v(1) * 100 + v(2) * 10 + v(3)\nEND FUNCTION\n"
      "FUNCTION sme_h3()\nINTEGER a(3)\nRETURN sme_trunc(a, 2.7) * 10 + a(3)\nEND FUNCTION\n"
      "FUNCTION sme_tally(x)\nINTEGER x\nGLOBAL INTEGER sme_total\nSTATIC INTEGER calls\ncalls = calls + 1\n"
      "sme_total += x\nRETURN calls * 1000 + sme_total\nEND FUNCTION\n"
      "FUNCTION sme_say(v, t, x)\nINTEGER v(2)\nSTRING t[8]\nINTEGER x\nv(2) = x * 2\n"
      "write_line(\"say\", t, x, v(2), 0.5)\nRETURN x * 2\nEND FUNCTION\n"
      "FUNCTION sme_h5()\nINTEGER a(2)\nSTRING s[8]\ns = \"ab\"\nRETURN sme_say(a, s, 3) * 10 + a(2)\nEND FUNCTION\n"
      "FUNCTION sme_mark(v, n)\nINTEGER v(10), n\nIF (n < 1) THEN\n  RETURN 0\nEND IF\nv(n) = n * 2\n"
      "RETURN sme_mark(v, n - 2) + v(n)\nEND FUNCTION\n"
      "FUNCTION sme_h6()\nINTEGER a(10), r\nr = sme_mark(a, 9)\nRETURN r * 1000 + a(1) + a(2) + a(9)\nEND FUNCTION\n"
      "FUNCTION sme_loc(x)\nINTEGER x, w(3)\nw(1) += x\nw(2) = w(1) * 2\nRETURN w(1) * 100 + w(2) * 10 + w(3)\n"
      "END FUNCTION\n"
      "FUNCTION sme_locpass(x)\nINTEGER x, w(5), r\nr = sme_fill(w, x)\nRETURN r * 100 + w(2) + w(3)\nEND FUNCTION\n"
      "GLOBAL INTEGER sme_total\nsme_total = 5\n";
  define(script);
  for (const char* name :
       {"sme_fill", "sme_acc", "sme_trunc", "sme_tally", "sme_say", "sme_mark", "sme_loc", "sme_locpass"})
    EXPECT_TRUE(qualifies(name)) << name;
  const struct {
    const char* call;
    int type;
    double value;
    std::vector<std::string> lines;
  } cases[] = {
      // 16 + 1, then 1 + 4 + 9 + 16 + 0.
      {"sme_h1()", SM_TYPE_INTEGER, 17030, {}},
      // w = (1.75, 9.5, 11.25): 1125 + 1.75 + 95.
      {"sme_h2()", SM_TYPE_REAL, 1221.75, {}},
      // 8.1 truncated to 8, 2.7 to 2, -2.7 to -2: 818 * 10 - 2.
      {"sme_h3()", SM_TYPE_INTEGER, 8178, {}},
      // 5 + 3, then 8 + 4.
      {"sme_tally(3)", SM_TYPE_INTEGER, 1008, {}},
      {"sme_tally(4)", SM_TYPE_INTEGER, 2012, {}},
      {"sme_h5()", SM_TYPE_INTEGER, 66, {"say ab 3 6 0.5"}},
      // Marks 18, 14, 10, 6, 2 at 9, 7, 5, 3, 1.
      {"sme_h6()", SM_TYPE_INTEGER, 50020, {}},
      // Local arrays start at zero in each call: 4, 8 and 0, twice.
      {"sme_loc(4)", SM_TYPE_INTEGER, 480, {}},
      {"sme_loc(4)", SM_TYPE_INTEGER, 480, {}},
      // A local array filled by the callee: 9 + 1, then 4 + 9.
      {"sme_locpass(3)", SM_TYPE_INTEGER, 1013, {}},
  };
  for (const auto& c : cases) {
    const SmBothRun run = smBothRun(c.call);
    ASSERT_EQ(run.type, c.type) << c.call;
    if (c.type == SM_TYPE_INTEGER)
      EXPECT_EQ(run.i, static_cast<std::int32_t>(c.value)) << c.call;
    else
      EXPECT_EQ(run.r, static_cast<float>(c.value)) << c.call;
    EXPECT_EQ(run.errors, 0) << c.call;
    EXPECT_EQ(run.lines, c.lines) << c.call;
    EXPECT_EQ(run.depth, -1) << c.call;
  }
  // The same statements on the general path.
  std::vector<std::string> calls;
  for (const auto& c : cases) calls.push_back(c.call);
  compare(script, calls, "worked by hand");
}

// A subscript out of the bounds after some writes: the general path
// reports it, and what the run wrote before it stays as the general path
// leaves it. 1, 2 and 3 written, then v(4) fails: 123.
TEST_F(SmExeEffects, AFailureAfterWritesLeavesWhatTheGeneralPathLeaves) {
  const std::string script =
      "FUNCTION sme_oob(v, n)\nINTEGER v(3), n, i\nGLOBAL INTEGER sme_gi\nsme_gi = sme_gi + 5\n"
      "FOR (i = 1 TO n)\n  v(i) = i\nEND FOR\nRETURN 1\nEND FUNCTION\n"
      "FUNCTION sme_osum()\nGLOBAL INTEGER sme_o(3), sme_gi\nRETURN sme_o(1) * 100 + sme_o(2) * 10 + sme_o(3) + "
      "sme_gi * 1000\nEND FUNCTION\n"
      "GLOBAL INTEGER sme_o(3), sme_gi\n";
  define(script);
  EXPECT_TRUE(qualifies("sme_oob"));
  const SmBothRun failed = smBothRun("sme_oob(sme_o, 5)");
  EXPECT_EQ(failed.type, SM_TYPE_NONE);
  EXPECT_EQ(failed.errors, 1);
  const SmBothRun sum = smBothRun("sme_osum()");
  EXPECT_EQ(sum.i, 5123);
  compare(script, {"sme_oob(sme_o, 5)", "sme_osum()", "sme_oob(sme_o, 3)", "sme_osum()"}, "out of bounds");
}

// The same array passed twice is one array; a GLOBAL or an element passed
// to a function that writes it is read through the parameter after the
// write, as the general path passes it.
TEST_F(SmExeEffects, ArgumentsThatAliasWhatIsWrittenGiveTheValuesWorkedByHand) {
  const std::string script =
      "FUNCTION sme_two(p, q)\nINTEGER p(3), q(3)\np(1) = 5\nq(1) += 1\nRETURN p(1) * 10 + q(1)\nEND FUNCTION\n"
      "FUNCTION sme_same()\nINTEGER a(3)\nRETURN sme_two(a, a)\nEND FUNCTION\n"
      "FUNCTION sme_apart()\nINTEGER a(3), b(3)\nRETURN sme_two(a, b)\nEND FUNCTION\n"
      "FUNCTION sme_garg(x)\nINTEGER x\nGLOBAL INTEGER sme_gg\nsme_gg = sme_gg + 10\nRETURN x\nEND FUNCTION\n"
      "FUNCTION sme_gpass()\nGLOBAL INTEGER sme_gg\nRETURN sme_garg(sme_gg) * 100 + sme_gg\nEND FUNCTION\n"
      "FUNCTION sme_el(v, y)\nINTEGER v(3), y\nv(2) = 7\nRETURN y\nEND FUNCTION\n"
      "FUNCTION sme_elcall()\nINTEGER a(3)\nRETURN sme_el(a, a(2))\nEND FUNCTION\n"
      "FUNCTION sme_elpass(v)\nINTEGER v(3)\nRETURN sme_el(v, v(2)) * 100 + sme_two(v, v)\nEND FUNCTION\n"
      "FUNCTION sme_elouter()\nINTEGER a(3)\nRETURN sme_elpass(a)\nEND FUNCTION\n"
      "GLOBAL INTEGER sme_gg\nsme_gg = 1\n";
  define(script);
  const struct {
    const char* call;
    std::int32_t value;
  } cases[] = {
      {"sme_same()", 66},   // one place: 5, then 6
      {"sme_apart()", 51},  // 5 and 1
      {"sme_garg(sme_gg)", 11},
      // Passed on from a function: 21 read after the write, twice.
      {"sme_gpass()", 2121},
      {"sme_elcall()", 7},
      {"sme_elouter()", 766},
  };
  std::vector<std::string> calls;
  for (const auto& c : cases) {
    const SmBothRun run = smBothRun(c.call);
    ASSERT_EQ(run.type, SM_TYPE_INTEGER) << c.call;
    EXPECT_EQ(run.i, c.value) << c.call;
    EXPECT_EQ(run.errors, 0) << c.call;
    calls.push_back(c.call);
  }
  compare(script, calls, "aliasing");
}

// Programs made at random: a function writing elements of an INTEGER and
// a REAL array argument (=, +=, -=, in and out of loops, now and then out
// of the bounds or dividing by zero), GLOBAL and STATIC numbers, now and
// then a line at its end; called in a loop, directly or through another
// function, with global arrays; the arrays and globals written out after
// each call.
TEST_F(SmExeEffects, RandomFunctionsLeaveWhatTheGeneralPathLeaves) {
  int registered = 0, programs = 0, failed = 0;
  for (const std::uint32_t seed : {7u, 2024u, 65537u, 4000000007u}) {
    SmEffRandom random(seed);
    for (int program = 0; program < 12; ++program) {
      auto sub6 = [&]() -> std::string {
        if (random.below(12) == 0) return random.below(2) ? "7" : "0";
        const char* v[] = {"i", "x", "s", "j"};
        return smJoin(
            {"mod(abs(", std::string(v[random.below(4)]), " + ", std::to_string(random.below(6)), "), 6) + 1"});
      };
      auto sub02 = [&]() { return "mod(abs(s + " + std::to_string(random.below(5)) + "), 3)"; };
      auto sub13 = [&]() { return std::to_string(random.below(3) + 1); };
      auto intExpr = [&]() -> std::string {
        switch (random.below(7)) {
          case 0:
            return "x * " + std::to_string(random.below(5) + 1);
          case 1:
            return "a(" + sub6() + ")";
          case 2:
            return "sme_gi - " + std::to_string(random.below(4));
          case 3:
            return "c + s";
          case 4:
            return random.below(3) == 0 ? "s / (x - 2)" : "mod(s, 97)";
          case 5:
            return random.below(2) ? smJoin({"b(", sub02(), ", ", sub13(), ") * 2"}) : "w(mod(abs(s), 4) + 2)";
          default:
            return std::to_string(random.below(20) - 5);
        }
      };
      auto realExpr = [&]() -> std::string {
        switch (random.below(5)) {
          case 0:
            return "t * 0.5";
          case 1:
            return smJoin({"b(", sub02(), ", ", sub13(), ") + 0.25"});
          case 2:
            return "sme_gx - x";
          case 3:
            return "cr + a(" + sub6() + ")";
          default:
            return std::to_string(random.below(9)) + ".75";
        }
      };
      auto statement = [&](const std::string& indent) -> std::string {
        const char* ops[] = {" = ", " += ", " -= "};
        const std::string op = ops[random.below(3)];
        switch (random.below(8)) {
          case 0:
          case 1:
            return smJoin({indent, "a(", sub6(), ")", op, intExpr(), "\n"});
          case 2:
            return smJoin({indent, "b(", sub02(), ", ", sub13(), ")", op, realExpr(), "\n"});
          case 3:
            return indent + "sme_gi" + op + intExpr() + "\n";
          case 4:
            return indent + "sme_gx" + op + realExpr() + "\n";
          case 5:
            return indent + (random.below(2) ? "c = c + 1\n" : "cr -= 0.25\n");
          case 6:
            return smJoin({indent, (random.below(2) ? "s = s + " : "w(mod(abs(s + j), 4) + 2)" + op), intExpr(), "\n"});
          default:
            return indent + "t = t + " + realExpr() + "\n";
        }
      };
      // A count of the passes first: a pass done twice shows in it.
      std::string body = random.below(2) ? "sme_gi = sme_gi + 1\n" : "a(mod(x, 6) + 1) += 1\n";
      for (int k = random.below(4) + 2; k > 0; --k) {
        if (random.below(3) == 0) {
          body += "FOR (j = 1 TO " + std::to_string(random.below(4) + 1) + ")\n";
          for (int m = random.below(2) + 1; m > 0; --m) body += statement("  ");
          body += "END FOR\n";
        } else if (random.below(4) == 0) {
          body += smJoin({"IF (s > ", std::to_string(random.below(10)), ") THEN\n", statement("  "), "END IF\n"});
        } else {
          body += statement("");
        }
      }
      if (random.below(3) == 0) body += "write_line(\"r\", s, t, sme_gi, x)\n";
      const bool through = random.below(3) == 0;
      const std::string script =
          "FUNCTION sme_r(a, b, x)\nINTEGER a(6), x, i = 1, j, s = 0, w(2:5)\nREAL b(0:2, 3), t = 0.5\n"
          "GLOBAL INTEGER sme_gi\nGLOBAL REAL sme_gx\nSTATIC INTEGER c\nSTATIC REAL cr\n" +
          body +
          "RETURN s + t + c + cr\nEND FUNCTION\n"
          "FUNCTION sme_mid(a, b, x)\nINTEGER a(6), x\nREAL b(0:2, 3)\nRETURN sme_r(a, b, x) * 2\nEND FUNCTION\n"
          "FUNCTION sme_main(n)\nINTEGER n, i\nREAL k = 0\nGLOBAL INTEGER sme_ga(6)\nGLOBAL REAL sme_gr(0:2, 3)\n"
          "FOR (i = 1 TO n)\n  k = k + " +
          (through ? "sme_mid" : "sme_r") +
          "(sme_ga, sme_gr, i)\nEND FOR\nRETURN k\nEND FUNCTION\n"
          "FUNCTION sme_dump()\nGLOBAL INTEGER sme_ga(6), sme_gi\nGLOBAL REAL sme_gr(0:2, 3), sme_gx\n"
          "write_line(sme_ga)\nwrite_line(sme_gr)\nwrite_line(sme_gi, sme_gx)\nRETURN 0\nEND FUNCTION\n"
          "GLOBAL INTEGER sme_ga(6), sme_gi\nGLOBAL REAL sme_gr(0:2, 3), sme_gx\nsme_gi = 3\nsme_gx = 1.5\n";
      fresh();
      SmExecString(script.c_str(), nullptr);
      ++programs;
      if (qualifies("sme_r")) ++registered;
      const std::string n = std::to_string(random.below(5) + 1);
      failed += compare(script,
                        {"sme_main(" + n + ")", "sme_dump()", "sme_main(3)", "sme_dump()", "sme_r(sme_ga, sme_gr, 2)"},
                        script);
    }
  }
  // Most of the functions run on registers.
  EXPECT_GT(registered, programs / 2);
  // Some runs fail after their first writes.
  EXPECT_GT(failed, 0);
}

// A run that changes its array argument's words far more often than the
// array has words (two elements whose places share an entry of the log's
// index, changed in turn 1.2 million times) ends on registers with the
// counts worked by hand, 3 * 600000; one that fails after as many changes
// (a subscript past the bounds at its end) leaves the array and the GLOBAL
// as they were and runs on the general path, which reports the element.
TEST_F(SmExeEffects, ARunChangingWordsOftenEndsOnRegistersAndIsPutBackWhenItFails) {
  define(
      "FUNCTION sme_long(v, n)\nINTEGER v(300), n, i\nFOR (i = 1 TO n)\n  v(1) += 1\n  v(257) += 2\nEND FOR\n"
      "RETURN v(1) + v(257)\nEND FUNCTION\n"
      "FUNCTION sme_longcall(n)\nINTEGER n, a(300), r\nr = sme_long(a, n)\nRETURN r * 10 + a(1) - a(257) / 2\n"
      "END FUNCTION\n"
      "FUNCTION sme_longfail(v, n, k)\nINTEGER v(300), n, k, i\nGLOBAL INTEGER sme_lg\nFOR (i = 1 TO n)\n"
      "  v(mod(i, 300) + 1) += 1\n  sme_lg = sme_lg + 1\nEND FOR\nRETURN v(k)\nEND FUNCTION\n"
      "FUNCTION sme_zero(v)\nINTEGER v(300), i\nFOR (i = 1 TO 300)\n  v(i) = 0\nEND FOR\nRETURN 0\nEND FUNCTION\n"
      "GLOBAL INTEGER sme_la(300), sme_lg\n");
  EXPECT_TRUE(qualifies("sme_long"));
  EXPECT_TRUE(qualifies("sme_longfail"));
  const SmBothRun run = smBothRun("sme_longcall(600000)");
  ASSERT_EQ(run.type, SM_TYPE_INTEGER);
  EXPECT_EQ(run.i, 18000000);
  EXPECT_EQ(run.errors, 0);
  const SmBothRun small = smBothRun("sme_longcall(1000)");
  EXPECT_EQ(small.i, 30000);
  // 900,000 passes: each element counted 3,000 times, the GLOBAL 900,000
  // times; element 301 is past the bounds. The general path made the
  // changes once before it failed.
  for (const bool general : {false, true}) {
    SmExecString("sme_lg = 0\nsme_zero(sme_la)\n", nullptr);
    const SmBothRun failed =
        general ? smBothGeneral("sme_longfail(sme_la, 900000, 301)") : smBothRun("sme_longfail(sme_la, 900000, 301)");
    EXPECT_EQ(failed.errors, 1) << general;
    EXPECT_EQ(smBothRun("sme_lg").i, 900000) << general;
    EXPECT_EQ(smBothRun("sme_la(1) + sme_la(150) + sme_la(300)").i, 9000) << general;
  }
}

// An endless loop writing elements and a GLOBAL: the interrupt stops it on
// registers as on the general path, and the next run goes to its end.
TEST_F(SmExeEffects, AnInterruptStopsAWritingLoopAsOnTheGeneralPath) {
  define(
      "FUNCTION sme_spin(v, n)\nINTEGER v(3), n, i\nGLOBAL INTEGER sme_gi\nFOR (i = 1 TO 2 BY n)\n"
      "  v(mod(i, 3) + 1) += 1\n  sme_gi = sme_gi + 1\nEND FOR\nRETURN v(1) + v(2) + v(3)\nEND FUNCTION\n"
      "FUNCTION sme_sum()\nGLOBAL INTEGER sme_ga(3)\nRETURN sme_ga(1) + sme_ga(2) + sme_ga(3)\nEND FUNCTION\n"
      "GLOBAL INTEGER sme_ga(3), sme_gi\n");
  EXPECT_TRUE(qualifies("sme_spin"));
  SmBothRun runs[2];
  for (const bool general : {false, true}) {
    runs[general] = smBothInterrupted("sme_spin(sme_ga, 0)", general);
    EXPECT_EQ(runs[general].type, SM_TYPE_NONE) << general;
    EXPECT_EQ(runs[general].depth, -1) << general;
    ASSERT_FALSE(runs[general].lines.empty()) << general;
    EXPECT_EQ(SmFuncInUse(SmFuncFind("sme_spin")), 0) << general;
  }
  EXPECT_EQ(runs[0].errors, runs[1].errors);
  EXPECT_EQ(runs[0].lastCode, runs[1].lastCode);
  EXPECT_EQ(runs[0].lines.back(), runs[1].lines.back());
  // Steps of 1: two more passes, each adding one to an element.
  const SmBothRun before = smBothRun("sme_sum()");
  const SmBothRun done = smBothRun("sme_spin(sme_ga, 1)");
  ASSERT_EQ(done.type, SM_TYPE_INTEGER);
  EXPECT_EQ(done.errors, 0);
  EXPECT_EQ(done.i, before.i + 2);
}

// Host code that aborts the run while a line is written: the line is out,
// what the run changed before it stays and nothing after it is done, as on
// the general path.
int smEffAbortAt = 0;
int smEffLines = 0;
std::vector<std::string> smEffWritten;
void smEffAbortHook(const char* text) {
  smEffWritten.push_back(text ? text : "");
  if (++smEffLines == smEffAbortAt) SmMsgSetExecAbort(1);
}

// Runs text with the output going to smEffAbortHook.
SmBothRun smEffRunHooked(const std::string& text) {
  smEffWritten.clear();
  smEffLines = 0;
  SmBothRun run;
  SmMsgLastClear();
  const int errors = SmGetErrCounts(0);
  UiTextHook oldMessage = UiSetMessageHook(smEffAbortHook);
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text.c_str(), &cell);
  UiSetMessageHook(oldMessage);
  run.type = cell.dataType & SM_TYPE_MASK;
  if (run.type == SM_TYPE_INTEGER) run.i = cell.value.i;
  SmSymbFree(&cell);
  run.errors = SmGetErrCounts(0) - errors;
  run.lastCode = errors == SmGetErrCounts(0) ? 0 : SmMsgLastCode();
  run.depth = SmExeCallDepth();
  run.lines = smEffWritten;
  SmMsgFirstClear();
  return run;
}

TEST_F(SmExeEffects, HostCodeAbortingWhileALineIsWrittenStopsTheRunThere) {
  const std::string script =
      "FUNCTION sme_abw(v, x)\nINTEGER v(2), x\nGLOBAL INTEGER sme_gi\nv(1) = v(1) + x\nsme_gi = sme_gi + 1\n"
      "write_line(\"at\", x, v(1))\nRETURN sme_gi * 10\nEND FUNCTION\n"
      "FUNCTION sme_abloop(n)\nINTEGER n, i, k = 0\nGLOBAL INTEGER sme_ga(2)\nFOR (i = 1 TO n)\n"
      "  k = k + sme_abw(sme_ga, i)\nEND FOR\nRETURN k\nEND FUNCTION\n"
      "FUNCTION sme_state()\nGLOBAL INTEGER sme_ga(2), sme_gi\nRETURN sme_ga(1) * 100 + sme_gi\nEND FUNCTION\n"
      "GLOBAL INTEGER sme_ga(2), sme_gi\n";
  for (const int at : {1, 3}) {
    SmBothRun runs[2], states[2];
    for (const bool general : {false, true}) {
      fresh();
      SmExecString(script.c_str(), nullptr);
      if (!general) {
        EXPECT_TRUE(qualifies("sme_abw"));
      }
      smEffAbortAt = at;
      if (general) SmExecString("!!idebug memveropcode\n", nullptr);
      runs[general] = smEffRunHooked("sme_abloop(5)");
      if (general) SmExecString("!!idebug off memveropcode\n", nullptr);
      smEffAbortAt = 0;
      states[general] = smBothRun("sme_state()");
    }
    // Passes 1 to at ran: v(1) = 1 + 2 + ... + at, the global at.
    EXPECT_EQ(states[0].i, at * (at + 1) / 2 * 100 + at) << at;
    EXPECT_EQ(states[0].i, states[1].i) << at;
    EXPECT_EQ(runs[0].type, runs[1].type) << at;
    EXPECT_EQ(runs[0].errors, runs[1].errors) << at;
    EXPECT_EQ(runs[0].lastCode, runs[1].lastCode) << at;
    std::vector<std::string> written[2];
    for (int k = 0; k < 2; ++k)
      for (const std::string& line : runs[k].lines)
        if (line.rfind("at ", 0) == 0) written[k].push_back(line);
    EXPECT_EQ(written[0], written[1]) << at;
    EXPECT_EQ(static_cast<int>(written[0].size()), at) << at;
    EXPECT_EQ(runs[0].lines, runs[1].lines) << at;
    EXPECT_EQ(runs[0].depth, -1) << at;
  }
}

}  // namespace
