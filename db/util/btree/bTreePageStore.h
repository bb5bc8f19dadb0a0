// Page access of the B-tree engine: the page-table entry, record addresses and
// the table of page operations through which the engine reaches its pages.
#pragma once

#include <cstdint>

// Address of a record of the in-memory database. Page -1: the offset is a
// plain memory address; (0, 0) names nothing.
struct RecordKey {
  int32_t page;
  int32_t offset;
};

// One entry of a page table. The saved form keeps seven 32-bit words; the
// address is only meaningful while the page is mapped.
struct PageTableEntry {
  char* address;      // page memory while mapped, else null
  int32_t size;       // capacity in bytes
  int32_t used;       // bytes in use (B-tree node: 4 + n slots)
  int32_t stored;     // content waiting in the cache file
  int32_t dirty;      // changed since the last save
  int32_t link;       // allocation counter, or next free page
  int32_t cachePage;  // page of the cache file, 0 without storage
};

// A position in an index: page and byte offset of an entry's key.
// Page -1 means no position.
struct BTreePosition {
  int32_t page;
  int32_t keyOffset;
};

// The six page operations of one page store. Every operation but
// currentPosition returns a status (0 success). growPage may be null.
// An entry given out stays valid until the store allocates or grows a page;
// page memory stays put until its page is grown or freed.
struct BTreePageStore {
  int (*getPage)(int32_t page, PageTableEntry** entry);
  int (*allocSizedPage)(int32_t bytes, int32_t* page, PageTableEntry** entry);
  int (*allocNodePage)(int32_t* page, PageTableEntry** entry);
  int (*freePage)(int32_t page);
  int (*growPage)(int32_t page);
  BTreePosition* (*currentPosition)();
};

// Page-store selectors.
constexpr int BTREE_STORE_INDEX_HEAP = 0;  // pages saved with the database
constexpr int BTREE_STORE_MEMORY = 1;      // transient memory pages
constexpr int BTREE_STORE_COUNT = 2;

// Installs the page store of a selector (null removes it) and returns the one
// it replaces. Indexes of a selector without a store fail with 13000002.
const BTreePageStore* bTreeSetPageStore(int selector, const BTreePageStore* store);
const BTreePageStore* bTreeGetPageStore(int selector);

// Release of a record named by the data of an index entry (the entity heap's
// dbFree), used by bTreeFreeRecords. Returns the previous function.
using BTreeRecordRelease = int (*)(RecordKey key);
BTreeRecordRelease bTreeSetRecordRelease(BTreeRecordRelease release);
