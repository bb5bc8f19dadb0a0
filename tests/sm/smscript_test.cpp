// Scripts run end to end through the public entry: each script file of
// tests/sm/scripts runs and writes exactly the lines of its .out file,
// without any message.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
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

// Runs a script file and returns the lines it wrote; with `messages`, its
// information and error lines too.
std::vector<std::string> smScriptRun(const std::string& name, bool messages = false) {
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
  const char* const scripts[] = {"declarations", "functions", "loops",    "strings",
                                 "format",       "classes",   "builtins", "appends"};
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
  const char* const scripts[] = {"markers", "globals"};
  for (const char* script : scripts) {
    const std::vector<std::string> got = smScriptRun(std::string(script) + ".kvs", true);
    const std::vector<std::string> want = smScriptExpected(std::string(script) + ".out");
    ASSERT_FALSE(want.empty()) << script;
    EXPECT_EQ(got, want) << script;
  }
}

}  // namespace
