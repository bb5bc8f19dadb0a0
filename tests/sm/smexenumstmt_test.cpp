// Statements of plain numbers that the plain loop runs compiled: integer
// wrap-around, mixed INTEGER and REAL arithmetic in 32-bit reals, the
// conversions of an assignment, elements read and written with computed
// subscripts, functions of one RETURN expression expanded in the statement
// (their argument checks, a READONLY argument of the other type, a function
// defined anew between runs, call tracing), the value a function without RETURN gives,
// and division by zero, which reports its message on the general path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include <algorithm>
#include <cctype>
#include <string>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"
#include "tests/sm/smtestrun.h"

namespace {

// The tests call these script functions by name and compare the answers with the same arithmetic
// redone in C++. An expression changed here must be changed in its C++ twin too, down to the order
// of operations, because REAL results are compared for exact equality. smnum_step, which
// smnum_redefined calls, has no definition here; the test that needs it supplies one before the
// first run.
const char* const kSmNumScript =
    "FUNCTION smnum_twice_plus(x, y)\n"
    "INTEGER x, y\n"
    "RETURN x * x - y * 2 + x\n"
    "END FUNCTION\n"
    "FUNCTION smnum_half(x)\n"
    "READONLY INTEGER x\n"
    "RETURN x / 2\n"
    "END FUNCTION\n"
    "FUNCTION smnum_wrap(n)\n"
    "INTEGER n, i, k = 2147483000, m = 7\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + 100 * i\n"
    "  m = m * 3 - i\n"
    "END FOR\n"
    "RETURN k + m\n"
    "END FUNCTION\n"
    "FUNCTION smnum_mixed(n, which)\n"
    "INTEGER n, which, i, k = 0, t = 0, d = 0\n"
    "REAL s = 0.0, r = 0.0\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + mod(i, 7) * 3 - 1\n"
    "  s = s + 0.5 * i - k / 4.0\n"
    "  t = t + i / 3.0\n"
    "  r = i * i - k\n"
    "  d = d + (1000 - i) / 7 - (i - 1000) / 3\n"
    "END FOR\n"
    "IF (which == 1) THEN\n"
    "  RETURN k\n"
    "ELSE IF (which == 2) THEN\n"
    "  RETURN s\n"
    "ELSE IF (which == 3) THEN\n"
    "  RETURN t\n"
    "ELSE IF (which == 5) THEN\n"
    "  RETURN d\n"
    "END IF\n"
    "RETURN r\n"
    "END FUNCTION\n"
    "FUNCTION smnum_elements(n)\n"
    "INTEGER n, i, j, k = 0, a(0:4)\n"
    "REAL b(3), x = 2.75\n"
    "FOR (i = 1 TO n)\n"
    "  j = mod(i, 5)\n"
    "  a(j) = a(j) + i * 2\n"
    "  b(mod(i, 3) + 1) = b(x) + i\n"
    "  k = k + a(mod(i + 2, 5))\n"
    "END FOR\n"
    "RETURN k * 1000 + b(1) + b(2) + b(3)\n"
    "END FUNCTION\n"
    "FUNCTION smnum_expanded(n)\n"
    "INTEGER n, i, j, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  j = mod(i, 4) + 1\n"
    "  k = k + smnum_twice_plus(i, j) - smnum_twice_plus(j, 1)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smnum_readonly(n)\n"
    "INTEGER n, i, k = 0\n"
    "REAL x\n"
    "FOR (i = 1 TO n)\n"
    "  x = i + 0.5\n"
    "  k = k + smnum_half(x) * 2\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smnum_bad_argument(n)\n"
    "INTEGER n, k = 5\n"
    "REAL x = 1.5\n"
    "k = smnum_twice_plus(x, n)\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smnum_divide(which)\n"
    "INTEGER which, i, z = 0, k = 1\n"
    "REAL s = 2.0, rz = 0.0\n"
    "FOR (i = 1 TO 3)\n"
    "  IF (which == 1) THEN\n"
    "    k = k + 10 / z\n"
    "  END IF\n"
    "  s = s + 1 / rz\n"
    "END FOR\n"
    "RETURN k + s\n"
    "END FUNCTION\n"
    "FUNCTION smnum_last_statement()\n"
    "INTEGER k = 5, j = 2\n"
    "k = k * j + 1\n"
    "END FUNCTION\n"
    "FUNCTION smnum_last_in_loop(n)\n"
    "INTEGER n, i, k = 5\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + i\n"
    "END FOR\n"
    "END FUNCTION\n"
    "FUNCTION smnum_mod(n, which)\n"
    "INTEGER n, which, i, k = 0, m = -2147483600\n"
    "REAL s = 0.0, x\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + mod(i - 50, 7) + mod(m - i, 9) * 2 + mod(i, -1) + mod(i, 1)\n"
    "  x = i * 1.25 - 40\n"
    "  s = s + mod(x, 3)\n"
    "END FOR\n"
    "IF (which == 1) THEN\n"
    "  RETURN k\n"
    "END IF\n"
    "RETURN s\n"
    "END FUNCTION\n"
    "FUNCTION smnum_redefined(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + smnum_step(i)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n";

// At most one of i and r is filled, the one that type names. For any other type both stay zero, so
// a test has to check type before it trusts a number.
struct SmNumResult {
  int type = SM_TYPE_NONE;
  std::int32_t i = 0;
  float r = 0.0f;
};

// Runs one expression and copies its number out of the cell. The copy is made before SmSymbFree,
// so the result does not depend on the cell any longer.
SmNumResult smNumRun(const std::string& text) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text.c_str(), &cell);
  SmNumResult result;
  // The mask drops any other bits of dataType, so that the comparisons below see the bare type.
  result.type = cell.dataType & SM_TYPE_MASK;
  if (result.type == SM_TYPE_INTEGER) result.i = cell.value.i;
  if (result.type == SM_TYPE_REAL) result.r = cell.value.r;
  SmSymbFree(&cell);
  return result;
}

// Two's-complement 32-bit wrap-around of a sum worked in 64 bits.
std::int32_t smNumWrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Gives each test the script functions freshly loaded and a baseline of the error count to compare
// with at its end.
class SmNumStmt : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    // The baseline is taken after SmInit and before the script loads, so the check below concerns
    // the loading alone. If the script fails to load, the fatal assertion skips the test body,
    // while TearDown still runs.
    errors = SmGetErrCounts(0);
    SmExecString(kSmNumScript, nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors);
  }
  void TearDown() override {
    SmFuncClear(nullptr);
    SmMsgFirstClear();
  }
  int errors = 0;
};

// With n = 1, k reaches 2147483100 and stays in range. The sum of 100 * i passes the remaining 647
// at i = 4, where it is 1000, so the runs of 10 and 1000 passes cross the upper limit.
TEST_F(SmNumStmt, IntegersWrapAroundAt32Bits) {
  for (int n : {1, 10, 1000}) {
    std::int64_t k = 2147483000;
    std::int32_t m = 7;
    for (int i = 1; i <= n; ++i) {
      // k is 64 bits wide only to hold the sum before it is wrapped; wrapping on each pass keeps
      // it equal to the script's 32-bit variable and avoids signed overflow in C++.
      k = smNumWrap(k + 100LL * i);
      m = smNumWrap(static_cast<std::int64_t>(m) * 3 - i);
    }
    const SmNumResult result = smNumRun("smnum_wrap(" + std::to_string(n) + ")");
    ASSERT_EQ(result.type, SM_TYPE_INTEGER) << n;
    EXPECT_EQ(result.i, smNumWrap(k + m)) << n;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

TEST_F(SmNumStmt, MixedOperandsComputeIn32BitRealsAndAssignmentsConvert) {
  constexpr int n = 500;
  std::int32_t k = 0, t = 0, d = 0;
  float s = 0.0f, r = 0.0f;
  for (int i = 1; i <= n; ++i) {
    k = k + i % 7 * 3 - 1;
    // The float casts and the left-to-right order mirror the script's statement. Working in
    // double, or grouping the terms otherwise, could round differently and fail the exact
    // comparison of s.
    s = s + 0.5f * static_cast<float>(i) - static_cast<float>(k) / 4.0f;
    // An INTEGER target truncates toward zero.
    t = static_cast<std::int32_t>(static_cast<float>(t) + static_cast<float>(i) / 3.0f);
    // A REAL target takes the integer value.
    r = static_cast<float>(i * i - k);
    // Integer division truncates toward zero.
    d = d + (1000 - i) / 7 - (i - 1000) / 3;
  }
  const SmNumResult kk = smNumRun("smnum_mixed(500, 1)");
  const SmNumResult ss = smNumRun("smnum_mixed(500, 2)");
  const SmNumResult tt = smNumRun("smnum_mixed(500, 3)");
  const SmNumResult rr = smNumRun("smnum_mixed(500, 4)");
  const SmNumResult dd = smNumRun("smnum_mixed(500, 5)");
  ASSERT_EQ(kk.type, SM_TYPE_INTEGER);
  EXPECT_EQ(kk.i, k);
  ASSERT_EQ(ss.type, SM_TYPE_REAL);
  EXPECT_EQ(ss.r, s);
  ASSERT_EQ(tt.type, SM_TYPE_INTEGER);
  EXPECT_EQ(tt.i, t);
  ASSERT_EQ(rr.type, SM_TYPE_REAL);
  EXPECT_EQ(rr.r, r);
  ASSERT_EQ(dd.type, SM_TYPE_INTEGER);
  EXPECT_EQ(dd.i, d);
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

// The array elements have no initial values in the script, and the zeros here expect them to start
// at 0. One pass gives 1: b(2) becomes 1 and k adds a(3), still 0. Seven passes give k = 20 and b
// = 11, 12, 10, so 20033.
TEST_F(SmNumStmt, ElementsWithComputedAndRealSubscripts) {
  for (int n : {1, 7, 60}) {
    std::int32_t a[5] = {0, 0, 0, 0, 0};
    float b[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // b(1) to b(3); b(2.75) is b(2)
    std::int32_t k = 0;
    for (int i = 1; i <= n; ++i) {
      const int j = i % 5;
      a[j] = a[j] + i * 2;
      // When i % 3 is 1 the target is b[2] itself, so the old value must be read before the new
      // one is stored; the other two elements take the latest b[2] plus i.
      b[i % 3 + 1] = b[2] + static_cast<float>(i);
      k = k + a[(i + 2) % 5];
    }
    // k * 1000 is worked in integers and converted once, then the three elements are added in
    // 32-bit reals from left to right, as in the script's RETURN.
    const float expected = static_cast<float>(k * 1000) + b[1] + b[2] + b[3];
    const SmNumResult result = smNumRun("smnum_elements(" + std::to_string(n) + ")");
    ASSERT_EQ(result.type, SM_TYPE_REAL) << n;
    EXPECT_EQ(result.r, expected) << n;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

// mod by an INTEGER constant: negative dividends keep their sign, the
// divisors 1 and -1 give 0, a REAL dividend gives the REAL remainder of
// its truncated quotient, worked in double and stored in 32 bits.
TEST_F(SmNumStmt, ModByAConstantOfNegativeAndRealDividends) {
  // The dividend i - 50 is negative for the runs of 1 and 9; at i = 2, -48 mod 7 gives -6. Only
  // the run of 200 reaches i = 49, where m - i wraps to 2147483647, and the positive values of x
  // that start at i = 33.
  for (int n : {1, 9, 200}) {
    std::int32_t k = 0;
    const std::int32_t m = -2147483600;
    float s = 0.0f;
    for (int i = 1; i <= n; ++i) {
      // m - i wraps round past the lowest INTEGER.
      k = k + (i - 50) % 7 + smNumWrap(static_cast<std::int64_t>(m) - i) % 9 * 2;
      const float x = static_cast<float>(i) * 1.25f - 40.0f;
      const double xd = x;
      // At i = 1, x is -38.75; the quotient truncates to -12, which leaves -38.75 + 36 = -2.75.
      // Rounding the quotient down instead would give 0.25.
      s = s + static_cast<float>(xd - 3.0 * std::trunc(xd / 3.0));
    }
    const SmNumResult kk = smNumRun("smnum_mod(" + std::to_string(n) + ", 1)");
    const SmNumResult ss = smNumRun("smnum_mod(" + std::to_string(n) + ", 2)");
    ASSERT_EQ(kk.type, SM_TYPE_INTEGER) << n;
    EXPECT_EQ(kk.i, k) << n;
    ASSERT_EQ(ss.type, SM_TYPE_REAL) << n;
    EXPECT_EQ(ss.r, s) << n;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

// The second argument j changes with i, and the second call passes j as its first argument, so
// values mixed up between the two expansions would show in the sum. The first pass has j = 2 and
// adds f(1, 2) - f(2, 1) = -2 - 4 = -6.
TEST_F(SmNumStmt, FunctionsOfOneExpressionGiveTheirValueInTheStatement) {
  // smnum_twice_plus(x, y) = x * x - 2 y + x; each parameter used twice.
  const auto f = [](std::int64_t x, std::int64_t y) { return x * x - y * 2 + x; };
  std::int64_t k = 0;
  for (int i = 1; i <= 300; ++i) {
    const int j = i % 4 + 1;
    k = k + f(i, j) - f(j, 1);
  }
  const SmNumResult result = smNumRun("smnum_expanded(300)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  // One wrap at the end is enough, since sums and products agree modulo 2 to the 32nd however
  // often they are wrapped on the way.
  EXPECT_EQ(result.i, smNumWrap(k));
  // A READONLY INTEGER parameter takes a REAL: x / 2 of 3.5 is 1.75, and
  // in the loop (i + 0.5) / 2 * 2 added to k truncates to k + i.
  const SmNumResult alone = smNumRun("smnum_half(3.5)");
  ASSERT_EQ(alone.type, SM_TYPE_REAL);
  EXPECT_EQ(alone.r, 1.75f);
  const SmNumResult readonly = smNumRun("smnum_readonly(40)");
  ASSERT_EQ(readonly.type, SM_TYPE_INTEGER);
  EXPECT_EQ(readonly.i, 40 * 41 / 2);
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

// Neither function has a RETURN. The second case has its last assignment inside a FOR loop, and
// the value expected is the one from the final pass, 11, not the loop variable.
TEST_F(SmNumStmt, AFunctionWithoutReturnGivesItsLastAssignmentsValue) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"smnum_last_statement()", 5 * 2 + 1},
      {"smnum_last_in_loop(3)", 5 + 1 + 2 + 3},
  };
  for (const auto& c : cases) {
    const SmNumResult result = smNumRun(c.text);
    ASSERT_EQ(result.type, SM_TYPE_INTEGER) << c.text;
    EXPECT_EQ(result.i, c.value) << c.text;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

// Expanding a function inside a statement must not hide it from the trace: with calls traced, each
// use still has to print its own line.
TEST_F(SmNumStmt, CallsOfAFunctionOfOneExpressionAreTracedAsCalls) {
  char status[128];
  SmTraceSet("none nostdout calls exits", status, sizeof status);
  const std::vector<std::string> lines = smtest::Run("write(smnum_expanded(2))");
  // Tracing is switched back before anything is checked, because TearDown does not reset it and
  // later tests would otherwise run with it on.
  SmTraceSet("none stdout", status, sizeof status);
  int calls = 0;
  for (std::string line : lines) {
    // Folding to lower case lets the search below match whatever case the trace prints names in.
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
    if (line.find("[call to   smnum_twice_plus]") != std::string::npos) ++calls;
  }
  // Two calls in each of two passes.
  EXPECT_EQ(calls, 4);
}

// smnum_redefined is loaded once and not touched between the runs, so its loop has to pick up the
// new body of smnum_step by itself. A kept expansion of the old body would give 65 again instead
// of 165.
TEST_F(SmNumStmt, AFunctionDefinedAnewGivesItsNewValue) {
  SmExecString("FUNCTION smnum_step(x)\nINTEGER x\nRETURN x + 1\nEND FUNCTION\n", nullptr);
  SmNumResult result = smNumRun("smnum_redefined(10)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  EXPECT_EQ(result.i, 55 + 10);
  SmExecString("FUNCTION smnum_step(x)\nINTEGER x\nRETURN x * 3\nEND FUNCTION\n", nullptr);
  result = smNumRun("smnum_redefined(10)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  EXPECT_EQ(result.i, 3 * 55);
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

// smnum_bad_argument passes a REAL variable to an INTEGER parameter that is not READONLY, unlike
// smnum_half, which accepts one. The values returned are ignored; only the error count and the
// last message code matter.
TEST_F(SmNumStmt, WrongArgumentsAndDivisionByZeroReportTheirMessages) {
  SmMsgLastClear();
  int before = SmGetErrCounts(0);
  smNumRun("smnum_bad_argument(2)");
  EXPECT_GT(SmGetErrCounts(0), before);
  EXPECT_EQ(SmMsgLastCode(), 7000001);
  SmMsgFirstClear();
  // An INTEGER and a REAL divisor of zero, each held in a variable.
  for (const char* text : {"smnum_divide(1)", "smnum_divide(2)"}) {
    // Clearing the last message and reading the count again ties both checks to this run, so a
    // message left by the previous case cannot satisfy them.
    SmMsgLastClear();
    before = SmGetErrCounts(0);
    smNumRun(text);
    EXPECT_GT(SmGetErrCounts(0), before) << text;
    EXPECT_EQ(SmMsgLastCode(), 7000033) << text;
    SmMsgFirstClear();
  }
}

}  // namespace
