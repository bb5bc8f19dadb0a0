// Compound assignment and array elements on the executor's plain loop:
// integer wrap-around and real conversion of += and -=, the value an
// assignment leaves, element offsets of several dimensions, real
// subscripts, elements of global and argument arrays, and the operands and
// subscripts that go to the general path and report its messages there.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "sm/interface/smexec.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"

namespace {

const char* const kSmExeFastScript =
    "GLOBAL INTEGER smexefast_g(2, 3)\n"
    "FUNCTION smexefast_compound(which)\n"
    "INTEGER which, k = 2147483647, low, j = 0, a(3)\n"
    "REAL r = 1.5\n"
    "low = 0 - k - 1\n"
    "IF (which == 1) THEN\n"
    "  k += 1\n"
    "  RETURN k\n"
    "ELSE IF (which == 2) THEN\n"
    "  low -= 1\n"
    "  RETURN low\n"
    "ELSE IF (which == 3) THEN\n"
    "  j = 7\n"
    "  j += 2.75\n"
    "  RETURN j\n"
    "ELSE IF (which == 4) THEN\n"
    "  j = 7\n"
    "  j -= 2.75\n"
    "  RETURN j\n"
    "ELSE IF (which == 5) THEN\n"
    "  r += 2\n"
    "  RETURN r\n"
    "ELSE IF (which == 6) THEN\n"
    "  r -= 0.25\n"
    "  RETURN r\n"
    "ELSE IF (which == 7) THEN\n"
    "  a(2) = 5\n"
    "  a(2) += 10\n"
    "  a(2) -= 3\n"
    "  RETURN a(2)\n"
    "ELSE IF (which == 8) THEN\n"
    "  a(3) = k\n"
    "  a(3) += 1\n"
    "  RETURN a(3)\n"
    "ELSE IF (which == 9) THEN\n"
    "  j = 40\n"
    "  k = (j += 2) + 1\n"
    "  RETURN k * 100 + j\n"
    "ELSE IF (which == 10) THEN\n"
    "  j = 1\n"
    "  a(1) = 0\n"
    "  FOR (k = 1 TO 100)\n"
    "    j += k\n"
    "    a(1) -= k\n"
    "  END FOR\n"
    "  RETURN j * 10000 - a(1)\n"
    "END IF\n"
    "RETURN 0\n"
    "END FUNCTION\n"
    "FUNCTION smexefast_real_element(which)\n"
    "INTEGER which\n"
    "REAL ra(2), x = 0.5\n"
    "ra(1) = 3\n"
    "IF (which == 1) THEN\n"
    "  ra(2) = ra(1) / 2\n"
    "ELSE IF (which == 2) THEN\n"
    "  ra(2) = ra(1) * x\n"
    "ELSE IF (which == 3) THEN\n"
    "  ra(2) = 1.25\n"
    "  ra(2) += ra(1)\n"
    "END IF\n"
    "RETURN ra(2)\n"
    "END FUNCTION\n"
    "FUNCTION smexefast_grid(n, m)\n"
    "INTEGER n, m, i, j, total = 0, g(2:4, 0:2, 3)\n"
    "FOR (i = 2 TO 4)\n"
    "  FOR (j = 0 TO 2)\n"
    "    g(i, j, 1) = i * 100 + j * 10 + 1\n"
    "    g(i, j, 2) = j\n"
    "    g(i, j, 3) = 0 - g(i, j, 1)\n"
    "  END FOR\n"
    "END FOR\n"
    "FOR (i = 1 TO 3)\n"
    "  total += g(n, m, i)\n"
    "END FOR\n"
    "RETURN g(n, m, 1) * 1000 + total\n"
    "END FUNCTION\n"
    "FUNCTION smexefast_initial(n, m)\n"
    "INTEGER n, m, k, g(2:3, 0:2) = 10, 11, 12, 20, 21, 22\n"
    "k = g(n, m)\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smexefast_subscript(x)\n"
    "REAL x\n"
    "INTEGER k, a(4) = 10, 20, 30, 40\n"
    "k = a(x) + a(x + 1.0)\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smexefast_global(n)\n"
    "INTEGER n, i\n"
    "GLOBAL INTEGER smexefast_g(2, 3)\n"
    "FOR (i = 1 TO 3)\n"
    "  smexefast_g(n, i) = n * 10 + i\n"
    "  smexefast_g(n, i) += 100\n"
    "END FOR\n"
    "RETURN smexefast_g(n, 1) + smexefast_g(n, 3)\n"
    "END FUNCTION\n"
    "FUNCTION smexefast_sum(v)\n"
    "INTEGER v(3), i, total = 0\n"
    "FOR (i = 1 TO 3)\n"
    "  total += v(i)\n"
    "  v(i) = 0 - v(i)\n"
    "END FOR\n"
    "RETURN total\n"
    "END FUNCTION\n"
    "FUNCTION smexefast_argument()\n"
    "INTEGER w(3) = 4, 5, 6, before\n"
    "before = smexefast_sum(w)\n"
    "RETURN before * 100 + w(1) + w(2) + w(3)\n"
    "END FUNCTION\n"
    "FUNCTION smexefast_range(n)\n"
    "INTEGER n, i, total = 0, a(0:3)\n"
    "FOR (i = 0 TO n)\n"
    "  a(i) = i\n"
    "  total += a(i)\n"
    "END FOR\n"
    "RETURN total\n"
    "END FUNCTION\n"
    "FUNCTION smexefast_wrong(which)\n"
    "INTEGER which, k = 1, a(3)\n"
    "STRING s[8] = \"ab\"\n"
    "IF (which == 1) THEN\n"
    "  s += 1\n"
    "ELSE IF (which == 2) THEN\n"
    "  k += s\n"
    "ELSE IF (which == 3) THEN\n"
    "  k = a(s)\n"
    "ELSE IF (which == 4) THEN\n"
    "  k = a(1, 1)\n"
    "END IF\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smexefast_readonly(n)\n"
    "READONLY INTEGER n\n"
    "n += 1\n"
    "RETURN n\n"
    "END FUNCTION\n"
    "FUNCTION smexefast_strings(n)\n"
    "INTEGER n, i, total = 0\n"
    "STRING s[4](3)\n"
    "FOR (i = 1 TO n)\n"
    "  s(i) = \"abcdef\"\n"
    "  total += str_length(s(i))\n"
    "END FOR\n"
    "RETURN total\n"
    "END FUNCTION\n";

struct SmExeFastResult {
  int type = SM_TYPE_NONE;
  std::int32_t i = 0;
  float r = 0.0f;
};

SmExeFastResult smExeFastRun(const char* text) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text, &cell);
  SmExeFastResult result;
  result.type = cell.dataType & SM_TYPE_MASK;
  if (result.type == SM_TYPE_INTEGER) result.i = cell.value.i;
  if (result.type == SM_TYPE_REAL) result.r = cell.value.r;
  SmSymbFree(&cell);
  return result;
}

class SmExeFast : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    errors = SmGetErrCounts(0);
    SmExecString(kSmExeFastScript, nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors);
  }
  void TearDown() override {
    SmFuncClear(nullptr);
    SmMsgFirstClear();
  }
  int errors = 0;
};

TEST_F(SmExeFast, CompoundAssignmentWrapsConvertsAndLeavesItsTarget) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    const char* text;
    int type;
    std::int32_t i;
    float r;
  } cases[] = {
      {"smexefast_compound(1)", SM_TYPE_INTEGER, kMin, 0.0f},                  // maximum += 1
      {"smexefast_compound(2)", SM_TYPE_INTEGER, kMax, 0.0f},                  // minimum -= 1
      {"smexefast_compound(3)", SM_TYPE_INTEGER, 9, 0.0f},                     // 7 += 2.75 truncates
      {"smexefast_compound(4)", SM_TYPE_INTEGER, 4, 0.0f},                     // 7 -= 2.75 truncates
      {"smexefast_compound(5)", SM_TYPE_REAL, 0, 3.5f},                        // real += integer
      {"smexefast_compound(6)", SM_TYPE_REAL, 0, 1.25f},                       // real -= real
      {"smexefast_compound(7)", SM_TYPE_INTEGER, 12, 0.0f},                    // on an element
      {"smexefast_compound(8)", SM_TYPE_INTEGER, kMin, 0.0f},                  // an element wraps
      {"smexefast_compound(9)", SM_TYPE_INTEGER, 4300 + 42, 0.0f},             // the value is the target's
      {"smexefast_compound(10)", SM_TYPE_INTEGER, 5051 * 10000 + 5050, 0.0f},  // in a loop
  };
  for (const auto& c : cases) {
    const SmExeFastResult result = smExeFastRun(c.text);
    ASSERT_EQ(result.type, c.type) << c.text;
    if (c.type == SM_TYPE_INTEGER)
      EXPECT_EQ(result.i, c.i) << c.text;
    else
      EXPECT_EQ(result.r, c.r) << c.text;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

TEST_F(SmExeFast, ElementsReadAndAssignInTheirOwnType) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"smexefast_real_element(1)", 1.5f},   // real element / integer
      {"smexefast_real_element(2)", 1.5f},   // integer 3 stored as real, times a real
      {"smexefast_real_element(3)", 4.25f},  // real element += real element
  };
  for (const auto& c : cases) {
    const SmExeFastResult result = smExeFastRun(c.text);
    ASSERT_EQ(result.type, SM_TYPE_REAL) << c.text;
    EXPECT_EQ(result.r, c.value) << c.text;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

TEST_F(SmExeFast, ElementOffsetsFollowEveryDimensionAndItsLowerBound) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      // g(n, m, 1) * 1000 + g(n, m, 1) + g(n, m, 2) + g(n, m, 3), where the
      // first and the last cancel and the second is m.
      {"smexefast_grid(2, 0)", 201 * 1000},
      {"smexefast_grid(3, 1)", 311 * 1000 + 1},
      {"smexefast_grid(4, 2)", 421 * 1000 + 2},
      // Declared values in storage order, the last subscript running fastest.
      {"smexefast_initial(2, 0)", 10},
      {"smexefast_initial(2, 2)", 12},
      {"smexefast_initial(3, 1)", 21},
      // Real subscripts are truncated: a(2.9) + a(3.9).
      {"smexefast_subscript(2.9)", 20 + 30},
      {"smexefast_subscript(1.0)", 10 + 20},
      // A global array from a function, and an array argument changed in place.
      {"smexefast_global(2)", 121 + 123},
      {"smexefast_argument()", 1500 - 15},
      {"smexefast_range(3)", 6},
      {"smexefast_strings(3)", 12},  // string elements keep their declared length
  };
  for (const auto& c : cases) {
    const SmExeFastResult result = smExeFastRun(c.text);
    ASSERT_EQ(result.type, SM_TYPE_INTEGER) << c.text;
    EXPECT_EQ(result.i, c.value) << c.text;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

TEST_F(SmExeFast, OperandsOfTheGeneralPathReportItsMessages) {
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"smexefast_range(4)", 7000004},        // subscript above the upper bound inside a loop
      {"smexefast_subscript(0.5)", 7000004},  // truncated below the lower bound
      {"smexefast_wrong(1)", 7000113},        // += on a string
      {"smexefast_wrong(2)", 7000113},        // += of a string
      {"smexefast_wrong(3)", 7000004},        // a string subscript (7000113), then its 0 is out of range
      {"smexefast_wrong(4)", 7000105},        // too many subscripts
      {"smexefast_readonly(1)", 7000113},     // += on a READONLY argument
  };
  for (const auto& c : cases) {
    SmMsgLastClear();
    const int before = SmGetErrCounts(0);
    smExeFastRun(c.text);
    EXPECT_GT(SmGetErrCounts(0), before) << c.text;
    EXPECT_EQ(SmMsgLastCode(), c.code) << c.text;
    SmMsgFirstClear();
  }
  // The interpreter runs on afterwards.
  const SmExeFastResult result = smExeFastRun("smexefast_range(3)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  EXPECT_EQ(result.i, 6);
}

}  // namespace
