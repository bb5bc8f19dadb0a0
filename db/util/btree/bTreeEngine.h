// B-tree index engine: indexes of fixed-size entries (key followed by data)
// kept in pages of a page store, with unique keys ordered by a compare
// function. The engine keeps its working state in module variables that every
// call sets first: calls must not nest (a compare function or a visitor of
// bTreeForEach may not change the index being visited).
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/util/btree/bTreePageStore.h"

// Statuses.
constexpr int BTREE_STS_BAD_ARGUMENT = 13000002;
constexpr int BTREE_STS_DUPLICATE = 13000004;
constexpr int BTREE_STS_NO_RECORD = 13000213;

// Search modes of bTreeSearch.
constexpr int BTREE_SEARCH_BELOW = -2;     // largest key below
constexpr int BTREE_SEARCH_AT_BELOW = -1;  // largest key at or below
constexpr int BTREE_SEARCH_EQUAL = 0;      // equal key
constexpr int BTREE_SEARCH_AT_ABOVE = 1;   // smallest key at or above
constexpr int BTREE_SEARCH_ABOVE = 2;      // smallest key above

// compare (probe, stored): negative when probe sorts before stored, 0 when
// equal, positive after. The probe is always the caller's key.
using BTreeCompare = int (*)(const void* probe, const void* stored);

// Visitor of bTreeForEach; a non-zero result stops the visit.
using BTreeVisitor = int (*)(void* key, void* data);

// Description of one key field, kept by the relation layer in the index.
struct KeyField {
  char name[32];
  int32_t type;
  int32_t count;
  int32_t size;
  int32_t offset;
};

// Descriptor of one index: 432 bytes, saved with the relation table.
// The engine owns the fields from pageStore to compare; name, keyType,
// the statuses and the key fields belong to the relation layer.
struct BTreeIndex {
  char name[40];             // 0
  int32_t pageStore;         // 40: BTREE_STORE_INDEX_HEAP or BTREE_STORE_MEMORY
  int32_t rootPage;          // 44: -1 when empty
  int32_t keyType;           // 48
  int32_t keyLength;         // 52
  int32_t dataLength;        // 56
  int32_t reserved60;        // 60
  int32_t notFoundStatus;    // 64
  int32_t duplicateStatus;   // 68
  int32_t cursorPage;        // 72: -1 without cursor
  int32_t cursorKeyOffset;   // 76
  int32_t lastInsertPage;    // 80: -1 when unset
  int32_t lastInsertOffset;  // 84
  uint32_t runCounter;       // 88: consecutive inserts into one leaf
  int32_t rightmostLeaf;     // 92: -1 when empty
  BTreeCompare compare;      // 96: rebound whenever a saved table is loaded
  char reserved104[32];      // 104
  int32_t reserved136;       // 136: compare slot of the 32-bit layout
  int32_t keyFieldCount;     // 140
  KeyField keyFields[6];     // 144
};
static_assert(sizeof(BTreeIndex) == 432, "BTreeIndex is 432 bytes");
static_assert(offsetof(BTreeIndex, pageStore) == 40 && offsetof(BTreeIndex, rootPage) == 44 &&
                  offsetof(BTreeIndex, keyLength) == 52 && offsetof(BTreeIndex, cursorPage) == 72 &&
                  offsetof(BTreeIndex, runCounter) == 88 && offsetof(BTreeIndex, rightmostLeaf) == 92 &&
                  offsetof(BTreeIndex, keyFieldCount) == 140 && offsetof(BTreeIndex, keyFields) == 144,
              "BTreeIndex layout");

// Ordered walk returning pointers into the pages.
constexpr int BTREE_WALK_FRAMES = 32;
struct BTreeWalkFrame {
  int32_t pending;  // entries of the node not yet returned
  char* node;       // node memory, null when the walk has no node
  char* next;       // next slot (internal node) or entry (leaf)
};
struct BTreeWalk {
  int32_t depth;  // frames in use beyond the first; frames[depth] is current
  int32_t keyLength;
  int32_t entrySize;
  int32_t pageStore;
  BTreeWalkFrame frames[BTREE_WALK_FRAMES];
};

// Lookups. Output pointers may be null. A successful positioning call moves
// the cursor and the page store's current position to the entry it ends on.
int bTreeInitIndex(BTreeIndex* index, int32_t keyLength, int32_t dataLength, BTreeCompare compare,
                   int32_t pageStoreSelector);
int bTreeSearch(BTreeIndex* index, int mode, const void* key, void* keyOut, void* dataOut);
int bTreeFetch(BTreeIndex* index, const void* key, void* dataOut);
int bTreeFirst(BTreeIndex* index, void* keyOut, void* dataOut);
int bTreeLast(BTreeIndex* index, void* keyOut, void* dataOut);
int bTreeNext(BTreeIndex* index, BTreePosition* position, void* keyOut, void* dataOut);
// The entries from `position` on to the end of its page, as they lie: *entries at the position's
// entry, *count of them (1 where the page is not a leaf, whose next entry bTreeNext finds), each
// *entrySize bytes (key, then data). Valid until the next call of the engine; the cursor stays.
int bTreeRunAt(BTreeIndex* index, const BTreePosition* position, const char** entries, int32_t* count,
               int32_t* entrySize);
int bTreeModify(BTreeIndex* index, const void* key, const void* newData);
int bTreeCurrent(BTreeIndex* index, void** dataPointer);
int bTreeCopyState(const BTreeIndex* from, BTreeIndex* to);
int bTreeClear(BTreeIndex* index);
int bTreeFreeRecords(BTreeIndex* index);
int bTreeForEach(BTreeIndex* index, BTreeVisitor visitor);
int bTreeWalkStart(BTreeWalk* walk, BTreeIndex* index);
int bTreeWalkSeek(BTreeWalk* walk, BTreeIndex* index, const void* key);
int bTreeWalkNext(BTreeWalk* walk, void** keyPointer, void** dataPointer);
// Sums the used bytes and the capacities of all pages of the index.
int bTreeSpaceUsed(BTreeIndex* index, int64_t* usedBytes, int64_t* capacityBytes);

// Updates.
int bTreeInsert(BTreeIndex* index, const void* key, const void* data);
int bTreeAppend(BTreeIndex* index, const void* key, const void* data);
int bTreeDelete(BTreeIndex* index, const void* key);
