// Persistence of the in-memory database: roll-out at commit, roll-in at
// open with lazy page reads, reload at undo.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/db/util/imdb/imdbTestUtil.h"

using imdbtest::ImdbSession;

namespace {

// FNV-1a over bytes.
struct Digest {
  uint64_t h = 1469598103934665603ULL;
  void add(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    // Each byte is mixed in before the multiplication, so the result depends on the order of the
    // bytes; the product wraps modulo 2^64, which is defined for unsigned types.
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
  }
  void add32(int32_t v) { add(&v, 4); }
};

// Every entry of every index of a relation with the records they name, the
// relation's header, the free space and the page count.
uint64_t relationDigest(int relation) {
  Digest d;
  Relation* rel = dbRel(relation);
  d.add32(rel->recordCount);
  d.add32(rel->indexCount);
  d.add32(rel->recordSize);
  for (int i = 0; i < rel->indexCount; ++i) {
    BTreeIndex* ix = &rel->index[i];
    // Root pages and the page count go in as well, so the digest covers where the data is placed
    // and not just the rows.
    d.add32(ix->rootPage);
    std::vector<unsigned char> key(ix->keyLength), data(ix->dataLength + 8);
    int st = bTreeFirst(ix, key.data(), data.data());
    int64_t n = 0;
    while (st == 0) {
      ++n;
      d.add(key.data(), key.size());
      d.add(data.data(), ix->dataLength);
      // Only entries with at least 8 data bytes can hold a record key; for those the record itself
      // is hashed, so a change of record bytes alone alters the digest.
      if (ix->dataLength >= 8) {
        RecordKey rk;
        std::memcpy(&rk, data.data(), 8);
        char* record = nullptr;
        EXPECT_EQ(dbAddressForRead(rk, &record), 0);
        if (record) d.add(record, rel->recordSize);
      }
      BTreePosition pos = *bTreeGetPageStore(ix->pageStore)->currentPosition();
      st = bTreeNext(ix, &pos, key.data(), data.data());
    }
    // Any non-zero status ends the loop, so this tells a full walk from one cut short by an error.
    EXPECT_EQ(st, DB_STS_REL_NO_RECORD);
    d.add(&n, sizeof n);
  }
  for (const imdbtest::FreeBlock& b : imdbtest::freeBlocks()) d.add(&b, sizeof b);
  d.add32(dbPageTable().count);
  return d.h;
}

// Content of lbc_marker record i: marker table id i, an lbc id, and 8 more
// bytes derived from i.
void markerContent(int32_t i, int32_t w[4]) {
  w[0] = i;
  // The product is taken in 64 bits, then reduced to the range 1 to 1000003: record 1 gets 7920,
  // record 77777 gets 615916063 % 1000003 + 1 = 914219. Consecutive ids thus reach the second
  // index far apart rather than in order.
  w[1] = static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % 1000003) + 1;
  w[2] = i * 31 + 7;
  w[3] = ~i;
}

int insertMarker(int32_t i) {
  int32_t w[4];
  markerContent(i, w);
  const int32_t lbcKey[2] = {w[1], w[0]};
  // One key per index, in index order: the id alone, then the lbc id with the id. The insert hands
  // back the record's address; only bytes 8 to 15 are filled here, and the 16-byte comparisons in
  // the tests depend on the insert placing the two ids in the first 8.
  const void* keys[2] = {&w[0], lbcKey};
  char* record = nullptr;
  int st = dbRelInsertRow(DB_REL_LBC_MARKER, keys, reinterpret_cast<void**>(&record), 0);
  if (st == 0) std::memcpy(record + 8, &w[2], 8);
  return st;
}

class ImdbPersist : public ImdbSession {};

TEST_F(ImdbPersist, ManyPagesOfRecordsSurviveCommitCloseAndReopen) {
  // 100,000 records: over 800 pages (the page table grows past its first step of 512) and index
  // paths as deep as a million records take (three levels).
  constexpr int32_t kCount = 100000;
  for (int32_t i = 1; i <= kCount; ++i) ASSERT_EQ(insertMarker(i), 0) << i;
  ASSERT_EQ(DbCommit(), 0);
  const uint64_t committed = relationDigest(DB_REL_LBC_MARKER);
  const int32_t pages = dbPageTable().count;
  EXPECT_GT(pages, DB_PAGE_TABLE_STEP);

  reopen();
  // Only the open's own page is read until records are touched.
  const int64_t readsAfterOpen = dbHeapStats().pageReads;
  EXPECT_EQ(dbPageTable().count, pages);
  EXPECT_EQ(dbRel(DB_REL_LBC_MARKER)->recordCount, kCount);
  int mapped = 0;
  for (int32_t p = 0; p < dbPageTable().count; ++p) mapped += dbPageTable().entries[p].address ? 1 : 0;
  EXPECT_LE(mapped, 1);

  // One lookup reads the index path and the record's page, nothing else.
  const int32_t probe = 77777;
  RecordKey key;
  ASSERT_EQ(bTreeFetch(&dbRel(DB_REL_LBC_MARKER)->index[0], &probe, &key), 0);
  char* record = nullptr;
  ASSERT_EQ(dbAddressForRead(key, &record), 0);
  int32_t w[4];
  markerContent(probe, w);
  EXPECT_EQ(std::memcmp(record, w, 16), 0);
  const int64_t readsForOne = dbHeapStats().pageReads - readsAfterOpen;
  // With an index of three levels the expected cost is three index pages and one record page, 4
  // reads; the bounds leave room for a different depth.
  EXPECT_GE(readsForOne, 2);
  EXPECT_LE(readsForOne, 6);

  // Every record comes back byte for byte, through both indexes.
  EXPECT_EQ(relationDigest(DB_REL_LBC_MARKER), committed);
  EXPECT_GT(dbHeapStats().pageReads - readsAfterOpen, pages / 2);
  for (int32_t i = 1; i <= kCount; i += 997) {
    markerContent(i, w);
    const int32_t lbcKey[2] = {w[1], w[0]};
    ASSERT_EQ(bTreeFetch(&dbRel(DB_REL_LBC_MARKER)->index[1], lbcKey, &key), 0) << i;
    ASSERT_EQ(dbAddressForRead(key, &record), 0);
    ASSERT_EQ(std::memcmp(record, w, 16), 0) << i;
  }
  ASSERT_EQ(DbCloseDatabase(), 0);
  std::remove(path_.c_str());
}

TEST_F(ImdbPersist, UndoAfterFurtherChangesRestoresTheCommittedState) {
  constexpr int32_t kCount = 30000;
  for (int32_t i = 1; i <= kCount; ++i) ASSERT_EQ(insertMarker(i), 0);
  ASSERT_EQ(DbCommit(), 0);
  const uint64_t committed = relationDigest(DB_REL_LBC_MARKER);
  const int32_t pages = dbPageTable().count;

  // Further changes: deletions, new rows (the page table grows past its
  // capacity), changed record bytes and a large record.
  for (int32_t i = 2; i <= kCount; i += 3) ASSERT_EQ(dbRelDeleteRowStrict(DB_REL_LBC_MARKER, 0, &i), 0);
  // 10000 rows are gone by now (2, 5, up to 29999), and 90000 come in, so the index pages and the
  // free space both differ from the saved state.
  for (int32_t i = kCount + 1; i <= 4 * kCount; ++i) ASSERT_EQ(insertMarker(i), 0);
  // 600 pages exceed one table step of 512, so the table has to grow whatever room it had left.
  for (int32_t p = 0; p < 600; ++p) {
    RecordKey k;
    ASSERT_EQ(dbAllocIndexPage(&k), 0);
  }
  const int32_t one = 1;
  RecordKey key;
  ASSERT_EQ(bTreeFetch(&dbRel(DB_REL_LBC_MARKER)->index[0], &one, &key), 0);
  char* record = nullptr;
  ASSERT_EQ(dbAddressForWrite(key, &record), 0);
  std::memset(record + 8, 0xEE, 8);
  ASSERT_GT(dbPageTable().count, pages + 600);
  ASSERT_NE(relationDigest(DB_REL_LBC_MARKER), committed);

  // A failed access turns the next commit into an undo.
  dbtest::MessageCapture capture;
  // The failed status is remembered rather than acted on at once: the work is undone when DbCommit
  // runs, and that call still returns 0, so the message is the sign that the changes were not
  // saved.
  EXPECT_EQ(DB_SQL_STATUS(-1, "insert - lbc marker", 0), DB_STS_ABORT);
  EXPECT_EQ(DbCommit(), 0);
  EXPECT_EQ(capture.count("The prior operation is being undone."), 1);
  EXPECT_EQ(dbPageTable().count, pages);
  EXPECT_EQ(dbPageTable().capacity % DB_PAGE_TABLE_STEP, 0);
  // Capacity falls back to the page count rounded up to a whole step; 700 pages would give (700 +
  // 511) / 512 = 2 steps, 1024 entries.
  EXPECT_EQ(dbPageTable().capacity, (pages + DB_PAGE_TABLE_STEP - 1) / DB_PAGE_TABLE_STEP * DB_PAGE_TABLE_STEP);
  EXPECT_EQ(relationDigest(DB_REL_LBC_MARKER), committed);
  EXPECT_TRUE(imdbtest::freeSpaceConsistent());

  // Work goes on from the restored state and survives a reopen.
  for (int32_t i = kCount + 1; i <= kCount + 100; ++i) ASSERT_EQ(insertMarker(i), 0);
  ASSERT_EQ(DbCommit(), 0);
  const uint64_t next = relationDigest(DB_REL_LBC_MARKER);
  reopen();
  EXPECT_EQ(relationDigest(DB_REL_LBC_MARKER), next);
  EXPECT_EQ(dbRel(DB_REL_LBC_MARKER)->recordCount, kCount + 100);
}

TEST_F(ImdbPersist, UndoBeforeAnythingWasSavedEmptiesTheDatabase) {
  for (int32_t i = 1; i <= 1000; ++i) ASSERT_EQ(insertMarker(i), 0);
  // With no saved root to reload from, undo goes back to the initial state: page 0 alone in the
  // table and -1 as root of the index.
  ASSERT_EQ(dbUndo(), 0);
  EXPECT_EQ(dbRel(DB_REL_LBC_MARKER)->recordCount, 0);
  EXPECT_EQ(dbRel(DB_REL_LBC_MARKER)->index[0].rootPage, -1);
  EXPECT_EQ(dbPageTable().count, 1);
  for (int32_t i = 1; i <= 10; ++i) ASSERT_EQ(insertMarker(i), 0);
  ASSERT_EQ(DbCommit(), 0);
  reopen();
  EXPECT_EQ(dbRel(DB_REL_LBC_MARKER)->recordCount, 10);
}

TEST_F(ImdbPersist, RollOutWithoutChangesWritesNothing) {
  ASSERT_EQ(insertMarker(1), 0);
  ASSERT_EQ(DbCommit(), 0);
  const int root = pdmRootPage();
  ASSERT_NE(root, -1);
  // hasChanges must be false beforehand, or the check after dbCommit would prove nothing. dbCommit
  // is the roll-out by itself; with no dirty page it must leave the database unchanged, and the
  // root stays where it is.
  ASSERT_FALSE(Db::getCurrent()->hasChanges());
  dbCommit();
  EXPECT_FALSE(Db::getCurrent()->hasChanges());
  EXPECT_EQ(pdmRootPage(), root);
  ASSERT_EQ(DbCommit(), 0);
  EXPECT_EQ(pdmRootPage(), root);
}

TEST_F(ImdbPersist, GrowingPageTableGetsALargerRootPage) {
  for (int p = 0; p < 100; ++p) {
    RecordKey k;
    ASSERT_EQ(dbAllocIndexPage(&k), 0);
  }
  ASSERT_EQ(DbCommit(), 0);
  const int oldRoot = pdmRootPage();
  int size = 0;
  CacheFile* cache = dbHeapCache();
  ASSERT_EQ(cache->getPageCurrentSize(oldRoot, &size), kdfOk);
  EXPECT_EQ(size, pdmRootBytes(dbPageTable().count));
  // The table goes from 101 entries, page 0 included, to 601. The root page's size follows the
  // entry count, so the grown table needs a new page, and the old one must be gone from the cache.
  for (int p = 0; p < 500; ++p) {
    RecordKey k;
    ASSERT_EQ(dbAllocIndexPage(&k), 0);
  }
  ASSERT_GE(dbPageTable().count, 600);
  ASSERT_EQ(DbCommit(), 0);
  EXPECT_NE(pdmRootPage(), oldRoot);
  EXPECT_NE(cache->getPageCurrentSize(oldRoot, &size), kdfOk);
  ASSERT_EQ(cache->getPageCurrentSize(pdmRootPage(), &size), kdfOk);
  EXPECT_EQ(size, pdmRootBytes(dbPageTable().count));
  KdbRef<PersistentMemory> ref;
  ASSERT_TRUE(PersistentMemory::lookup(ref, -1).isOk());
  EXPECT_EQ(ref->cachePage(), pdmRootPage());
  EXPECT_EQ(ref->blobLength(), pdmRootBytes(dbPageTable().count));
}

TEST_F(ImdbPersist, ReleasedIndexPageLosesItsStorageAndRecord) {
  RecordKey k;
  ASSERT_EQ(dbAllocIndexPage(&k), 0);
  dbPageTable().entries[k.page].used = 4;
  ASSERT_EQ(DbCommit(), 0);
  KdbRef<PersistentMemory> ref;
  ASSERT_TRUE(PersistentMemory::lookup(ref, k.page).isOk());
  const int cachePage = ref->cachePage();
  ASSERT_EQ(dbIndexFree(k.page), 0);
  ASSERT_EQ(DbCommit(), 0);
  EXPECT_FALSE(PersistentMemory::lookup(ref, k.page).isOk());
  int size = 0;
  EXPECT_NE(dbHeapCache()->getPageCurrentSize(cachePage, &size), kdfOk);
  EXPECT_EQ(dbPageTable().entries[k.page].dirty, 0);
  // The free page is the next one handed out.
  RecordKey again;
  ASSERT_EQ(dbAllocIndexPage(&again), 0);
  EXPECT_EQ(again.page, k.page);
}

TEST_F(ImdbPersist, SavedTableWithFewerIndexesGetsThemEmptyOnOpen) {
  // Nodes in a table saved with only the first five node indexes.
  const int32_t id = 42;
  const int32_t geometry[3] = {1, 2, 3}, pair[2] = {7, 42};
  const void* keys[7] = {&id, geometry, pair, pair, pair, geometry, &id};
  ASSERT_EQ(dbRelInsertRow(DB_REL_NODE, keys, nullptr, 0), 0);
  ASSERT_EQ(DbCommit(), 0);
  CacheFile* cache = dbHeapCache();
  char* root = nullptr;
  ASSERT_EQ(cache->addrForWrite(pdmRootPage(), &root), kdfOk);
  int32_t count;
  std::memcpy(&count, root, 4);
  // The saved relations follow 8 bytes, 28 bytes for each page entry and a block of 1736 bytes.
  // With a count of 3 the first relation would start at 8 + 84 + 1736 = 1828, and the node
  // relation lies DB_REL_NODE slots further on.
  char* nodeHeader = root + 8 + 28 * count + 1736 + DB_REL_NODE * DB_RELATION_SAVED_BYTES;
  int32_t saved;
  std::memcpy(&saved, nodeHeader + 48, 4);
  // Guards the offsets above: if the saved layout moved, this stops the test before it overwrites
  // unrelated bytes.
  ASSERT_EQ(saved, 7);
  const int32_t five = 5;
  std::memcpy(nodeHeader + 48, &five, 4);
  // The two dropped descriptors hold rubbish in the old file.
  std::memset(nodeHeader + DB_RELATION_HEADER_BYTES + 5 * DB_INDEX_SAVED_BYTES, 0x5A, 2 * DB_INDEX_SAVED_BYTES);
  // Commits at the level of the file: the edit was made in the saved page, and the in-memory
  // table, which still counts seven indexes, is left out of it.
  ASSERT_TRUE(Db::getCurrent()->commit().isOk());

  reopen();
  Relation* node = dbRel(DB_REL_NODE);
  ASSERT_EQ(node->indexCount, 7);
  EXPECT_STREQ(node->index[5].name, "geo_node_index");
  EXPECT_STREQ(node->index[6].name, "node_analysis_ids");
  EXPECT_EQ(node->index[5].rootPage, -1);
  EXPECT_EQ(node->index[6].rootPage, -1);
  EXPECT_EQ(node->index[6].rightmostLeaf, -1);
  EXPECT_NE(node->index[6].compare, nullptr);
  RecordKey k;
  EXPECT_EQ(bTreeFetch(&node->index[0], &id, &k), 0);
  // Indexes added on opening are not filled from the records already there: node 42 is found
  // through index 0 but not through index 6.
  EXPECT_EQ(bTreeFetch(&node->index[6], &id, &k), DB_STS_REL_NO_RECORD);
  // The new index takes entries from now on.
  EXPECT_EQ(bTreeInsert(&node->index[6], &id, &k), 0);
  EXPECT_EQ(bTreeFetch(&node->index[6], &id, &k), 0);
}

// Each reopening reads the saved relations into the current table: their definitions are the
// compiled ones, their counts and roots those saved, and no position of the writing process is
// carried over.
TEST_F(ImdbPersist, ReopenedTableHoldsTheSavedRelationsOverTheCompiledDefinitions) {
  std::mt19937 gen;
  int32_t inserted = 0;
  for (const unsigned seed : {11u, 12u, 13u, 14u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    gen.seed(seed);
    // The file is kept from one seed to the next, so each round adds 1 to 3000 ids after those
    // already there and the counts add up.
    const int32_t more = std::uniform_int_distribution<int32_t>(1, 3000)(gen);
    for (int32_t i = 0; i < more; ++i) ASSERT_EQ(insertMarker(inserted + i + 1), 0);
    inserted += more;
    ASSERT_EQ(DbCommit(), 0);
    std::vector<Relation> saved(dbRelTable(), dbRelTable() + DB_RELATION_COUNT);
    reopen();
    for (int r = 0; r < DB_RELATION_COUNT; ++r) {
      const Relation& got = *dbRel(r);
      Relation compiled;
      dbRelCompiledRelation(r, &compiled);
      EXPECT_EQ(std::memcmp(&got, &saved[r], DB_RELATION_HEADER_BYTES), 0) << r;
      EXPECT_EQ(got.number, compiled.number);
      EXPECT_EQ(got.recordSize, compiled.recordSize);
      ASSERT_EQ(got.indexCount, compiled.indexCount) << r;
      // All slots are compared, also those past indexCount, where compare must be null. Compare
      // functions are addresses in the running process and so have to come from the compiled
      // definition, not from the file.
      for (int i = 0; i < DB_RELATION_MAX_INDEXES; ++i) {
        const BTreeIndex& a = got.index[i];
        const BTreeIndex& c = compiled.index[i];
        EXPECT_STREQ(a.name, c.name) << r << "." << i;
        EXPECT_EQ(a.keyType, c.keyType);
        EXPECT_EQ(a.keyLength, c.keyLength);
        EXPECT_EQ(a.dataLength, c.dataLength);
        EXPECT_EQ(a.keyFieldCount, c.keyFieldCount);
        EXPECT_EQ(std::memcmp(a.keyFields, c.keyFields, sizeof a.keyFields), 0) << r << "." << i;
        EXPECT_EQ(a.rootPage, saved[r].index[i].rootPage) << r << "." << i;
        EXPECT_EQ(a.compare, i < compiled.indexCount ? c.compare : nullptr) << r << "." << i;
        if (i < compiled.indexCount) {
          // Positions left from earlier inserts or searches belong to the session that made them,
          // so a reopened index starts with -1 in both fields.
          EXPECT_EQ(a.cursorPage, -1);
          EXPECT_EQ(a.lastInsertPage, -1);
        }
      }
    }
    EXPECT_EQ(dbRel(DB_REL_LBC_MARKER)->recordCount, inserted);
    const int32_t last = inserted;
    RecordKey key;
    EXPECT_EQ(bTreeFetch(&dbRel(DB_REL_LBC_MARKER)->index[0], &last, &key), 0);
  }
}

TEST_F(ImdbPersist, FreshDatabaseStartsEmptyAndWritesNothingUntilUsed) {
  EXPECT_EQ(dbPageTable().count, 1);
  EXPECT_EQ(PersistentMemory::getCount(), 0);
  for (int r = 0; r < DB_RELATION_COUNT; ++r) {
    EXPECT_EQ(dbRel(r)->recordCount, 0);
    for (int i = 0; i < dbRel(r)->indexCount; ++i) EXPECT_EQ(dbRel(r)->index[i].rootPage, -1);
  }
  void* a = nullptr;
  // Page 0 is in the table from the start but holds no records, so resolving a key on it fails.
  EXPECT_EQ(dbAddressForRead(RecordKey{0, 0}, &a), DB_STS_HEAP_BAD_PAGE);
  ASSERT_EQ(insertMarker(5), 0);
  ASSERT_EQ(DbCommit(), 0);
  EXPECT_GE(PersistentMemory::getCount(), 3);  // root, a record page, an index page
  reopen();
  RecordKey key;
  const int32_t five = 5;
  EXPECT_EQ(bTreeFetch(&dbRel(DB_REL_LBC_MARKER)->index[0], &five, &key), 0);
}

}  // namespace
