// Result-display relations and the node record cursor.
#include "db/util/dbresdisp.h"

#include <cstring>

#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "db/util/dbrelprocs.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Iteration state of one relation: the id iteration and the record walk.
struct ResDispWalk {
  // A page of -1 means no position is held; mDbGetNextElemScalar tests for it before moving on.
  // The id iteration and the record walk keep separate positions, so stepping one does not move
  // the other.
  BTreePosition idPosition{-1, 0};
  BTreePosition recordPosition{-1, 0};
  // The walk runs one record ahead: this is what the following resDispNextRecord call hands out,
  // and null means the walk is over.
  void* current = nullptr;
  int status = 0;  // of a record the walk could not give
};
// One slot per relation, shared by all callers, so starting a walk again drops the walk of that
// relation already under way.
ResDispWalk resDispWalks[3];

// The relation is not checked here. It must lie between DB_REL_GRAPHICS_ELEM_SCALAR and the vector
// relation; with relations 6, 7 and 8, relation 7 gives slot 7 - 6 = 1.
ResDispWalk& resDispWalkOf(int relation) { return resDispWalks[relation - DB_REL_GRAPHICS_ELEM_SCALAR]; }

// Null when the relation has no index of that name. The pointer leads into the relation's own
// index array, so callers must not free it.
BTreeIndex* resDispIndex(int relation, const char* name) {
  const int ix = dbRelIndexNumber(relation, name);
  return ix < 0 ? nullptr : &dbRel(relation)->index[ix];
}

// Copies the place where the page store stands now. Call it straight after the search that found
// the entry, before other work on the same index can move the store.
BTreePosition resDispStorePosition(const BTreeIndex* ix) {
  const BTreePageStore* store = bTreeGetPageStore(ix->pageStore);
  return store ? *store->currentPosition() : BTreePosition{-1, 0};
}

// Copying the bytes avoids a misaligned or wrongly typed read. The caller must already know that
// offset + 4 lies inside the record.
int32_t resDispReadInt(const void* record, int32_t offset) {
  int32_t v;
  std::memcpy(&v, static_cast<const char*>(record) + offset, 4);
  return v;
}

// ---- id index ------------------------------------------------------------------

int resDispAddId(int relation, int32_t id, RecordKey key) {
  BTreeIndex* ix = resDispIndex(relation, "id");
  if (!ix) return DB_STS_REL_BAD_ARGUMENT;
  return bTreeInsert(ix, &id, &key);
}

int resDispFind(int relation, int32_t id, RecordKey* key) {
  BTreeIndex* ix = resDispIndex(relation, "id");
  if (!ix) return DB_STS_REL_BAD_ARGUMENT;
  RecordKey k{0, 0};
  int st = bTreeFetch(ix, &id, &k);
  // The key is written even when the fetch fails, so the caller must judge by the status and not
  // by the key.
  if (key) *key = k;
  return st;
}

int resDispRemoveId(int relation, int32_t id) {
  BTreeIndex* ix = resDispIndex(relation, "id");
  if (!ix) return DB_STS_REL_BAD_ARGUMENT;
  if (int st = bTreeDelete(ix, &id)) return st;
  // The removed id may have been the highest one, so the remembered value is given up once the
  // delete has succeeded.
  dbRel(relation)->highestId = -1;
  return 0;
}

// ---- record walk ------------------------------------------------------------------

// The record of the relation at a key its index gave: its block checked against its page to hold
// the table id, and a graphics vector's entries and an element scalar table's rows (each an element
// id, a value count and the values) checked to lie inside it. 0, the status of a block that cannot
// be had, or DB_STS_HEAP_DAMAGED after a message naming the database.
int resDispRecord(int relation, RecordKey key, char** record, int32_t* length = nullptr) {
  *record = nullptr;
  char* address = nullptr;
  int32_t bytes = 0;
  // The least length asked for is 88 + 4 = 92 bytes, just enough for the table id. Fields behind
  // it need the checks below.
  if (int st = dbBlockSpan(key, DB_RESDISP_ID_OFFSET + 4, 0, &address, &bytes)) return st;
  if (relation == DB_REL_GRAPHICS_VECTOR) {
    // 108 bytes take in the entry count at 104 to 107, so the count can be read after this.
    if (bytes < DB_RESDISP_VECTOR_ENTRY_OFFSET) return dbRecordDamaged(key, "is shorter than a graphics vector");
    const int32_t count = resDispReadInt(address, DB_RESDISP_VECTOR_COUNT_OFFSET);
    // Three entries, for example, need 108 + 3 * 88 = 372 bytes.
    if (!dbSpanFits(DB_RESDISP_VECTOR_ENTRY_OFFSET, count, DB_RESDISP_VECTOR_ENTRY_BYTES, bytes))
      return dbRecordDamaged(key, "holds more graphics vector entries than its block");
  } else if (relation == DB_REL_GRAPHICS_ELEM_SCALAR) {
    if (bytes < DB_RESDISP_SCALAR_ROW_OFFSET) return dbRecordDamaged(key, "is shorter than an element scalar table");
    const int32_t rows = resDispReadInt(address, DB_RESDISP_SCALAR_COUNT_OFFSET);
    // A negative count would skip the loop below and let the record pass as valid.
    if (rows < 0) return dbRecordDamaged(key, "holds a negative row count");
    // Rows vary in length, so each one's start follows from the row before. The offset has 64 bits
    // so that adding a large value count cannot overflow it.
    std::int64_t at = DB_RESDISP_SCALAR_ROW_OFFSET;
    for (int32_t i = 0; i < rows; ++i) {
      // The element id and value count must fit before the count at offset + 4 is read.
      if (!dbSpanFits(at, 2, 4, bytes)) return dbRecordDamaged(key, "holds more element scalar rows than its block");
      const int32_t values = resDispReadInt(address, static_cast<int32_t>(at + 4));
      if (!dbSpanFits(at + 8, values, 4, bytes))
        return dbRecordDamaged(key, "holds an element scalar row longer than its block");
      // A row of 3 values takes 8 + 12 = 20 bytes, so a first row at 96 puts the second at 116.
      at += 8 + 4 * std::int64_t{values};
    }
  }
  *record = address;
  // The length is handed out only on success; after a failure the caller's variable keeps its old
  // value.
  if (length) *length = bytes;
  return 0;
}

// Loads the first record ahead of time, so that resDispNextRecord has it ready. It must be called
// before that method to start a walk.
void resDispFirstRecord(int relation) {
  ResDispWalk& w = resDispWalkOf(relation);
  w.current = nullptr;
  w.recordPosition = {-1, 0};
  BTreeIndex* ix = resDispIndex(relation, "id");
  if (!ix) return;
  const int32_t probe = 0;
  int32_t id;
  RecordKey key;
  w.status = 0;
  // The search starts at id 0 or the nearest above it. If it finds nothing, current stays null and
  // the walk is empty.
  if (bTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, &probe, &id, &key) != 0) return;
  w.recordPosition = resDispStorePosition(ix);
  char* record = nullptr;
  w.status = resDispRecord(relation, key, &record);
  // A record that fails its check leaves null here, which ends the walk, while status keeps the
  // reason.
  w.current = record;
}

// Returns the record loaded earlier and loads its successor. With ids 1, 2 and 4, the call that
// returns 4 finds no successor, and the call after it returns null. As a bad record is met one
// call early, read the walk status after null has come back.
void* resDispNextRecord(int relation) {
  ResDispWalk& w = resDispWalkOf(relation);
  void* result = w.current;
  if (!result) return nullptr;
  // Cleared first, so that the end of the index, a missing index and a bad record all finish the
  // walk.
  w.current = nullptr;
  BTreeIndex* ix = resDispIndex(relation, "id");
  int32_t id;
  RecordKey key;
  if (ix && bTreeNext(ix, &w.recordPosition, &id, &key) == 0) {
    char* record = nullptr;
    w.status = resDispRecord(relation, key, &record);
    w.current = record;
  }
  return result;
}

// ---- methods ------------------------------------------------------------------------

int resDispAllocate(int32_t bytes, RecordKey* key) { return dbMalloc(DB_HEAP_ENTITY, bytes, key); }

// Adds one "info" key per entry, made of its first two words, the table id and the entry's number.
// Entry 2, for example, starts at 108 + 2 * 88 = 284.
int resDispInsertInfo(RecordKey key, int32_t id) {
  char* record = nullptr;
  if (int st = resDispRecord(DB_REL_INFO, key, &record)) return st;
  const int32_t count = resDispReadInt(record, DB_RESDISP_VECTOR_COUNT_OFFSET);
  for (int32_t i = 0; i < count; ++i) {
    const char* entry = record + DB_RESDISP_VECTOR_ENTRY_OFFSET + i * DB_RESDISP_VECTOR_ENTRY_BYTES;
    if (int st = mDbAddInfo(resDispReadInt(entry, 0), resDispReadInt(entry, 4), id, i, key)) return st;
  }
  return 0;
}

// Gives the record the next id, 42 when the highest is 41, and enters it in the index. The record
// itself is not written here, yet it has to carry the same id at byte 88, because resDispRemove
// reads it there to find the index entry.
int resDispInsert(int relation, RecordKey* key) {
  if (!key) return DB_STS_REL_BAD_ARGUMENT;
  int32_t highest = 0;
  if (int st = dbRelHighestId(relation, &highest)) return st;
  Relation* rel = dbRel(relation);
  ++rel->recordCount;
  const int32_t id = highest + 1;
  // Keeps the remembered highest id in step, so the next insert counts on from this one.
  rel->highestId = id;
  if (int st = resDispAddId(relation, id, *key)) return st;
  if (relation == DB_REL_INFO) return resDispInsertInfo(*key, id);
  return 0;
}

// Undoes resDispInsert by rebuilding the index keys from the record's contents. The record must
// therefore still be readable, so call this before release, and its id and the first two words of
// its entries must be as they were on insertion.
int resDispRemove(int relation, RecordKey* key) {
  if (!key) return DB_STS_REL_BAD_ARGUMENT;
  char* record = nullptr;
  if (int st = resDispRecord(relation, *key, &record)) return st;
  const int32_t id = resDispReadInt(record, DB_RESDISP_ID_OFFSET);
  if (relation == DB_REL_INFO) {
    const int32_t count = resDispReadInt(record, DB_RESDISP_VECTOR_COUNT_OFFSET);
    for (int32_t i = 0; i < count; ++i) {
      const char* entry = record + DB_RESDISP_VECTOR_ENTRY_OFFSET + i * DB_RESDISP_VECTOR_ENTRY_BYTES;
      if (int st = mDbRemoveInfo(resDispReadInt(entry, 0), resDispReadInt(entry, 4), id, i)) return st;
    }
  }
  if (int st = resDispRemoveId(relation, id)) return st;
  // Reached only when the index entries are gone, so a failed removal leaves the count as it was.
  --dbRel(relation)->recordCount;
  return 0;
}

int resDispRelease(RecordKey* key) { return key ? dbFree(DB_HEAP_ENTITY, *key) : DB_STS_REL_BAD_ARGUMENT; }

// The insert slot passes a key and nothing else, so the relation number travels as a template
// argument.
template <int R>
int resDispInsertOf(RecordKey* key) {
  return resDispInsert(R, key);
}
template <int R>
int resDispRemoveOf(RecordKey* key) {
  return resDispRemove(R, key);
}

// The methods start out empty, so a relation installed this way has no beforeDelete trigger.
template <int R>
void resDispInstallOne() {
  RelationMethods m{};
  m.allocate = resDispAllocate;
  m.insert = resDispInsertOf<R>;
  m.remove = resDispRemoveOf<R>;
  m.release = resDispRelease;
  dbRelSetMethods(R, m);
}

}  // namespace

// ---- procedures of the info relation (graphics vectors) -------------------------------------

int DbInfoAlloc(int32_t n, RecordKey* key) { return resDispAllocate(n, key); }
int DbInfoEnter(RecordKey* key) { return resDispInsert(DB_REL_INFO, key); }
int DbInfoRemove(RecordKey* key) { return resDispRemove(DB_REL_INFO, key); }
int DbInfoFree(RecordKey* key) { return resDispRelease(key); }

void dbResDispInstallMethods() {
  resDispInstallOne<DB_REL_GRAPHICS_ELEM_SCALAR>();
  resDispInstallOne<DB_REL_GRAPHICS_NODE_DEFORM>();
  RelationMethods info{};
  info.allocate = DbInfoAlloc;
  info.insert = DbInfoEnter;
  info.remove = DbInfoRemove;
  info.release = DbInfoFree;
  // Lets a delete be refused while a group still shows the vector table.
  info.beforeDelete = dbGraphicsVectorInUse;
  dbRelSetMethods(DB_REL_INFO, info);
}

// ---- graphics_elem_scalar -----------------------------------------------------------

int mDbGetMaxElemScalarId(int32_t* id) { return dbRelHighestId(DB_REL_GRAPHICS_ELEM_SCALAR, id); }
int mDbAddElemScalarId(int32_t id, RecordKey key) { return resDispAddId(DB_REL_GRAPHICS_ELEM_SCALAR, id, key); }
int mDbFindElemScalar(int32_t id, RecordKey* key) { return resDispFind(DB_REL_GRAPHICS_ELEM_SCALAR, id, key); }
int mDbRemoveElemScalarId(int32_t id) { return resDispRemoveId(DB_REL_GRAPHICS_ELEM_SCALAR, id); }

int mDbGetFirstElemScalar(int32_t* id) {
  BTreeIndex* ix = resDispIndex(DB_REL_GRAPHICS_ELEM_SCALAR, "id");
  if (!ix || !id) return DB_STS_REL_BAD_ARGUMENT;
  ResDispWalk& w = resDispWalkOf(DB_REL_GRAPHICS_ELEM_SCALAR);
  // Reset before the search, so that after a failed first call mDbGetNextElemScalar answers
  // DB_STS_REL_NO_RECORD instead of going on from an old place.
  w.idPosition = {-1, 0};
  if (int st = bTreeFirst(ix, id, nullptr)) return st;
  w.idPosition = resDispStorePosition(ix);
  return 0;
}

int mDbGetNextElemScalar(int32_t* id) {
  BTreeIndex* ix = resDispIndex(DB_REL_GRAPHICS_ELEM_SCALAR, "id");
  if (!ix || !id) return DB_STS_REL_BAD_ARGUMENT;
  ResDispWalk& w = resDispWalkOf(DB_REL_GRAPHICS_ELEM_SCALAR);
  if (w.idPosition.page == -1) return DB_STS_REL_NO_RECORD;
  return bTreeNext(ix, &w.idPosition, id, nullptr);
}

int mDbResDispWalkStatus(int relation) {
  // The range test keeps resDispWalkOf inside its three slots.
  if (relation < DB_REL_GRAPHICS_ELEM_SCALAR || relation > DB_REL_GRAPHICS_VECTOR) return DB_STS_REL_BAD_ARGUMENT;
  return resDispWalkOf(relation).status;
}

int dbResDispRecord(int relation, RecordKey key, const char** record, int32_t* bytes) {
  char* a = nullptr;
  // On failure the caller's record pointer becomes null and the length is left untouched.
  const int st = resDispRecord(relation, key, &a, bytes);
  *record = a;
  return st;
}

void mDbFirstElemScalarRecord() { resDispFirstRecord(DB_REL_GRAPHICS_ELEM_SCALAR); }
void* mDbNextElemScalarRecord() { return resDispNextRecord(DB_REL_GRAPHICS_ELEM_SCALAR); }

// ---- graphics_node_deform -----------------------------------------------------------

int mDbGetMaxNodeDeformId(int32_t* id) { return dbRelHighestId(DB_REL_GRAPHICS_NODE_DEFORM, id); }
int mDbAddNodeDeformId(int32_t id, RecordKey key) { return resDispAddId(DB_REL_GRAPHICS_NODE_DEFORM, id, key); }
int mDbFindNodeDeform(int32_t id, RecordKey* key) { return resDispFind(DB_REL_GRAPHICS_NODE_DEFORM, id, key); }
int mDbRemoveNodeDeformId(int32_t id) { return resDispRemoveId(DB_REL_GRAPHICS_NODE_DEFORM, id); }
void mDbFirstNodeDeformRecord() { resDispFirstRecord(DB_REL_GRAPHICS_NODE_DEFORM); }
void* mDbNextNodeDeformRecord() { return resDispNextRecord(DB_REL_GRAPHICS_NODE_DEFORM); }

// ---- graphics_vector ----------------------------------------------------------------

int mDbGetMaxGraphicsVectorId(int32_t* id) { return dbRelHighestId(DB_REL_GRAPHICS_VECTOR, id); }
int mDbAddGraphicsVectorId(int32_t id, RecordKey key) { return resDispAddId(DB_REL_GRAPHICS_VECTOR, id, key); }
int mDbFindGraphicsVector(int32_t id, RecordKey* key) { return resDispFind(DB_REL_GRAPHICS_VECTOR, id, key); }
int mDbRemoveGraphicsVectorId(int32_t id) { return resDispRemoveId(DB_REL_GRAPHICS_VECTOR, id); }
void mDbFirstGraphicsVectorRecord() { resDispFirstRecord(DB_REL_GRAPHICS_VECTOR); }
void* mDbNextGraphicsVectorRecord() { return resDispNextRecord(DB_REL_GRAPHICS_VECTOR); }

namespace {
struct ResDispInfoWalk {
  BTreePosition position{-1, 0};
  // The pair being looked for, kept because mDbGetNextInfo is not given it again.
  int32_t w0 = 0, w1 = 0;
};
// A single walk for the whole program: a new mDbGetFirstInfo replaces the one in progress.
ResDispInfoWalk resDispInfoWalk;

// Ends the walk at the first key with another pair. When looking for (5, 2), the keys (5, 2, 1, 0)
// and (5, 2, 3, 1) are given, and (5, 3, 1, 0) yields DB_STS_REL_NO_RECORD with the outputs
// untouched.
int resDispInfoResult(const int32_t* found, const RecordKey& data, int32_t* table, int32_t* index, RecordKey* key) {
  if (found[0] != resDispInfoWalk.w0 || found[1] != resDispInfoWalk.w1) return DB_STS_REL_NO_RECORD;
  if (table) *table = found[2];
  if (index) *index = found[3];
  if (key) *key = data;
  return 0;
}
}  // namespace

int mDbAddInfo(int32_t w0, int32_t w1, int32_t table, int32_t index, RecordKey key) {
  BTreeIndex* ix = resDispIndex(DB_REL_GRAPHICS_VECTOR, "info");
  if (!ix) return DB_STS_REL_BAD_ARGUMENT;
  // Table id and entry index make the key distinct when several entries share the same first two
  // words.
  const int32_t k[4] = {w0, w1, table, index};
  return bTreeInsert(ix, k, &key);
}

int mDbRemoveInfo(int32_t w0, int32_t w1, int32_t table, int32_t index) {
  BTreeIndex* ix = resDispIndex(DB_REL_GRAPHICS_VECTOR, "info");
  if (!ix) return DB_STS_REL_BAD_ARGUMENT;
  const int32_t k[4] = {w0, w1, table, index};
  return bTreeDelete(ix, k);
}

int mDbGetFirstInfo(int32_t w0, int32_t w1, int32_t* table, int32_t* index, RecordKey* key) {
  BTreeIndex* ix = resDispIndex(DB_REL_GRAPHICS_VECTOR, "info");
  if (!ix) return DB_STS_REL_BAD_ARGUMENT;
  resDispInfoWalk = ResDispInfoWalk{};
  resDispInfoWalk.w0 = w0;
  resDispInfoWalk.w1 = w1;
  // Zeros in the last two words make the search land on the lowest table id and entry index of the
  // pair, as long as neither is negative.
  const int32_t probe[4] = {w0, w1, 0, 0};
  int32_t found[4];
  RecordKey data{0, 0};
  if (int st = bTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, probe, found, &data)) return st;
  resDispInfoWalk.position = resDispStorePosition(ix);
  return resDispInfoResult(found, data, table, index, key);
}

int mDbGetNextInfo(int32_t* table, int32_t* index, RecordKey* key) {
  BTreeIndex* ix = resDispIndex(DB_REL_GRAPHICS_VECTOR, "info");
  if (!ix) return DB_STS_REL_BAD_ARGUMENT;
  // No position is held until mDbGetFirstInfo has found an entry.
  if (resDispInfoWalk.position.page == -1) return DB_STS_REL_NO_RECORD;
  int32_t found[4];
  RecordKey data{0, 0};
  if (int st = bTreeNext(ix, &resDispInfoWalk.position, found, &data)) return st;
  return resDispInfoResult(found, data, table, index, key);
}

// Looks through the groups until one shows the table. Leaving the loop on a match keeps a
// successful result, whose code is not DB_SQL_NOT_FOUND, so the table counts as in use; running
// out of groups gives 0.
int dbGraphicsVectorInUse(void* record) {
  if (!record) return 0;
  const int32_t id = resDispReadInt(record, DB_RESDISP_ID_OFFSET);
  KdbResult r;
  try {
    KdbIter<Group> it;
    r = Group::getAll(it);
    KdbRef<Group> group;
    while (r.isOk()) {
      r = it.next(group);
      if (!r.isOk()) break;
      // A group can refer to the table through its current marker or its current result vector.
      // The marker is tested for null before its id is read.
      if (!group->crntMarker_is_null() && group->crntMarker()->id() == id) break;
      if (group->crntResultVector() == id) break;
    }
  } catch (...) {
    r = KdbResult(kdbOk, DbCatchReturnZero());
  }
  DbLastSqlCode = r.SQLCode();
  // Only the plain end of the groups allows the delete. A query that stops with another code also
  // answers "in use", so an unanswered question keeps the table.
  return r.SQLCode() == DB_SQL_NOT_FOUND ? 0 : DB_STS_VECTOR_IN_USE;
}

// ---- node record cursor -----------------------------------------------------------------

int DbMemFindRecord(int32_t id, RecordKey* key) {
  BTreeIndex* ix = resDispIndex(DB_REL_NODE, "id");
  if (!ix) return DB_STS_REL_BAD_ARGUMENT;
  RecordKey k{0, 0};
  int st = bTreeFetch(ix, &id, &k);
  if (key) *key = k;
  return st;
}

namespace {

// The address of a whole node record at `key` (its doubles aligned).
int resDispNodeRecord(RecordKey key, char** address) {
  const Relation* rel = dbRel(DB_REL_NODE);
  // Asks for the full record size so that the whole node can be read through the address; without
  // a known size, one byte is asked for.
  const std::int64_t bytes = rel && rel->recordSize > 0 ? rel->recordSize : 1;
  return dbAddressSpan(key, bytes, alignof(double), 0, address);
}

}  // namespace

// Goes from id to key through the index, then from key to address. The output is null unless both
// steps succeed.
int DbMemGetRecordById(int32_t id, void** address) {
  if (!address) return DB_STS_REL_BAD_ARGUMENT;
  *address = nullptr;
  RecordKey key{0, 0};
  if (int st = DbMemFindRecord(id, &key)) return st;
  char* a = nullptr;
  if (int st = resDispNodeRecord(key, &a)) return st;
  *address = a;
  return 0;
}

// The state lives in the caller's cursor, so several node walks can run side by side, unlike the
// shared walks of the result relations. It must succeed before DbMemNextRecord gives anything.
int DbMemFirstRecord(DbMemCursor* cursor) {
  if (!cursor) return DB_STS_REL_BAD_ARGUMENT;
  cursor->current = nullptr;
  cursor->position = {-1, 0};
  BTreeIndex* ix = resDispIndex(DB_REL_NODE, "id");
  if (!ix) return DB_STS_REL_BAD_ARGUMENT;
  int32_t id;
  RecordKey key;
  if (int st = bTreeFirst(ix, &id, &key)) return st;
  cursor->position = resDispStorePosition(ix);
  char* a = nullptr;
  if (int st = resDispNodeRecord(key, &a)) return st;
  cursor->current = a;
  return 0;
}

// Works one record ahead like resDispNextRecord, but keeps no status: a following node whose
// address cannot be had ends the walk just as the last node does.
void* DbMemNextRecord(DbMemCursor* cursor) {
  if (!cursor || !cursor->current) return nullptr;
  void* result = cursor->current;
  cursor->current = nullptr;
  BTreeIndex* ix = resDispIndex(DB_REL_NODE, "id");
  int32_t id;
  RecordKey key;
  if (ix && bTreeNext(ix, &cursor->position, &id, &key) == 0) {
    char* a = nullptr;
    if (resDispNodeRecord(key, &a) == 0) cursor->current = a;
  }
  return result;
}
