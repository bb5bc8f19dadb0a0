// Script text from outside: each input is compiled by the interpreter without being run (its
// statements could write files or loop); the functions it defines are removed afterwards.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/symfunc/smfunctab.h"
#include "utilities/message/message.h"

namespace {

void fuzzScriptQuiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SmInit();
  UiSetMessageHook(fuzzScriptQuiet);
  UiSetInfoHook(fuzzScriptQuiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The text up to its first NUL byte.
  const std::string text(reinterpret_cast<const char*>(data), size);
  char message[256];
  (void)SmParseCheck(text.c_str(), static_cast<int>(sizeof message) - 1, message);
  SmFuncClear(nullptr);
  SmMsgFirstClear();
  return 0;
}
