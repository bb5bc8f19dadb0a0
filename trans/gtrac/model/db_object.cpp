#include "trans/gtrac/model/db_object.h"

#include "platform/os/os.h"
#include "platform/rw/rwerr.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/gtrac/model/model_util.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <unordered_map>
#include <utility>
#include <vector>

// ---- DbObject ----

// Any id a deck or a database holds, negative ones among them: the stores order objects by id.
DbObject::DbObject(int id) : id_(id) {}

namespace {

// Memory of the number pages below. A large model's (of kRoomsFromBlocks blocks or more when the
// first block is taken, where the system gives huge pages on advice) lies in rooms of whole huge
// pages cut into blocks of the two sizes a page holds its numbers in: its numbers take a fault a
// huge page. Other models' blocks come from the heap. A block freed is used again, and the rooms
// go back to the system once no block is held.
class DbobjectAsideBlocks {
 public:
  static constexpr std::size_t kSmall = 2048;
  static constexpr std::size_t kLarge = 4096;

  // A zeroed block of kSmall or kLarge bytes.
  void* take(std::size_t bytes) {
    if (held_ == 0) inRooms_ = GTraC::modelindex::blockNumbersInUse() >= kRoomsFromBlocks && os::hugePagesOnAdvice();
    void* p = nullptr;
    std::vector<void*>& freed = free_[bytes == kSmall ? 0 : 1];
    if (!inRooms_) {
      p = ::operator new(bytes);
      std::memset(p, 0, bytes);
    } else if (!freed.empty()) {
      p = freed.back();
      freed.pop_back();
      std::memset(p, 0, bytes);
    } else {
      if (left_ < bytes) newRoom();
      p = next_;
      next_ += bytes;
      left_ -= bytes;
    }
    ++held_;
    return p;
  }

  void give(void* p, std::size_t bytes) {
    if (!p) return;
    if (inRooms_)
      free_[bytes == kSmall ? 0 : 1].push_back(p);
    else
      ::operator delete(p);
    if (--held_ != 0) return;
    for (const auto& [room, size] : rooms_) gtracDbUnmapRoom(room, size);
    rooms_.clear();
    free_[0].clear();
    free_[1].clear();
    next_ = nullptr;
    left_ = 0;
  }

 private:
  void newRoom() {
    // The rest of the last room, when a small block is left, is kept for the next small one.
    if (left_ >= kSmall) free_[0].push_back(next_);
    std::size_t bytes = kRoomBytes;
    void* room = gtracDbMapRoom(&bytes);
    if (!room) throw std::bad_alloc();
    rooms_.emplace_back(room, bytes);
    next_ = static_cast<char*>(room);
    left_ = bytes;
  }

  // Blocks of a model whose numbers take rooms: a page of numbers for every 1024 blocks.
  static constexpr std::uint32_t kRoomsFromBlocks = std::uint32_t{1} << 17;
  static constexpr std::size_t kRoomBytes = std::size_t{2} << 20;
  static_assert(kRoomBytes % kLarge == 0 && kLarge == 2 * kSmall, "rooms cut into whole blocks");

  std::vector<std::pair<void*, std::size_t>> rooms_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  std::vector<void*> free_[2];
  std::size_t held_ = 0;
  bool inRooms_ = false;  // the blocks held lie in rooms
};

DbobjectAsideBlocks& dbobjectAsideBlocks() {
  // Never destroyed: objects may outlive every static object.
  static auto* blocks = new DbobjectAsideBlocks;
  return *blocks;
}

// Numbers of the objects that hold one other than their id or 0. An object that starts a block
// of the model's arena has its number in pages by block number, made as values arrive and freed
// when the last goes: a page holds its numbers as 16-bit offsets from a line through its first
// number (numbers given in about the order of the blocks, as a file's numbering gives them, take 2
// bytes each), and in full from the first number off that line by more than 16 bits on. Other
// objects have theirs in a map.
class DbobjectAsideTable {
 public:
  // Sets the number of o; held: o holds one already.
  void set(const DbObject* o, int value, bool held) {
    const std::uint32_t n = blockOf(o);
    if (n == 0) {
      outside_[o] = value;
      return;
    }
    const std::size_t at = n >> kPageBits;
    if (at >= pages_.size()) pages_.resize(at + 1);
    Page& page = pages_[at];
    const std::uint32_t place = n & (kPageSize - 1);
    if (!page.offsets && !page.values) {
      page.line = static_cast<std::int64_t>(value) - place;
      page.offsets = static_cast<std::int16_t*>(dbobjectAsideBlocks().take(kOffsetBytes));
    }
    if (!held) ++page.held;
    if (page.offsets) {
      const std::int64_t offset = static_cast<std::int64_t>(value) - page.line - place;
      if (offset >= INT16_MIN && offset <= INT16_MAX) {
        page.offsets[place] = static_cast<std::int16_t>(offset);
        return;
      }
      widen(page);
    }
    page.values[place] = value;
  }
  // The number of an object that holds one.
  int get(const DbObject* o) const {
    const std::uint32_t n = blockOf(o);
    if (n == 0) return outside_.at(o);
    const Page& page = pages_[n >> kPageBits];
    const std::uint32_t place = n & (kPageSize - 1);
    return page.offsets ? static_cast<int>(page.line + place + page.offsets[place]) : page.values[place];
  }
  // o, which holds a number, holds none.
  void erase(const DbObject* o) {
    const std::uint32_t n = blockOf(o);
    if (n == 0) {
      outside_.erase(o);
      return;
    }
    Page& page = pages_[n >> kPageBits];
    if (--page.held == 0) {
      dbobjectAsideBlocks().give(page.offsets, kOffsetBytes);
      dbobjectAsideBlocks().give(page.values, kValueBytes);
      page.offsets = nullptr;
      page.values = nullptr;
    }
  }

 private:
  static constexpr unsigned kPageBits = 10;
  static constexpr std::size_t kPageSize = std::size_t{1} << kPageBits;
  static constexpr std::size_t kOffsetBytes = kPageSize * sizeof(std::int16_t);
  static constexpr std::size_t kValueBytes = kPageSize * sizeof(int);
  static_assert(kOffsetBytes == DbobjectAsideBlocks::kSmall && kValueBytes == DbobjectAsideBlocks::kLarge);
  struct Page {
    std::int16_t* offsets = nullptr;  // number - line - place, while every one fits
    int* values = nullptr;            // else the numbers
    std::int64_t line = 0;
    std::uint32_t held = 0;
  };

  // The page's numbers in full (those of places without a number read anything).
  static void widen(Page& page) {
    page.values = static_cast<int*>(dbobjectAsideBlocks().take(kValueBytes));
    for (std::size_t k = 0; k < kPageSize; ++k)
      page.values[k] = static_cast<int>(page.line + static_cast<std::int64_t>(k) + page.offsets[k]);
    dbobjectAsideBlocks().give(page.offsets, kOffsetBytes);
    page.offsets = nullptr;
  }

  static std::uint32_t blockOf(const DbObject* o) {
    const std::uint32_t n = GTraC::modelindex::blockNumberOf(o);
    return n != 0 && GTraC::modelindex::blockAt(n) == static_cast<const void*>(o) ? n : 0;
  }

  std::vector<Page> pages_;
  std::unordered_map<const DbObject*, int> outside_;
};

DbobjectAsideTable& dbobjectAsideNumbers(unsigned kind) {
  // Never destroyed: objects may outlive every static object.
  static auto* tables = new DbobjectAsideTable[2];
  return tables[kind];
}

}  // namespace

DbObject::DbObject(const DbObject& other) : id_(other.id_), bits_(other.bits_ & kIncomplete) {
  setNumber(kAltNumber, other.altID());
  setNumber(kExternalNumber, other.externalNumberValue());
}

DbObject& DbObject::operator=(const DbObject& other) {
  if (this != &other) {
    const int alt = other.altID();
    const int external = other.externalNumberValue();
    id_ = other.id_;
    setIncomplete(other.incomplete());
    setNumber(kAltNumber, alt);
    setNumber(kExternalNumber, external);
  }
  return *this;
}

std::ostream& operator<<(std::ostream& os, const DbObject& o) {
  os << "class DbObject {";
  indentBy(4);
  os << newlineIndent << "id = " << o.id() << newlineIndent << "incomplete = " << (o.incomplete() ? 1 : 0);
  indentBy(-4);
  return os << newlineIndent << "}" << std::flush;
}

DbObject::~DbObject() { dropAsideNumbers(); }

void DbObject::setId(int newId) {
  assert(newId > -1);
  const int alt = altID();
  const int external = externalNumberValue();
  id_ = newId;
  setNumber(kAltNumber, alt);
  setNumber(kExternalNumber, external);
}

void DbObject::setNumber(NumberKind k, int value) {
  const std::uint8_t isId = numberIsId(k);
  const std::uint8_t aside = numberAside(k);
  if (value != 0 && value != id_) {
    dbobjectAsideNumbers(k).set(this, value, (bits_ & aside) != 0);
    bits_ = static_cast<std::uint8_t>((bits_ & ~isId) | aside);
    return;
  }
  if (bits_ & aside) dbobjectAsideNumbers(k).erase(this);
  bits_ = static_cast<std::uint8_t>(bits_ & ~(isId | aside));
  // An id of 0 with the number 0 reads as 0 either way.
  if (value != 0) bits_ |= isId;
}

int DbObject::asideNumber(NumberKind k) const { return dbobjectAsideNumbers(k).get(this); }

void DbObject::dropAsideNumbers() {
  for (const NumberKind k : {kAltNumber, kExternalNumber})
    if (bits_ & numberAside(k)) dbobjectAsideNumbers(k).erase(this);
  bits_ &= static_cast<std::uint8_t>(
      ~(numberIsId(kAltNumber) | numberAside(kAltNumber) | numberIsId(kExternalNumber) | numberAside(kExternalNumber)));
}

// ---- DbObjectStoreBase ----

namespace {

void* dbstoreAlloc(void* old, int n, int entryBytes) {
  const std::size_t bytes = static_cast<std::size_t>(n > 0 ? n : 0) * static_cast<std::size_t>(entryBytes);
  void* p = std::realloc(old, bytes > 0 ? bytes : 1);
  if (!p) throw RWxmsg("Out of memory");
  return p;
}

// A block entry with this bit names a place in the store's table of objects outside the arena.
constexpr std::uint32_t kDbstoreOutside = 0x80000000u;

}  // namespace

// The objects of a block-entry store that have no block of their own; freed places are reused.
struct DbObjectStoreBase::Outside {
  std::vector<DbObject*> objects;
  std::vector<std::uint32_t> freed;
};

int DbObjectStoreBase::growthStep(int capacity) {
  // Small stores grow by their cache's room; from kGeometricFrom on by half their room, so that
  // filling a large store copies its entries a bounded number of times.
  constexpr int kGeometricFrom = 1024;
  const int cache = cacheCapacityFor(capacity);
  return capacity < kGeometricFrom ? cache : std::max(cache, capacity / 2);
}

int DbObjectStoreBase::cacheCapacityFor(int capacity) {
  const float root = std::sqrt(static_cast<float>(capacity));
  return static_cast<int>(1.3 * static_cast<double>(root)) + 4;
}

DbObjectStoreBase::DbObjectStoreBase(int capacity, bool blockEntries) : blocks_(blockEntries) {
  if (capacity < 0) capacity = 0;
  capacity_ = capacity;
  cacheCapacity_ = cacheCapacityFor(capacity);
  if (!blocks_) main_ = dbstoreAlloc(nullptr, capacity_, entryBytes());
  cache_ = dbstoreAlloc(nullptr, cacheCapacity_, entryBytes());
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
  runs_.clear();
  delete outside_;
  main_ = cache_ = nullptr;
  outside_ = nullptr;
  count_ = cacheCount_ = 0;
}

void DbObjectStoreBase::copyFrom(const DbObjectStoreBase& other) {
  // The source merges its cache first; the objects are shared.
  const_cast<DbObjectStoreBase&>(other).flush();
  blocks_ = other.blocks_;
  capacity_ = other.capacity_;
  count_ = other.count_;
  cacheCapacity_ = other.cacheCapacity_;
  cacheCount_ = 0;
  if (other.inRuns()) {
    runs_ = other.runs_;
  } else {
    main_ = dbstoreAlloc(nullptr, capacity_, entryBytes());
    if (count_ > 0) std::memcpy(main_, other.main_, static_cast<std::size_t>(count_) * entryBytes());
  }
  cache_ = dbstoreAlloc(nullptr, cacheCapacity_, entryBytes());
  if (other.outside_) outside_ = new Outside(*other.outside_);
}

DbObject* DbObjectStoreBase::blockEntry(std::uint32_t e) const {
  if (e & kDbstoreOutside) return outside_->objects[e & ~kDbstoreOutside];
  return static_cast<DbObject*>(GTraC::modelindex::blockAt(e));
}

std::size_t DbObjectStoreBase::mainBytes() const {
  return inRuns() ? runs_.heapBytes() : static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(entryBytes());
}

void DbObjectStoreBase::put(int i, DbObject* x) {
  if (!blocks_) {
    static_cast<DbObject**>(cache_)[i] = x;
    return;
  }
  // Only an object that starts its block is named by the block's number.
  std::uint32_t e = GTraC::modelindex::blockNumberOf(x);
  if (e == 0 || GTraC::modelindex::blockAt(e) != static_cast<void*>(x)) {
    if (!outside_) outside_ = new Outside;
    std::uint32_t at = 0;
    if (!outside_->freed.empty()) {
      at = outside_->freed.back();
      outside_->freed.pop_back();
      outside_->objects[at] = x;
    } else {
      if (outside_->objects.size() >= kDbstoreOutside) throw RWxmsg("Out of memory");
      at = static_cast<std::uint32_t>(outside_->objects.size());
      outside_->objects.push_back(x);
    }
    e = kDbstoreOutside | at;
  }
  static_cast<std::uint32_t*>(cache_)[i] = e;
}

void DbObjectStoreBase::dropEntry(int i) {
  if (!blocks_) return;
  const std::uint32_t e =
      main_ ? static_cast<const std::uint32_t*>(main_)[i] : runs_.get(static_cast<std::uint32_t>(i));
  if (!(e & kDbstoreOutside)) return;
  outside_->objects[e & ~kDbstoreOutside] = nullptr;
  outside_->freed.push_back(e & ~kDbstoreOutside);
}

template <class At>
DbObjectStoreBase::SearchResult DbObjectStoreBase::searchBy(const At& at, int first, int last, int id) const {
  if (first > last) return {false, first};
  int guess = first;
  int gid = 0;
  for (;;) {
    const std::int64_t g = static_cast<std::int64_t>(first) + (static_cast<std::int64_t>(id) - at(first)->id());
    if (g > last) {
      // An id above the last one (the common case of a new id) is absent without a search.
      if (id > at(last)->id()) return {false, last + 1};
      guess = first + (last - first) / 2;
    } else if (g < first)
      guess = first;
    else
      guess = static_cast<int>(g);
    gid = at(guess)->id();
    if (id < gid)
      last = guess - 1;
    else
      first = guess + 1;
    if (id == gid || first > last) break;
  }
  if (id == gid) return {true, guess};
  return {false, gid < id ? guess + 1 : guess};
}

DbObjectStoreBase::SearchResult DbObjectStoreBase::search(bool inMain, int first, int last, int id) const {
  if (first > last) return {false, first};
  if (!inMain) return searchBy([this](int i) { return cacheAt(i); }, first, last, id);
  if (inRuns())
    return searchBy([this](int i) { return blockEntry(runs_.get(static_cast<std::uint32_t>(i))); }, first, last, id);
  return searchBy([this](int i) { return mainAt(i); }, first, last, id);
}

void DbObjectStoreBase::insert(DbObject* x) {
  if (cacheCount_ > cacheCapacity_) throw RWxmsg("Cache size error");
  if (count_ + cacheCount_ > capacity_) throw RWxmsg(" DbObjectStoreBase size error");
  if (count_ + cacheCount_ == capacity_) resize(capacity_ + growthStep(capacity_));
  if (cacheCount_ >= cacheCapacity_) mergeCache();
  // Ids mostly arrive ascending: an id above the cache's goes to its end without a search.
  if (cacheCount_ == 0 || x->id() > cacheAt(cacheCount_ - 1)->id()) {
    put(cacheCount_++, x);
    return;
  }
  const SearchResult r = search(false, 0, cacheCount_ - 1, x->id());
  std::memmove(place(cache_, r.slot + 1), place(cache_, r.slot),
               static_cast<std::size_t>(cacheCount_ - r.slot) * entryBytes());
  put(r.slot, x);
  ++cacheCount_;
}

int DbObjectStoreBase::append(DbObject* x) {
  if (x->id() <= maxId()) return 1;
  insert(x);
  return 0;
}

namespace {

// Chunks of a store in runs that a merge or a removal may rebuild; a change further from the end
// gives the store its plain array.
constexpr int kDbstoreRebuildChunks = 8;

}  // namespace

void DbObjectStoreBase::leaveRuns() {
  main_ = dbstoreAlloc(nullptr, capacity_, entryBytes());
  auto* arr = static_cast<std::uint32_t*>(main_);
  for (int i = 0; i < count_; ++i) arr[i] = runs_.get(static_cast<std::uint32_t>(i));
  runs_.clear();
}

bool DbObjectStoreBase::mergeCacheInRuns() {
  const auto* cache = static_cast<const std::uint32_t*>(cache_);
  // A cache wholly above the main array goes to its end as it is.
  if (count_ == 0 || cacheAt(0)->id() > mainAt(count_ - 1)->id()) {
    for (int k = 0; k < cacheCount_; ++k) runs_.push(cache[k]);
    count_ += cacheCount_;
    cacheCount_ = 0;
    return true;
  }
  // The main entries from the first place a cache entry goes are taken out and put back merged
  // with the cache: each cache entry before the main entries of its id and above.
  const int from = search(true, 0, count_ - 1, cacheAt(0)->id()).slot;
  if (count_ - from > kDbstoreRebuildChunks * static_cast<int>(Runs::kChunk)) return false;
  std::vector<std::uint32_t> tail;
  tail.reserve(static_cast<std::size_t>(count_ - from));
  for (int i = from; i < count_; ++i) tail.push_back(runs_.get(static_cast<std::uint32_t>(i)));
  runs_.truncate(static_cast<std::uint32_t>(from));
  std::size_t t = 0;
  for (int k = 0; k < cacheCount_; ++k) {
    const int id = cacheAt(k)->id();
    while (t < tail.size() && blockEntry(tail[t])->id() < id) runs_.push(tail[t++]);
    runs_.push(cache[k]);
  }
  while (t < tail.size()) runs_.push(tail[t++]);
  count_ += cacheCount_;
  cacheCount_ = 0;
  return true;
}

void DbObjectStoreBase::mergeCache() {
  if (inRuns()) {
    if (cacheCount_ == 0 || mergeCacheInRuns()) return;
    leaveRuns();
  }
  const std::size_t bytes = static_cast<std::size_t>(entryBytes());
  // A cache wholly above the main array goes to its end as it is.
  if (cacheCount_ > 0 && (count_ == 0 || cacheAt(0)->id() > mainAt(count_ - 1)->id())) {
    std::memcpy(place(main_, count_), cache_, static_cast<std::size_t>(cacheCount_) * bytes);
    count_ += cacheCount_;
    cacheCount_ = 0;
    return;
  }
  // From the top down, each cache entry goes in place and the main entries above it move up
  // once, within the main array's own room.
  int upper = count_ - 1;
  while (cacheCount_ > 0) {
    const int y = cacheCount_ - 1;
    const SearchResult r = search(true, 0, upper, cacheAt(y)->id());
    const int slot = r.slot;
    std::memmove(place(main_, slot + cacheCount_), place(main_, slot),
                 static_cast<std::size_t>(upper - slot + 1) * bytes);
    std::memcpy(place(main_, slot + cacheCount_ - 1), place(cache_, y), bytes);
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
  if (count_ > n) {
    for (int i = n; i < count_; ++i) dropEntry(i);
    count_ = n;
    if (inRuns()) runs_.truncate(static_cast<std::uint32_t>(n));
  }
  if (count_ == 0 && outside_) {
    delete outside_;
    outside_ = nullptr;
  }
  // An emptied block-entry store keeps runs again.
  if (blocks_ && count_ == 0 && main_) {
    std::free(main_);
    main_ = nullptr;
    runs_.clear();
  }
  capacity_ = n;
  cacheCapacity_ = cacheCapacityFor(n);
  if (!inRuns()) main_ = dbstoreAlloc(main_, capacity_, entryBytes());
  cache_ = dbstoreAlloc(cache_, cacheCapacity_, entryBytes());
}

void DbObjectStoreBase::remove(DbObject* x) {
  mergeCache();
  const SearchResult r = search(true, 0, count_ - 1, x->id());
  if (!r.found) return;
  dropEntry(r.slot);
  if (inRuns()) {
    if (count_ - r.slot <= kDbstoreRebuildChunks * static_cast<int>(Runs::kChunk)) {
      std::vector<std::uint32_t> tail;
      tail.reserve(static_cast<std::size_t>(count_ - r.slot - 1));
      for (int i = r.slot + 1; i < count_; ++i) tail.push_back(runs_.get(static_cast<std::uint32_t>(i)));
      runs_.truncate(static_cast<std::uint32_t>(r.slot));
      for (const std::uint32_t e : tail) runs_.push(e);
      --count_;
      return;
    }
    leaveRuns();
  }
  std::memmove(place(main_, r.slot), place(main_, r.slot + 1),
               static_cast<std::size_t>(count_ - r.slot - 1) * entryBytes());
  --count_;
}

DbObject* DbObjectStoreBase::find(int id) const {
  SearchResult r = search(true, 0, count_ - 1, id);
  if (r.found) return mainAt(r.slot);
  r = search(false, 0, cacheCount_ - 1, id);
  return r.found ? cacheAt(r.slot) : nullptr;
}

int DbObjectStoreBase::indexOf(int id) const {
  const SearchResult r = search(true, 0, count_ - 1, id);
  if (!r.found) return -1;
  int p = r.slot;
  while (p > 0 && mainAt(p - 1)->id() == id) --p;
  return p;
}

int DbObjectStoreBase::maxId() const {
  int result = 0;
  if (count_ > 0 && mainAt(count_ - 1)->id() > 0) result = mainAt(count_ - 1)->id();
  if (cacheCount_ > 0 && cacheAt(cacheCount_ - 1)->id() > result) result = cacheAt(cacheCount_ - 1)->id();
  return result;
}

DbObject* DbObjectStoreBase::baseAt(int i) {
  flush();
  if (i < 0 || i >= count_) return nullptr;
  return mainAt(i);
}

DbObject* DbObjectStoreBase::baseFindRun(int id, int& count, int& position) {
  flush();
  const int p = indexOf(id);
  if (p < 0) {
    count = 0;
    position = -1;
    return nullptr;
  }
  const DbObject* first = mainAt(p);
  int n = 1;
  while (p + n < count_ && mainAt(p + n)->id() == first->id()) ++n;
  count = n;
  position = p;
  return mainAt(p);
}

namespace {

// Sorts entries of type E by their objects' ids; of equal ids, warns of the duplicates.
template <class E, class Get>
void dbstoreSortEntries(E* first, int count, Get get) {
  // Ids strictly ascending already (the common case): nothing to sort and no duplicate to report.
  if (std::adjacent_find(first, first + count, [&get](E a, E b) { return get(a)->id() >= get(b)->id(); }) ==
      first + count)
    return;
  std::sort(first, first + count, [&get](E a, E b) {
    const DbObject* x = get(a);
    const DbObject* y = get(b);
    if (x != y && x->id() == y->id()) std::printf("Warning - duplicates found in DbOjectStore!!!\n");
    return x->id() < y->id();
  });
}

}  // namespace

void DbObjectStoreBase::baseSort() {
  flush();
  if (inRuns()) {
    bool ascending = true;
    for (int i = 1; i < count_ && ascending; ++i) ascending = mainAt(i - 1)->id() < mainAt(i)->id();
    if (ascending) return;
    leaveRuns();
  }
  if (blocks_)
    dbstoreSortEntries(static_cast<std::uint32_t*>(main_), count_, [this](std::uint32_t e) { return blockEntry(e); });
  else
    dbstoreSortEntries(static_cast<DbObject**>(main_), count_, [](DbObject* p) { return p; });
}
