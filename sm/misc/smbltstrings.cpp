// The string built-ins the interpreter's start-up registers beside its own:
// lower-casing a string variable in place and wildcard matching.
#include "sm/misc/smbltstrings.h"

#include "sm/execute/smexe.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltarg.h"
#include "sm/misc/smuneval.h"
#include "sm/misc/smutil.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

// Lower-cases a plain string variable by way of a scratch copy: StrCToFort spreads the text over
// the declared length, SmStrToLower works on that whole length, and StrFortToC writes it back. An
// array, a non-string or an unresolved argument ends with message 7000019 and no change. With a
// declared length of 0 the scratch still counts as one character, while the way back uses the true
// 0.
void SmBltStringToLowerCase(int argc, SmValue* argv, SmValue* /*result*/) {
  if (!SmBltCount(argc, 1)) return;
  SmValue* cell = SmSymbResolve(&argv[0]);
  if (cell) SmUnevalResolve(cell);
  char* text =
      cell && cell->dataType == SM_TYPE_STRING && !cell->bounds ? static_cast<char*>(SmSymbDataPtr(cell)) : nullptr;
  if (!text) {
    SmMsgCodeInt(103, 7000019, 1);
    return;
  }
  const int length = cell->maxLen > 0 ? cell->maxLen : 1;
  char* scratch = static_cast<char*>(MemAlloc(MEM_APPL_BLT, static_cast<unsigned>(length) + 1, __FILE__, __LINE__));
  if (!scratch) {
    SmMsgCode(103, 7000065);
    return;
  }
  StrCToFort(length, text, scratch);
  SmStrToLower(scratch, length);
  StrFortToC(length, cell->maxLen > 0 ? cell->maxLen : 0, scratch, text);
  MemFree(MEM_APPL_BLT, scratch, __FILE__, __LINE__);
}

// Arguments are fetched in order and the first bad one ends the call with the result untouched.
void SmBltStringPattern(int argc, SmValue* argv, SmValue* result) {
  if (!SmBltCount(argc, 3)) return;
  const char* text = SmBltStringArg(argv, 0);
  if (!text) return;
  const char* pattern = SmBltStringArg(argv, 1);
  if (!pattern) return;
  std::int32_t mode = 0;
  if (!SmBltIntArg(argv, 2, &mode)) return;
  SmBltResultLogical(result, SmStrPatternMatch(text, pattern, mode) != 0);
}
