// Relations: compare functions by key type, method slots, generic row
// operations, walks and the id and label conventions.
#include "db/util/dbrel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "db/util/dbheap.h"
#include "db/util/dbrelprocs.h"
#include "db/util/dbresdisp.h"

// Stands in for a method that a relation does not supply. It returns 0, so callers can call
// through the slot without a null test and go on.
int DbRelNoOp(RecordKey*) { return 0; }
int DbRelNoHook(void*) { return 0; }

namespace {

// ---- compare functions ---------------------------------------------------------

int relCompareInts(const void* probe, const void* stored, int n) {
  // Keys are plain bytes that may not be aligned, so the words are copied before use. The arrays
  // hold four words, so n must not exceed 4.
  int32_t a[4], b[4];
  std::memcpy(a, probe, 4 * n);
  std::memcpy(b, stored, 4 * n);
  // Words are compared as signed numbers from left to right, and the first difference decides: (5,
  // 9) against (5, 10) gives -1. A subtraction could overflow for values far apart.
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}
int relCompare1(const void* p, const void* s) { return relCompareInts(p, s, 1); }
int relCompare2(const void* p, const void* s) { return relCompareInts(p, s, 2); }
int relCompare3(const void* p, const void* s) { return relCompareInts(p, s, 3); }
int relCompare4(const void* p, const void* s) { return relCompareInts(p, s, 4); }
// The key is a 4-byte float followed by an integer. The integer decides between entries whose real
// values are equal.
int relCompareRealInt(const void* p, const void* s) {
  float a, b;
  std::memcpy(&a, p, 4);
  std::memcpy(&b, s, 4);
  if (a < b) return -1;
  if (a > b) return 1;
  return relCompareInts(static_cast<const char*>(p) + 4, static_cast<const char*>(s) + 4, 1);
}
// Both texts must be terminated. The order is by byte value, so it is case sensitive.
int relCompareText(const void* p, const void* s) {
  return std::strcmp(static_cast<const char*>(p), static_cast<const char*>(s));
}

// Indexed directly by the key type number, with DB_KEY_TEXT as the last slot. The order of the
// entries must follow the key type constants.
const BTreeCompare relCompareByType[] = {relCompare1, relCompare2,       relCompare3,
                                         relCompare4, relCompareRealInt, relCompareText};

// ---- methods -----------------------------------------------------------------

int relNoAllocate(int32_t, RecordKey*) { return 0; }

// An allocate method is not told which relation it serves, so one function is generated per
// relation with the number built in. Passing 0 bytes selects the relation's own record size.
template <int R>
int relDefaultAllocate(int32_t, RecordKey* key) {
  return dbAllocRecord(R, key, nullptr, 0);
}

template <int... R>
struct RelDefaultAllocators {
  static constexpr RelAllocateMethod table[] = {relDefaultAllocate<R>...};
};
// Counts N down and puts each number in front of the list: <3> becomes <2, 2>, then <1, 1, 2>,
// then <0, 0, 1, 2>, whose table holds the allocators for 0, 1 and 2. Slot r therefore allocates
// for relation r.
template <int N, int... R>
struct RelMakeAllocators : RelMakeAllocators<N - 1, N - 1, R...> {};
template <int... R>
struct RelMakeAllocators<0, R...> : RelDefaultAllocators<R...> {};

RelationMethods relDefaultMethods(int relation) {
  RelationMethods m;
  // The embeddings relation gets an allocator that reports success and leaves the key untouched.
  // The relation number must be in range here, since the table is indexed without a test.
  m.allocate = relation == DB_REL_EMBEDDINGS ? relNoAllocate : RelMakeAllocators<DB_RELATION_COUNT>::table[relation];
  m.insert = m.remove = m.release = DbRelNoOp;
  m.afterInsert = m.beforeInsert = m.afterDelete = m.beforeDelete = DbRelNoHook;
  m.reserved8 = m.reserved9 = DbRelNoHook;
  return m;
}

RelationMethods relMethods[DB_RELATION_COUNT];
bool relMethodsReady = false;

// Fills the method table on first use. Every function that reads or changes a slot goes through
// here first, so a later fill cannot overwrite methods that were already set.
void relEnsureMethods() {
  if (relMethodsReady) return;
  relMethodsReady = true;
  for (int r = 0; r < DB_RELATION_COUNT; ++r) relMethods[r] = relDefaultMethods(r);
}

// ---- rows ----------------------------------------------------------------------

bool relFieldStored(const KeyField& f) { return f.size > 0; }

// Key of index `ix` assembled from a record; non-stored fields take `loose`.
void relKeyFromRecord(const BTreeIndex& ix, const char* record, int32_t loose, unsigned char* key) {
  // The key is zeroed first, so the bytes after a short text are the same each time and an unused
  // part never carries old stack contents.
  std::memset(key, 0, static_cast<size_t>(ix.keyLength));
  // Field c starts at byte 4 * c. With a stored integer at offset 8 followed by a non-stored field
  // and loose 7, the key becomes the word at record + 8 and then 7. Fields that would run past the
  // key length are left out.
  for (int c = 0; c < ix.keyFieldCount && c < 6; ++c) {
    const KeyField& f = ix.keyFields[c];
    if (!relFieldStored(f)) {
      if (4 * c + 4 <= ix.keyLength) std::memcpy(key + 4 * c, &loose, 4);
    } else if (f.size == 4) {
      if (4 * c + 4 <= ix.keyLength) std::memcpy(key + 4 * c, record + f.offset, 4);
    } else {
      // A text takes all the room left in the key: with key length 24 and c = 1 that is 20 bytes.
      // It is read up to its terminator or the field size, whichever comes first.
      const int32_t room = ix.keyLength - 4 * c;
      const int32_t n = static_cast<int32_t>(strnlen(record + f.offset, static_cast<size_t>(f.size)));
      if (room > 0) std::memcpy(key + 4 * c, record + f.offset, static_cast<size_t>(n < room ? n : room));
    }
  }
}

// Value of the last non-stored field of an index, taken from a key.
int32_t relLooseValue(const BTreeIndex& ix, const void* key) {
  // With several non-stored fields the last one wins, and with none the result is 0.
  // relDeleteRecord() uses the value to rebuild the keys of the relation's other indexes.
  int32_t v = 0;
  for (int c = 0; c < ix.keyFieldCount && c < 6; ++c)
    if (!relFieldStored(ix.keyFields[c]) && 4 * c + 4 <= ix.keyLength)
      std::memcpy(&v, static_cast<const char*>(key) + 4 * c, 4);
  return v;
}

// Bytes of a relation's record a row delete reads: up to the end of its last stored key field, and
// at least `extra`.
int32_t relFieldBytes(const Relation* rel, int32_t extra) {
  // The sum of offset and size is made in 64 bits so that it cannot overflow, and is clamped on
  // return. A last field at offset 12 with size 4 gives 16.
  std::int64_t bytes = extra;
  for (int i = 0; i < rel->indexCount; ++i) {
    const BTreeIndex& ix = rel->index[i];
    for (int c = 0; c < ix.keyFieldCount && c < 6; ++c)
      if (relFieldStored(ix.keyFields[c]))
        bytes = std::max<std::int64_t>(bytes, std::int64_t{ix.keyFields[c].offset} + ix.keyFields[c].size);
  }
  return static_cast<int32_t>(std::min<std::int64_t>(bytes, INT32_MAX));
}

// The record a row delete reads, at a key an index gave: its heap block checked against its page to
// hold the fields the delete reads (`extra` bytes at least). A key of page -1 is an address of
// its own.
int relRecordForDelete(int relation, RecordKey recordKey, int32_t extra, char** record) {
  *record = nullptr;
  if (recordKey.page == -1) return dbAddressForRead(recordKey, record);
  // The delete hooks of the result-display relations read the record's table id.
  if (relation >= DB_REL_GRAPHICS_ELEM_SCALAR && relation <= DB_REL_GRAPHICS_VECTOR)
    extra = std::max(extra, DB_RESDISP_ID_OFFSET + 4);
  int32_t bytes = 0;
  return dbBlockSpan(recordKey, relFieldBytes(dbRel(relation), extra), 0, record, &bytes);
}

// Steps 2 to 5 of a row delete, for the record named by `recordKey`.
int relDeleteRecord(int relation, int index, const void* key, RecordKey recordKey, int strict) {
  Relation* rel = dbRel(relation);
  char* record = nullptr;
  if (int st = relRecordForDelete(relation, recordKey, 0, &record)) return st;
  const RelationMethods* m = dbRelMethods(relation);
  // Both delete hooks run before any index entry goes, while the record can still be read. A
  // nonzero result from either stops the delete with the row intact.
  if (int st = m->beforeDelete(record)) return st;
  if (int st = m->afterDelete(record)) return st;
  // A non-stored field is not in the record, so its value comes from the key the caller found the
  // row by. The same value then serves all indexes of the relation.
  const int32_t loose = relLooseValue(rel->index[index], key);
  unsigned char buffer[DB_REL_WALK_MAX_KEY];
  for (int i = 0; i < rel->indexCount; ++i) {
    BTreeIndex& ix = rel->index[i];
    if (ix.keyLength > DB_REL_WALK_MAX_KEY) return DB_STS_REL_BAD_ARGUMENT;
    relKeyFromRecord(ix, record, loose, buffer);
    int st = bTreeDelete(&ix, buffer);
    // A strict delete stops at the first index that fails. A lenient one carries on, so a row with
    // a missing entry can still be removed.
    if (st && strict) return st;
  }
  --rel->recordCount;
  // The record is freed last, because the key for each index is assembled from its fields.
  return dbFree(DB_HEAP_ENTITY, recordKey);
}

// Relations of indexes only (no record size) keep no record behind their
// entries: a row is its keys.
bool relKeysOnly(const Relation* rel, const BTreeIndex& ix) {
  // The data of such an index is too short to hold a RecordKey, so there is nothing to follow from
  // the entry.
  return rel->recordSize == 0 && ix.dataLength < static_cast<int32_t>(sizeof(RecordKey));
}

int relDeleteKeysOnly(Relation* rel, BTreeIndex& ix, const void* key) {
  // The count goes down only after the entry is really gone, so a key that is not found leaves it
  // correct.
  if (int st = bTreeDelete(&ix, key)) return st;
  --rel->recordCount;
  return 0;
}

bool relIndexValid(int relation, int index) {
  Relation* rel = dbRel(relation);
  // The key length is part of the test because callers read keys into buffers of
  // DB_REL_WALK_MAX_KEY bytes.
  return rel && index >= 0 && index < rel->indexCount && rel->index[index].keyLength <= DB_REL_WALK_MAX_KEY;
}

// Copies the position that the page store keeps as its current one. It must be called right after
// the search or first-entry call it belongs to, before another index operation moves it.
int relCurrentStorePosition(const BTreeIndex& ix, BTreePosition* pos) {
  const BTreePageStore* store = bTreeGetPageStore(ix.pageStore);
  if (!store) return DB_STS_REL_BAD_ARGUMENT;
  *pos = *store->currentPosition();
  return 0;
}

int relIdIndex(int relation) { return dbRelIndexNumber(relation, "id"); }
int relLabelIndex(int relation) { return dbRelIndexNumber(relation, "label"); }

int relLastKeyWord(int relation, int index, int32_t* value) {
  Relation* rel = dbRel(relation);
  unsigned char key[DB_REL_WALK_MAX_KEY];
  // The index is sorted, so the first word of its last key is the highest value. An empty index
  // gives 0, and so does a last value below 0, since negative marks an unknown value in highestId
  // and highestLabel.
  int st = bTreeLast(&rel->index[index], key, nullptr);
  if (st == DB_STS_REL_NO_RECORD) {
    *value = 0;
    return 0;
  }
  if (st) return st;
  std::memcpy(value, key, 4);
  if (*value < 0) *value = 0;
  return 0;
}

}  // namespace

// ---- table helpers ----------------------------------------------------------------

BTreeCompare dbRelCompareForKeyType(int32_t keyType) {
  if (keyType < 0 || keyType > DB_KEY_TEXT) return nullptr;
  return relCompareByType[keyType];
}

Relation* dbRel(int relation) {
  // An unknown relation gives null, and the functions that take a relation number from callers
  // turn that into DB_STS_REL_BAD_ARGUMENT.
  if (relation < 0 || relation >= DB_RELATION_COUNT) return nullptr;
  return &dbRelTable()[relation];
}

void dbRelBindCompareFunctions() {
  for (int r = 0; r < DB_RELATION_COUNT; ++r) {
    Relation* rel = dbRel(r);
    // Slots beyond the index count are cleared, and a key type outside the table also leaves a
    // null compare function.
    for (int i = 0; i < DB_RELATION_MAX_INDEXES; ++i)
      rel->index[i].compare = i < rel->indexCount ? dbRelCompareForKeyType(rel->index[i].keyType) : nullptr;
  }
}

int dbRelIndexNumber(int relation, const char* indexName) {
  Relation* rel = dbRel(relation);
  if (!rel || !indexName) return -1;
  // Names are compared over the full width of the name field, so a name that fills it needs no
  // terminator. -1 means that the relation has no such index.
  for (int i = 0; i < rel->indexCount && i < DB_RELATION_MAX_INDEXES; ++i)
    if (std::strncmp(rel->index[i].name, indexName, sizeof rel->index[i].name) == 0) return i;
  return -1;
}

const RelationMethods* dbRelMethods(int relation) {
  if (relation < 0 || relation >= DB_RELATION_COUNT) return nullptr;
  relEnsureMethods();
  return &relMethods[relation];
}

// A null member selects the default for that slot.
void dbRelSetMethods(int relation, const RelationMethods& methods) {
  if (relation < 0 || relation >= DB_RELATION_COUNT) return;
  relEnsureMethods();
  // Starts from the defaults, not from the methods now in force. A caller that sets only
  // beforeDelete therefore drops an insert hook set earlier, and must pass all its methods in one
  // call.
  RelationMethods m = relDefaultMethods(relation);
  if (methods.allocate) m.allocate = methods.allocate;
  if (methods.insert) m.insert = methods.insert;
  if (methods.remove) m.remove = methods.remove;
  if (methods.release) m.release = methods.release;
  if (methods.afterInsert) m.afterInsert = methods.afterInsert;
  if (methods.beforeInsert) m.beforeInsert = methods.beforeInsert;
  if (methods.afterDelete) m.afterDelete = methods.afterDelete;
  if (methods.beforeDelete) m.beforeDelete = methods.beforeDelete;
  if (methods.reserved8) m.reserved8 = methods.reserved8;
  if (methods.reserved9) m.reserved9 = methods.reserved9;
  relMethods[relation] = m;
}

void dbRelResetMethods() {
  // Clearing the flag makes the next line rebuild the whole table, which discards the methods set
  // for all relations.
  relMethodsReady = false;
  relEnsureMethods();
}

// ---- generic row operations -----------------------------------------------------------

int dbAllocRecord(int relation, RecordKey* key, void** address, int32_t bytes) {
  Relation* rel = dbRel(relation);
  if (!rel || !key) return DB_STS_REL_BAD_ARGUMENT;
  // A size of 0 means the relation's fixed record size. Relations with records of varying length
  // pass their own.
  const int32_t size = bytes ? bytes : rel->recordSize;
  RecordKey k{0, 0};
  if (int st = dbMalloc(DB_HEAP_ENTITY, size, &k)) return st;
  char* a = nullptr;
  if (int st = dbAddressForWrite(k, &a)) return st;
  // The record starts as zeros, so fields that are not filled later read as 0 and short texts are
  // terminated.
  if (size > 0) std::memset(a, 0, static_cast<size_t>(size));
  *key = k;
  if (address) *address = a;
  return 0;
}

// Takes one key per index, in index order. It allocates the record, copies the stored key fields
// into it, runs the hooks and then enters the keys. On success the address is that of the record,
// or null for a row of keys only.
int dbRelInsertRow(int relation, const void* const* keys, void** address, int32_t bytes) {
  Relation* rel = dbRel(relation);
  if (!rel || !keys) return DB_STS_REL_BAD_ARGUMENT;
  RecordKey recordKey{0, 0};
  char* record = nullptr;
  // A relation without a record size still gets a record when the caller asks for bytes. Otherwise
  // record stays null, and the insert hooks are called with that null.
  const bool keysOnly = rel->recordSize == 0 && bytes == 0;
  if (!keysOnly) {
    if (int st = dbAllocRecord(relation, &recordKey, reinterpret_cast<void**>(&record), bytes)) return st;
  }
  for (int i = 0; i < rel->indexCount && record; ++i) {
    const BTreeIndex& ix = rel->index[i];
    const char* key = static_cast<const char*>(keys[i]);
    for (int c = 0; c < ix.keyFieldCount && c < 6; ++c) {
      const KeyField& f = ix.keyFields[c];
      // Non-stored fields exist in the keys only, so there is no place in the record to copy them
      // to.
      if (f.size <= 0) continue;
      if (f.size == 4) {
        std::memcpy(record + f.offset, key + 4 * c, 4);
      } else {
        const int32_t room = ix.keyLength - 4 * c;
        // A text is limited by both the record field and the rest of the key: with field size 40
        // and 20 bytes of key left, at most 20 are read. No terminator is copied, since the record
        // is already zero.
        const int32_t limit = f.size < room ? f.size : room;
        const size_t n = limit > 0 ? strnlen(key + 4 * c, static_cast<size_t>(limit)) : 0;
        std::memcpy(record + f.offset, key + 4 * c, n);
      }
    }
  }
  const RelationMethods* m = dbRelMethods(relation);
  // Both hooks run before the first index entry is made. They see the key fields filled in, but
  // the row cannot yet be found through an index.
  if (int st = m->beforeInsert(record)) return st;
  if (int st = m->afterInsert(record)) return st;
  // The entry data starts with the record key and is zero after it. An index whose data is longer
  // than the key therefore stores zeros in the remaining bytes, up to 32.
  unsigned char data[32] = {};
  std::memcpy(data, &recordKey, sizeof recordKey);
  for (int i = 0; i < rel->indexCount; ++i) {
    if (rel->index[i].dataLength > static_cast<int32_t>(sizeof data)) return DB_STS_REL_BAD_ARGUMENT;
    if (int st = bTreeInsert(&rel->index[i], keys[i], data)) return st;
  }
  ++rel->recordCount;
  if (address) *address = record;
  return 0;
}

// Looks the row up through one index and removes it from all of them. The key must be complete,
// because it is fetched exactly.
int dbRelDeleteRow(int relation, int index, const void* key, int strict) {
  if (!relIndexValid(relation, index) || !key) return DB_STS_REL_BAD_ARGUMENT;
  Relation* rel = dbRel(relation);
  if (relKeysOnly(rel, rel->index[index])) return relDeleteKeysOnly(rel, rel->index[index], key);
  unsigned char data[32];
  // The entry must be long enough to hold a RecordKey and short enough for the local buffer, or
  // the fetch would write past its end.
  if (rel->index[index].dataLength < static_cast<int32_t>(sizeof(RecordKey)) ||
      rel->index[index].dataLength > static_cast<int32_t>(sizeof data))
    return DB_STS_REL_BAD_ARGUMENT;
  if (int st = bTreeFetch(&rel->index[index], key, data)) return st;
  RecordKey recordKey;
  std::memcpy(&recordKey, data, sizeof recordKey);
  return relDeleteRecord(relation, index, key, recordKey, strict);
}

int dbRelDeleteRowStrict(int relation, int index, const void* key) { return dbRelDeleteRow(relation, index, key, 1); }
int dbRelDeleteRowLenient(int relation, int index, const void* key) { return dbRelDeleteRow(relation, index, key, 0); }

// Deletes the rows whose key starts with the first count words of values. The whole of values is
// the search key, so it must be as long as the index key, with the lowest wanted values after the
// prefix.
int dbRelDeleteRowsWorker(int relation, int index, int count, const void* values, int strict) {
  if (!relIndexValid(relation, index) || !values || count < 0) return DB_STS_REL_BAD_ARGUMENT;
  Relation* rel = dbRel(relation);
  BTreeIndex& ix = rel->index[index];
  const bool keysOnly = relKeysOnly(rel, ix);
  if (4 * count > ix.keyLength || (!keysOnly && ix.dataLength < static_cast<int32_t>(sizeof(RecordKey))) ||
      ix.dataLength > 32)
    return DB_STS_REL_BAD_ARGUMENT;
  unsigned char found[DB_REL_WALK_MAX_KEY];
  unsigned char data[32];
  for (;;) {
    // Each pass searches afresh, because the delete has changed the tree. With the prefix 7, the
    // entries (7, 1) and (7, 4) are deleted in turn, and finding (8, 0) ends the loop.
    if (bTreeSearch(&ix, BTREE_SEARCH_AT_ABOVE, values, found, data) != 0) return 0;
    if (std::memcmp(found, values, static_cast<size_t>(4 * count)) != 0) return 0;
    if (keysOnly) {
      int st = relDeleteKeysOnly(rel, ix, found);
      if (st && strict) return st;
      // A lenient delete stops here instead of going on. The entry is still in the index, so the
      // next search would find it again without end.
      if (st) return 0;
      continue;
    }
    RecordKey recordKey;
    std::memcpy(&recordKey, data, sizeof recordKey);
    if (int st = relDeleteRecord(relation, index, found, recordKey, strict)) return st;
  }
}

int dbRelDeleteRowsStrict(int relation, int index, int count, const void* values) {
  return dbRelDeleteRowsWorker(relation, index, count, values, 1);
}
int dbRelDeleteRowsLenient(int relation, int index, int count, const void* values) {
  return dbRelDeleteRowsWorker(relation, index, count, values, 0);
}

// Deletes the rows with the given key prefix whose record also matches all filters. Each filter
// compares one 32-bit word at its offset, and without filters all rows found are deleted.
int dbRelDeleteRowsWhere(int relation, int index, int count, const int32_t* values, int filterCount,
                         const int32_t* filterValues, const int32_t* filterOffsets) {
  if (!relIndexValid(relation, index) || !values || count < 0 || filterCount < 0 ||
      (filterCount > 0 && (!filterValues || !filterOffsets)))
    return DB_STS_REL_BAD_ARGUMENT;
  BTreeIndex& ix = dbRel(relation)->index[index];
  constexpr int kProbeWords = 128;
  const int words = ix.keyLength / 4;
  if (count > words || words > kProbeWords || ix.dataLength < static_cast<int32_t>(sizeof(RecordKey)) ||
      ix.dataLength > 32)
    return DB_STS_REL_BAD_ARGUMENT;
  // The prefix, then a 0 field, then the lowest values of the rest.
  int32_t probe[kProbeWords] = {};
  for (int i = 0; i < count; ++i) probe[i] = values[i];
  // With one prefix word 7 and three key words the probe is 7, 0, INT32_MIN. The search for
  // entries above it starts at second fields of 0, so rows with a negative second field are not
  // visited.
  for (int i = count + 1; i < words; ++i) probe[i] = INT32_MIN;
  unsigned char data[32];
  // The filters read these many bytes of each record.
  int32_t filterBytes = 0;
  for (int f = 0; f < filterCount; ++f) {
    // The upper limit keeps offset + 4 within 32 bits. The largest sum is then checked against the
    // heap block before a filter reads the record.
    if (filterOffsets[f] < 0 || filterOffsets[f] > INT32_MAX - 4) return DB_STS_REL_BAD_ARGUMENT;
    filterBytes = std::max(filterBytes, filterOffsets[f] + 4);
  }
  for (;;) {
    int32_t found[kProbeWords] = {};
    if (bTreeSearch(&ix, BTREE_SEARCH_ABOVE, probe, found, data) != 0) return 0;
    if (std::memcmp(found, values, static_cast<size_t>(4 * count)) != 0) return 0;
    // The key just found becomes the next probe. The search is strictly above it, so a row that
    // fails the filters is passed over, and a deleted one needs no saved position.
    std::memcpy(probe, found, static_cast<size_t>(ix.keyLength));
    RecordKey recordKey;
    std::memcpy(&recordKey, data, sizeof recordKey);
    char* record = nullptr;
    if (int st = relRecordForDelete(relation, recordKey, filterBytes, &record)) return st;
    bool match = true;
    for (int f = 0; f < filterCount && match; ++f) {
      int32_t v;
      std::memcpy(&v, record + filterOffsets[f], 4);
      match = v == filterValues[f];
    }
    if (!match) continue;
    if (int st = relDeleteRecord(relation, index, found, recordKey, 1)) return st;
  }
}

// ---- walks -------------------------------------------------------------------------

int dbRelWalkFirst(DbRelWalk* walk, int relation, int index, int count, const void* probe, void* keyOut,
                   void* dataOut) {
  if (!walk || !relIndexValid(relation, index) || count < 0 || (count > 0 && !probe)) return DB_STS_REL_BAD_ARGUMENT;
  BTreeIndex& ix = dbRel(relation)->index[index];
  if (4 * count > ix.keyLength) return DB_STS_REL_BAD_ARGUMENT;
  walk->relation = relation;
  walk->index = index;
  // Page -1 marks a walk without a position. If the search below fails, dbRelWalkNext() then
  // reports no record instead of reading from an old place.
  walk->position = {-1, 0};
  walk->count = count;
  std::memset(walk->probe, 0, sizeof walk->probe);
  if (count > 0) std::memcpy(walk->probe, probe, static_cast<size_t>(4 * count));
  unsigned char key[DB_REL_WALK_MAX_KEY];
  int st;
  if (count == 0) {
    st = bTreeFirst(&ix, key, dataOut);
  } else {
    // The probe's remaining fields are 0.
    st = bTreeSearch(&ix, BTREE_SEARCH_AT_ABOVE, walk->probe, key, dataOut);
  }
  if (st) return st;
  if (int s = relCurrentStorePosition(ix, &walk->position)) return s;
  // The entry found may lie beyond the prefix: a probe of 7 can land on 8. dataOut is already
  // written by then, so its contents count only when the result is 0. With count 0 nothing is
  // compared and any entry fits.
  if (std::memcmp(key, walk->probe, static_cast<size_t>(4 * count)) != 0) return DB_STS_REL_NO_RECORD;
  if (keyOut) std::memcpy(keyOut, key, static_cast<size_t>(ix.keyLength));
  return 0;
}

int dbRelWalkNext(DbRelWalk* walk, void* keyOut, void* dataOut) {
  if (!walk || !relIndexValid(walk->relation, walk->index)) return DB_STS_REL_BAD_ARGUMENT;
  if (walk->position.page == -1) return DB_STS_REL_NO_RECORD;
  BTreeIndex& ix = dbRel(walk->relation)->index[walk->index];
  unsigned char key[DB_REL_WALK_MAX_KEY];
  // The data goes through a local buffer, so at the end of the walk the caller's keyOut and
  // dataOut still hold the last matching entry.
  unsigned char data[32];
  if (ix.dataLength > static_cast<int32_t>(sizeof data)) return DB_STS_REL_BAD_ARGUMENT;
  if (int st = bTreeNext(&ix, &walk->position, key, data)) return st;
  if (std::memcmp(key, walk->probe, static_cast<size_t>(4 * walk->count)) != 0) return DB_STS_REL_NO_RECORD;
  if (keyOut) std::memcpy(keyOut, key, static_cast<size_t>(ix.keyLength));
  if (dataOut) std::memcpy(dataOut, data, static_cast<size_t>(ix.dataLength));
  return 0;
}

// ---- id and label conventions ---------------------------------------------------------

int dbRelHighestId(int relation, int32_t* id) {
  Relation* rel = dbRel(relation);
  const int ix = relIdIndex(relation);
  if (!rel || ix < 0 || !id) return DB_STS_REL_BAD_ARGUMENT;
  // A negative value means not known yet. It is then read from the end of the id index and kept,
  // so later calls do not search.
  if (rel->highestId < 0) {
    int32_t v = 0;
    if (int st = relLastKeyWord(relation, ix, &v)) return st;
    rel->highestId = v;
  }
  *id = rel->highestId;
  return 0;
}

int dbRelHighestLabel(int relation, int32_t* label) {
  Relation* rel = dbRel(relation);
  const int ix = relLabelIndex(relation);
  if (!rel || ix < 0 || !label) return DB_STS_REL_BAD_ARGUMENT;
  // Works as for ids: the label index has the label as its first key word, so its last key holds
  // the highest one.
  if (rel->highestLabel < 0) {
    int32_t v = 0;
    if (int st = relLastKeyWord(relation, ix, &v)) return st;
    rel->highestLabel = v;
  }
  *label = rel->highestLabel;
  return 0;
}

// Gives the record the next id, and a label if it has none. With highest id 41 and label 57, a
// record with label 0 gets 42 and 58. The relation needs both an id and a label index. The entries
// themselves are made by dbRelEnterIdLabel().
int dbRelAssignIdLabel(int relation, int32_t* record) {
  if (!record) return DB_STS_REL_BAD_ARGUMENT;
  int32_t id = 0, label = 0;
  if (int st = dbRelHighestId(relation, &id)) return st;
  if (int st = dbRelHighestLabel(relation, &label)) return st;
  Relation* rel = dbRel(relation);
  record[0] = id + 1;
  rel->highestId = record[0];
  if (record[1] == 0) {
    record[1] = label + 1;
    rel->highestLabel = record[1];
  } else if (record[1] > label) {
    rel->highestLabel = record[1];
  }
  return 0;
}

int dbRelEnterIdLabel(int relation, const int32_t* record, RecordKey key) {
  Relation* rel = dbRel(relation);
  const int idIx = relIdIndex(relation), labelIx = relLabelIndex(relation);
  if (!rel || !record || idIx < 0) return DB_STS_REL_BAD_ARGUMENT;
  BTreeIndex& ids = rel->index[idIx];
  // The highest id belongs at the end of the index, so it can be appended without a search. Other
  // ids are inserted in their place.
  int st = record[0] == rel->highestId ? bTreeAppend(&ids, &record[0], &key) : bTreeInsert(&ids, &record[0], &key);
  if (st) return st;
  if (labelIx >= 0) {
    BTreeIndex& labels = rel->index[labelIx];
    const int32_t pair[2] = {record[1], record[0]};
    // The label key is label and then id, so both must be the highest for an append. A record with
    // the highest label but a smaller id could sort before an existing entry.
    st = record[1] == rel->highestLabel && record[0] == rel->highestId ? bTreeAppend(&labels, pair, &key)
                                                                       : bTreeInsert(&labels, pair, &key);
    if (st) return st;
    if (record[1] > 0) rel->latestLabel = record[1];
  }
  return 0;
}

int dbRelRemoveIdLabel(int relation, const int32_t* record) {
  Relation* rel = dbRel(relation);
  const int idIx = relIdIndex(relation), labelIx = relLabelIndex(relation);
  if (!rel || !record || idIx < 0) return DB_STS_REL_BAD_ARGUMENT;
  if (int st = bTreeDelete(&rel->index[idIx], &record[0])) return st;
  // The removed id may have been the highest. Resetting to -1 makes the next dbRelHighestId() read
  // the index again, and the label below is treated the same way.
  rel->highestId = -1;
  if (labelIx >= 0) {
    const int32_t pair[2] = {record[1], record[0]};
    if (int st = bTreeDelete(&rel->index[labelIx], pair)) return st;
    rel->highestLabel = -1;
  }
  return 0;
}

int dbRelFindByLabel(int relation, int32_t label, int32_t* id, RecordKey* key) {
  Relation* rel = dbRel(relation);
  const int labelIx = relLabelIndex(relation);
  if (!rel || labelIx < 0) return DB_STS_REL_BAD_ARGUMENT;
  // The label index is ordered by label and then id, so id 0 finds the lowest id from 0 up. With
  // (12, 4) and (12, 9) stored, label 12 gives id 4.
  const int32_t probe[2] = {label, 0};
  int32_t found[2];
  RecordKey data;
  if (int st = bTreeSearch(&rel->index[labelIx], BTREE_SEARCH_AT_ABOVE, probe, found, &data)) return st;
  // The search returns the next entry above when the label is missing, for example (15, 2) for
  // label 12, so the label must be compared.
  if (found[0] != label) return DB_STS_REL_NO_RECORD;
  if (id) *id = found[1];
  if (key) *key = data;
  return 0;
}
