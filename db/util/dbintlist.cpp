// Integer lists, comparison functions and two database helpers.
#include "db/util/dbintlist.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "db/util/dbhooks.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kIntListApp = 7;
// Entries added per growth, so appending reallocates once in 256 calls at most.
constexpr int32_t kIntListStep = 256;

// Sets the capacity to exactly the given number of entries. The list's fields change only after
// the allocation succeeded, and `count` is left to the caller.
int intListGrowTo(IntList* list, int32_t capacity) {
  const unsigned bytes = static_cast<unsigned>(capacity) * 4u;
  void* items = list->items ? MemReAlloc(kIntListApp, list->items, bytes, "listUtil", __LINE__)
                            : MemAlloc(kIntListApp, bytes, "listUtil", __LINE__);
  if (!items) {
    std::fputs("Memory allocation failure in \"listAdd\"\n", stderr);
    return DB_STS_LIST_NO_MEMORY;
  }
  list->items = static_cast<int32_t*>(items);
  list->capacity = capacity;
  return 0;
}

// Room for one more entry.
int intListMakeRoom(IntList* list) {
  // A zeroed list gets its first 256 entries here; a full one goes from 256 to 512.
  if (!list->items) return intListGrowTo(list, kIntListStep);
  if (list->count >= list->capacity) return intListGrowTo(list, list->capacity + kIntListStep);
  return 0;
}

// The first differing integer decides: (2, 9) comes before (3, 1). The values are copied out
// because the keys may be unaligned, and compared rather than subtracted because a difference
// could overflow.
int cmpInts(const void* a, const void* b, int n) {
  for (int i = 0; i < n; ++i) {
    int32_t x, y;
    std::memcpy(&x, static_cast<const char*>(a) + 4 * i, 4);
    std::memcpy(&y, static_cast<const char*>(b) + 4 * i, 4);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// A NaN is neither smaller nor larger, so it gives 0 against any value.
int cmpFloat(const void* a, const void* b) {
  float x, y;
  std::memcpy(&x, a, 4);
  std::memcpy(&y, b, 4);
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// ---- IntList -------------------------------------------------------------------

void listFree(IntList* list) {
  if (list->items) MEM_FREE(MEM_APPL_DB, list->items);
  // Clearing the pointer and capacity as well lets the list be filled again; the IntList itself is
  // not freed.
  std::memset(list, 0, sizeof *list);
}

int listReserve(IntList* list, int32_t n) {
  if (!list) return DB_STS_LIST_NO_MEMORY;
  // An existing array grows to exactly n and is never shrunk. A new one gets at least 256 entries:
  // n = 10 gives 256, n = 300 gives 300.
  if (list->items) return list->capacity >= n ? 0 : intListGrowTo(list, n);
  return intListGrowTo(list, n < kIntListStep ? kIntListStep : n);
}

int listAdd(IntList* list, int32_t value) {
  if (int st = intListMakeRoom(list)) return st;
  list->items[list->count++] = value;
  return 0;
}

int listAddUnique(IntList* list, int32_t value) {
  for (int32_t i = 0; i < list->count; ++i)
    if (list->items[i] == value) return 0;
  return listAdd(list, value);
}

int listAddSorted(IntList* list, int32_t value) {
  int32_t at = 0;
  // The list must already be ascending. `at` is an index, so it stays valid if making room moves
  // the array; an empty list keeps it at 0.
  if (list->count > 0 && intArrayFind(value, list->items, list->count, &at) >= 0) return 0;
  if (int st = intListMakeRoom(list)) return st;
  // Adding 5 to {3, 7, 9} gives at = 1 and moves two entries up by one; the ranges overlap, hence
  // memmove.
  std::memmove(list->items + at + 1, list->items + at, static_cast<size_t>(list->count - at) * 4u);
  list->items[at] = value;
  ++list->count;
  return 0;
}

void listRewind(IntList* list) {
  // An empty list gets position -1, at which the read and put functions return 0. Reading forwards
  // needs no rewind on a zeroed list, whose position is 0.
  list->position = list->count - 1;
  list->remembered = list->count - 1;
}

int listNext(IntList* list, int32_t* value) {
  if (list->position < 0 || list->position >= list->count) return 0;
  *value = list->items[list->position++];
  return 1;
}

int listPrev(IntList* list, int32_t* value) {
  // Reading off either end leaves the position outside the list, so changing direction there also
  // returns 0; listRewind brings it back.
  if (list->position < 0 || list->position >= list->count) return 0;
  *value = list->items[list->position--];
  return 1;
}

// Only neighbouring repeats are skipped: {4, 4, 6, 4} gives 4, 6, 4, so distinct values need a
// sorted list. With `remembered` still 0, leading zeros are skipped too.
int listNextDistinct(IntList* list, int32_t* value) {
  while (list->position >= 0 && list->position < list->count) {
    const int32_t v = list->items[list->position++];
    if (v != list->remembered) {
      list->remembered = v;
      *value = v;
      return 1;
    }
  }
  return 0;
}

int listPut(IntList* list, int32_t value) {
  // Puts replace entries within `count` and never extend the list. They share the position with
  // the reads, so a put straight after listNext writes the following entry.
  if (list->position < 0 || list->position >= list->count) return 0;
  list->items[list->position++] = value;
  return 1;
}

int listPutPrev(IntList* list, int32_t value) {
  if (list->position < 0 || list->position >= list->count) return 0;
  list->items[list->position--] = value;
  return 1;
}

int32_t listCountDistinct(const IntList* list) {
  // {5, 5, 7, 5} counts 3, and {0, 0, 4} counts 1 because leading zeros equal the starting value.
  int32_t n = 0, before = 0;
  for (int32_t i = 0; i < list->count; ++i) {
    if (list->items[i] != before) ++n;
    before = list->items[i];
  }
  return n;
}

int32_t intArrayFind(int32_t value, const int32_t* array, int32_t n, int32_t* position) {
  // With n = 0 the loop is skipped and the insertion position is 0.
  int32_t lo = 0, hi = n - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (array[mid] == value) {
      if (position) *position = -1;
      return mid;
    }
    if (array[mid] < value)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  // `lo` is now the index of the first larger entry, or n if there is none: looking for 5 in {3,
  // 7, 9} ends with 1.
  if (position) *position = lo;
  return -1;
}

// ---- comparison functions ---------------------------------------------------------

int dbCmpInt1(const void* a, const void* b) { return cmpInts(a, b, 1); }
int dbCmpInt2(const void* a, const void* b) { return cmpInts(a, b, 2); }
int dbCmpInt3(const void* a, const void* b) { return cmpInts(a, b, 3); }
int dbCmpInt4(const void* a, const void* b) { return cmpInts(a, b, 4); }
int dbCmpInt5(const void* a, const void* b) { return cmpInts(a, b, 5); }
int dbCmpInt6(const void* a, const void* b) { return cmpInts(a, b, 6); }
int dbCmpKeyInt(const void* a, const void* b) { return cmpInts(a, b, 1); }
int dbCmpKeyInt2(const void* a, const void* b) { return cmpInts(a, b, 2); }
int dbCmpKeyInt3(const void* a, const void* b) { return cmpInts(a, b, 3); }
int dbCmpKeyInt4(const void* a, const void* b) { return cmpInts(a, b, 4); }
int dbCmpReal(const void* a, const void* b) { return cmpFloat(a, b); }

// The key is a float followed by an integer at byte 4, which decides only between equal floats:
// (1.5, 3) comes before (1.5, 8).
int dbCmpKeyRealInt(const void* a, const void* b) {
  if (int c = cmpFloat(a, b)) return c;
  return cmpInts(static_cast<const char*>(a) + 4, static_cast<const char*>(b) + 4, 1);
}

// The key is a 32-bit integer followed by two signed 16-bit ones at bytes 4 and 6, compared in
// that order.
int dbCmpIntShortShort(const void* a, const void* b) {
  if (int c = cmpInts(a, b, 1)) return c;
  for (int i = 0; i < 2; ++i) {
    int16_t x, y;
    std::memcpy(&x, static_cast<const char*>(a) + 4 + 2 * i, 2);
    std::memcpy(&y, static_cast<const char*>(b) + 4 + 2 * i, 2);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// ---- database helpers ----------------------------------------------------------------

int DbGetRegionIdOrZero(int kind, int id, int* region) {
  // The absent-layer entry answers 13000119 as well, so without the attribute layer the region is
  // 0.
  const int status = dbAttrHooks().regionOfEntity(kind, id, 0, region);
  if (status == 13000119) {
    *region = 0;
    return 0;
  }
  return status;
}

int DbRemoveRegionFromResponses(int32_t region) {
  try {
    KdbIter<Constraint> it;
    KdbResult r = Constraint::getAll(it);
    KdbRef<Constraint> constraint;
    while (r.isOk() && it.next(constraint).isOk()) {
      // The inner try keeps an exception in one response from stopping the loop over the other
      // constraints.
      try {
        KdbRef<ResponseBase> response = constraint->response();
        if (response.isNull()) continue;
        const int32_t elementType = response->elementType();
        if (elementType < 31 || elementType > 42) continue;
        KdbVarArray<int32_t> list = response->entityList();
        const int n = list.getCount();
        // The entries to keep are copied first, so shrinking the stored list cannot lose them. All
        // occurrences go: removing 4 from {4, 9, 4, 2} leaves {9, 2}.
        std::vector<int32_t> kept;
        kept.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
          std::int64_t v = 0;
          if (!list.getNumber(i, v).isOk()) break;
          if (v != region) kept.push_back(static_cast<int32_t>(v));
        }
        // Nothing was removed, so the response is not rewritten.
        if (static_cast<int>(kept.size()) == n) continue;
        if (!list.setSize(static_cast<int>(kept.size())).isOk()) continue;
        for (size_t i = 0; i < kept.size(); ++i)
          if (!list.setNumber(static_cast<int>(i), static_cast<std::int64_t>(kept[i])).isOk()) break;
        (void)response.update();
      } catch (...) {
        // an engine failure ends this response's walk
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
