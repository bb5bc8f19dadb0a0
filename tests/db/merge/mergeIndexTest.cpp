// The merge database's index reader over indexes written by the open
// database's engine in a second database.
#include <cstdint>
#include <string>
#include <vector>

#include "db/merge/dbmerge.h"
#include "db/merge/dbmergeindex.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "tests/db/util/imdb/imdbTestUtil.h"
#include "tests/db/merge/mergeTestUtil.h"

namespace {

constexpr int kMitBigCount = 3000;
constexpr int32_t kMitGroup = 7;

class MergeIndexTest : public misctest::MergeSession {
 protected:
  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    openOther("merge_index.db");
    // Keys 10, 20, 30 with data (100 k, 100 k + 1).
    BTreeIndex* small = &dbRel(DB_REL_NODE)->index[6];
    for (int32_t k : {20, 10, 30}) {
      const int32_t data[2] = {100 * k, 100 * k + 1};
      ASSERT_EQ(bTreeInsert(small, &k, data), 0);
    }
    // A tree of several levels: 1..3000 inserted in a scrambled order.
    BTreeIndex* big = &dbRel(DB_REL_ELEMENT)->index[0];
    for (int32_t i = 0; i < kMitBigCount; ++i) {
      const int32_t k = 1 + (i * 1237) % kMitBigCount;
      const int32_t data[2] = {-k, k};
      ASSERT_EQ(bTreeInsert(big, &k, data), 0);
    }
    // Two membership indexes of one key layout: A (g, 1), (g, 4), (g, 5);
    // B (g, 2), (g, 3), (g, 5); (g + 1, 1) in both.
    BTreeIndex* a = &dbRel(DB_REL_NODE)->index[3];
    BTreeIndex* b = &dbRel(DB_REL_NODE)->index[4];
    const int32_t dataA[2] = {1, 0}, dataB[2] = {2, 0};
    for (int32_t m : {1, 4, 5}) {
      const int32_t key[2] = {kMitGroup, m};
      ASSERT_EQ(bTreeInsert(a, key, dataA), 0);
    }
    for (int32_t m : {2, 3, 5}) {
      const int32_t key[2] = {kMitGroup, m};
      ASSERT_EQ(bTreeInsert(b, key, dataB), 0);
    }
    const int32_t next[2] = {kMitGroup + 1, 1};
    ASSERT_EQ(bTreeInsert(a, next, dataA), 0);
    ASSERT_EQ(bTreeInsert(b, next, dataB), 0);
    mergeOther();
  }
};

TEST_F(MergeIndexTest, SearchModesPositionOnTheEntryTheModeNames) {
  BTreeIndex* ix = pdmMergeIndex(DB_REL_NODE, 6);
  ASSERT_NE(ix, nullptr);
  struct Case {
    int mode;
    int32_t key;
    int status;
    int32_t found;
  };
  const Case cases[] = {
      {BTREE_SEARCH_ABOVE, 20, 0, 30},         {BTREE_SEARCH_AT_BELOW, 25, 0, 20},
      {BTREE_SEARCH_AT_ABOVE, 20, 0, 20},      {BTREE_SEARCH_EQUAL, 25, 13000213, 0},
      {BTREE_SEARCH_EQUAL, 20, 0, 20},         {BTREE_SEARCH_AT_ABOVE, 35, 13000213, 0},
      {BTREE_SEARCH_AT_BELOW, 5, 13000213, 0}, {BTREE_SEARCH_BELOW, 20, 0, 10},
      {BTREE_SEARCH_ABOVE, 30, 13000213, 0},   {BTREE_SEARCH_AT_ABOVE, -4, 0, 10},
  };
  for (const Case& c : cases) {
    int32_t key = -1, data[2] = {0, 0};
    EXPECT_EQ(pdmMergeBTreeSearch(ix, c.mode, &c.key, &key, data), c.status) << c.mode << " " << c.key;
    if (c.status == 0) {
      EXPECT_EQ(key, c.found) << c.mode << " " << c.key;
      EXPECT_EQ(data[0], 100 * c.found);
      EXPECT_EQ(data[1], 100 * c.found + 1);
      // The positioning is recorded in the cursor and the last position.
      EXPECT_EQ(ix->cursorPage, pdmMergeLastPosition()->page);
      EXPECT_EQ(ix->cursorKeyOffset, pdmMergeLastPosition()->keyOffset);
    }
  }
  // The open database has none of these keys: its own store answers it.
  int32_t key = 20;
  EXPECT_EQ(bTreeFetch(&dbRel(DB_REL_NODE)->index[6], &key, nullptr), BTREE_STS_NO_RECORD);
}

TEST_F(MergeIndexTest, FetchFindsEveryKeyAndRejectsNeighboursGaps) {
  BTreeIndex* small = pdmMergeIndex(DB_REL_NODE, 6);
  int32_t data[2];
  int32_t key = 20;
  ASSERT_EQ(pdmMergeBTreeFetch(small, &key, data), 0);
  EXPECT_EQ(data[0], 2000);
  // Between the cursor's entry and its right neighbour.
  key = 25;
  EXPECT_EQ(pdmMergeBTreeFetch(small, &key, data), 13000213);
  key = 30;
  ASSERT_EQ(pdmMergeBTreeFetch(small, &key, data), 0);
  EXPECT_EQ(data[1], 3001);

  // Every key of the deep tree, inner-node keys included, in both directions.
  BTreeIndex* big = pdmMergeIndex(DB_REL_ELEMENT, 0);
  for (int32_t k = 1; k <= kMitBigCount; ++k) {
    ASSERT_EQ(pdmMergeBTreeFetch(big, &k, data), 0) << k;
    ASSERT_EQ(data[1], k);
  }
  for (int32_t k = kMitBigCount; k >= 1; k -= 7) {
    ASSERT_EQ(pdmMergeBTreeSearch(big, BTREE_SEARCH_EQUAL, &k, nullptr, data), 0) << k;
    ASSERT_EQ(data[0], -k);
  }
  for (int32_t k : {0, -1, kMitBigCount + 1}) {
    EXPECT_EQ(pdmMergeBTreeFetch(big, &k, data), 13000213) << k;
  }
}

TEST_F(MergeIndexTest, FirstLastAndNextWalkTheWholeTreeInOrder) {
  BTreeIndex* big = pdmMergeIndex(DB_REL_ELEMENT, 0);
  int32_t key = 0;
  ASSERT_EQ(pdmMergeBTreeLast(big, &key, nullptr), 0);
  EXPECT_EQ(key, kMitBigCount);
  ASSERT_EQ(pdmMergeBTreeFirst(big, &key, nullptr), 0);
  EXPECT_EQ(key, 1);
  BTreePosition cursor = *pdmMergeLastPosition();
  int n = 1, st = 0;
  int32_t previous = key;
  while ((st = pdmMergeBTreeNext(big, &cursor, &key, nullptr)) == 0) {
    ASSERT_EQ(key, previous + 1);
    previous = key;
    ++n;
  }
  EXPECT_EQ(st, 13000213);
  EXPECT_EQ(n, kMitBigCount);
  // The pages were read from the merge database's page cache, not from the open database's.
  int mapped = 0;
  for (int32_t p = 0; p < pdmMergeData().pageCount; ++p) mapped += pdmMergeData().pages[p].address ? 1 : 0;
  EXPECT_GT(mapped, 2);
  EXPECT_EQ(pdmMergeBTreeFirst(pdmMergeIndex(DB_REL_POINT, 0), &key, nullptr), 13000213);
  EXPECT_EQ(pdmMergeBTreeLast(pdmMergeIndex(DB_REL_POINT, 0), &key, nullptr), 13000213);
}

TEST_F(MergeIndexTest, PairedWalkMergesTwoIndexesInKeyOrderTiesFromA) {
  BTreeIndex* a = pdmMergeIndex(DB_REL_NODE, 3);
  BTreeIndex* b = pdmMergeIndex(DB_REL_NODE, 4);
  PdmMergeFetchDescriptor walk{};
  const int32_t probe[2] = {kMitGroup, 0};
  ASSERT_EQ(pdmMergePairedWalkBegin(&walk, a, b, probe), 0);
  std::vector<std::pair<int32_t, int32_t>> seen;  // (member, data word 0)
  int32_t key[2], data[2];
  while (pdmMergePairedWalkNext(&walk, a, b, key, data) == 0 && key[0] == kMitGroup) seen.push_back({key[1], data[0]});
  const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 1}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {5, 2}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(key[0], kMitGroup + 1);
}

TEST_F(MergeIndexTest, AddressingChecksThePageAndTakesPageMinusOneAsAnAddress) {
  char* address = nullptr;
  ASSERT_EQ(pdmMergeAddress(-1, 4096, 0, &address), 0);
  EXPECT_EQ(reinterpret_cast<intptr_t>(address), 4096);
  const int32_t count = pdmMergeData().pageCount;
  ASSERT_GT(count, 0);
  EXPECT_EQ(pdmMergeAddress(count, 0, 0, &address), 13000215);
  EXPECT_EQ(pdmMergeAddress(-2, 0, 0, &address), 13000215);
  PageTableEntry* e = nullptr;
  EXPECT_EQ(pdmMergeGetPage(count + 3, &e), 13000215);
  // A relation fetch gives the record address of its data.
  void* record = nullptr;
  int32_t key = kMitBigCount + 5;
  EXPECT_EQ(pdmMergeRelGetForRead(DB_REL_ELEMENT, 0, &key, 0, &record), 13000213);
  EXPECT_EQ(record, nullptr);
  // Relations and indexes outside the table.
  EXPECT_EQ(pdmMergeRelation(43), nullptr);
  EXPECT_EQ(pdmMergeIndex(DB_REL_NODE, 7), nullptr);
  // Nothing is read once the merge database is closed.
  ASSERT_EQ(DbCloseDatabaseMerge(), 0);
  EXPECT_EQ(pdmMergeIndex(DB_REL_NODE, 6), nullptr);
  EXPECT_EQ(pdmMergeAddress(0, 0, 0, &address), 13000215);
}

}  // namespace

namespace {

// A second database whose saved descriptor of one index claims another key
// layout than the program's.
class MergeLayoutTest : public misctest::MergeSession {
 protected:
  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    openOther("merge_layout.db");
  }
  // Saves the second database with `change` applied to the descriptor of
  // the superelements' name index, which the session does not use.
  void saveWith(void (*change)(BTreeIndex&)) {
    BTreeIndex& ix = dbRel(DB_REL_SUPER_ELEMENT)->index[1];
    const BTreeIndex kept = ix;
    change(ix);
    // A change, so that the commit saves the in-memory tables.
    const int32_t key = 11, data[2] = {1, 2};
    ASSERT_EQ(bTreeInsert(&dbRel(DB_REL_NODE)->index[6], &key, data), 0);
    const int committed = DbCommit();
    ix = kept;
    ASSERT_EQ(committed, 0);
    ASSERT_EQ(DbCloseDatabase(), 0);
    ASSERT_EQ(open(path_), 0);
  }
};

TEST_F(MergeLayoutTest, AnotherKeyLengthIsRefusedAtTheRollIn) {
  saveWith([](BTreeIndex& ix) { ix.keyLength = 4096; });
  EXPECT_EQ(DbOpenDatabaseMerge(other_.c_str()), DB_STS_PDM_ROOT_UNREADABLE);
  EXPECT_EQ(DbMergeIsOpen(), 0);
  EXPECT_EQ(pdmMergeData().relations, nullptr);
}

TEST_F(MergeLayoutTest, AnotherKeyFieldOffsetIsRefusedAtTheRollIn) {
  saveWith([](BTreeIndex& ix) { ix.keyFields[0].offset += 900; });
  EXPECT_EQ(DbOpenDatabaseMerge(other_.c_str()), DB_STS_PDM_ROOT_UNREADABLE);
  EXPECT_EQ(DbMergeIsOpen(), 0);
}

TEST_F(MergeLayoutTest, TheProgramsLayoutRollsIn) {
  saveWith([](BTreeIndex&) {});
  EXPECT_EQ(DbOpenDatabaseMerge(other_.c_str()), 0);
  EXPECT_EQ(DbMergeIsOpen(), 1);
}

}  // namespace
