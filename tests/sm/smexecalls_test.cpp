// Calls from running code: built-ins run in their form for plain numbers
// against the messages of their registry form, and script functions found
// by name in any letter case while they are defined, redefined and
// deleted, called from loops and recursively.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "sm/interface/smblt.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"
#include "utilities/strings/str.h"

namespace {

// The small wrappers declare their parameters INTEGER or REAL, which fixes the types that mod and
// abs receive. smexecalls_bad holds four wrong calls, and its argument chooses the one that runs,
// so the script as a whole still loads without an error. smexecalls_fib calls itself in two
// spellings, neither of them the one it is defined with.
const char* const kSmExeCallsScript =
    "FUNCTION smexecalls_mod(a, b)\n"
    "INTEGER a, b\n"
    "RETURN mod(a, b)\n"
    "END FUNCTION\n"
    "FUNCTION smexecalls_modr(x, y)\n"
    "REAL x, y\n"
    "RETURN mod(x, y)\n"
    "END FUNCTION\n"
    "FUNCTION smexecalls_mixed(a, y)\n"
    "INTEGER a\n"
    "REAL y\n"
    "RETURN mth_mod(a, y)\n"
    "END FUNCTION\n"
    "FUNCTION smexecalls_abs(a)\n"
    "INTEGER a\n"
    "RETURN abs(a)\n"
    "END FUNCTION\n"
    "FUNCTION smexecalls_absr(x)\n"
    "REAL x\n"
    "RETURN mth_abs(x)\n"
    "END FUNCTION\n"
    "FUNCTION smexecalls_loop(n, m)\n"
    "INTEGER n, m, i, k = 0\n"
    "FOR (i = 1 TO n)\n"
    "  k = k + mod(i, m) * 3 - abs(0 - 1)\n"
    "END FOR\n"
    "RETURN k\n"
    "END FUNCTION\n"
    "FUNCTION smexecalls_bad(which)\n"
    "INTEGER which, r = 0\n"
    "IF (which == 1) THEN\n"
    "  r = mod(\"a\", 2)\n"
    "ELSE IF (which == 2) THEN\n"
    "  r = mod(1, 2, 3)\n"
    "ELSE IF (which == 3) THEN\n"
    "  r = abs()\n"
    "ELSE IF (which == 4) THEN\n"
    "  r = mod(2, \"b\")\n"
    "END IF\n"
    "RETURN r\n"
    "END FUNCTION\n"
    "FUNCTION smexecalls_fib(n)\n"
    "INTEGER n\n"
    "IF (n < 2) THEN\n"
    "  RETURN n\n"
    "END IF\n"
    "RETURN SmExeCalls_Fib(n - 1) + SMEXECALLS_FIB(n - 2)\n"
    "END FUNCTION\n";

// The type tells which number is set; the other stays zero, so check the type before reading a
// value.
struct SmExeCallsResult {
  int type = SM_TYPE_NONE;
  std::int32_t i = 0;
  float r = 0.0f;
};

// Runs the text into its own cell and copies the number out before the cell is freed. After a
// failed run the type is SM_TYPE_NONE.
SmExeCallsResult smExeCallsRun(const std::string& text) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text.c_str(), &cell);
  SmExeCallsResult result;
  result.type = cell.dataType & SM_TYPE_MASK;
  if (result.type == SM_TYPE_INTEGER) result.i = cell.value.i;
  if (result.type == SM_TYPE_REAL) result.r = cell.value.r;
  SmSymbFree(&cell);
  return result;
}

// A built-in that answers 100.
void smExeCallsHundred(int, SmValue*, SmValue* result) {
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = 100;
}

// A built-in that answers 200.
void smExeCallsTwoHundred(int, SmValue*, SmValue* result) {
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = 200;
}

// Changes what a name finds while a caller runs: 1 registers the built-in
// smexecalls_shadow, 2 deletes the script function smexecalls_gone.
void smExeCallsChange(int argc, SmValue* argv, SmValue* result) {
  // The argument may refer to the calling function's variable, so it is resolved to the value
  // behind it. With any other number of arguments nothing is changed.
  const SmValue* which = argc == 1 ? SmSymbResolve(&argv[0]) : nullptr;
  if (which && which->value.i == 1) SmBltRegister("smexecalls_shadow", smExeCallsHundred);
  if (which && which->value.i == 2) SmFuncClear("smexecalls_gone");
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = 0;
}

class SmExeCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    SmBltRegister("smexecalls_change", smExeCallsChange);
    // Taken before the script is loaded, so an error while loading it stops the test here.
    errors = SmGetErrCounts(0);
    SmExecString(kSmExeCallsScript, nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors);
  }
  void TearDown() override {
    SmBltUnregister("smexecalls_change");
    // Done for each test, whether or not it registered the name: a built-in left behind would be
    // called in place of a script function of that name in a later test.
    SmBltUnregister("smexecalls_shadow");
    SmFuncClear(nullptr);
    SmMsgFirstClear();
  }
  int errors = 0;
};

TEST_F(SmExeCalls, NumberFormsGiveTheRegistryResults) {
  // Its absolute value does not fit 32 bits, and abs gives the same number back.
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // The result of mod has the sign of the first operand: -17 and 5 give -2, 17 and -5 give 2. The
  // smallest integer modulo -1 must be 0, a case that the C++ operator leaves undefined. The
  // scripts write that integer as 0 - 2147483647 - 1 because its digits alone exceed the largest
  // integer. For the loop, i mod 7 adds up to 63 over 1..20, and 63 * 3 - 20 = 169.
  const struct {
    std::string call;
    int type;
    std::int32_t i;
    float r;
  } cases[] = {
      {"smexecalls_mod(17, 5)", SM_TYPE_INTEGER, 2, 0.0f},
      {"smexecalls_mod(0 - 17, 5)", SM_TYPE_INTEGER, -2, 0.0f},
      {"smexecalls_mod(17, 0 - 5)", SM_TYPE_INTEGER, 2, 0.0f},
      {"smexecalls_mod(0 - 2147483647 - 1, 0 - 1)", SM_TYPE_INTEGER, 0, 0.0f},
      {"smexecalls_modr(7.5, 2.0)", SM_TYPE_REAL, 0, 1.5f},
      {"smexecalls_modr(0.0 - 7.5, 2.0)", SM_TYPE_REAL, 0, -1.5f},
      {"smexecalls_mixed(7, 2.5)", SM_TYPE_REAL, 0, 2.0f},
      {"smexecalls_abs(0 - 3)", SM_TYPE_INTEGER, 3, 0.0f},
      {"smexecalls_abs(0 - 2147483647 - 1)", SM_TYPE_INTEGER, kMin, 0.0f},
      {"smexecalls_absr(0.0 - 2.5)", SM_TYPE_REAL, 0, 2.5f},
      // sum over 1..20 of (i mod 7) * 3 - 1
      {"smexecalls_loop(20, 7)", SM_TYPE_INTEGER, 169, 0.0f},
      // The same names from the host's text, outside any function.
      {"mod(17, 5)", SM_TYPE_INTEGER, 2, 0.0f},
      {"ABS(0 - 4)", SM_TYPE_INTEGER, 4, 0.0f},
  };
  for (const auto& c : cases) {
    const SmExeCallsResult result = smExeCallsRun(c.call);
    ASSERT_EQ(result.type, c.type) << c.call;
    // Reals are compared exactly, which works because 1.5, 2.0 and 2.5 have exact binary forms; a
    // new row needs such a value too.
    if (c.type == SM_TYPE_INTEGER)
      EXPECT_EQ(result.i, c.i) << c.call;
    else
      EXPECT_EQ(result.r, c.r) << c.call;
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

TEST_F(SmExeCalls, ZeroDivisorAndWrongArgumentsReportTheirMessages) {
  // A zero divisor gives one code for integer, real and mixed operands, and also inside a loop,
  // where the first pass already fails. A wrong number of arguments and a wrong kind have separate
  // codes, and the kind is checked in either position.
  const struct {
    std::string call;
    int code;
  } cases[] = {
      {"smexecalls_mod(5, 0)", 7000033},  {"smexecalls_modr(5.0, 0.0)", 7000033}, {"smexecalls_mixed(5, 0.0)", 7000033},
      {"smexecalls_loop(3, 0)", 7000033}, {"smexecalls_bad(1)", 7000019},         {"smexecalls_bad(2)", 7000018},
      {"smexecalls_bad(3)", 7000018},     {"smexecalls_bad(4)", 7000019},
  };
  for (const auto& c : cases) {
    // Cleared before each run, since neighbouring rows expect the same code and an old one would
    // pass for a new one.
    SmMsgLastClear();
    const int before = SmGetErrCounts(0);
    smExeCallsRun(c.call);
    EXPECT_GT(SmGetErrCounts(0), before) << c.call;
    EXPECT_EQ(SmMsgLastCode(), c.code) << c.call;
    SmMsgFirstClear();
  }
  // The interpreter runs again afterwards.
  const SmExeCallsResult again = smExeCallsRun("smexecalls_mod(9, 4)");
  ASSERT_EQ(again.type, SM_TYPE_INTEGER);
  EXPECT_EQ(again.i, 1);
}

TEST_F(SmExeCalls, RecursionFindsTheFunctionInAnyLetterCase) {
  // The recursion makes 1973 calls under two spellings, and the host uses a third, so one failed
  // lookup would spoil the sum.
  const SmExeCallsResult result = smExeCallsRun("SMEXECALLS_fib(15)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  EXPECT_EQ(result.i, 610);
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

TEST_F(SmExeCalls, CallerSeesTheCalleeRedefinedAndDeleted) {
  // The caller is defined while no callee exists yet, and this raises no error: the name is looked
  // up when the call runs.
  SmExecString(
      "FUNCTION SmExeCalls_Caller(n)\nINTEGER n, i, k = 0\nFOR (i = 1 TO n)\n  k = k + smexecalls_callee(i)\nEND "
      "FOR\nRETURN k\nEND FUNCTION\n",
      nullptr);
  // Bodies of the same and of another length.
  const struct {
    const char* body;
    // The caller passes 1..4, so "x * 2" gives 2 + 4 + 6 + 8 = 20 and "x * x + 0 * x" gives 1 + 4
    // + 9 + 16 = 30.
    std::int32_t sum;  // of the callee over 1..4
  } versions[] = {{"RETURN x", 10}, {"RETURN x * 2", 20}, {"RETURN 1", 4}, {"RETURN x * x + 0 * x", 30}};
  for (const auto& v : versions) {
    // Each definition replaces the one before without a delete in between, and the caller itself
    // is not defined again.
    SmExecString((std::string("FUNCTION SMEXECALLS_CALLEE(x)\nINTEGER x\n") + v.body + "\nEND FUNCTION\n").c_str(),
                 nullptr);
    ASSERT_EQ(SmGetErrCounts(0), errors) << v.body;
    const SmExeCallsResult result = smExeCallsRun("smexecalls_caller(4)");
    ASSERT_EQ(result.type, SM_TYPE_INTEGER) << v.body;
    EXPECT_EQ(result.i, v.sum) << v.body;
  }
  // Answers 1 for the one function deleted, found under yet another spelling.
  EXPECT_EQ(SmFuncClear("SmExeCalls_Callee"), 1);
  EXPECT_EQ(SmFuncFind("smexecalls_callee"), nullptr);
  SmMsgLastClear();
  // The caller still exists, but its call now finds nothing and reports the code for an unknown
  // function.
  smExeCallsRun("smexecalls_caller(4)");
  EXPECT_EQ(SmMsgLastCode(), 7000040);
  SmMsgFirstClear();
  // Defined again, it is found again.
  SmExecString("FUNCTION smexecalls_callee(x)\nINTEGER x\nRETURN 3 * x\nEND FUNCTION\n", nullptr);
  const SmExeCallsResult result = smExeCallsRun("smexecalls_caller(4)");
  ASSERT_EQ(result.type, SM_TYPE_INTEGER);
  // 3 * (1 + 2 + 3 + 4).
  EXPECT_EQ(result.i, 30);
}

TEST_F(SmExeCalls, CallInALoopSeesChangesMadeWhileTheLoopRuns) {
  // The change is made at the end of the second pass, after that pass has made its call, so passes
  // 1 and 2 use the old meaning of the name and passes 3 and 4 the new one.
  SmExecString(
      "FUNCTION smexecalls_shadow(x)\nINTEGER x\nRETURN x\nEND FUNCTION\n"
      "FUNCTION smexecalls_gone(x)\nINTEGER x\nRETURN x\nEND FUNCTION\n"
      "FUNCTION smexecalls_change_in(which)\nINTEGER which, i, k = 0\nFOR (i = 1 TO 4)\n"
      "  IF (which == 1) THEN\n    k = k + smexecalls_shadow(i)\n  ELSE\n    k = k + smexecalls_gone(i)\n  END IF\n"
      "  IF (i == 2) THEN\n    smexecalls_change(which)\n  END IF\nEND FOR\nRETURN k\nEND FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  // A built-in registered under the name is called in place of the function.
  const SmExeCallsResult shadowed = smExeCallsRun("smexecalls_change_in(1)");
  ASSERT_EQ(shadowed.type, SM_TYPE_INTEGER);
  // The script function returns i for the first two passes and the built-in answers 100 for the
  // last two, 203 in all.
  EXPECT_EQ(shadowed.i, 1 + 2 + 100 + 100);
  EXPECT_EQ(SmGetErrCounts(0), errors);
  // A deleted function is no longer called.
  SmMsgLastClear();
  // The first two passes succeed; the third finds the function gone and ends the run with the
  // error.
  smExeCallsRun("smexecalls_change_in(2)");
  EXPECT_EQ(SmMsgLastCode(), 7000040);
  EXPECT_EQ(SmFuncFind("smexecalls_gone"), nullptr);
}

TEST_F(SmExeCalls, SameCallSitesFindWhatTheRegistryHoldsAtEachRun) {
  // Calls of the name from a loop, with a number and with a string (which
  // the general path runs), in the same code at every run; the second
  // function calls it with numbers alone.
  SmExecString(
      "FUNCTION smexecalls_sites(n)\nINTEGER n, i, k = 0\nFOR (i = 1 TO n)\n"
      "  k = k + smexecalls_shadow(i)\n  k = k + smexecalls_shadow(\"s\")\nEND FOR\nRETURN k\nEND FUNCTION\n"
      "FUNCTION smexecalls_sites_num(n)\nINTEGER n, i, k = 0\nFOR (i = 1 TO n)\n"
      "  k = k + smexecalls_shadow(i)\nEND FOR\nRETURN k\nEND FUNCTION\n",
      nullptr);
  ASSERT_EQ(SmGetErrCounts(0), errors);
  // With n = 3, smexecalls_sites makes two calls in each pass, so a built-in answering 100 gives
  // 600, and smexecalls_sites_num gives 300. The script function x + 1 gives 2 + 3 + 4 = 9. A
  // negative entry in sites skips that caller, because it also passes a string and the script
  // function declares its x as INTEGER.
  struct {
    SmBltFunction builtin;  // null: the script function x + 1
    int sites, numbers;     // the two callers' results for n = 3
  } cases[] = {
      {smExeCallsHundred, 6 * 100, 3 * 100},
      {smExeCallsTwoHundred, 6 * 200, 3 * 200},
      {nullptr, -1, 2 + 3 + 4},
      {smExeCallsHundred, 6 * 100, 3 * 100},
  };
  // The second round repeats the changes with call sites that have already run against each kind
  // of function.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& c : cases) {
      // Both kinds must go before the next one is set: a second registration of a name is refused,
      // and a remaining built-in would hide the script function.
      SmBltUnregister("smexecalls_shadow");
      SmFuncClear("smexecalls_shadow");
      if (c.builtin)
        SmBltRegister("smexecalls_shadow", c.builtin);
      else
        SmExecString("FUNCTION smexecalls_shadow(x)\nINTEGER x\nRETURN x + 1\nEND FUNCTION\n", nullptr);
      if (c.sites >= 0) {
        const SmExeCallsResult r = smExeCallsRun("smexecalls_sites(3)");
        ASSERT_EQ(r.type, SM_TYPE_INTEGER) << pass;
        EXPECT_EQ(r.i, c.sites) << pass;
      }
      const SmExeCallsResult r = smExeCallsRun("smexecalls_sites_num(3)");
      ASSERT_EQ(r.type, SM_TYPE_INTEGER) << pass;
      EXPECT_EQ(r.i, c.numbers) << pass;
    }
  }
  EXPECT_EQ(SmGetErrCounts(0), errors);
}

TEST_F(SmExeCalls, ManyFunctionsAreFoundUntilTheyAreDeleted) {
  // Each function returns its own number, so a lookup that landed on another entry would show in
  // the result.
  constexpr int kCount = 60;
  for (int k = 0; k < kCount; ++k) {
    const std::string name = "smexecalls_many" + std::to_string(k);
    SmExecString(("FUNCTION " + name + "()\nRETURN " + std::to_string(k) + "\nEND FUNCTION\n").c_str(), nullptr);
  }
  ASSERT_EQ(SmGetErrCounts(0), errors);
  // Deletes the even ones by an upper-case name; the odd ones must still be found although their
  // neighbours are gone.
  for (int k = 0; k < kCount; k += 2) EXPECT_EQ(SmFuncClear(("SMEXECALLS_MANY" + std::to_string(k)).c_str()), 1);
  for (int k = 0; k < kCount; ++k) {
    const std::string name = "SmExeCalls_Many" + std::to_string(k);
    const SmFunction* found = SmFuncFind(name.c_str());
    if (k % 2 == 0) {
      EXPECT_EQ(found, nullptr) << name;
      continue;
    }
    ASSERT_NE(found, nullptr) << name;
    // Compared without regard to letter case, because the lookup spells the name differently from
    // the definition.
    EXPECT_EQ(StrCmpNoCase(found->name, name.c_str()), 0) << name;
    const SmExeCallsResult result = smExeCallsRun(name + "()");
    ASSERT_EQ(result.type, SM_TYPE_INTEGER) << name;
    EXPECT_EQ(result.i, k) << name;
  }
}

}  // namespace
