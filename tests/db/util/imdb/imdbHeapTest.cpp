// Page heaps: block sizes, the fill region, free space with merging, page
// storage of emptied pages, index pages and address resolution.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "db/util/dbfatal.h"
#include "platform/kdb/kdb.h"
#include "platform/kdb/kdb_pagememory.h"
#include "tests/db/util/imdb/imdbTestUtil.h"

using imdbtest::blockBody;
using imdbtest::freeBlocks;
using imdbtest::freeSpaceConsistent;
using imdbtest::ImdbSession;

namespace {

// Exercises the record heap from the outside: the tests allocate blocks, spoil or release them,
// and compare the page table, the fill region and the list of free blocks with what the sizes
// predict. The expected offsets and counts assume the empty heap that a session starts with, so a
// step added early in a test shifts the numbers after it.
class ImdbHeap : public ImdbSession {
 protected:
  // EXPECT is used because ASSERT cannot return a value from a function. After a failed dbMalloc
  // the test runs on with the key as it stands.
  RecordKey alloc(int32_t bytes) {
    RecordKey k{0, 0};
    EXPECT_EQ(dbMalloc(DB_HEAP_ENTITY, bytes, &k), 0);
    return k;
  }
};

TEST_F(ImdbHeap, BlockSizes) {
  struct Case {
    int32_t request, body;
  };
  // A body is rounded up to a multiple of 8 and is never shorter than 24 bytes: 0 and 1 give 24,
  // 25 gives 32, 100 gives 104, while 1000 already fits.
  const Case cases[] = {{1, 24}, {0, 24}, {24, 24}, {25, 32}, {32, 32}, {100, 104}, {1000, 1000}};
  for (const Case& c : cases) {
    RecordKey k = alloc(c.request);
    EXPECT_EQ(blockBody(k), c.body) << c.request;
    EXPECT_GT(k.page, 0);
    EXPECT_EQ(k.offset % 8, 0);
  }
  int32_t counter;
  char* body = nullptr;
  RecordKey k = alloc(8);
  ASSERT_EQ(dbAddressForRead(k, &body), 0);
  // Eight bytes of header precede the body: its length in the first four, which the release test
  // below overwrites, and the transaction counter in the last four, read here.
  std::memcpy(&counter, body - 4, 4);
  EXPECT_EQ(counter, dbHeapTransactionCounter());
}

TEST_F(ImdbHeap, SequentialRecordsComeFromTheFillRegion) {
  RecordKey a = alloc(24), b = alloc(24), c = alloc(24);
  EXPECT_EQ(a.page, b.page);
  // Each block takes its 8-byte header plus a 24-byte body, so neighbouring keys lie 32 bytes
  // apart; used ends with the last body, at c.offset + 24.
  EXPECT_EQ(b.offset, a.offset + 32);
  EXPECT_EQ(c.offset, b.offset + 32);
  EXPECT_EQ(dbFillRegion().page, a.page);
  EXPECT_EQ(dbPageTable().entries[a.page].used, c.offset + 24);
}

TEST_F(ImdbHeap, LargeBlockGetsAPageOfItsOwnSize) {
  RecordKey k = alloc(200000);
  const PageTableEntry& e = dbPageTable().entries[k.page];
  // The page holds just this block: 8 header bytes plus 200000 body bytes make 200008, all of it
  // used, so the page must not appear among the free blocks.
  EXPECT_EQ(k.offset, 8);
  EXPECT_EQ(e.size, 200008);
  EXPECT_EQ(e.used, 200008);
  EXPECT_EQ(blockBody(k), 200000);
  for (const imdbtest::FreeBlock& f : freeBlocks()) EXPECT_NE(f.page, k.page);
}

TEST_F(ImdbHeap, ShortFillRemainderIsHandedOutWithTheBlock) {
  (void)alloc(8);              // a new page; its remainder is free space
  RecordKey first = alloc(8);  // the rest of that block becomes the fill region
  DbFillRegion& fill = dbFillRegion();
  ASSERT_EQ(fill.page, first.page);
  // Use the fill region up to 40 bytes.
  const int32_t take = fill.remaining - 40 - 8;
  // The header costs 8 bytes, so a body of remaining - 48 uses up remaining - 40 and leaves
  // exactly 40 in the region.
  RecordKey big = alloc(take);
  ASSERT_EQ(fill.page, first.page);
  ASSERT_EQ(fill.remaining, 40) << blockBody(big);
  // A 24-byte body needs 32 of the 40 bytes. The 8 left over could not hold even the smallest
  // block, 8 + 24, so they join this body, making it 32, and the region is closed with page -1.
  RecordKey last = alloc(24);
  EXPECT_EQ(blockBody(last), 32);
  EXPECT_EQ(fill.page, -1);
  EXPECT_EQ(dbPageTable().entries[first.page].used, DB_ENTITY_PAGE_SIZE);
}

TEST_F(ImdbHeap, ReleaseMergesWithBothNeighbours) {
  std::vector<RecordKey> k;
  for (int i = 0; i < 5; ++i) k.push_back(alloc(56));  // 64-byte blocks
  // Flushing first takes the unused tail of the page out of the fill region, so that the counts
  // below change only through the releases. k[0] and k[4] stay allocated and keep the three middle
  // blocks from merging with anything outside them.
  ASSERT_EQ(dbFlushFillRegion(), 0);
  const size_t before = freeBlocks().size();
  ASSERT_EQ(dbFree(DB_HEAP_ENTITY, k[1]), 0);
  ASSERT_EQ(dbFree(DB_HEAP_ENTITY, k[3]), 0);
  EXPECT_EQ(freeBlocks().size(), before + 2);
  ASSERT_EQ(dbFree(DB_HEAP_ENTITY, k[2]), 0);
  EXPECT_EQ(freeBlocks().size(), before + 1);
  bool found = false;
  // Keys point at the body while free blocks start at the header, hence the 8 subtracted in the
  // search.
  for (const imdbtest::FreeBlock& f : freeBlocks())
    if (f.page == k[1].page && f.start == k[1].offset - 8) {
      EXPECT_EQ(f.size, 3 * 64);
      found = true;
    }
  EXPECT_TRUE(found);
  EXPECT_TRUE(freeSpaceConsistent());
  // The merged space is reused for a block that fits.
  RecordKey again = alloc(3 * 64 - 8);
  EXPECT_EQ(again.page, k[1].page);
  EXPECT_EQ(again.offset, k[1].offset);
}

TEST_F(ImdbHeap, EmptiedPageLosesItsStorageAndGetsFreshStorageOnReuse) {
  RecordKey only = alloc(200000);
  const int32_t page = only.page;
  const int cachePage = dbPageTable().entries[page].cachePage;
  ASSERT_GT(cachePage, 0);
  const int64_t deletes = dbHeapStats().pageDeletes;
  ASSERT_EQ(dbFree(DB_HEAP_ENTITY, only), 0);
  const PageTableEntry& e = dbPageTable().entries[page];
  EXPECT_EQ(e.used, 0);
  EXPECT_EQ(e.cachePage, 0);
  EXPECT_EQ(e.address, nullptr);
  // The page number stays in the table without storage, and the entry is marked dirty because the
  // loss has yet to be saved by a commit.
  EXPECT_EQ(e.dirty, 1);
  EXPECT_EQ(dbHeapStats().pageDeletes, deletes + 1);
  int size = 0;
  EXPECT_NE(dbHeapCache()->getPageCurrentSize(cachePage, &size), kdfOk);
  // The whole page is one free block; the next allocation of that size maps
  // the page with new storage.
  const int64_t allocs = dbHeapStats().pageAllocs;
  RecordKey again = alloc(200000);
  EXPECT_EQ(again.page, page);
  EXPECT_GT(dbPageTable().entries[page].cachePage, 0);
  EXPECT_EQ(dbHeapStats().pageAllocs, allocs + 1);
  char* body = nullptr;
  ASSERT_EQ(dbAddressForWrite(again, &body), 0);
  std::memset(body, 1, 200000);
  ASSERT_EQ(DbCommit(), 0);
  reopen();
  ASSERT_EQ(dbAddressForRead(again, &body), 0);
  EXPECT_EQ(body[0], 1);
  EXPECT_EQ(body[199999], 1);
}

TEST_F(ImdbHeap, ReleaseRefusesBadKeysAndChangesNothing) {
  RecordKey k0 = alloc(24), k = alloc(24), k2 = alloc(24);
  ASSERT_EQ(dbFlushFillRegion(), 0);
  const size_t before = freeBlocks().size();
  char* body = nullptr;
  ASSERT_EQ(dbAddressForWrite(k, &body), 0);
  const int32_t huge = 1 << 20;
  std::memcpy(body - 8, &huge, 4);
  testing::internal::CaptureStdout();
  EXPECT_EQ(dbRelease(k), DB_STS_HEAP_BAD_BLOCK);
  EXPECT_EQ(dbRelease(RecordKey{dbPageTable().count, 8}), DB_STS_HEAP_BAD_BLOCK);
  EXPECT_EQ(dbRelease(RecordKey{-1, 8}), DB_STS_HEAP_BAD_BLOCK);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("bad header in dbRelease (1048576)!\n"), std::string::npos);
  EXPECT_NE(out.find("bad pageId in dbRelease (" + std::to_string(dbPageTable().count) + ")!\n"), std::string::npos);
  EXPECT_NE(out.find("bad pageId in dbRelease (-1)!\n"), std::string::npos);
  EXPECT_EQ(freeBlocks().size(), before);
  // A block that overlaps a free one, and a second release, are refused.
  const int32_t body24 = 24;
  std::memcpy(body - 8, &body24, 4);
  ASSERT_EQ(dbRelease(k), 0);
  const size_t afterOne = freeBlocks().size();
  char* first = nullptr;
  ASSERT_EQ(dbAddressForWrite(k0, &first), 0);
  // With a length of 56 the block at k0 claims 64 bytes, its own 32 and the 32 of k, which is free
  // by now.
  const int32_t body56 = 56;
  std::memcpy(first - 8, &body56, 4);
  testing::internal::CaptureStdout();
  EXPECT_EQ(dbRelease(k0), DB_STS_HEAP_BAD_BLOCK);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("bad offset 3 in dbRelease!\n"), std::string::npos);
  std::memcpy(first - 8, &body24, 4);
  EXPECT_NE(dbRelease(k), 0);
  EXPECT_EQ(freeBlocks().size(), afterOne);
  EXPECT_TRUE(freeSpaceConsistent());
  EXPECT_EQ(blockBody(k2), 24);
}

TEST_F(ImdbHeap, AddressResolution) {
  void* a = nullptr;
  // Page -1 marks a key whose offset is itself the address, so 12345 comes back as the pointer.
  // Page -2, page 0 and a page number equal to count are errors.
  EXPECT_EQ(dbAddressForRead(RecordKey{-1, 12345}, &a), 0);
  EXPECT_EQ(reinterpret_cast<intptr_t>(a), 12345);
  EXPECT_EQ(dbAddressForRead(RecordKey{dbPageTable().count, 0}, &a), DB_STS_HEAP_BAD_PAGE);
  EXPECT_EQ(dbAddressForRead(RecordKey{-2, 0}, &a), DB_STS_HEAP_BAD_PAGE);
  EXPECT_EQ(dbAddressForWrite(RecordKey{0, 0}, &a), DB_STS_HEAP_BAD_PAGE);
  RecordKey k = alloc(24);
  ASSERT_EQ(DbCommit(), 0);
  // The commit unmaps the page and clears its dirty flag. The next read maps it again and leaves
  // the flag at 0; dbAddressForWrite sets it, so a caller that changes bytes has to ask for the
  // address that way.
  EXPECT_EQ(dbPageTable().entries[k.page].address, nullptr);
  EXPECT_EQ(dbPageTable().entries[k.page].dirty, 0);
  ASSERT_EQ(dbAddressForRead(k, &a), 0);
  EXPECT_EQ(dbPageTable().entries[k.page].dirty, 0);
  ASSERT_EQ(dbAddressForWrite(k, &a), 0);
  EXPECT_EQ(dbPageTable().entries[k.page].dirty, 1);
}

TEST_F(ImdbHeap, BadHeapSelectors) {
  RecordKey k{0, 0};
  testing::internal::CaptureStderr();
  // dbFree only prints a message for an unknown selector and returns 0, whereas dbMalloc throws.
  // The death test runs in a child process, where 52054 & 0xFF makes the exit status 86.
  EXPECT_EQ(dbFree(2, k), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "dbFree entered with bad heapSelector!!!\n");
  // 52054 reaches the parent as its low eight bits.
  // The program's top-level handler ends the run with the error's status.
  EXPECT_EXIT(
      try { (void)dbMalloc(2, 8, &k); } catch (const DbFatalError& e) { std::exit(e.exitStatus()); },
      testing::ExitedWithCode(52054 & 0xFF), "dbMalloc entered with bad heapSelector!!!");
}

TEST_F(ImdbHeap, IndexPagesAndTheirFreeList) {
  RecordKey a, b;
  ASSERT_EQ(dbAllocIndexPage(&a), 0);
  ASSERT_EQ(dbAllocIndexPage(&b), 0);
  EXPECT_EQ(a.offset, 0);
  EXPECT_EQ(dbPageTable().entries[a.page].size, DB_INDEX_PAGE_SIZE);
  EXPECT_EQ(dbPageTable().entries[a.page].used, 0);
  ASSERT_EQ(dbIndexFree(a.page), 0);
  ASSERT_EQ(dbIndexFree(b.page), 0);
  // The free list is last in, first out, with its head in a rootPage of heap descriptor 1. After a
  // and then b are freed, b is the head; the next requests get b, then a, and the third finds the
  // list empty (-1) and adds a page at the end of the table.
  EXPECT_EQ(dbHeapDescriptors()[1].index[0].rootPage, b.page);
  // Page 0 never goes on the list.
  ASSERT_EQ(dbIndexFree(0), 0);
  EXPECT_EQ(dbHeapDescriptors()[1].index[0].rootPage, b.page);
  RecordKey c, d, e;
  ASSERT_EQ(dbAllocIndexPage(&c), 0);
  ASSERT_EQ(dbAllocIndexPage(&d), 0);
  ASSERT_EQ(dbAllocIndexPage(&e), 0);
  EXPECT_EQ(c.page, b.page);
  EXPECT_EQ(d.page, a.page);
  EXPECT_EQ(e.page, dbPageTable().count - 1);
  EXPECT_EQ(dbHeapDescriptors()[1].index[0].rootPage, -1);
  EXPECT_GT(dbPageTable().entries[c.page].cachePage, 0);
}

TEST_F(ImdbHeap, RandomAllocAndFreeKeepsContentAndFreeSpace) {
  std::mt19937 rng(12345);
  struct Live {
    RecordKey key;
    int32_t bytes;
    unsigned char fill;
  };
  std::vector<Live> live;
  auto check = [&](const Live& l) {
    unsigned char* body = nullptr;
    ASSERT_EQ(dbAddressForRead(l.key, &body), 0);
    for (int32_t i = 0; i < l.bytes; ++i) ASSERT_EQ(body[i], l.fill);
  };
  for (int step = 0; step < 6000; ++step) {
    if (live.empty() || rng() % 3 != 0) {
      const int32_t bytes = static_cast<int32_t>(rng() % 4 == 0 ? rng() % 9000 : rng() % 200);
      Live l{alloc(bytes), bytes, static_cast<unsigned char>(rng())};
      ASSERT_GE(blockBody(l.key), bytes);
      unsigned char* body = nullptr;
      ASSERT_EQ(dbAddressForWrite(l.key, &body), 0);
      std::memset(body, l.fill, static_cast<size_t>(bytes));
      live.push_back(l);
    } else {
      const size_t i = rng() % live.size();
      check(live[i]);
      ASSERT_EQ(dbFree(DB_HEAP_ENTITY, live[i].key), 0);
      live[i] = live.back();
      live.pop_back();
    }
    // The live list holds keys, not addresses, because addresses end with the commit and reopen
    // while the keys stay good.
    if (step == 3000) {
      ASSERT_EQ(DbCommit(), 0);
      reopen();
    }
  }
  for (const Live& l : live) check(l);
  ASSERT_EQ(dbFlushFillRegion(), 0);
  EXPECT_TRUE(freeSpaceConsistent());
  // Everything released: every page is one free block (or none).
  for (const Live& l : live) ASSERT_EQ(dbFree(DB_HEAP_ENTITY, l.key), 0);
  EXPECT_TRUE(freeSpaceConsistent());
  // Page 0 holds no records, and the size test leaves out index pages, whose use is not the
  // records' doing.
  for (int32_t p = 1; p < dbPageTable().count; ++p)
    if (dbPageTable().entries[p].size > DB_INDEX_PAGE_SIZE) {
      EXPECT_EQ(dbPageTable().entries[p].used, 0) << p;
    }
}

TEST_F(ImdbHeap, ReportPrintsHeapsAndRelations) {
  const int32_t id = 3, lbc[2] = {9, 3};
  const void* keys[2] = {&id, lbc};
  ASSERT_EQ(dbRelInsertRow(DB_REL_LBC_MARKER, keys, nullptr, 0), 0);
  testing::internal::CaptureStdout();
  dbHeapReport();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\nEntity heap:      1 pages,    131072 allocated,"), std::string::npos) << out;
  EXPECT_NE(out.find("Index heap free list size =      0 pages.\n"), std::string::npos);
  EXPECT_NE(out.find("There are 43 database relations currently defined:\n"), std::string::npos);
  EXPECT_NE(out.find("\nlbc_marker - Relation 11 - 1 records\n"), std::string::npos) << out;
  EXPECT_NE(out.find("   Index  0 - id" + std::string(30, ' ') + ", Allocated      4096, Used        16,"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("index bytes/record + 16 data bytes/record"), std::string::npos);
}

}  // namespace

// Records of far more pages than the page cache keeps in memory: the heap's addresses stay
// valid through the sweeps, repeated uses of mapped pages reach the page cache, and the
// records come back from the file after a commit and a reopen.
TEST_F(ImdbHeap, RecordsOutliveSweepsOfThePageCache) {
  Database* db = Db::getCurrent();
  // 256 KiB is room for two entity pages of 131072 bytes, against about 6 MB of blocks (6000 times
  // 1008), so pages must leave memory while the records are made.
  ASSERT_EQ(kdbSetPageResidentBudget(db, 256 * 1024), kdfOk);
  const int n = 6000;  // 1000-byte records: about 46 entity pages
  std::vector<RecordKey> keys(n);
  std::vector<char*> bodies(n);
  for (int i = 0; i < n; ++i) {
    keys[i] = alloc(1000);
    ASSERT_EQ(dbAddressForWrite(keys[i], &bodies[i]), 0);
    std::snprintf(bodies[i], 1000, "record %d", i);
  }
  if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  const long long sweeps = kdbPageMemoryStats(db).sweeps;
  EXPECT_GT(sweeps, 0);
  char want[32];
  // Uses of addresses of mapped pages: counted, and now and then a look at the memory.
  for (int round = 0; round < 40; ++round)
    for (int i = 0; i < n; i += 7) {
      char* body = nullptr;
      ASSERT_EQ(dbAddressForRead(keys[i], &body), 0);
      // A sweep may take a page out of memory but must not move it: the address handed out at
      // creation is still the one returned.
      ASSERT_EQ(body, bodies[i]);
      std::snprintf(want, sizeof want, "record %d", i);
      ASSERT_STREQ(body, want);
    }
  EXPECT_GT(kdbPageMemoryStats(db).sweeps, sweeps);
  ASSERT_EQ(DbCommit(), 0);
  reopen();
  for (int i = 0; i < n; ++i) {
    char* body = nullptr;
    ASSERT_EQ(dbAddressForRead(keys[i], &body), 0);
    std::snprintf(want, sizeof want, "record %d", i);
    EXPECT_STREQ(body, want) << i;
  }
}
