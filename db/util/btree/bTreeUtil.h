// Index sets: up to eight index descriptors allocated together in the shape
// of a relation descriptor; their indexes use the database index heap.
#pragma once

#include <cstdint>

#include "db/util/dbrel.h"

constexpr int BTREE_UTIL_STS_NO_MEMORY = 13000210;

using BTreeIndexSet = Relation;

// Allocates a zeroed set; 13000210 when memory runs out.
int bTreeUtilCreate(BTreeIndexSet** set);
// Takes the next free descriptor (empty index of the index heap); 13000002
// when the set holds 8 indexes already.
int bTreeUtilAddIndex(BTreeIndexSet* set, BTreeIndex** index, int32_t keyLength, int32_t dataLength,
                      BTreeCompare compare);
// Clears a non-empty index; 0.
int bTreeUtilReleaseIndex(BTreeIndex* index);
// Releases every index in use, then frees the set; 0.
int bTreeUtilDestroy(BTreeIndexSet* set);
