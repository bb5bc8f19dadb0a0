// Assignment and built-in calls on the executor's plain loop: a number
// stored in a local of its own type, the conversions of the other cases,
// the value an assignment leaves, READONLY targets, numbers forms of one
// and two arguments, and run-time errors in the middle of a loop reported
// with the message and line of the statement.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"
#include "tests/sm/smtestrun.h"
#include "utilities/message/message.h"

namespace {

const char* const kSmExeAssignScript =
    "GLOBAL INTEGER smexeassign_g\n"
    "FUNCTION smexeassign_same(n)\n"
    "INTEGER n, i, k = 0\n"
    "REAL s = 0.0\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + i\n"
    "  s = s + 0.5\n"
    "END FOR\n"
    "RETURN k * 1000 + s\n"
    "END FUNCTION\n"
    "FUNCTION smexeassign_convert(which)\n"
    "GLOBAL INTEGER smexeassign_g\n"
    "INTEGER which, i, k = 0\n"
    "REAL r = 0.0\n"
    "LOGICAL b\n"
    "FOR (i = 1 TO 4)\n"
    "  IF (which == 1) THEN\n"
    "    k = 2.75 * i\n"
    "  ELSE IF (which == 2) THEN\n"
    "    k = 0 - 2.75 * i\n"
    "  ELSE IF (which == 3) THEN\n"
    "    r = i\n"
    "  ELSE IF (which == 4) THEN\n"
    "    k = (r = i + 0.5) * 2\n"
    "  ELSE IF (which == 5) THEN\n"
    "    smexeassign_g = i * 3\n"
    "    k = smexeassign_g\n"
    "  ELSE IF (which == 6) THEN\n"
    "    b = i > 2\n"
    "    IF (b) THEN\n"
    "      k = k + 1\n"
    "    END IF\n"
    "  END IF\n"
    "END FOR\n"
    "RETURN k * 100 + r\n"
    "END FUNCTION\n"
    "FUNCTION smexeassign_calls(which)\n"
    "INTEGER which, i, k = 0\n"
    "REAL r = 0.0\n"
    "FOR (i = 1 TO 10)\n"
    "  IF (which == 1) THEN\n"
    "    k = k + mod(i, 4) + abs(3 - i)\n"
    "  ELSE IF (which == 2) THEN\n"
    "    r = r + mod(i * 1.5, 2) + abs(0.25 - i)\n"
    "  ELSE IF (which == 3) THEN\n"
    "    k = k + mod(i, i - 5)\n"
    "  ELSE IF (which == 4) THEN\n"
    "    k = k + mod(i)\n"
    "  ELSE IF (which == 5) THEN\n"
    "    k = k + mod(i, 2, 3)\n"
    "  END IF\n"
    "END FOR\n"
    "RETURN k * 1000 + r\n"
    "END FUNCTION\n"
    "FUNCTION smexeassign_readonly(n)\n"
    "READONLY INTEGER n\n"
    "INTEGER i\n"
    "FOR (i = 1 TO 3)\n"
    "  n = i\n"
    "END FOR\n"
    "RETURN n\n"
    "END FUNCTION\n";

// The error output of a run, one line per text.
std::string* smExeAssignErrors = nullptr;
void smExeAssignCapture(const char* text) {
  if (smExeAssignErrors) *smExeAssignErrors += std::string(text ? text : "") + "\n";
}

struct SmExeAssignResult {
  int type = SM_TYPE_NONE;
  std::int32_t i = 0;
  float r = 0.0f;
};

SmExeAssignResult smExeAssignRun(const char* text) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text, &cell);
  SmExeAssignResult result;
  result.type = cell.dataType & SM_TYPE_MASK;
  if (result.type == SM_TYPE_INTEGER) result.i = cell.value.i;
  if (result.type == SM_TYPE_REAL) result.r = cell.value.r;
  SmSymbFree(&cell);
  return result;
}

class SmExeAssign : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    errors = SmGetErrCounts(0);
    SmExecString(kSmExeAssignScript, nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors);
  }
  void TearDown() override { smtest::Clean({"smexeassign_g"}); }
  int errors = 0;
};

TEST_F(SmExeAssign, NumbersKeepTheConversionsOfTheirTargets) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"smexeassign_same(4)", 10 * 1000 + 2.0f},  // integer and real locals of their own type
      {"smexeassign_convert(1)", 1100.0f},        // a real truncated into an integer
      {"smexeassign_convert(2)", -1100.0f},       // truncated toward zero
      {"smexeassign_convert(3)", 4.0f},           // an integer into a real
      {"smexeassign_convert(4)", 900.0f + 4.5f},  // the value an assignment leaves
      {"smexeassign_convert(5)", 1200.0f},        // a global target, then read back
      {"smexeassign_convert(6)", 200.0f},         // a logical target
  };
  for (const auto& c : cases) {
    const SmExeAssignResult result = smExeAssignRun(c.text);
    ASSERT_EQ(result.type, SM_TYPE_REAL) << c.text;
    EXPECT_EQ(result.r, c.value) << c.text;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
  const SmValue* g = SmSymbFindGlobal("smexeassign_g");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->value.i, 12);
}

TEST_F(SmExeAssign, ErrorsInALoopGiveTheirStatementsMessageAndLine) {
  const struct {
    const char* text;
    int code;
    const char* lines;
  } cases[] = {
      {"smexeassign_readonly(7)", 7000047,
       "The argument must be assigned: N\nCall traceback...\n  Function SMEXEASSIGN_READONLY, Line Number 5\n"},
      {"FUNCTION smexeassign_zero(n)\n"
       "INTEGER n, i, k = 0\n"
       "REAL s = 0.0\n"
       "FOR (i = 1 TO n)\n"
       "  s = s + 1\n"
       "  k = k + 10 / (i - 3)\n"
       "END FOR\n"
       "RETURN k\n"
       "END FUNCTION\n"
       "smexeassign_zero(5)\n",
       7000033, "Division by zero.\nCall traceback...\n  Function SMEXEASSIGN_ZERO, Line Number 6\n"},
      // A built-in's numbers form declines; the built-in reports on the general path.
      {"smexeassign_calls(3)", 7000033,
       "Division by zero.\nCall traceback...\n  Function MOD\n  Function SMEXEASSIGN_CALLS, Line Number 10\n"},
      {"smexeassign_calls(4)", 7000018,
       "Wrong number of arguments: [ 2 , 1 ]\nCall traceback...\n  Function MOD\n"
       "  Function SMEXEASSIGN_CALLS, Line Number 12\n"},
      {"smexeassign_calls(5)", 7000018,
       "Wrong number of arguments: [ 2 , 3 ]\nCall traceback...\n  Function MOD\n"
       "  Function SMEXEASSIGN_CALLS, Line Number 14\n"},
  };
  for (const auto& c : cases) {
    SmMsgLastClear();
    const int before = SmGetErrCounts(0);
    std::string out;
    smExeAssignErrors = &out;
    const UiTextHook old = UiSetErrorOutputHook(smExeAssignCapture);
    smExeAssignRun(c.text);
    UiSetErrorOutputHook(old);
    smExeAssignErrors = nullptr;
    EXPECT_GT(SmGetErrCounts(0), before) << c.text;
    EXPECT_EQ(SmMsgLastCode(), c.code) << c.text;
    EXPECT_NE(out.find(c.lines), std::string::npos) << out;
    SmMsgFirstClear();
  }
  // The interpreter runs on afterwards, through the same loop.
  const SmExeAssignResult result = smExeAssignRun("smexeassign_same(3)");
  ASSERT_EQ(result.type, SM_TYPE_REAL);
  EXPECT_EQ(result.r, 6 * 1000 + 1.5f);
}

}  // namespace
