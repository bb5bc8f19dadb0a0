// Functions with LOGICAL values, WHILE and REPEAT loops, SWITCH on
// numbers, BREAK and CONTINUE in every loop kind, comparisons of REALs
// with numbers and local arrays of more than 256 words run on registers.
// Each run is checked against values worked by hand and against the same
// run with every instruction on the general path (`!!idebug memveropcode`,
// which keeps calls off the registers): values, messages and lines, also
// when a run fails after some of its steps or an interrupt stops it.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sm/execute/smexepure.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/symfunc/smfunctab.h"
#include "tests/sm/smjoin.h"
#include "tests/sm/smrunboth.h"

namespace {

class SmExePureFlow : public SmBothTest {
 protected:
  static int compare(const std::string& script, const std::vector<std::string>& statements, const std::string& what) {
    return smBothCompare(script, statements, what, [] { SmFuncClear(nullptr); });
  }
};

const char* const kSmFlowScript =
    // Multiples of 3 or of 5 but not both count 1, of both 7.
    "FUNCTION smf_logic(n)\nINTEGER n, i, k = 0\nLOGICAL a, b, c\nFOR (i = 1 TO n)\n"
    "  a = mod(i, 3) == 0\n  b = mod(i, 5) == 0\n  c = (a && !b) || (b && !a)\n"
    "  IF (c) THEN\n    k = k + 1\n  ELSE IF (a && b) THEN\n    k = k + 7\n  END IF\nEND FOR\n"
    "RETURN k\nEND FUNCTION\n"
    "FUNCTION smf_pick(a, b)\nLOGICAL a, b\nINTEGER k = 0\nIF (a && !b) THEN\n  k = 1\n"
    "ELSE IF (a == b) THEN\n  k = 2\nEND IF\nRETURN k\nEND FUNCTION\n"
    "FUNCTION smf_picks(n)\nINTEGER n, i, k = 0\nLOGICAL a\nFOR (i = 1 TO n)\n  a = mod(i, 2) == 0\n"
    "  k = k * 3 + smf_pick(a, i > 2)\nEND FOR\nRETURN k\nEND FUNCTION\n"
    "FUNCTION smf_collatz(n)\nINTEGER n, i, v, steps, k = 0\nFOR (i = 1 TO n)\n  v = i\n  steps = 0\n"
    "  WHILE (v != 1)\n    IF (mod(v, 2) == 0) THEN\n      v = v / 2\n    ELSE\n      v = 3 * v + 1\n"
    "    END IF\n    steps = steps + 1\n  END WHILE\n  k = k + steps\nEND FOR\nRETURN k\nEND FUNCTION\n"
    "FUNCTION smf_repeat(n)\nINTEGER n, i = 0, j, k = 0\nREPEAT\n  i = i + 1\n  j = 0\n  REPEAT\n"
    "    j = j + 1\n    IF (j > 6) THEN\n      BREAK\n    END IF\n    IF (mod(i + j, 4) == 0) THEN\n"
    "      CONTINUE\n    END IF\n    k = k + j\n  UNTIL (j >= 10)\nUNTIL (i >= n)\nRETURN k\nEND FUNCTION\n"
    "FUNCTION smf_while_real(n)\nINTEGER n, i = 0, k = 0\nREAL x = 0.0\nWHILE (i < n)\n  i = i + 1\n"
    "  x = x + 0.25\n  IF (x >= 8.0) THEN\n    x = x - 8.0\n    k = k + 1\n  END IF\n"
    "  IF (-x < -4.5) THEN\n    k = k + 2\n  END IF\nEND WHILE\nRETURN k\nEND FUNCTION\n"
    "FUNCTION smf_wbc(n)\nINTEGER n, i = 0, k = 0\nREAL x = 0.5\nWHILE (TRUE)\n  i = i + 1\n"
    "  IF (i > n) THEN\n    BREAK\n  END IF\n  IF (mod(i, 3) == 0) THEN\n    CONTINUE\n  END IF\n"
    "  k = k + i\n  IF (x * i >= 4) THEN\n    k = k + 100\n  END IF\nEND WHILE\nRETURN k\nEND FUNCTION\n"
    "FUNCTION smf_flag(n)\nINTEGER n, k = 0\nLOGICAL done = FALSE\nREPEAT\n  k = k + 2\n  done = k >= n\n"
    "UNTIL (done)\nRETURN k\nEND FUNCTION\n"
    "FUNCTION smf_big(n)\nINTEGER n, i, a(1000)\nFOR (i = 1 TO n)\n  a(i) += i\nEND FOR\n"
    "RETURN a(n) * 10000 + a(1000)\nEND FUNCTION\n"
    "FUNCTION smf_grid()\nINTEGER i, j, k = 0\nREAL g(50, 50)\nFOR (i = 1 TO 50)\n  FOR (j = 1 TO 50)\n"
    "    g(i, j) = i * 0.5 - j\n  END FOR\nEND FOR\nFOR (i = 1 TO 50)\n  FOR (j = 1 TO 50)\n"
    "    IF (g(i, j) > g(j, i)) THEN\n      k = k + 1\n    END IF\n  END FOR\nEND FOR\nRETURN k\nEND FUNCTION\n"
    "FUNCTION smf_for_break(n)\nINTEGER n, i, j, k = 0\nFOR (i = 1 TO n)\n  j = 0\n  WHILE (j < i)\n"
    "    j = j + 1\n    IF (j == 4) THEN\n      BREAK\n    END IF\n    k = k + j\n  END WHILE\n"
    "  IF (i == 5) THEN\n    BREAK\n  END IF\nEND FOR\nRETURN k * 100 + i\nEND FUNCTION\n"
    "FUNCTION smf_switch(n)\nINTEGER n, i, k = 0\nFOR (i = 1 TO n)\n  SWITCH (mod(i, 8))\n    CASE (0)\n"
    "      k = k + 3\n    CASE (1, 2)\n      k = k + 5\n    CASE (3)\n      k = k + mod(i, 11)\n    CASE (5, 7)\n"
    "      k = k * 2\n    DEFAULT\n      k = k + 1\n  END SWITCH\nEND FOR\nRETURN k\nEND FUNCTION\n"
    "FUNCTION smf_rswitch(x)\nREAL x\nINTEGER k = 0\nSWITCH (x * 2)\n  CASE (1)\n    k = 1\n  CASE (2.5, 3)\n"
    "    k = 2\n  CASE (x)\n    k = 3\n  DEFAULT\n    k = 4\nEND SWITCH\nRETURN k\nEND FUNCTION\n"
    "FUNCTION smf_iswitch(k)\nINTEGER k, r = 0\nSWITCH (k)\n  CASE (1.5)\n    r = 1\n  CASE (2.0, 7)\n    r = 2\n"
    "    IF (k > 5) THEN\n      BREAK\n    END IF\n    r = 20\n  DEFAULT\n    r = 4\nEND SWITCH\nRETURN r\n"
    "END FUNCTION\n"
    // Fifty-five locals and fifteen constants, too many to hold in slots.
    "FUNCTION smf_deep(x)\nINTEGER x, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, "
    "a19, a20, a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39, a40, "
    "a41, a42, a43, a44, a45, a46, a47, a48, a49, a50, a51, a52, a53, a54, a55\n"
    "RETURN x + a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + a11 + a12 + a13 + a14 + a15 + a16 + a17 + a18 + a19 "
    "+ a20 + a21 + a22 + a23 + a24 + a25 + a26 + a27 + a28 + a29 + a30 + a31 + a32 + a33 + a34 + a35 + a36 + a37 + a38 "
    "+ a39 + a40 + a41 + a42 + a43 + a44 + a45 + a46 + a47 + a48 + a49 + a50 + a51 + a52 + a53 + a54 + a55 + 2 * x + 3 "
    "* x + 4 * x + 5 * x + 6 * x + 7 * x + 8 * x + 9 * x + 10 * x + 11 * x + 12 * x + 13 * x + 14 * x + 15 * x + 16 * "
    "x\n"
    "END FUNCTION\n"
    "FUNCTION smf_divide(n)\nINTEGER n, i = 0, k = 0\nWHILE (i < n)\n  i = i + 1\n  k = k + 12 / (3 - i)\n"
    "END WHILE\nRETURN k\nEND FUNCTION\n";

// Values worked by hand; each function runs on registers.
TEST_F(SmExePureFlow, LoopsAndLogicalsGiveTheValuesWorkedByHand) {
  SmExecString(kSmFlowScript, nullptr);
  for (const char* name :
       {"smf_logic", "smf_pick", "smf_collatz", "smf_repeat", "smf_while_real", "smf_wbc", "smf_flag", "smf_big",
        "smf_grid", "smf_for_break", "smf_divide", "smf_switch", "smf_rswitch", "smf_iswitch", "smf_deep", "smf_picks"})
    EXPECT_TRUE(qualifies(name)) << name;
  const struct {
    const char* call;
    std::int32_t value;
    int errors;
  } cases[] = {
      // Up to 15: 3, 6, 9, 12 and 5, 10 count 1 each, 15 counts 7.
      {"smf_logic(15)", 13, 0},
      {"smf_pick(TRUE, FALSE)", 1, 0},
      {"smf_pick(FALSE, FALSE)", 2, 0},
      {"smf_pick(TRUE, TRUE)", 2, 0},
      {"smf_pick(FALSE, TRUE)", 0, 0},
      // LOGICALs passed on: 2, 1, 0 and 2 in base 3.
      {"smf_picks(4)", 65, 0},
      // Steps from 1 to 6: 0, 1, 7, 2, 5, 8.
      {"smf_collatz(6)", 23, 0},
      // i = 1 skips j = 3: 18; i = 2 skips j = 2 and 6: 13.
      {"smf_repeat(2)", 31, 0},
      // x passes 4.5 for i = 19 to 31 (13 times), reaches 8 at i = 32.
      {"smf_while_real(40)", 27, 0},
      // 1 + 2 + 4 + 5 + 7 + 8 + 10, and 100 for 8 and 10.
      {"smf_wbc(10)", 237, 0},
      {"smf_flag(7)", 8, 0},
      {"smf_flag(0)", 2, 0},
      // The array starts at zero in each call.
      {"smf_big(1000)", 10001000, 0},
      {"smf_big(1000)", 10001000, 0},
      {"smf_big(999)", 9990000, 0},
      // g(i, j) > g(j, i) when i > j.
      {"smf_grid()", 1225, 0},
      // i = 1 to 5 add 1, 3, 6, 6, 6; i stays 5.
      {"smf_for_break(9)", 2205, 0},
      {"smf_divide(2)", 18, 0},
      // i = 1 to 8: 5, 10, 13, 14, 28, 29, 58, 61.
      {"smf_switch(8)", 61, 0},
      {"smf_rswitch(0.5)", 1, 0},
      {"smf_rswitch(1.25)", 2, 0},
      {"smf_rswitch(1.5)", 2, 0},
      {"smf_rswitch(0.0)", 3, 0},
      {"smf_rswitch(2.0)", 4, 0},
      {"smf_iswitch(1)", 4, 0},
      {"smf_iswitch(2)", 20, 0},
      {"smf_iswitch(7)", 2, 0},
      {"smf_deep(2)", 272, 0},
  };
  std::vector<std::string> calls;
  for (const auto& c : cases) {
    const SmBothRun run = smBothRun(c.call);
    ASSERT_EQ(run.type, SM_TYPE_INTEGER) << c.call;
    EXPECT_EQ(run.i, c.value) << c.call;
    EXPECT_EQ(run.errors, c.errors) << c.call;
    EXPECT_EQ(run.depth, -1) << c.call;
    calls.push_back(c.call);
  }
  // Failures the general path reports: a division by zero in a WHILE
  // loop, a subscript past a large local array.
  for (const char* call : {"smf_divide(3)", "smf_big(1001)"}) {
    const SmBothRun run = smBothRun(call);
    EXPECT_EQ(run.type, SM_TYPE_NONE) << call;
    EXPECT_EQ(run.errors, 1) << call;
    calls.push_back(call);
  }
  EXPECT_EQ(compare(kSmFlowScript, calls, "worked by hand"), 2);
}

// Programs made at random over LOGICAL, INTEGER and REAL locals, their
// comparisons, NOT, && and ||, WHILE and REPEAT loops with BREAK and
// CONTINUE, SWITCH, IF and FOR, and a local array of more than 256 words, now and
// then dividing by zero or reading outside the array.
TEST_F(SmExePureFlow, RandomFunctionsGiveWhatTheGeneralPathGives) {
  int registered = 0, programs = 0, failed = 0;
  for (const std::uint32_t seed : {11u, 4242u, 99991u, 3000000019u}) {
    SmBothRandom random(seed);
    for (int program = 0; program < 16; ++program) {
      const bool real = random.below(2) == 1;
      const int extent = real ? 20 : 300;
      auto element = [&]() -> std::string {
        if (random.below(25) == 0) return real ? "g(21, 1)" : "g(0)";
        const std::string at =
            "mod(abs(k + " + std::to_string(random.below(9)) + "), " + std::to_string(extent) + ") + 1";
        return real ? "g(" + at + ", mod(abs(i), 20) + 1)" : "g(" + at + ")";
      };
      auto number = [&]() -> std::string {
        switch (random.below(8)) {
          case 0:
            return "k";
          case 1:
            return "i";
          case 2:
            return "x";
          case 3:
            return element();
          case 4:
            return "-x";
          case 5:
            return std::to_string(random.below(9)) + ".5";
          case 6:
            return "mod(k, " + std::to_string(random.below(7) + 2) + ")";
          default:
            return std::to_string(random.below(12) - 3);
        }
      };
      auto condition = [&]() -> std::string {
        const char* ops[] = {" < ", " <= ", " > ", " >= ", " == ", " != "};
        switch (random.below(6)) {
          case 0:
            return "p";
          case 1:
            return "!q";
          case 2:
            return "p == q";
          case 3:
            return smJoin({"(p || ", number(), ops[random.below(6)], number(), ")"});
          case 4:
            return "(q && !p)";
          default:
            return smJoin({number(), ops[random.below(6)], number()});
        }
      };
      std::function<std::string(const std::string&, int)> statement;
      auto simple = [&](const std::string& in) -> std::string {
        switch (random.below(9)) {
          case 0:
            return in + "k = mod(k * 3 + i, 1009)\n";
          case 1:
            return in + "p = " + condition() + "\n";
          case 2:
            return in + "q = p || !q\n";
          case 3:
            return in + "x = x + " + number() + " * 0.25\n";
          case 4:
            return in + element() + " += i\n";
          case 5:
            return in + "k = k + " + element() + "\n";
          case 6:
            return in + (random.below(8) == 0 ? "k = k + 7 / (i - 3)\n" : "k = k - " + number() + "\n");
          case 7:
            return in + "x = " + number() + "\n";
          default:
            return in + "i = i + 1\n";
        }
      };
      statement = [&](const std::string& in, int depth) -> std::string {
        const int kind = depth > 2 ? 0 : random.below(6);
        if (kind == 0) return simple(in);
        if (kind == 5) {
          // A SWITCH of numbers; a BREAK in an arm leaves the SWITCH.
          const char* values[] = {"mod(k, 4)", "i", "x * 2", "k"};
          std::string arms = in + "SWITCH (" + values[random.below(4)] + ")\n";
          arms += in + "  CASE (0)\n" + statement(in + "    ", depth + 1);
          arms += in + "  CASE (1, 2.5, i)\n" + statement(in + "    ", depth + 1);
          if (random.below(2))
            arms += in + "    IF (" + condition() + ") THEN\n" + in + "      BREAK\n" + in + "    END IF\n" +
                    statement(in + "    ", depth + 1);
          if (random.below(2)) arms += in + "  DEFAULT\n" + statement(in + "    ", depth + 1);
          return arms + in + "END SWITCH\n";
        }
        const std::string limit = std::to_string(random.below(6) + 1);
        const std::string counter = "c" + std::to_string(depth);
        std::string body;
        if (kind != 4)
          for (int n = random.below(3) + 1; n > 0; --n) body += statement(in + "  ", depth + 1);
        // A BREAK or CONTINUE now and then, under an IF.
        if (kind != 4 && random.below(3) == 0)
          body += smJoin({in, "  IF (", condition(), ") THEN\n", in, "    ", (random.below(2) ? "BREAK" : "CONTINUE"),
                          "\n", in, "  END IF\n"});
        if (kind != 4 && random.below(2)) body += statement(in + "  ", depth + 1);
        switch (kind) {
          case 1:
            return in + counter + " = 0\n" + in + "WHILE (" + counter + " < " + limit + ")\n" + in + "  " + counter +
                   " = " + counter + " + 1\n" + body + in + "END WHILE\n";
          case 2:
            return in + counter + " = 0\n" + in + "REPEAT\n" + in + "  " + counter + " = " + counter + " + 1\n" + body +
                   in + "UNTIL (" + counter + " >= " + limit + " || " + condition() + ")\n";
          case 3:
            return in + "FOR (" + counter + " = 1 TO " + limit + ")\n" + body + in + "END FOR\n";
          case 4:
            return in + "IF (" + condition() + ") THEN\n" + statement(in + "  ", depth + 1) + in + "ELSE\n" +
                   statement(in + "  ", depth + 1) + in + "END IF\n";
          default:
            return simple(in);
        }
      };
      std::string body;
      for (int n = random.below(4) + 2; n > 0; --n) body += statement("", 0);
      const std::string script = std::string("FUNCTION smf_r(n)\nINTEGER n, i = 0, k = 1, c0, c1, c2, c3\n") +
                                 "LOGICAL p = TRUE, q\nREAL x = 1.5\n" +
                                 (real ? "REAL g(20, 20)\n" : "INTEGER g(300)\n") + "i = n\n" + body +
                                 "IF (p) THEN\n  k = k + 1\nEND IF\nIF (q) THEN\n  k = k + 10\nEND IF\n"
                                 "RETURN k * 1000 + x\nEND FUNCTION\n"
                                 "FUNCTION smf_main(n)\nINTEGER n, j\nREAL s = 0\nFOR (j = 1 TO n)\n"
                                 "  s = s + smf_r(j)\nEND FOR\nRETURN s\nEND FUNCTION\n";
      SmFuncClear(nullptr);
      SmExecString(script.c_str(), nullptr);
      ++programs;
      if (qualifies("smf_r")) ++registered;
      failed += compare(script, {"smf_r(1)", "smf_r(4)", "smf_main(5)"}, script);
    }
  }
  // Most of the functions run on registers; some runs fail.
  EXPECT_GT(registered, programs * 3 / 4);
  EXPECT_GT(failed, 0);
}

// Endless WHILE and REPEAT loops: the interrupt stops them on registers as
// on the general path; with an end they give the value worked by hand.
TEST_F(SmExePureFlow, AnInterruptStopsEndlessLoopsAsOnTheGeneralPath) {
  SmExecString(
      "FUNCTION smf_spin(n)\nINTEGER n, k = 0\nWHILE (n >= 0)\n  k = mod(k + 1, 7)\nEND WHILE\n"
      "RETURN k\nEND FUNCTION\n"
      "FUNCTION smf_spin_until(n)\nINTEGER n, k = 0\nREPEAT\n  k = mod(k + 1, 7)\nUNTIL (n < k - 10)\n"
      "RETURN k\nEND FUNCTION\n",
      nullptr);
  for (const char* name : {"smf_spin", "smf_spin_until"}) {
    EXPECT_TRUE(qualifies(name)) << name;
    SmBothRun runs[2];
    for (const bool general : {false, true}) {
      runs[general] = smBothInterrupted(std::string(name) + "(0)", general);
      EXPECT_EQ(runs[general].type, SM_TYPE_NONE) << name << general;
      EXPECT_EQ(runs[general].depth, -1) << name << general;
      EXPECT_FALSE(runs[general].lines.empty()) << name << general;
      EXPECT_EQ(SmFuncInUse(SmFuncFind(name)), 0) << name << general;
    }
    EXPECT_EQ(runs[0].errors, runs[1].errors) << name;
    EXPECT_EQ(runs[0].lastCode, runs[1].lastCode) << name;
    EXPECT_EQ(runs[0].lines, runs[1].lines) << name;
  }
  // n = -1: no pass of the WHILE; k never passes 6, so the REPEAT ends at
  // once only for n below -10.
  const SmBothRun none = smBothRun("smf_spin(-1)");
  EXPECT_EQ(none.i, 0);
  const SmBothRun once = smBothRun("smf_spin_until(-11)");
  EXPECT_EQ(once.i, 1);
}

}  // namespace
