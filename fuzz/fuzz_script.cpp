// Script text from outside: each input is compiled by the interpreter without being run (its
// statements could write files or loop); the functions it defines and the global variables it
// declares are removed afterwards, so that no input's arrays add up across the run.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/message/message.h"

namespace {

void fuzzScriptQuiet(const char*) {}

// The names of the global variables the interpreter holds.
std::set<std::string> fuzzScriptGlobals() {
  std::set<std::string> names;
  int cursor = 0;
  while (const SmValue* cell = SmSymbNextGlobal(&cursor))
    if (cell->name) names.insert(cell->name);
  return names;
}

// The globals held before the first input (the interpreter's own).
std::set<std::string>& fuzzScriptStartGlobals() {
  static std::set<std::string> names;
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SmInit();
  UiSetMessageHook(fuzzScriptQuiet);
  UiSetInfoHook(fuzzScriptQuiet);
  fuzzScriptStartGlobals() = fuzzScriptGlobals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The text up to its first NUL byte.
  const std::string text(reinterpret_cast<const char*>(data), size);
  char message[256];
  (void)SmParseCheck(text.c_str(), static_cast<int>(sizeof message) - 1, message);
  SmFuncClear(nullptr);
  std::vector<std::string> declared;
  for (const std::string& name : fuzzScriptGlobals())
    if (!fuzzScriptStartGlobals().count(name)) declared.push_back(name);
  for (const std::string& name : declared) (void)SmSymbDeleteGlobal(name.c_str());
  SmMsgFirstClear();
  return 0;
}
