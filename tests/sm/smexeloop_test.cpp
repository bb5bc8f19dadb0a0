// Script functions whose loops run on plain numbers and built-in calls:
// results that match the same arithmetic done here, the conversions of
// assignment, a built-in replaced while a loop calls it, and a run-time
// error inside such a loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "sm/interface/smblt.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"

namespace {

// Checks script loops and assignments against C++ arithmetic or values worked by hand. The fixture
// loads these functions before each test and clears them afterwards, so no test depends on
// another's definitions. Tests pass a line of script to smExeLoopRun, which copies out the type
// and value of the answer; a run that fails shows as SM_TYPE_NONE with a message code. One test
// registers smexeloop_probe itself, so the script has to load while that name is still unknown.
const char* const kSmExeLoopScript =
    "FUNCTION smexeloop_arith(n)\n"
    "INTEGER n, i, k = 0\n"
    "REAL s = 0.0\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + mod(i, 7) * 3 - 1\n"
    "  s = s + 0.5 * i - k / 4.0\n"
    "END FOR\n"
    "RETURN s\n"
    "END FUNCTION\n"
    "FUNCTION smexeloop_to_integer(x)\n"
    "REAL x\n"
    "INTEGER k\n"
    "k = x\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smexeloop_to_real(n)\n"
    "INTEGER n\n"
    "REAL r\n"
    "r = n / 2\n"
    "RETURN r\n"
    "END FUNCTION\n"
    "FUNCTION smexeloop_compare(n)\n"
    "INTEGER n, i, c = 0\n"
    "FOR (i = 1 TO n)\n"
    "  IF (i < 3) THEN\n"
    "    c += 1\n"
    "  END IF\n"
    "  IF (i <= 3) THEN\n"
    "    c += 10\n"
    "  END IF\n"
    "  IF (i == 4) THEN\n"
    "    c += 100\n"
    "  END IF\n"
    "  IF (i != 4) THEN\n"
    "    c += 1000\n"
    "  END IF\n"
    "  IF (i >= 5) THEN\n"
    "    c += 10000\n"
    "  END IF\n"
    "  IF (i > 5) THEN\n"
    "    c += 100000\n"
    "  END IF\n"
    "END FOR\n"
    "RETURN c\n"
    "END FUNCTION\n"
    "FUNCTION smexeloop_probes(n)\n"
    "INTEGER n, i, t = 0\n"
    "FOR (i = 1 TO n)\n"
    "  t = t * 10 + smexeloop_probe()\n"
    "END FOR\n"
    "RETURN t\n"
    "END FUNCTION\n"
    "FUNCTION smexeloop_divide(n)\n"
    "INTEGER n, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + 10 / (i - 2)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n";

// Only the member that matches type is filled and the other stays 0, so check type before trusting
// a value.
struct SmExeLoopResult {
  int type = SM_TYPE_NONE;
  std::int32_t i = 0;
  float r = 0.0f;
};

SmExeLoopResult smExeLoopRun(const char* text) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text, &cell);
  SmExeLoopResult result;
  // The mask keeps the type bits alone, so the comparisons below hold whatever else dataType
  // carries.
  result.type = cell.dataType & SM_TYPE_MASK;
  if (result.type == SM_TYPE_INTEGER) result.i = cell.value.i;
  if (result.type == SM_TYPE_REAL) result.r = cell.value.r;
  SmSymbFree(&cell);
  return result;
}

void smExeLoopSecond(int, SmValue*, SmValue* result) {
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = 2;
}

// Answers 1 and puts smExeLoopSecond in its place.
void smExeLoopFirst(int, SmValue*, SmValue* result) {
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = 1;
  // The swap happens while the loop's first call is still inside this function, so the next
  // iteration has to find the new handler under the same name.
  SmBltUnregister("smexeloop_probe");
  SmBltRegister("smexeloop_probe", smExeLoopSecond);
}

class SmExeLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    // Taken before the script loads, so a definition that reports an error raises the count and
    // the ASSERT fails the test in SetUp.
    errors = SmGetErrCounts(0);
    SmExecString(kSmExeLoopScript, nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors);
  }
  void TearDown() override {
    // Needed although the probe test removes the name itself: a failed ASSERT there returns early
    // and would leave the probe registered for later tests.
    SmBltUnregister("smexeloop_probe");
    SmFuncClear(nullptr);
    SmMsgFirstClear();
  }
  int errors = 0;
};

TEST_F(SmExeLoop, ArithmeticLoopMatchesTheSameSumsInSinglePrecision) {
  std::int32_t k = 0;
  float s = 0.0f;
  for (int i = 1; i <= 1000; ++i) {
    // Follows the script's order, k first and then s from the new k. i = 1 gives k = 2 and s = 0.5
    // - 0.5 = 0; i = 2 gives k = 7 and s = 1 - 1.75 = -0.75.
    k = k + i % 7 * 3 - 1;
    s = s + 0.5f * static_cast<float>(i) - static_cast<float>(k) / 4.0f;
  }
  const SmExeLoopResult result = smExeLoopRun("smexeloop_arith(1000)");
  ASSERT_EQ(result.type, SM_TYPE_REAL);
  // Compared bit for bit with no tolerance, so a sum rounded differently on either side fails.
  EXPECT_EQ(std::memcmp(&result.r, &s, sizeof s), 0) << result.r << " " << s;
}

TEST_F(SmExeLoop, AssignmentConvertsBetweenIntegerAndReal) {
  const struct {
    const char* text;
    int type;
    // A double because a float would round 2147483647 up to 2147483648, which does not fit the
    // cast to int32_t below.
    double value;
  } cases[] = {
      {"smexeloop_to_integer(7.9)", SM_TYPE_INTEGER, 7},
      {"smexeloop_to_integer(-7.9)", SM_TYPE_INTEGER, -7},
      {"smexeloop_to_integer(3.0e10)", SM_TYPE_INTEGER, 2147483647.0},
      {"smexeloop_to_integer(-3.0e10)", SM_TYPE_INTEGER, -2147483648.0},
      {"smexeloop_to_real(5)", SM_TYPE_REAL, 2.0},  // integer division first
      {"smexeloop_to_real(-9)", SM_TYPE_REAL, -4.0},
  };
  for (const auto& c : cases) {
    const SmExeLoopResult result = smExeLoopRun(c.text);
    ASSERT_EQ(result.type, c.type) << c.text;
    if (c.type == SM_TYPE_INTEGER)
      EXPECT_EQ(result.i, static_cast<std::int32_t>(c.value)) << c.text;
    else
      EXPECT_EQ(result.r, static_cast<float>(c.value)) << c.text;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

TEST_F(SmExeLoop, IntegerComparisonsInALoop) {
  // i = 1..6: < 3 twice, <= 3 three times, == 4 once, != 4 five times,
  // >= 5 twice, > 5 once.
  const SmExeLoopResult result = smExeLoopRun("smexeloop_compare(6)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  // Each comparison adds its own power of ten and holds fewer than ten times, so no digit carries:
  // in 125132 every digit is one comparison's count.
  EXPECT_EQ(result.i, 2 + 30 + 100 + 5000 + 20000 + 100000);
}

TEST_F(SmExeLoop, BuiltinReplacedWhileALoopCallsItIsFoundAgain) {
  SmBltRegister("smexeloop_probe", smExeLoopFirst);
  const SmExeLoopResult result = smExeLoopRun("smexeloop_probes(3)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  // t runs 1, 12, 122: the first handler answers once and the second twice. A loop that kept the
  // old handler would give 111.
  EXPECT_EQ(result.i, 122);
  // Removed, the name is no longer a built-in and the call fails.
  SmBltUnregister("smexeloop_probe");
  SmMsgLastClear();
  EXPECT_EQ(smExeLoopRun("smexeloop_probes(2)").type, SM_TYPE_NONE);
  EXPECT_EQ(SmMsgLastCode(), 7000040);
}

TEST_F(SmExeLoop, DivisionByZeroInsideALoopStopsTheRun) {
  SmMsgLastClear();
  const int before = SmGetErrCounts(0);
  // i = 1 adds 10 / -1, then i = 2 divides by 0, so the run ends without a value before i = 3.
  EXPECT_EQ(smExeLoopRun("smexeloop_divide(3)").type, SM_TYPE_NONE);
  EXPECT_GT(SmGetErrCounts(0), before);
  EXPECT_EQ(SmMsgLastCode(), 7000033);
  // The interpreter runs again afterwards.
  const SmExeLoopResult result = smExeLoopRun("smexeloop_to_integer(2.5)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  EXPECT_EQ(result.i, 2);
}

}  // namespace
