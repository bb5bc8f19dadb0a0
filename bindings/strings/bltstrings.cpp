#include "bindings/strings/bltstrings.h"

#include <cstring>

#include "bindings/common/dbblt.h"
#include "sm/interface/smblt.h"
#include "sm/misc/smutil.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

void SmBltStringToLowerCase(int argc, SmValue* argv, SmValue* /*result*/) {
  DbBltArgs a;
  if (!a.fetch("S", argc, argv)) return;
  char* text = a.S(0);
  const int length = a.maxLen(0) > 0 ? a.maxLen(0) : 1;
  char* scratch = static_cast<char*>(MemAlloc(MEM_APPL_BLT, static_cast<unsigned>(length) + 1, __FILE__, __LINE__));
  if (!scratch) return;
  StrCToFort(length, text, scratch);
  SmStrToLower(scratch, length);
  StrFortToC(length, length, scratch, text);
  MemFree(MEM_APPL_BLT, scratch, __FILE__, __LINE__);
  a.finish();
}

void SmBltStringPattern(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  if (!a.fetch("s s i", argc, argv)) return;
  DbBltStoreLogical(result, SmStrPatternMatch(a.s(0), a.s(1), a.i(2)) ? 1 : 0);
}

void BltStringsRegisterRows() {
  static const DbBltRow rows[] = {
      {"string_to_lower_case", SmBltStringToLowerCase},
      {"string_pattern", SmBltStringPattern},
      {"str_pattern", SmBltStringPattern},
  };
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

void BltStringsRegister() { SmBltAddRegistrar(BltStringsRegisterRows); }
