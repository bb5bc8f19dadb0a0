// Scripts run end to end through the public entry: each script file of
// tests/sm/scripts runs and writes exactly the lines of its .out file,
// without any message.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/parser/smdirective.h"
#include "sm/parser/smlex.h"
#include "sm/symfunc/smclass.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/message/message.h"

namespace {

std::vector<std::string>* smScriptLines = nullptr;

void smScriptCapture(const char* text) {
  if (smScriptLines) smScriptLines->push_back(text ? text : "");
}

std::string smScriptPath(const std::string& name) { return std::string(KRV_SOURCE_DIR) + "/tests/sm/scripts/" + name; }

std::vector<std::string> smScriptExpected(const std::string& name) {
  std::ifstream in(smScriptPath(name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void smScriptCaptureTitled(const char*, const char* text) { smScriptCapture(text); }

// The variables the scripts declare at their top level: they outlive the script as globals.
const char* const kSmScriptGlobals[] = {"i",   "n",     "r",     "flag",   "s", "w",     "grid", "calls", "a",   "b",
                                        "c",   "total", "x",     "word",   "v", "names", "vals", "m",     "row", "k",
                                        "out", "line",  "label", "status", "f", "mk",    "iu_g", "iu_s"};

// The settings a script's "!!trace", "!!idebug" and "!!debug" lines change, put back as they were
// when it ends, and the globals of its top level deleted: the tests that run after it in the same
// process start from the same settings and find none of its variables.
class SmScriptTraceKept {
 public:
  SmScriptTraceKept() : mask_(SmTraceMask()), idebug_(SmDirIdebug()), debug_(SmDirDebugFlag()) {}
  ~SmScriptTraceKept() {
    const SmIdebugSettings now = SmDirIdebug();
    const struct {
      const char* word;
      int before, after;
    } flags[] = {{"memory", idebug_.memoryTrace, now.memoryTrace},
                 {"fdump", idebug_.fdump, now.fdump},
                 {"trace", idebug_.trace, now.trace},
                 {"ftable", idebug_.ftable, now.ftable},
                 {"picketgen", idebug_.picketGen, now.picketGen},
                 {"picketcheck", idebug_.picketCheck, now.picketCheck}};
    for (const auto& f : flags)
      if ((f.before != 0) != (f.after != 0))
        SmExecString((std::string("!!idebug ") + (f.before ? "on " : "off ") + f.word + "\n").c_str(), nullptr);
    if ((SmDirDebugFlag() != 0) != (debug_ != 0)) SmExecString(debug_ ? "!!debug on\n" : "!!debug off\n", nullptr);
    for (const char* g : kSmScriptGlobals) SmSymbDeleteGlobal(g);
    std::string words = "NOCALLS NOEXITS NOLINES NOSTDOUT NOSTDERR NOTIMESTAMP";
    if (mask_ & 3) words += " CALLS";
    if (mask_ & 24) words += " EXITS";
    if (mask_ & 4) words += " LINES";
    if (mask_ & 32) words += " STDOUT";
    if (mask_ & 128) words += " STDERR";
    if (mask_ & 64) words += " TIMESTAMP";
    char status[128];
    SmTraceSet(words.c_str(), status, sizeof status);
  }

 private:
  int mask_;
  SmIdebugSettings idebug_;
  int debug_;
};

// Runs a script file and returns the lines it wrote; with `messages`, its
// information and error lines too.
std::vector<std::string> smScriptRun(const std::string& name, bool messages = false) {
  const SmScriptTraceKept trace;
  std::vector<std::string> lines;
  smScriptLines = &lines;
  UiTextHook old = UiSetMessageHook(smScriptCapture);
  UiTextHook oldInfo = messages ? UiSetInfoHook(smScriptCapture) : nullptr;
  if (messages) UiSetErrorHooks(smScriptCaptureTitled, smScriptCaptureTitled, nullptr);
  SmExecFile(smScriptPath(name).c_str());
  if (messages) {
    UiSetErrorHooks(nullptr, nullptr, nullptr);
    UiSetInfoHook(oldInfo);
  }
  UiSetMessageHook(old);
  smScriptLines = nullptr;
  return lines;
}

TEST(SmScript, EachScriptWritesItsExpectedOutput) {
  SmInit();
  const char* const scripts[] = {"declarations", "functions", "loops",   "strings", "format",
                                 "classes",      "builtins",  "appends", "statics"};
  for (const char* script : scripts) {
    const int errors = SmGetErrCounts(0);
    const std::vector<std::string> got = smScriptRun(std::string(script) + ".kvs");
    const std::vector<std::string> want = smScriptExpected(std::string(script) + ".out");
    ASSERT_FALSE(want.empty()) << script;
    EXPECT_EQ(got, want) << script;
    EXPECT_EQ(SmGetErrCounts(0), errors) << script;
  }
}

// Scripts that report errors: their .out files hold the messages too, and
// every statement after a statement with an error still runs.
TEST(SmScript, ScriptsWithErrorsWriteTheirMessagesAndGoOn) {
  SmInit();
  const char* const scripts[] = {"markers", "globals", "traces", "fdump", "optrace", "inuse"};
  for (const char* script : scripts) {
    const std::vector<std::string> got = smScriptRun(std::string(script) + ".kvs", true);
    const std::vector<std::string> want = smScriptExpected(std::string(script) + ".out");
    ASSERT_FALSE(want.empty()) << script;
    EXPECT_EQ(got, want) << script;
  }
}

// Scripts that read other files of tests/sm/scripts (found along the script
// path) and write files of their own (into a scratch directory, the current
// one while they run). Each one's .out holds its lines and messages; the
// message each ends with has the code and severity given.
TEST(SmScript, ScriptsReadingOtherFilesWriteTheirMessages) {
  SmInit();
  const char* base = std::getenv("KRV_TEST_TMP");
  const std::string scratch = std::string(base && *base ? base : "/tmp") + "/smscript_files";
  ::mkdir(scratch.c_str(), 0755);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(scratch.c_str()), 0);
  const std::string scripts = std::string(KRV_SOURCE_DIR) + "/tests/sm/scripts";
  SmExecString(("!!path add '" + scripts + "'\n").c_str(), nullptr);
  const struct {
    const char* script;
    int code, severity;
  } cases[] = {{"compileinto", 7000073, 4},
               {"inputends", 7000087, 6},
               {"inputcloses", 7000110, 6},
               {"classwide", 7000140, 201},
               {"clearstatic", 0, 0}};
  for (const auto& c : cases) {
    std::remove("compileinto_lib.plb");
    SmMsgLastClear();
    const std::vector<std::string> got = smScriptRun(std::string(c.script) + ".kvs", true);
    EXPECT_EQ(got, smScriptExpected(std::string(c.script) + ".out")) << c.script;
    EXPECT_EQ(SmMsgLastCode(), c.code) << c.script;
    EXPECT_EQ(SmMsgLastSeverity(), c.severity) << c.script;
    EXPECT_FALSE(SmCompileIntoActive()) << c.script;
  }
  // Refused while compiling into the library: never declared.
  EXPECT_EQ(SmSymbFindGlobal("ci_never"), nullptr);
  // Opened by the file that ended inside it: never installed.
  EXPECT_EQ(SmFuncFind("ie_open"), nullptr);
  // Closed by a file it did not begin in: never installed.
  EXPECT_EQ(SmFuncFind("ic_split"), nullptr);
  SmFuncClear(nullptr);
  SmClearClass(nullptr, 1);
  SmExecString(("!!path remove '" + scripts + "'\n").c_str(), nullptr);
  std::remove("compileinto_lib.plb");
  ASSERT_EQ(::chdir(cwd), 0);
}

// More functions than the table's slots: the functions evicted are saved
// and load again, STATIC values kept, whenever a call needs them.
TEST(SmScript, EvictedFunctionsLoadAgainWhenCalled) {
  SmInit();
  SmFuncClear(nullptr);
  const int errors = SmGetErrCounts(0);
  const std::vector<std::string> lines = smScriptRun("evictions.kvs", true);
  // The function-table trace names each function evicted; tally, which
  // took the last free slot, goes first. The temporary library keeps the
  // functions saved by an earlier run in this process: saving one again
  // replaces it there.
  std::vector<std::string> got, freed, replaced;
  for (const std::string& line : lines) {
    if (line.rfind("Freeing function: ", 0) == 0)
      freed.push_back(line.substr(18));
    else if (line.rfind("Replacing function ", 0) == 0 && line.size() > 30 &&
             line.compare(line.size() - 11, 11, " in library") == 0)
      replaced.push_back(line.substr(19, line.size() - 30));
    else if (line.rfind("Compiling: ", 0) != 0 && line.rfind("  Compiled: ", 0) != 0)
      got.push_back(line);
  }
  EXPECT_EQ(got, smScriptExpected("evictions.out"));
  ASSERT_GT(freed.size(), 11u);
  EXPECT_EQ(freed[0], "tally");
  for (const std::string& name : replaced)
    EXPECT_NE(std::find(freed.begin(), freed.end(), name), freed.end()) << name << " replaced, never evicted";
  EXPECT_EQ(SmGetErrCounts(0), errors);
  EXPECT_LE(SmFuncCount(), SM_FUNC_SLOTS);
  SmFuncClear(nullptr);
  // The temporary library the evictions opened is closed again.
  SmLibReleaseAll();
}

// A function holding STATIC string data is never evicted: with all 100
// slots held so, the next function finds no room and is not installed.
TEST(SmScript, FunctionsHoldingStaticDataAreNotEvicted) {
  SmInit();
  SmFuncClear(nullptr);
  const std::vector<std::string> lines = smScriptRun("fulltable.kvs", true);
  int noRoom = 0;
  for (const std::string& line : lines)
    if (line.find("No free slot in the function table") != std::string::npos) ++noRoom;
  EXPECT_EQ(noRoom, 1);
  EXPECT_EQ(SmFuncFind("held101"), nullptr);
  EXPECT_NE(SmFuncFind("held1"), nullptr);
  EXPECT_EQ(SmFuncCount(), SM_FUNC_SLOTS);
  SmFuncClear(nullptr);
}

// Clearing a function evicted from the table clears the copy it was saved
// as, STATIC values and all: a later call no longer finds it.
TEST(SmScript, ClearingAFunctionClearsItsEvictedCopy) {
  SmInit();
  SmFuncClear(nullptr);
  // Functions saved before (by an earlier run) are replaced in the library
  // as they are evicted again: of those lines only ce_count's is kept.
  std::vector<std::string> got;
  for (const std::string& line : smScriptRun("clearevicted.kvs", true)) {
    const bool replaced = line.rfind("Replacing function ", 0) == 0 && line != "Replacing function ce_count in library";
    if (line.rfind("Compiling: ", 0) != 0 && line.rfind("  Compiled: ", 0) != 0 && !replaced) got.push_back(line);
  }
  EXPECT_EQ(got, smScriptExpected("clearevicted.out"));
  EXPECT_EQ(SmFuncFind("ce_count"), nullptr);
  SmLibrary* temporary = SmLibTemporary();
  ASSERT_NE(temporary, nullptr);
  temporary->flags |= SM_LIB_WRITING;
  ASSERT_EQ(SmLibOpen(temporary), 0);
  EXPECT_LT(SmLibFindFunction(temporary, "ce_count"), 0);
  EXPECT_LT(SmLibFindFunction(temporary, "ce_plain"), 0);
  EXPECT_GE(SmLibFindFunction(temporary, "ce1"), 0);
  SmLibRelease(temporary);
  temporary->flags &= ~SM_LIB_WRITING;
  SmFuncClear(nullptr);
}

// The terminal level reads its statements from standard input, here a
// pipe, until the input ends.
TEST(SmScript, TheTerminalLevelReadsStandardInput) {
  SmInit();
  ASSERT_EQ(SmInputCurrentLevel(), 0);
  const int linesBefore = SmInputLineNumber();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text = "write_line(\"first line\")\nINTEGER tin = 2; write_line(tin * 21)\n";
  ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fds[1]);
  std::fflush(stdin);
  const int saved = dup(0);
  dup2(fds[0], 0);
  close(fds[0]);
  std::clearerr(stdin);
  std::vector<std::string> lines;
  smScriptLines = &lines;
  UiTextHook old = UiSetMessageHook(smScriptCapture);
  SmValue cell;
  SmSymbInit(&cell);
  *SmLexNeedToken() = 1;
  *SmLexEndOfInput() = 0;
  for (int statements = 0; !*SmLexEndOfInput() && statements < 20; ++statements) SmExecStatement(&cell);
  UiSetMessageHook(old);
  smScriptLines = nullptr;
  SmSymbFree(&cell);
  dup2(saved, 0);
  close(saved);
  std::clearerr(stdin);
  *SmLexNeedToken() = 1;
  *SmLexEndOfInput() = 0;
  EXPECT_EQ(lines, (std::vector<std::string>{"first line", "42"}));
  EXPECT_EQ(SmInputLineNumber(), linesBefore + 2);
}

}  // namespace
