// Mathematical built-ins inside functions that run on registers: each
// gives the value worked by hand as it runs and on the general path, and an
// argument outside its domain (or a divisor of 0) gives the general path's
// message on both.
#include <gtest/gtest.h>

#include <string>

#include "tests/sm/smrunboth.h"

namespace {

// Runs small script functions twice, once as they normally run and once forced onto the general
// path, and expects the same outcome from both. Each test defines its function, checks with
// qualifies that it is one the faster way accepts, and then calls it with fixed arguments. Without
// that check, both runs could take the general path and their agreement would show nothing.
class SmExeMaths : public SmBothTest {};

TEST_F(SmExeMaths, BuiltInsOfOneNumberGiveTheValuesWorkedByHand) {
  // The call below passes x = 1.0, n = 1 and m = 3, so mod(n * 17, m - 8) is mod(17, -5) = 2 and
  // mod(n * -17, m) is mod(-17, 3) = -2: the result takes the sign of the first argument. Halves
  // round away from zero, as nint(-2.5) = -3 shows.
  const struct {
    const char* call;
    int type;
    float value;
  } cases[] = {
      {"sqrt(x * 4.0)", SM_TYPE_REAL, 2.0f},        {"sinr(x - 1.0)", SM_TYPE_REAL, 0.0f},
      {"cosd(x * 60.0)", SM_TYPE_REAL, 0.5f},       {"tand(x * 45.0)", SM_TYPE_REAL, 1.0f},
      {"exp(x - 1.0)", SM_TYPE_REAL, 1.0f},         {"ln(x)", SM_TYPE_REAL, 0.0f},
      {"log(x * 100.0)", SM_TYPE_REAL, 2.0f},       {"atand(x)", SM_TYPE_REAL, 45.0f},
      {"asind(x * 0.5)", SM_TYPE_REAL, 30.0f},      {"acosr(x)", SM_TYPE_REAL, 0.0f},
      {"mth_sqrt(n * 9)", SM_TYPE_REAL, 3.0f},      {"nint(x * -2.5)", SM_TYPE_INTEGER, -3.0f},
      {"nint(x * 2.5)", SM_TYPE_INTEGER, 3.0f},     {"sign(n - 4)", SM_TYPE_INTEGER, -1.0f},
      {"mth_sign(x * 0.0)", SM_TYPE_INTEGER, 0.0f}, {"mod(n * 17, m - 8)", SM_TYPE_INTEGER, 2.0f},
      {"mod(n * -17, m)", SM_TYPE_INTEGER, -2.0f},  {"mod(n * 5, m - 4)", SM_TYPE_INTEGER, 0.0f},
  };
  for (const auto& c : cases) {
    SmFuncClear(nullptr);
    // r is declared with the expected type, so the type checked below is that of r after the
    // assignment.
    const std::string type = c.type == SM_TYPE_REAL ? "REAL" : "INTEGER";
    const std::string definition =
        "FUNCTION smm_f(x, n, m)\nREAL x\nINTEGER n, m\n" + type + " r\nr = " + c.call + "\nRETURN r\nEND FUNCTION\n";
    SmExecString(definition.c_str(), nullptr);
    EXPECT_TRUE(qualifies("smm_f")) << c.call;
    for (const bool general : {false, true}) {
      const SmBothRun run = general ? smBothGeneral("smm_f(1.0, 1, 3)") : smBothRun("smm_f(1.0, 1, 3)");
      ASSERT_EQ(run.type, c.type) << c.call << general;
      // Near 30 and 45 neighbouring floats lie more than 1e-6 apart, so those two cases must match
      // exactly.
      if (c.type == SM_TYPE_REAL)
        EXPECT_NEAR(run.r, c.value, 1e-6f) << c.call << general;
      else
        EXPECT_EQ(run.i, static_cast<int>(c.value)) << c.call << general;
      EXPECT_EQ(run.errors, 0) << c.call << general;
    }
  }
}

TEST_F(SmExeMaths, ArgumentsOutsideTheDomainGiveTheGeneralPathsMessage) {
  // With x = 1.0, n = 1 and m = 3 these become sqrt(-1), ln(0), log(-1), asind(2), acosr(2),
  // exp(100), which is too large for a single-precision REAL, and mod(1, 0).
  for (const char* call : {"sqrt(x - 2.0)", "ln(x - 1.0)", "log(x * -1.0)", "asind(x * 2.0)", "acosr(x + 1.0)",
                           "exp(x * 100.0)", "mod(n, m - 3)"}) {
    SmFuncClear(nullptr);
    const std::string definition =
        std::string("FUNCTION smm_g(x, n, m)\nREAL x\nINTEGER n, m, k\nREAL r\nFOR (k = 1 TO 3)\n  r = r + ") + call +
        "\nEND FOR\nRETURN r\nEND FUNCTION\n";
    SmExecString(definition.c_str(), nullptr);
    EXPECT_TRUE(qualifies("smm_g")) << call;
    const SmBothRun run = smBothRun("smm_g(1.0, 1, 3)");
    const SmBothRun general = smBothGeneral("smm_g(1.0, 1, 3)");
    smBothExpectSame(run, general, call);
    // Two runs that both reported nothing would also compare as equal, so at least one error is
    // required.
    EXPECT_GE(run.errors, 1) << call;
  }
}

// Conditions of two comparisons joined by && in WHILE and IF, INTEGER and
// REAL: Euclid's algorithm gives the greatest common divisor worked by hand.
TEST_F(SmExeMaths, ConditionsJoinedByAndGiveTheValuesWorkedByHand) {
  // The loop ends once a or b is 0, so a + b is the divisor and k counts the steps. New cases need
  // x below 2.5: otherwise, with a > b, the ELSE branch leaves b unchanged and the loop never
  // ends.
  SmExecString(
      "FUNCTION smm_gcd(p, q, x)\nINTEGER p, q, a, b, k = 0\nREAL x\na = p\nb = q\nWHILE (a != 0 && b != 0)\n"
      "  IF (a > b && x < 2.5) THEN\n    a = mod(a, b)\n  ELSE\n    b = mod(b, a)\n  END IF\n  k = k + 1\n"
      "END WHILE\nRETURN (a + b) * 100 + k\nEND FUNCTION\n",
      nullptr);
  EXPECT_TRUE(qualifies("smm_gcd"));
  // 84, 36: 12, 36 then 12, 0 (two steps); 17, 5: 2, 5; 2, 1; 0, 1
  // (three); 0, 9: none; 36, 84: 36, 12 then 0, 12 (two).
  const struct {
    const char* call;
    int value;
  } cases[] = {{"smm_gcd(84, 36, 1.0)", 1202},
               {"smm_gcd(17, 5, 0.5)", 103},
               {"smm_gcd(0, 9, 1.0)", 900},
               {"smm_gcd(36, 84, 1.0)", 1202}};
  for (const auto& c : cases)
    for (const bool general : {false, true}) {
      const SmBothRun run = general ? smBothGeneral(c.call) : smBothRun(c.call);
      EXPECT_EQ(run.i, c.value) << c.call << general;
      EXPECT_EQ(run.errors, 0) << c.call << general;
    }
}

}  // namespace
