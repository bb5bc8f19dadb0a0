/*
 * Keeps lists of node or element ids and answers questions about pick-list texts. ResUtlListParse
 * expands a text into ids in text order, ResUtlIdListNormalize makes a sorted copy without
 * repeats, and ResUtlIdListChooseSearch then stores the search function that suits it. The list
 * owns its id array, so it must be initialized before its first use and freed after its last.
 * Texts are read through the pick-list service table.
 */
#include "results/util/resutlids.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>
#include <cstring>
#include <new>
#include <string>

#include "results/DataRegister/drtypes.h"
#include "results/util/respicklist.h"
#include "results/util/resutlcid.h"
#include "sm/interface/smvalue.h"

// Needs ascending ids; the position is -1 when the id is absent.
int ResUtlSearchBinary(int id, int count, const int* ids, int* position) {
  int lo = 0, hi = count - 1;
  *position = -1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (ids[mid] == id) return *position = mid;
    if (ids[mid] < id)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

int ResUtlSearchArithmetic(int id, int count, const int* ids, int* position) {
  *position = -1;
  // A single id or a zero step gives nothing to divide by, so these cases are searched linearly.
  if (count < 2 || ids[1] == ids[0]) return ResUtlSearchLinear(id, count, ids, position);
  const long step = static_cast<long>(ids[1]) - ids[0];
  const long offset = static_cast<long>(id) - ids[0];
  if (offset % step != 0) return -1;
  const long p = offset / step;
  // For ids 10, 15, 20, 25 and id 20, the step is 5, the offset 10 and the position 2. The final
  // comparison rejects a computed position that does not really hold the id.
  if (p < 0 || p >= count || ids[p] != id) return -1;
  return *position = static_cast<int>(p);
}

int ResUtlSearchLinear(int id, int count, const int* ids, int* position) {
  for (int i = 0; i < count; ++i)
    if (ids[i] == id) return *position = i;
  return *position = -1;
}

// Lets an unsorted or fresh list have a callable search that finds nothing.
int ResUtlSearchNone(int, int, const int*, int* position) { return *position = -1; }

void ResUtlIdListInit(ResUtlIdList* list) { *list = ResUtlIdList{0, 0, 0, ResUtlSearchNone, nullptr}; }

// Initializing again nulls the pointer, so freeing twice does no harm; the list's kind is reset
// too.
void ResUtlIdListFree(ResUtlIdList* list) {
  delete[] list->ids;
  ResUtlIdListInit(list);
}

// The copy's former id pointer is overwritten without being freed, so it must not own an array on
// entry. On failure the copy is left untouched.
int ResUtlIdListCopy(const ResUtlIdList* source, ResUtlIdList* copy) {
  if (source->count <= 0) return RES_UTL_STS_NO_MEMORY;
  int* ids = new (std::nothrow) int[static_cast<size_t>(source->count)];
  if (!ids) return RES_UTL_STS_NO_MEMORY;
  std::copy(source->ids, source->ids + source->count, ids);
  *copy = *source;
  copy->ids = ids;
  return 0;
}

int ResUtlIdListNormalize(const ResUtlIdList* source, ResUtlIdList* result) {
  if (const int st = ResUtlIdListCopy(source, result)) return st;
  if (!source->sorted) ResUtlSortInts(result->count, result->ids);
  // Repeats go before the search is chosen, since they affect both the count and the spacing. Ids
  // 7, 3, 7, 5 become 3, 5, 7, which is short enough for the linear search.
  ResUtlUniqueSorted(&result->count, result->ids);
  result->sorted = 1;
  ResUtlIdListChooseSearch(result);
  return 0;
}

void ResUtlIdListChooseSearch(ResUtlIdList* list) {
  if (!list->sorted) {
    list->search = ResUtlSearchNone;
  } else if (list->count <= 8) {
    list->search = ResUtlSearchLinear;
  } else {
    // More than eight ids are present here, so the first two can be read. One uneven gap is enough
    // to fall back to the binary search.
    const long step = static_cast<long>(list->ids[1]) - list->ids[0];
    bool even = true;
    for (int i = 2; i < list->count && even; ++i) even = static_cast<long>(list->ids[i]) - list->ids[i - 1] == step;
    list->search = even ? ResUtlSearchArithmetic : ResUtlSearchBinary;
  }
}

// Expects at least one id; ResUtlIdListNormalize meets this because its copy step refuses an empty
// list.
void ResUtlUniqueSorted(int* count, int* ids) {
  if (*count < 2) {
    *count = 1;
    return;
  }
  int kept = 1;
  for (int i = 1; i < *count; ++i)
    if (ids[i] != ids[kept - 1]) ids[kept++] = ids[i];
  *count = kept;
}

void ResUtlSortInts(int count, int* ids) {
  if (count > 1) std::sort(ids, ids + count);
}

void ResUtlTrimBlanks(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

int ResUtlComponentCount(int dataType) {
  switch (dataType) {
    case 1:
      return 1;
    case 2:
      return 3;
    case 3:
      return 6;
    default:
      return 0;
  }
}

// Only the first character counts, and a null or empty letter means the element. The buffer must
// hold the longest name, "Centroidal", and its terminator.
int ResUtlElemLocationName(const char* letter, char* text, int* location) {
  const char c = letter ? letter[0] : '\0';
  const char* name = nullptr;
  if (c == '\0' || c == 'A' || c == 'a') name = "Element";
  if (c == 'C' || c == 'c') name = "Centroidal";
  if (c == 'N' || c == 'n') name = "ENodal";
  if (!name) return RES_UTL_STS_BAD_LOCATION_LETTER;
  std::strcpy(text, name);
  int status = 0;
  *location = DrGetDataLocation(name, &status);
  return status;
}

// Nodal and element-nodal data share one code; a location not listed is returned unchanged.
int DrGetLocationCode(int dataLocation) {
  switch (dataLocation) {
    case DR_NODAL:
    case DR_ENODAL:
      return 2;
    case DR_ELEMENT:
      return 3;
    case DR_CENTROIDAL:
      return 1;
    default:
      return dataLocation;
  }
}

namespace {

// Keyword row of the finite-element classes and their codes.
constexpr int kFemRow = 4;
constexpr int kFemItemClass = 4;
constexpr int kNodeKind = 1;
constexpr int kElemKind = 2;

// The step of an item's walk: a step of 0 runs towards last by 1.
long itemStep(const FEMPickItem& item) {
  if (item.step != 0) return item.step;
  return item.first <= item.last ? 1 : -1;
}

// Ids of an item's range, or -1 when they cannot be counted in an int.
long long itemIdCount(const FEMPickItem& item) {
  const long step = itemStep(item);
  const long long span =
      step > 0 ? static_cast<long long>(item.last) - item.first : static_cast<long long>(item.first) - item.last;
  // A range that runs against its step counts 0, matching the walk in ResUtlListParse, which then
  // yields no id. From 10 to 1 by -3 the span is 9, and 9 / 3 + 1 gives the four ids 10, 7, 4, 1.
  if (span < 0) return 0;
  return span / (step > 0 ? step : -static_cast<long long>(step)) + 1;
}

}  // namespace

int ResUtlListParse(const char* text, ResUtlIdList* list) {
  // The old ids go first, so after any failure the list is empty and owns nothing.
  delete[] list->ids;
  list->ids = nullptr;
  list->count = 0;
  std::vector<FEMPickItem> items;
  if (const int st = ResPickList().decodeWithLookup(text ? text : "", &items)) return st;
  // A list without a kind takes that of the first item; items of the other kind are then skipped.
  if (list->kind != kNodeKind && list->kind != kElemKind) {
    if (items.empty() || items[0].classCode != kFemItemClass ||
        (items[0].entityType != kNodeKind && items[0].entityType != kElemKind))
      return RES_UTL_STS_NO_IDS;
    list->kind = items[0].entityType;
  }
  // This pass sizes the array and the next one fills it, so both must use the same filter and
  // step.
  long long total = 0;
  for (const FEMPickItem& item : items)
    if (item.classCode == kFemItemClass && item.entityType == list->kind) total += itemIdCount(item);
  if (total <= 0 || total > INT_MAX) return RES_UTL_STS_NO_IDS;
  int* ids = new (std::nothrow) int[static_cast<size_t>(total)];
  if (!ids) return RES_UTL_STS_NO_IDS;
  int n = 0;
  for (const FEMPickItem& item : items) {
    if (item.classCode != kFemItemClass || item.entityType != list->kind) continue;
    const long step = itemStep(item);
    if (step > 0) {
      for (long id = item.first; id <= item.last; id += step) ids[n++] = static_cast<int>(id);
    } else {
      for (long id = item.first; id >= item.last; id += step) ids[n++] = static_cast<int>(id);
    }
  }
  list->ids = ids;
  list->count = n;
  // Ids stand in text order and may repeat, so the list counts as unsorted until it is normalized.
  list->sorted = 0;
  return 0;
}

int ResUtlListKind(const char* text, int* kind) {
  *kind = 0;
  const ResPickListService& lp = ResPickList();
  int handle = 0;
  if (const int st = lp.evalToHandle(text ? text : "", 1, &handle)) {
    if (handle != 0) lp.cleanup(handle);
    return st;
  }
  char buffer[32];
  int length = 0;
  lp.sublistFetch(handle, sizeof buffer, buffer, &length);
  lp.cleanup(handle);
  // The class keyword: the first word of the sublist's text.
  const int end = std::min(length, static_cast<int>(sizeof buffer) - 1);
  int at = 0;
  while (at < end && (buffer[at] == '(' || buffer[at] == ' ')) ++at;
  int stop = at;
  while (stop < end && buffer[stop] != ' ' && buffer[stop] != '(' && buffer[stop] != ')') ++stop;
  const std::string word(buffer + at, static_cast<size_t>(stop - at));
  *kind = word.empty() ? 0 : lp.keywordCode(word.c_str(), kFemRow);
  return 0;
}

int ResUtlListIds(const char* text, int* count, SmValue* ids) {
  *count = 0;
  int kind = 0;
  if (ResUtlListKind(text, &kind) != 0 || (kind != kNodeKind && kind != kElemKind)) return RES_UTL_STS_NO_IDS;
  ResUtlIdList list;
  ResUtlIdListInit(&list);
  // Setting the kind beforehand makes the parser keep only ids of the kind the text was found to
  // have.
  list.kind = kind;
  if (const int st = ResUtlListParse(text, &list)) return st;
  const int bounds[2] = {1, list.count};
  if (!ids || SmVirtualAllocate(ids, 1, bounds) != 0 || !SmSymbDataPtr(ids)) {
    ResUtlIdListFree(&list);
    return RES_UTL_STS_NO_MEMORY;
  }
  // The script array gets its own copy, which is why the local list is freed on success as well.
  std::memcpy(SmSymbDataPtr(ids), list.ids, sizeof(int) * static_cast<size_t>(list.count));
  *count = list.count;
  ResUtlIdListFree(&list);
  return 0;
}
