// IF, ELSE IF, ELSE and WHILE in running code: conditions of comparisons,
// of logical variables and of integers, nested branches, CONTINUE, and an
// interrupt that stops a WHILE loop.
#include <gtest/gtest.h>

#include <cstdint>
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

// In smexebranch_sign, r starts at 9, which no branch assigns, so a chain that ran no branch would
// show. In smexebranch_count, i is raised before CONTINUE can skip the rest, otherwise the loop
// would stay at 6 for good. smexebranch_flag loops on a LOGICAL, smexebranch_int tests a bare
// INTEGER, and smexebranch_spin advances only by what the built-in smexebranch_tick returns.
const char* const kSmExeBranchScript =
    "FUNCTION smexebranch_sign(x)\n"
    "INTEGER x, r = 9\n"
    "IF (x < 0) THEN\n"
    "  r = 0 - 1\n"
    "ELSE IF (x == 0) THEN\n"
    "  r = 0\n"
    "ELSE\n"
    "  r = 1\n"
    "END IF\n"
    "RETURN r\n"
    "END FUNCTION\n"
    "FUNCTION smexebranch_count(n)\n"
    "INTEGER n, i = 0, k = 0\n"
    "WHILE (i < n)\n"
    "  i = i + 1\n"
    "  IF (i > 5) THEN\n"
    "    IF (i <= 7) THEN\n"
    "      CONTINUE\n"
    "    END IF\n"
    "  END IF\n"
    "  k = k + i\n"
    "END WHILE\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smexebranch_flag(n)\n"
    "INTEGER n, k = 0\n"
    "LOGICAL go = TRUE\n"
    "WHILE (go)\n"
    "  k = k + 1\n"
    "  IF (k >= n) THEN\n"
    "    go = FALSE\n"
    "  END IF\n"
    "END WHILE\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smexebranch_int(n)\n"
    "INTEGER n, k = 0\n"
    "IF (n) THEN\n"
    "  k = 1\n"
    "END IF\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smexebranch_spin(n)\n"
    "INTEGER n, k = 0\n"
    "WHILE (k < n)\n"
    "  k = k + smexebranch_tick()\n"
    "END WHILE\n"
    "RETURN k\n"
    "END FUNCTION\n";

// Shared by the built-in and the interrupt test. The fixture does not reset it, so a test that
// counts ticks must set it first.
int smExeBranchTicks = 0;

// Answers 1 and, at its fifth call, asks for the run to stop.
void smExeBranchTick(int, SmValue*, SmValue* result) {
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = 1;
  // The test is for equality, so the interrupt is raised once at the fifth call, and a counter
  // started above 5 does not raise it.
  if (++smExeBranchTicks == 5) SmAddInterrupt(SmInterruptRunThreshold(), 0);
}

struct SmExeBranchResult {
  int type = SM_TYPE_NONE;
  std::int32_t i = 0;
};

// Copies the type and integer out before the cell is freed. The mask drops the other bits of the
// type byte; SM_TYPE_NONE means that the run left no value.
SmExeBranchResult smExeBranchRun(const std::string& text) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text.c_str(), &cell);
  SmExeBranchResult result;
  result.type = cell.dataType & SM_TYPE_MASK;
  if (result.type == SM_TYPE_INTEGER) result.i = cell.value.i;
  SmSymbFree(&cell);
  return result;
}

class SmExeBranch : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    SmBltRegister("smexebranch_tick", smExeBranchTick);
    // The counts carry over from earlier tests, so later checks compare with this starting value
    // and not with zero.
    errors = SmGetErrCounts(0);
    SmExecString(kSmExeBranchScript, nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors);
  }
  void TearDown() override {
    SmBltUnregister("smexebranch_tick");
    SmFuncClear(nullptr);
    // Messages are dropped here so that the next test does not start with this one's.
    SmMsgFirstClear();
  }
  int errors = 0;
};

TEST_F(SmExeBranch, BranchesAndLoopsGiveTheirResults) {
  // The three sign calls take one branch each. smexebranch_count(10) adds 1..10 without 6 and 7,
  // which CONTINUE skips: 15 + 8 + 9 + 10 = 42.
  const struct {
    const char* call;
    std::int32_t value;
  } cases[] = {
      {"smexebranch_sign(0 - 5)", -1}, {"smexebranch_sign(0)", 0},   {"smexebranch_sign(7)", 1},
      {"smexebranch_count(0)", 0},     {"smexebranch_count(5)", 15}, {"smexebranch_count(10)", 15 + 8 + 9 + 10},
      {"smexebranch_flag(1)", 1},      {"smexebranch_flag(6)", 6},
  };
  for (const auto& c : cases) {
    const SmExeBranchResult result = smExeBranchRun(c.call);
    ASSERT_EQ(result.type, SM_TYPE_INTEGER) << c.call;
    EXPECT_EQ(result.i, c.value) << c.call;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

TEST_F(SmExeBranch, IntegerConditionReportsItsWarningAndIsTested) {
  // The warning comes whether the integer is 3 or 0, and the condition is still evaluated: nonzero
  // enters the block and zero skips it.
  for (const auto& c : {std::pair{"smexebranch_int(3)", 1}, std::pair{"smexebranch_int(0)", 0}}) {
    SmMsgLastClear();
    const SmExeBranchResult result = smExeBranchRun(c.first);
    EXPECT_EQ(SmMsgLastCode(), 7000131) << c.first;
    ASSERT_EQ(result.type, SM_TYPE_INTEGER) << c.first;
    EXPECT_EQ(result.i, c.second) << c.first;
    SmMsgFirstClear();
  }
}

TEST_F(SmExeBranch, InterruptStopsAWhileLoop) {
  // From zero the fifth tick interrupts the run, so the loop ends far short of 1000 and the
  // function returns no value.
  smExeBranchTicks = 0;
  const SmExeBranchResult result = smExeBranchRun("smexebranch_spin(1000)");
  EXPECT_EQ(result.type, SM_TYPE_NONE);
  EXPECT_EQ(smExeBranchTicks, 5);
  // Counting from 100 the ticks end at 120 without meeting 5, so all 20 passes run. This also
  // shows that the earlier interrupt does not linger.
  smExeBranchTicks = 100;
  const SmExeBranchResult again = smExeBranchRun("smexebranch_spin(20)");
  ASSERT_EQ(again.type, SM_TYPE_INTEGER);
  EXPECT_EQ(again.i, 20);
}

}  // namespace
