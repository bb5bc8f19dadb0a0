// Relations of the in-memory database: 43 numbered sets of fixed-size
// records in the entity heap, each with up to eight B-tree indexes whose data
// is the record's RecordKey. Generic row operations insert and delete rows by
// key; walks are first/next pairs that end with 13000213.
#pragma once

#include <cstdint>

#include "db/util/btree/bTreeEngine.h"

constexpr int DB_RELATION_COUNT = 43;
constexpr int DB_RELATION_MAX_INDEXES = 8;
// Saved form of a relation descriptor: 13 words and 8 index descriptors.
constexpr int32_t DB_RELATION_SAVED_BYTES = 3508;
constexpr int32_t DB_RELATION_HEADER_BYTES = 52;
constexpr int32_t DB_INDEX_SAVED_BYTES = 432;

constexpr int DB_STS_REL_NO_RECORD = 13000213;
constexpr int DB_STS_REL_DUPLICATE = 13000004;
constexpr int DB_STS_REL_BAD_ARGUMENT = 13000002;

// Relation numbers (their position in the saved table).
enum DbRelationNumber : int {
  DB_REL_POINT = 0,
  DB_REL_CURVE,
  DB_REL_SURFACE,
  DB_REL_SOLID,
  DB_REL_CAD_MODEL,
  DB_REL_CAD_MODEL_TAG,
  DB_REL_GRAPHICS_ELEM_SCALAR,
  DB_REL_GRAPHICS_NODE_DEFORM,
  DB_REL_GRAPHICS_VECTOR,
  DB_REL_MARKER,
  DB_REL_MARKER_ENTITY,
  DB_REL_LBC_MARKER,
  DB_REL_LBC_MARKER_ENTITY,
  DB_REL_LBC,
  DB_REL_LBC_MARKER_IN_MARKER,
  DB_REL_LBC_DATA,
  DB_REL_LBC_APP_REGION,
  DB_REL_LBC_FEM_REGION,
  DB_REL_LBC_FEM_DATA,
  DB_REL_LBC_CONNECT,
  DB_REL_LBC_ORDER,
  DB_REL_EMBEDDINGS,
  DB_REL_MESH_CONTROL,
  DB_REL_DOF_LIST,
  DB_REL_NODE,
  DB_REL_ELEMENT,
  DB_REL_SUPER_ELEMENT,
  DB_REL_PLANES,
  DB_REL_VECTORS,
  DB_REL_MPC,
  DB_REL_MPC_TERM,
  DB_REL_MPC_TERM_DOF,
  DB_REL_MPC_TERM_NODE,
  DB_REL_MPC_TYPE,
  DB_REL_SUB_MPC,
  DB_REL_VALID_MPC_TYPE,
  DB_REL_BEAM_SECTION,
  DB_REL_FIELD_RES_ELEM,
  DB_REL_FIELD_RES_NODE,
  DB_REL_PHYS_PROP_VALUE,
  DB_REL_DESIGN_VARIABLE,
  DB_REL_DESIGN_STUDY,
  DB_REL_DESIGN_NAME
};

// Key types: they select an index's compare function.
enum : int32_t {
  DB_KEY_INT1 = 0,      // one signed 32-bit integer
  DB_KEY_INT2 = 1,      // two, lexicographic
  DB_KEY_INT3 = 2,      // three
  DB_KEY_INT4 = 3,      // four
  DB_KEY_REAL_INT = 4,  // single-precision real, ties by a 32-bit integer
  DB_KEY_TEXT = 5       // NUL-terminated text, byte-wise
};

// Types of KeyField entries.
enum : int32_t {
  DB_FIELD_NONE = -1,
  DB_FIELD_TEXT = 0,
  DB_FIELD_INT8 = 1,
  DB_FIELD_INT16 = 3,
  DB_FIELD_INT32 = 4,
  DB_FIELD_REAL = 8
};

// Relation descriptor. In memory the index array is 8-aligned (3512 bytes);
// the saved form packs the 13 header words and the 8 descriptors (3508).
struct Relation {
  int32_t reserved0;
  int32_t reserved1;
  int32_t number;
  int32_t reserved3;
  int32_t highestId;     // cached, -1 when not known
  int32_t highestLabel;  // cached, -1 when not known
  int32_t recordSize;    // 0: indexes only, or sized by the allocate method
  int32_t recordCount;
  int32_t latestLabel;  // label of the last record entered with a positive label
  int32_t reserved9;
  int32_t reserved10;
  int32_t reserved11;
  int32_t indexCount;
  BTreeIndex index[DB_RELATION_MAX_INDEXES];
};

// Ten operation slots per relation. Slots 0-3 take the record's key, the
// triggers (4-9) its memory address. Every slot returns a status.
using RelAllocateMethod = int (*)(int32_t count, RecordKey* key);
using RelRecordMethod = int (*)(RecordKey* key);
using RelTriggerMethod = int (*)(void* record);
struct RelationMethods {
  RelAllocateMethod allocate;     // 0
  RelRecordMethod insert;         // 1
  RelRecordMethod remove;         // 2
  RelRecordMethod release;        // 3
  RelTriggerMethod afterInsert;   // 4: run second
  RelTriggerMethod beforeInsert;  // 5: run first
  RelTriggerMethod afterDelete;   // 6: run second
  RelTriggerMethod beforeDelete;  // 7: run first
  RelTriggerMethod reserved8;
  RelTriggerMethod reserved9;
};

// Relation catalogue entry (relations 0 to 39): name and record fields.
struct RelationCatalogEntry {
  char name[32];
  int32_t fieldCount;
  const KeyField* fields;
};

// ---- table -------------------------------------------------------------------
// The current relation table (43 descriptors in relation-number order).
Relation* dbRelTable();
// One relation, null outside 0..42.
Relation* dbRel(int relation);
// The compiled-in table (every index empty).
const Relation* dbRelCompiledTable();
// One relation of the compiled-in table, built into `out` (nothing outside 0..42).
void dbRelCompiledRelation(int relation, Relation* out);
// The current table for a caller that writes every descriptor of it (a saved table being loaded)
// and then binds its compare functions: it is not filled from the compiled-in table first.
Relation* dbRelTableToLoad();
// Replaces the current table by the compiled-in one and binds its compare
// functions.
void dbRelResetTable();
// Compare function of a key type (null for an unknown type).
BTreeCompare dbRelCompareForKeyType(int32_t keyType);
// Sets the compare function of every index of the current table from its key
// type.
void dbRelBindCompareFunctions();
// Index number of a named index of a relation, -1 when absent.
int dbRelIndexNumber(int relation, const char* indexName);
// Catalogue entry, null for relations 40 to 42 and outside the table.
const RelationCatalogEntry* dbRelCatalog(int relation);
// Catalogue name, or the report's name for relations without an entry.
const char* dbRelName(int relation);

// ---- methods -----------------------------------------------------------------
// Method slots of a relation (null outside 0..42); never-null slots.
const RelationMethods* dbRelMethods(int relation);
// Installs a relation's own methods; null slots keep the defaults.
void dbRelSetMethods(int relation, const RelationMethods& methods);
// Back to the default methods of every relation.
void dbRelResetMethods();

// ---- generic row operations ----------------------------------------------------
// Allocates a zeroed block of `bytes` (the record size when 0) and maps it.
// `address` may be null.
int dbAllocRecord(int relation, RecordKey* key, void** address, int32_t bytes);
// keys[i] is the key of index i. Allocates the record, fills its stored key
// fields, runs the insert triggers, enters every key and counts the record.
// A relation without a record size (and bytes 0) keeps only the keys; its
// triggers are given a null record, and deletes remove the key alone.
int dbRelInsertRow(int relation, const void* const* keys, void** address, int32_t bytes);
// Deletes the one row whose key in `index` equals `key`.
int dbRelDeleteRow(int relation, int index, const void* key, int strict);
int dbRelDeleteRowStrict(int relation, int index, const void* key);
int dbRelDeleteRowLenient(int relation, int index, const void* key);
// Deletes every row whose first `count` key words in `index` equal those of
// `values` (a complete key of the index).
int dbRelDeleteRowsWorker(int relation, int index, int count, const void* values, int strict);
int dbRelDeleteRowsStrict(int relation, int index, int count, const void* values);
int dbRelDeleteRowsLenient(int relation, int index, int count, const void* values);
// As the prefix delete, for rows whose 32-bit integer at filterOffsets[i]
// equals filterValues[i] for every i.
int dbRelDeleteRowsWhere(int relation, int index, int count, const int32_t* values, int filterCount,
                         const int32_t* filterValues, const int32_t* filterOffsets);

// ---- walks -----------------------------------------------------------------------
// State of one first/next walk over an index, restricted to keys that begin
// with the probe's first `count` 32-bit words.
constexpr int DB_REL_WALK_MAX_KEY = 128;
struct DbRelWalk {
  int relation;
  int index;
  BTreePosition position;
  int32_t count;
  unsigned char probe[DB_REL_WALK_MAX_KEY];
};
// First entry at or above the probe (count 0: the first of the index);
// 13000213 when none begins with the probe.
int dbRelWalkFirst(DbRelWalk* walk, int relation, int index, int count, const void* probe, void* keyOut, void* dataOut);
int dbRelWalkNext(DbRelWalk* walk, void* keyOut, void* dataOut);

// ---- id and label conventions ------------------------------------------------------
// Highest id and label (cached in the header; from the "id" / "label" index
// when the cache is cleared; 0 for an empty index).
int dbRelHighestId(int relation, int32_t* id);
int dbRelHighestLabel(int relation, int32_t* label);
// Numbers a new record (words 0 and 1: id and label): id = highest id + 1,
// label 0 becomes highest label + 1, a higher label raises the cache.
int dbRelAssignIdLabel(int relation, int32_t* record);
// Enters the id, then the (label, id) pair, appending when they are the
// highest; a positive label becomes the latest label.
int dbRelEnterIdLabel(int relation, const int32_t* record, RecordKey key);
// Removes the id and the (label, id) pair; the caches are cleared.
int dbRelRemoveIdLabel(int relation, const int32_t* record);
// First (label, id) pair with this label.
int dbRelFindByLabel(int relation, int32_t label, int32_t* id, RecordKey* key);
