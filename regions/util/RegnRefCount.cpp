// Reference counting and region entity lists.
#include "regions/util/RegnRefCount.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "regions/util/RegnException.h"
#include "regions/util/RegnUtilities.h"

namespace {

// Lets copies of an entity list share the same arrays through a separately allocated counter, and
// reads edge entries from a surface's database record. Constructing or copying a list takes a
// reference, and its destructor gives it back; the last one out releases the arrays and deletes
// the counter. A paired list filters and sorts the entities of one type, and an entity list can be
// built from it by spreading the pairs over three arrays.
struct RegnIdPair {
  int id;
  int subId;
};

}  // namespace

RegnRefCount::RegnRefCount() { addRef(); }

RegnRefCount::RegnRefCount(const RegnRefCount& other) : counter_(other.counter_) { addRef(); }

RegnRefCount& RegnRefCount::operator=(const RegnRefCount& other) {
  // Objects with the same counter already share their data, so there is nothing to give back or
  // take.
  if (this != &other && counter_ != other.counter_) {
    removeRef();
    counter_ = other.counter_;
    addRef();
  }
  return *this;
}

// The reference is not dropped here, since the derived part is already gone and its release could
// not be reached. Each derived destructor calls removeRef itself.
RegnRefCount::~RegnRefCount() = default;

void RegnRefCount::addRef() {
  if (!counter_) {
    counter_ = new (std::nothrow) int(0);
    if (!counter_) throw RegnMemAllocExcept(4, 67001003);
  }
  ++*counter_;
}

void RegnRefCount::removeRef() {
  if (!counter_) return;
  // With two sharers, the first call brings 2 to 1 and leaves the arrays alone, and the second
  // frees them. An object must give back its reference once only, as its counter pointer is
  // cleared just for the last one.
  if (--*counter_ == 0) {
    release();
    delete counter_;
    counter_ = nullptr;
  }
}

int RegnRefCount::refCount() const { return counter_ ? *counter_ : 0; }

RegnEntityList::RegnEntityList() = default;

RegnEntityList::RegnEntityList(const RegnEntityList& other)
    : RegnRefCount(other),
      count_(other.count_),
      types_(other.types_),
      ids_(other.ids_),
      subIds_(other.subIds_),
      filterMode_(other.filterMode_),
      borrowed_(other.borrowed_),
      filterArgument_(other.filterArgument_) {}

RegnEntityList& RegnEntityList::operator=(const RegnEntityList& other) {
  if (this == &other || sharesCounterWith(other)) return *this;
  // This must come before the fields are copied: dropping the old reference may release the
  // arrays, and release works on the fields as they are at that moment.
  RegnRefCount::operator=(other);
  count_ = other.count_;
  types_ = other.types_;
  ids_ = other.ids_;
  subIds_ = other.subIds_;
  filterMode_ = other.filterMode_;
  borrowed_ = other.borrowed_;
  filterArgument_ = other.filterArgument_;
  return *this;
}

RegnEntityList::RegnEntityList(const RegnPairedEntityList& pairs, int borrowed) : borrowed_(borrowed) {
  try {
    release();
    const int n = pairs.getCount();
    if (n == 0) return;
    allocate(n);
    const int* p = pairs.getPairs();
    for (int i = 0; i < n; ++i) {
      types_[i] = pairs.getType();
      ids_[i] = p[2 * i];
      subIds_[i] = p[2 * i + 1];
    }
    count_ = n;
  } catch (...) {
    // The destructor does not run when a constructor throws, so the reference is dropped here.
    // Clearing the borrowed flag first makes release free the arrays already allocated.
    borrowed_ = 0;
    removeRef();
    throw;
  }
}

RegnEntityList::~RegnEntityList() { removeRef(); }

void RegnEntityList::allocate(int n) {
  types_ = RegnAllocIntArray(n, 1);
  ids_ = RegnAllocIntArray(n, 1);
  subIds_ = RegnAllocIntArray(n, 1);
}

void RegnEntityList::release() {
  count_ = 0;
  // Borrowed arrays are not freed here, only forgotten.
  if (borrowed_) {
    types_ = ids_ = subIds_ = nullptr;
    return;
  }
  RegnFreeArray(&types_);
  RegnFreeArray(&ids_);
  RegnFreeArray(&subIds_);
}

RegnPairedEntityList::RegnPairedEntityList() = default;

RegnPairedEntityList::RegnPairedEntityList(int entityType, int count, const int* types, const int* ids,
                                           const int* subIds)
    : type_(entityType) {
  if (count <= 0) return;
  int* pairs = nullptr;
  try {
    // Room for all entities is taken before filtering, so the loop needs no bounds check.
    pairs = RegnAllocIntArray(2 * count, 0);
  } catch (...) {
    removeRef();
    throw;
  }
  int n = 0;
  for (int i = 0; i < count; ++i) {
    // For type 146, types {146, 3, 146}, ids {9, 5, 2} and sub-ids {1, 0, 4} give the pairs (9, 1)
    // and (2, 4), which the sort turns into (2, 4), (9, 1).
    if (types[i] != entityType) continue;
    pairs[2 * n] = ids[i];
    pairs[2 * n + 1] = subIds[i];
    ++n;
  }
  if (n == 0) {
    RegnFreeArray(&pairs);
    return;
  }
  if (n > 1) {
    // The flat array is sorted as records, so RegnIdPair must remain exactly two ints.
    RegnIdPair* records = reinterpret_cast<RegnIdPair*>(pairs);
    std::sort(records, records + n,
              [](const RegnIdPair& a, const RegnIdPair& b) { return a.id != b.id ? a.id < b.id : a.subId < b.subId; });
  }
  count_ = n;
  pairs_ = pairs;
}

RegnPairedEntityList::RegnPairedEntityList(const RegnPairedEntityList& other)
    : RegnRefCount(other), type_(other.type_), count_(other.count_), pairs_(other.pairs_) {}

RegnPairedEntityList& RegnPairedEntityList::operator=(const RegnPairedEntityList& other) {
  if (this == &other || sharesCounterWith(other)) return *this;
  // As in RegnEntityList, the old pairs are let go before the fields are overwritten.
  RegnRefCount::operator=(other);
  type_ = other.type_;
  count_ = other.count_;
  pairs_ = other.pairs_;
  return *this;
}

RegnPairedEntityList::~RegnPairedEntityList() { removeRef(); }

void RegnPairedEntityList::release() {
  count_ = 0;
  RegnFreeArray(&pairs_);
}

namespace {

// The three-word entry of a surface's edge, or the status of the lookup.
int regnSurfaceEdgeEntry(int surfaceId, int edgeNumber, const int32_t** entry) {
  const char* record = nullptr;
  void* address = nullptr;
  if (int st = mDbGetSurfaceReadKeyId(surfaceId, &address)) return st;
  record = static_cast<const char*>(address);
  RecordKey key;
  std::memcpy(&key, record + DB_SURFACE_CURVES_KEY, sizeof key);
  const int32_t* table = nullptr;
  // Edge numbers start at 1 and an entry has three words: edge 4 asks for 12 words and its entry
  // starts at word 9. The 64-bit product cannot overflow for large edge numbers.
  if (int st = dbRecordRead(key, edgeNumber < 1 ? -1 : std::int64_t{3} * edgeNumber, &table)) return st;
  *entry = table + 3 * (edgeNumber - 1);
  return 0;
}

}  // namespace

int RegnGetGeomEntityAttr(int surfaceId, int edgeNumber, int* curveId) {
  const int32_t* entry = nullptr;
  if (int st = regnSurfaceEdgeEntry(surfaceId, edgeNumber, &entry)) return st;
  *curveId = entry[0];
  return 0;
}

int RegnGetGeomEntityItem(int surfaceId, int edgeNumber, int* first, int* third, int* second) {
  const int32_t* entry = nullptr;
  if (int st = regnSurfaceEdgeEntry(surfaceId, edgeNumber, &entry)) return st;
  // The outputs are optional, and their order in the parameter list differs from the entry: third
  // comes before second. On a failed lookup none is written.
  if (first) *first = entry[0];
  if (third) *third = entry[2];
  if (second) *second = entry[1];
  return 0;
}
