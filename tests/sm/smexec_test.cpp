// Running text through the interpreter: values and types of expressions,
// built-in calls and the failures that leave no value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "sm/interface/smblt.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/parser/smlex.h"
#include "sm/symfunc/smsymb.h"

namespace {

// The type tells which field holds the result; the others keep their defaults.
struct SmExecRun {
  int type = 0;
  int i = 0;
  float r = 0.0f;
  std::string text;
};

// Runs the text into a fresh cell and copies the result out by type, with integers and logicals
// sharing i. The string is copied before SmSymbFree, since its characters belong to the cell.
SmExecRun smExecRun(const char* text) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text, &cell);
  SmExecRun run;
  run.type = cell.dataType & SM_TYPE_MASK;
  if (run.type == SM_TYPE_INTEGER || run.type == SM_TYPE_LOGICAL) run.i = cell.value.i;
  if (run.type == SM_TYPE_REAL) run.r = cell.value.r;
  if (run.type == SM_TYPE_STRING) run.text = static_cast<const char*>(SmSymbDataPtr(&cell));
  SmSymbFree(&cell);
  // Checked at every run: freeing must leave the cell with neither a type nor a data pointer.
  EXPECT_EQ(cell.dataType, SM_TYPE_NONE);
  EXPECT_EQ(cell.value.p, nullptr);
  return run;
}

struct SmNumberCase {
  const char* text;
  int type;
  double value;
};

TEST(SmExec, NumbersOperatorsAndBuiltins) {
  // Integer division and mod truncate toward zero, so -7/2 is -3 and mod(-7, 3) is -1. One real
  // operand makes the result real, as in 1/2.0. nint rounds halves away from zero: 3 * 10 + (-3) =
  // 27. A negative digit count in round works left of the decimal point, so 1234.5 becomes 1200.
  // String comparison ignores letter case and trailing blanks.
  const SmNumberCase cases[] = {
      {"7/2", SM_TYPE_INTEGER, 3},
      {"2+3*4", SM_TYPE_INTEGER, 14},
      {"10 - 2 - 3", SM_TYPE_INTEGER, 5},
      {"-7/2", SM_TYPE_INTEGER, -3},
      {"2*(3.00000E+00    )+1", SM_TYPE_REAL, 7.0},
      {"1/2.0", SM_TYPE_REAL, 0.5},
      {"-2**2", SM_TYPE_INTEGER, 4},     // unary binds tighter than **
      {"2**3**2", SM_TYPE_INTEGER, 64},  // left-associative
      {"2**-1", SM_TYPE_INTEGER, 0},     // integer power truncates
      {"2.0**0.5", SM_TYPE_REAL, std::sqrt(2.0)},
      {"(1.5E-3)*1000", SM_TYPE_REAL, 1.5},
      {"1e5 + .5", SM_TYPE_REAL, 100000.5},
      {"0x1F", SM_TYPE_INTEGER, 31},
      {"2147483647 + 1", SM_TYPE_INTEGER, -2147483648.0},  // wraps
      {"MTH_SIND(30.)", SM_TYPE_REAL, 0.5},
      {"sind(30)", SM_TYPE_REAL, 0.5},
      {"SinR(3.000000E-01)*2", SM_TYPE_REAL, 2 * std::sin(0.3)},
      {"SQRT(4.)+ABS(-2)", SM_TYPE_REAL, 4.0},
      {"abs(-2)", SM_TYPE_INTEGER, 2},
      {"sqrt(abs(-16)) * cosd(60)", SM_TYPE_REAL, 2.0},
      {"atan2d(1, 0)", SM_TYPE_REAL, 90.0},
      {"max(3, 7)", SM_TYPE_INTEGER, 7},
      {"max(3, 7.0, -1)", SM_TYPE_REAL, 7.0},
      {"min(4, 2, 9)", SM_TYPE_INTEGER, 2},
      {"mod(-7, 3)", SM_TYPE_INTEGER, -1},
      {"mod(7.5, 2)", SM_TYPE_REAL, 1.5},
      {"nint(2.5) * 10 + nint(-2.5)", SM_TYPE_INTEGER, 27},
      {"round(3.14159, 2)", SM_TYPE_REAL, 3.14},
      {"round(1234.5, -2)", SM_TYPE_REAL, 1200.0},
      {"sign(-0.5)", SM_TYPE_INTEGER, -1},
      {"exp(0) + ln(1) + log(100)", SM_TYPE_REAL, 3.0},
      {"1; 2+2", SM_TYPE_INTEGER, 4},  // the last statement's value
      {"/* note */ 5", SM_TYPE_INTEGER, 5},
      {"2 @", SM_TYPE_INTEGER, 2},  // continuation at the end of the text
      {"TRUE", SM_TYPE_LOGICAL, 1},
      {"3 > 2", SM_TYPE_LOGICAL, 1},
      {"2 == 2.0 && !(1 > 2)", SM_TYPE_LOGICAL, 1},
      {"'abc  ' == \"ABC\"", SM_TYPE_LOGICAL, 1},
  };
  for (const SmNumberCase& c : cases) {
    const SmExecRun run = smExecRun(c.text);
    EXPECT_EQ(run.type, c.type) << c.text;
    const double got = run.type == SM_TYPE_REAL ? run.r : run.i;
    // The tolerance grows with the value because results are single precision: about 1 for
    // 100000.5 and 1e-5 for 0.
    EXPECT_NEAR(got, c.value, 1e-5 * (1 + std::fabs(c.value))) << c.text;
  }
}

TEST(SmExec, StringResults) {
  const struct {
    const char* text;
    // A doubled quote inside a string stands for one quote, and a later, longer string replaces
    // the value of the statement before it.
    const char* value;
  } cases[] = {
      {"'ABC'", "ABC"},         {"\"abc\"", "abc"},          {"'ab' // 'cd'", "abcd"},
      {"\"it\"\"s\"", "it\"s"}, {"'x'; 'longer'", "longer"},
  };
  for (const auto& c : cases) {
    const SmExecRun run = smExecRun(c.text);
    EXPECT_EQ(run.type, SM_TYPE_STRING) << c.text;
    EXPECT_EQ(run.text, c.value) << c.text;
  }
}

// Each text must raise the error count, leave its own code as the last one and give no value,
// whether it fails in parsing, as "2 * )" does, or in running, as "3 / 0" does.
TEST(SmExec, FailuresLeaveNoValueAndReportTheirCode) {
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"X+1", 7000120},                  // undeclared variable
      {"sind", 7000120},                 // a function name alone is an unknown variable
      {"SIN(3.000000E-01)*2", 7000040},  // no such function
      {"sind(1, 2)", 7000018},           // wrong argument count
      {"sind('a')", 7000019},            // wrong argument kind
      {"sqrt(-1.0)", 7000021},           // domain error stops the run
      {"(1, 2)", 7000101},
      {"2 * )", 7000099},
      {"1 +", 7000099},
      {"1 2", 7000012},
      {"3 / 0", 7000033},
      {"3.5e38", 7000021},
      {"'abc' + 1", 7000009},
      {"sind(1) // 'a'", 7000006},
      {"'unclosed", 7000074},
      {"'a' == 1", 7000032},
      {"if (1) then", 7000010},  // the block never ends
      {"then 1", 7000012},
      {"/* open", 7000085},
  };
  for (const auto& c : cases) {
    // Without this, a code left by the previous row could satisfy the check when neighbouring rows
    // expect the same one.
    SmMsgLastClear();
    const int before = SmGetErrCounts(0);
    const SmExecRun run = smExecRun(c.text);
    EXPECT_EQ(run.type, SM_TYPE_NONE) << c.text;
    EXPECT_GT(SmGetErrCounts(0), before) << c.text;
    EXPECT_EQ(SmMsgLastCode(), c.code) << c.text;
  }
  // The interpreter is usable again after a failure.
  EXPECT_EQ(smExecRun("1+1").i, 2);
}

TEST(SmExec, MessagesCarryTheirExtraInformation) {
  smExecRun("sind(1, 2)");
  // The offending arguments follow the message text in brackets; for an unknown variable it is the
  // name, in upper case.
  EXPECT_STREQ(SmMsgLastText(), "(KVS) Wrong number of arguments: [ 1 , 2 ]");
  smExecRun("Foo + 1");
  EXPECT_STREQ(SmMsgLastText(), "(KVS) Undefined variable: FOO");
  *SmMsgCodeWord() = 0;
  // The code word was set to 0 just before, so the value found must come from this run.
  smExecRun("sqrt(-4)");
  EXPECT_EQ(*SmMsgCodeWord(), 7000021);
}

TEST(SmExec, EmptyTextGivesNothingAndNoError) {
  const int before = SmGetErrCounts(0);
  EXPECT_EQ(smExecRun("").type, SM_TYPE_NONE);
  // A lone separator counts as an empty statement, which is neither a value nor an error.
  EXPECT_EQ(smExecRun("  ;  ").type, SM_TYPE_NONE);
  EXPECT_EQ(SmGetErrCounts(0), before);
  SmExecString("1+1", nullptr);  // no result cell
}

TEST(SmLex, KeywordsAfterElseAndEnd) {
  // Both spellings of "else if" give code 9, and the blanks between the words count as matched: 4
  // + 3 + 2 = 9 characters in "else   if(". The longer keyword is preferred, so "widget_null" is
  // not read as "widget". Code 999 with nothing matched means no keyword; "integers" shows that a
  // keyword must end where the word ends.
  const struct {
    const char* text;
    int code;
    int used;  // characters matched
  } cases[] = {
      {"elseif (", 9, 6}, {"else   if(", 9, 9}, {"else x", 10, 4},       {"endwhile", 17, 8}, {"end while", 17, 9},
      {"end x", 999, 0},  {"endx", 999, 0},     {"widget_null", 42, 11}, {"widget", 43, 6},   {"integers", 999, 0},
  };
  for (const auto& c : cases) {
    char text[32];
    // The match length is a pointer difference, so text and result must lie in the same buffer. A
    // new row has to fit its 32 bytes.
    std::strcpy(text, c.text);
    int code = 0;
    const char* after = SmLexKeyword(text, &code);
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(after - text, c.used) << c.text;
  }
}

// Counts over the whole process, which is why the test compares it with the value it had at the
// start.
int smExecTestCalls = 0;
void smExecTestFirst(int, SmValue*, SmValue* result) {
  ++smExecTestCalls;
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = 11;
}
void smExecTestSecond(int, SmValue*, SmValue* result) {
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = 22;
}

// Names that differ only in letter case are one name. The second registration is refused with a
// message and leaves the first function in place.
TEST(SmBltRegistry, FirstRegistrationWinsAndLongNamesAreRefused) {
  SmInit();
  const int callsBefore = smExecTestCalls;
  SmBltRegister("Test_Exec_Twice", smExecTestFirst);
  SmBltRegister("test_exec_twice", smExecTestSecond);
  EXPECT_EQ(SmMsgLastCode(), 7000138);
  EXPECT_EQ(SmBltFind("TEST_EXEC_TWICE"), &smExecTestFirst);
  // 11 * 2 from the first function; the second would have given 44.
  EXPECT_EQ(smExecRun("test_exec_twice() * 2").i, 22);
  EXPECT_EQ(smExecTestCalls, callsBefore + 1);

  // 31 characters is the longest name accepted. With one more, the registration is refused and
  // nothing is stored under the name.
  const std::string name31(31, 'q');
  const std::string name32(32, 'q');
  SmBltRegister(name31.c_str(), smExecTestSecond);
  EXPECT_EQ(SmBltFind(name31.c_str()), &smExecTestSecond);
  SmBltRegister(name32.c_str(), smExecTestSecond);
  EXPECT_EQ(SmMsgLastCode(), 7000024);
  EXPECT_EQ(SmBltFind(name32.c_str()), nullptr);

  SmValue result;
  SmSymbInit(&result);
  // An unknown name is reported by the return value 1.
  EXPECT_EQ(SmBltInvoke("no_such_builtin", 0, nullptr, &result), 1);
  // The plain and the prefixed name lead to the same function, in either letter case.
  EXPECT_EQ(SmBltFind("mth_sind"), SmBltFind("SIND"));
  EXPECT_EQ(SmBltFind("random"), nullptr);  // only with the mth_ prefix
  // The registry outlives the test, so both names are taken out again.
  EXPECT_EQ(SmBltUnregister("test_exec_twice"), 0);
  EXPECT_EQ(SmBltUnregister(name31.c_str()), 0);
  EXPECT_EQ(SmBltFind("test_exec_twice"), nullptr);
}

}  // namespace
