// Read-only index reader of the merge database: record references turned
// into addresses (pages mapped from the merge database's page cache on first
// use), and the B-tree searches, fetches and walks of its rolled-in relation
// indexes. The B-tree engine of the open database does the work on the merge
// database's own page table, so both databases can be read side by side.
// Nothing here writes to either database.
#pragma once

#include <cstdint>

#include "db/util/dbrel.h"

constexpr int DB_STS_MERGE_NO_RECORD = 13000213;
constexpr int DB_STS_MERGE_BAD_PAGE = 13000215;

// ---- addressing ---------------------------------------------------------------------
// Page -1: the offset is the address. Otherwise the page is mapped when it
// is not yet in memory. 0, 13000215, or the page cache's status.
int pdmMergeAddress(int32_t page, int32_t offset, int forWrite, char** address);
int pdmMergeAddressForRead(RecordKey key, void** address);
// Body length of the stored record at key: the heap header's word before
// it, when the header and the body lie within the record's page; -1 when
// they do not or the page cannot be read.
int32_t pdmMergeStoredBytes(RecordKey key);
int pdmMergePageAddress(int32_t page, char** address);
// Page-table entry of a page, mapped when needed.
int pdmMergeGetPage(int32_t page, PageTableEntry** entry);
// Position of the entry the last positioning operation ended on.
BTreePosition* pdmMergeLastPosition();

// ---- relation descriptors -------------------------------------------------------------
// Rolled-in descriptor of a relation; null when nothing is rolled in or the
// number is outside 0..42.
Relation* pdmMergeRelation(int relation);
// Index descriptor; null when absent.
BTreeIndex* pdmMergeIndex(int relation, int index);

// ---- B-tree operations (statuses of the engine; 13000213 when nothing is found) ----------
int pdmMergeBTreeSearch(BTreeIndex* index, int mode, const void* key, void* keyOut, void* dataOut);
int pdmMergeBTreeFetch(BTreeIndex* index, const void* key, void* dataOut);
int pdmMergeBTreeFirst(BTreeIndex* index, void* keyOut, void* dataOut);
int pdmMergeBTreeLast(BTreeIndex* index, void* keyOut, void* dataOut);
int pdmMergeBTreeNext(BTreeIndex* index, BTreePosition* cursor, void* keyOut, void* dataOut);
int pdmMergeBTreeInitIndex(BTreeIndex* index, int32_t keyLength, int32_t dataLength, BTreeCompare compare,
                           int32_t heapSelector);
// Fetches `key` in an index of a relation and addresses the record its data
// names. 0, 13000213 or an addressing status.
int pdmMergeRelGetForRead(int relation, int index, const void* key, int unused, void** address);

// ---- scans ------------------------------------------------------------------------------
// Records whose first `keyCount` key parts (the index's key fields) equal the
// key values: an integer part compares the 32-bit integer at its offset in
// the record, a text part the text. The walk starts at the first entry not
// below the key values laid out as a key.
constexpr int PDM_MERGE_SCAN_KEYS = 6;
struct PdmMergeScan {
  BTreeIndex* index;
  BTreePosition cursor;
  const char* record;  // current record, null at the end
  int update;
  int keyCount;
  int32_t keys[PDM_MERGE_SCAN_KEYS];
  const char* texts[PDM_MERGE_SCAN_KEYS];
};
int pdmMergeScanFirst(PdmMergeScan* scan);
// The current record before the step; null at the end.
const char* pdmMergeScanNext(PdmMergeScan* scan);

// ---- paired walk --------------------------------------------------------------------------
// Two indexes of one key layout read as one stream in key order (ties from A).
struct PdmMergeFetchDescriptor {
  int statusA;
  int statusB;
  BTreePosition cursorA;
  BTreePosition cursorB;
  int32_t walkKey;
};
int pdmMergePairedWalkBegin(PdmMergeFetchDescriptor* walk, BTreeIndex* a, BTreeIndex* b, const void* key);
int pdmMergePairedWalkNext(PdmMergeFetchDescriptor* walk, BTreeIndex* a, BTreeIndex* b, void* keyOut, void* dataOut);
