// Pick-list text into script string values, and geometry keyword text.
#include <cstring>

#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpstore.h"
#include "lp/main/lppick.h"
#include "lp/main/lpshape.h"
#include "lp/util/lpstrcreate.h"
#include "sm/interface/smvalue.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int lpGeomTextMinBuffer = 1024;
constexpr int lpGeomTextSlack = 32;

// A scalar string value of the growable kind.
bool lpGeomTextGrowable(SmValue* value) {
  if (!value) return false;
  int type = 0, dimensions = 0;
  SmSymbGetInfo(value, &type, nullptr, &dimensions);
  SmValue* cell = SmSymbResolve(value);
  // The flag is read from the resolved cell, the same one that is later reallocated, while type
  // and dimensions come from the value as passed.
  return type == SM_TYPE_STRING && dimensions == 0 && cell && (cell->flags & SM_FLAG_VIRTUAL_STRING);
}

// Gives the value storage of max(length, 1) characters holding the text.
int lpGeomTextStore(SmValue* value, const char* text, int length) {
  SmValue* cell = SmSymbResolve(value);
  if (const int st = SmVirtStrAllocate(cell, length > 1 ? length : 1)) return st;
  int maxLen = 0, count = 0;
  char* target = nullptr;
  SmSymbGetStrPtr(cell, 0, &maxLen, &count, &target);
  if (!target) return LP_STS_NO_MEMORY;
  // Text longer than the reported capacity is cut to maxLen. The NUL goes to index n, so a full
  // text needs one character of storage beyond maxLen.
  const int n = length < maxLen ? length : maxLen;
  std::memcpy(target, text, static_cast<size_t>(n));
  target[n] = '\0';
  return 0;
}

}  // namespace

int LpPicklistStringCreatorV(const LpPickRecord* records, int count, int sort, SmValue* value) {
  if (!lpGeomTextGrowable(value)) return LP_STS_NOT_GROWABLE_STRING;
  // First guess of ten characters per record, computed in 64 bits so that neither this product nor
  // the doubling below overflows: 200 records give 2010, while 50 give 510 and are raised to 1024.
  long long size = 10LL * (count + 1);
  if (size < lpGeomTextMinBuffer) size = lpGeomTextMinBuffer;
  for (;;) {
    if (size > 0x7fffffffLL) return LP_STS_NO_MEMORY;
    auto* buffer = static_cast<char*>(MEM_ALLOC(MEM_APPL_LP, static_cast<unsigned>(size)));
    if (!buffer) return LP_STS_NO_MEMORY;
    int length = 0;
    // The creator is told of 32 characters less than were allocated, so a 1024 buffer offers a
    // room of 992.
    const int st =
        LpPicklistStringCreator(records, count, sort, static_cast<int>(size) - lpGeomTextSlack, buffer, &length);
    // Only a too small room leads to another round, with a fresh buffer of twice the size. Other
    // failures leave the loop with their status, and the value is then not touched.
    if (st == LP_STS_FETCH_TOO_SMALL) {
      MEM_FREE(MEM_APPL_LP, buffer);
      size *= 2;
      continue;
    }
    const int stored = st == 0 ? lpGeomTextStore(value, buffer, length) : st;
    MEM_FREE(MEM_APPL_LP, buffer);
    return stored;
  }
}

int LpPicklistStringCreatorV2(const LpPickRecord* records, int count, int sort, SmValue* value) {
  return LpPicklistStringCreatorV(records, count, sort, value);
}

int LpGeometryText(int classCode, int count, const int* ids, int size, char* buffer) {
  const char* keyword = LpKeywordText(classCode, LP_ROW_GEOMETRY);
  const int needed = LpIdsToPicklistText(keyword, count, ids, size, buffer);
  // LpIdsToPicklistText reports the length it needs even when that exceeds size, which is how a
  // short buffer is noticed.
  return needed > size ? LP_STS_TEXT_ROOM_TOO_SMALL : 0;
}

int LpGeometryTextV(int classCode, int count, const int* ids, SmValue* value) {
  if (!lpGeomTextGrowable(value)) return LP_STS_NOT_GROWABLE_STRING;
  const char* keyword = LpKeywordText(classCode, LP_ROW_GEOMETRY);
  // A first pass without a buffer only measures; the second pass below writes into storage of that
  // size.
  const int needed = LpIdsToPicklistText(keyword, count, ids, 0, nullptr);
  SmValue* cell = SmSymbResolve(value);
  if (const int st = SmVirtStrAllocate(cell, needed > 1 ? needed : 1)) return st;
  int maxLen = 0, elements = 0;
  char* target = nullptr;
  SmSymbGetStrPtr(cell, 0, &maxLen, &elements, &target);
  if (!target) return LP_STS_NO_MEMORY;
  LpIdsToPicklistText(keyword, count, ids, maxLen, target);
  return 0;
}
