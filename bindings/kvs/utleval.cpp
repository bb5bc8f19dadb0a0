/*
 * Runs command-language text and returns its value as an integer, a real or a string, or drops it,
 * and also writes id lists into script strings. The integer and string evaluators run the text
 * into a local cell, copy the result out, and free the cell before their single return. A null
 * text counts as empty there and in the plain command call, while the real evaluation passes the
 * pointer on unchanged.
 */
#include "bindings/kvs/utleval.h"

#include <cstring>

#include "results/DataRegister/drexpr.h"
#include "sm/interface/smexec.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smdynstr.h"
#include "sm/symfunc/smsymb.h"
#include "utilities/sys/applist.h"

int SmEvalInt(const char* text, int* value) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text ? text : "", &cell);
  const SmValue* v = SmSymbResolve(&cell);
  const int type = v ? (v->dataType & SM_TYPE_MASK) : SM_TYPE_NONE;
  int status = 0;
  // A cell with bounds is refused even when its elements are integers, so only single values pass.
  if ((type == SM_TYPE_INTEGER || type == SM_TYPE_LOGICAL) && !v->bounds) {
    *value = v->value.i;
  } else {
    *value = 0;
    status = SM_STS_EVAL_NOT_INTEGER;
  }
  SmSymbFree(&cell);
  return status;
}

int SmEvalString(const char* text, int maxLength, char* out) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text ? text : "", &cell);
  SmDynStr written;
  SmDynStrClear(&written);
  // An unresolved cell leaves the text empty, and the caller then gets an empty string with status
  // 0.
  if (SmSymbResolve(&cell)) SmValueToText(&cell, 1, &written);
  int status = 0;
  const size_t length = written.data ? std::strlen(written.data) : 0;
  const size_t room = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
  // With maxLength 3 the value 12345 comes back as 123 plus the terminator.
  if (length > room) {
    std::memcpy(out, written.data, room);
    out[room] = '\0';
    status = SM_STS_EVAL_TEXT_CUT;
  } else {
    if (length) std::memcpy(out, written.data, length);
    out[length] = '\0';
  }
  SmDynStrRelease(&written);
  SmSymbFree(&cell);
  return status;
}

void UtlExecCommand(const char* text) { SmExecTextNoResult(text ? text : ""); }

int UtlEvalInt(const char* text, int* value) { return SmEvalInt(text, value); }

int UtlEvalReal(const char* text, float* value) { return DrEvalRealExpression(text, value); }

int UtlEvalString(const char* text, int maxLength, char* out) { return SmEvalString(text, maxLength, out); }

int AppIdsToPicklistSymb(const char* keyword, int count, const int* ids, SmValue* cell) {
  int type = 0, dimensions = 0;
  if (!cell) return APP_STS_NOT_VIRTUAL_STRING;
  SmSymbGetInfo(cell, &type, nullptr, &dimensions);
  SmValue* resolved = SmSymbResolve(cell);
  if (type != SM_TYPE_STRING || dimensions != 0 || !resolved || !(resolved->flags & SM_FLAG_VIRTUAL_STRING))
    return APP_STS_NOT_VIRTUAL_STRING;
  // The first call has no buffer and only measures; the second, after the string has grown,
  // writes.
  const int needed = AppIdsToText(keyword, count, ids, 0, nullptr);
  if (needed < 0) return APP_LIST_STS_ABSENT;
  if (const int st = SmVirtStrAllocate(resolved, needed > 1 ? needed : 1)) return st;
  int maxLength = 0, elements = 0;
  char* target = nullptr;
  SmSymbGetStrPtr(resolved, 0, &maxLength, &elements, &target);
  if (!target) return APP_LIST_STS_ABSENT;
  AppIdsToText(keyword, count, ids, maxLength + 1, target);
  return 0;
}
