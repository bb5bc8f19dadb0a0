// The start of FOR loops in the plain loop (the loop's record, the loop
// variable's first value, its limit and step) against the general path:
// loops made at random from fixed seeds, over INTEGER and REAL variables,
// with INTEGER and REAL bounds and steps, nested, started again on every
// call, and over variables the plain loop leaves to the general path
// (parameters, globals, a string bound).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sm/interface/sminit.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/sm/smjoin.h"
#include "tests/sm/smrunboth.h"

namespace {

struct SmForRandom {
  std::uint32_t state;
  explicit SmForRandom(std::uint32_t seed) : state(seed) {}
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
  // A bound: an INTEGER or a REAL constant, or an expression of the
  // function's argument.
  std::string bound() {
    switch (below(4)) {
      case 0:
        return std::to_string(below(13) - 6);
      case 1:
        return smJoin({std::to_string(below(13) - 6), ".", std::to_string(below(4) * 25)});
      case 2:
        return "n - " + std::to_string(below(5));
      default:
        return "(n * 0.5)";
    }
  }
  // A step whose size is at least 1 (0.5 for a REAL variable), either sign,
  // so that every loop ends after a few runs.
  std::string step(bool real) {
    const int size = below(3) + 1;
    const std::string sign = below(2) ? "-" : "";
    if (real && below(2)) return sign + std::to_string(size) + ".5";
    return sign + std::to_string(size) + (below(3) == 0 ? ".0" : "");
  }
};

// The variable of a loop: a local INTEGER or REAL, or one the plain loop
// leaves to the general path.
const char* const kSmForVariables[] = {"i", "j", "x", "y", "p", "smfor_g"};

// A loop, and at depth 0 perhaps a loop inside it over another variable.
std::string smForLoop(SmForRandom& random, int depth, int outer = -1) {
  int pick = random.below(depth == 0 ? 6 : 4);
  if (pick == outer) pick = (pick + 1) % 4;
  const std::string v = kSmForVariables[pick];
  const bool real = v == "x" || v == "y";
  std::string text = smJoin({"FOR (", v, " = ", random.bound(), " TO ", random.bound()});
  if (random.below(3)) text += " BY " + random.step(real);
  text += ")\n  k = k + 1\n  s = s + " + v + " * " + std::to_string(random.below(5) + 1) + "\n";
  if (depth == 0 && random.below(2)) text += smForLoop(random, 1, pick);
  if (random.below(4) == 0) text += "  IF (k > 40) THEN\n    BREAK\n  END IF\n";
  return text + "END FOR\n";
}

class SmExeForSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    SmExecString("GLOBAL INTEGER smfor_g\n", nullptr);
  }
  void TearDown() override {
    SmFuncClear(nullptr);
    SmSymbDeleteGlobal("smfor_g");
    SmMsgFirstClear();
  }
};

TEST_F(SmExeForSetup, RandomLoopsGiveTheGeneralPathsValues) {
  int compared = 0;
  const int errors = SmGetErrCounts(0);
  for (std::uint32_t seed : {11u, 2026u, 77777u, 123456789u}) {
    SmForRandom random(seed);
    for (int k = 0; k < 12; ++k) {
      std::string script = "FUNCTION smfor_f(n, p)\nINTEGER n, p, i, j, k = 0\nREAL x, y, s = 0.0\n";
      script += "GLOBAL INTEGER smfor_g\nsmfor_g = 0\n";
      for (int loops = random.below(3) + 1; loops > 0; --loops) script += smForLoop(random, 0);
      script += "RETURN s + k * 1000 + i + j + x + y\nEND FUNCTION\n";
      // Every loop started again on each call, from a loop of calls.
      script +=
          "FUNCTION smfor_calls(m)\nINTEGER m, c\nREAL t = 0.0\nFOR (c = 1 TO m)\n"
          "  t = t + smfor_f(c, 7 - c)\nEND FOR\nRETURN t\nEND FUNCTION\n";
      SmFuncClear(nullptr);
      SmExecString(script.c_str(), nullptr);
      ASSERT_EQ(SmGetErrCounts(0), errors) << script;
      const std::string call = "smfor_calls(" + std::to_string(random.below(4) + 2) + ")";
      const SmBothRun fast = smBothRun(call);
      smBothExpectSame(fast, smBothGeneral(call), script + call);
      EXPECT_EQ(fast.errors, 0) << script;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 48);
}

// A FOR whose bounds are not numbers reports on the general path, and a
// loop over a string's length: both as the general path gives them.
TEST_F(SmExeForSetup, BoundsThatAreNotNumbersReportAsOnTheGeneralPath) {
  const std::string script =
      "FUNCTION smfor_bad(n)\nINTEGER n, i, k = 0\nSTRING t[4]\nt = \"abc\"\n"
      "IF (n == 1) THEN\n  FOR (i = 1 TO t)\n    k = k + 1\n  END FOR\n"
      "ELSE IF (n == 2) THEN\n  FOR (i = t TO 3)\n    k = k + 1\n  END FOR\n"
      "ELSE\n  FOR (i = 1 TO str_length(t) BY 2)\n    k = k + i\n  END FOR\nEND IF\nRETURN k\nEND FUNCTION\n";
  const int errors = SmGetErrCounts(0);
  SmExecString(script.c_str(), nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  for (const char* call : {"smfor_bad(1)", "smfor_bad(2)", "smfor_bad(3)"}) {
    const SmBothRun fast = smBothRun(call);
    smBothExpectSame(fast, smBothGeneral(call), call);
  }
  // 1 + 3 for the string's length 3 by steps of 2, worked by hand.
  const SmBothRun three = smBothRun("smfor_bad(3)");
  EXPECT_EQ(three.type, SM_TYPE_INTEGER);
  EXPECT_EQ(three.i, 4);
}

}  // namespace
