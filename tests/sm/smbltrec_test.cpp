// Recording of built-in calls: recorded statements write their calls as
// script lines, with declarations of the variables they name.
#include <gtest/gtest.h>

#include "sm/interface/smvalue.h"
#include "sm/misc/smbltrec.h"
#include "sm/symfunc/smclass.h"
#include "tests/sm/smtestrun.h"

namespace {

// The hook is a plain function without a context argument, so the list it fills is passed through
// this pointer. It is null outside of smRecRun.
std::vector<std::string>* smRecInfo = nullptr;

void smRecCaptureInfo(const char* text) {
  const std::string line = text ? text : "";
  // Compiler progress lines are not record lines.
  if (smRecInfo && line.rfind("Compiling: ", 0) != 0 && line.rfind("  Compiled: ", 0) != 0) smRecInfo->push_back(line);
}

// The record lines a text writes.
std::vector<std::string> smRecRun(const std::string& text) {
  std::vector<std::string> lines;
  smRecInfo = &lines;
  UiTextHook old = UiSetInfoHook(smRecCaptureInfo);
  smtest::Run(text);
  // The old hook is put back and the pointer cleared before returning, because the list is a local
  // variable here.
  UiSetInfoHook(old);
  smRecInfo = nullptr;
  return lines;
}

const char* const kSmRecFunctions =
    "FUNCTION f(a, b)\nINTEGER a\nSTRING b[4]\nRETURN a\nEND FUNCTION\n"
    "FUNCTION outer(n)\nINTEGER n\n>f(n, \"in\")\nRETURN n\nEND FUNCTION\n"
    "CLASS geo\nFUNCTION create(id)\nINTEGER id\nid = 5\nEND FUNCTION\nEND CLASS\n";

struct SmRecCase {
  const char* text;
  std::vector<std::string> lines;
};

TEST(SmBltRec, RecordedCallsWriteTheirLines) {
  // A leading ">" records the call. A variable passed by name has its declaration written once,
  // before its first use. An undo forgets that declaration, so it is written again; after a commit
  // the undo no longer reaches it, but sys_sf_vwclear does. An array passed without "$" is written
  // as its values.
  const SmRecCase cases[] = {
      {">f(3, \"ab\")", {"f( 3, \"ab\" )"}},
      {"f(3, \"ab\")", {}},
      {"INTEGER x = 4\nsys_sf_argopt(1, 3)\n>f(x, \"ab\")\nsys_sf_argopt(1, 3)\n>f(x, \"cd\")",
       {"INTEGER x", "f( x, \"ab\" )", "f( x, \"cd\" )"}},
      {"INTEGER x = 4\n>f($x, \"ab\")\nsys_sf_undo()\n>f($x, \"ab\")",
       {"INTEGER x", "f( x, \"ab\" )", "INTEGER x", "f( x, \"ab\" )"}},
      {"INTEGER x = 4\n>f($x, \"ab\")\nsys_sf_commit()\nsys_sf_undo()\n>f($x, \"ab\")",
       {"INTEGER x", "f( x, \"ab\" )", "f( x, \"ab\" )"}},
      {"INTEGER x = 4\n>f($x, \"ab\")\nsys_sf_commit()\nsys_sf_vwclear()\n>f($x, \"ab\")",
       {"INTEGER x", "f( x, \"ab\" )", "INTEGER x", "f( x, \"ab\" )"}},
      // Mode 2 suppresses the next call only; mode 1 every call.
      {"sys_sf_callopt(2)\n>f(1, \"a\")\n>f(2, \"b\")", {"f( 2, \"b\" )"}},
      {"sys_sf_callopt(1)\n>f(1, \"a\")\nsys_sf_write(\"no\")\nsys_sf_callopt(0)\nsys_sf_write(\"yes\")", {"yes"}},
      // Calls made inside a recorded call are not recorded.
      {">outer(7)\nouter(8)", {"outer( 7 )", "f( 8, \"in\" )"}},
      {"INTEGER id\n>geo.create($id)\nwrite(id)", {"INTEGER geo_id", "geo.create( geo_id )"}},
      {"REAL v(2) = 1.5, 2\n>f(1, \"x\")\n>write(v)", {"f( 1, \"x\" )", "write( [1.5, 2.] )"}},
  };
  for (const SmRecCase& c : cases) {
    smtest::Clean({"x", "id", "v", "a", "b", "n"});
    // Classes, the call mode and the recorder's state are global to the process, so each case must
    // start by clearing them.
    SmClearClass(nullptr, 1);
    SmRecSetCallOpt(0);
    SmRecReset();
    // The count is not reset between cases, so it is compared with its value from before the
    // functions were loaded.
    const int errors = SmGetErrCounts(0);
    smtest::Run(kSmRecFunctions);
    ASSERT_EQ(SmGetErrCounts(0), errors);
    SmSymbClearMarks();
    SmMsgFirstClear();
    EXPECT_EQ(smRecRun(c.text), c.lines) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
  SmRecSetCallOpt(0);
  SmClearClass(nullptr, 1);
  smtest::Clean({"x", "id", "v", "a", "b", "n"});
}

TEST(SmBltRec, OptionsAndWorkNames) {
  smtest::Clean({});
  SmRecSetCallOpt(0);
  // Positions 0 and 65 are refused with -1. A valid call returns the previous option: 0 before the
  // 5 is stored, then 5 when it is set back to 0.
  EXPECT_EQ(smtest::Run("write(sys_sf_argopt(65, 1), sys_sf_argopt(0, 1), sys_sf_argopt(3, 5), sys_sf_argopt(3, 0))"),
            (std::vector<std::string>{"-1", "-1", "0", "5"}));
  // The result is the mode from before the call, but after setting 2 the third call still gives 1:
  // the one-call suppression does not replace the mode that is reported.
  EXPECT_EQ(smtest::Run("write(sys_sf_callopt(1), sys_sf_callopt(2), sys_sf_callopt(0))"),
            (std::vector<std::string>{"0", "1", "1"}));
  SmValue v;
  SmSymbInit(&v);
  char name[] = "id", longName[] = "abcdefghijklmnopqrstuvwxyz0123";
  char work[64];
  SmRecWorkName(work, sizeof work, &v, 7, "geo.create");
  EXPECT_STREQ(work, "?noarg?");
  v.name = name;
  const struct {
    int option;
    const char* called;
    const char* work;
  } cases[] = {
      {7, "geo.create", "geo_id"},
      {3, "geo.create", "id"},
      {7, "create", "id"},
      {7, ".create", "id"},
      {7, "averyveryveryverylongclassnamethatiscut.f", "averyveryveryverylongclassna_id"},
  };
  for (const auto& c : cases) {
    SmRecWorkName(work, sizeof work, &v, c.option, c.called);
    EXPECT_STREQ(work, c.work) << c.called;
  }
  v.name = longName;
  SmRecWorkName(work, sizeof work, &v, 7, "geo.create");
  // The name has 30 characters, which leaves one of the 31 for class and underscore together, so
  // it is used without a prefix.
  EXPECT_STREQ(work, longName);
  const struct {
    const char* text;
    bool control;
  } texts[] = {
      {"INTEGER x", false}, {" \t\rINTEGER x", false}, {"INTEGER\tx", false}, {"INTEGER \x01x", true}, {"\r\rx", true}};
  for (const auto& t : texts) EXPECT_EQ(SmTextHasControl(t.text), t.control) << t.text;
}

TEST(SmBltRec, ArgumentErrorsGiveTheirCodes) {
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"sys_sf_callopt()", 7000018}, {"sys_sf_callopt(\"a\")", 7000019}, {"sys_sf_argopt(1)", 7000018},
      {"sys_sf_write(1)", 7000019},  {"sys_sf_undo(1)", 7000018},        {"sys_sf_vwclear(1)", 7000018},
      {"sys_sf_commit(1)", 7000018},
  };
  for (const auto& c : cases) {
    smtest::Clean({});
    smtest::Run(c.text);
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
  }
  // The mode outlives the scripts, and a suppressing one would silence the recording of later
  // tests.
  SmRecSetCallOpt(0);
}

}  // namespace
