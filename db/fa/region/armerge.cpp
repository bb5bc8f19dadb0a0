// Superelements and DOF lists of the merge database.
#include "db/fa/region/armerge.h"

#include <cstring>

#include "db/fa/region/appregion.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergewalk.h"
#include "db/merge/dbmergeindex.h"
#include "db/merge/dbmergeread.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// Reads superelement and DOF list records of the merge database by id, by name or in sequence. A
// lookup finds the stored record through a B-tree index, checks its bounds, and wraps it in an
// allocated record whose entity ids are read from application-region lists. That record points at
// the stored bytes without copying them and owns its id arrays, so callers hand it back to the
// matching free function. Sequential reading uses one file-wide scan per relation: the First call
// must come before the Next calls, and the record and name variants advance the same scan.
constexpr int kMarMergeApp = 7;
constexpr int kMarNameBytes = 80;
// The list id is the last word needed: 692 + 4 = 696, the smallest body accepted.
constexpr int kMarSuperIdOffset = 8, kMarSuperNameOffset = 12, kMarSuperListOffset = 692, kMarSuperBytes = 696;
// Item i starts at 96 + 8 * i, so item 2 is at 112. A body of 96 bytes is a valid list without
// items.
constexpr int kMarDofIdOffset = 0, kMarDofNameOffset = 4, kMarDofCountOffset = 92, kMarDofItemsOffset = 96,
              kMarDofItemBytes = 8;

// Null is accepted, so a partly filled record can be freed.
void marMergeFree(void* block) {
  if (block) MEM_FREE(kMarMergeApp, block);
}

// Copying the bytes avoids any alignment demand on the record address.
int32_t marWordAt(const void* record, int offset) {
  int32_t v;
  std::memcpy(&v, static_cast<const char*>(record) + offset, 4);
  return v;
}

// Entity ids of an application-region list (list id 0: none); 0 or a status.
int marListIds(int listId, int32_t* count, int32_t** ids) {
  *count = 0;
  *ids = nullptr;
  if (listId == 0) return 0;
  int n = 0;
  if (int st = DbGetAppRegionListItemCount(listId, &n)) return st;
  // An empty list succeeds with null ids, so callers must go by the count.
  if (n <= 0) return 0;
  *ids = static_cast<int32_t*>(MEM_ALLOC(kMarMergeApp, static_cast<unsigned>(n) * 4u));
  if (!*ids) return PDM_MERGE_STS_NO_MEMORY;
  // The capacity goes in and the number written comes out; only that number is reported. If the
  // read fails, the count stays 0 and the block stays in *ids for the caller to free.
  int got = n;
  if (int st = DbGetAppRegionListItems(listId, &got, nullptr, *ids, nullptr)) return st;
  *count = got;
  return 0;
}

// Walks the id index upwards to the first positive key: keys -5, 0, 12 give 12. A missing index, a
// failed read and no positive key all give 0.
int marSmallestId(int relation) {
  BTreeIndex* ix = pdmMergeIndex(relation, 0);
  if (!ix) return 0;
  int32_t key = 0;
  int st = pdmMergeBTreeFirst(ix, &key, nullptr);
  // The position is copied right after the first read because the walk needs a cursor of its own
  // to step from.
  BTreePosition cursor = *pdmMergeLastPosition();
  while (st == 0) {
    if (key > 0) return key;
    st = pdmMergeBTreeNext(ix, &cursor, &key, nullptr);
  }
  return 0;
}

// Only the last key is looked at; a negative one gives 0, as does a missing or empty index.
int marLargestId(int relation) {
  BTreeIndex* ix = pdmMergeIndex(relation, 0);
  int32_t key = 0;
  if (!ix || pdmMergeBTreeLast(ix, &key, nullptr) != 0 || key < 0) return 0;
  return key;
}

int marRelationCount(int relation) {
  const Relation* rel = pdmMergeRelation(relation);
  return rel ? rel->recordCount : 0;
}

PdmMergeScan marSuperScan{}, marDofScan{};

// Resetting the scan drops any earlier progress. Without an index the scan stays unset, which
// makes the Next functions stop at once.
int marScanFirst(PdmMergeScan& scan, int relation) {
  scan = PdmMergeScan{};
  scan.index = pdmMergeIndex(relation, 0);
  if (!scan.index) return DB_STS_MERGE_NO_RECORD;
  return pdmMergeScanFirst(&scan);
}

// Copies all 80 bytes and adds no terminator, so the target needs room for 80 and a name filling
// the field ends without a zero.
void marCopyName(char* out, const void* record, int offset) {
  std::memcpy(out, static_cast<const char*>(record) + offset, kMarNameBytes);
}

// Body length of a stored record: the heap header's word before it.
int32_t marRecordBytes(const void* record) { return marWordAt(static_cast<const char*>(record) - 8, 0); }

// Items of a DOF list that its record really holds.
int marDofItems(const void* record) {
  const int32_t stored = marWordAt(record, kMarDofCountOffset);
  // A body of 120 bytes has room for (120 - 96) / 8 = 3 items, so a stored count of 5 yields 3 and
  // a count of 2 stays 2.
  const int32_t room = (marRecordBytes(record) - kMarDofItemsOffset) / kMarDofItemBytes;
  return stored < room ? stored : room;
}

// The stored record of a key of index 0 (id) or 1 (name). Its header must
// lie within its page and its body hold at least `minBytes`; a record that
// does not is refused with 13000215.
int marFindRecord(int relation, int index, const void* key, int32_t minBytes, const void** record) {
  *record = nullptr;
  char probe[kMarNameBytes];
  const void* k = key;
  if (index == 1) {
    // Name keys are compared as full 80-byte fields, so shorter names are padded with zeros and
    // longer ones cut at 80 bytes.
    std::memset(probe, 0, sizeof probe);
    const char* text = static_cast<const char*>(key);
    std::memcpy(probe, text, strnlen(text, sizeof probe));
    k = probe;
  }
  BTreeIndex* ix = pdmMergeIndex(relation, index);
  if (!ix) return DB_STS_MERGE_NO_RECORD;
  RecordKey ref{0, 0};
  // The fetch fills ref from the index entry, so an entry of another length is refused first.
  if (ix->dataLength != static_cast<int32_t>(sizeof ref)) return DB_STS_MERGE_BAD_PAGE;
  if (int st = pdmMergeBTreeFetch(ix, k, &ref)) return st;
  void* a = nullptr;
  if (int st = pdmMergeAddressForRead(ref, &a)) return st;
  const PdmMergeData& data = pdmMergeData();
  // The body length sits 8 bytes before the record, so an offset below 8 would put that read
  // outside the page.
  if (ref.page < 0 || ref.page >= data.pageCount || ref.offset < 8) return DB_STS_MERGE_BAD_PAGE;
  const int32_t bytes = marRecordBytes(a);
  // The sum is taken in 64 bits so a huge length cannot wrap. In a page of 4096 bytes, a 696-byte
  // body fits at offset 3400 but not at 3500.
  if (bytes < minBytes || static_cast<int64_t>(ref.offset) + bytes > data.pages[ref.page].size)
    return DB_STS_MERGE_BAD_PAGE;
  *record = a;
  return 0;
}

// Read fills the arrays of the new record; if it fails, release frees what was already attached
// and *out stays null.
template <class Record, class Read, class Free>
int marGetRecord(int relation, int index, const void* key, int32_t minBytes, Record** out, Read read, Free release) {
  *out = nullptr;
  const void* stored = nullptr;
  if (int st = marFindRecord(relation, index, key, minBytes, &stored)) return st;
  auto* r = static_cast<Record*>(MEM_ALLOC(kMarMergeApp, sizeof(Record)));
  if (!r) return PDM_MERGE_STS_NO_MEMORY;
  // Release tests the pointers, so they must be null before read can fail.
  std::memset(r, 0, sizeof *r);
  r->record = stored;
  if (int st = read(r)) {
    release(r);
    return st;
  }
  *out = r;
  return 0;
}

}  // namespace

// ---- superelements ----------------------------------------------------------------------

int pdmMergeReadSuperelementMembers(pdmMergeSuperelementRecord* record) {
  if (!DbMergeDbOpen()) return DB_STS_MERGE_NO_RECORD;
  // The region calls take no database argument; this scope object has to live until they are done.
  DbMergeCurrentScope current;
  return marListIds(marWordAt(record->record, kMarSuperListOffset), &record->memberCount, &record->memberIds);
}

void pdmMergeFreeSuperelement(pdmMergeSuperelementRecord* record) {
  if (!record) return;
  marMergeFree(record->memberIds);
  marMergeFree(record);
}

int pdmMergeCountSuperelements() { return marRelationCount(DB_REL_SUPER_ELEMENT); }
int pdmMergeMinSuperelementId() { return marSmallestId(DB_REL_SUPER_ELEMENT); }
int pdmMergeMaxSuperelementId() { return marLargestId(DB_REL_SUPER_ELEMENT); }
int pdmMergeFirstSuperelement() { return marScanFirst(marSuperScan, DB_REL_SUPER_ELEMENT); }

int pdmMergeGetSuperelement(int id, pdmMergeSuperelementRecord** record) {
  const int32_t key = id;
  return marGetRecord(DB_REL_SUPER_ELEMENT, 0, &key, kMarSuperBytes, record, pdmMergeReadSuperelementMembers,
                      pdmMergeFreeSuperelement);
}

int pdmMergeGetSuperelementByName(const char* name, pdmMergeSuperelementRecord** record) {
  return marGetRecord(DB_REL_SUPER_ELEMENT, 1, name ? name : "", kMarSuperBytes, record,
                      pdmMergeReadSuperelementMembers, pdmMergeFreeSuperelement);
}

// Takes only the id from the scanned record and loads it again by key, with the usual checks. Null
// means no scan, the end, or a record that failed to load.
pdmMergeSuperelementRecord* pdmMergeNextSuperelement() {
  if (!marSuperScan.index) return nullptr;
  const char* stored = pdmMergeScanNext(&marSuperScan);
  if (!stored) return nullptr;
  pdmMergeSuperelementRecord* record = nullptr;
  if (pdmMergeGetSuperelement(marWordAt(stored, kMarSuperIdOffset), &record) != 0) return nullptr;
  return record;
}

// Returns 0 with a name, or 1 when the scan is unset or yields nothing more.
int pdmMergeNextSuperelementName(char* name) {
  if (!marSuperScan.index) return 1;
  const char* stored = pdmMergeScanNext(&marSuperScan);
  if (!stored) return 1;
  marCopyName(name, stored, kMarSuperNameOffset);
  return 0;
}

// ---- DOF lists ---------------------------------------------------------------------------

int pdmMergeReadDofListRegions(pdmMergeDofListRecord* record) {
  const int items = marDofItems(record->record);
  // A count beyond the items the record holds is refused.
  if (items != marWordAt(record->record, kMarDofCountOffset)) return DB_STS_MERGE_BAD_PAGE;
  if (items <= 0) return 0;
  if (!DbMergeDbOpen()) return DB_STS_MERGE_NO_RECORD;
  DbMergeCurrentScope current;
  record->entityCounts = static_cast<int32_t*>(MEM_ALLOC(kMarMergeApp, static_cast<unsigned>(items) * 4u));
  record->entityIds = static_cast<int32_t**>(MEM_ALLOC(kMarMergeApp, static_cast<unsigned>(items) * sizeof(int32_t*)));
  if (!record->entityCounts || !record->entityIds) return PDM_MERGE_STS_NO_MEMORY;
  // If reading item 1 of 3 fails, item 2 is still null and is skipped when the record is freed.
  for (int i = 0; i < items; ++i) {
    record->entityCounts[i] = 0;
    record->entityIds[i] = nullptr;
  }
  for (int i = 0; i < items; ++i) {
    // Only the first word of each 8-byte item is used, as a list id; id 0 leaves that item with no
    // entities.
    const int listId = marWordAt(record->record, kMarDofItemsOffset + kMarDofItemBytes * i);
    if (int st = marListIds(listId, &record->entityCounts[i], &record->entityIds[i])) return st;
  }
  return 0;
}

void pdmMergeFreeDofList(pdmMergeDofListRecord* record) {
  if (!record) return;
  if (record->entityIds) {
    // The number of arrays comes from the stored record again, so that record must still be
    // readable when this runs.
    const int items = marDofItems(record->record);
    for (int i = 0; i < items; ++i) marMergeFree(record->entityIds[i]);
    marMergeFree(record->entityIds);
  }
  marMergeFree(record->entityCounts);
  marMergeFree(record);
}

int pdmMergeCountDofLists() { return marRelationCount(DB_REL_DOF_LIST); }
int pdmMergeMinDofListId() { return marSmallestId(DB_REL_DOF_LIST); }
int pdmMergeMaxDofListId() { return marLargestId(DB_REL_DOF_LIST); }
int pdmMergeFirstDofList() { return marScanFirst(marDofScan, DB_REL_DOF_LIST); }

int pdmMergeGetDofList(int id, pdmMergeDofListRecord** record) {
  const int32_t key = id;
  return marGetRecord(DB_REL_DOF_LIST, 0, &key, kMarDofItemsOffset, record, pdmMergeReadDofListRegions,
                      pdmMergeFreeDofList);
}

int pdmMergeGetDofListByName(const char* name, pdmMergeDofListRecord** record) {
  return marGetRecord(DB_REL_DOF_LIST, 1, name ? name : "", kMarDofItemsOffset, record, pdmMergeReadDofListRegions,
                      pdmMergeFreeDofList);
}

pdmMergeDofListRecord* pdmMergeNextDofList() {
  if (!marDofScan.index) return nullptr;
  const char* stored = pdmMergeScanNext(&marDofScan);
  if (!stored) return nullptr;
  pdmMergeDofListRecord* record = nullptr;
  if (pdmMergeGetDofList(marWordAt(stored, kMarDofIdOffset), &record) != 0) return nullptr;
  return record;
}

int pdmMergeNextDofListName(char* name) {
  if (!marDofScan.index) return 1;
  const char* stored = pdmMergeScanNext(&marDofScan);
  if (!stored) return 1;
  marCopyName(name, stored, kMarDofNameOffset);
  return 0;
}
