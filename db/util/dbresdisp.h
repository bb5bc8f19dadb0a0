// Result-display relations (graphics_elem_scalar, graphics_node_deform,
// graphics_vector) and the record cursor over the node relation.
#pragma once

#include <cstdint>

#include "db/util/btree/bTreePageStore.h"

// Table id of a result-display record; graphics_vector's entry count and
// entries (88 bytes each, key values in the first two words).
constexpr int32_t DB_RESDISP_ID_OFFSET = 88;
constexpr int32_t DB_RESDISP_VECTOR_COUNT_OFFSET = 104;
constexpr int32_t DB_RESDISP_VECTOR_ENTRY_OFFSET = 108;
constexpr int32_t DB_RESDISP_VECTOR_ENTRY_BYTES = 88;
// graphics_elem_scalar's row count and rows (element id, value count, the values).
constexpr int32_t DB_RESDISP_SCALAR_COUNT_OFFSET = 92;
constexpr int32_t DB_RESDISP_SCALAR_ROW_OFFSET = 96;

// A vector table shown by a group cannot be deleted.
constexpr int DB_STS_VECTOR_IN_USE = 13000005;

// Installs the methods of relations 6, 7 and 8 (allocate, insert, remove,
// release; graphics_vector's delete trigger).
void dbResDispInstallMethods();

// The record of a result-display relation at `key`: its block checked against its page to hold
// the table id, a graphics vector's entries and an element scalar table's rows. 0, the status of a
// block that cannot be had, or DB_STS_HEAP_DAMAGED after a message naming the database; `bytes`
// receives the block's length.
int dbResDispRecord(int relation, RecordKey key, const char** record, int32_t* bytes = nullptr);
// Status of the record a walk of relation 6, 7 or 8 could not give (its walk then ended there), 0
// when the walk gave every record.
int mDbResDispWalkStatus(int relation);

// ---- graphics_elem_scalar ---------------------------------------------------
int mDbGetMaxElemScalarId(int32_t* id);
int mDbAddElemScalarId(int32_t id, RecordKey key);
int mDbFindElemScalar(int32_t id, RecordKey* key);
int mDbRemoveElemScalarId(int32_t id);
int mDbGetFirstElemScalar(int32_t* id);
int mDbGetNextElemScalar(int32_t* id);
void mDbFirstElemScalarRecord();
void* mDbNextElemScalarRecord();

// ---- graphics_node_deform ---------------------------------------------------
int mDbGetMaxNodeDeformId(int32_t* id);
int mDbAddNodeDeformId(int32_t id, RecordKey key);
int mDbFindNodeDeform(int32_t id, RecordKey* key);
int mDbRemoveNodeDeformId(int32_t id);
void mDbFirstNodeDeformRecord();
void* mDbNextNodeDeformRecord();

// ---- graphics_vector ----------------------------------------------------------
int mDbGetMaxGraphicsVectorId(int32_t* id);
int mDbAddGraphicsVectorId(int32_t id, RecordKey key);
int mDbFindGraphicsVector(int32_t id, RecordKey* key);
int mDbRemoveGraphicsVectorId(int32_t id);
void mDbFirstGraphicsVectorRecord();
void* mDbNextGraphicsVectorRecord();

// "info" index: (entry word 0, entry word 1, table id, entry index).
int mDbAddInfo(int32_t w0, int32_t w1, int32_t table, int32_t index, RecordKey key);
int mDbRemoveInfo(int32_t w0, int32_t w1, int32_t table, int32_t index);
// Entries whose first two values are (w0, w1), ascending; 13000213 at the end.
int mDbGetFirstInfo(int32_t w0, int32_t w1, int32_t* table, int32_t* index, RecordKey* key);
int mDbGetNextInfo(int32_t* table, int32_t* index, RecordKey* key);

// Delete trigger of graphics_vector: 0 when no group shows the table (id at
// byte 88 of the record), 13000005 when one does.
int dbGraphicsVectorInUse(void* record);

// ---- node record cursor (relation node, index "id") ------------------------------
struct DbMemCursor {
  int32_t unused;
  BTreePosition position;
  void* current;  // read address of the current node record, null at the end
};
// Read address of a node record; null and the status on a failure.
int DbMemGetRecordById(int32_t id, void** address);
int DbMemFindRecord(int32_t id, RecordKey* key);
// Positions the cursor on the lowest node id.
int DbMemFirstRecord(DbMemCursor* cursor);
// Returns the current address (null when the walk is over) and moves on.
void* DbMemNextRecord(DbMemCursor* cursor);
