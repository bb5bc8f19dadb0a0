// Page heaps of the in-memory database over the page cache of the current
// database's write file.
#include "db/util/dbheap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "db/util/dbfatal.h"
#include "db/util/dbrel.h"
#include "db/util/dbstate.h"
#include "platform/kdb/kdb.h"
#include "platform/kdb/kdb_pagecheck.h"
#include "platform/kdb/kdb_pagememory.h"
#include "platform/os/os.h"
#include "utilities/memory/mem.h"

namespace {

// Hands out storage from two heaps that share one page table: entity blocks of varying length and
// index pages of one size. A record key is a page number and a byte offset, which dbAddress turns
// into a pointer, mapping the page from the cache when needed. Free entity blocks are tracked in
// two B-trees whose nodes are index-heap pages, so entity calls re-enter the index heap and can
// move the page table. One fill region outside both trees serves successive allocations.
// dbHeapInstall must register the page store before the trees are used.
DbPageTable heapTable{nullptr, 0, 0};

// A page table of kHeapTableHugeFrom bytes or more from the start (a large database's, read at
// its open: 32 bytes a page) lies in a mapping of its own, of whole huge pages advised to be huge
// pages, room for twice its entries: a fault a huge page rather than one a system page. It grows in
// place and past its room into a larger mapping; entries it never held read zero without being
// cleared. A table that starts smaller, or any table where the system gives no huge pages on
// advice, lies in the heap and grows there.
struct HeapTableRoom {
  void* base = nullptr;
  std::size_t bytes = 0;
  int32_t written = 0;  // entries below this may hold bytes other than zero
};
// A null base means the table is absent or a block from MEM_ALLOC. The base alone decides how
// dbPageTableSetCapacity grows the table and how dbPageTableFree gives it back.
HeapTableRoom heapTableRoom;
constexpr std::size_t kHeapTableHugeFrom = std::size_t{64} << 10;

// Maps twice the bytes asked for. The size goes in by address, and the value it holds afterwards
// is the one recorded as the room. The bound keeps the doubling from wrapping, and a failure
// leaves `room` untouched.
bool heapTableMapRoom(HeapTableRoom& room, std::size_t bytes) {
  if (bytes > (std::numeric_limits<std::size_t>::max() >> 2)) return false;
  std::size_t want = 2 * bytes;
  void* base = os::mapHugeRoom(&want);
  if (!base) return false;
  room = HeapTableRoom{base, want, 0};
  return true;
}

void heapTableUnmapRoom(HeapTableRoom& room) {
  os::unmapHugeRoom(room.base, room.bytes);
  room = HeapTableRoom{};
}
HeapDescriptor heapDescriptors[2];
// Tail of an entity page from which the next allocations are cut; page -1 means there is none.
// While it is open it stands in neither free-block index, so it cannot be found or merged until
// dbFlushFillRegion releases it.
DbFillRegion heapFill{-1, 0, 0};
DbHeapStats heapStats{};
// Cursor shared by the trees of this page store. A search leaves its position here, so a caller
// that needs the position after another tree call must copy it first, as dbRelease does.
BTreePosition heapCurrent{-1, 0};
bool heapDescriptorsReady = false;
int heapAddressUses = 0;
constexpr int kHeapAddressUsesReported = 256;

// The use marks of the page cache the table's pages were mapped from (none before a page is).
const KdbPageUseMarks kHeapNoMarks{};
// Kept non-null, with the empty marks standing in when there is no page cache, because dbAddress
// dereferences it without a test.
const KdbPageUseMarks* heapMarks = &kHeapNoMarks;

void heapTakeMarks() {
  const KdbPageUseMarks* marks = kdbPageUseMarks(Db::getCurrent());
  heapMarks = marks ? marks : &kHeapNoMarks;
}

BTreeIndex& heapEntitySize() { return heapDescriptors[0].index[0]; }
BTreeIndex& heapEntityAddress() { return heapDescriptors[0].index[1]; }
// Freed index pages form a list chained through `link`, and the root field of the index heap's
// first index holds its head. A value of 0 or less ends the list, so page 0 can never be a member.
int32_t& heapFreeListHead() { return heapDescriptors[1].index[0].rootPage; }

void heapInitIndex(BTreeIndex& index, const char* name, int32_t keyType, int32_t keyLength) {
  bTreeInitIndex(&index, keyLength, 0, dbRelCompareForKeyType(keyType), BTREE_STORE_INDEX_HEAP);
  std::snprintf(index.name, sizeof index.name, "%s", name);
  index.keyType = keyType;
  // heapMallocEntity and dbRelease compare against exactly this status to tell "no such free
  // block" from a real failure, so the two must stay in step.
  index.notFoundStatus = DB_STS_REL_NO_RECORD;
  index.duplicateStatus = DB_STS_REL_DUPLICATE;
}

void heapEnsureDescriptors() {
  if (!heapDescriptorsReady) dbHeapResetDescriptors();
}

// An entity block starts with 8 bytes: the body length, then the transaction counter. Record keys
// point just past them, so the length is found at the key's offset minus 8.
void heapWriteHeader(char* block, int32_t bodyLength) {
  const int32_t words[2] = {bodyLength, dbHeapTransactionCounter()};
  std::memcpy(block, words, sizeof words);
}

// Rewrites the 12-byte key at the index heap's current position in place.
int heapRewriteAtCurrent(BTreePosition pos, int32_t page, int32_t start, int32_t size) {
  void* node = nullptr;
  if (int st = dbAddressForWriteRaw(pos.page, &node)) return st;
  // The tree is not reordered here, so the new key must sort between the same neighbours as the
  // old one. That holds for a free block that only grows or shrinks within its own gap.
  const int32_t key[3] = {page, start, size};
  std::memcpy(static_cast<char*>(node) + pos.keyOffset, key, sizeof key);
  return 0;
}

// The two indexes must describe the same free blocks, one keyed (page, start, size) and the other
// (size, page, start). Pass false for `intoAddress` when a merge has already rewritten the address
// entry in place; only the size entry is then missing.
int heapEnterFree(int32_t page, int32_t start, int32_t size, bool intoAddress) {
  if (intoAddress) {
    const int32_t a[3] = {page, start, size};
    if (int st = bTreeInsert(&heapEntityAddress(), a, nullptr)) return st;
  }
  const int32_t s[3] = {size, page, start};
  return bTreeInsert(&heapEntitySize(), s, nullptr);
}

int heapGrowFor(int32_t count) {
  if (count <= heapTable.capacity) return 0;
  return dbPageTableReserve(count);
}

// Fresh cache storage for an entry: allocated, mapped for writing, locked.
int heapNewStorage(int32_t bytes, int* cachePage, char** address) {
  CacheFile* cache = dbHeapCache();
  if (!cache) return dbHeapCacheStatus(kdfNotOpen);
  int cp = 0;
  if (KdfResult r = cache->allocPage(&cp, bytes, DB_PAGE_OWNER, DB_PAGE_TAG, 0)) return dbHeapCacheStatus(r);
  ++heapStats.pageAllocs;
  char* a = nullptr;
  KdfResult r = cache->addrForWrite(cp, &a);
  if (r == kdfOk) r = cache->lockPageInMemory(cp);
  // A page that cannot be mapped and locked is deleted again, and the outputs are set only on
  // success.
  if (r != kdfOk) {
    (void)cache->deletePage(cp, 0, 0);
    return dbHeapCacheStatus(r);
  }
  heapTakeMarks();
  *cachePage = cp;
  *address = a;
  return 0;
}

// ---- index heap as the engine's page store 0 ---------------------------------

int heapStoreGetPage(int32_t page, PageTableEntry** entry) {
  // Page 0 is refused as a tree node.
  if (page <= 0 || page >= heapTable.count) return DB_STS_HEAP_BAD_PAGE;
  PageTableEntry& e = heapTable.entries[page];
  // A page on the free list has no storage and must not be brought back.
  if (!e.address && !e.cachePage) return DB_STS_HEAP_BAD_PAGE;
  char* a = nullptr;
  // Maps the page if needed. The entry pointer handed back points into the table and holds only
  // until the table next grows.
  if (int st = dbAddress(page, 0, 0, &a)) return st;
  *entry = &heapTable.entries[page];
  return 0;
}

int heapStoreAlloc(int32_t* page, PageTableEntry** entry) {
  RecordKey key{0, 0};
  if (int st = dbMalloc(DB_HEAP_INDEX, DB_INDEX_PAGE_SIZE, &key)) return st;
  *page = key.page;
  *entry = &heapTable.entries[key.page];
  return 0;
}

// Index pages have a single size, so the size asked for is ignored.
int heapStoreAllocSized(int32_t, int32_t* page, PageTableEntry** entry) { return heapStoreAlloc(page, entry); }
int heapStoreFree(int32_t page) { return dbIndexFree(page); }
BTreePosition* heapStoreCurrent() { return &heapCurrent; }

const BTreePageStore heapPageStore = {heapStoreGetPage, heapStoreAllocSized, heapStoreAlloc, heapStoreFree,
                                      nullptr,          heapStoreCurrent};

// Registered with the tree engine by dbHeapInstall as its way of freeing a record.
int heapRecordRelease(RecordKey key) { return dbFree(DB_HEAP_ENTITY, key); }

// ---- entity heap ---------------------------------------------------------------

int heapMallocEntity(int32_t bytes, RecordKey* key) {
  if (bytes < 0) return DB_STS_HEAP_BAD_BLOCK;
  // The body is rounded up to 8 bytes and the header added, with 32 bytes as the smallest block. A
  // request for 20 bytes takes 24 + 8 = 32, and one for 60 takes 64 + 8 = 72.
  int32_t size = ((bytes + 7) & ~7) + 8;
  if (size < 32) size = 32;

  // Fill region first.
  if (heapFill.page != -1) {
    int32_t rest = heapFill.remaining - size;
    if (rest >= 0) {
      // A rest too small to be a block of its own goes to the caller. With 96 bytes remaining and
      // a size of 72, the rest of 24 is added, the block becomes 96 with a body of 88, and the
      // region closes.
      if (rest < 32) {
        size += rest;
        rest = 0;
      }
      char* block = nullptr;
      // The region is changed only after its page is reachable, so a failure here loses nothing.
      if (int st = dbAddress(heapFill.page, heapFill.offset, 1, &block)) return st;
      heapWriteHeader(block, size - 8);
      *key = {heapFill.page, heapFill.offset + 8};
      heapFill.remaining = rest;
      heapFill.offset += size;
      PageTableEntry& e = heapTable.entries[heapFill.page];
      if (e.used < heapFill.offset) e.used = heapFill.offset;
      if (rest == 0) heapFill.page = -1;
      return 0;
    }
    (void)dbFlushFillRegion();
  }

  // Smallest free block that fits.
  const int32_t probe[3] = {size, 0, 0};
  int32_t found[3];
  // Keys sort by size first, so a probe of (size, 0, 0) lands on the smallest block that is large
  // enough.
  int st = bTreeSearch(&heapEntitySize(), BTREE_SEARCH_AT_ABOVE, probe, found, nullptr);
  if (st == 0) {
    int32_t fsize = found[0];
    const int32_t fpage = found[1], fstart = found[2];
    char* block = nullptr;
    // Mapping comes before the index changes, so an unreachable page leaves both indexes as they
    // were.
    if ((st = dbAddress(fpage, fstart, 1, &block))) return st;
    if ((st = bTreeDelete(&heapEntitySize(), found))) return st;
    if (fsize == 32767) fsize = 32768;
    int32_t rest = fsize - size;
    const int32_t addressKey[3] = {fpage, fstart, fsize};
    if (rest > 32 && heapFill.page != -1) {
      const int32_t s[3] = {rest, fpage, fstart + size};
      if ((st = bTreeInsert(&heapEntitySize(), s, nullptr))) return st;
      if ((st = bTreeFetch(&heapEntityAddress(), addressKey, nullptr))) return st;
      if ((st = heapRewriteAtCurrent(heapCurrent, fpage, fstart + size, rest))) return st;
    } else {
      // The block leaves the address index as well. A rest of 32 bytes or less is handed out with
      // it, while a larger rest becomes the new fill region and is entered in no index. A free
      // block of 200 cut for a size of 72 leaves a region of 128.
      if ((st = bTreeDelete(&heapEntityAddress(), addressKey))) return st;
      if (rest <= 32)
        size = fsize;
      else
        heapFill = {fpage, fstart + size, rest};
    }
    // The entry is looked up only now because an index insertion can allocate a page and move the
    // table, which would leave an earlier reference dangling.
    PageTableEntry& e = heapTable.entries[fpage];
    e.dirty = 1;
    if (e.used < fstart + size) e.used = fstart + size;
    heapWriteHeader(block, size - 8);
    *key = {fpage, fstart + 8};
    return 0;
  }
  // Only "no record" leads on to a new page; other statuses are real failures of the index.
  if (st != DB_STS_REL_NO_RECORD) return st;

  // A new page.
  if ((st = heapGrowFor(heapTable.count + 1))) return st;
  const int32_t pageSize = heapDescriptors[0].pageSize;
  // A block larger than the normal page gets a page of exactly its own size, which leaves no
  // remainder.
  const int32_t entrySize = size > pageSize ? size : pageSize;
  int cp = 0;
  char* address = nullptr;
  if ((st = heapNewStorage(entrySize, &cp, &address))) return st;
  const int32_t page = heapTable.count++;
  PageTableEntry& e = heapTable.entries[page];
  e = PageTableEntry{address, entrySize, size, 0, 1, dbHeapTransactionCounter(), cp};
  heapWriteHeader(address, size - 8);
  *key = {page, 8};
  const int32_t remainder = entrySize - size;
  // The tail is free but lies above `used`, which counts only up to the end of the block handed
  // out. Entering it may grow the table, so `e` must not be used afterwards.
  if (remainder > 32) return heapEnterFree(page, size, remainder, true);
  // The whole page is handed out.
  heapWriteHeader(address, entrySize - 8);
  // The header written first covered only `size`. It is rewritten for the whole page so that a
  // later release gives back the absorbed tail too.
  heapTable.entries[page].used = entrySize;
  return 0;
}

int heapMallocIndex(RecordKey* key) {
  // A freed page number is reused before the table is extended.
  int32_t page = heapFreeListHead();
  const bool fromList = page > 0 && page < heapTable.count;
  if (!fromList) {
    if (int st = heapGrowFor(heapTable.count + 1)) return st;
    page = heapTable.count;
  }
  const int32_t size = heapDescriptors[1].pageSize;
  int cp = 0;
  char* address = nullptr;
  // Storage is obtained before the number is taken off the list or the count raised, so a failure
  // leaves both unchanged.
  if (int st = heapNewStorage(size, &cp, &address)) return st;
  if (fromList)
    heapFreeListHead() = heapTable.entries[page].link;
  else
    ++heapTable.count;
  heapTable.entries[page] = PageTableEntry{address, size, 0, 0, 1, dbHeapTransactionCounter(), cp};
  *key = {page, 0};
  return 0;
}

// Gives up the page's storage but keeps its number for reuse. With both address and cache page
// cleared, heapStoreGetPage refuses the page until heapMallocIndex fills the entry again.
int heapFreeIndex(int32_t page) {
  if (page < 0 || page >= heapTable.count) return DB_STS_HEAP_BAD_PAGE;
  if (page != 0) {
    heapTable.entries[page].link = heapFreeListHead();
    heapFreeListHead() = page;
  }
  PageTableEntry& e = heapTable.entries[page];
  if (e.cachePage) {
    CacheFile* cache = dbHeapCache();
    // A failed delete is only reported; the entry is cleared all the same.
    if (!cache || cache->deletePage(e.cachePage, 0, 0) != kdfOk)
      std::fprintf(stderr, "Unable to delete page %d during index free.\n", page);
    else
      ++heapStats.pageDeletes;
  }
  e.address = nullptr;
  e.used = 0;
  e.stored = 0;
  e.dirty = 1;
  e.cachePage = 0;
  return 0;
}

}  // namespace

// ---- state ----------------------------------------------------------------------

DbPageTable& dbPageTable() { return heapTable; }
HeapDescriptor* dbHeapDescriptors() {
  heapEnsureDescriptors();
  return heapDescriptors;
}
DbFillRegion& dbFillRegion() { return heapFill; }
DbHeapStats& dbHeapStats() { return heapStats; }
int32_t dbHeapTransactionCounter() { return dbState().transactionCounter; }
void dbHeapSetTransactionCounter(int32_t counter) { dbState().transactionCounter = counter; }

// Forgets the tree roots, the index free list, the fill region and the cursor. The page table
// itself is left alone and is dropped separately by dbPageTableFree.
void dbHeapResetDescriptors() {
  heapDescriptorsReady = true;
  std::memset(static_cast<void*>(heapDescriptors), 0, sizeof heapDescriptors);
  heapDescriptors[0].pageSize = DB_ENTITY_PAGE_SIZE;
  heapInitIndex(heapDescriptors[0].index[0], "entity_size", DB_KEY_INT3, 12);
  heapInitIndex(heapDescriptors[0].index[1], "entity_address", DB_KEY_INT3, 12);
  heapDescriptors[1].pageSize = DB_INDEX_PAGE_SIZE;
  heapInitIndex(heapDescriptors[1].index[0], "index_size", DB_KEY_INT3, 12);
  heapInitIndex(heapDescriptors[1].index[1], "index_address", DB_KEY_INT3, 12);
  heapFill = {-1, 0, 0};
  heapCurrent = {-1, 0};
}

void dbHeapInstall() {
  heapEnsureDescriptors();
  // A function pointer has meaning only within one process, while a key type can be stored. The
  // comparator of each index is therefore looked up again from its key type.
  for (HeapDescriptor& h : heapDescriptors)
    for (BTreeIndex& i : h.index) i.compare = dbRelCompareForKeyType(i.keyType);
  bTreeSetPageStore(BTREE_STORE_INDEX_HEAP, &heapPageStore);
  bTreeSetRecordRelease(heapRecordRelease);
}

int dbPageTableReserve(int32_t count) {
  if (count <= heapTable.capacity) return 0;
  // Rounds up to whole steps, so one entry more than a step reserves two steps. The sum is done in
  // 64 bits, and the check below keeps the table's byte size within 32 bits before the result is
  // narrowed.
  const int64_t wanted =
      (static_cast<int64_t>(count) + DB_PAGE_TABLE_STEP - 1) / DB_PAGE_TABLE_STEP * DB_PAGE_TABLE_STEP;
  if (wanted > INT32_MAX / static_cast<int64_t>(sizeof(PageTableEntry))) return DB_STS_HEAP_NO_MEMORY;
  return dbPageTableSetCapacity(static_cast<int32_t>(wanted));
}

int dbPageTableSetCapacity(int32_t capacity) {
  // Shrinking is allowed down to the entries in use, never below them.
  if (capacity < heapTable.count || capacity <= 0) return DB_STS_HEAP_NO_MEMORY;
  const std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(PageTableEntry);
  HeapTableRoom& room = heapTableRoom;
  // A new mapping is made in two cases: the present one is too small, or there is no table yet and
  // it starts large. A table that began in the heap stays there however large it grows. At 32
  // bytes an entry, the 64 KiB threshold is 2048 entries.
  if (room.base ? bytes > room.bytes : !heapTable.entries && bytes >= kHeapTableHugeFrom && os::hugePagesOnAdvice()) {
    HeapTableRoom grown;
    if (!heapTableMapRoom(grown, bytes)) return DB_STS_HEAP_NO_MEMORY;
    if (room.base) {
      std::memcpy(grown.base, room.base, static_cast<std::size_t>(heapTable.count) * sizeof(PageTableEntry));
      // Only the entries in use were copied, so everything above them in the new mapping still
      // reads zero.
      grown.written = heapTable.count;
      heapTableUnmapRoom(room);
    }
    room = grown;
    heapTable.entries = static_cast<PageTableEntry*>(room.base);
  } else if (!room.base) {
    // The narrowing loses nothing for capacities that come through dbPageTableReserve, which
    // bounds the byte size.
    const auto heapBytes = static_cast<unsigned>(bytes);
    void* block =
        heapTable.entries ? MEM_REALLOC(MEM_APPL_DB, heapTable.entries, heapBytes) : MEM_ALLOC(MEM_APPL_DB, heapBytes);
    if (!block) return DB_STS_HEAP_NO_MEMORY;
    heapTable.entries = static_cast<PageTableEntry*>(block);
    for (int32_t i = heapTable.count; i < capacity; ++i) heapTable.entries[i] = PageTableEntry{};
    heapTable.capacity = capacity;
    return 0;
  }
  // Entries of the mapping past the most the table ever held read zero as the system gave them.
  for (int32_t i = heapTable.count; i < std::min(capacity, room.written); ++i) heapTable.entries[i] = PageTableEntry{};
  // A high-water mark that does not fall when the capacity shrinks. With 1000 entries in use and
  // 4000 written, a capacity of 3000 clears entries 1000 to 2999 and leaves the mark at 4000, so
  // entries 3000 to 3999 are still cleared if the table grows again.
  room.written = std::max(room.written, capacity);
  heapTable.capacity = capacity;
  return 0;
}

// The fill region and the use marks refer to pages of this table, so they are dropped with it. The
// descriptors keep their roots, which then name pages that no longer exist until
// dbHeapResetDescriptors is called or new descriptors are put in place.
void dbPageTableFree() {
  if (heapTableRoom.base)
    heapTableUnmapRoom(heapTableRoom);
  else if (heapTable.entries)
    MEM_FREE(MEM_APPL_DB, heapTable.entries);
  heapTable = {nullptr, 0, 0};
  heapFill.page = -1;
  heapMarks = &kHeapNoMarks;
}

// Looked up afresh on each call, so it follows a change of the current database. Null means no
// open database or no write file; the allocation and mapping paths report that as kdfNotOpen.
CacheFile* dbHeapCache() {
  Db* db = Db::getCurrent();
  if (!db || !db->isOpen()) return nullptr;
  DbFile* file = db->getWriteFile();
  return file ? file->getCacheFile() : nullptr;
}

int dbHeapCacheStatus(int kdfResult) {
  Db* db = Db::getCurrent();
  return KdbResult::cacheResult(db ? db->getWriteFile() : nullptr, kdfResult).value();
}

// Unmaps pages that can be read back unchanged and returns how many were dropped. Pointers
// obtained earlier from dbAddress must not be kept across this call, since a dropped page is
// mapped anew at its next use.
int dbHeapDropCleanPages() {
  CacheFile* cache = dbHeapCache();
  if (!cache || !heapTable.entries) return 0;
  int dropped = 0;
  for (int32_t i = 1; i < heapTable.count; ++i) {
    PageTableEntry& e = heapTable.entries[i];
    // Dirty pages must stay because the cache file does not hold their latest bytes. Pages without
    // storage and the page of the fill region are passed over too.
    if (!e.address || e.dirty || !e.cachePage || i == heapFill.page) continue;
    if (cache->dropCleanPage(e.cachePage) != kdfOk) continue;
    // The page's bytes wait in the cache file, as after a commit.
    e.address = nullptr;
    // Tells dbAddress to read the existing cache page rather than allocate a fresh one.
    e.stored = 1;
    ++dropped;
  }
  heapStats.pageDrops += dropped;
  return dropped;
}

// ---- record addresses -------------------------------------------------------------

namespace {

// Exit status of a run ended by a damaged page of the database.
constexpr int kHeapDamagedExit = 1;

// A stored page of a heap that the file does not hold as the page table says (damaged, missing,
// shorter than its entry): its records cannot be read, and the run cannot go on without them.
[[noreturn]] void heapPageDamaged(int cachePage, const char* what) {
  // A null `what` means that the engine has already named the page, so no second message is given.
  if (what) {
    Db* db = Db::getCurrent();
    const std::string text = std::string("The database ") + (db ? db->getPath() : "") + " is damaged: page " +
                             std::to_string(cachePage) + " " + what + ".";
    KdbSession::message(text.c_str(), kdbMsgError);
  }
  dbFatal("damaged database page", kHeapDamagedExit);
}

}  // namespace

// A mapped page costs only a table lookup. Otherwise `stored` decides: when set, the page is read
// from the cache file, and when clear, new storage of the entry's size is allocated, as for a page
// that dbRelease emptied. The pointer is set only on success.
int dbAddress(int32_t page, int32_t offset, int forWrite, char** address) {
  if (page < -1 || page >= heapTable.count) return DB_STS_HEAP_BAD_PAGE;
  if (page == -1) {
    // The offset is the address itself (records outside the heaps).
    *address = reinterpret_cast<char*>(static_cast<intptr_t>(offset));
    return 0;
  }
  PageTableEntry* e = &heapTable.entries[page];
  // A record lies inside its page.
  if (offset < 0 || offset >= e->size) return DB_STS_HEAP_BAD_PAGE;
  if (!e->address) {
    CacheFile* cache = dbHeapCache();
    if (!cache) return dbHeapCacheStatus(kdfNotOpen);
    int cp = e->cachePage;
    char* a = nullptr;
    KdfResult r = kdfOk;
    bool fresh = false;
    if (!e->stored) {
      if (e->size <= 0) return DB_STS_HEAP_BAD_PAGE;
      r = cache->allocPage(&cp, e->size, DB_PAGE_OWNER, DB_PAGE_TAG, 0);
      if (r != kdfOk) return dbHeapCacheStatus(r);
      ++heapStats.pageAllocs;
      fresh = true;
    }
    r = cache->addrForRead(cp, &a, 0);
    if (r == kdfOk) r = cache->lockPageInMemory(cp);
    if (r != kdfOk) {
      // Only a page allocated by this call is deleted again; a stored page holds data and is left
      // in place.
      if (fresh) (void)cache->deletePage(cp, 0, 0);
      // The engine named a damaged page; a page the table says is stored must be there.
      if (!fresh && r == kdfDamaged) heapPageDamaged(cp, nullptr);
      if (!fresh && r == kdfNoSuchPage) heapPageDamaged(cp, "is missing");
      return dbHeapCacheStatus(r);
    }
    int capacity = 0;
    // Checked before the entry is filled in, because later range checks trust `size` and would
    // allow access past the end of a shorter page.
    if (!fresh && (kdbPageCapacity(Db::getCurrent(), cp, &capacity) != kdfOk || capacity < e->size))
      heapPageDamaged(cp, "is shorter than the page table says");
    if (!fresh) ++heapStats.pageReads;
    // The entry changes only once everything has succeeded. Clearing `stored` marks the page as
    // mapped rather than waiting in the file.
    e->cachePage = cp;
    e->stored = 0;
    e->address = a;
    heapTakeMarks();
  } else if (++heapAddressUses == kHeapAddressUsesReported) {
    // Addresses of mapped pages come from the page table: the page cache learns of their use in
    // batches, so that it can keep the pages' resident bytes within its budget.
    heapAddressUses = 0;
    kdbPageMemoryUse(Db::getCurrent(), kHeapAddressUsesReported);
  }
  // This mark is what keeps dbHeapDropCleanPages away from the page, so a caller that changes
  // bytes must ask for write access.
  if (forWrite) e->dirty = 1;
  *address = e->address + offset;
  // The system page used stays in memory through the cache's next sweep.
  kdbPageMarkUse(*heapMarks, *address);
  return 0;
}

namespace {

// What is wrong with `bytes` bytes at `key` in its page (null when they lie inside it); a key of a
// page only, neither (0, 0) nor page -1.
const char* heapSpanFault(RecordKey key, std::int64_t bytes) {
  if (key.page < 0 || key.page >= heapTable.count) return "names no page";
  const PageTableEntry& e = heapTable.entries[key.page];
  if (key.offset < 0 || key.offset >= e.size) return "lies outside its page";
  // Comparing with the room left after the offset avoids an addition that could overflow. In a
  // page of 4096 bytes, offset 4080 leaves 16, so a span of 24 is refused and one of 16 passes.
  if (bytes < 0 || bytes > std::int64_t{e.size} - key.offset) return "runs past the end of its page";
  return nullptr;
}

// The message of a record address read from a page that the heap cannot hold.
void heapKeyMessage(RecordKey key, const char* what) {
  Db* db = Db::getCurrent();
  const std::string text = std::string("The database ") + (db ? db->getPath() : "") + " is damaged: record address (" +
                           std::to_string(key.page) + ", " + std::to_string(key.offset) + ") " + what + ".";
  KdbSession::message(text.c_str(), kdbMsgError);
}

// A record address read from a page that the heap cannot hold: the page it came from is damaged.
[[noreturn]] void heapKeyDamaged(RecordKey key, const char* what) {
  heapKeyMessage(key, what);
  dbFatal("damaged database page", kHeapDamagedExit);
}

}  // namespace

// For keys read out of stored pages. A key that names no record gives a status, but one that
// cannot lie in the heap ends the run. dbRecordSpan makes the same checks and returns instead.
int dbAddressSpan(RecordKey key, std::int64_t bytes, std::size_t align, int forWrite, char** address) {
  *address = nullptr;
  // (0, 0) names no record; a key of page -1 (an address of its own) is no key of a page.
  if ((key.page == 0 && key.offset == 0) || key.page == -1) return DB_STS_HEAP_BAD_PAGE;
  if (const char* what = heapSpanFault(key, bytes)) heapKeyDamaged(key, what);
  char* a = nullptr;
  if (int st = dbAddress(key.page, key.offset, forWrite, &a)) return st;
  // Alignment is tested on the mapped pointer, so it can be known only after dbAddress.
  if (align > 1 && reinterpret_cast<std::uintptr_t>(a) % align != 0) heapKeyDamaged(key, "is out of alignment");
  *address = a;
  return 0;
}

// Reports damage and returns DB_STS_HEAP_DAMAGED, which leaves the decision to the caller. The
// output stays null on failure.
int dbRecordSpan(RecordKey key, std::int64_t bytes, std::size_t align, int forWrite, char** address) {
  *address = nullptr;
  if ((key.page == 0 && key.offset == 0) || key.page == -1) return DB_STS_HEAP_BAD_PAGE;
  if (const char* what = heapSpanFault(key, bytes)) {
    heapKeyMessage(key, what);
    return DB_STS_HEAP_DAMAGED;
  }
  char* a = nullptr;
  if (int st = dbAddress(key.page, key.offset, forWrite, &a)) return st;
  if (align > 1 && reinterpret_cast<std::uintptr_t>(a) % align != 0) {
    heapKeyMessage(key, "is out of alignment");
    return DB_STS_HEAP_DAMAGED;
  }
  *address = a;
  return 0;
}

int dbRecordDamaged(RecordKey key, const char* what) {
  heapKeyMessage(key, what);
  return DB_STS_HEAP_DAMAGED;
}

// Sizes the span from the block's own header rather than from the caller. The length returned is
// that of the whole body, which can exceed the request: a block asked for with 20 bytes has at
// least 24.
int dbBlockSpan(RecordKey key, int32_t minBytes, int forWrite, char** address, int32_t* bytes) {
  *address = nullptr;
  *bytes = 0;
  if ((key.page == 0 && key.offset == 0) || key.page == -1) return DB_STS_HEAP_BAD_PAGE;
  const char* what = heapSpanFault(key, 0);
  // The header lies in the 8 bytes below the key, so a smaller offset would put it before the
  // start of the page.
  if (!what && key.offset < 8) what = "leaves no room for its block header";
  if (what) {
    heapKeyMessage(key, what);
    return DB_STS_HEAP_DAMAGED;
  }
  char* header = nullptr;
  // The header is read without write access, so a block refused for its length does not make the
  // page dirty.
  if (int st = dbRecordSpan(RecordKey{key.page, key.offset - 8}, 8, alignof(int32_t), 0, &header)) return st;
  int32_t length = 0;
  std::memcpy(&length, header, sizeof length);
  if (length < 0 || length < minBytes) {
    heapKeyMessage(key, "has a block header shorter than its record");
    return DB_STS_HEAP_DAMAGED;
  }
  char* a = nullptr;
  // The length comes from the page and is itself checked against the end of the page before it is
  // handed on.
  if (int st = dbRecordSpan(key, length, alignof(int32_t), forWrite, &a)) return st;
  *address = a;
  *bytes = length;
  return 0;
}

int dbBlockWords(RecordKey key, std::int64_t words, int forWrite, int32_t** address) {
  *address = nullptr;
  // Bounds the count before it is narrowed and multiplied by 4, either of which could overflow for
  // a count read from a damaged record.
  if (words > INT32_MAX / static_cast<std::int64_t>(sizeof(int32_t)))
    return dbRecordDamaged(key, "claims a block longer than a page");
  // At least one word is required even for a count of zero or less, so the pointer returned can
  // always be read.
  const int32_t need = static_cast<int32_t>(words < 1 ? 1 : words) * static_cast<int32_t>(sizeof(int32_t));
  char* a = nullptr;
  int32_t bytes = 0;
  if (int st = dbBlockSpan(key, need, forWrite, &a, &bytes)) return st;
  *address = reinterpret_cast<int32_t*>(a);
  return 0;
}

namespace {

int heapBlob(RecordKey key, int forWrite, int32_t** blob) {
  *blob = nullptr;
  char* a = nullptr;
  int32_t bytes = 0;
  if (int st = dbBlockSpan(key, 2 * static_cast<int32_t>(sizeof(int32_t)), forWrite, &a, &bytes)) return st;
  int32_t words = 0;
  std::memcpy(&words, a + sizeof(int32_t), sizeof words);
  // The second word of the body is the record's own length in words and must fit the block: a body
  // of 40 bytes allows at most 10. The minimum asked of dbBlockSpan guarantees that this word can
  // be read.
  if (words < 0 || words > bytes / static_cast<int32_t>(sizeof(int32_t))) {
    heapKeyMessage(key, "holds a geometry record longer than its block");
    return DB_STS_HEAP_DAMAGED;
  }
  *blob = reinterpret_cast<int32_t*>(a);
  return 0;
}

}  // namespace

int dbBlobRead(RecordKey key, const int32_t** blob) {
  int32_t* b = nullptr;
  int st = heapBlob(key, 0, &b);
  *blob = b;
  return st;
}

int dbBlobWrite(RecordKey key, int32_t** blob) { return heapBlob(key, 1, blob); }

// The output is written even on failure, when it becomes null.
int dbAddressForRead(RecordKey key, void** address) {
  char* a = nullptr;
  int st = dbAddress(key.page, key.offset, 0, &a);
  *address = a;
  return st;
}

int dbAddressForWrite(RecordKey key, void** address) {
  char* a = nullptr;
  int st = dbAddress(key.page, key.offset, 1, &a);
  *address = a;
  return st;
}

int dbAddressForReadRaw(int32_t page, void** address) { return dbAddressForRead(RecordKey{page, 0}, address); }
int dbAddressForWriteRaw(int32_t page, void** address) { return dbAddressForWrite(RecordKey{page, 0}, address); }

// ---- allocation ----------------------------------------------------------------------

int dbMalloc(int selector, int32_t bytes, RecordKey* key) {
  heapEnsureDescriptors();
  if (selector == DB_HEAP_ENTITY) return heapMallocEntity(bytes, key);
  if (selector == DB_HEAP_INDEX) return heapMallocIndex(key);
  std::fputs("dbMalloc entered with bad heapSelector!!!\n", stderr);
  std::fflush(stderr);
  dbFatal("dbMalloc entered with bad heapSelector", 52054);
}

int dbAllocIndexPage(RecordKey* key) { return dbMalloc(DB_HEAP_INDEX, DB_INDEX_PAGE_SIZE, key); }

int dbFree(int selector, RecordKey key) {
  heapEnsureDescriptors();
  if (selector == DB_HEAP_ENTITY) {
    (void)dbFlushFillRegion();
    // The fill region is flushed first because it is in neither index; once entered there, it can
    // merge with the block being released.
    return dbRelease(key);
  }
  if (selector == DB_HEAP_INDEX) return heapFreeIndex(key.page);
  std::fputs("dbFree entered with bad heapSelector!!!\n", stderr);
  return 0;
}

int dbIndexFree(int32_t page) { return dbFree(DB_HEAP_INDEX, RecordKey{page, 0}); }

// Gives the unused tail back by dressing it up as an allocated block with its own header and
// releasing that.
int dbFlushFillRegion() {
  if (heapFill.page == -1) return 0;
  const DbFillRegion fill = heapFill;
  char* block = nullptr;
  if (int st = dbAddress(fill.page, fill.offset, 1, &block)) return st;
  heapWriteHeader(block, fill.remaining - 8);
  PageTableEntry& e = heapTable.entries[fill.page];
  // dbRelease rejects a block that reaches past `used`, so the mark is raised over the tail first.
  // dbRelease lowers it again if nothing in use lies above.
  if (fill.offset >= e.used) {
    e.used = fill.offset + fill.remaining;
    e.dirty = 1;
  }
  // Closed before the release, so that no allocation can be cut from bytes that are about to enter
  // the free indexes.
  heapFill.page = -1;
  return dbRelease(RecordKey{fill.page, fill.offset + 8});
}

// Returns an entity block to the free indexes, merged with free blocks that touch it on either
// side, so two adjacent free blocks do not remain separate. The fill region is not flushed here;
// callers that need it merged go through dbFree.
int dbRelease(RecordKey key) {
  heapEnsureDescriptors();
  const int32_t page = key.page;
  if (page < 0 || page >= heapTable.count) {
    std::printf("bad pageId in dbRelease (%d)!\n", page);
    return DB_STS_HEAP_BAD_BLOCK;
  }
  char* body = nullptr;
  if (int st = dbAddress(page, key.offset, 0, &body)) return st;
  int32_t bodyLength;
  std::memcpy(&bodyLength, body - 8, 4);
  if (key.offset < 8 || bodyLength < 0 ||
      static_cast<uint32_t>(bodyLength) + static_cast<uint32_t>(key.offset) >
          static_cast<uint32_t>(heapTable.entries[page].used)) {
    std::printf("bad header in dbRelease (%d)!\n", bodyLength);
    return DB_STS_HEAP_BAD_BLOCK;
  }
  int32_t bStart = key.offset - 8, bLength = bodyLength + 8;

  // Free neighbours in "entity_address": A below, C above.
  BTreeIndex& address = heapEntityAddress();
  const int32_t probe[3] = {page, bStart, bLength};
  int32_t a[3] = {-1, 0, 0}, c[3] = {-1, 0, 0};
  BTreePosition posA{-1, 0}, posC{-1, 0};
  int st = bTreeSearch(&address, BTREE_SEARCH_BELOW, probe, a, nullptr);
  if (st == 0) {
    // Copied at once, because the next tree call may move the shared cursor. The same holds for
    // posC below.
    posA = heapCurrent;
    // A free block that overlaps the one being released means a double release or a damaged index,
    // so nothing is changed.
    if (a[0] == page && a[1] + a[2] > bStart) {
      std::printf("bad offset 1 in dbRelease!\n");
      return DB_STS_HEAP_BAD_BLOCK;
    }
    // Stepping on from A finds the next free block above, which saves a second search from the
    // root.
    BTreePosition pos = posA;
    st = bTreeNext(&address, &pos, c, nullptr);
    if (st == 0) {
      posC = pos;
      if (c[0] == page && c[1] < bStart + bLength) {
        std::printf("bad offset 2 in dbRelease!\n");
        return DB_STS_HEAP_BAD_BLOCK;
      }
    }
  } else if (st == DB_STS_REL_NO_RECORD) {
    a[0] = -1;
    // With nothing below, the block above has to be searched for directly.
    st = bTreeSearch(&address, BTREE_SEARCH_ABOVE, probe, c, nullptr);
    if (st == 0) {
      posC = heapCurrent;
      if (c[0] == page && c[1] < bStart + bLength) {
        std::printf("bad offset 3 in dbRelease!\n");
        return DB_STS_HEAP_BAD_BLOCK;
      }
    }
  }
  if (st == DB_STS_REL_NO_RECORD) {
    // No block above was found, so `c` is reset in case the failed call wrote to it; otherwise the
    // merge test below could match leftover values.
    if (posC.page == -1) c[0] = -1;
  } else if (st != 0) {
    return st;
  }

  bool mergedA = false, mergedC = false;
  // A's address entry is widened in place and keeps its position in the tree. Its size entry must
  // be deleted, because the size is the leading part of that key; the new one is entered at the
  // end.
  if (a[0] == page && a[1] + a[2] == bStart) {
    const int32_t s[3] = {a[2], page, a[1]};
    if ((st = bTreeDelete(&heapEntitySize(), s))) return st;
    if ((st = heapRewriteAtCurrent(posA, page, a[1], a[2] + bLength))) return st;
    bStart = a[1];
    bLength += a[2];
    mergedA = true;
  }
  if (c[0] == page && c[1] == bStart + bLength) {
    const int32_t s[3] = {c[2], page, c[1]};
    if ((st = bTreeDelete(&heapEntitySize(), s))) return st;
    if ((st = heapRewriteAtCurrent(posC, page, bStart, bLength + c[2]))) return st;
    // Both neighbours merged, so A's and C's entries now start at the same byte and one must go.
    // With A at 96 for 40, the block at 136 for 48 and C at 184 for 72, C's entry becomes (page,
    // 96, 160) and A's (page, 96, 88) is deleted. The single size entry is then (160, page, 96).
    if (mergedA) {
      const int32_t oldA[3] = {page, bStart, bLength};
      if ((st = bTreeDelete(&address, oldA))) return st;
    }
    bLength += c[2];
    mergedC = true;
  }
  // A merge has already left one correct address entry, so only an unmerged block needs a new one.
  if ((st = heapEnterFree(page, bStart, bLength, !mergedA && !mergedC))) return st;

  // The page's high-water mark; an empty page loses its storage.
  PageTableEntry& e = heapTable.entries[page];
  // When the free block reaches the top of the used part, the mark falls to its start.
  if (bStart + bLength >= e.used) {
    e.used = bStart;
    // The page number and its free entries survive the loss of storage. A later allocation may
    // pick this block, and dbAddress then gives the page fresh storage.
    if (e.used == 0) {
      CacheFile* cache = dbHeapCache();
      if (e.cachePage && cache) {
        char* ignored = nullptr;
        if (e.dirty && cache->addrForWrite(e.cachePage, &ignored) != kdfOk)
          std::fprintf(stderr, "Unable to mark page %d dirty during release.\n", page);
        if (cache->deletePage(e.cachePage, 0, 0) != kdfOk)
          std::fprintf(stderr, "Unable to delete page %d during release.\n", page);
        else
          ++heapStats.pageDeletes;
      }
      e.cachePage = 0;
      e.address = nullptr;
      e.stored = 0;
      e.dirty = 1;
    }
  }
  return 0;
}

// ---- report ----------------------------------------------------------------------------

void dbHeapReport() {
  heapEnsureDescriptors();
  int32_t pages[3] = {0, 0, 0};
  int64_t allocated[3] = {0, 0, 0}, used[3] = {0, 0, 0};
  int32_t unusedPages = 0;
  int64_t unusedAllocated = 0;
  for (int32_t i = 0; i < heapTable.count; ++i) {
    const PageTableEntry& e = heapTable.entries[i];
    if (e.address || e.used) {
      // The table does not record which heap a page belongs to, so the report tells them apart by
      // size: pages larger than an index page count as entity pages.
      const int h = e.size > DB_INDEX_PAGE_SIZE ? 0 : 1;
      ++pages[h];
      allocated[h] += e.size;
      used[h] += e.used;
    } else {
      ++unusedPages;
      unusedAllocated += e.size;
    }
  }
  pages[2] = pages[0] + pages[1];
  allocated[2] = allocated[0] + allocated[1];
  used[2] = used[0] + used[1];
  const char* formats[3] = {"\nEntity heap: %6d pages, %9d allocated, %9d used, %.2f%% used.\n",
                            "Index heap:  %6d pages, %9d allocated, %9d used, %.2f%% used.\n",
                            "Total:       %6d pages, %9d allocated, %9d used, %.2f%% used.\n"};
  for (int h = 0; h < 3; ++h) {
    // An empty heap divides by 1 instead of 0 and shows 0 percent.
    const float all = allocated[h] == 0 ? 1.0f : static_cast<float>(allocated[h]);
    std::printf(formats[h], pages[h], static_cast<int>(allocated[h]), static_cast<int>(used[h]),
                static_cast<double>(static_cast<float>(used[h]) * 100.0f / all));
  }
  int32_t freeList = 0;
  // The bound on the count ends the walk even if the links form a loop.
  for (int32_t p = heapFreeListHead(); p > 0 && p < heapTable.count && freeList <= heapTable.count;
       p = heapTable.entries[p].link)
    ++freeList;
  std::printf("Index heap free list size = %6d pages.\n", freeList);
  std::printf("\nUnused       %6d pages, %9d allocated\n\n", unusedPages, static_cast<int>(unusedAllocated));

  int32_t buckets[32] = {};
  int32_t fragments = 0;
  int32_t key[3];
  BTreeIndex& sizes = heapEntitySize();
  int st = bTreeFirst(&sizes, key, nullptr);
  while (st == 0) {
    ++fragments;
    int k = key[0] > 0 ? static_cast<int>(std::floor(std::log2(static_cast<double>(key[0])))) : 0;
    if (k < 0) k = 0;
    if (k > 31) k = 31;
    ++buckets[k];
    // The walk continues from a copy of the shared cursor, where the previous step left its
    // position.
    BTreePosition pos = heapCurrent;
    st = bTreeNext(&sizes, &pos, key, nullptr);
  }
  std::printf("Entity heap free blocks = %6d fragments.\n", fragments);
  for (int k = 0; k < 32; ++k) {
    if (!buckets[k]) continue;
    const int lo = k == 0 ? 0 : 1 << (k - 1);
    const int hi = k == 0 ? 1 : static_cast<int>(1u << k);
    std::printf(" %8d < n < %8d = %d\n", lo, hi, buckets[k]);
  }

  std::printf("\nThere are %d database relations currently defined:\n", DB_RELATION_COUNT);
  for (int r = 0; r < DB_RELATION_COUNT; ++r) {
    Relation* rel = dbRel(r);
    // Passing over empty relations also keeps the per-record divisions below from dividing by
    // zero.
    if (rel->recordCount < 1) continue;
    std::printf("\n%s - Relation %d - %d records\n", dbRelName(r), r, rel->recordCount);
    int64_t indexBytes = 0;
    for (int i = 0; i < rel->indexCount; ++i) {
      int64_t u = 0, capacity = 0;
      (void)bTreeSpaceUsed(&rel->index[i], &u, &capacity);
      indexBytes += u;
      const double pct = capacity > 0 ? static_cast<double>(u) * 100.0 / static_cast<double>(capacity) : 0.0;
      std::printf("   Index %2d - %-32s, Allocated %9d, Used %9d, %5.2f%% Used %3d bytes/record\n", i,
                  rel->index[i].name, static_cast<int>(capacity), static_cast<int>(u), pct,
                  static_cast<int>(u / rel->recordCount));
    }
    const int perRecord = static_cast<int>(indexBytes / rel->recordCount);
    std::printf("   %d index bytes/record + %d data bytes/record = %d bytes/record\n", perRecord, rel->recordSize,
                perRecord + rel->recordSize);
  }
  std::fflush(stdout);
}
