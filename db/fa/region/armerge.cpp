// Superelements and DOF lists of the merge database.
#include "db/fa/region/armerge.h"

#include <cstring>

#include "db/fa/region/appregion.h"
#include "db/util/dbmerge.h"
#include "db/util/dbmergeindex.h"
#include "db/util/dbmergeread.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kMergeApp = 7;
constexpr int kNameBytes = 80;
constexpr int kSuperIdOffset = 8, kSuperNameOffset = 12, kSuperListOffset = 692;
constexpr int kDofIdOffset = 0, kDofNameOffset = 4, kDofCountOffset = 92, kDofItemsOffset = 96, kDofItemBytes = 8;

void mergeFree(void* block) {
  if (block) MEM_FREE(kMergeApp, block);
}

int32_t wordAt(const void* record, int offset) {
  int32_t v;
  std::memcpy(&v, static_cast<const char*>(record) + offset, 4);
  return v;
}

// The merge database current for the life of the scope.
class MergeCurrentScope {
 public:
  MergeCurrentScope() : saved_(Db::getCurrent()) { pdmMergeDb()->makeCurrent(); }
  ~MergeCurrentScope() { Db::m_current = saved_; }
  MergeCurrentScope(const MergeCurrentScope&) = delete;
  MergeCurrentScope& operator=(const MergeCurrentScope&) = delete;

 private:
  Db* saved_;
};

bool mergeOpen() {
  Db* db = pdmMergeDb();
  return db && db->isOpen();
}

// Entity ids of an application-region list (list id 0: none); 0 or a status.
int listIds(int listId, int32_t* count, int32_t** ids) {
  *count = 0;
  *ids = nullptr;
  if (listId == 0) return 0;
  int n = 0;
  if (int st = DbGetAppRegionListItemCount(listId, &n)) return st;
  if (n <= 0) return 0;
  *ids = static_cast<int32_t*>(MEM_ALLOC(kMergeApp, static_cast<unsigned>(n) * 4u));
  if (!*ids) return PDM_MERGE_STS_NO_MEMORY;
  int got = n;
  if (int st = DbGetAppRegionListItems(listId, &got, nullptr, *ids, nullptr)) return st;
  *count = got;
  return 0;
}

int smallestId(int relation) {
  BTreeIndex* ix = pdmMergeIndex(relation, 0);
  if (!ix) return 0;
  int32_t key = 0;
  int st = pdmMergeBTreeFirst(ix, &key, nullptr);
  BTreePosition cursor = *pdmMergeLastPosition();
  while (st == 0) {
    if (key > 0) return key;
    st = pdmMergeBTreeNext(ix, &cursor, &key, nullptr);
  }
  return 0;
}

int largestId(int relation) {
  BTreeIndex* ix = pdmMergeIndex(relation, 0);
  int32_t key = 0;
  if (!ix || pdmMergeBTreeLast(ix, &key, nullptr) != 0 || key < 0) return 0;
  return key;
}

int relationCount(int relation) {
  const Relation* rel = pdmMergeRelation(relation);
  return rel ? rel->recordCount : 0;
}

PdmMergeScan superScan{}, dofScan{};

int scanFirst(PdmMergeScan& scan, int relation) {
  scan = PdmMergeScan{};
  scan.index = pdmMergeIndex(relation, 0);
  if (!scan.index) return DB_STS_MERGE_NO_RECORD;
  return pdmMergeScanFirst(&scan);
}

void copyName(char* out, const void* record, int offset) {
  std::memcpy(out, static_cast<const char*>(record) + offset, kNameBytes);
}

// The stored record of a key of index 0 (id) or 1 (name).
int findRecord(int relation, int index, const void* key, const void** record) {
  *record = nullptr;
  char probe[kNameBytes];
  const void* k = key;
  if (index == 1) {
    std::memset(probe, 0, sizeof probe);
    const char* text = static_cast<const char*>(key);
    std::memcpy(probe, text, strnlen(text, sizeof probe));
    k = probe;
  }
  void* a = nullptr;
  if (int st = pdmMergeRelGetForRead(relation, index, k, 0, &a)) return st;
  *record = a;
  return 0;
}

template <class Record, class Read, class Free>
int getRecord(int relation, int index, const void* key, Record** out, Read read, Free release) {
  *out = nullptr;
  const void* stored = nullptr;
  if (int st = findRecord(relation, index, key, &stored)) return st;
  auto* r = static_cast<Record*>(MEM_ALLOC(kMergeApp, sizeof(Record)));
  if (!r) return PDM_MERGE_STS_NO_MEMORY;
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
  if (!mergeOpen()) return DB_STS_MERGE_NO_RECORD;
  MergeCurrentScope current;
  return listIds(wordAt(record->record, kSuperListOffset), &record->memberCount, &record->memberIds);
}

void pdmMergeFreeSuperelement(pdmMergeSuperelementRecord* record) {
  if (!record) return;
  mergeFree(record->memberIds);
  mergeFree(record);
}

int pdmMergeCountSuperelements() { return relationCount(DB_REL_SUPER_ELEMENT); }
int pdmMergeMinSuperelementId() { return smallestId(DB_REL_SUPER_ELEMENT); }
int pdmMergeMaxSuperelementId() { return largestId(DB_REL_SUPER_ELEMENT); }
int pdmMergeFirstSuperelement() { return scanFirst(superScan, DB_REL_SUPER_ELEMENT); }

int pdmMergeGetSuperelement(int id, pdmMergeSuperelementRecord** record) {
  const int32_t key = id;
  return getRecord(DB_REL_SUPER_ELEMENT, 0, &key, record, pdmMergeReadSuperelementMembers, pdmMergeFreeSuperelement);
}

int pdmMergeGetSuperelementByName(const char* name, pdmMergeSuperelementRecord** record) {
  return getRecord(DB_REL_SUPER_ELEMENT, 1, name ? name : "", record, pdmMergeReadSuperelementMembers,
                   pdmMergeFreeSuperelement);
}

pdmMergeSuperelementRecord* pdmMergeNextSuperelement() {
  if (!superScan.index) return nullptr;
  const char* stored = pdmMergeScanNext(&superScan);
  if (!stored) return nullptr;
  pdmMergeSuperelementRecord* record = nullptr;
  if (pdmMergeGetSuperelement(wordAt(stored, kSuperIdOffset), &record) != 0) return nullptr;
  return record;
}

int pdmMergeNextSuperelementName(char* name) {
  if (!superScan.index) return 1;
  const char* stored = pdmMergeScanNext(&superScan);
  if (!stored) return 1;
  copyName(name, stored, kSuperNameOffset);
  return 0;
}

// ---- DOF lists ---------------------------------------------------------------------------

int pdmMergeReadDofListRegions(pdmMergeDofListRecord* record) {
  const int items = wordAt(record->record, kDofCountOffset);
  if (items <= 0) return 0;
  if (!mergeOpen()) return DB_STS_MERGE_NO_RECORD;
  MergeCurrentScope current;
  record->entityCounts = static_cast<int32_t*>(MEM_ALLOC(kMergeApp, static_cast<unsigned>(items) * 4u));
  record->entityIds = static_cast<int32_t**>(MEM_ALLOC(kMergeApp, static_cast<unsigned>(items) * sizeof(int32_t*)));
  if (!record->entityCounts || !record->entityIds) return PDM_MERGE_STS_NO_MEMORY;
  for (int i = 0; i < items; ++i) {
    record->entityCounts[i] = 0;
    record->entityIds[i] = nullptr;
  }
  for (int i = 0; i < items; ++i) {
    const int listId = wordAt(record->record, kDofItemsOffset + kDofItemBytes * i);
    if (int st = listIds(listId, &record->entityCounts[i], &record->entityIds[i])) return st;
  }
  return 0;
}

void pdmMergeFreeDofList(pdmMergeDofListRecord* record) {
  if (!record) return;
  if (record->entityIds) {
    const int items = wordAt(record->record, kDofCountOffset);
    for (int i = 0; i < items; ++i) mergeFree(record->entityIds[i]);
    mergeFree(record->entityIds);
  }
  mergeFree(record->entityCounts);
  mergeFree(record);
}

int pdmMergeCountDofLists() { return relationCount(DB_REL_DOF_LIST); }
int pdmMergeMinDofListId() { return smallestId(DB_REL_DOF_LIST); }
int pdmMergeMaxDofListId() { return largestId(DB_REL_DOF_LIST); }
int pdmMergeFirstDofList() { return scanFirst(dofScan, DB_REL_DOF_LIST); }

int pdmMergeGetDofList(int id, pdmMergeDofListRecord** record) {
  const int32_t key = id;
  return getRecord(DB_REL_DOF_LIST, 0, &key, record, pdmMergeReadDofListRegions, pdmMergeFreeDofList);
}

int pdmMergeGetDofListByName(const char* name, pdmMergeDofListRecord** record) {
  return getRecord(DB_REL_DOF_LIST, 1, name ? name : "", record, pdmMergeReadDofListRegions, pdmMergeFreeDofList);
}

pdmMergeDofListRecord* pdmMergeNextDofList() {
  if (!dofScan.index) return nullptr;
  const char* stored = pdmMergeScanNext(&dofScan);
  if (!stored) return nullptr;
  pdmMergeDofListRecord* record = nullptr;
  if (pdmMergeGetDofList(wordAt(stored, kDofIdOffset), &record) != 0) return nullptr;
  return record;
}

int pdmMergeNextDofListName(char* name) {
  if (!dofScan.index) return 1;
  const char* stored = pdmMergeScanNext(&dofScan);
  if (!stored) return 1;
  copyName(name, stored, kDofNameOffset);
  return 0;
}
