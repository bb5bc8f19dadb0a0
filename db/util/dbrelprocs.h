// Procedures of the labelled-entity relation and of the info relation, and
// the do-nothing procedures that fill the slots of relations without their
// own. The two relations keep their stored numbers: labelled entities are
// the mesh controls (relation 22), info records the graphics vectors
// (relation 8).
#pragma once

#include <cstdint>

#include "db/util/dbrel.h"

constexpr int DB_REL_LABELLED = DB_REL_MESH_CONTROL;
constexpr int DB_REL_INFO = DB_REL_GRAPHICS_VECTOR;

// Insert, remove and release slots of relations without procedures; 0.
int DbRelNoOp(RecordKey* key);
// Trigger slots of relations without triggers; 0.
int DbRelNoHook(void* record);

// Vectors: records of 28 bytes, id first and label second, the key of a
// block of words at byte 20. Alloc: n 0 a zeroed record, else a block of n
// words for the record given. Enter: id = largest id + 1; a label of 0
// becomes the largest label + 1, a larger given label the largest; the
// before-insert trigger, the id and label indexes, the block mapped, the
// after-insert trigger. Remove: the before-delete trigger, both index
// entries, the count, the largest-label cache when it held the label, the
// after-delete trigger. Free: the block, then the record.
int DbVectorAlloc(int32_t n, RecordKey* key);
int DbVectorEnter(RecordKey* key);
int DbVectorRemove(RecordKey* key);
int DbVectorFree(RecordKey* key);

// Labelled entities: records of n + 24 bytes, id first and label second.
// Alloc: a zeroed record. Enter: id = largest id + 1; a label of 0 becomes
// the largest label + 1, a larger given label the largest; the before-insert
// trigger, then the id and label indexes. Remove: the before-delete trigger,
// both index entries, the count, the largest-label cache when it held the
// label, the after-delete trigger. Free: the record.
int DbLabelledAlloc(int32_t n, RecordKey* key);
int DbLabelledEnter(RecordKey* key);
int DbLabelledRemove(RecordKey* key);
int DbLabelledFree(RecordKey* key);

// Info records: n bytes; the id at byte 88 (stored by the writer as the
// largest id + 1), the entry count at byte 104 and entries of 88 bytes from
// byte 108, the first two words of each its key. Enter: the largest id + 1
// into the id index, then (key, id, entry index) of every entry into the
// info index. Remove: every entry's key, then the record's id; the count is
// lowered once the id is out. The before-delete trigger refuses a record that
// a group shows.
int DbInfoAlloc(int32_t n, RecordKey* key);
int DbInfoEnter(RecordKey* key);
int DbInfoRemove(RecordKey* key);
int DbInfoFree(RecordKey* key);
