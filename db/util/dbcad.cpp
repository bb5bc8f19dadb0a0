// CAD models, CAD model tags, embeddings and mesh controls.
#include "db/util/dbcad.h"

#include <cstring>

#include "db/util/dbgeomint.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "db/util/dbrelprocs.h"

namespace {

// One walk per First/Next pair below. A First call restarts its member and the matching Next
// continues it, so a second loop over the same pair takes over the first loop's place, while loops
// over different pairs use separate walks.
struct CadWalks {
  DbRelWalk models, tags, tagsOfModel, modelTagTags, entitiesOfTag, tagsOfEntity;
  DbRelWalk hosts, embedded;
  DbRelWalk controls, entitiesOfControl, controlsOfEntity, hardOfEntity, hardOfType, entitiesOfHard;
};
// Shared by every caller in the process, with no lock taken here. Starting a First while another
// caller is inside the same loop moves that caller's walk too.
CadWalks cadWalks;

// Resolves the index by name on each call. An unknown name gives null, which the callers below
// hand on without a test, so the strings must match the names the relation was set up with.
BTreeIndex* cadIndex(int relation, const char* name) {
  const int i = dbRelIndexNumber(relation, name);
  return i < 0 ? nullptr : &dbRel(relation)->index[i];
}

// Changes just the "no record" status into the CAD model one; 0 and other failures pass through as
// they are.
int cadModelSts(int st) { return st == DB_STS_REL_NO_RECORD ? DB_STS_CAD_MODEL_NOT_FOUND : st; }

// The result goes through a local key, so *out keeps its old value when the fetch fails. A null
// out turns the call into an existence test.
int cadFetch(int relation, const char* index, const void* key, RecordKey* out) {
  RecordKey found{0, 0};
  if (int st = bTreeFetch(cadIndex(relation, index), key, &found)) return st;
  if (out) *out = found;
  return 0;
}

// The record of `bytes` bytes at a key an index gave, checked against its page.
int cadMap(int st, RecordKey key, int32_t bytes, void** address, bool write) {
  // A failed lookup comes in as st and goes straight back out, leaving *address untouched.
  if (st) return st;
  char* a = nullptr;
  // The span is requested with int32_t alignment because callers read the record as an array of
  // 32-bit words.
  st = dbRecordSpan(key, bytes, alignof(int32_t), write ? 1 : 0, &a);
  *address = a;
  return st;
}

// Walk over an index: `count` probe words given, the rest zero.
int cadWalkFirst(DbRelWalk* walk, int relation, const char* index, int count, const int32_t* values, int32_t* key,
                 void* data) {
  // Index keys here have at most four words, so one probe size fits them all. With count 1 and
  // value 7 the probe is {7, 0, 0, 0}, which sorts ahead of entries such as {7, 3} and so lands at
  // the start of that group.
  int32_t probe[4] = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i) probe[i] = values[i];
  // With no leading word given the walk must start at the smallest possible key; a zero there
  // would skip negative ids.
  if (count == 0) probe[0] = INT32_MIN;
  return dbGeomWalkFrom(walk, relation, index, count, probe, key, data);
}

// Inserts the two keys of an association pair; the first failure is returned.
int cadAddPair(int relation, const char* a, const void* keyA, const void* dataA, const char* b, const void* keyB) {
  // Stands in when no data is given, and is also the data for index b. It is 16 bytes long to
  // match DB_HARD_GEOM_DATA_BYTES, the largest data passed in here; a longer payload would need a
  // longer array.
  const unsigned char zeros[16] = {};
  if (int st = bTreeInsert(cadIndex(relation, a), keyA, dataA ? dataA : zeros)) return st;
  return bTreeInsert(cadIndex(relation, b), keyB, zeros);
}

// Takes the keys out in the order cadAddPair puts them in. If the first delete fails, the second
// index is not touched.
int cadRemovePair(int relation, const char* a, const void* keyA, const char* b, const void* keyB) {
  if (int st = bTreeDelete(cadIndex(relation, a), keyA)) return st;
  return bTreeDelete(cadIndex(relation, b), keyB);
}

// ---- relation methods ------------------------------------------------------------------

int cadAllocateWithBlock(int relation, int32_t bytes, int32_t countOffset, int32_t blockOffset, int32_t n,
                         RecordKey* key) {
  // Allocates the fixed record and, for n entries, a second block of n * 16 bytes, then writes the
  // count and the block's key into the record. *key is set only once everything has succeeded.
  if (!key || n < 0) return DB_STS_REL_BAD_ARGUMENT;
  RecordKey record{0, 0};
  if (int st = dbAllocRecord(relation, &record, nullptr, bytes)) return st;
  // Stays {0, 0} when n is 0; cadReleaseWithBlock reads that value as "no block". With n = 3 a
  // 48-byte block is allocated instead.
  RecordKey block{0, 0};
  if (n > 0) {
    if (int st = dbAllocRecord(relation, &block, nullptr, n * DB_CAD_ENTRY_BYTES)) return st;
  }
  // The record is mapped after both allocations, so no pointer into it is held across the second
  // one.
  char* w = nullptr;
  if (int st = dbAddressForWrite(record, &w)) return st;
  std::memcpy(w + countOffset, &n, 4);
  std::memcpy(w + blockOffset, &block, sizeof block);
  *key = record;
  return 0;
}

// In the 1060-byte model record the entry count lies at byte 1040 and the block key at byte 1044.
int cadModelAllocate(int32_t n, RecordKey* key) {
  return cadAllocateWithBlock(DB_REL_CAD_MODEL, DB_CAD_MODEL_RECORD_BYTES, DB_CAD_MODEL_COUNT, DB_CAD_MODEL_BLOCK, n,
                              key);
}
// Same scheme as for models, with the count at byte 272 and the block key at byte 276 of a
// 284-byte record.
int cadTagAllocate(int32_t n, RecordKey* key) {
  return cadAllocateWithBlock(DB_REL_CAD_MODEL_TAG, DB_CAD_TAG_RECORD_BYTES, DB_CAD_TAG_COUNT, DB_CAD_TAG_BLOCK, n,
                              key);
}

// Numbers a record of a relation with ids only: id = highest + 1.
int cadNumber(int relation, int32_t* record) {
  // Asked through dbRelHighestId instead of read from the field, because mDbRemoveCadModelTagId
  // sets the field to -1. If the highest id is 41, the record gets 42 and highestId becomes 42.
  int32_t highest = 0;
  if (int st = dbRelHighestId(relation, &highest)) return st;
  Relation* rel = dbRel(relation);
  ++rel->recordCount;
  record[0] = highest + 1;
  rel->highestId = record[0];
  return 0;
}

// Numbering comes first since the hooks and the index both work with the id in record[0]. The
// hooks are called without a null test, so the relation's method table must have them filled in
// before the first insert.
int cadModelInsert(RecordKey* key) {
  if (!key) return DB_STS_REL_BAD_ARGUMENT;
  int32_t* record = nullptr;
  if (int st = dbAddressForWrite(*key, &record)) return st;
  if (int st = cadNumber(DB_REL_CAD_MODEL, record)) return st;
  const RelationMethods* m = dbRelMethods(DB_REL_CAD_MODEL);
  if (int st = m->beforeInsert(record)) return st;
  // cadNumber has just made this id the highest, so mDbAddCadModelId normally takes its append
  // path here.
  if (int st = mDbAddCadModelId(record[0], *key)) return st;
  return m->afterInsert(record);
}

// Takes the model out of the index and the count but does not free its memory. That is left to
// cadModelRelease, so the record can still be read by afterDelete at the end.
int cadModelRemove(RecordKey* key) {
  if (!key) return DB_STS_REL_BAD_ARGUMENT;
  int32_t* record = nullptr;
  if (int st = dbAddressForRead(*key, &record)) return st;
  const RelationMethods* m = dbRelMethods(DB_REL_CAD_MODEL);
  if (int st = m->beforeDelete(record)) return st;
  if (int st = mDbRemoveCadModelId(record[0])) return st;
  --dbRel(DB_REL_CAD_MODEL)->recordCount;
  return m->afterDelete(record);
}

int cadReleaseWithBlock(RecordKey* key, int32_t blockOffset) {
  if (!key) return DB_STS_REL_BAD_ARGUMENT;
  const char* record = nullptr;
  if (int st = dbAddressForRead(*key, &record)) return st;
  // The block key is copied out of the record before anything is freed, since it is stored nowhere
  // else in this code. The block goes first; if freeing it fails, the record stays and still
  // refers to it.
  RecordKey block;
  std::memcpy(&block, record + blockOffset, sizeof block);
  if (block.page != 0 || block.offset != 0) {
    if (int st = dbFree(DB_HEAP_ENTITY, block)) return st;
  }
  return dbFree(DB_HEAP_ENTITY, *key);
}
int cadModelRelease(RecordKey* key) { return cadReleaseWithBlock(key, DB_CAD_MODEL_BLOCK); }
int cadTagRelease(RecordKey* key) { return cadReleaseWithBlock(key, DB_CAD_TAG_BLOCK); }

// Enters a tag under three keys: its id, (model, id) and (model, kernel tag, id). The caller must
// have written the model and kernel tag into the record between allocate and insert, because the
// keys are built from them.
int cadTagInsert(RecordKey* key) {
  if (!key) return DB_STS_REL_BAD_ARGUMENT;
  int32_t* record = nullptr;
  if (int st = dbAddressForWrite(*key, &record)) return st;
  if (int st = cadNumber(DB_REL_CAD_MODEL_TAG, record)) return st;
  // The constants are byte offsets while record counts 32-bit words, hence the division: 4 / 4 is
  // word 1 and 264 / 4 is word 66.
  const int32_t id = record[0], model = record[DB_CAD_TAG_MODEL / 4], kernelTag = record[DB_CAD_TAG_KERNEL_TAG / 4];
  const RelationMethods* m = dbRelMethods(DB_REL_CAD_MODEL_TAG);
  if (int st = m->beforeInsert(record)) return st;
  if (int st = mDbAddCadModelTagId(id, *key)) return st;
  if (int st = mDbAddModelTag(model, id, *key)) return st;
  if (int st = mDbAddModelTagTag(model, kernelTag, id)) return st;
  return m->afterInsert(record);
}

// Rebuilds the three keys from the record, so its model and kernel tag must still be those it was
// inserted with. Changing either in place would leave the old keys in the indexes and make these
// deletes look for the wrong ones.
int cadTagRemove(RecordKey* key) {
  if (!key) return DB_STS_REL_BAD_ARGUMENT;
  int32_t* record = nullptr;
  if (int st = dbAddressForRead(*key, &record)) return st;
  const int32_t id = record[0], model = record[DB_CAD_TAG_MODEL / 4], kernelTag = record[DB_CAD_TAG_KERNEL_TAG / 4];
  const RelationMethods* m = dbRelMethods(DB_REL_CAD_MODEL_TAG);
  if (int st = m->beforeDelete(record)) return st;
  if (int st = mDbRemoveCadModelTagId(id)) return st;
  if (int st = mDbRemoveModelTag(model, id)) return st;
  if (int st = mDbRemoveModelTagTag(model, kernelTag, id)) return st;
  --dbRel(DB_REL_CAD_MODEL_TAG)->recordCount;
  return m->afterDelete(record);
}

}  // namespace

// ---- procedures of the labelled-entity relation (mesh controls) ------------------------------

int DbLabelledAlloc(int32_t n, RecordKey* key) {
  // n counts the bytes after the 24-byte header, not entries as in the CAD allocators: n = 40
  // gives a 64-byte record, and n = 0 gives a bare header.
  if (!key || n < 0) return DB_STS_REL_BAD_ARGUMENT;
  return dbAllocRecord(DB_REL_LABELLED, key, nullptr, n + DB_MESH_CONTROL_HEADER_BYTES);
}

// Id and label are assigned before anything else because both index keys need them: the first
// holds the id alone, the second the (label, id) pair.
int DbLabelledEnter(RecordKey* key) {
  if (!key) return DB_STS_REL_BAD_ARGUMENT;
  int32_t* record = nullptr;
  if (int st = dbAddressForWrite(*key, &record)) return st;
  if (int st = dbRelAssignIdLabel(DB_REL_LABELLED, record)) return st;
  ++dbRel(DB_REL_LABELLED)->recordCount;
  const int32_t id = record[0], label = record[1];
  if (int st = dbRelMethods(DB_REL_LABELLED)->beforeInsert(record)) return st;
  if (int st = mDbAddMeshControlId(id, *key)) return st;
  return mDbAddMeshControlLabel(label, id, *key);
}

// Id and label are read from the record first, as the two index keys are rebuilt from them. The
// memory stays allocated until DbLabelledFree, so afterDelete can still use the record.
int DbLabelledRemove(RecordKey* key) {
  if (!key) return DB_STS_REL_BAD_ARGUMENT;
  int32_t* record = nullptr;
  if (int st = dbAddressForRead(*key, &record)) return st;
  const int32_t id = record[0], label = record[1];
  const RelationMethods* m = dbRelMethods(DB_REL_LABELLED);
  if (int st = m->beforeDelete(record)) return st;
  if (int st = mDbRemoveMeshControlId(id)) return st;
  if (int st = mDbRemoveMeshControlLabel(label, id)) return st;
  Relation* rel = dbRel(DB_REL_LABELLED);
  --rel->recordCount;
  // Without this record the stored maximum may no longer hold, so it is dropped to -1.
  // mDbRemoveMeshControlLabel makes the same check on the mesh-control relation.
  if (rel->highestLabel == label) rel->highestLabel = -1;
  return m->afterDelete(record);
}

// One free is enough here: the variable part is in the same allocation as the header, so there is
// no second block to follow.
int DbLabelledFree(RecordKey* key) {
  if (!key) return DB_STS_REL_BAD_ARGUMENT;
  return dbFree(DB_HEAP_ENTITY, *key);
}

// Fills in the four storage methods and leaves the rest of the table zeroed, including the before
// and after hooks that the insert and remove methods call. A relation not listed gets an empty
// table; embeddings are among those, as they consist of index keys without records.
RelationMethods dbCadRecordMethods(int relation) {
  RelationMethods m{};
  switch (relation) {
    case DB_REL_CAD_MODEL:
      m.allocate = cadModelAllocate;
      m.insert = cadModelInsert;
      m.remove = cadModelRemove;
      m.release = cadModelRelease;
      break;
    case DB_REL_CAD_MODEL_TAG:
      m.allocate = cadTagAllocate;
      m.insert = cadTagInsert;
      m.remove = cadTagRemove;
      m.release = cadTagRelease;
      break;
    case DB_REL_MESH_CONTROL:
      m.allocate = DbLabelledAlloc;
      m.insert = DbLabelledEnter;
      m.remove = DbLabelledRemove;
      m.release = DbLabelledFree;
      break;
    default:
      break;
  }
  return m;
}

// ---- CAD models ----------------------------------------------------------------------------

int mDbGetMaxCadModelId(int32_t* id) { return dbRelHighestId(DB_REL_CAD_MODEL, id); }

// An id equal to highestId belongs at the end of the index, so it is appended; any other id takes
// the ordinary insert, which finds its place. highestId must therefore be up to date before this
// call, as cadNumber leaves it.
int mDbAddCadModelId(int32_t id, RecordKey key) {
  BTreeIndex* ix = cadIndex(DB_REL_CAD_MODEL, "id");
  return id == dbRel(DB_REL_CAD_MODEL)->highestId ? bTreeAppend(ix, &id, &key) : bTreeInsert(ix, &id, &key);
}

int mDbRemoveCadModelId(int32_t id) { return cadModelSts(bTreeDelete(cadIndex(DB_REL_CAD_MODEL, "id"), &id)); }

int mDbFindCadModel(int32_t id, RecordKey* key) { return cadModelSts(cadFetch(DB_REL_CAD_MODEL, "id", &id, key)); }

int mDbGetCadModelReadKeyId(int32_t id, void** address) {
  RecordKey key{0, 0};
  return cadMap(mDbFindCadModel(id, &key), key, DB_CAD_MODEL_RECORD_BYTES, address, false);
}

int mDbGetCadModelWriteKeyId(int32_t id, void** address) {
  RecordKey key{0, 0};
  return cadMap(mDbFindCadModel(id, &key), key, DB_CAD_MODEL_RECORD_BYTES, address, true);
}

// Starts the walk that mDbGetNextCadModel continues. The id is the whole key, so it is found in
// key[0]; *id is not changed when the walk has nothing to give.
int mDbGetFirstCadModel(int32_t* id) {
  int32_t key[4];
  int st = cadWalkFirst(&cadWalks.models, DB_REL_CAD_MODEL, "id", 0, nullptr, key, nullptr);
  if (st == 0 && id) *id = key[0];
  return cadModelSts(st);
}

// Needs an earlier mDbGetFirstCadModel. The end of the walk is reported as
// DB_STS_CAD_MODEL_NOT_FOUND, because the plain "no record" status is translated here too.
int mDbGetNextCadModel(int32_t* id) {
  int32_t key[4];
  int st = dbRelWalkNext(&cadWalks.models, key, nullptr);
  if (st == 0 && id) *id = key[0];
  return cadModelSts(st);
}

// ---- CAD model tags ------------------------------------------------------------------------

int mDbGetMaxCadModelTagId(int32_t* id) { return dbRelHighestId(DB_REL_CAD_MODEL_TAG, id); }

int mDbAddCadModelTagId(int32_t id, RecordKey key) {
  return bTreeInsert(cadIndex(DB_REL_CAD_MODEL_TAG, "id"), &id, &key);
}

// The stored maximum is dropped on every successful removal, even of a lower id, so the next
// numbering has to go through dbRelHighestId. A failed delete leaves it alone.
int mDbRemoveCadModelTagId(int32_t id) {
  if (int st = bTreeDelete(cadIndex(DB_REL_CAD_MODEL_TAG, "id"), &id)) return st;
  dbRel(DB_REL_CAD_MODEL_TAG)->highestId = -1;
  return 0;
}

int mDbFindCadModelTag(int32_t id, RecordKey* key) { return cadFetch(DB_REL_CAD_MODEL_TAG, "id", &id, key); }

int mDbGetCadModelTagReadKeyId(int32_t id, void** address) {
  RecordKey key{0, 0};
  return cadMap(mDbFindCadModelTag(id, &key), key, DB_CAD_TAG_RECORD_BYTES, address, false);
}

int mDbGetCadModelTagWriteKeyId(int32_t id, void** address) {
  RecordKey key{0, 0};
  return cadMap(mDbFindCadModelTag(id, &key), key, DB_CAD_TAG_RECORD_BYTES, address, true);
}

int mDbGetFirstCadModelTag(int32_t* id) {
  int32_t key[4];
  int st = cadWalkFirst(&cadWalks.tags, DB_REL_CAD_MODEL_TAG, "id", 0, nullptr, key, nullptr);
  if (st == 0 && id) *id = key[0];
  return st;
}

int mDbGetNextCadModelTag(int32_t* id) {
  int32_t key[4];
  int st = dbRelWalkNext(&cadWalks.tags, key, nullptr);
  if (st == 0 && id) *id = key[0];
  return st;
}

// With the model as first word, the tags of a model lie side by side: {7, 3}, {7, 5}, then {8, 1}.
// The record key is stored as data, so mDbFindModelTag reaches the record without the id index.
int mDbAddModelTag(int32_t model, int32_t tag, RecordKey key) {
  const int32_t k[2] = {model, tag};
  return bTreeInsert(cadIndex(DB_REL_CAD_MODEL_TAG, "model_id_tag_id"), k, &key);
}

int mDbRemoveModelTag(int32_t model, int32_t tag) {
  const int32_t k[2] = {model, tag};
  return bTreeDelete(cadIndex(DB_REL_CAD_MODEL_TAG, "model_id_tag_id"), k);
}

int mDbFindModelTag(int32_t model, int32_t tag, RecordKey* key) {
  const int32_t k[2] = {model, tag};
  return cadFetch(DB_REL_CAD_MODEL_TAG, "model_id_tag_id", k, key);
}

int mDbGetModelTagReadKey(int32_t model, int32_t tag, void** address) {
  RecordKey key{0, 0};
  return cadMap(mDbFindModelTag(model, tag, &key), key, DB_CAD_TAG_RECORD_BYTES, address, false);
}

int mDbGetModelTagWriteKey(int32_t model, int32_t tag, void** address) {
  RecordKey key{0, 0};
  return cadMap(mDbFindModelTag(model, tag, &key), key, DB_CAD_TAG_RECORD_BYTES, address, true);
}

// Probes with the model alone, so the walk begins at its lowest tag. The tag is the second key
// word, key[1].
int mDbGetFirstTagOfModel(int32_t model, int32_t* tag) {
  int32_t key[4];
  int st = cadWalkFirst(&cadWalks.tagsOfModel, DB_REL_CAD_MODEL_TAG, "model_id_tag_id", 1, &model, key, nullptr);
  if (st == 0 && tag) *tag = key[1];
  return st;
}

// The model is not passed again; it is the one given to the last mDbGetFirstTagOfModel, from any
// caller.
int mDbGetNextTagOfModel(int32_t* tag) {
  int32_t key[4];
  int st = dbRelWalkNext(&cadWalks.tagsOfModel, key, nullptr);
  if (st == 0 && tag) *tag = key[1];
  return st;
}

// The key carries all the information, so no data is given. Having the tag id as last word keeps
// entries apart when several tags of a model share one kernel tag.
int mDbAddModelTagTag(int32_t model, int32_t kernelTag, int32_t tag) {
  const int32_t k[3] = {model, kernelTag, tag};
  return bTreeInsert(cadIndex(DB_REL_CAD_MODEL_TAG, "model_id_model_tag_tag_id"), k, nullptr);
}

int mDbRemoveModelTagTag(int32_t model, int32_t kernelTag, int32_t tag) {
  const int32_t k[3] = {model, kernelTag, tag};
  return bTreeDelete(cadIndex(DB_REL_CAD_MODEL_TAG, "model_id_model_tag_tag_id"), k);
}

// Two leading words are fixed, so for model 7 and kernel tag 30 the entries {7, 30, 2} and {7, 30,
// 9} give tags 2 and 9 in turn, read from key[2].
int mDbGetFirstModelTagTag(int32_t model, int32_t kernelTag, int32_t* tag) {
  const int32_t v[2] = {model, kernelTag};
  int32_t key[4];
  int st = cadWalkFirst(&cadWalks.modelTagTags, DB_REL_CAD_MODEL_TAG, "model_id_model_tag_tag_id", 2, v, key, nullptr);
  if (st == 0 && tag) *tag = key[2];
  return st;
}

int mDbGetNextModelTagTag(int32_t* tag) {
  int32_t key[4];
  int st = dbRelWalkNext(&cadWalks.modelTagTags, key, nullptr);
  if (st == 0 && tag) *tag = key[2];
  return st;
}

// Stores the link once in each direction so both lookups are prefix walks. Curve 12 on tag 5
// becomes {2, 12, 5} and {5, 2, 12}. The kinds start at 1 here, unlike those of the embeddings, so
// the two numberings must not be mixed.
int mDbAddEntityModelTag(int32_t kind, int32_t id, int32_t tag) {
  const int32_t a[3] = {kind, id, tag}, b[3] = {tag, kind, id};
  return cadAddPair(DB_REL_CAD_MODEL_TAG, "entity_id_model_tag_id", a, nullptr, "model_tag_id_entity_id", b);
}

int mDbRemoveEntityModelTag(int32_t kind, int32_t id, int32_t tag) {
  const int32_t a[3] = {kind, id, tag}, b[3] = {tag, kind, id};
  return cadRemovePair(DB_REL_CAD_MODEL_TAG, "entity_id_model_tag_id", a, "model_tag_id_entity_id", b);
}

// Walks the tag-first index, so kind and id are the second and third key words. Either output may
// be null.
int mDbGetFirstEntityOfModelTag(int32_t tag, int32_t* kind, int32_t* id) {
  int32_t key[4];
  int st = cadWalkFirst(&cadWalks.entitiesOfTag, DB_REL_CAD_MODEL_TAG, "model_tag_id_entity_id", 1, &tag, key, nullptr);
  if (st == 0) {
    if (kind) *kind = key[1];
    if (id) *id = key[2];
  }
  return st;
}

int mDbGetNextEntityOfModelTag(int32_t* kind, int32_t* id) {
  int32_t key[4];
  int st = dbRelWalkNext(&cadWalks.entitiesOfTag, key, nullptr);
  if (st == 0) {
    if (kind) *kind = key[1];
    if (id) *id = key[2];
  }
  return st;
}

// Walks the entity-first index, where the two leading words are the entity and the tag comes
// third.
int mDbGetFirstModelTagOfEntity(int32_t kind, int32_t id, int32_t* tag) {
  const int32_t v[2] = {kind, id};
  int32_t key[4];
  int st = cadWalkFirst(&cadWalks.tagsOfEntity, DB_REL_CAD_MODEL_TAG, "entity_id_model_tag_id", 2, v, key, nullptr);
  if (st == 0 && tag) *tag = key[2];
  return st;
}

int mDbGetNextModelTagOfEntity(int32_t* tag) {
  int32_t key[4];
  int st = dbRelWalkNext(&cadWalks.tagsOfEntity, key, nullptr);
  if (st == 0 && tag) *tag = key[2];
  return st;
}

// ---- embeddings -----------------------------------------------------------------------------

int mDbAddEntityAssoc(int32_t hostKind, int32_t hostId, int32_t embeddedKind, int32_t embeddedId) {
  // A curve 8 embedded in surface 3 is stored as {2, 3, 1, 8} under "id" and {1, 8, 2, 3} under
  // "entity". The two keys count as one record, and the count rises only after both are in.
  const int32_t a[4] = {hostKind, hostId, embeddedKind, embeddedId},
                b[4] = {embeddedKind, embeddedId, hostKind, hostId};
  if (int st = cadAddPair(DB_REL_EMBEDDINGS, "id", a, nullptr, "entity", b)) return st;
  ++dbRel(DB_REL_EMBEDDINGS)->recordCount;
  return 0;
}

// The arguments must come in the same host-then-embedded order as on adding; swapped, they form
// different keys. The count drops only when both keys are gone.
int mDbRemoveEntityAssoc(int32_t hostKind, int32_t hostId, int32_t embeddedKind, int32_t embeddedId) {
  const int32_t a[4] = {hostKind, hostId, embeddedKind, embeddedId},
                b[4] = {embeddedKind, embeddedId, hostKind, hostId};
  if (int st = cadRemovePair(DB_REL_EMBEDDINGS, "id", a, "entity", b)) return st;
  --dbRel(DB_REL_EMBEDDINGS)->recordCount;
  return 0;
}

// Looks up by the embedded entity, whose words lead the "entity" index; the host follows in key[2]
// and key[3]. The zero filler of the probe does not skip point hosts, since kind 0 is the lowest.
int mDbGetFirstEntityAssoc(int32_t embeddedKind, int32_t embeddedId, int32_t* hostKind, int32_t* hostId) {
  const int32_t v[2] = {embeddedKind, embeddedId};
  int32_t key[4];
  int st = cadWalkFirst(&cadWalks.hosts, DB_REL_EMBEDDINGS, "entity", 2, v, key, nullptr);
  if (st == 0) {
    if (hostKind) *hostKind = key[2];
    if (hostId) *hostId = key[3];
  }
  return st;
}

int mDbGetNextEntityAssoc(int32_t* hostKind, int32_t* hostId) {
  int32_t key[4];
  int st = dbRelWalkNext(&cadWalks.hosts, key, nullptr);
  if (st == 0) {
    if (hostKind) *hostKind = key[2];
    if (hostId) *hostId = key[3];
  }
  return st;
}

// The opposite direction to mDbGetFirstEntityAssoc: the host leads the "id" index and the embedded
// entity follows. It has a walk of its own, so the two directions can be nested.
int mDbGetFirstEntityAssocRev(int32_t hostKind, int32_t hostId, int32_t* embeddedKind, int32_t* embeddedId) {
  const int32_t v[2] = {hostKind, hostId};
  int32_t key[4];
  int st = cadWalkFirst(&cadWalks.embedded, DB_REL_EMBEDDINGS, "id", 2, v, key, nullptr);
  if (st == 0) {
    if (embeddedKind) *embeddedKind = key[2];
    if (embeddedId) *embeddedId = key[3];
  }
  return st;
}

int mDbGetNextEntityAssocRev(int32_t* embeddedKind, int32_t* embeddedId) {
  int32_t key[4];
  int st = dbRelWalkNext(&cadWalks.embedded, key, nullptr);
  if (st == 0) {
    if (embeddedKind) *embeddedKind = key[2];
    if (embeddedId) *embeddedId = key[3];
  }
  return st;
}

// ---- mesh controls --------------------------------------------------------------------------

int mDbGetMaxMeshControlId(int32_t* id) { return dbRelHighestId(DB_REL_MESH_CONTROL, id); }
int mDbGetMaxMeshControlLabel(int32_t* label) { return dbRelHighestLabel(DB_REL_MESH_CONTROL, label); }

// Appends for the highest id like mDbAddCadModelId, so the relation's highestId has to be set
// before the call.
int mDbAddMeshControlId(int32_t id, RecordKey key) {
  BTreeIndex* ix = cadIndex(DB_REL_MESH_CONTROL, "id");
  return id == dbRel(DB_REL_MESH_CONTROL)->highestId ? bTreeAppend(ix, &id, &key) : bTreeInsert(ix, &id, &key);
}

int mDbRemoveMeshControlId(int32_t id) { return bTreeDelete(cadIndex(DB_REL_MESH_CONTROL, "id"), &id); }

// The key sorts by label and then id, so both must be the highest for the pair to belong at the
// end. With highest label 9 and highest id 20, {9, 20} is appended, but {4, 20} sorts before the
// entries of label 9 and needs a normal insert.
int mDbAddMeshControlLabel(int32_t label, int32_t id, RecordKey key) {
  const Relation* rel = dbRel(DB_REL_MESH_CONTROL);
  const int32_t pair[2] = {label, id};
  BTreeIndex* ix = cadIndex(DB_REL_MESH_CONTROL, "label");
  return label == rel->highestLabel && id == rel->highestId ? bTreeAppend(ix, pair, &key) : bTreeInsert(ix, pair, &key);
}

int mDbRemoveMeshControlLabel(int32_t label, int32_t id) {
  const int32_t pair[2] = {label, id};
  if (int st = bTreeDelete(cadIndex(DB_REL_MESH_CONTROL, "label"), pair)) return st;
  Relation* rel = dbRel(DB_REL_MESH_CONTROL);
  // Once the maximum is -1, adding an ordinary label no longer matches it and goes through
  // bTreeInsert until the maximum is set again.
  if (rel->highestLabel == label) rel->highestLabel = -1;
  return 0;
}

int mDbFindMeshControl(int32_t id, RecordKey* key) { return cadFetch(DB_REL_MESH_CONTROL, "id", &id, key); }

int mDbGetMeshControlReadKeyId(int32_t id, void** address) {
  RecordKey key{0, 0};
  return cadMap(mDbFindMeshControl(id, &key), key, DB_MESH_CONTROL_HEADER_BYTES, address, false);
}

int mDbGetMeshControlWriteKeyId(int32_t id, void** address) {
  RecordKey key{0, 0};
  return cadMap(mDbFindMeshControl(id, &key), key, DB_MESH_CONTROL_HEADER_BYTES, address, true);
}

int mDbGetFirstMeshControl(int32_t* id) {
  int32_t key[4];
  int st = cadWalkFirst(&cadWalks.controls, DB_REL_MESH_CONTROL, "id", 0, nullptr, key, nullptr);
  if (st == 0 && id) *id = key[0];
  return st;
}

int mDbGetNextMeshControl(int32_t* id) {
  int32_t key[4];
  int st = dbRelWalkNext(&cadWalks.controls, key, nullptr);
  if (st == 0 && id) *id = key[0];
  return st;
}

// Kept in both directions, like the tag links: {kind, id, control} finds an entity's controls and
// {control, kind, id} finds a control's entities.
int mDbAddMeshControlEntity(int32_t kind, int32_t id, int32_t control) {
  const int32_t a[3] = {kind, id, control}, b[3] = {control, kind, id};
  return cadAddPair(DB_REL_MESH_CONTROL, "entity-id", a, nullptr, "id-entity", b);
}

int mDbRemoveMeshControlEntity(int32_t kind, int32_t id, int32_t control) {
  const int32_t a[3] = {kind, id, control}, b[3] = {control, kind, id};
  return cadRemovePair(DB_REL_MESH_CONTROL, "entity-id", a, "id-entity", b);
}

// The control is the only fixed word, so the walk runs through its entities in order of kind and
// then id.
int mDbGetFirstEntityOfMeshControl(int32_t control, int32_t* kind, int32_t* id) {
  int32_t key[4];
  int st = cadWalkFirst(&cadWalks.entitiesOfControl, DB_REL_MESH_CONTROL, "id-entity", 1, &control, key, nullptr);
  if (st == 0) {
    if (kind) *kind = key[1];
    if (id) *id = key[2];
  }
  return st;
}

int mDbGetNextEntityOfMeshControl(int32_t* kind, int32_t* id) {
  int32_t key[4];
  int st = dbRelWalkNext(&cadWalks.entitiesOfControl, key, nullptr);
  if (st == 0) {
    if (kind) *kind = key[1];
    if (id) *id = key[2];
  }
  return st;
}

// Despite the name, the output is a mesh control's id: the entity is the input, and the control is
// the third word of its "entity-id" key.
int mDbGetFirstEntityId(int32_t kind, int32_t id, int32_t* control) {
  const int32_t v[2] = {kind, id};
  int32_t key[4];
  int st = cadWalkFirst(&cadWalks.controlsOfEntity, DB_REL_MESH_CONTROL, "entity-id", 2, v, key, nullptr);
  if (st == 0 && control) *control = key[2];
  return st;
}

int mDbGetNextEntityId(int32_t* control) {
  int32_t key[4];
  int st = dbRelWalkNext(&cadWalks.controlsOfEntity, key, nullptr);
  if (st == 0 && control) *control = key[2];
  return st;
}

int mDbAddEntityHardGeom(int32_t kind, int32_t id, int32_t hardKind, int32_t hardId, const void* data) {
  const int32_t a[4] = {kind, id, hardKind, hardId}, b[4] = {hardKind, hardId, kind, id};
  // Null data is stored as 16 zero bytes; otherwise the caller's buffer must have 16 readable
  // bytes. Only the entity-first key carries them, so the walk over "hardgeom-entity" cannot
  // return them.
  unsigned char bytes[DB_HARD_GEOM_DATA_BYTES] = {};
  if (data) std::memcpy(bytes, data, sizeof bytes);
  return cadAddPair(DB_REL_MESH_CONTROL, "entity-hardgeom", a, bytes, "hardgeom-entity", b);
}

int mDbRemoveEntityHardGeom(int32_t kind, int32_t id, int32_t hardKind, int32_t hardId) {
  const int32_t a[4] = {kind, id, hardKind, hardId}, b[4] = {hardKind, hardId, kind, id};
  return cadRemovePair(DB_REL_MESH_CONTROL, "entity-hardgeom", a, "hardgeom-entity", b);
}

namespace {

// Common ending of the hard-geometry walks. The key must come from "entity-hardgeom", where the
// hard kind and id are words 2 and 3. On failure nothing is written, and null outputs are skipped.
int cadHardOut(int st, const int32_t* key, const unsigned char* bytes, int32_t* hardKind, int32_t* hardId, void* data) {
  if (st == 0) {
    if (hardKind) *hardKind = key[2];
    if (hardId) *hardId = key[3];
    if (data) std::memcpy(data, bytes, DB_HARD_GEOM_DATA_BYTES);
  }
  return st;
}

}  // namespace

// Runs on the shared hardOfEntity walk, so calling it inside a mDbGetNextEntityHardGeom loop moves
// that loop's position. Any nonzero status ends the collection, and the ids found so far are
// returned.
std::vector<int32_t> mDbEntityHardCurves(int32_t kind, int32_t id) {
  std::vector<int32_t> curves;
  int32_t hardKind = 0, hardId = 0;
  // Must hold DB_HARD_GEOM_DATA_BYTES, since cadHardOut copies that many into it, although the
  // bytes are not used here.
  unsigned char data[16];
  for (int st = mDbGetFirstEntityHardGeom(kind, id, &hardKind, &hardId, data); st == 0;
       st = mDbGetNextEntityHardGeom(&hardKind, &hardId, data))
    if (hardKind == 1) curves.push_back(hardId);
  return curves;
}

int mDbGetFirstEntityHardGeom(int32_t kind, int32_t id, int32_t* hardKind, int32_t* hardId, void* data) {
  const int32_t v[2] = {kind, id};
  int32_t key[4];
  // The walk fills this local buffer, so callers may pass null data and a failed step leaves their
  // own buffer unchanged.
  unsigned char bytes[DB_HARD_GEOM_DATA_BYTES];
  int st = cadWalkFirst(&cadWalks.hardOfEntity, DB_REL_MESH_CONTROL, "entity-hardgeom", 2, v, key, bytes);
  return cadHardOut(st, key, bytes, hardKind, hardId, data);
}

int mDbGetNextEntityHardGeom(int32_t* hardKind, int32_t* hardId, void* data) {
  int32_t key[4];
  unsigned char bytes[DB_HARD_GEOM_DATA_BYTES];
  int st = dbRelWalkNext(&cadWalks.hardOfEntity, key, bytes);
  return cadHardOut(st, key, bytes, hardKind, hardId, data);
}

int mDbGetFirstHardGeomOfEntity(BTreePosition* position, int32_t kind, int32_t id, int32_t hardKind, int32_t* hardId,
                                void* data) {
  if (!position) return DB_STS_REL_BAD_ARGUMENT;
  // A local walk replaces the shared one and its position is handed to the caller, so several of
  // these loops can run at once, each with its own position.
  DbRelWalk walk;
  const int32_t v[3] = {kind, id, hardKind};
  int32_t key[4];
  unsigned char bytes[DB_HARD_GEOM_DATA_BYTES];
  int st = cadWalkFirst(&walk, DB_REL_MESH_CONTROL, "entity-hardgeom", 3, v, key, bytes);
  *position = walk.position;
  return cadHardOut(st, key, bytes, nullptr, hardId, data);
}

int mDbGetNextHardGeomOfEntity(BTreePosition* position, int32_t kind, int32_t id, int32_t hardKind, int32_t* hardId,
                               void* data) {
  if (!position) return DB_STS_REL_BAD_ARGUMENT;
  int32_t key[4];
  unsigned char bytes[DB_HARD_GEOM_DATA_BYTES];
  int st = bTreeNext(cadIndex(DB_REL_MESH_CONTROL, "entity-hardgeom"), position, key, bytes);
  // A bare position knows nothing of the starting prefix, so the three words are compared here. In
  // a loop over {2, 5, 1}, reaching {2, 5, 2, 8} ends it with "no record"; the caller must pass
  // the same kind, id and hardKind as at the start.
  if (st == 0 && (key[0] != kind || key[1] != id || key[2] != hardKind)) st = DB_STS_REL_NO_RECORD;
  return cadHardOut(st, key, bytes, nullptr, hardId, data);
}

// Gives the same entries as mDbGetFirstHardGeomOfEntity but keeps its place in the shared
// hardOfType walk, so it suits loops that are not nested in one another.
int mDbGetFirstHardGeomOfType(int32_t kind, int32_t id, int32_t hardKind, int32_t* hardId, void* data) {
  const int32_t v[3] = {kind, id, hardKind};
  int32_t key[4];
  unsigned char bytes[DB_HARD_GEOM_DATA_BYTES];
  int st = cadWalkFirst(&cadWalks.hardOfType, DB_REL_MESH_CONTROL, "entity-hardgeom", 3, v, key, bytes);
  return cadHardOut(st, key, bytes, nullptr, hardId, data);
}

int mDbGetNextHardGeomOfType(int32_t* hardId, void* data) {
  int32_t key[4];
  unsigned char bytes[DB_HARD_GEOM_DATA_BYTES];
  int st = dbRelWalkNext(&cadWalks.hardOfType, key, bytes);
  return cadHardOut(st, key, bytes, nullptr, hardId, data);
}

// Reverse lookup through "hardgeom-entity": the hard geometry leads the key and the entity using
// it is in words 2 and 3.
int mDbGetFirstHardGeomEntity(int32_t hardKind, int32_t hardId, int32_t* kind, int32_t* id) {
  const int32_t v[2] = {hardKind, hardId};
  int32_t key[4];
  int st = cadWalkFirst(&cadWalks.entitiesOfHard, DB_REL_MESH_CONTROL, "hardgeom-entity", 2, v, key, nullptr);
  if (st == 0) {
    if (kind) *kind = key[2];
    if (id) *id = key[3];
  }
  return st;
}

// Continues from the last mDbGetFirstHardGeomEntity; on a nonzero status both outputs keep their
// previous values, so test the status before using them.
int mDbGetNextHardGeomEntity(int32_t* kind, int32_t* id) {
  int32_t key[4];
  int st = dbRelWalkNext(&cadWalks.entitiesOfHard, key, nullptr);
  if (st == 0) {
    if (kind) *kind = key[2];
    if (id) *id = key[3];
  }
  return st;
}
