// Script functions whose instructions the executor runs on its decoded,
// joined form: integer overflow and division edge cases, integer and real
// promotion, arithmetic on array elements, strings and built-in results,
// recursion, run-time errors inside loops, interrupts raised by a built-in
// and the values that go through the general path after a failed check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "sm/interface/smblt.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"

namespace {

// Runs script functions through the interpreter and compares the number each call leaves with one
// written out here or worked out again in C++. The fixture defines this whole script before each
// test; where a function takes which, that argument picks the single branch to run, so one call
// tries one form of an expression. The call's text goes through smExePlainRun, which copies the
// type and number out of the interpreter's cell, and the test checks them. Tests also compare the
// error count with the one noted before the run, and the interrupt test shares a call counter with
// the built-in that the script calls.
const char* const kSmExePlainScript =
    "FUNCTION smexeplain_wrap(which)\n"
    "INTEGER which, k = 2147483647, j = 1, m = 65536, r = 0\n"
    "IF (which == 1) THEN\n"
    "  r = k + 1\n"
    "ELSE IF (which == 2) THEN\n"
    "  r = k + j\n"
    "ELSE IF (which == 3) THEN\n"
    "  r = (k + 0) + (j + 0)\n"
    "ELSE IF (which == 4) THEN\n"
    "  r = m * m\n"
    "ELSE IF (which == 5) THEN\n"
    "  r = (0 - k - 1) / (0 - 1)\n"
    "ELSE IF (which == 6) THEN\n"
    "  r = 0 - k - 1 - 1\n"
    "ELSE IF (which == 7) THEN\n"
    "  r = (0 - k - 1) / (j - 2)\n"
    "ELSE IF (which == 8) THEN\n"
    "  r = k * j * 2 + 2\n"
    "END IF\n"
    "RETURN r\n"
    "END FUNCTION\n"
    "FUNCTION smexeplain_mixed(which)\n"
    "INTEGER which, k = 7, two = 2\n"
    "REAL r = 0.0, half = 0.5\n"
    "IF (which == 1) THEN\n"
    "  r = k / 2\n"
    "ELSE IF (which == 2) THEN\n"
    "  r = k / 2.0\n"
    "ELSE IF (which == 3) THEN\n"
    "  r = k * half\n"
    "ELSE IF (which == 4) THEN\n"
    "  r = half + k / two\n"
    "ELSE IF (which == 5) THEN\n"
    "  r = 0 - k / 4.0\n"
    "ELSE IF (which == 6) THEN\n"
    "  r = (k - 1) * (half - 1)\n"
    "END IF\n"
    "RETURN r\n"
    "END FUNCTION\n"
    "FUNCTION smexeplain_to_integer(which)\n"
    "INTEGER which, k = 5, a(2)\n"
    "REAL big = 1.0e38, nan\n"
    "nan = big * 10.0 - big * 10.0\n"
    "IF (which == 1) THEN\n"
    "  k = nan\n"
    "ELSE IF (which == 2) THEN\n"
    "  a(1) = nan\n"
    "  k = a(1)\n"
    "ELSE IF (which == 3) THEN\n"
    "  k = big * 10.0\n"
    "ELSE IF (which == 4) THEN\n"
    "  k = 0.0 - big * 10.0\n"
    "END IF\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smexeplain_array(n)\n"
    "INTEGER n, i, a(10), total = 0\n"
    "FOR (i = 1 TO n)\n"
    "  a(i) = i * i\n"
    "END FOR\n"
    "FOR (i = 1 TO n)\n"
    "  total = total + a(i) * 2 - a(n - i + 1)\n"
    "END FOR\n"
    "RETURN total\n"
    "END FUNCTION\n"
    "FUNCTION smexeplain_strings(n)\n"
    "INTEGER n, i, total = 0\n"
    "STRING s[VIRTUAL]\n"
    "s = \"\"\n"
    "FOR (i = 1 TO n)\n"
    "  s = s // \"xy\"\n"
    "  total = total + str_length(s) * 2 + mod(str_length(s), 3)\n"
    "END FOR\n"
    "RETURN total\n"
    "END FUNCTION\n"
    "FUNCTION smexeplain_fib(n)\n"
    "INTEGER n\n"
    "IF (n < 2) THEN\n"
    "  RETURN n\n"
    "END IF\n"
    "RETURN smexeplain_fib(n - 1) + smexeplain_fib(n - 2)\n"
    "END FUNCTION\n"
    "FUNCTION smexeplain_accumulate(total, step)\n"
    "INTEGER total, step, i\n"
    "FOR (i = 1 TO 5)\n"
    "  total = total + step * i\n"
    "END FOR\n"
    "END FUNCTION\n"
    "FUNCTION smexeplain_out(n)\n"
    "INTEGER n, t = 1\n"
    "smexeplain_accumulate(t, n)\n"
    "RETURN t\n"
    "END FUNCTION\n"
    "FUNCTION smexeplain_real_loop(n)\n"
    "INTEGER n, count = 0\n"
    "REAL x, sum = 0.0\n"
    "FOR (x = 0.5 TO n BY 0.25)\n"
    "  sum = sum + x\n"
    "  count = count + 1\n"
    "END FOR\n"
    "RETURN sum * 100 + count\n"
    "END FUNCTION\n"
    "FUNCTION smexeplain_nested(n)\n"
    "INTEGER n, i, j, c = 0\n"
    "FOR (i = 1 TO n)\n"
    "  FOR (j = i TO n)\n"
    "    c = c + mod(mod(i * j, 7), 4)\n"
    "  END FOR\n"
    "END FOR\n"
    "RETURN c\n"
    "END FUNCTION\n"
    "FUNCTION smexeplain_zero(which)\n"
    "INTEGER which, i, k = 10, z = 0\n"
    "REAL r = 1.0, rz = 0.0\n"
    "FOR (i = 1 TO 3)\n"
    "  IF (which == 1) THEN\n"
    "    k = k / z\n"
    "  ELSE IF (which == 2) THEN\n"
    "    r = r / rz\n"
    "  ELSE IF (which == 3) THEN\n"
    "    r = r / 0.0\n"
    "  ELSE IF (which == 4) THEN\n"
    "    k = k / (z + 0)\n"
    "  END IF\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smexeplain_mismatch(n)\n"
    "INTEGER n, i, k = 0\n"
    "STRING s[8] = \"ab\"\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + s\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smexeplain_spin(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + smexeplain_tick()\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n";

// Only the field that matches type is filled in; the other stays zero. A zero in i may therefore
// mean that the run gave no INTEGER at all, which is why callers assert the type before they
// compare the number.
struct SmExePlainResult {
  int type = SM_TYPE_NONE;
  std::int32_t i = 0;
  float r = 0.0f;
};

// Runs one call and returns its result by value, so that no caller has to own or free an
// interpreter cell. A run that ends without a number gives the type alone, with both numbers zero.
SmExePlainResult smExePlainRun(const char* text) {
  SmValue cell;
  // The cell must be initialised before the run writes to it and freed after the number is copied
  // out; reading cell.value after SmSymbFree would be too late.
  SmSymbInit(&cell);
  SmExecString(text, &cell);
  SmExePlainResult result;
  // dataType can hold other bits beside the type, so it is masked before it is compared with the
  // SM_TYPE_ constants.
  result.type = cell.dataType & SM_TYPE_MASK;
  if (result.type == SM_TYPE_INTEGER) result.i = cell.value.i;
  if (result.type == SM_TYPE_REAL) result.r = cell.value.r;
  SmSymbFree(&cell);
  return result;
}

// Global because the built-in receives nothing but its arguments and result. SetUp does not reset
// it, so a test that calls smexeplain_spin sets it first.
int smExePlainTicks = 0;

// Answers 1 and, at its fifth call, asks for the run to stop.
void smExePlainTick(int, SmValue*, SmValue* result) {
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = 1;
  // The result is already complete when the interrupt is raised. The test is for equality, so the
  // interrupt comes once as the counter passes 5, and a counter that starts above 5 does not raise
  // it.
  if (++smExePlainTicks == 5) SmAddInterrupt(SmInterruptRunThreshold(), 0);
}

// Each test starts with the built-in registered and the script newly defined, and notes the error
// count at that point, so tests compare against errors and need not assume that the count is zero.
class SmExePlain : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    // Registered ahead of the script because smexeplain_spin calls it by this name.
    SmBltRegister("smexeplain_tick", smExePlainTick);
    errors = SmGetErrCounts(0);
    SmExecString(kSmExePlainScript, nullptr);
    // A fatal failure in SetUp keeps the test body from running, so a script that does not define
    // cleanly shows up here and not as a wrong value later.
    ASSERT_EQ(SmGetErrCounts(0), errors);
  }
  void TearDown() override {
    SmBltUnregister("smexeplain_tick");
    SmFuncClear(nullptr);
    SmMsgFirstClear();
  }
  int errors = 0;
};

// The results must stay INTEGER as well as wrap. In case 8, 2147483647 * 1 * 2 wraps to -2 and
// adding 2 gives 0; in case 5 the minimum divided by -1 would be 2147483648, which wraps back to
// the minimum.
TEST_F(SmExePlain, IntegerArithmeticWrapsInEveryForm) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"smexeplain_wrap(1)", kMin},  // variable + constant
      {"smexeplain_wrap(2)", kMin},  // variable + variable
      {"smexeplain_wrap(3)", kMin},  // value + value
      {"smexeplain_wrap(4)", 0},     // 65536 * 65536
      {"smexeplain_wrap(5)", kMin},  // minimum / -1 by constants
      {"smexeplain_wrap(6)", kMax},  // minimum - 1
      {"smexeplain_wrap(7)", kMin},  // minimum / -1 by a variable expression
      {"smexeplain_wrap(8)", 0},     // maximum * 2 + 2
      {"smexeplain_wrap(9)", 0},     // no branch taken
  };
  for (const auto& c : cases) {
    const SmExePlainResult result = smExePlainRun(c.text);
    ASSERT_EQ(result.type, SM_TYPE_INTEGER) << c.text;
    EXPECT_EQ(result.i, c.value) << c.text;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

// The target r is REAL in each case, so the value shows when the conversion happened: 7 / 2 is
// divided as INTEGERs to 3 and then stored as 3.0, while 7 / 2.0 gives 3.5. The expected values
// are exact in binary, so they can be compared with plain equality.
TEST_F(SmExePlain, IntegerAndRealOperandsPromoteToReal) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"smexeplain_mixed(1)", 3.0f},    // integer division, then the assignment converts
      {"smexeplain_mixed(2)", 3.5f},    // a real constant divisor
      {"smexeplain_mixed(3)", 3.5f},    // integer variable * real variable
      {"smexeplain_mixed(4)", 3.5f},    // real + integer quotient
      {"smexeplain_mixed(5)", -1.75f},  // integer constant - real quotient
      {"smexeplain_mixed(6)", -3.0f},   // integer difference * real difference
  };
  for (const auto& c : cases) {
    const SmExePlainResult result = smExePlainRun(c.text);
    ASSERT_EQ(result.type, SM_TYPE_REAL) << c.text;
    EXPECT_EQ(result.r, c.value) << c.text;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

// In the script 1.0e38 * 10.0 is beyond the largest 32-bit REAL and becomes infinity, and infinity
// minus infinity gives NaN. The expected integers are written out because a C++ cast of such
// values to an integer is undefined.
TEST_F(SmExePlain, RealToIntegerAssignmentHoldsNaNAndOverflowInRange) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"smexeplain_to_integer(1)", 0},  // NaN to a local variable
      {"smexeplain_to_integer(2)", 0},  // NaN to an array element, then read back
      {"smexeplain_to_integer(3)", std::numeric_limits<std::int32_t>::max()},
      {"smexeplain_to_integer(4)", std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) {
    const SmExePlainResult result = smExePlainRun(c.text);
    ASSERT_EQ(result.type, SM_TYPE_INTEGER) << c.text;
    EXPECT_EQ(result.i, c.value) << c.text;
  }
}

TEST_F(SmExePlain, ArraysStringsBuiltinsAndCallsGiveTheSameResultsAsHere) {
  // Indexes run from 1 as in the script, so slot 0 is unused and n may be at most 10. The
  // subtracted elements are the same squares in reverse order, so the total equals the sum of the
  // squares: for n = 3 it is 2 * 14 - 14 = 14.
  auto arrayTotal = [](int n) {
    int a[11] = {};
    for (int i = 1; i <= n; ++i) a[i] = i * i;
    int total = 0;
    for (int i = 1; i <= n; ++i) total = total + a[i] * 2 - a[n - i + 1];
    return total;
  };
  // After pass i the script's string holds 2 * i characters, so the length is computed here
  // without building a string. Pass 1 adds 2 * 2 + 2 % 3 = 6.
  auto stringTotal = [](int n) {
    int total = 0;
    for (int i = 1; i <= n; ++i) total = total + 2 * i * 2 + (2 * i) % 3;
    return total;
  };
  auto nested = [](int n) {
    int c = 0;
    for (int i = 1; i <= n; ++i)
      for (int j = i; j <= n; ++j) c = c + (i * j % 7) % 4;
    return c;
  };
  float sum = 0.0f;
  int count = 0;
  // Steps the REAL variable by addition, as the script's loop does. From 0.5 to 3.0 by 0.25 there
  // are 11 passes, the end value included, and sum reaches 19.25.
  for (float x = 0.5f; x <= 3.0f; x = x + 0.25f) {
    sum = sum + x;
    ++count;
  }
  const struct {
    const char* text;
    std::int32_t value;
  } integers[] = {
      {"smexeplain_array(10)", arrayTotal(10)},    {"smexeplain_array(3)", arrayTotal(3)},
      {"smexeplain_strings(25)", stringTotal(25)}, {"smexeplain_fib(15)", 610},
      {"smexeplain_out(3)", 1 + 3 * 15},  // an in-out argument changed by the callee's loop
      {"smexeplain_nested(12)", nested(12)},
  };
  // For smexeplain_out(3), t starts at 1 and the callee adds 3 * (1 + 2 + 3 + 4 + 5) = 45 to its
  // parameter; the answer 46 requires that change to reach the caller's variable.
  for (const auto& c : integers) {
    const SmExePlainResult result = smExePlainRun(c.text);
    ASSERT_EQ(result.type, SM_TYPE_INTEGER) << c.text;
    EXPECT_EQ(result.i, c.value) << c.text;
  }
  const SmExePlainResult real = smExePlainRun("smexeplain_real_loop(3)");
  ASSERT_EQ(real.type, SM_TYPE_REAL);
  // With 11 passes this is 19.25 * 100 + 11 = 1936, so one number checks both the sum and the pass
  // count.
  EXPECT_EQ(real.r, sum * 100.0f + static_cast<float>(count));
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

TEST_F(SmExePlain, DivisionByZeroReportsItsMessageInEveryForm) {
  for (const char* text : {"smexeplain_zero(1)", "smexeplain_zero(2)", "smexeplain_zero(3)", "smexeplain_zero(4)"}) {
    // The last message is cleared before each run so that the code read afterwards belongs to this
    // run and not to the form before it.
    SmMsgLastClear();
    const int before = SmGetErrCounts(0);
    smExePlainRun(text);
    EXPECT_GT(SmGetErrCounts(0), before) << text;
    EXPECT_EQ(SmMsgLastCode(), 7000033) << text;
    SmMsgFirstClear();
  }
  // The interpreter runs again afterwards.
  const SmExePlainResult result = smExePlainRun("smexeplain_wrap(4)");
  // The expected value 0 is also what smExePlainRun returns when a run fails, so the type is what
  // proves that this call finished.
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  EXPECT_EQ(result.i, 0);
}

// SetUp has already shown that defining k + s with a STRING s reports no error, so the message
// checked here comes from running the addition.
TEST_F(SmExePlain, StringOperandOfArithmeticReportsItsMessage) {
  SmMsgLastClear();
  const int before = SmGetErrCounts(0);
  smExePlainRun("smexeplain_mismatch(3)");
  EXPECT_GT(SmGetErrCounts(0), before);
  EXPECT_EQ(SmMsgLastCode(), 7000113);
}

TEST_F(SmExePlain, RedefinedFunctionRunsItsNewCode) {
  // Both versions compile to code of the same length; the second run must
  // not reuse what the first decoded.
  for (const auto& version : {std::pair{"1", 3}, std::pair{"5", 15}, std::pair{"1", 3}}) {
    // The function keeps its name and only the added constant changes, so three passes give 3 for
    // 1 and 15 for 5. Going back to 1 in the third round also catches code kept from the second.
    const std::string text = std::string("FUNCTION smexeplain_redefined(n)\nINTEGER n, i, k = 0\nFOR (i = 1 TO n)\n") +
                             "  k = k + " + version.first + "\nEND FOR\nRETURN k\nEND FUNCTION\n";
    SmExecString(text.c_str(), nullptr);
    const SmExePlainResult result = smExePlainRun("smexeplain_redefined(3)");
    ASSERT_EQ(result.type, SM_TYPE_INTEGER) << version.first;
    EXPECT_EQ(result.i, version.second) << version.first;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

// The loop asks for 1000 passes but must end at the fifth call of the built-in. The counter still
// at 5 shows that no further pass called it, and the type SM_TYPE_NONE shows that the stopped run
// left no value.
TEST_F(SmExePlain, InterruptRaisedByABuiltinStopsALoop) {
  smExePlainTicks = 0;
  const SmExePlainResult result = smExePlainRun("smexeplain_spin(1000)");
  EXPECT_EQ(result.type, SM_TYPE_NONE);
  EXPECT_EQ(smExePlainTicks, 5);
  // The next run starts with the counters at zero.
  smExePlainTicks = 100;
  // The counter goes from 100 to 120 and does not meet 5, so no interrupt is raised and the 20
  // passes add 1 each. A stop request left over from the first run would cut this one short.
  const SmExePlainResult again = smExePlainRun("smexeplain_spin(20)");
  ASSERT_EQ(again.type, SM_TYPE_INTEGER);
  EXPECT_EQ(again.i, 20);
}

}  // namespace
