// Pure numeric script functions run on registers. Each case runs twice: as
// it runs, and with every instruction on the general path (memory
// verification by instruction on, which verifies nothing here and keeps
// calls off the registers). Both runs must give the same value, messages,
// output lines and statuses, and the value must be the one worked by hand:
// recursion and mutual recursion, INTEGER wrap, REAL truncation, mixed
// promotion, IF / ELSE IF chains, mod and abs, a division by zero and the
// depth limit deep inside a recursion, an interrupt during a long
// recursion, traced calls, a function defined anew and functions that do
// not qualify; array arguments read element by element; FOR loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "sm/execute/smexe.h"
#include "sm/execute/smexepure.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smexec.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/sm/smjoin.h"
#include "tests/sm/smrunboth.h"
#include "utilities/message/message.h"

namespace {

const char* const kSmPureScript =
    "FUNCTION smp_fib(n)\n"
    "INTEGER n\n"
    "IF (n < 2) THEN\n"
    "  RETURN n\n"
    "END IF\n"
    "RETURN smp_fib(n - 1) + smp_fib(n - 2)\n"
    "END FUNCTION\n"
    "FUNCTION smp_even(n)\n"
    "INTEGER n\n"
    "IF (n == 0) THEN\n"
    "  RETURN 1\n"
    "END IF\n"
    "RETURN smp_odd(n - 1)\n"
    "END FUNCTION\n"
    "FUNCTION smp_odd(n)\n"
    "INTEGER n\n"
    "IF (n == 0) THEN\n"
    "  RETURN 0\n"
    "END IF\n"
    "RETURN smp_even(n - 1)\n"
    "END FUNCTION\n"
    "FUNCTION smp_wrap(x)\n"
    "INTEGER x, y\n"
    "y = x * 65536\n"
    "RETURN y * 65536 + x + 2147483647 - -x\n"
    "END FUNCTION\n"
    "FUNCTION smp_trunc(x)\n"
    "REAL x\n"
    "INTEGER k\n"
    "k = x * 2.5\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smp_mixed(i, r)\n"
    "INTEGER i, t\n"
    "REAL r, s\n"
    "s = i / 4 + r\n"
    "t = s * 3\n"
    "RETURN t + s / 2\n"
    "END FUNCTION\n"
    "FUNCTION smp_grade(n)\n"
    "INTEGER n\n"
    "IF (n < 0) THEN\n"
    "  RETURN -1\n"
    "ELSE IF (n < 10 && !(n == 5)) THEN\n"
    "  RETURN 1\n"
    "ELSE IF (n == 5 || n > 100) THEN\n"
    "  RETURN 5\n"
    "ELSE\n"
    "  RETURN 2\n"
    "END IF\n"
    "END FUNCTION\n"
    "FUNCTION smp_mods(a, b)\n"
    "INTEGER a, b\n"
    "REAL r\n"
    "r = mod(a * 1.5, b)\n"
    "RETURN mod(a, b) + abs(a - 100) + r\n"
    "END FUNCTION\n"
    "FUNCTION smp_div(n, d)\n"
    "INTEGER n, d\n"
    "IF (n == 0) THEN\n"
    "  RETURN 100 / d\n"
    "END IF\n"
    "RETURN smp_div(n - 1, d) + 1\n"
    "END FUNCTION\n"
    "FUNCTION smp_down(n)\n"
    "INTEGER n\n"
    "IF (n == 0) THEN\n"
    "  RETURN 0\n"
    "END IF\n"
    "RETURN smp_down(n - 1) + 2\n"
    "END FUNCTION\n"
    // Called from a loop: the compiled statement calls the function.
    "FUNCTION smp_loop(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = mod(k * 3 + smp_fib(mod(i, 12)), 100000)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    // An element, a global and a REAL passed to pure functions.
    "FUNCTION smp_elements(k)\n"
    "INTEGER k, a(4)\n"
    "a(3) = k\n"
    "RETURN smp_fib(a(3)) * 1000 + smp_grade(a(3) - 20)\n"
    "END FUNCTION\n"
    // Not pure: writes its parameter, or writes a line.
    "FUNCTION smp_writer(x)\n"
    "INTEGER x\n"
    "x = x + 1\n"
    "RETURN x * 2\n"
    "END FUNCTION\n"
    "FUNCTION smp_writer_caller()\n"
    "INTEGER v = 5, w\n"
    "w = smp_writer(v)\n"
    "RETURN v * 100 + w\n"
    "END FUNCTION\n"
    "FUNCTION smp_says(x)\n"
    "INTEGER x\n"
    "write_line(\"said\")\n"
    "RETURN x + 1\n"
    "END FUNCTION\n";

using SmPureRun = SmBothRun;

SmPureRun smPureRun(const std::string& text) { return smBothRun(text); }
SmPureRun smPureGeneral(const std::string& text) { return smBothGeneral(text); }
void smPureExpectSame(const SmPureRun& a, const SmPureRun& b, const std::string& what) { smBothExpectSame(a, b, what); }

// Runs text both ways and checks an INTEGER answer.
void smPureExpectInt(const std::string& text, std::int32_t value) {
  const SmPureRun fast = smPureRun(text);
  ASSERT_EQ(fast.type, SM_TYPE_INTEGER) << text;
  EXPECT_EQ(fast.i, value) << text;
  EXPECT_EQ(fast.errors, 0) << text;
  smPureExpectSame(fast, smPureGeneral(text), text);
}

void smPureExpectReal(const std::string& text, float value) {
  const SmPureRun fast = smPureRun(text);
  ASSERT_EQ(fast.type, SM_TYPE_REAL) << text;
  EXPECT_EQ(fast.r, value) << text;
  EXPECT_EQ(fast.errors, 0) << text;
  smPureExpectSame(fast, smPureGeneral(text), text);
}

bool smPureQualifies(const char* name) { return SmExePureQualifies(SmFuncFind(name)) == 1; }

class SmExePure : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    errors = SmGetErrCounts(0);
    SmExecString(kSmPureScript, nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors);
  }
  void TearDown() override {
    SmExecString("!!idebug off memveropcode\n!!trace stdout none\n", nullptr);
    SmFuncClear(nullptr);
    SmMsgFirstClear();
  }
  int errors = 0;
};

std::int32_t smPureFib(int n) { return n < 2 ? n : smPureFib(n - 1) + smPureFib(n - 2); }

TEST_F(SmExePure, RecursionAndMutualRecursionGiveTheValuesWorkedByHand) {
  for (const char* name : {"smp_fib", "smp_even", "smp_odd", "smp_wrap", "smp_trunc", "smp_mixed", "smp_grade",
                           "smp_mods", "smp_div", "smp_down"})
    EXPECT_TRUE(smPureQualifies(name)) << name;
  // A FOR loop of a local runs on registers too.
  EXPECT_TRUE(smPureQualifies("smp_loop"));
  const struct {
    int n;
    std::int32_t fib;
  } fibs[] = {{0, 0}, {1, 1}, {2, 1}, {10, 55}, {20, 6765}, {24, 46368}};
  for (const auto& c : fibs) smPureExpectInt("smp_fib(" + std::to_string(c.n) + ")", c.fib);
  for (int n : {0, 1, 7, 10, 61}) {
    smPureExpectInt("smp_even(" + std::to_string(n) + ")", n % 2 == 0 ? 1 : 0);
    smPureExpectInt("smp_odd(" + std::to_string(n) + ")", n % 2 == 1 ? 1 : 0);
  }
  // From a loop: k = (3k + fib(i mod 12)) mod 100000.
  std::int32_t k = 0;
  for (int i = 1; i <= 300; ++i) k = (k * 3 + smPureFib(i % 12)) % 100000;
  smPureExpectInt("smp_loop(300)", k);
}

TEST_F(SmExePure, IntegerWrapRealTruncationAndPromotionAreTheGeneralPaths) {
  // y = x * 2^16 and y * 2^16 wrap modulo 2^32, and so does the sum.
  for (std::int32_t x : {3, -5, 40000, -70001}) {
    const std::uint32_t ux = static_cast<std::uint32_t>(x);
    const std::uint32_t y = ux * 65536u;
    const std::uint32_t sum = y * 65536u + ux + 2147483647u + ux;
    smPureExpectInt("smp_wrap(" + std::to_string(x) + ")", static_cast<std::int32_t>(sum));
  }
  // k = x * 2.5 truncates toward zero: -1.3 * 2.5 = -3.25 gives -3.
  const struct {
    const char* x;
    std::int32_t k;
  } truncs[] = {{"-1.3", -3}, {"-0.2", 0}, {"1.9", 4}, {"-400.1", -1000}};
  for (const auto& c : truncs) smPureExpectInt(std::string("smp_trunc(") + c.x + ")", c.k);
  // s = i / 4 (INTEGER division) + r, t = s * 3 truncated, t + s / 2 a REAL.
  const struct {
    int i;
    const char* r;
    float rv;
  } mixes[] = {{-7, "0.25", 0.25f}, {9, "-3.5", -3.5f}, {100, "0.1", 0.1f}};
  for (const auto& c : mixes) {
    const float s = static_cast<float>(c.i / 4) + c.rv;
    const std::int32_t t = static_cast<std::int32_t>(s * 3.0f);
    smPureExpectReal("smp_mixed(" + std::to_string(c.i) + ", " + c.r + ")", static_cast<float>(t) + s / 2.0f);
  }
}

TEST_F(SmExePure, ElseIfChainsAndBuiltInsOfPlainNumbers) {
  const struct {
    int n;
    std::int32_t grade;
  } grades[] = {{-3, -1}, {4, 1}, {5, 5}, {50, 2}, {101, 5}, {9, 1}, {10, 2}};
  for (const auto& c : grades) smPureExpectInt("smp_grade(" + std::to_string(c.n) + ")", c.grade);
  // mod(a, b) truncates toward zero; mod of a REAL is x - y * trunc(x / y).
  for (const auto& ab : {std::pair<int, int>{-7, 3}, {22, 5}, {-13, -4}, {7, 1}}) {
    const int a = ab.first, b = ab.second;
    const double x = a * 1.5, y = b;
    const float r = static_cast<float>(x - y * std::trunc(x / y));
    const std::int32_t whole = a % b + std::abs(a - 100);
    smPureExpectReal("smp_mods(" + std::to_string(a) + ", " + std::to_string(b) + ")", static_cast<float>(whole) + r);
  }
  // mod by zero: the built-in's own message, as on the general path.
  const SmPureRun fast = smPureRun("smp_mods(5, 0)");
  EXPECT_GE(fast.errors, 1);
  smPureExpectSame(fast, smPureGeneral("smp_mods(5, 0)"), "mod by zero");
}

// mod of a REAL by a constant on registers, worked by hand as
// x - y * trunc(x / y) in double precision with the divisor a REAL: INTEGER
// and REAL divisors, negative ones, one a REAL does not hold exactly, and
// 0.0, which the built-in reports as on the general path.
TEST_F(SmExePure, ModOfARealByAConstantIsWorkedAsTheBuiltInWorksIt) {
  const struct {
    const char* text;
    float value;
  } divisors[] = {{"7", 7.0f},     {"100000", 100000.0f}, {"16777217", 16777217.0f},
                  {"0.75", 0.75f}, {"(-4)", -4.0f},       {"2.5e-3", 2.5e-3f}};
  const float dividends[] = {-7.5f, 0.0f, 3.25f, 123456.75f, 1.0e7f, -2.0e9f, 16777216.0f};
  for (const auto& d : divisors) {
    SmFuncClear(nullptr);
    const std::string script = std::string("FUNCTION smp_rmod(x)\nREAL x\nRETURN mod(x, ") + d.text +
                               ") + mod(x * 0.5, " + d.text + ")\n" + "END FUNCTION\n";
    SmExecString(script.c_str(), nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors) << script;
    ASSERT_TRUE(smPureQualifies("smp_rmod")) << script;
    for (const float x : dividends) {
      const auto mod = [&](float a) {
        const double xa = a, y = d.value;
        return static_cast<float>(xa - y * std::trunc(xa / y));
      };
      char call[64];
      std::snprintf(call, sizeof call, "smp_rmod(%.2f)", static_cast<double>(x));
      smPureExpectReal(call, mod(x) + mod(x * 0.5f));
    }
  }
  SmFuncClear(nullptr);
  SmExecString("FUNCTION smp_rmod(x)\nREAL x\nRETURN mod(x, 0.0)\nEND FUNCTION\n", nullptr);
  const SmPureRun fast = smPureRun("smp_rmod(2.5)");
  EXPECT_GE(fast.errors, 1);
  smPureExpectSame(fast, smPureGeneral("smp_rmod(2.5)"), "mod by 0.0");
}

TEST_F(SmExePure, DivisionByZeroAndTheDepthLimitDeepInARecursionAreReportedOnce) {
  smPureExpectInt("smp_div(6, 4)", 25 + 6);
  const SmPureRun divided = smPureRun("smp_div(6, 0)");
  EXPECT_EQ(divided.errors, 1);
  EXPECT_EQ(divided.lastCode, 7000033);
  smPureExpectSame(divided, smPureGeneral("smp_div(6, 0)"), "division by zero");
  // 150 levels fit below the limit; 400 do not.
  smPureExpectInt("smp_down(150)", 300);
  const SmPureRun deep = smPureRun("smp_down(400)");
  EXPECT_EQ(deep.errors, 1);
  EXPECT_EQ(deep.lastCode, 7000026);
  EXPECT_EQ(deep.type, SM_TYPE_NONE);
  smPureExpectSame(deep, smPureGeneral("smp_down(400)"), "depth limit");
  // Afterwards a good call runs.
  smPureExpectInt("smp_down(20)", 40);
  EXPECT_EQ(SmFuncInUse(SmFuncFind("smp_down")), 0);
}

TEST_F(SmExePure, AnInterruptDuringALongRecursionStopsTheRunAsOnTheGeneralPath) {
  // fib(32) makes 7 million calls: far more than 30 ms on either path.
  const SmPureRun fast = smBothInterrupted("smp_fib(32)", false);
  const SmPureRun general = smBothInterrupted("smp_fib(32)", true);
  EXPECT_EQ(fast.type, SM_TYPE_NONE);
  EXPECT_EQ(general.type, SM_TYPE_NONE);
  EXPECT_EQ(fast.errors, general.errors);
  EXPECT_EQ(fast.lastCode, general.lastCode);
  ASSERT_FALSE(fast.lines.empty());
  ASSERT_FALSE(general.lines.empty());
  EXPECT_EQ(fast.lines.back(), general.lines.back());
  EXPECT_EQ(fast.depth, -1);
  EXPECT_EQ(SmFuncInUse(SmFuncFind("smp_fib")), 0);
  // The next run goes to its end.
  smPureExpectInt("smp_fib(15)", 610);
}

// A loop of step 0 never ends: the interrupt stops it on registers as on
// the general path.
TEST_F(SmExePure, AnInterruptDuringAnEndlessLoopStopsTheRunAsOnTheGeneralPath) {
  SmExecString(
      "FUNCTION smpl_endless(n)\nINTEGER n, i, s = 0\nFOR (i = 1 TO 2 BY n)\n  s = mod(s + i, 7)\n"
      "END FOR\nRETURN s\nEND FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  EXPECT_TRUE(smPureQualifies("smpl_endless"));
  const SmPureRun fast = smBothInterrupted("smpl_endless(0)", false);
  const SmPureRun general = smBothInterrupted("smpl_endless(0)", true);
  EXPECT_EQ(fast.type, SM_TYPE_NONE);
  EXPECT_EQ(general.type, SM_TYPE_NONE);
  EXPECT_EQ(fast.errors, general.errors);
  EXPECT_EQ(fast.lastCode, general.lastCode);
  ASSERT_FALSE(fast.lines.empty());
  ASSERT_FALSE(general.lines.empty());
  EXPECT_EQ(fast.lines.back(), general.lines.back());
  EXPECT_EQ(fast.depth, -1);
  // A step of 1: 1 + 2 = 3.
  smPureExpectInt("smpl_endless(1)", 3);
}

// Arguments from elements and globals are read as numbers; arguments of
// another type or count take the general path, which reports them.
TEST_F(SmExePure, ArgumentsAreReadOrLeftToTheGeneralPath) {
  // fib(12) = 144 and grade(-8) = -1.
  smPureExpectInt("smp_elements(12)", 144 * 1000 - 1);
  SmExecString("GLOBAL INTEGER smp_global\nsmp_global = 11\n", nullptr);
  smPureExpectInt("smp_fib(smp_global)", 89);
  SmSymbDeleteGlobal("smp_global");
  const struct {
    const char* text;
    int code;
  } refused[] = {
      {"smp_fib(2.5)", 7000001},
      {"smp_fib()", 7000002},
      {"smp_fib(1, 2)", 7000003},
      {"smp_mixed(1, 2)", 7000001},
  };
  for (const auto& c : refused) {
    const SmPureRun fast = smPureRun(c.text);
    EXPECT_EQ(fast.errors, 1) << c.text;
    EXPECT_EQ(fast.lastCode, c.code) << c.text;
    smPureExpectSame(fast, smPureGeneral(c.text), c.text);
  }
}

TEST_F(SmExePure, TracedCallsTakeTheGeneralPathWithTheirTraceLines) {
  SmExecString("!!trace nostdout calls exits\n", nullptr);
  const SmPureRun fast = smPureRun("smp_fib(2)");
  const SmPureRun general = smPureGeneral("smp_fib(2)");
  SmExecString("!!trace stdout none\n", nullptr);
  ASSERT_EQ(fast.type, SM_TYPE_INTEGER);
  EXPECT_EQ(fast.i, 1);
  std::vector<std::string> traced;
  for (const std::string& line : fast.lines)
    if (line.find("smp_fib]") != std::string::npos) traced.push_back(line);
  const std::vector<std::string> expected = {"[Call to   smp_fib]",  " [Call to   smp_fib]", " [Exit from smp_fib]",
                                             " [Call to   smp_fib]", " [Exit from smp_fib]", "[Exit from smp_fib]"};
  EXPECT_EQ(traced, expected);
  smPureExpectSame(fast, general, "traced");
}

TEST_F(SmExePure, AFunctionDefinedAnewRunsItsNewCode) {
  const struct {
    const char* body;
    std::int32_t value;
    bool pure;
  } versions[] = {
      {"INTEGER x, z\nz = x + x\nRETURN z", 14, true},
      {"INTEGER x, z\nz = x * 3\nRETURN z - 1", 20, true},
      // Writes a line as its last step: on registers too.
      {"INTEGER x, z\nz = x * 5\nwrite_line(\"v3\")\nRETURN z", 35, true},
      {"INTEGER x\nRETURN smp_fib(x) + 1", 14, true},
  };
  for (const auto& v : versions) {
    SmExecString((std::string("FUNCTION smp_twice(x)\n") + v.body + "\nEND FUNCTION\n").c_str(), nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors) << v.body;
    EXPECT_EQ(smPureQualifies("smp_twice"), v.pure) << v.body;
    smPureExpectInt("smp_twice(7)", v.value);
  }
}

TEST_F(SmExePure, FunctionsThatWriteDoNotQualifyAndKeepTheirResults) {
  EXPECT_FALSE(smPureQualifies("smp_writer"));
  EXPECT_FALSE(smPureQualifies("smp_writer_caller"));
  // A line written as the last step runs on registers; its value and line
  // are the general path's.
  EXPECT_TRUE(smPureQualifies("smp_says"));
  // v = 5 becomes 6 in the callee, which answers 12.
  smPureExpectInt("smp_writer_caller()", 612);
  const SmPureRun said = smPureRun("smp_says(4)");
  ASSERT_EQ(said.type, SM_TYPE_INTEGER);
  EXPECT_EQ(said.i, 5);
  EXPECT_NE(std::find(said.lines.begin(), said.lines.end(), "said"), said.lines.end());
  smPureExpectSame(said, smPureGeneral("smp_says(4)"), "write_line");
}

}  // namespace

namespace {

// Functions made at random from a fixed seed: assignments of INTEGER and
// REAL expressions (+ - * /, mod, abs, calls of the function made before),
// an IF / ELSE IF / ELSE chain and RETURNs. Each runs on registers when it
// qualifies and on the general path, with the same value, messages and
// lines; division by a variable that is 0 and wrong argument types included.
// The functions of a test and the fixture's fit the function table, so none
// is evicted between the two runs.
struct SmPureRandom {
  std::uint32_t state = 20261216u;
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
  std::string constant() {
    if (below(3) == 0) return smJoin({std::to_string(below(40) - 10), ".", std::to_string(below(4) * 25)});
    return std::to_string(below(60) - 20);
  }
  std::string expression(const std::vector<std::string>& names, const std::string& callee, int depth) {
    const int pick = depth >= 3 ? below(2) : below(10);
    if (pick == 0) return constant();
    if (pick == 1) return names[static_cast<size_t>(below(static_cast<int>(names.size())))];
    const std::string l = expression(names, callee, depth + 1), r = expression(names, callee, depth + 1);
    switch (pick) {
      case 2:
        return "(" + l + " + " + r + ")";
      case 3:
        return "(" + l + " - " + r + ")";
      case 4:
        return "(" + l + " * " + r + ")";
      case 5:
        // A variable divisor may be 0 when the function runs; a constant
        // one is not, so that folding at compile time divides by no 0.
        return "(" + l + " / " +
               (below(2) ? names[static_cast<size_t>(below(static_cast<int>(names.size())))]
                         : std::to_string(below(9) + 1)) +
               ")";
      case 6:
        return "mod(" + l + ", " + std::to_string(below(12) - 5) + ")";
      case 7:
        return "abs(" + l + ")";
      case 8:
        if (!callee.empty()) return callee + "(" + names[0] + " - 1, " + r + ")";
        return "-" + l;
      default:
        return "(" + l + " - -" + r + ")";
    }
  }
};

TEST_F(SmExePure, RandomFunctionsGiveTheGeneralPathsValues) {
  SmPureRandom random;
  constexpr int kFunctions = 40;
  std::string script;
  std::vector<bool> realSecond(kFunctions);
  for (int k = 0; k < kFunctions; ++k) {
    const std::string name = "smp_rnd" + std::to_string(k);
    realSecond[static_cast<size_t>(k)] = random.below(2) == 1;
    // Each function answers one type: its answer goes through a local of
    // that type. A callee's first argument counts down, so calls end.
    const bool realAnswer = random.below(2) == 1;
    const std::string callee = k > 0 && random.below(3) == 0 ? "smp_rnd" + std::to_string(k - 1) : "";
    const std::vector<std::string> params = {"a", "b"};
    const std::vector<std::string> all = {"a", "b", "i1", "r1", "i2"};
    script += "FUNCTION " + name + "(a, b)\nINTEGER a, i1, i2\nREAL r1\n";
    script += std::string(realSecond[static_cast<size_t>(k)] ? "REAL" : "INTEGER") + " b\n";
    script += std::string(realAnswer ? "REAL" : "INTEGER") + " answer\n";
    script += "IF (a < 1) THEN\n  answer = a\n  RETURN answer\nEND IF\n";
    script += "i1 = " + random.expression(params, callee, 0) + "\n";
    script += "r1 = " + random.expression({"a", "b", "i1"}, callee, 0) + "\n";
    script += "i2 = " + random.expression(all, callee, 0) + "\n";
    script += "IF (i1 < i2) THEN\n  answer = " + random.expression(all, callee, 1) + "\n";
    script += smJoin({"ELSE IF (a == ", std::to_string(random.below(6)),
                      " || i2 >= 7) THEN\n  answer = ", random.expression(all, callee, 1), "\n"});
    script += "ELSE\n  answer = " + random.expression(all, callee, 1) + "\nEND IF\nRETURN answer\nEND FUNCTION\n";
  }
  SmExecString(script.c_str(), nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors) << script;
  int qualifying = 0, runs = 0, failing = 0;
  for (int k = 0; k < kFunctions; ++k) {
    const std::string name = "smp_rnd" + std::to_string(k);
    qualifying += smPureQualifies(name.c_str());
    const bool real = realSecond[static_cast<size_t>(k)];
    for (const char* args : {"(3, 2", "(6, -4", "(5, 0"}) {
      const std::string text = name + args + (real ? ".5)" : ")");
      const SmPureRun fast = smPureRun(text);
      smPureExpectSame(fast, smPureGeneral(text), text);
      ++runs;
      failing += fast.errors > 0;
    }
  }
  // The tier and the reports of failing calls (a division by a variable
  // that is 0, a REAL passed to an INTEGER parameter) both take part.
  EXPECT_GT(qualifying, kFunctions / 4);
  EXPECT_GT(failing, 0);
  EXPECT_LT(failing, runs / 2);
}

}  // namespace

namespace {

// Straight-line functions made at random (assignments to INTEGER and REAL
// locals, then RETURN), called from statements of a loop: those that fit
// run inside the calling statement, the others on registers or through a
// frame; every run gives what the general path gives.
TEST_F(SmExePure, RandomStraightLineFunctionsCalledFromLoopsGiveTheGeneralPathsValues) {
  SmPureRandom random;
  random.state = 7u;
  constexpr int kFunctions = 20;
  std::string script;
  for (int k = 0; k < kFunctions; ++k) {
    const std::string name = "smp_line" + std::to_string(k);
    const bool realY = random.below(2) == 1;
    script += "FUNCTION " + name + "(x, y)\nINTEGER x, s, t\nREAL w\n";
    script += std::string(realY ? "REAL" : "INTEGER") + " y\n";
    script += "s = " + random.expression({"x", "y"}, "", 1) + "\n";
    script += "w = " + random.expression({"x", "y", "s"}, "", 1) + "\n";
    script += "t = " + random.expression({"x", "s", "w"}, "", 1) + "\n";
    script += "RETURN " + random.expression({"x", "y", "s", "t", "w"}, "", 1) + "\nEND FUNCTION\n";
    const std::string second = realY ? "i * 0.5" : "j";
    script += "FUNCTION smp_loop" + std::to_string(k) + "(n)\nINTEGER n, i, j, k = 0, a(8)\nREAL r = 0.0\n";
    script += "FOR (i = 1 TO n)\n  j = mod(i, 8) + 1\n";
    script += "  a(j) = mod(a(j) + " + name + "(i, " + second + "), 1000)\n";
    script += "  k = mod(k + a(j), 100000)\n";
    script += "  r = r + " + name + "(j, " + second + ") * 0.25\n";
    script += "END FOR\nRETURN k + r\nEND FUNCTION\n";
  }
  SmExecString(script.c_str(), nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors) << script;
  int failing = 0;
  for (int k = 0; k < kFunctions; ++k) {
    const std::string text = "smp_loop" + std::to_string(k) + "(" + std::to_string(20 + k) + ")";
    const SmPureRun fast = smPureRun(text);
    smPureExpectSame(fast, smPureGeneral(text), text);
    failing += fast.errors > 0;
  }
  EXPECT_LT(failing, kFunctions / 2);
}

}  // namespace

namespace {

// A recursive sum over an array argument, halving the range: 127 calls for
// 64 elements, each element read once.
const char* const kSmPureArraySum =
    "FUNCTION smpa_sum(v, lo, hi)\n"
    "INTEGER v(64), lo, hi, mid\n"
    "IF (lo == hi) THEN\n"
    "  RETURN v(lo)\n"
    "END IF\n"
    "mid = (lo + hi) / 2\n"
    "RETURN smpa_sum(v, lo, mid) + smpa_sum(v, mid + 1, hi)\n"
    "END FUNCTION\n"
    "FUNCTION smpa_total(n, lo, hi)\n"
    "INTEGER n, lo, hi, i, v(64)\n"
    "FOR (i = 1 TO 64)\n"
    "  v(i) = i * n\n"
    "END FOR\n"
    "RETURN smpa_sum(v, lo, hi)\n"
    "END FUNCTION\n"
    // A two-dimensional REAL array of other lower bounds, read across.
    "FUNCTION smpa_diagonal(g, k)\n"
    "REAL g(0:3, 2:5)\n"
    "INTEGER k\n"
    "IF (k < 0) THEN\n"
    "  RETURN 0.0\n"
    "END IF\n"
    "RETURN g(k, k + 2) + smpa_diagonal(g, k - 1)\n"
    "END FUNCTION\n"
    "FUNCTION smpa_grid(k)\n"
    "INTEGER k, i, j\n"
    "REAL g(0:3, 2:5)\n"
    "FOR (i = 0 TO 3)\n"
    "  FOR (j = 2 TO 5)\n"
    "    g(i, j) = i * 10 + j * 0.5\n"
    "  END FOR\n"
    "END FOR\n"
    "RETURN smpa_diagonal(g, k)\n"
    "END FUNCTION\n"
    "FUNCTION smpa_ints(k)\n"
    "INTEGER k, g(0:3, 2:5)\n"
    "RETURN smpa_diagonal(g, k)\n"
    "END FUNCTION\n";

// Values worked by hand: the sum of i * n over 1..64 is 2080 n; the
// diagonal g(k, k + 2) = 10.5 k + 1 summed over 0..3 is 67, over 0..1 12.5. Subscripts outside
// the bounds and an array of the other type are reported as on the general
// path.
TEST_F(SmExePure, ArrayArgumentsAreReadOnRegistersAsTheGeneralPathReadsThem) {
  SmExecString(kSmPureArraySum, nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  EXPECT_TRUE(smPureQualifies("smpa_sum"));
  EXPECT_TRUE(smPureQualifies("smpa_diagonal"));
  smPureExpectInt("smpa_total(3, 1, 64)", 3 * 2080);
  smPureExpectInt("smpa_total(-7, 1, 64)", -7 * 2080);
  // Elements 10..20 of i: 165.
  smPureExpectInt("smpa_total(1, 10, 20)", 165);
  smPureExpectReal("smpa_grid(3)", 67.0f);
  smPureExpectReal("smpa_grid(1)", 12.5f);
  const struct {
    const char* text;
    int code;
  } refused[] = {
      {"smpa_total(1, 0, 64)", 7000004}, {"smpa_total(1, 60, 65)", 7000004}, {"smpa_grid(4)", 7000004},
      {"smpa_ints(2)", 7000001},         {"smpa_sum(5, 1, 1)", 7000001},
  };
  for (const auto& c : refused) {
    const SmPureRun fast = smPureRun(c.text);
    EXPECT_EQ(fast.errors, 1) << c.text;
    EXPECT_EQ(fast.lastCode, c.code) << c.text;
    smPureExpectSame(fast, smPureGeneral(c.text), c.text);
  }
}

// An array's element type, dimensions and bounds.
struct SmPureArrayShape {
  bool real;
  int dims;
  int lo[2], hi[2];
  std::string declared(const std::string& name) const {
    std::string text = std::string(real ? "REAL " : "INTEGER ") + name + "(";
    for (int d = 0; d < dims; ++d) text += (d ? ", " : "") + std::to_string(lo[d]) + ":" + std::to_string(hi[d]);
    return text + ")";
  }
};

SmPureArrayShape smPureShape(SmPureRandom& random) {
  SmPureArrayShape s{random.below(2) == 1, 1 + random.below(2), {}, {}};
  for (int d = 0; d < s.dims; ++d) {
    s.lo[d] = random.below(5) - 2;
    s.hi[d] = s.lo[d] + random.below(5);
  }
  return s;
}

// A subscript of dimension d: mostly in the bounds, from the parameters
// and locals; now and then one past them, or REAL.
std::string smPureSubscript(SmPureRandom& random, const SmPureArrayShape& s, int d) {
  const char* const from[] = {"a", "b", "(a + b)", "(a * 3 - b)"};
  const std::string v = from[random.below(4)];
  switch (random.below(48)) {
    case 0:
      return std::to_string(random.below(2) ? s.hi[d] + 1 : s.lo[d] - 1);
    case 1:
    case 2:
      return "(" + v + " + 0.5)";
    default:
      return "(mod(abs(" + v + "), " + std::to_string(s.hi[d] - s.lo[d] + 1) + ") + " + std::to_string(s.lo[d]) + ")";
  }
}

std::string smPureElementOf(SmPureRandom& random, const SmPureArrayShape& s) {
  std::string text = "v(";
  for (int d = 0; d < s.dims; ++d) text += (d ? ", " : "") + smPureSubscript(random, s, d);
  return text + ")";
}

// Functions of an array argument and two INTEGERs made at random: elements
// read in expressions, the array passed on to the function itself (with a
// smaller first INTEGER) and to the one before it when their shapes agree;
// called from functions that fill an array of the same shape (at times
// another type, other bounds or dimensions) and pass it. Every run gives the
// general path's value, messages and statuses.
TEST_F(SmExePure, RandomFunctionsOfArrayArgumentsGiveTheGeneralPathsValues) {
  constexpr int kFunctions = 12;
  int qualifying = 0, runs = 0, failing = 0;
  for (std::uint32_t seed : {7u, 2026u, 40961u, 977u}) {
    SmPureRandom random;
    random.state = seed;
    std::string script;
    std::vector<SmPureArrayShape> shapes;
    for (int k = 0; k < kFunctions; ++k) {
      const SmPureArrayShape s = smPureShape(random);
      shapes.push_back(s);
      const std::string name = "smpa_f" + std::to_string(k);
      const bool realAnswer = random.below(2) == 1;
      // The function before takes the same array when the shapes agree.
      const bool chained = k > 0 && shapes[static_cast<size_t>(k - 1)].real == s.real &&
                           shapes[static_cast<size_t>(k - 1)].dims == s.dims && random.below(2) == 1;
      const auto element = [&] { return smPureElementOf(random, s); };
      const auto value = [&] {
        switch (random.below(6)) {
          case 0:
            return smJoin({"(", element(), " * ", std::to_string(random.below(7) - 3), ")"});
          case 1:
            return "mod(" + element() + ", 7)";
          case 2:
            return name + "(v, a - 1, b + " + std::to_string(random.below(5)) + ")";
          case 3:
            if (chained) return "smpa_f" + std::to_string(k - 1) + "(v, a - 1, b - a)";
            return "(" + element() + " - b)";
          default:
            return "(" + element() + " + a)";
        }
      };
      script += "FUNCTION " + name + "(v, a, b)\n" + s.declared("v") + "\nINTEGER a, b, i1\nREAL r1\n";
      script += std::string(realAnswer ? "REAL" : "INTEGER") + " answer\n";
      script += "IF (a < 1) THEN\n  answer = " + element() + "\n  RETURN answer\nEND IF\n";
      script += smJoin({"i1 = ", value(), " + ", value(), "\n"});
      script += "r1 = " + value() + " * 0.5 - i1\n";
      script += smJoin({"IF (i1 < ", std::to_string(random.below(20) - 5), ") THEN\n  answer = ", value(),
                        "\nELSE\n  answer = r1 + ", value(), "\nEND IF\nRETURN answer\nEND FUNCTION\n"});
      // The caller's array: mostly the shape the function declares.
      SmPureArrayShape w = s;
      if (random.below(8) == 0) w.real = !w.real;
      if (random.below(6) == 0) w = smPureShape(random);
      script += "FUNCTION smpa_c" + std::to_string(k) + "(n)\nINTEGER n, i, j\n" + w.declared("w") + "\n";
      script += "FOR (i = " + std::to_string(w.lo[0]) + " TO " + std::to_string(w.hi[0]) + ")\n";
      const std::string fill =
          std::string(w.real ? "(" : "") + "mod(i * 7 + j * 3 + n, 23) - 5" + (w.real ? ") * 0.5" : "");
      if (w.dims == 2) {
        script += "FOR (j = " + std::to_string(w.lo[1]) + " TO " + std::to_string(w.hi[1]) + ")\nw(i, j) = " + fill +
                  "\nEND FOR\n";
      } else {
        script += "j = 2\nw(i) = " + fill + "\n";
      }
      script += "END FOR\nRETURN " + name + "(w, n, " + std::to_string(random.below(9) - 4) + ")\nEND FUNCTION\n";
    }
    SmExecString(script.c_str(), nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors) << script;
    for (int k = 0; k < kFunctions; ++k) {
      qualifying += smPureQualifies(("smpa_f" + std::to_string(k)).c_str());
      for (int n : {0, 2, 4}) {
        const std::string text = "smpa_c" + std::to_string(k) + "(" + std::to_string(n) + ")";
        const SmPureRun fast = smPureRun(text);
        smPureExpectSame(fast, smPureGeneral(text), text + " of seed " + std::to_string(seed));
        ++runs;
        failing += fast.errors > 0;
      }
    }
    errors = SmGetErrCounts(0);
  }
  // The tier and the reports of failing calls (subscripts outside the
  // bounds, arrays of the other type or dimensions) both take part.
  EXPECT_GT(qualifying, kFunctions);
  EXPECT_GT(failing, 0);
  EXPECT_LT(failing, runs / 2);
}

}  // namespace

namespace {

// FOR loops on registers, values worked by hand: sums of INTEGER and REAL
// loops up, down and by steps that miss the limit, a loop run no time (its
// variable keeps the first value), BREAK and CONTINUE, a RETURN from inside
// a nested loop and the variable read after its loop (the first value past
// the limit).
const char* const kSmPureLoops =
    "FUNCTION smpl_sum(n)\nINTEGER n, i, s = 0\nFOR (i = 1 TO n)\n  s = s + i\nEND FOR\nRETURN s * 1000 + i\n"
    "END FUNCTION\n"
    "FUNCTION smpl_down(n)\nINTEGER n, i, s = 0\nFOR (i = n TO 1 BY -3)\n  s = s + i\nEND FOR\nRETURN s * 1000 + i\n"
    "END FUNCTION\n"
    "FUNCTION smpl_real(n)\nINTEGER n\nREAL x, s = 0.0\nFOR (x = 0.5 TO n BY 0.25)\n  s = s + x\nEND FOR\n"
    "RETURN s + x * 1000\nEND FUNCTION\n"
    "FUNCTION smpl_skip(n)\nINTEGER n, i, s = 0\nFOR (i = 1 TO 20)\n  IF (mod(i, 3) == 0) THEN\n    CONTINUE\n"
    "  END IF\n  IF (i > n) THEN\n    BREAK\n  END IF\n  s = s + i\nEND FOR\nRETURN s * 100 + i\nEND FUNCTION\n"
    "FUNCTION smpl_find(n)\nINTEGER n, i, j\nFOR (i = 1 TO 9)\n  FOR (j = i TO 9)\n    IF (i * j == n) THEN\n"
    "      RETURN i * 10 + j\n    END IF\n  END FOR\nEND FOR\nRETURN -1\nEND FUNCTION\n"
    "FUNCTION smpl_trunc(r)\nREAL r\nINTEGER i, c = 0\nFOR (i = r TO r * 3)\n  c = c + 1\nEND FOR\n"
    "RETURN c * 100 + i\nEND FUNCTION\n";

TEST_F(SmExePure, ForLoopsRunOnRegistersWithTheValuesWorkedByHand) {
  SmExecString(kSmPureLoops, nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  for (const char* name : {"smpl_sum", "smpl_down", "smpl_real", "smpl_skip", "smpl_find", "smpl_trunc"})
    EXPECT_TRUE(smPureQualifies(name)) << name;
  // 1 + ... + 10 = 55, i ends at 11; none: i stays at 1.
  smPureExpectInt("smpl_sum(10)", 55 * 1000 + 11);
  smPureExpectInt("smpl_sum(0)", 1);
  // 10 + 7 + 4 + 1 = 22, i ends at -2; 11 + 8 + 5 + 2 = 26, i at -1.
  smPureExpectInt("smpl_down(10)", 22 * 1000 - 2);
  smPureExpectInt("smpl_down(11)", 26 * 1000 - 1);
  // 0.5 + 0.75 + ... + 2.0 = 8.75 and x ends at 2.25.
  smPureExpectReal("smpl_real(2)", 8.75f + 2250.0f);
  // 1 2 4 5 7 (3 and 6 skipped), stops at 8: 19 and i = 8.
  smPureExpectInt("smpl_skip(7)", 19 * 100 + 8);
  // 1 2 4 5 7 8 10 11 13 14 16 17 19 20: 147, i ends at 21.
  smPureExpectInt("smpl_skip(50)", 147 * 100 + 21);
  smPureExpectInt("smpl_find(24)", 38);
  smPureExpectInt("smpl_find(49)", 77);
  smPureExpectInt("smpl_find(11)", -1);
  // FOR (i = 2.7 TO 8.1): i from 2 to 8 (truncated), 7 passes, ends at 9.
  smPureExpectInt("smpl_trunc(2.7)", 7 * 100 + 9);
}

// Functions of FOR loops made at random: INTEGER and REAL variables, first
// values, limits and steps from the arguments (steps of both signs, loops
// run no time, a REAL limit of an INTEGER loop), nested loops, BREAK,
// CONTINUE and RETURN inside, the variables read after their loops, and
// calls of the function before; every call gives the general path's value.
TEST_F(SmExePure, RandomLoopFunctionsGiveTheGeneralPathsValues) {
  constexpr int kFunctions = 16;
  int qualifying = 0;
  for (std::uint32_t seed : {3u, 808u, 65537u, 123456789u}) {
    SmPureRandom random;
    random.state = seed;
    std::string script;
    for (int k = 0; k < kFunctions; ++k) {
      const std::string name = "smpl_r" + std::to_string(k);
      const bool realOuter = random.below(3) == 0;
      const auto bound = [&]() -> std::string {
        switch (random.below(6)) {
          case 0:
            return "a";
          case 1:
            return "(b - a)";
          case 2:
            return std::to_string(random.below(9) - 3);
          case 3:
            return "(a + 0.5)";
          default:
            return "mod(abs(a * b), 7)";
        }
      };
      const auto step = [&]() -> std::string {
        switch (random.below(5)) {
          case 0:
            return " BY -1";
          case 1:
            return " BY 2";
          case 2:
            return " BY " + std::to_string(random.below(3) + 1) + ".5";
          default:
            return "";
        }
      };
      const std::string x = realOuter ? "x" : "i";
      script += "FUNCTION " + name + "(a, b)\nINTEGER a, b, i, j, s = 0\nREAL x, t = 0.0\n";
      script += smJoin({"FOR (", x, " = ", bound(), " TO ", bound(), step(), ")\n"});
      script += "  s = s + mod(" + x + " * 3, 11)\n";
      if (random.below(2))
        script += smJoin({"  IF (s > ", std::to_string(random.below(30)), ") THEN\n    ",
                          (random.below(2) ? "BREAK" : "CONTINUE"), "\n  END IF\n"});
      if (random.below(2)) {
        script += smJoin({"  FOR (j = ", bound(), " TO ", bound(), step(), ")\n    t = t + j * 0.5 - ", x, "\n"});
        if (random.below(3) == 0) script += "    IF (t > 40) THEN\n      RETURN t + j\n    END IF\n";
        script += "  END FOR\n";
      }
      if (k > 0 && random.below(3) == 0) script += "  t = t + smpl_r" + std::to_string(k - 1) + "(mod(a, 3), b)\n";
      script += "END FOR\nRETURN s * 100 + t + " + x + (random.below(2) ? " + j" : "") + "\nEND FUNCTION\n";
    }
    SmExecString(script.c_str(), nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors) << script;
    for (int k = 0; k < kFunctions; ++k) {
      const std::string name = "smpl_r" + std::to_string(k);
      qualifying += smPureQualifies(name.c_str());
      for (const char* args : {"(3, 5)", "(-2, 4)", "(6, -1)", "(0, 0)"}) {
        const std::string text = name + args;
        smPureExpectSame(smPureRun(text), smPureGeneral(text),
                         text + " of seed " + std::to_string(seed) + "\n" + script);
      }
    }
  }
  EXPECT_GT(qualifying, 2 * kFunctions);
}

}  // namespace

namespace {

// STRING arguments read for their lengths, passed down a recursion, from
// strings of every kind the caller holds: values worked by hand.
const char* const kSmPureTexts =
    "FUNCTION smpt_len(t, u, n)\nSTRING t[20], u[20]\nINTEGER n\nIF (n <= 0) THEN\n"
    "  RETURN str_length(t) * 100 + str_maxlength(u)\nEND IF\nRETURN smpt_len(u, t, n - 1) + 1\nEND FUNCTION\n"
    "FUNCTION smpt_caller(k)\nINTEGER k\nSTRING a[12], b[VIRTUAL], c[6](3)\na = \"abcde\"\nb = \"xy\"\n"
    "c(2) = \"hello\"\n"
    "IF (k == 0) THEN\n  RETURN smpt_len(a, b, 0)\nEND IF\nIF (k == 1) THEN\n  RETURN smpt_len(a, b, 1)\nEND IF\n"
    "IF (k == 2) THEN\n  RETURN smpt_len(c(2), \"four\", 2)\nEND IF\nRETURN smpt_len(b, 5, 0)\nEND FUNCTION\n";

TEST_F(SmExePure, StringArgumentsAreReadForTheirLengthsAsTheGeneralPathReadsThem) {
  SmExecString(kSmPureTexts, nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  EXPECT_TRUE(smPureQualifies("smpt_len"));
  // n = 0: the length 5 of a and the declared length of b; each level of
  // the recursion swaps t and u and adds 1.
  const SmPureRun zero = smPureRun("smpt_caller(0)");
  const SmPureRun general = smPureGeneral("smpt_caller(0)");
  smPureExpectSame(zero, general, "smpt_caller(0)");
  ASSERT_EQ(zero.type, SM_TYPE_INTEGER);
  // The virtual string's declared length is whatever it holds room for;
  // both paths agree, and the length part is worked by hand.
  EXPECT_EQ(zero.i / 100, 5);
  // n = 1: t = b ("xy"), u = a (declared 12), plus 1.
  smPureExpectInt("smpt_caller(1)", 2 * 100 + 12 + 1);
  // n = 2: back to t = c(2) ("hello"), u = "four" (declared 4), plus 2.
  smPureExpectInt("smpt_caller(2)", 5 * 100 + 4 + 2);
  // An INTEGER for a STRING parameter: 7000001 on both paths.
  const SmPureRun bad = smPureRun("smpt_caller(3)");
  EXPECT_EQ(bad.errors, 1);
  EXPECT_EQ(bad.lastCode, 7000001);
  smPureExpectSame(bad, smPureGeneral("smpt_caller(3)"), "smpt_caller(3)");
}

}  // namespace

namespace {

// STRING locals of fixed length given text constants and read for their
// lengths: they start empty at every call and a text longer than the
// declared length is cut to it.
TEST_F(SmExePure, StringLocalsOfTextConstantsGiveTheirLengthsWorkedByHand) {
  SmExecString(
      "FUNCTION smps_lens(x)\nINTEGER x, i, k = 0\nSTRING t[4], u[10]\nk = str_length(t) * 1000\n"
      "t = \"abcdef\"\nu = \"ab\"\nFOR (i = 1 TO x)\n  k = k + str_length(t) * 10 + str_length(u)\nEND FOR\n"
      "u = \"\"\nRETURN k + str_maxlength(t) * 100000 + str_length(u)\nEND FUNCTION\n"
      "FUNCTION smps_twice()\nRETURN smps_lens(1) + smps_lens(2)\nEND FUNCTION\n"
      "FUNCTION smps_joined(x)\nINTEGER x\nSTRING t[8]\nt = \"ab\"\nt = t // \"c\"\nRETURN str_length(t) + x\n"
      "END FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  EXPECT_TRUE(smPureQualifies("smps_lens"));
  EXPECT_TRUE(smPureQualifies("smps_twice"));
  // Three passes of 4 * 10 + 2, and the declared length 4.
  smPureExpectInt("smps_lens(3)", 3 * 42 + 400000);
  smPureExpectInt("smps_lens(0)", 400000);
  smPureExpectInt("smps_twice()", 42 + 84 + 800000);
  // A joined text: "abc" in the frame's text room.
  EXPECT_TRUE(smPureQualifies("smps_joined"));
  smPureExpectInt("smps_joined(5)", 8);
}

}  // namespace

namespace {

// Places of texts in STRING arguments and text constants, found with case
// ignored: values worked by hand.
TEST_F(SmExePure, PlacesOfTextsInStringArgumentsAreFoundAsTheGeneralPathFindsThem) {
  SmExecString(
      "FUNCTION smpi_find(t, u)\nSTRING t[16], u[16]\n"
      "RETURN str_index(t, \"CD\") * 10000 + str_index(\"xxAbab\", u) * 1000 + str_index(t, u) * 10 + "
      "str_length(\"abc\") + str_index(t, \"\") * 0\nEND FUNCTION\n"
      "FUNCTION smpi_caller(k)\nINTEGER k\nSTRING a[16], b[16]\na = \"abcDef\"\nb = \"ab\"\n"
      "IF (k == 1) THEN\n  b = \"ef\"\nEND IF\nIF (k == 2) THEN\n  a = \"\"\n  b = \"\"\nEND IF\n"
      "RETURN smpi_find(a, b)\nEND FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  EXPECT_TRUE(smPureQualifies("smpi_find"));
  // "CD" at 3 of "abcDef"; "ab" at 3 of "xxAbab"; "ab" at 1 of a; 3.
  smPureExpectInt("smpi_caller(0)", 3 * 10000 + 3 * 1000 + 1 * 10 + 3);
  // "ef" nowhere in "xxAbab", at 5 of "abcDef".
  smPureExpectInt("smpi_caller(1)", 3 * 10000 + 0 + 5 * 10 + 3);
  // Empty texts: "CD" not in "", an empty pattern is at 1.
  smPureExpectInt("smpi_caller(2)", 0 + 1 * 1000 + 1 * 10 + 3);
}

}  // namespace
