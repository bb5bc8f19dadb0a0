// Index reader of the merge database.
#include "db/merge/dbmergeindex.h"

#include <cstring>

#include "db/util/dbheap.h"
#include "db/merge/dbmerge.h"
#include "platform/kdb/kdb.h"

namespace {

// Gives read access to the merge database's indexes: it turns page and offset into memory
// addresses, bringing pages into the cache on first use, and runs the shared B-tree engine over
// them. On top of that it builds keyed scans over one index and a walk that merges two. The engine
// reports where a search ended through this one variable, so a caller that wants to continue must
// copy it before the next search; steps then work on the caller's own cursor.
BTreePosition mixMergeLastPosition{-1, 0};

int mixMergeGetPage(int32_t page, PageTableEntry** entry) { return pdmMergeGetPage(page, entry); }
// The reader never allocates or frees pages of the merge database.
int mixMergeNoAlloc(int32_t, int32_t*, PageTableEntry**) { return BTREE_STS_BAD_ARGUMENT; }
int mixMergeNoNodeAlloc(int32_t*, PageTableEntry**) { return BTREE_STS_BAD_ARGUMENT; }
int mixMergeNoFree(int32_t) { return BTREE_STS_BAD_ARGUMENT; }
// The engine gets the address of the shared variable, which is how its searches become visible to
// pdmMergeLastPosition.
BTreePosition* mixMergeCurrentPosition() { return &mixMergeLastPosition; }

const BTreePageStore kMixMergeHeapOps = {mixMergeGetPage, mixMergeNoAlloc, mixMergeNoNodeAlloc,
                                         mixMergeNoFree,  nullptr,         mixMergeCurrentPosition};

// For the length of one engine call the merge database's page table is the
// page store of the index heap (the selector every relation index names);
// the open database's store is back in place when the call returns.
class MixMergeStoreScope {
 public:
  MixMergeStoreScope() : saved_(bTreeSetPageStore(BTREE_STORE_INDEX_HEAP, &kMixMergeHeapOps)) {}
  // Running in the destructor, the restore happens on whichever path leaves the caller, after the
  // engine's status has been obtained.
  ~MixMergeStoreScope() { (void)bTreeSetPageStore(BTREE_STORE_INDEX_HEAP, saved_); }
  // A copy would put the saved store back a second time.
  MixMergeStoreScope(const MixMergeStoreScope&) = delete;
  MixMergeStoreScope& operator=(const MixMergeStoreScope&) = delete;

 private:
  const BTreePageStore* saved_;
};

// The scope replaces the store of the index heap selector alone, so an index naming another
// selector would be read through a store that was not exchanged.
bool mixMergeIndexUsable(const BTreeIndex* index) { return index && index->pageStore == BTREE_STORE_INDEX_HEAP; }

// The search key of a scan: its key values laid out as the index's key
// fields in order, zeros beyond.
void mixMergeScanProbe(const PdmMergeScan* scan, unsigned char* probe, int32_t length) {
  std::memset(probe, 0, static_cast<size_t>(length));
  const BTreeIndex* ix = scan->index;
  int32_t at = 0;
  for (int i = 0; i < scan->keyCount && i < ix->keyFieldCount && i < PDM_MERGE_SCAN_KEYS; ++i) {
    const KeyField& f = ix->keyFields[i];
    const int32_t size = f.size > 0 ? f.size : 4;
    // Stops before a field that would run past the probe, whose length is the index's key length.
    if (at + size > length) break;
    if (size == 4) {
      std::memcpy(probe + at, &scan->keys[i], 4);
    } else if (scan->texts[i]) {
      // Shorter texts are padded with zeros; one that fills the field has no terminator, as the
      // field has a fixed width.
      std::strncpy(reinterpret_cast<char*>(probe) + at, scan->texts[i], static_cast<size_t>(size));
    }
    at += size;
  }
}

// Whether the scan's current record carries its key values.
bool mixMergeScanMatches(const PdmMergeScan* scan) {
  const BTreeIndex* ix = scan->index;
  for (int i = 0; i < scan->keyCount && i < ix->keyFieldCount && i < PDM_MERGE_SCAN_KEYS; ++i) {
    const KeyField& f = ix->keyFields[i];
    // A negative offset gives no place in the record to compare, so such a key field is passed
    // over.
    if (f.offset < 0) continue;
    if (f.size == 4) {
      int32_t v;
      std::memcpy(&v, scan->record + f.offset, 4);
      if (v != scan->keys[i]) return false;
    } else if (std::strncmp(scan->record + f.offset, scan->texts[i] ? scan->texts[i] : "",
                            static_cast<size_t>(f.size)) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

// ---- addressing ---------------------------------------------------------------------

int pdmMergeAddress(int32_t page, int32_t offset, int forWrite, char** address) {
  PdmMergeData& data = pdmMergeData();
  // Page -1 is valid and means that the offset is itself the address.
  if (page < -1 || page >= data.pageCount) return DB_STS_MERGE_BAD_PAGE;
  if (page == -1) {
    *address = reinterpret_cast<char*>(static_cast<intptr_t>(offset));
    return 0;
  }
  PageTableEntry* e = &data.pages[page];
  // Only the first use of a page goes through the cache; later calls use the address kept in the
  // entry.
  if (!e->address) {
    Db* db = pdmMergeDb();
    CacheFile* cache = db && db->isOpen() ? db->getWriteFile() : nullptr;
    if (!cache) return dbHeapCacheStatus(kdfNotOpen);
    int cp = e->cachePage;
    KdfResult r = kdfOk;
    // A page not marked stored has no cache page yet and gets one of its size; a stored page is
    // reached by the number kept in its entry.
    if (!e->stored) {
      if (e->size <= 0) return DB_STS_MERGE_BAD_PAGE;
      r = cache->allocPage(&cp, e->size, DB_PAGE_OWNER, DB_PAGE_TAG, 0);
    }
    char* a = nullptr;
    if (r == kdfOk) r = cache->addrForRead(cp, &a, 0);
    // The address is kept in the entry and reused, so the page must stay locked in memory.
    if (r == kdfOk) r = cache->lockPageInMemory(cp);
    if (r != kdfOk) return dbHeapCacheStatus(r);
    // The entry changes only after all cache steps succeeded, so a failed attempt leaves it
    // without an address and the next call tries again.
    e->cachePage = cp;
    e->stored = 0;
    e->address = a;
  }
  if (forWrite) e->dirty = 1;
  *address = e->address + offset;
  return 0;
}

int pdmMergeAddressForRead(RecordKey key, void** address) {
  char* a = nullptr;
  const int st = pdmMergeAddress(key.page, key.offset, 0, &a);
  *address = a;
  return st;
}

int pdmMergePageAddress(int32_t page, char** address) { return pdmMergeAddress(page, 0, 0, address); }

int32_t pdmMergeStoredBytes(RecordKey key) {
  const PdmMergeData& data = pdmMergeData();
  // The length word lies 8 bytes before the body, so smaller offsets have no header, and page -1
  // has no page size to check against.
  if (key.page < 0 || key.page >= data.pageCount || key.offset < 8) return -1;
  char* a = nullptr;
  if (pdmMergeAddress(key.page, key.offset, 0, &a) != 0 || !a) return -1;
  int32_t body = 0;
  std::memcpy(&body, a - 8, 4);
  // Summed in 64 bits against wrapping; unlike a field value row, an empty body is accepted here.
  if (body < 0 || static_cast<int64_t>(key.offset) + body > data.pages[key.page].size) return -1;
  return body;
}

int pdmMergeGetPage(int32_t page, PageTableEntry** entry) {
  PdmMergeData& data = pdmMergeData();
  if (page < 0 || page >= data.pageCount) return DB_STS_MERGE_BAD_PAGE;
  if (!data.pages[page].address) {
    // Loads the page first, so the entry handed out has its address set.
    char* a = nullptr;
    if (int st = pdmMergePageAddress(page, &a)) return st;
  }
  *entry = &data.pages[page];
  return 0;
}

BTreePosition* pdmMergeLastPosition() { return &mixMergeLastPosition; }

// ---- relation descriptors -------------------------------------------------------------

Relation* pdmMergeRelation(int relation) {
  PdmMergeData& data = pdmMergeData();
  if (!data.relations || relation < 0 || relation >= DB_RELATION_COUNT) return nullptr;
  return &data.relations[relation];
}

BTreeIndex* pdmMergeIndex(int relation, int index) {
  Relation* rel = pdmMergeRelation(relation);
  if (!rel || index < 0 || index >= rel->indexCount) return nullptr;
  return &rel->index[index];
}

// ---- B-tree operations ----------------------------------------------------------------

int pdmMergeBTreeSearch(BTreeIndex* index, int mode, const void* key, void* keyOut, void* dataOut) {
  if (!mixMergeIndexUsable(index)) return BTREE_STS_BAD_ARGUMENT;
  // The scope must live until the engine returns, since the engine fetches its pages through the
  // exchanged store.
  MixMergeStoreScope scope;
  return bTreeSearch(index, mode, key, keyOut, dataOut);
}

int pdmMergeBTreeFetch(BTreeIndex* index, const void* key, void* dataOut) {
  if (!mixMergeIndexUsable(index)) return BTREE_STS_BAD_ARGUMENT;
  MixMergeStoreScope scope;
  return bTreeFetch(index, key, dataOut);
}

int pdmMergeBTreeFirst(BTreeIndex* index, void* keyOut, void* dataOut) {
  if (!mixMergeIndexUsable(index)) return BTREE_STS_BAD_ARGUMENT;
  MixMergeStoreScope scope;
  return bTreeFirst(index, keyOut, dataOut);
}

int pdmMergeBTreeLast(BTreeIndex* index, void* keyOut, void* dataOut) {
  if (!mixMergeIndexUsable(index)) return BTREE_STS_BAD_ARGUMENT;
  MixMergeStoreScope scope;
  return bTreeLast(index, keyOut, dataOut);
}

int pdmMergeBTreeNext(BTreeIndex* index, BTreePosition* cursor, void* keyOut, void* dataOut) {
  if (!mixMergeIndexUsable(index)) return BTREE_STS_BAD_ARGUMENT;
  MixMergeStoreScope scope;
  // The position lives in the caller's cursor, so several walks can be interleaved.
  return bTreeNext(index, cursor, keyOut, dataOut);
}

int pdmMergeBTreeInitIndex(BTreeIndex* index, int32_t keyLength, int32_t dataLength, BTreeCompare compare,
                           int32_t heapSelector) {
  return bTreeInitIndex(index, keyLength, dataLength, compare, heapSelector);
}

int pdmMergeRelGetForRead(int relation, int index, const void* key, int, void** address) {
  *address = nullptr;
  BTreeIndex* ix = pdmMergeIndex(relation, index);
  if (!ix) return DB_STS_MERGE_NO_RECORD;
  RecordKey ref{0, 0};
  // The fetch writes the index's data into ref, so any other data length must be refused
  // beforehand.
  if (ix->dataLength != static_cast<int32_t>(sizeof ref)) return BTREE_STS_BAD_ARGUMENT;
  if (int st = pdmMergeBTreeFetch(ix, key, &ref)) return st;
  return pdmMergeAddressForRead(ref, address);
}

// ---- scans ------------------------------------------------------------------------------

int pdmMergeScanFirst(PdmMergeScan* scan) {
  scan->record = nullptr;
  scan->cursor = {-1, 0};
  BTreeIndex* ix = scan->index;
  // The probe is a fixed buffer, so a longer key must be refused before it is built.
  if (!mixMergeIndexUsable(ix) || ix->dataLength != static_cast<int32_t>(sizeof(RecordKey)) ||
      ix->keyLength > DB_REL_WALK_MAX_KEY)
    return BTREE_STS_BAD_ARGUMENT;
  unsigned char probe[DB_REL_WALK_MAX_KEY];
  mixMergeScanProbe(scan, probe, ix->keyLength);
  RecordKey ref{0, 0};
  const int st = pdmMergeBTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, probe, nullptr, &ref);
  if (st == DB_STS_MERGE_NO_RECORD) return 0;
  if (st) return st;
  scan->cursor = mixMergeLastPosition;
  void* a = nullptr;
  if (int ast = pdmMergeAddressForRead(ref, &a)) return ast;
  scan->record = static_cast<const char*>(a);
  // The search may land above the wanted key, in which case the scan is empty.
  if (!mixMergeScanMatches(scan)) scan->record = nullptr;
  return 0;
}

// Returns the record loaded before and looks one ahead. With index entries 5, 5 and 8 and a scan
// for 5, two calls return records, the second meets 8 and clears the record, and the third returns
// null.
const char* pdmMergeScanNext(PdmMergeScan* scan) {
  const char* current = scan->record;
  if (!current) return nullptr;
  RecordKey ref{0, 0};
  scan->record = nullptr;
  if (pdmMergeBTreeNext(scan->index, &scan->cursor, nullptr, &ref) == 0) {
    void* a = nullptr;
    if (pdmMergeAddressForRead(ref, &a) == 0) {
      scan->record = static_cast<const char*>(a);
      if (!mixMergeScanMatches(scan)) scan->record = nullptr;
    }
  }
  return current;
}

// ---- paired walk --------------------------------------------------------------------------

int pdmMergePairedWalkBegin(PdmMergeFetchDescriptor* walk, BTreeIndex* a, BTreeIndex* b, const void* key) {
  std::memcpy(&walk->walkKey, key, 4);
  // Both sides start as exhausted, so a null tree simply takes no part in the walk.
  walk->statusA = walk->statusB = DB_STS_MERGE_NO_RECORD;
  walk->cursorA = walk->cursorB = {-1, 0};
  if (a) {
    const int st = pdmMergeBTreeSearch(a, BTREE_SEARCH_AT_ABOVE, key, nullptr, nullptr);
    if (st != 0 && st != DB_STS_MERGE_NO_RECORD) return st;
    walk->statusA = st;
    // Copied now, because the search in the second tree overwrites the shared position.
    walk->cursorA = mixMergeLastPosition;
  }
  if (b) {
    const int st = pdmMergeBTreeSearch(b, BTREE_SEARCH_AT_ABOVE, key, nullptr, nullptr);
    if (st != 0 && st != DB_STS_MERGE_NO_RECORD) return st;
    walk->statusB = st;
    walk->cursorB = mixMergeLastPosition;
  }
  return 0;
}

int pdmMergePairedWalkNext(PdmMergeFetchDescriptor* walk, BTreeIndex* a, BTreeIndex* b, void* keyOut, void* dataOut) {
  if (walk->statusA != 0 && walk->statusB != 0) return DB_STS_MERGE_NO_RECORD;
  char* keyA = nullptr;
  char* keyB = nullptr;
  // The keys are read in place at each live cursor; an exhausted side keeps a null key.
  if (walk->statusA == 0)
    if (int st = pdmMergeAddress(walk->cursorA.page, walk->cursorA.keyOffset, 0, &keyA)) return st;
  if (walk->statusB == 0)
    if (int st = pdmMergeAddress(walk->cursorB.page, walk->cursorB.keyOffset, 0, &keyB)) return st;
  // The smaller key goes first and a tie goes to a. With 3, 5 in a and 3, 4 in b the order is 3
  // from a, 3 from b, 4, 5. The comparison runs only when both keys exist.
  const bool takeB = !keyA || (keyB && a->compare(keyA, keyB) > 0);
  BTreeIndex* ix = takeB ? b : a;
  const char* key = takeB ? keyB : keyA;
  if (keyOut) std::memcpy(keyOut, key, static_cast<size_t>(ix->keyLength));
  // An entry's data follows its key directly.
  if (dataOut && ix->dataLength > 0) std::memcpy(dataOut, key + ix->keyLength, static_cast<size_t>(ix->dataLength));
  BTreePosition* cursor = takeB ? &walk->cursorB : &walk->cursorA;
  const int st = pdmMergeBTreeNext(ix, cursor, nullptr, nullptr);
  (takeB ? walk->statusB : walk->statusA) = st;
  // Running out ends just this side; the entry copied above still counts, so the call returns 0
  // and a later one reports the end once both sides are done.
  if (st != 0 && st != DB_STS_MERGE_NO_RECORD) return st;
  return 0;
}
