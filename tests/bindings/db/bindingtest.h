// Shared parts of the binding tests: the script run with its declarations
// and globals cleaned around it, and the table check of argument counts and
// kinds.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "tests/sm/smtestrun.h"

namespace bindingtest {

// The interpreter's state of a test cleared, with the listed globals.
template <class Globals>
void cleanScript(const Globals& globals) {
  smtest::Clean({});
  for (const char* g : globals) SmSymbDeleteGlobal(g);
  SmMsgFirstClear();
  SmMsgLastClear();
}

// The declarations and the text run as one script; its lines joined by blanks.
template <class Globals>
std::string runScript(const Globals& globals, const std::string& declarations, const std::string& text) {
  cleanScript(globals);
  std::string all;
  for (const std::string& l : smtest::Run(declarations + text)) all += (all.empty() ? "" : " ") + l;
  return all;
}

// Every built-in of the table (name, argument count, position of its first
// output or -1) is registered; one argument too many gives 7000018, and a
// value of another kind where its first output belongs (a real for an
// integer or string, a string for a real) gives 7000019.
template <class Table, class Run>
void checkArgumentCountsAndKinds(const Table& table, Run run) {
  for (const auto& b : table) {
    ASSERT_NE(SmBltFind(b.name), nullptr) << b.name;
    std::string args;
    for (int k = 0; k <= b.argc; ++k) args += k ? ", 1" : "1";
    run(std::string(b.name) + "(" + args + ")");
    EXPECT_EQ(SmMsgFirstCode(), 7000018) << b.name;
    if (b.firstOutput < 0) continue;
    int codes[2] = {};
    const char* const probes[2] = {"1.5", "\"x\""};
    for (int p = 0; p < 2; ++p) {
      args.clear();
      for (int k = 0; k < b.argc; ++k) args += std::string(k ? ", " : "") + (k == b.firstOutput ? probes[p] : "1");
      run(std::string("st = ") + b.name + "(" + args + ")");
      codes[p] = SmMsgFirstCode();
    }
    EXPECT_TRUE(codes[0] == 7000019 || codes[1] == 7000019) << b.name << " " << codes[0] << " " << codes[1];
  }
}

}  // namespace bindingtest
