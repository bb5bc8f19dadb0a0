/*
 * Resolves a cell through its references and then reads its bounds, length or element size, giving
 * null or 0 for a null cell. Separately, it checks a function name against both the script
 * function table and the built-ins.
 */
#include "sm/interface/smsymbextent.h"

#include <string>

#include "sm/interface/smblt.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunctab.h"

std::int32_t* SmSymbGetBounds(SmValue* cell) {
  const SmValue* resolved = SmSymbResolve(cell);
  return resolved ? resolved->bounds : nullptr;
}

int SmSymbGetMaxLen(SmValue* cell) {
  const SmValue* resolved = SmSymbResolve(cell);
  return resolved ? resolved->maxLen : 0;
}

int SmSymbStorageSize(SmValue* cell) {
  const SmValue* resolved = SmSymbResolve(cell);
  if (!resolved) return 0;
  switch (resolved->dataType & SM_TYPE_MASK) {
    case SM_TYPE_INTEGER:
    case SM_TYPE_REAL:
    case SM_TYPE_LOGICAL:
      return 4;
    case SM_TYPE_STRING:
      return resolved->maxLen + 1;
    default:
      return 0;
  }
}

int SmResolveFunctionName(const char* name, void (*report)(const char* name)) {
  constexpr std::size_t kRoom = 80;
  std::string text;
  // The scan stops at 80 characters, so an unterminated buffer is not read past its end.
  if (name) {
    std::size_t n = 0;
    while (n < kRoom && name[n] != '\0') ++n;
    text.assign(name, n);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  // A null or all-blank name skips both lookups and is reported as an empty text.
  if (!text.empty() && (SmFuncFind(text.c_str()) || SmBltFind(text.c_str()))) return 0;
  if (report) report(text.c_str());
  return 1;
}
