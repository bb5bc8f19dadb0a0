// Persistent in-memory database: roll-out into the database file at every
// commit, roll-in at open, reload at undo, release at close.
#include "db/util/pdm.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/util/btree/bTree.h"
#include "db/util/dbevents.h"
#include "db/util/dbfatal.h"
#include "db/util/dbengine.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "db/util/dbresdisp.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "platform/kdb/kdb_pagecheck.h"

namespace {

// Page records use their index in the page table as key, which is 0 or more, so -1 cannot collide
// with one.
constexpr int32_t kPdmRootKey = -1;
constexpr int32_t kPdmEntryBytes = 28;
constexpr int32_t kPdmHeapBytes = 2 * DB_HEAP_DESCRIPTOR_SAVED_BYTES;
constexpr int32_t kPdmRelationBytes = DB_RELATION_COUNT * DB_RELATION_SAVED_BYTES;
// Compare functions are stored as pointers inside the index descriptor. This offset lets the
// writer blank the pointer in the saved image without touching the live descriptor.
constexpr size_t kPdmCompareOffset = offsetof(BTreeIndex, compare);
constexpr size_t kPdmIndexCountOffset = offsetof(Relation, indexCount);
static_assert(kPdmIndexCountOffset + sizeof(int32_t) <= DB_RELATION_HEADER_BYTES, "index count in the saved header");
// The constant in pdmRootBytes is the size without page entries: 8 + 2 * 868 + 43 * 3508 = 152588.
// A change to a saved descriptor size or to the relation count stops the build here instead of
// shifting the layout silently.
static_assert(pdmRootBytes(0) == 8 + kPdmHeapBytes + kPdmRelationBytes, "root record layout");

// Cache page of the root record. pdmLoadRoot and dbCommit set it; dbMemoryDbInit and pdmCloseSave
// put it back to -1, which makes the next roll-out that finds a dirty page allocate a new root.
int pdmRoot = -1;
int32_t pdmPagesAtStart = 0;
int pdmCadPurge = 1;
LoadSubcaseNameTrees pdmNameTrees{nullptr, nullptr, 0};

// ---- saved forms ---------------------------------------------------------------

void pdmPut32(char*& out, int32_t v) {
  // Copies through memcpy because the cursor need not be aligned. It is passed by reference and
  // moves on by 4, so the order of the calls is the layout of the record.
  std::memcpy(out, &v, 4);
  out += 4;
}
int32_t pdmGet32(const char*& in) {
  int32_t v;
  std::memcpy(&v, in, 4);
  in += 4;
  return v;
}

// Copies the leading saved part of the descriptor byte for byte, so moving a field inside that
// part changes the file format.
void pdmPutIndex(char*& out, const BTreeIndex& ix) {
  std::memcpy(out, &ix, DB_INDEX_SAVED_BYTES);
  // A function address has meaning only inside the running process, so zeros are saved in its
  // place.
  std::memset(out + kPdmCompareOffset, 0, sizeof(BTreeCompare));
  out += DB_INDEX_SAVED_BYTES;
}
void pdmGetIndex(const char*& in, BTreeIndex& ix) {
  std::memcpy(static_cast<void*>(&ix), in, DB_INDEX_SAVED_BYTES);
  // The index cannot be searched through this pointer until dbRelBindCompareFunctions has run,
  // which pdmLoadRoot does once all relations are read.
  ix.compare = nullptr;
  in += DB_INDEX_SAVED_BYTES;
}

void pdmPutRelation(char*& out, const Relation& rel) {
  std::memcpy(out, &rel, DB_RELATION_HEADER_BYTES);
  out += DB_RELATION_HEADER_BYTES;
  // Writes all index slots, not just the first indexCount, so that each relation takes the same
  // number of bytes and can be found by multiplication.
  for (const BTreeIndex& ix : rel.index) pdmPutIndex(out, ix);
}
void pdmGetRelation(const char*& in, Relation& rel) {
  std::memcpy(static_cast<void*>(&rel), in, DB_RELATION_HEADER_BYTES);
  in += DB_RELATION_HEADER_BYTES;
  for (BTreeIndex& ix : rel.index) pdmGetIndex(in, ix);
}

// The buffer must hold pdmRootBytes(t.count) bytes; nothing is checked here. The order of the
// writes must stay in step with the reads in pdmLoadRoot, since the record carries no field tags.
void pdmWriteRoot(char* out) {
  const DbPageTable& t = dbPageTable();
  pdmPut32(out, t.count);
  pdmPut32(out, dbHeapTransactionCounter());
  for (int32_t i = 0; i < t.count; ++i) {
    const PageTableEntry& e = t.entries[i];
    // The address is process memory: only whether the page was mapped is kept.
    pdmPut32(out, e.address ? 1 : 0);
    pdmPut32(out, e.size);
    pdmPut32(out, e.used);
    pdmPut32(out, e.stored);
    pdmPut32(out, e.dirty);
    pdmPut32(out, e.link);
    pdmPut32(out, e.cachePage);
  }
  const HeapDescriptor* heaps = dbHeapDescriptors();
  // Each heap takes its page size and then its two indexes, which together make up
  // DB_HEAP_DESCRIPTOR_SAVED_BYTES.
  for (int h = 0; h < 2; ++h) {
    pdmPut32(out, heaps[h].pageSize);
    pdmPutIndex(out, heaps[h].index[0]);
    pdmPutIndex(out, heaps[h].index[1]);
  }
  for (int r = 0; r < DB_RELATION_COUNT; ++r) pdmPutRelation(out, *dbRel(r));
}

// ---- PersistentMemory records ------------------------------------------------------

[[noreturn]] void pdmIntegrityFailure() {
  // The text is flushed before dbFatal so that it is visible even if the process ends there.
  // Control does not come back to the caller.
  std::fputs("Error during update of PersistentMemory table.\n", stderr);
  std::fputs("The database integrity is in doubt!\n", stderr);
  std::fflush(stderr);
  dbFatal("PersistentMemory update failed", 1);
}

// Sets the record of `key` (inserted when absent); throws DbFatalError when it
// can be neither found nor inserted.
void pdmSetRecord(int32_t key, int32_t blobLength, int32_t cachePage) {
  // An existing record is updated in place and a new one is inserted only when the lookup fails.
  // Error results and engine exceptions end in the same fatal path, because a page without a
  // correct record could not be found again.
  try {
    KdbRef<PersistentMemory> ref;
    if (!PersistentMemory::lookup(ref, key).isOk() && !PersistentMemory::insert(ref, key).isOk()) pdmIntegrityFailure();
    if (!ref->set_blobLength(blobLength).isOk() || !ref->set_cachePage(cachePage).isOk()) pdmIntegrityFailure();
  } catch (const KdbException&) {
    pdmIntegrityFailure();
  }
}

// Best effort: an absent record, a failed removal and an engine exception all leave the caller
// running.
void pdmRemoveRecord(int32_t key) {
  try {
    KdbRef<PersistentMemory> ref;
    if (PersistentMemory::lookup(ref, key).isOk()) (void)ref.remove();
  } catch (const KdbException&) {
  }
}

int pdmSavedRecordCount() {
  try {
    // pdmOpen and pdmUndoReload use the count to tell an empty database from one that has page
    // records but no root.
    return PersistentMemory::getCount();
  } catch (const KdbException&) {
    return 0;
  }
}

bool pdmRootSaved() {
  try {
    KdbRef<PersistentMemory> ref;
    return PersistentMemory::lookup(ref, kPdmRootKey).isOk();
  } catch (const KdbException&) {
    return false;
  }
}

// ---- loading the root record ---------------------------------------------------------

// Reconciles a saved relation with the compiled one: indexes the program has
// and the database lacks are added empty.
void pdmReconcile(Relation& saved, const Relation& compiled) {
  // Example: with 2 saved indexes and 4 compiled ones, slots 2 and 3 are copied from the compiled
  // relation, get no root page and no leaf, and the count becomes 4. With as many saved indexes as
  // compiled ones, or more, the relation stays as it was read.
  if (saved.indexCount < compiled.indexCount) {
    for (int i = saved.indexCount; i < compiled.indexCount; ++i) {
      saved.index[i] = compiled.index[i];
      saved.index[i].rootPage = -1;
      saved.index[i].rightmostLeaf = -1;
      saved.index[i].runCounter = 0;
    }
    saved.indexCount = compiled.indexCount;
  }
}

// Reads the root record into the page table, the heaps and the relation
// table. open: the roll-in (a missing root returns the engine's value and the
// relation table is reconciled); otherwise the undo (13000212).
int pdmLoadRoot(bool open) {
  // Works in two stages: the root is located and checked first, and only then are the page table,
  // the heaps and the relations overwritten. The checks must stay ahead of the first write to the
  // page table, so that a rejected record leaves the tables in memory as they were.
  CacheFile* cache = dbHeapCache();
  if (!cache) return DB_STS_PDM_ROOT_UNREADABLE;
  int32_t cachePage = 0, blobLength = 0;
  try {
    KdbRef<PersistentMemory> ref;
    KdbResult r = PersistentMemory::lookup(ref, kPdmRootKey);
    // The undo needs one fixed status for a missing root, because pdmUndoReload compares against
    // it to decide whether to start from an empty database.
    if (!r.isOk()) return open ? r.value() : DB_STS_PDM_ROOT_NOT_FOUND;
    cachePage = ref->cachePage();
    blobLength = ref->blobLength();
  } catch (const KdbException& e) {
    return open ? e.result().value() : DB_STS_PDM_ROOT_NOT_FOUND;
  }
  const char* root = nullptr;
  const KdfResult read = cache->addrForRead(cachePage, &root, 0);
  // A root page that the file does not hold whole: the database is damaged, the run cannot go on.
  if (read == kdfDamaged || read == kdfNoSuchPage) {
    if (read == kdfNoSuchPage) {
      // Only a missing page gets this message, with the path when a database is current. Both
      // kinds of damage then end in dbFatal.
      Db* db = Db::getCurrent();
      const std::string text = std::string("The database ") + (db ? db->getPath() : "") + " is damaged: page " +
                               std::to_string(cachePage) + " is missing.";
      KdbSession::message(text.c_str(), kdbMsgError);
    }
    dbFatal("damaged database page", 1);
  }
  if (read != kdfOk || !root) return DB_STS_PDM_ROOT_UNREADABLE;
  int pageBytes = -1;
  (void)cache->getPageCurrentSize(cachePage, &pageBytes);
  pdmRoot = cachePage;

  const char* in = root;
  // The count sizes everything that follows, so it is bounded before use. The upper limit of
  // 76690394 entries keeps the root size within 32 bits, and that size must fit both the length
  // noted in the PersistentMemory record and the actual size of the cache page.
  const int32_t count = pdmGet32(in);
  const int32_t counter = pdmGet32(in);
  // A root record that does not hold what it announces is unreadable.
  if (count < 1 || count > (INT32_MAX - 152588) / kPdmEntryBytes || pdmRootBytes(count) > blobLength ||
      pdmRootBytes(count) > pageBytes)
    return DB_STS_PDM_ROOT_UNREADABLE;
  // Skips to the relations without reading what lies before them. With 10 pages they start at 8 +
  // 280 + 1736 = 2024.
  const char* relationsIn = root + 8 + static_cast<int64_t>(kPdmEntryBytes) * count + kPdmHeapBytes;
  // The relations are checked in the record before anything is taken from it, and read straight
  // into the relation table after.
  for (int r = 0; r < DB_RELATION_COUNT; ++r) {
    int32_t indexCount;
    std::memcpy(&indexCount, relationsIn + static_cast<int64_t>(r) * DB_RELATION_SAVED_BYTES + kPdmIndexCountOffset,
                sizeof indexCount);
    // pdmReconcile uses this count as the first slot to fill, so a value outside the index array
    // must be refused here.
    if (indexCount < 0 || indexCount > DB_RELATION_MAX_INDEXES) return DB_STS_PDM_ROOT_UNREADABLE;
  }

  DbPageTable& table = dbPageTable();
  // Rounds up to a whole number of steps. If the step were 100, a count of 250 would give 349 /
  // 100 * 100 = 300, and a count of 300 would stay 300.
  const int32_t capacity = (count + DB_PAGE_TABLE_STEP - 1) / DB_PAGE_TABLE_STEP * DB_PAGE_TABLE_STEP;
  // The count stays 0 until each entry is filled, so a failed resize does not leave a table that
  // announces entries it has not loaded.
  table.count = 0;
  if (table.capacity != capacity && dbPageTableSetCapacity(capacity) != 0) return DB_STS_PDM_ROOT_UNREADABLE;
  for (int32_t i = 0; i < count; ++i) {
    PageTableEntry& e = table.entries[i];
    const int32_t mapped = pdmGet32(in);
    // No page is mapped yet after a load; the address is obtained again when the page is first
    // used.
    e.address = nullptr;
    e.size = pdmGet32(in);
    e.used = pdmGet32(in);
    (void)pdmGet32(in);
    (void)pdmGet32(in);
    e.link = pdmGet32(in);
    e.cachePage = pdmGet32(in);
    // The saved stored and dirty words are read only to move the cursor past them. The flag is
    // worked out anew: a page that was mapped or has used bytes gets 1, one with neither gets 0.
    // Dirty starts at 0 because memory now matches the file.
    e.stored = mapped || e.used ? 1 : 0;
    e.dirty = 0;
  }
  table.count = count;
  dbHeapSetTransactionCounter(counter);

  HeapDescriptor* heaps = dbHeapDescriptors();
  for (int h = 0; h < 2; ++h) {
    // The cursor stands exactly behind the last page entry here, so the loop above must consume
    // seven words per entry, including the ones it drops.
    heaps[h].pageSize = pdmGet32(in);
    pdmGetIndex(in, heaps[h].index[0]);
    pdmGetIndex(in, heaps[h].index[1]);
  }
  for (BTreeIndex& ix : heaps[0].index) {
    ix.cursorPage = -1;
    ix.lastInsertPage = -1;
  }

  Relation* current = dbRelTableToLoad();
  for (int r = 0; r < DB_RELATION_COUNT; ++r) {
    Relation& saved = current[r];
    // The saved form covers only part of the structure. Resetting it first keeps the remaining
    // fields from carrying values of the database or transaction that was loaded before.
    saved = Relation{};
    pdmGetRelation(relationsIn, saved);
    // Positions remembered by the writing process are not carried over.
    for (BTreeIndex& ix : saved.index) {
      ix.cursorPage = -1;
      ix.lastInsertPage = -1;
    }
    if (open) {
      Relation compiled;
      dbRelCompiledRelation(r, &compiled);
      pdmReconcile(saved, compiled);
    }
  }
  // Compare functions are never saved: bind them for the open and the undo.
  dbRelBindCompareFunctions();
  dbHeapInstall();
  return 0;
}

// ---- load/sub-case name trees ---------------------------------------------------------

int pdmCompareInt(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The key holds the load case id in bytes 0 to 3, the title in bytes 4 to 35 and the sub case id
// in bytes 36 to 39. The case id decides first, so (1, "B", 5) sorts before (2, "A", 1).
int pdmCompareByCase(const void* probe, const void* stored) {
  const char* p = static_cast<const char*>(probe);
  const char* s = static_cast<const char*>(stored);
  int32_t a, b;
  std::memcpy(&a, p, 4);
  std::memcpy(&b, s, 4);
  // The ids are compared, not subtracted, so values far apart cannot overflow and turn the order
  // round.
  if (int c = pdmCompareInt(a, b)) return c;
  // The comparison stops at a terminating zero or after 32 characters. A title that fills the
  // field needs no terminator, and bytes behind a shorter title do not matter.
  if (int c = std::strncmp(p + 4, s + 4, PDM_NAME_TITLE_BYTES)) return c;
  std::memcpy(&a, p + 36, 4);
  std::memcpy(&b, s + 36, 4);
  return pdmCompareInt(a, b);
}

// Here the title comes first, in bytes 0 to 31, then the load case id at 32 and the sub case id at
// 36. Keys built for one tree therefore cannot be used with the other.
int pdmCompareByName(const void* probe, const void* stored) {
  const char* p = static_cast<const char*>(probe);
  const char* s = static_cast<const char*>(stored);
  if (int c = std::strncmp(p, s, PDM_NAME_TITLE_BYTES)) return c;
  int32_t a, b;
  std::memcpy(&a, p + 32, 4);
  std::memcpy(&b, s + 32, 4);
  if (int c = pdmCompareInt(a, b)) return c;
  std::memcpy(&a, p + 36, 4);
  std::memcpy(&b, s + 36, 4);
  return pdmCompareInt(a, b);
}

}  // namespace

// ---- roll-out --------------------------------------------------------------------------

void dbCommit() {
  // The roll-out passes over the page table twice: first to announce the dirty cache pages as
  // written, then to save sizes and records. The root record follows last. Without a page table or
  // a cache file there is nothing to save.
  DbPageTable& table = dbPageTable();
  CacheFile* cache = dbHeapCache();
  if (!table.entries || !cache) return;
  (void)dbFlushFillRegion();

  int32_t dirty = 0;
  for (int32_t i = table.count - 1; i >= 0; --i) {
    PageTableEntry& e = table.entries[i];
    if (!e.dirty) continue;
    ++dirty;
    // The write access is requested for its effect on the cache page; the returned pointer is not
    // needed. A failure is reported and the roll-out goes on.
    char* ignored = nullptr;
    if (e.cachePage && cache->addrForWrite(e.cachePage, &ignored) != kdfOk)
      std::fprintf(stderr, "Unable to mark page %d dirty during roll out.\n", i);
  }
  // With no dirty page the root is not rewritten either, so a change outside the pages reaches the
  // file only together with a dirty page.
  if (dirty == 0) return;

  // The pages first, so that the root describes them as they are saved.
  for (int32_t i = 0; i < table.count; ++i) {
    PageTableEntry& e = table.entries[i];
    if (!e.dirty) continue;
    // A dirty entry with an address is live and gets its size and record saved; a dirty entry
    // without one counts as released. An entry with an address but no cache page only loses its
    // dirty flag.
    if (e.address && e.cachePage) {
      (void)cache->setPageCurrentSize(e.cachePage, e.used);
      pdmSetRecord(i, e.used, e.cachePage);
    } else if (!e.address) {
      // A released page: its storage and its record go.
      if (e.cachePage) {
        if (cache->deletePage(e.cachePage, 0, 0) != kdfOk)
          std::fprintf(stderr, "Unable to delete page %d during roll out.\n", i);
        // The entry is blanked but keeps its place in the table, because page ids are positions
        // and removing it would renumber the pages behind it.
        e.used = 0;
        e.size = 0;
        e.cachePage = 0;
      }
      pdmRemoveRecord(i);
    }
    e.dirty = 0;
  }

  const int64_t need64 = pdmRootBytes(table.count);
  const int need = static_cast<int>(need64);
  // Stays -1 when there is no root or its size cannot be read; either way the test below asks for
  // a new page.
  int current = -1;
  if (pdmRoot != -1 && cache->getPageCurrentSize(pdmRoot, &current) != kdfOk) current = -1;
  // The root page is replaced only when it is too small. A page of 155388 bytes holds 100 entries;
  // the 101st needs 155416, so the old page is deleted and a new one allocated. A larger page is
  // kept and partly used.
  if (current < need) {
    if (pdmRoot != -1 && cache->deletePage(pdmRoot, 0, 0) != kdfOk)
      std::fputs("PDM_ROLLOUT - An error occurred in delete of rootInfo!!\n", stderr);
    int page = 0;
    if (cache->allocPage(&page, need, DB_PAGE_OWNER, DB_PAGE_TAG, 1) != kdfOk) {
      std::fputs("An error occurred during allocation of rootInfo\n", stderr);
      std::fputs("The database data security is in doubt.\n", stderr);
      std::fflush(stderr);
      dbFatal("root record allocation failed", 1);
    }
    pdmRoot = page;
  }
  char* root = nullptr;
  if (cache->addrForWrite(pdmRoot, &root) != kdfOk || !root) {
    std::fputs("Unable to dereference root info page during roll out.\n", stderr);
    std::fflush(stderr);
    dbFatal("root record page unreadable", 1);
  }
  pdmWriteRoot(root);
  // Written even when the root page is unchanged, since pdmLoadRoot checks the page count against
  // this length. After a replacement it is also what leads the next open to the new page.
  pdmSetRecord(kPdmRootKey, need, pdmRoot);
}

// ---- roll-in -----------------------------------------------------------------------------

int dbMemoryDbInit() {
  dbPageTableFree();
  if (dbPageTableSetCapacity(1) != 0) return DB_STS_PDM_ROOT_UNREADABLE;
  DbPageTable& table = dbPageTable();
  // Entry 0 is a blank entry that holds no data: dbMapLastUsedPage stops before it, and
  // pdmLoadRoot refuses a root with fewer than one entry.
  table.entries[0] = PageTableEntry{};
  table.count = 1;
  // Empty free space, empty free list and empty relations with no counts or
  // caches left from another database.
  dbHeapResetDescriptors();
  dbRelResetTable();
  dbHeapInstall();
  bTreeMemoryStoreInstall();
  pdmRoot = -1;
  return 0;
}

// The methods and stores are installed before anything is loaded or created. After that the open
// either builds an empty database or loads the saved one, and both ways end in mapping the last
// used page.
int pdmOpen() {
  dbInstallGeometryMethods();
  dbResDispInstallMethods();
  dbHeapInstall();
  bTreeMemoryStoreInstall();
  dbFillRegion().page = -1;
  if (!dbHeapCache()) return DB_STS_PDM_ROOT_UNREADABLE;
  // A saved root means saved records: the count, which walks the whole table, is asked only
  // without one.
  if (!pdmRootSaved() && pdmSavedRecordCount() == 0) {
    if (int st = dbMemoryDbInit()) return st;
    // DbCommit, with a capital D, is a different function from dbCommit above. A non-zero result
    // becomes the status of the open.
    if (int rc = DbCommit()) return rc;
  } else {
    // Also reached when page records exist without a root. The failed lookup then ends the open,
    // instead of an empty database being laid over the existing pages.
    if (int st = pdmLoadRoot(true)) return st;
    pdmPagesAtStart = dbPageTable().count;
    dbSetCadModelPurgeFlag();
    try {
      (void)Db::getCurrent()->commit();
    } catch (const KdbException&) {
    }
  }
  // pdmLoadRoot has already bound the functions for a loaded database; this call also covers the
  // empty one created above.
  dbRelBindCompareFunctions();
  dbHeapInstall();
  return dbMapLastUsedPage();
}

int dbMapLastUsedPage() {
  const DbPageTable& table = dbPageTable();
  // Searches from the top and stops at the first entry with both a size and used bytes. Entry 0 is
  // left out, and a table without such a page gives 0.
  for (int32_t i = table.count - 1; i > 0; --i) {
    const PageTableEntry& e = table.entries[i];
    if (e.size > 0 && e.used > 0) {
      void* address = nullptr;
      // The page is requested through the read access, and its status is the result; the address
      // itself is dropped.
      return dbAddressForRead(RecordKey{i, 0}, &address);
    }
  }
  return 0;
}

// ---- close ---------------------------------------------------------------------------------

int pdmCloseSave() {
  // Saves first and frees afterwards, because the roll-out reads the page table. The table is
  // freed and the root forgotten even when saving failed, and DB_STS_COMMIT_FAILED then tells the
  // caller so.
  int status = 0;
  // After a lost transaction the file keeps its last commit: nothing is saved into it.
  if (dbEngineLostTransaction().isOk()) {
    try {
      dbCommit();
    } catch (const DbFatalError&) {
      // The records could not be saved: the unit is rolled back and the file keeps its last commit.
      try {
        (void)dbEngineRollback();
      } catch (const KdbException&) {
      }
      status = DB_STS_COMMIT_FAILED;
    }
  }
  dbPageTableFree();
  pdmRoot = -1;
  return status;
}

int pdmClose() {
  (void)DbSessionNotify(DB_SESSION_RESULTS_STORE_FREE);
  LoadSubcaseNameRelease();
  return 0;
}

// ---- commit and undo -------------------------------------------------------------------------

int pdmReleasePages() {
  DbPageTable& table = dbPageTable();
  CacheFile* cache = dbHeapCache();
  if (!table.entries || !cache) return 0;
  // When the unlock fails, the addresses are left as they are. They may be cleared only once the
  // pages are no longer locked in memory.
  if (KdfResult r = cache->unlockAllPagesInMemory(DB_PAGE_OWNER, DB_PAGE_TAG)) return dbHeapCacheStatus(r);
  for (int32_t i = 0; i < table.count; ++i) {
    PageTableEntry& e = table.entries[i];
    // Must run after the roll-out has cleared the dirty flags. dbCommit takes a dirty entry
    // without an address for a released page and deletes its cache page, so clearing addresses
    // earlier would lose changes.
    e.address = nullptr;
    e.stored = e.used > 0 ? 1 : 0;
  }
  return 0;
}

int pdmUndoPrepare() {
  DbPageTable& table = dbPageTable();
  CacheFile* cache = dbHeapCache();
  if (!table.entries || !cache) return 0;
  if (KdfResult r = cache->unlockAllPagesInMemory(DB_PAGE_OWNER, DB_PAGE_TAG)) return dbHeapCacheStatus(r);
  for (int32_t i = 0; i < table.count; ++i) {
    // The addresses are not cleared here, unlike in pdmReleasePages, because pdmUndoReload
    // rebuilds the table afterwards.
    PageTableEntry& e = table.entries[i];
    char* ignored = nullptr;
    if (e.dirty && e.cachePage && cache->addrForWrite(e.cachePage, &ignored) != kdfOk)
      std::fprintf(stderr, "Unable to mark page %d dirty during undo.\n", i);
  }
  return 0;
}

int pdmUndoReload() {
  if (!dbPageTable().entries || !dbHeapCache()) return 0;
  // Loads without reconciling, and reports a missing root by the fixed status tested below.
  int st = pdmLoadRoot(false);
  // Nothing was ever saved: the last saved state is the empty database.
  if (st == DB_STS_PDM_ROOT_NOT_FOUND && pdmSavedRecordCount() == 0) return dbMemoryDbInit();
  return st;
}

void pdmMarkTransactionStart() { pdmPagesAtStart = dbPageTable().count; }
int32_t pdmPageCountAtTransactionStart() { return pdmPagesAtStart; }
void pdmClearFillRegion() { dbFillRegion().page = -1; }
int pdmRootPage() { return pdmRoot; }

void dbSetCadModelPurgeFlag() { pdmCadPurge = 1; }
int dbCadModelPurgeFlag() { return pdmCadPurge; }

int pdmFindCadModelByName(const char* name, int* id) {
  // Set before the first return, so a caller that passes an id reads 0 whenever no model was
  // found.
  if (id) *id = 0;
  if (!name || !dbPageTable().entries) return DB_STS_MEM_NO_RECORD;
  DbRelWalk walk;
  RecordKey key;
  int st = dbRelWalkFirst(&walk, DB_REL_CAD_MODEL, 0, 0, nullptr, nullptr, &key);
  while (st == 0) {
    const char* record = nullptr;
    if ((st = dbAddressForRead(key, &record))) return st;
    // The record starts with a 4-byte id, followed by the name. The comparison ends at a
    // terminating zero or after 24 characters: "bolt" does not match "bolts", while names that
    // differ only after the 24th character count as equal and the first one in the walk wins.
    if (std::strncmp(record + 4, name, 24) == 0) {
      int32_t found;
      std::memcpy(&found, record, 4);
      if (id) *id = found;
      return 0;
    }
    st = dbRelWalkNext(&walk, nullptr, &key);
  }
  // Carries the status that ended the walk.
  return st;
}

// ---- load/sub-case name trees ------------------------------------------------------------

LoadSubcaseNameTrees& pdmLoadSubcaseNameTrees() { return pdmNameTrees; }

int pdmLoadSubcaseNameTreesCreate() {
  if (pdmNameTrees.loaded) return 0;
  bTree* byCase = nullptr;
  bTree* byName = nullptr;
  if (int st = bTree_ctor(&byCase, PDM_NAME_KEY_BYTES, 4, pdmCompareByCase)) return st;
  if (int st = bTree_ctor(&byName, PDM_NAME_KEY_BYTES, 4, pdmCompareByName)) {
    // The first tree is destroyed when the second cannot be made, so the shared structure holds
    // both trees or none.
    bTree_destroy(byCase);
    return st;
  }
  pdmNameTrees = {byCase, byName, 1};
  return 0;
}

void pdmNameTreesNotLoaded() { LoadSubcaseNameRelease(); }

void LoadSubcaseNameRelease() {
  // A second call, or one before the trees were created, returns here.
  if (!pdmNameTrees.loaded) return;
  if (pdmNameTrees.byCase) (void)bTree_clear(pdmNameTrees.byCase);
  if (pdmNameTrees.byName) (void)bTree_clear(pdmNameTrees.byName);
  bTree_destroy(pdmNameTrees.byCase);
  bTree_destroy(pdmNameTrees.byName);
  // Clearing the pointers and the flag lets pdmLoadSubcaseNameTreesCreate build new trees later.
  pdmNameTrees = {nullptr, nullptr, 0};
}
