// Runs command-language text through the public entry and collects the
// lines it writes; shared by the built-in tests.
#pragma once

#include <string>
#include <vector>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/message/message.h"

namespace smtest {

inline std::vector<std::string>*& Lines() {
  static std::vector<std::string>* lines = nullptr;
  return lines;
}

inline void Capture(const char* text) {
  if (Lines()) Lines()->push_back(text ? text : "");
}

inline std::vector<std::string> Run(const std::string& text) {
  SmInit();
  std::vector<std::string> lines;
  Lines() = &lines;
  UiTextHook old = UiSetMessageHook(Capture);
  SmExecString(text.c_str(), nullptr);
  UiSetMessageHook(old);
  Lines() = nullptr;
  return lines;
}

// Removes the functions, the named globals and the pending abort a case may have left.
inline void Clean(std::initializer_list<const char*> globals) {
  SmInit();
  SmFuncClear(nullptr);
  for (const char* g : globals) SmSymbDeleteGlobal(g);
  // A run-time error raised outside a run leaves the execution aborted until the next statement
  // reports it: ended here, the next case's run does not start with that report.
  if (SmMsgExecAbort() || SmMsgRunErrors() > 0) SmAbortEnd();
  SmMsgFirstClear();
}

}  // namespace smtest
