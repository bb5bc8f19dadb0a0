#include "trans/gtrac/model/db_object.h"

#include "platform/rw/rwerr.h"
#include "trans/gtrac/model/model_util.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

// ---- DbObject ----

DbObject::DbObject(int id) : id_(id) { assert(id > -2); }

std::ostream& operator<<(std::ostream& os, const DbObject& o) {
  os << "class DbObject {";
  indentBy(4);
  os << newlineIndent << "id = " << o.id() << newlineIndent << "incomplete = " << (o.incomplete() ? 1 : 0);
  indentBy(-4);
  return os << newlineIndent << "}" << std::flush;
}

DbObject::~DbObject() = default;

void DbObject::setId(int newId) {
  assert(newId > -1);
  id_ = newId;
}

// ---- DbObjectStoreBase ----

namespace {

DbObject** dbstoreAlloc(DbObject** old, int n) {
  const std::size_t bytes = static_cast<std::size_t>(n > 0 ? n : 0) * sizeof(DbObject*);
  void* p = std::realloc(old, bytes > 0 ? bytes : 1);
  if (!p) throw RWxmsg("Out of memory");
  return static_cast<DbObject**>(p);
}

}  // namespace

int DbObjectStoreBase::growthStep(int capacity) {
  // Small stores grow by their cache's room; from kGeometricFrom on by half their room, so that
  // filling a large store copies its pointers a bounded number of times.
  constexpr int kGeometricFrom = 1024;
  const int cache = cacheCapacityFor(capacity);
  return capacity < kGeometricFrom ? cache : std::max(cache, capacity / 2);
}

int DbObjectStoreBase::cacheCapacityFor(int capacity) {
  const float root = std::sqrt(static_cast<float>(capacity));
  return static_cast<int>(1.3 * static_cast<double>(root)) + 4;
}

DbObjectStoreBase::DbObjectStoreBase(int capacity) {
  if (capacity < 0) capacity = 0;
  capacity_ = capacity;
  cacheCapacity_ = cacheCapacityFor(capacity);
  main_ = dbstoreAlloc(nullptr, capacity_);
  cache_ = dbstoreAlloc(nullptr, cacheCapacity_);
}

DbObjectStoreBase::DbObjectStoreBase(const DbObjectStoreBase& other) { copyFrom(other); }

DbObjectStoreBase& DbObjectStoreBase::operator=(const DbObjectStoreBase& other) {
  if (this != &other) {
    release();
    copyFrom(other);
  }
  return *this;
}

DbObjectStoreBase::~DbObjectStoreBase() { release(); }

void DbObjectStoreBase::release() {
  std::free(main_);
  std::free(cache_);
  main_ = cache_ = nullptr;
  count_ = cacheCount_ = 0;
}

void DbObjectStoreBase::copyFrom(const DbObjectStoreBase& other) {
  // The source merges its cache first; the objects are shared.
  const_cast<DbObjectStoreBase&>(other).flush();
  capacity_ = other.capacity_;
  count_ = other.count_;
  cacheCapacity_ = other.cacheCapacity_;
  cacheCount_ = 0;
  main_ = dbstoreAlloc(nullptr, capacity_);
  cache_ = dbstoreAlloc(nullptr, cacheCapacity_);
  if (count_ > 0) std::memcpy(main_, other.main_, static_cast<std::size_t>(count_) * sizeof(DbObject*));
}

DbObjectStoreBase::SearchResult DbObjectStoreBase::search(DbObject* const* arr, int first, int last, int id) {
  if (first > last) return {false, first};
  int guess = first;
  int gid = 0;
  for (;;) {
    const std::int64_t g = static_cast<std::int64_t>(first) + (static_cast<std::int64_t>(id) - arr[first]->id());
    if (g > last) {
      // An id above the last one (the common case of a new id) is absent without a search.
      if (id > arr[last]->id()) return {false, last + 1};
      guess = first + (last - first) / 2;
    } else if (g < first)
      guess = first;
    else
      guess = static_cast<int>(g);
    gid = arr[guess]->id();
    if (id < gid)
      last = guess - 1;
    else
      first = guess + 1;
    if (id == gid || first > last) break;
  }
  if (id == gid) return {true, guess};
  return {false, gid < id ? guess + 1 : guess};
}

void DbObjectStoreBase::insert(DbObject* x) {
  if (cacheCount_ > cacheCapacity_) throw RWxmsg("Cache size error");
  if (count_ + cacheCount_ > capacity_) throw RWxmsg(" DbObjectStoreBase size error");
  if (count_ + cacheCount_ == capacity_) resize(capacity_ + growthStep(capacity_));
  if (cacheCount_ >= cacheCapacity_) mergeCache();
  // Ids mostly arrive ascending: an id above the cache's goes to its end without a search.
  if (cacheCount_ == 0 || x->id() > cache_[cacheCount_ - 1]->id()) {
    cache_[cacheCount_++] = x;
    return;
  }
  const SearchResult r = search(cache_, 0, cacheCount_ - 1, x->id());
  std::memmove(cache_ + r.slot + 1, cache_ + r.slot,
               static_cast<std::size_t>(cacheCount_ - r.slot) * sizeof(DbObject*));
  cache_[r.slot] = x;
  ++cacheCount_;
}

int DbObjectStoreBase::append(DbObject* x) {
  if (x->id() <= maxId()) return 1;
  insert(x);
  return 0;
}

void DbObjectStoreBase::mergeCache() {
  // A cache wholly above the main array goes to its end as it is.
  if (cacheCount_ > 0 && (count_ == 0 || cache_[0]->id() > main_[count_ - 1]->id())) {
    std::memcpy(main_ + count_, cache_, static_cast<std::size_t>(cacheCount_) * sizeof(DbObject*));
    count_ += cacheCount_;
    cacheCount_ = 0;
    return;
  }
  int upper = count_ - 1;
  while (cacheCount_ > 0) {
    DbObject* y = cache_[cacheCount_ - 1];
    const SearchResult r = search(main_, 0, upper, y->id());
    const int slot = r.slot;
    std::memmove(main_ + slot + cacheCount_, main_ + slot,
                 static_cast<std::size_t>(upper - slot + 1) * sizeof(DbObject*));
    main_[slot + cacheCount_ - 1] = y;
    --cacheCount_;
    ++count_;
    upper = slot - 1;
  }
}

void DbObjectStoreBase::flush() {
  if (cacheCount_ > 0) mergeCache();
}

void DbObjectStoreBase::resize(int n) {
  if (n < 0) n = 0;
  mergeCache();
  if (count_ > n) count_ = n;
  capacity_ = n;
  cacheCapacity_ = cacheCapacityFor(n);
  main_ = dbstoreAlloc(main_, capacity_);
  cache_ = dbstoreAlloc(cache_, cacheCapacity_);
}

void DbObjectStoreBase::remove(DbObject* x) {
  mergeCache();
  const SearchResult r = search(main_, 0, count_ - 1, x->id());
  if (!r.found) return;
  std::memmove(main_ + r.slot, main_ + r.slot + 1, static_cast<std::size_t>(count_ - r.slot - 1) * sizeof(DbObject*));
  --count_;
}

DbObject* DbObjectStoreBase::find(int id) const {
  SearchResult r = search(main_, 0, count_ - 1, id);
  if (r.found) return main_[r.slot];
  r = search(cache_, 0, cacheCount_ - 1, id);
  return r.found ? cache_[r.slot] : nullptr;
}

int DbObjectStoreBase::indexOf(int id) const {
  const SearchResult r = search(main_, 0, count_ - 1, id);
  if (!r.found) return -1;
  int p = r.slot;
  while (p > 0 && main_[p - 1]->id() == id) --p;
  return p;
}

int DbObjectStoreBase::maxId() const {
  int result = 0;
  if (count_ > 0 && main_[count_ - 1]->id() > 0) result = main_[count_ - 1]->id();
  if (cacheCount_ > 0 && cache_[cacheCount_ - 1]->id() > result) result = cache_[cacheCount_ - 1]->id();
  return result;
}

DbObject* DbObjectStoreBase::baseAt(int i) {
  flush();
  if (i < 0 || i >= count_) return nullptr;
  return main_[i];
}

DbObject* DbObjectStoreBase::baseFindRun(int id, int& count, int& position) {
  flush();
  const int p = indexOf(id);
  if (p < 0) {
    count = 0;
    position = -1;
    return nullptr;
  }
  int n = 1;
  while (p + n < count_ && main_[p + n]->id() == main_[p]->id()) ++n;
  count = n;
  position = p;
  return main_[p];
}

void DbObjectStoreBase::baseSort() {
  flush();
  // Ids strictly ascending already (the common case): nothing to sort and no duplicate to report.
  if (std::adjacent_find(main_, main_ + count_,
                         [](const DbObject* a, const DbObject* b) { return a->id() >= b->id(); }) == main_ + count_)
    return;
  std::sort(main_, main_ + count_, [](const DbObject* a, const DbObject* b) {
    if (a != b && a->id() == b->id()) std::printf("Warning - duplicates found in DbOjectStore!!!\n");
    return a->id() < b->id();
  });
}
