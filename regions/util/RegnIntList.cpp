// Growable integer list of the region code.
#include "regions/util/RegnIntList.h"

#include <cstdlib>
#include <cstring>

#include "regions/util/RegnException.h"
#include "utilities/memory/mem.h"

namespace {

// Keeps an IntList of integers that this object alone owns, and grows, sorts, searches and hands
// it over. The searches rely on the order left by the matching sort, because both use the same
// comparison from this table, which is indexed by record width. Clearing the five fields marks the
// list as empty after its items are freed or given away.
int (*const kRegnRecordCompare[7])(const void*, const void*) = {nullptr,   dbCmpInt1, dbCmpInt2, dbCmpInt3,
                                                                dbCmpInt4, dbCmpInt5, dbCmpInt6};

}  // namespace

RegnIntList::RegnIntList() { std::memset(&list_, 0, sizeof list_); }

// Delegating to the default constructor makes the object complete before the loop, so if add
// throws, the destructor runs and frees the values already copied.
RegnIntList::RegnIntList(const RegnIntList& other) : RegnIntList() {
  for (int i = 0; i < other.list_.count; ++i) add(other.list_.items[i]);
}

RegnIntList& RegnIntList::operator=(const RegnIntList& other) {
  if (this == &other) return *this;
  free();
  for (int i = 0; i < other.list_.count; ++i) add(other.list_.items[i]);
  return *this;
}

RegnIntList::~RegnIntList() { free(); }

void RegnIntList::free() {
  MemFree(MEM_APPL_DB, list_.items, __FILE__, __LINE__);
  std::memset(&list_, 0, sizeof list_);
}

void RegnIntList::add(int value) {
  if (listAdd(&list_, value) != 0 || !list_.items) throw RegnBadAllocExcept(__FILE__, __LINE__, 67001002);
}

// The list call's result only tells failure, so a changed count is what shows that the value was
// inserted.
int RegnIntList::addSorted(int value) {
  const int before = list_.count;
  if (listAddSorted(&list_, value) != 0 || !list_.items) throw RegnBadAllocExcept(__FILE__, __LINE__, 67001002);
  return list_.count > before ? 1 : 0;
}

void RegnIntList::rewind() {
  list_.position = 0;
  list_.remembered = 0;
}

int RegnIntList::next(int* value) { return listNext(&list_, value); }

int RegnIntList::nextDistinct(int* value) { return listNextDistinct(&list_, value); }

void RegnIntList::sortRecords(int width, int minimumCount) {
  // One record or less needs no sorting. With width 3 and 7 values, 7 / 3 = 2 records are sorted
  // and the seventh value stays last.
  if (list_.count <= minimumCount) return;
  std::qsort(list_.items, static_cast<size_t>(list_.count / width), static_cast<size_t>(width) * sizeof(int),
             kRegnRecordCompare[width]);
}

void RegnIntList::sort() { sortRecords(1, 1); }
void RegnIntList::sortPairs() { sortRecords(2, 2); }
void RegnIntList::sortTriples() { sortRecords(3, 3); }
void RegnIntList::sortQuads() { sortRecords(4, 4); }
void RegnIntList::sortSextets() { sortRecords(6, 6); }

int* RegnIntList::find(int value) const {
  if (list_.count <= 0) return nullptr;
  return static_cast<int*>(
      std::bsearch(&value, list_.items, static_cast<size_t>(list_.count), sizeof(int), kRegnRecordCompare[1]));
}

int* RegnIntList::findPair(int first, int second) const {
  if (list_.count <= 0) return nullptr;
  const int key[2] = {first, second};
  return static_cast<int*>(
      std::bsearch(key, list_.items, static_cast<size_t>(list_.count / 2), 2 * sizeof(int), kRegnRecordCompare[2]));
}

void RegnIntList::unique() {
  if (list_.count <= 1) return;
  sort();
  int kept = 1;
  // Equal values are adjacent after the sort, so comparing with the last kept one is enough: {5,
  // 3, 5} becomes {3, 5, 5}, and then two values are kept, {3, 5}.
  for (int i = 1; i < list_.count; ++i)
    if (list_.items[i] != list_.items[kept - 1]) list_.items[kept++] = list_.items[i];
  list_.count = kept;
}

void RegnIntList::detach(IntList* out) {
  *out = list_;
  std::memset(&list_, 0, sizeof list_);
}

// The count is cleared too, so a caller that needs it must read it before this call. The caller
// then owns the items.
int* RegnIntList::takeItems() {
  int* items = list_.items;
  std::memset(&list_, 0, sizeof list_);
  return items;
}
