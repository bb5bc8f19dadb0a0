// Page heaps of the in-memory database. Records (entity heap) and B-tree
// index pages (index heap) live in pages of the database's page cache and are
// named by a RecordKey (page id, offset); a page is read back from the cache
// file when it is first touched and stays mapped until the next commit or
// undo. The index heap is the page store of selector 0 of the B-tree engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "db/util/btree/bTreeEngine.h"

// Heap selectors of dbMalloc and dbFree.
constexpr int DB_HEAP_ENTITY = 0;
constexpr int DB_HEAP_INDEX = 1;

constexpr int32_t DB_ENTITY_PAGE_SIZE = 131072;
constexpr int32_t DB_INDEX_PAGE_SIZE = 4096;
// Page-cache owner and tag of every page of the in-memory database.
constexpr int DB_PAGE_OWNER = 108;
constexpr int DB_PAGE_TAG = 999;
// The page table grows in steps of this many entries.
constexpr int32_t DB_PAGE_TABLE_STEP = 512;

// Statuses of the heaps.
constexpr int DB_STS_HEAP_BAD_BLOCK = 13000002;
constexpr int DB_STS_HEAP_NO_MEMORY = 13000211;
constexpr int DB_STS_HEAP_BAD_PAGE = 13000215;
// A record address read from a page names bytes the heap cannot hold: the page is damaged.
constexpr int DB_STS_HEAP_DAMAGED = DB_STS_HEAP_BAD_BLOCK;

// A heap: its page size and two B-tree descriptors. Entity heap: the
// free-space indexes "entity_size" (size, page, start) and "entity_address"
// (page, start, size). Index heap: "index_size", whose root page is the head
// of the free index-page list (-1 when empty), and the unused "index_address".
// The saved form is 868 bytes: the page size followed by the two descriptors.
struct HeapDescriptor {
  int32_t pageSize;
  BTreeIndex index[2];
};
constexpr int32_t DB_HEAP_DESCRIPTOR_SAVED_BYTES = 868;

// Page table: entries indexed by page id. Page 0 is reserved and never holds
// data. The capacity is a multiple of DB_PAGE_TABLE_STEP.
struct DbPageTable {
  PageTableEntry* entries;
  int32_t count;
  int32_t capacity;
};

// The entity heap's fill region, from which small records are carved in
// sequence. Page -1: none.
struct DbFillRegion {
  int32_t page;
  int32_t offset;
  int32_t remaining;
};

// Counters of the heaps' use of the page cache.
struct DbHeapStats {
  int64_t pageReads;    // pages mapped from their stored content
  int64_t pageAllocs;   // cache pages allocated
  int64_t pageDeletes;  // cache pages deleted
  int64_t pageDrops;    // mapped pages whose memory went back to the page cache (dbHeapDropCleanPages)
};

// ---- state -----------------------------------------------------------------
DbPageTable& dbPageTable();
// [0] entity heap, [1] index heap.
HeapDescriptor* dbHeapDescriptors();
DbFillRegion& dbFillRegion();
DbHeapStats& dbHeapStats();
// Transaction counter of the open session (stamped into block headers and
// index pages, saved with the page table).
int32_t dbHeapTransactionCounter();
void dbHeapSetTransactionCounter(int32_t counter);

// Resets both heap descriptors to empty heaps (initial page sizes, empty
// free-space indexes, empty free list) with their compare functions bound.
void dbHeapResetDescriptors();
// Binds the compare functions of the free-space indexes and installs the
// index heap as page store 0 and dbFree as the engine's record release.
void dbHeapInstall();
// Makes room for `count` entries: the capacity becomes count rounded up to a
// multiple of DB_PAGE_TABLE_STEP (new entries zeroed). 0 or 13000211.
int dbPageTableReserve(int32_t count);
// Reallocates the table to exactly `capacity` entries (capacity >= count).
int dbPageTableSetCapacity(int32_t capacity);
// Frees the page table (count and capacity become 0).
void dbPageTableFree();

// ---- record addresses ---------------------------------------------------------
int dbAddress(int32_t page, int32_t offset, int forWrite, char** address);
int dbAddressForRead(RecordKey key, void** address);
int dbAddressForWrite(RecordKey key, void** address);
int dbAddressForReadRaw(int32_t page, void** address);
int dbAddressForWriteRaw(int32_t page, void** address);

// The address of `bytes` bytes at `key` (a key read from a page: never an address of its own),
// aligned to `align`: 0, or the status of the empty key (0, 0), of page -1 or of a page that cannot
// be mapped (null then). Any other key that names
// no page, an offset outside its page, bytes that run past its end or an address out of alignment
// can only come of a damaged page: the run ends with DbFatalError, naming the database.
int dbAddressSpan(RecordKey key, std::int64_t bytes, std::size_t align, int forWrite, char** address);

// Bytes and alignment of a record of T (a byte where T names no type).
template <class T>
constexpr std::int64_t dbRecordBytes() {
  if constexpr (std::is_void_v<T>)
    return 1;
  else
    return static_cast<std::int64_t>(sizeof(T));
}
template <class T>
constexpr std::size_t dbRecordAlign() {
  if constexpr (std::is_void_v<T>)
    return 1;
  else
    return alignof(T);
}

// The address of a record of T at `key`, checked as dbAddressSpan checks it.
template <class T>
inline int dbAddressForRead(RecordKey key, T** address) {
  char* a = nullptr;
  int st = dbAddressSpan(key, dbRecordBytes<T>(), dbRecordAlign<T>(), 0, &a);
  *address = reinterpret_cast<T*>(a);
  return st;
}
template <class T>
inline int dbAddressForWrite(RecordKey key, T** address) {
  char* a = nullptr;
  int st = dbAddressSpan(key, dbRecordBytes<T>(), dbRecordAlign<T>(), 1, &a);
  *address = reinterpret_cast<T*>(a);
  return st;
}

// The address of `bytes` bytes at `key` (a key read from a page), aligned to `align`, as a status
// the caller reports: 0; the status of the empty key (0, 0), of page -1 or of a page that cannot be
// mapped; DB_STS_HEAP_DAMAGED, after a message naming the database and the key, for a key that names
// no page, an offset outside its page, bytes that run past its end or an address out of alignment.
// The address is null unless the status is 0.
int dbRecordSpan(RecordKey key, std::int64_t bytes, std::size_t align, int forWrite, char** address);

// `count` records of T at `key`, checked as dbRecordSpan checks them (a negative count is damage).
template <class T>
inline int dbRecordRead(RecordKey key, std::int64_t count, const T** address) {
  char* a = nullptr;
  const std::int64_t bytes =
      count < 0 || count > INT32_MAX / static_cast<std::int64_t>(sizeof(T)) ? -1 : count * std::int64_t{sizeof(T)};
  int st = dbRecordSpan(key, bytes, alignof(T), 0, &a);
  *address = reinterpret_cast<const T*>(a);
  return st;
}
template <class T>
inline int dbRecordWrite(RecordKey key, std::int64_t count, T** address) {
  char* a = nullptr;
  const std::int64_t bytes =
      count < 0 || count > INT32_MAX / static_cast<std::int64_t>(sizeof(T)) ? -1 : count * std::int64_t{sizeof(T)};
  int st = dbRecordSpan(key, bytes, alignof(T), 1, &a);
  *address = reinterpret_cast<T*>(a);
  return st;
}

// The whole entity-heap block at `key`: its header (8 bytes before the key's offset) and the body
// length it gives, checked as dbRecordSpan checks them; a body shorter than `minBytes` is damage.
// `bytes` receives the body length.
int dbBlockSpan(RecordKey key, int32_t minBytes, int forWrite, char** address, int32_t* bytes);

// The entity-heap block at `key` as words, checked as dbBlockSpan checks it, holding at least `words`
// words (the fields the caller reads or writes): a shorter block is damage.
int dbBlockWords(RecordKey key, std::int64_t words, int forWrite, int32_t** address);

// A field read from the record at `key` (an offset or a count) that claims room its block does not
// give: the message naming the database, the key and `what`, and DB_STS_HEAP_DAMAGED.
int dbRecordDamaged(RecordKey key, const char* what);

// Whether `count` entries of `entryBytes` bytes from byte `offset` lie inside a block of `bytes` bytes
// (none of them negative; no overflow).
constexpr bool dbSpanFits(std::int64_t offset, std::int64_t count, std::int64_t entryBytes, std::int64_t bytes) {
  return offset >= 0 && count >= 0 && entryBytes >= 0 && offset <= bytes &&
         (entryBytes == 0 || count <= (bytes - offset) / entryBytes);
}

// A geometry blob at `key`: its heap block checked as dbBlockSpan checks it, at least the two header
// words (form, length in words); a length word that is negative or runs past the block is damage.
int dbBlobRead(RecordKey key, const int32_t** blob);
int dbBlobWrite(RecordKey key, int32_t** blob);

// ---- allocation ---------------------------------------------------------------
// Selector 0: an entity-heap block of at least `bytes` body bytes; selector 1:
// one index page (bytes not used), key (page, 0). A bad selector throws
// DbFatalError with exit status 52054.
int dbMalloc(int selector, int32_t bytes, RecordKey* key);
int dbAllocIndexPage(RecordKey* key);
// Selector 0: flushes the fill region and releases the record; selector 1:
// releases an index page. A bad selector is reported and returns 0.
int dbFree(int selector, RecordKey key);
int dbIndexFree(int32_t page);
// Returns an entity-heap block to the free space, merging it with free
// neighbours. 13000002 for a bad page, header or overlap.
int dbRelease(RecordKey key);
// Gives the fill region's remainder back to the free space.
int dbFlushFillRegion();
// Prints the heap and relation statistics to standard output.
void dbHeapReport();

// ---- engine cache --------------------------------------------------------------
class CacheFile;
// The write file's page cache of the current database, null without one.
CacheFile* dbHeapCache();
// Status of a failed page-cache call.
int dbHeapCacheStatus(int kdfResult);

// Gives the memory of every mapped page that holds no change since the last commit (neither the
// heap nor the page cache marks it changed, and it is not the fill region's) back to the page
// cache for the next page read or made; such a page is read back from the cache file at its next
// use. Addresses handed out for those pages are no longer valid: a caller holds none across the
// call. The pages dropped.
int dbHeapDropCleanPages();
