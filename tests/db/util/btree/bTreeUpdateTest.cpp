// Updates of the B-tree engine: inserts with splits, appends, deletes with
// merges and rebalancing, checked against the tree structure and a map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "db/util/btree/bTreeEngine.h"
#include "tests/db/util/btree/bTreeTestSupport.h"

using namespace btree_test;

namespace {

// Page layouts the engine must handle: database-heap pages, growing memory
// pages, and small pages with large entries that make deep trees.
struct Layout {
  const char* name;
  // Two members of it are read here: growLimitBytes, which is zero for pages of fixed size, and
  // nodeBytes, from which the append test works out the leaf capacity.
  BTreeScratchConfig config;
  // Bytes of data per entry. Keys are always 4 bytes, so a leaf entry takes 4 + dataLength bytes.
  int32_t dataLength;
};
// GoogleTest finds this by argument-dependent lookup and prints the layout's name in failure
// messages in place of its raw bytes.
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

// Leaf capacity is (page bytes - 4) / (4 + dataLength), rounded down. Tiny64 gives 60 / 12 = 5, a
// 4096-byte page with 4 data bytes gives 4092 / 8 = 511, and a 1024-byte page with 96 data bytes
// gives 1020 / 100 = 10.
const Layout kLayouts[] = {
    {"IndexHeap4096", {4096, true, 4096, 0}, 4},
    {"Memory128To1024", {128, false, 1024, 1024}, 4},
    {"MemoryWideEntries", {128, false, 1024, 1024}, 96},
    {"Tiny64", {64, true, 64, 0}, 8},         // leaf 5 entries, node 3 slots
    {"TinyGrowing", {16, false, 96, 96}, 4},  // roots from 28 bytes up to 96
};

// Each TEST_P body runs once per element of kLayouts, on a new index over its own spied page
// store. Expectations must therefore hold for every page size, or be guarded by the layout as in
// the append test.
class BTreeUpdate : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    installSpiedStore(GetParam().config);
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
    ASSERT_EQ(0, bTreeInitIndex(&index, 4, GetParam().dataLength, compareInt, 0));
    data.assign(GetParam().dataLength, 0);
  }
  void TearDown() override {
    bTreeClear(&index);
    // Counted after the clear and before the store goes away, so each test also proves that
    // clearing gives back every page.
    EXPECT_EQ(0, bTreeScratchLivePages(0));
    removeSpiedStore();
  }
  // Byte i is (key * 7 + i) modulo 256, so key 3 gives 21, 22, 23, 24. The result points into the
  // shared buffer, which the next call overwrites, so two results can't be held at once.
  const void* dataFor(int32_t key) {
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(key * 7 + i);
    return data.data();
  }
  // Refills the shared buffer with the pattern for the key before comparing, so got has to be a
  // separate vector.
  bool dataMatches(int32_t key, const std::vector<unsigned char>& got) {
    dataFor(key);
    return got == data;
  }
  // The fatal checks return only from this helper, so the calling test goes on after a failure.
  // The entry count covers internal nodes too, because separators are entries of their own in this
  // tree.
  void expectShape(int64_t entries) {
    TreeShape shape = examine(&index);
    ASSERT_TRUE(shape.ok) << shape.error;
    ASSERT_EQ(entries, shape.entries);
    // A page that was split off or merged away but never freed would show as one more live page
    // than the tree has nodes.
    EXPECT_EQ(shape.nodes, bTreeScratchLivePages(0)) << "pages leaked";
  }
  BTreeIndex index{};
  std::vector<unsigned char> data;
};

TEST_P(BTreeUpdate, RandomInsertsSplitAndKeepEverythingFindable) {
  std::vector<int32_t> keys(3000);
  std::iota(keys.begin(), keys.end(), 0);
  std::mt19937 rng(1234);
  std::shuffle(keys.begin(), keys.end(), rng);
  for (int32_t k : keys) {
    // Multiples of three leave two unused keys after each entry, so the lookups below meet misses
    // between entries as well as hits.
    const int32_t key = k * 3;
    ASSERT_EQ(0, bTreeInsert(&index, &key, dataFor(key))) << key;
    // The cursor has to name the new entry even when a split moved it to another page or up into a
    // parent.
    ASSERT_EQ(key, readKeyAt(&index, {index.cursorPage, index.cursorKeyOffset}));
    ASSERT_EQ(index.cursorPage, index.lastInsertPage);
  }
  expectShape(3000);
  TreeShape shape = examine(&index);
  // Even the roomiest leaf, 511 entries in a 4096-byte page, can't hold 3000, so every layout must
  // have split.
  EXPECT_GT(shape.height, 1);
  for (size_t i = 0; i < shape.keys.size(); ++i) ASSERT_EQ(static_cast<int32_t>(i) * 3, shape.keys[i]);
  std::vector<unsigned char> got(data.size());
  for (int32_t k = -1; k < 9001; ++k) {
    int st = bTreeFetch(&index, &k, got.data());
    // The upper bound matters at 9000, which is a multiple of three but was never inserted; the
    // largest stored key is 8997.
    if (k >= 0 && k < 9000 && k % 3 == 0) {
      ASSERT_EQ(0, st) << k;
      ASSERT_TRUE(dataMatches(k, got)) << k;
    } else {
      ASSERT_EQ(BTREE_STS_NO_RECORD, st) << k;
    }
  }
}

TEST_P(BTreeUpdate, DuplicateInsertIsRefusedAndPositionsOnTheEntry) {
  for (int32_t k = 0; k < 500; ++k) {
    // 7919 and 500 share no factor, so this visits each key from 0 to 499 exactly once in
    // scattered order: 0, 419, 338 and so on.
    const int32_t key = (k * 7919) % 500;
    ASSERT_EQ(0, bTreeInsert(&index, &key, dataFor(key)));
  }
  const uint32_t run = index.runCounter;
  for (int32_t key : {0, 250, 499, 123}) {
    // The data offered belongs to key + 1, so an insert that overwrote the existing entry would be
    // caught by the fetch of 250 below.
    EXPECT_EQ(BTREE_STS_DUPLICATE, bTreeInsert(&index, &key, dataFor(key + 1)));
    EXPECT_EQ(key, readKeyAt(&index, {index.cursorPage, index.cursorKeyOffset}));
    // The store keeps a current position of its own, which must move to the existing entry along
    // with the index cursor.
    EXPECT_EQ(key, readKeyAt(&index, *bTreeGetPageStore(0)->currentPosition()));
  }
  // Refused inserts must not count towards the run of inserts into one leaf.
  EXPECT_EQ(run, index.runCounter);
  std::vector<unsigned char> got(data.size());
  int32_t key = 250;
  ASSERT_EQ(0, bTreeFetch(&index, &key, got.data()));
  EXPECT_TRUE(dataMatches(250, got)) << "data of the existing entry kept";
  expectShape(500);
}

TEST_P(BTreeUpdate, AppendLoadsAscendingKeys) {
  for (int32_t k = 1; k <= 2000; ++k) ASSERT_EQ(0, bTreeAppend(&index, &k, dataFor(k))) << k;
  expectShape(2000);
  TreeShape shape = examine(&index);
  for (int32_t i = 0; i < 2000; ++i) ASSERT_EQ(i + 1, shape.keys[i]);
  int32_t last = 0;
  ASSERT_EQ(0, bTreeLast(&index, &last, nullptr));
  EXPECT_EQ(2000, last);
  // Fixed pages end up full: capacity - 1 entries in every leaf but the last.
  if (!GetParam().config.growLimitBytes) {
    const int32_t cap = (GetParam().config.nodeBytes - 4) / (4 + GetParam().dataLength);
    // In Tiny64 the capacity is 5 and the first leaf keeps 1 to 4, while 5 sits in the parent as
    // the separator and 6 starts the next leaf. The last leaf is left out because it is still
    // filling.
    for (size_t i = 0; i + 1 < shape.leafCounts.size(); ++i) ASSERT_EQ(cap - 1, shape.leafCounts[i]) << "leaf " << i;
  }
}

TEST_P(BTreeUpdate, AppendsKeepTheirDataAndLeaveTheCursorOnTheNewEntry) {
  // Appends with and without data (zeros), into the rightmost leaf and through splits: after each
  // one the current entry is the new one, and every entry is found with its data.
  const std::vector<unsigned char> zeros(static_cast<size_t>(GetParam().dataLength), 0);
  for (int32_t k = 1; k <= 1500; ++k) {
    // Every fifth append passes null for the data, and the entry must then read back as zeros
    // rather than as old page contents.
    const bool withData = k % 5 != 0;
    ASSERT_EQ(0, bTreeAppend(&index, &k, withData ? dataFor(k) : nullptr)) << k;
    void* current = nullptr;
    ASSERT_EQ(0, bTreeCurrent(&index, &current)) << k;
    const auto* got = static_cast<const unsigned char*>(current);
    // The comma expression refills the shared buffer for k and then yields it, so the expected
    // bytes are made at the point of comparison.
    ASSERT_EQ(std::vector<unsigned char>(got, got + GetParam().dataLength), withData ? (dataFor(k), data) : zeros) << k;
    int32_t below = k - 1;
    if (k > 1) {
      // Fetching the previous key also moves the cursor off the newest entry, so the next append
      // can't depend on the cursor still being at the end.
      ASSERT_EQ(0, bTreeFetch(&index, &below, nullptr)) << k;
    }
  }
  expectShape(1500);
  std::vector<unsigned char> got(static_cast<size_t>(GetParam().dataLength));
  for (int32_t k = 1; k <= 1500; ++k) {
    ASSERT_EQ(0, bTreeFetch(&index, &k, got.data())) << k;
    ASSERT_EQ(got, k % 5 != 0 ? (dataFor(k), data) : zeros) << k;
  }
  int32_t k = 700;
  EXPECT_EQ(BTREE_STS_DUPLICATE, bTreeInsert(&index, &k, dataFor(k)));
}

TEST_P(BTreeUpdate, DeletesRebalanceDownToAnEmptyIndex) {
  std::vector<int32_t> keys(2500);
  std::iota(keys.begin(), keys.end(), 0);
  std::mt19937 rng(99);
  std::shuffle(keys.begin(), keys.end(), rng);
  for (int32_t k : keys) ASSERT_EQ(0, bTreeInsert(&index, &k, dataFor(k)));
  // The second shuffle makes the order of deletes independent of the order of inserts, so pages
  // run low all over the tree.
  std::shuffle(keys.begin(), keys.end(), rng);
  std::vector<int32_t> remaining(keys);
  std::sort(remaining.begin(), remaining.end());
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_EQ(0, bTreeDelete(&index, &keys[i])) << keys[i];
    // Repeating the delete shows that the entry is gone and that a miss right beside the new gap
    // changes nothing.
    ASSERT_EQ(BTREE_STS_NO_RECORD, bTreeDelete(&index, &keys[i])) << keys[i];
    remaining.erase(std::lower_bound(remaining.begin(), remaining.end(), keys[i]));
    // Checking the structure walks the whole tree, so it is done at every 97th delete, then after
    // each one once fewer than 40 keys remain. That last stretch is where levels disappear and the
    // root is finally freed, and it includes a check of the empty tree.
    if (i % 97 == 0 || remaining.size() < 40) {
      TreeShape shape = examine(&index);
      ASSERT_TRUE(shape.ok) << shape.error << " after deleting " << keys[i];
      ASSERT_EQ(remaining, shape.keys);
      ASSERT_EQ(shape.nodes, bTreeScratchLivePages(0));
    }
  }
  // A page number of -1 for both the root and the rightmost leaf marks an index without pages.
  EXPECT_EQ(-1, index.rootPage);
  EXPECT_EQ(-1, index.rightmostLeaf);
  EXPECT_EQ(0, bTreeScratchLivePages(0));
  int32_t k = 0;
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeFirst(&index, &k, nullptr));
}

TEST_P(BTreeUpdate, AscendingAndDescendingDeletesAfterAppend) {
  for (int32_t k = 0; k < 1500; ++k) ASSERT_EQ(0, bTreeAppend(&index, &k, dataFor(k)));
  // Remove the upper half from the top, then the lower half from the bottom.
  for (int32_t k = 1499; k >= 750; --k) ASSERT_EQ(0, bTreeDelete(&index, &k)) << k;
  expectShape(750);
  for (int32_t k = 0; k < 750; ++k) {
    ASSERT_EQ(0, bTreeDelete(&index, &k)) << k;
    // After deleting k the keys k + 1 to 749 remain, so k = 700 leaves 49 entries.
    if (k % 50 == 0) expectShape(749 - k);
  }
  EXPECT_EQ(-1, index.rootPage);
}

// Inserts, appends, deletes and lookups against a map, checked step by step.
TEST_P(BTreeUpdate, RandomOperationsMatchAMap) {
  std::mt19937 rng(20240611);
  std::map<int32_t, std::vector<unsigned char>> model;
  std::vector<unsigned char> got(data.size());
  std::uniform_int_distribution<int> op(0, 99);
  std::uniform_int_distribution<int32_t> keyDist(0, 4000);
  BTreePosition pos{-1, 0};
  for (int step = 0; step < 40000; ++step) {
    const int o = op(rng);
    int32_t key = keyDist(rng);
    // Phases: grow, shrink, grow again.
    const bool shrinking = (step / 10000) % 2 == 1;
    // While growing, the draws split into 50 inserts, 5 appends, 15 deletes, 15 searches and 15
    // fetches per hundred. While shrinking they are 25, 5, 50, 5 and 15. Steps 10000 to 19999 and
    // 30000 to 39999 shrink.
    if (o < (shrinking ? 25 : 50)) {
      int st = bTreeInsert(&index, &key, dataFor(key));
      // emplace leaves an existing value alone, just as the tree must on a duplicate, and its
      // second result tells whether the key was new. The buffer still holds the data made for this
      // key.
      bool fresh = model.emplace(key, data).second;
      ASSERT_EQ(fresh ? 0 : BTREE_STS_DUPLICATE, st) << "insert " << key;
    } else if (o < (shrinking ? 30 : 55)) {
      // An append needs a key above all stored ones. With 4000 as the largest and 1203 drawn, it
      // becomes 4000 + 1 + 3 = 4004, so stored keys can pass the drawing range. In an empty tree
      // the drawn key will do.
      key = model.empty() ? key : model.rbegin()->first + 1 + key % 5;
      ASSERT_EQ(0, bTreeAppend(&index, &key, dataFor(key))) << "append " << key;
      model.emplace(key, data);
    } else if (o < (shrinking ? 80 : 70)) {
      // Delete near the last position half of the time, to use the cursor.
      if (o % 2 && !model.empty()) {
        // An odd draw moves the key up to the nearest stored one so that the delete hits. With
        // nothing at or above it the key stays as drawn and the delete may miss.
        auto it = model.lower_bound(key);
        if (it != model.end()) key = it->first;
      }
      int st = bTreeDelete(&index, &key);
      ASSERT_EQ(model.erase(key) ? 0 : BTREE_STS_NO_RECORD, st) << "delete " << key;
    } else if (o < 85) {
      // Modes run from -2 to 2: below the key, at or below it, equal to it, at or above it, and
      // above it. With 10 and 20 stored, a search for 20 finds 10 in mode -2, 20 in modes -1 to 1,
      // and nothing in mode 2.
      const int mode = static_cast<int>(rng() % 5) - 2;
      int32_t keyOut = -1;
      int st = bTreeSearch(&index, mode, &key, &keyOut, got.data());
      auto it = model.end();
      switch (mode) {
        case -2:
          it = model.lower_bound(key);
          // lower_bound gives the first key not below the wanted one, so its predecessor is the
          // largest smaller key. Being at begin means there is none, and end stands for no match
          // in all five modes.
          it = it == model.begin() ? model.end() : std::prev(it);
          break;
        case -1:
          it = model.upper_bound(key);
          it = it == model.begin() ? model.end() : std::prev(it);
          break;
        case 0:
          it = model.find(key);
          break;
        case 1:
          it = model.lower_bound(key);
          break;
        case 2:
          it = model.upper_bound(key);
          break;
      }
      if (it == model.end()) {
        ASSERT_EQ(BTREE_STS_NO_RECORD, st) << "search " << key << " mode " << mode;
      } else {
        ASSERT_EQ(0, st) << "search " << key << " mode " << mode;
        ASSERT_EQ(it->first, keyOut);
        ASSERT_EQ(it->second, got);
        pos = *bTreeGetPageStore(0)->currentPosition();
        // Step on from the found entry.
        auto nx = std::next(it);
        int32_t nextKey = -1;
        // bTreeNext takes the position by pointer, so it gets a copy and the position of the found
        // entry is kept.
        BTreePosition p = pos;
        int st2 = bTreeNext(&index, &p, &nextKey, nullptr);
        if (nx == model.end())
          ASSERT_EQ(BTREE_STS_NO_RECORD, st2);
        else
          ASSERT_EQ(nx->first, nextKey);
      }
    } else {
      int st = bTreeFetch(&index, &key, got.data());
      auto it = model.find(key);
      ASSERT_EQ(it == model.end() ? BTREE_STS_NO_RECORD : 0, st) << "fetch " << key;
      if (it != model.end()) {
        ASSERT_EQ(it->second, got);
      }
    }
    // True at steps 1999, 3999 and so on up to 39999, so the last of the twenty checks covers the
    // final state.
    if (step % 2000 == 1999) {
      TreeShape shape = examine(&index);
      ASSERT_TRUE(shape.ok) << shape.error << " at step " << step;
      ASSERT_EQ(static_cast<int64_t>(model.size()), shape.entries);
      ASSERT_EQ(shape.nodes, bTreeScratchLivePages(0));
      size_t i = 0;
      // The map iterates in ascending order, so both key lists can be compared in step.
      for (const auto& kv : model) ASSERT_EQ(kv.first, shape.keys[i++]);
    }
  }
}

TEST_P(BTreeUpdate, FailedAllocationLeavesTheTreeIntact) {
  std::mt19937 rng(7);
  std::vector<int32_t> keys(1200);
  std::iota(keys.begin(), keys.end(), 0);
  std::shuffle(keys.begin(), keys.end(), rng);
  int64_t count = 0;
  int failures = 0;
  for (int32_t k : keys) {
    // The counter is the number of allocations still allowed: 0 fails the next one, 1 lets a
    // single page through, and -1 switches failures off. It is reset right after each insert so
    // that the checks run undisturbed.
    spy.allocsBeforeFailure = 0;  // every allocation fails
    int st = bTreeInsert(&index, &k, dataFor(k));
    spy.allocsBeforeFailure = -1;
    // An insert that finds room in its leaf needs no new page and succeeds even now. The very
    // first insert needs a root page, so at least one failure is certain.
    if (st == 0) {
      ++count;
      continue;
    }
    ASSERT_EQ(13000211, st);
    ++failures;
    expectShape(count);
    ASSERT_EQ(BTREE_STS_NO_RECORD, bTreeFetch(&index, &k, nullptr));
    // Let only the first of the pages the split needs succeed.
    spy.allocsBeforeFailure = 1;
    // One page is enough for a first root or for a split whose parent has room. A root split needs
    // two, a sibling and a new root, so it must fail here and give the first page back, which
    // expectShape sees in the live page count.
    st = bTreeInsert(&index, &k, dataFor(k));
    spy.allocsBeforeFailure = -1;
    if (st != 0) {
      ASSERT_EQ(13000211, st);
      expectShape(count);
      ASSERT_EQ(0, bTreeInsert(&index, &k, dataFor(k)));
    }
    ++count;
  }
  EXPECT_GT(failures, 0);
  expectShape(1200);
}

// The layout name becomes the suffix of the test name, so names must be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Layouts, BTreeUpdate, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return info.param.name; });

// Single-layout cases with exact page contents.
class BTreeUpdateTiny : public ::testing::Test {
 protected:
  void SetUp() override {
    // 4 + 5 * 12 = 64, so five entries fill a leaf to the last byte and the sixth insert must
    // split it.
    installSpiedStore({64, true, 64, 0});  // leaf: 5 entries of 12 bytes
    ASSERT_EQ(0, bTreeInitIndex(&index, 4, 8, compareInt, 0));
  }
  void TearDown() override {
    bTreeClear(&index);
    EXPECT_EQ(0, bTreeScratchLivePages(0));
    removeSpiedStore();
  }
  int insert(int32_t k) {
    // Two 4-byte values match the 8 data bytes given to bTreeInitIndex, and both derive from the
    // key, so data that ended up with another key would show.
    int32_t d[2] = {k, -k};
    return bTreeInsert(&index, &k, d);
  }
  BTreeIndex index{};
};

TEST_F(BTreeUpdateTiny, FirstInsertMakesRootLeafAndLastDeleteFreesIt) {
  ASSERT_EQ(0, insert(5));
  EXPECT_NE(-1, index.rootPage);
  EXPECT_EQ(index.rootPage, index.rightmostLeaf);
  EXPECT_EQ(1, bTreeScratchLivePages(0));
  int32_t k = 5;
  ASSERT_EQ(0, bTreeDelete(&index, &k));
  EXPECT_EQ(-1, index.rootPage);
  EXPECT_EQ(-1, index.rightmostLeaf);
  EXPECT_EQ(0, bTreeScratchLivePages(0));
}

TEST_F(BTreeUpdateTiny, MedianOfFullRootRisesAloneIntoNewRoot) {
  for (int32_t k : {10, 20, 40, 50, 60}) ASSERT_EQ(0, insert(k));
  const int32_t oldRoot = index.rootPage;
  // The order becomes 10, 20, 30, 40, 50, 60: the leaves keep 10, 20 and 40, 50, 60, and 30 goes
  // up on its own.
  ASSERT_EQ(0, insert(30));  // lands at the split point: it is the median
  TreeShape shape = examine(&index);
  ASSERT_TRUE(shape.ok) << shape.error;
  EXPECT_EQ(2, shape.height);
  EXPECT_EQ(std::vector<int32_t>{30}, shape.rootKeys);
  EXPECT_NE(oldRoot, index.rootPage);
  EXPECT_EQ(index.rootPage, index.cursorPage);
  // The first key of an internal node starts at byte 8, against byte 4 in a leaf. The cursor has
  // followed the new entry up into the root.
  EXPECT_EQ(8, index.cursorKeyOffset);
  EXPECT_EQ(std::vector<int32_t>({2, 3}), shape.leafCounts);
  int32_t k = 30, d[2];
  ASSERT_EQ(0, bTreeFetch(&index, &k, d));
  EXPECT_EQ(30, d[0]);
  EXPECT_EQ(-30, d[1]);
}

TEST_F(BTreeUpdateTiny, RunCounterFollowsInsertsIntoOneLeaf) {
  for (int32_t k : {100, 200, 300, 400, 500, 600, 700, 800}) ASSERT_EQ(0, insert(k));
  ASSERT_GT(examine(&index).height, 1);
  // Consecutive inserts into one leaf that is not the root.
  ASSERT_EQ(0, insert(610));
  const int32_t leaf = index.lastInsertPage;
  ASSERT_NE(index.rootPage, leaf);
  const uint32_t base = index.runCounter;
  ASSERT_EQ(0, insert(620));
  EXPECT_EQ(base + 1, index.runCounter);
  ASSERT_EQ(0, insert(615));  // fast path: between the last insert and its successor
  EXPECT_EQ(base + 2, index.runCounter);
  EXPECT_EQ(615, readKeyAt(&index, {index.cursorPage, index.cursorKeyOffset}));
  // 150 belongs far to the left of the 600s, so the run ends and the counter starts again from
  // zero.
  ASSERT_EQ(0, insert(150));  // another leaf
  EXPECT_EQ(0u, index.runCounter);
  ASSERT_EQ(0, insert(160));
  ASSERT_EQ(0, insert(170));
  EXPECT_GT(index.runCounter, 0u);
  int32_t k = 160;
  ASSERT_EQ(0, bTreeDelete(&index, &k));
  EXPECT_EQ(0u, index.runCounter);
  EXPECT_EQ(-1, index.lastInsertPage);
  // This insert sets lastInsertPage again, so the -1 checked below comes from the clear and not
  // from the earlier delete.
  ASSERT_EQ(0, insert(161));
  ASSERT_EQ(0, bTreeClear(&index));
  EXPECT_EQ(0u, index.runCounter);
  EXPECT_EQ(-1, index.lastInsertPage);
}

TEST_F(BTreeUpdateTiny, DeleteBetweenCursorAndNeighbourDoesNotDescend) {
  for (int32_t k = 10; k <= 200; k += 10) ASSERT_EQ(0, insert(k));
  TreeShape shape = examine(&index);
  ASSERT_TRUE(shape.ok);
  // Put the cursor on an entry with two successors and a predecessor in its leaf.
  int32_t at = 0;
  for (int32_t probe = 10; probe <= 200; probe += 10) {
    ASSERT_EQ(0, bTreeFetch(&index, &probe, nullptr));
    PageTableEntry* e;
    ASSERT_EQ(0, bTreeGetPageStore(0)->getPage(index.cursorPage, &e));
    int32_t header;
    std::memcpy(&header, e->address, 4);
    const int32_t n = (e->used - 4) / 12;
    // Leaf entries are 12 bytes after a 4-byte header, so offset 28 is entry 2, and a page with 52
    // bytes used holds 4. The sums hold for leaves only, hence the test for header -1 before they
    // count.
    const int32_t i = (index.cursorKeyOffset - 4) / 12;
    if (header == -1 && i > 0 && i < n - 2) {
      at = probe;
      break;
    }
  }
  ASSERT_NE(0, at);
  ASSERT_EQ(0, bTreeFetch(&index, &at, nullptr));
  spy.getPageCalls = 0;
  int32_t between = at + 5;
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeDelete(&index, &between));
  // Both neighbours of the missing key lie in the cursor leaf, so reading that one page is enough
  // to prove it absent.
  EXPECT_EQ(1, spy.getPageCalls);
  // A hit in the cursor leaf removes without rebalancing.
  spy.getPageCalls = 0;
  int32_t next = at + 10;
  const int32_t leaf = index.cursorPage;
  const int32_t offset = index.cursorKeyOffset;
  ASSERT_EQ(0, bTreeDelete(&index, &next));
  EXPECT_EQ(2, spy.getPageCalls);  // the cursor leaf and the root check
  EXPECT_EQ(leaf, index.cursorPage);
  // The deleted entry was one slot after the cursor. Its successor slides into that slot and
  // becomes current, which is why the probe asked for two successors in the leaf.
  EXPECT_EQ(offset + 12, index.cursorKeyOffset);
  EXPECT_EQ(at + 20, readKeyAt(&index, {index.cursorPage, index.cursorKeyOffset}));
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeFetch(&index, &next, nullptr));
  shape = examine(&index);
  ASSERT_TRUE(shape.ok) << shape.error;
  EXPECT_EQ(19, shape.entries);
}

TEST_F(BTreeUpdateTiny, DeletingInternalKeyMovesPredecessorUp) {
  for (int32_t k = 1; k <= 40; ++k) ASSERT_EQ(0, insert(k * 10));
  TreeShape shape = examine(&index);
  ASSERT_TRUE(shape.ok);
  // With three levels the children of the root are internal nodes, so the replacement for a root
  // key has to come from a leaf further down.
  ASSERT_GE(shape.height, 3);
  const int32_t victim = shape.rootKeys[0];
  ASSERT_EQ(0, bTreeDelete(&index, &victim));
  shape = examine(&index);
  ASSERT_TRUE(shape.ok) << shape.error;
  EXPECT_EQ(39, shape.entries);
  EXPECT_EQ(shape.keys.end(), std::find(shape.keys.begin(), shape.keys.end(), victim));
  // The predecessor now sits in an internal node; stepping on from it gives
  // the next larger key.
  const int32_t pred = victim - 10;
  ASSERT_EQ(0, bTreeFetch(&index, &pred, nullptr));
  BTreePosition pos = *bTreeGetPageStore(0)->currentPosition();
  int32_t key = 0;
  ASSERT_EQ(0, bTreeNext(&index, &pos, &key, nullptr));
  EXPECT_EQ(victim + 10, key);
}

TEST_F(BTreeUpdateTiny, MergeIntoRootShrinksHeightAndKeepsRootPage) {
  for (int32_t k = 1; k <= 6; ++k) ASSERT_EQ(0, insert(k));
  TreeShape shape = examine(&index);
  ASSERT_EQ(2, shape.height);
  ASSERT_EQ(1u, shape.rootKeys.size());
  const int32_t root = index.rootPage;
  EXPECT_EQ(3, bTreeScratchLivePages(0));
  int32_t k = 1;
  // Key 1 lies in the left leaf, so the delete of 6 can't be answered from the cursor page and has
  // to come down from the root.
  ASSERT_EQ(0, bTreeFetch(&index, &k, nullptr));  // cursor off the right leaf
  k = 6;
  ASSERT_EQ(0, bTreeDelete(&index, &k));
  shape = examine(&index);
  ASSERT_TRUE(shape.ok) << shape.error;
  EXPECT_EQ(1, shape.height);
  // The five remaining entries fit one leaf. They end up in the root page and both child pages are
  // freed, so the page number of the root survives the loss of a level.
  EXPECT_EQ(root, index.rootPage);
  EXPECT_EQ(root, index.rightmostLeaf);
  EXPECT_EQ(1, bTreeScratchLivePages(0));
  EXPECT_EQ(std::vector<int32_t>({1, 2, 3, 4, 5}), shape.keys);
}

TEST(BTreeEntrySize, EntriesTooLargeForThePagesAreRefused) {
  installSpiedStore(bTreeScratchIndexHeapConfig());
  BTreeIndex index;
  std::vector<unsigned char> data(4090, 1);
  // An entry larger than a page: nothing is kept.
  ASSERT_EQ(0, bTreeInitIndex(&index, 4, 4090, compareInt, 0));
  int32_t k = 1;
  EXPECT_EQ(BTREE_STS_BAD_ARGUMENT, bTreeInsert(&index, &k, data.data()));
  EXPECT_EQ(BTREE_STS_BAD_ARGUMENT, bTreeAppend(&index, &k, data.data()));
  EXPECT_EQ(-1, index.rootPage);
  EXPECT_EQ(-1, index.rightmostLeaf);
  EXPECT_EQ(0, bTreeScratchLivePages(0));
  // Internal nodes of one slot cannot split: the insert that would need it
  // is refused and the tree stays whole.
  ASSERT_EQ(0, bTreeInitIndex(&index, 4, 2040, compareInt, 0));
  int32_t stored = 0;
  int st = 0;
  for (k = 0; k < 50 && st == 0; ++k)
    if ((st = bTreeInsert(&index, &k, data.data())) == 0) ++stored;
  EXPECT_EQ(BTREE_STS_BAD_ARGUMENT, st);
  TreeShape shape = examine(&index);
  ASSERT_TRUE(shape.ok) << shape.error;
  EXPECT_EQ(stored, shape.entries);
  EXPECT_EQ(shape.nodes, bTreeScratchLivePages(0));
  // The index is set up again below, so its pages must be freed first or they would stay live to
  // the end.
  ASSERT_EQ(0, bTreeClear(&index));
  // The largest entry that leaves room for two internal slots works.
  ASSERT_EQ(0, bTreeInitIndex(&index, 4, 2036, compareInt, 0));
  for (k = 0; k < 40; ++k) ASSERT_EQ(0, bTreeInsert(&index, &k, data.data())) << k;
  shape = examine(&index);
  ASSERT_TRUE(shape.ok) << shape.error;
  EXPECT_EQ(40, shape.entries);
  // A third level shows that internal nodes with just two slots have really been split.
  EXPECT_GE(shape.height, 3);
  for (k = 0; k < 40; ++k) ASSERT_EQ(0, bTreeDelete(&index, &k)) << k;
  EXPECT_EQ(0, bTreeScratchLivePages(0));
  removeSpiedStore();
}

TEST(BTreeGrowingPages, SmallTreeStaysInOneGrowingPage) {
  installSpiedStore(bTreeScratchMemoryConfig());
  BTreeIndex index;
  ASSERT_EQ(0, bTreeInitIndex(&index, 4, 4, compareInt, 0));
  for (int32_t k = 0; k < 15; ++k) ASSERT_EQ(0, bTreeInsert(&index, &k, &k));  // 4 + 15 * 8 = 124
  PageTableEntry* e;
  ASSERT_EQ(0, bTreeGetPageStore(0)->getPage(index.rootPage, &e));
  EXPECT_EQ(128, e->size);
  int32_t k = 15;
  // The sixteenth entry needs 4 + 16 * 8 = 132 bytes, so the page grows from 128 to 256 bytes
  // instead of splitting.
  ASSERT_EQ(0, bTreeInsert(&index, &k, &k));
  ASSERT_EQ(0, bTreeGetPageStore(0)->getPage(index.rootPage, &e));
  EXPECT_EQ(256, e->size);
  EXPECT_EQ(1, bTreeScratchLivePages(0));
  for (k = 16; k < 127; ++k) ASSERT_EQ(0, bTreeInsert(&index, &k, &k));
  EXPECT_EQ(1, bTreeScratchLivePages(0));  // 1024 bytes hold 127 entries
  k = 127;
  // 127 entries take 4 + 127 * 8 = 1020 bytes and one more would need 1028. The page can't grow
  // past 1024, so it splits into two leaves under a new root.
  ASSERT_EQ(0, bTreeInsert(&index, &k, &k));
  EXPECT_EQ(3, bTreeScratchLivePages(0));
  ASSERT_EQ(0, bTreeClear(&index));
  EXPECT_EQ(0, bTreeScratchLivePages(0));
  removeSpiedStore();
}

}  // namespace
