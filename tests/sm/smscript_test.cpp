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

// Runs a script file and returns the lines it wrote.
std::vector<std::string> smScriptRun(const std::string& name) {
  std::vector<std::string> lines;
  smScriptLines = &lines;
  UiTextHook old = UiSetMessageHook(smScriptCapture);
  SmExecFile(smScriptPath(name).c_str());
  UiSetMessageHook(old);
  smScriptLines = nullptr;
  return lines;
}

TEST(SmScript, EachScriptWritesItsExpectedOutput) {
  SmInit();
  const char* const scripts[] = {"declarations", "functions", "loops", "strings", "format", "classes", "builtins"};
  for (const char* script : scripts) {
    const int errors = SmGetErrCounts(0);
    const std::vector<std::string> got = smScriptRun(std::string(script) + ".kvs");
    const std::vector<std::string> want = smScriptExpected(std::string(script) + ".out");
    ASSERT_FALSE(want.empty()) << script;
    EXPECT_EQ(got, want) << script;
    EXPECT_EQ(SmGetErrCounts(0), errors) << script;
  }
}

}  // namespace
