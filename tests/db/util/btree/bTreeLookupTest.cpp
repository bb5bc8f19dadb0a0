// Lookups of the B-tree engine: search modes, fetch near the cursor, ordered
// steps, walks, visits, clearing and space accounting.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "db/util/btree/bTreeEngine.h"
#include "tests/db/util/btree/bTreeTestSupport.h"

using namespace btree_test;

namespace {

struct IntData {
  int32_t key;
  int32_t data;
};

// Each test starts with an empty index on selector 0, behind the counting store. Extra indexes
// that a test creates there are its own to clear, because TearDown clears only this one.
class BTreeLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // 64-byte nodes: 5 leaf entries or 4 internal slots of 8-byte entries,
    // so a few dozen keys already make a three-level tree.
    installSpiedStore({64, true, 64, 0});
    ASSERT_EQ(0, bTreeInitIndex(&index, 4, 4, compareInt, BTREE_STORE_INDEX_HEAP));
  }
  // The index is cleared while its store still exists. The live page count must then be zero, so a
  // page leaked by any index in the test fails here.
  void TearDown() override {
    bTreeClear(&index);
    EXPECT_EQ(0, bTreeScratchLivePages(0));
    removeSpiedStore();
  }
  // Data is ten times the key throughout, which lets later checks derive the expected data from
  // the key alone.
  void fill(const std::vector<int32_t>& keys) {
    for (int32_t k : keys) {
      int32_t d = k * 10;
      ASSERT_EQ(0, bTreeInsert(&index, &k, &d)) << k;
    }
  }
  BTreeIndex index{};
};

TEST_F(BTreeLookup, InitSetsEmptyDescriptor) {
  EXPECT_EQ(-1, index.rootPage);
  EXPECT_EQ(-1, index.rightmostLeaf);
  EXPECT_EQ(-1, index.cursorPage);
  EXPECT_EQ(-1, index.lastInsertPage);
  EXPECT_EQ(4, index.keyLength);
  EXPECT_EQ(4, index.dataLength);
  // Each call spoils one argument: zero key length, negative data length, missing comparison, and
  // a selector outside the accepted range.
  BTreeIndex bad{};
  EXPECT_EQ(BTREE_STS_BAD_ARGUMENT, bTreeInitIndex(&bad, 0, 4, compareInt, 0));
  EXPECT_EQ(BTREE_STS_BAD_ARGUMENT, bTreeInitIndex(&bad, 4, -1, compareInt, 0));
  EXPECT_EQ(BTREE_STS_BAD_ARGUMENT, bTreeInitIndex(&bad, 4, 4, nullptr, 0));
  EXPECT_EQ(BTREE_STS_BAD_ARGUMENT, bTreeInitIndex(&bad, 4, 4, compareInt, 2));
}

TEST_F(BTreeLookup, EveryLookupOnEmptyIndexFindsNothing) {
  int32_t k = 5, out[2];
  for (int mode = -2; mode <= 2; ++mode)
    EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeSearch(&index, mode, &k, out, out + 1)) << mode;
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeFetch(&index, &k, out));
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeFirst(&index, out, out + 1));
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeLast(&index, out, out + 1));
  // Page -1 means no position, matching the cursor of an empty index.
  BTreePosition pos{-1, 0};
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeNext(&index, &pos, out, out + 1));
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeModify(&index, &k, &k));
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeDelete(&index, &k));
  BTreeWalk walk;
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeWalkStart(&walk, &index));
  void *kp, *dp;
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeWalkNext(&walk, &kp, &dp));
  // The visitor returns 1, so a result of 0 proves it was not called. An empty index counts as a
  // completed visit here, not as a missing record.
  EXPECT_EQ(0, bTreeForEach(&index, [](void*, void*) { return 1; }));
  int64_t used = -1, cap = -1;
  EXPECT_EQ(0, bTreeSpaceUsed(&index, &used, &cap));
  EXPECT_EQ(0, used);
  EXPECT_EQ(0, cap);
  EXPECT_EQ(0, bTreeClear(&index));
}

// Keys 10, 20, ..., 400 in a tree of three levels; probes between, on and
// beyond the keys, including keys held by internal nodes.
TEST_F(BTreeLookup, SearchModesOnTableOfKeys) {
  std::vector<int32_t> keys;
  for (int32_t k = 10; k <= 400; k += 10) keys.push_back(k);
  fill(keys);
  TreeShape shape = examine(&index);
  ASSERT_TRUE(shape.ok) << shape.error;
  ASSERT_GE(shape.height, 3);
  ASSERT_FALSE(shape.rootKeys.empty());
  // A key held in the root exercises the matches that end in an internal node. Its neighbours lie
  // in the subtrees on either side, so both inRoot - 10 and inRoot + 10 exist.
  const int32_t inRoot = shape.rootKeys[0];

  struct Case {
    int32_t probe;
    int mode;
    int32_t expect;  // 0: not found
  };
  // Mode 0 wants the exact key, 1 the smallest key at or above the probe, 2 the smallest strictly
  // above, -1 the largest at or below, and -2 the largest strictly below. So 205 gives 210 in
  // modes 1 and 2 and 200 in modes -1 and -2, while 200 gives 210 in mode 2 and 190 in mode -2.
  const Case cases[] = {
      {200, 0, 200},
      {205, 0, 0},
      {5, 0, 0},
      {405, 0, 0},
      {200, 1, 200},
      {205, 1, 210},
      {5, 1, 10},
      {400, 1, 400},
      {401, 1, 0},
      {200, 2, 210},
      {205, 2, 210},
      {400, 2, 0},
      {-7, 2, 10},
      {200, -1, 200},
      {205, -1, 200},
      {5, -1, 0},
      {999, -1, 400},
      {200, -2, 190},
      {205, -2, 200},
      {10, -2, 0},
      {11, -2, 10},
      {9, -2, 0},
      {inRoot, 0, inRoot},
      {inRoot, 1, inRoot},
      {inRoot, -1, inRoot},
      {inRoot, 2, inRoot + 10},
      {inRoot, -2, inRoot - 10},
      {inRoot + 1, -1, inRoot},
      {inRoot - 1, 1, inRoot},
  };
  for (const Case& c : cases) {
    int32_t keyOut = -1, dataOut = -1;
    int st = bTreeSearch(&index, c.mode, &c.probe, &keyOut, &dataOut);
    if (c.expect == 0) {
      EXPECT_EQ(BTREE_STS_NO_RECORD, st) << "probe " << c.probe << " mode " << c.mode;
      // The output still holds its initial -1, so a failed search writes no key.
      EXPECT_EQ(-1, keyOut);
    } else {
      ASSERT_EQ(0, st) << "probe " << c.probe << " mode " << c.mode;
      EXPECT_EQ(c.expect, keyOut) << "probe " << c.probe << " mode " << c.mode;
      EXPECT_EQ(c.expect * 10, dataOut);
      // A hit is recorded twice, in the index's own cursor and in the store's current position.
      // Both must name the same entry, and reading the key back from the page confirms it.
      BTreePosition cur = *bTreeGetPageStore(0)->currentPosition();
      EXPECT_EQ(index.cursorPage, cur.page);
      EXPECT_EQ(index.cursorKeyOffset, cur.keyOffset);
      EXPECT_EQ(c.expect, readKeyAt(&index, cur));
    }
  }
  // A failing search leaves cursor and current position alone.
  const BTreePosition before = *bTreeGetPageStore(0)->currentPosition();
  // 401 lies above the largest key, so mode 1 has nothing to return.
  int32_t probe = 401;
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeSearch(&index, 1, &probe, nullptr, nullptr));
  EXPECT_EQ(before.page, bTreeGetPageStore(0)->currentPosition()->page);
  EXPECT_EQ(before.keyOffset, index.cursorKeyOffset);
  // Modes run from -2 to 2. Anything else is an argument error, not a missing record.
  EXPECT_EQ(BTREE_STS_BAD_ARGUMENT, bTreeSearch(&index, 3, &probe, nullptr, nullptr));
}

TEST_F(BTreeLookup, InternalKeyFoundAndNextContinuesAboveIt) {
  std::vector<int32_t> keys;
  for (int32_t k = 1; k <= 60; ++k) keys.push_back(k);
  fill(keys);
  TreeShape shape = examine(&index);
  ASSERT_TRUE(shape.ok) << shape.error;
  ASSERT_GT(shape.height, 1);
  const int32_t inRoot = shape.rootKeys.back();
  int32_t data = 0;
  ASSERT_EQ(0, bTreeFetch(&index, &inRoot, &data));
  EXPECT_EQ(inRoot * 10, data);
  // The entry sits in the root itself, so the cursor page is the root and not a leaf.
  EXPECT_EQ(index.rootPage, index.cursorPage);
  BTreePosition pos = *bTreeGetPageStore(0)->currentPosition();
  int32_t next = 0;
  // The successor of an internal key is the first entry of the leftmost leaf in the subtree to its
  // right. The step has to go down there and move pos with it.
  ASSERT_EQ(0, bTreeNext(&index, &pos, &next, &data));
  EXPECT_EQ(inRoot + 1, next);
  EXPECT_EQ(inRoot + 1, readKeyAt(&index, pos));
}

TEST_F(BTreeLookup, NextStepsThroughAllKeysAndStopsAtTheEnd) {
  std::vector<int32_t> keys;
  // 37 and 100 have no common factor, so this yields each of 0 to 99 once in scattered order: 0,
  // 37, 74, 11 and so on.
  for (int32_t k = 0; k < 100; ++k) keys.push_back((k * 37) % 100);
  fill(keys);
  int32_t key = -1, data = -1;
  ASSERT_EQ(0, bTreeFirst(&index, &key, &data));
  EXPECT_EQ(0, key);
  BTreePosition pos = *bTreeGetPageStore(0)->currentPosition();
  for (int32_t expect = 1; expect < 100; ++expect) {
    ASSERT_EQ(0, bTreeNext(&index, &pos, &key, &data));
    ASSERT_EQ(expect, key);
    ASSERT_EQ(expect * 10, data);
  }
  const BTreePosition last = pos;
  // Stepping past the last key fails and leaves pos on that key, so the caller's position stays
  // usable.
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeNext(&index, &pos, &key, &data));
  EXPECT_EQ(last.page, pos.page);
  EXPECT_EQ(last.keyOffset, pos.keyOffset);
  ASSERT_EQ(0, bTreeLast(&index, &key, &data));
  EXPECT_EQ(99, key);
  EXPECT_EQ(index.rightmostLeaf, index.cursorPage);
}

TEST_F(BTreeLookup, FetchNearCursorAvoidsDescending) {
  // One 4096-byte leaf: every key lies in the cursor's leaf.
  removeSpiedStore();
  // The small-node store from SetUp is replaced while the index is still empty, so no pages are
  // lost. The index is then initialised again for the new store.
  installSpiedStore(bTreeScratchIndexHeapConfig());
  ASSERT_EQ(0, bTreeInitIndex(&index, 4, 4, compareInt, BTREE_STORE_INDEX_HEAP));
  std::vector<int32_t> keys;
  for (int32_t k = 10; k <= 300; k += 10) keys.push_back(k);
  fill(keys);
  // Grow a second level so that the root is not the cursor leaf.
  for (int32_t k = 1000; k < 1600; ++k) {
    int32_t d = k * 10;
    ASSERT_EQ(0, bTreeInsert(&index, &k, &d));
  }
  ASSERT_GT(examine(&index).height, 1);
  int32_t k = 150, data = 0;
  ASSERT_EQ(0, bTreeFetch(&index, &k, &data));
  const int32_t leaf = index.cursorPage;
  // A descent would have to read at least the root and a leaf. With the two being different pages,
  // a count of one getPage call proves the fetch stayed in the cursor's leaf.
  ASSERT_NE(index.rootPage, leaf);

  struct Case {
    int32_t key;
    int status;
    int64_t pageCalls;  // getPage calls the fetch may make
  };
  const Case cases[] = {
      {150, 0, 1},                    // the cursor's own entry
      {160, 0, 1},                    // its neighbour
      {155, BTREE_STS_NO_RECORD, 1},  // between the two: no descent
      {10, 0, 1},                     // the leaf's first entry
      {40, 0, 1},                     // inside the leaf's range
      {41, BTREE_STS_NO_RECORD, 1},   // inside the range, absent
  };
  for (const Case& c : cases) {
    // Each fetch may move the cursor, so it goes back to 150 before every case. The counter is
    // reset only afterwards, leaving this fetch out of the count.
    ASSERT_EQ(0, bTreeFetch(&index, &k, &data));  // cursor back on 150
    spy.getPageCalls = 0;
    EXPECT_EQ(c.status, bTreeFetch(&index, &c.key, &data)) << c.key;
    EXPECT_EQ(c.pageCalls, spy.getPageCalls) << c.key;
    if (c.status == 0) {
      EXPECT_EQ(c.key * 10, data);
      EXPECT_EQ(leaf, index.cursorPage);
      EXPECT_EQ(c.key, readKeyAt(&index, {index.cursorPage, index.cursorKeyOffset}));
    }
  }
  // Keys outside the leaf are found from the root.
  int32_t far = 1500;
  ASSERT_EQ(0, bTreeFetch(&index, &k, &data));
  ASSERT_EQ(0, bTreeFetch(&index, &far, &data));
  EXPECT_EQ(15000, data);
  // 999 falls in the gap between the two runs of keys, 10 to 300 and 1000 to 1599.
  far = 999;
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeFetch(&index, &far, &data));
}

TEST_F(BTreeLookup, WalkReturnsEveryEntryInOrderAndSeeks) {
  std::vector<int32_t> keys;
  // 53 and 121 have no common factor, so k from 1 to 120 gives each remainder 1 to 120 once, and
  // doubling makes the keys even. For k = 1 that is 106. The odd numbers stay free as absent
  // probes.
  for (int32_t k = 1; k <= 120; ++k) keys.push_back((k * 53) % 121 * 2);  // even keys 2..240
  fill(keys);
  TreeShape shape = examine(&index);
  ASSERT_TRUE(shape.ok) << shape.error;

  BTreeWalk walk;
  ASSERT_EQ(0, bTreeWalkStart(&walk, &index));
  void *kp, *dp;
  std::vector<int32_t> seen;
  while (bTreeWalkNext(&walk, &kp, &dp) == 0) {
    int32_t key, data;
    // The walk hands out pointers into raw entry bytes, so values are copied out instead of being
    // read through an int pointer.
    std::memcpy(&key, kp, 4);
    std::memcpy(&data, dp, 4);
    EXPECT_EQ(key * 10, data);
    seen.push_back(key);
  }
  // The checker collects its keys by its own recursion over the pages, giving the walk an
  // independent result to be compared with.
  EXPECT_EQ(shape.keys, seen);
  EXPECT_EQ(120u, seen.size());
  // A finished walk keeps reporting the end until it is started or positioned again.
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeWalkNext(&walk, &kp, &dp));

  // Seeks: existing keys (leaf and internal), absent keys, beyond the end.
  std::vector<int32_t> probes = {2, 3, 100, 101, 240, 1, shape.rootKeys[0]};
  for (int32_t probe : probes) {
    int st = bTreeWalkSeek(&walk, &index, &probe);
    // Seeking an absent key reports no record but still places the walk at the next larger one. A
    // seek to 3 is therefore followed by 4, 6 and 8.
    EXPECT_EQ(probe % 2 == 0 ? 0 : BTREE_STS_NO_RECORD, st) << probe;
    int32_t expect = probe % 2 == 0 ? probe : probe + 1;
    // The bound of 240 ends the steps at the last key, so a seek to 240 checks one entry only.
    for (int step = 0; step < 3 && expect <= 240; ++step, expect += 2) {
      ASSERT_EQ(0, bTreeWalkNext(&walk, &kp, &dp)) << probe;
      int32_t key;
      std::memcpy(&key, kp, 4);
      EXPECT_EQ(expect, key) << "seek " << probe << " step " << step;
    }
  }
  int32_t beyond = 241;
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeWalkSeek(&walk, &index, &beyond));
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeWalkNext(&walk, &kp, &dp));
}

// The visitor receives only key and data, with no context pointer, so its results are gathered in
// a namespace-level variable.
std::vector<int32_t> visited;
// Any non-zero return ends the visit and becomes its result. Wrong data gives -5 and key 77 gives
// 42, so the two stops can be told apart.
int visitCollect(void* key, void* data) {
  int32_t k, d;
  std::memcpy(&k, key, 4);
  std::memcpy(&d, data, 4);
  visited.push_back(k);
  if (d != k * 10) return -5;
  return k == 77 ? 42 : 0;
}

TEST_F(BTreeLookup, ForEachVisitsInOrderAndStopsOnNonZero) {
  std::vector<int32_t> keys;
  for (int32_t k = 100; k >= 1; --k) keys.push_back(k);
  fill(keys);
  visited.clear();
  EXPECT_EQ(42, bTreeForEach(&index, visitCollect));
  // The entry that stops the visit has been visited too, hence 77 and not 76.
  ASSERT_EQ(77u, visited.size());
  for (int32_t i = 0; i < 77; ++i) EXPECT_EQ(i + 1, visited[i]);
}

BTreeIndex* copyTarget = nullptr;
// The insert status is passed on, so a failed insert ends the visit and reaches the caller.
int visitCopy(void* key, void* data) { return bTreeInsert(copyTarget, key, data); }

// Walks and visits keep their own state: other indexes of the same store may
// grow (and move the page table) between their steps.
TEST_F(BTreeLookup, WalkAndVisitSurviveEngineCallsBetweenSteps) {
  std::vector<int32_t> keys;
  // 101 and 300 have no common factor, so each key from 0 to 299 appears once.
  for (int32_t k = 0; k < 300; ++k) keys.push_back((k * 101) % 300);
  fill(keys);
  BTreeIndex copy;
  ASSERT_EQ(0, bTreeInitIndex(&copy, 4, 4, compareInt, BTREE_STORE_INDEX_HEAP));
  copyTarget = &copy;
  ASSERT_EQ(0, bTreeForEach(&index, visitCopy));
  EXPECT_EQ(examine(&index).keys, examine(&copy).keys);

  BTreeIndex other;
  ASSERT_EQ(0, bTreeInitIndex(&other, 4, 4, compareInt, BTREE_STORE_INDEX_HEAP));
  BTreeWalk walk;
  ASSERT_EQ(0, bTreeWalkStart(&walk, &index));
  void *kp, *dp;
  int32_t expect = 0;
  while (bTreeWalkNext(&walk, &kp, &dp) == 0) {
    int32_t key;
    std::memcpy(&key, kp, 4);
    ASSERT_EQ(expect++, key);
    // Each walked key adds three keys of its own, for example 21, 22 and 23 for key 7. None
    // repeat, which accounts for the 900 entries checked at the end.
    for (int32_t j = 0; j < 3; ++j) {
      int32_t k2 = key * 3 + j;
      ASSERT_EQ(0, bTreeInsert(&other, &k2, &k2));
    }
    int32_t probe = key;
    // This fetch moves the store's current position, which all indexes on the store share. The
    // walk must not depend on it.
    ASSERT_EQ(0, bTreeFetch(&copy, &probe, nullptr));
  }
  EXPECT_EQ(300, expect);
  EXPECT_EQ(900, examine(&other).entries);
  // TearDown clears only the fixture's index, and pages left in these two would fail its live page
  // check.
  ASSERT_EQ(0, bTreeClear(&other));
  ASSERT_EQ(0, bTreeClear(&copy));
}

TEST_F(BTreeLookup, ModifyAndCurrentChangeDataInPlace) {
  std::vector<int32_t> keys;
  for (int32_t k = 1; k <= 50; ++k) keys.push_back(k);
  fill(keys);
  int32_t k = 33, d = 7, out = 0;
  ASSERT_EQ(0, bTreeModify(&index, &k, &d));
  ASSERT_EQ(0, bTreeFetch(&index, &k, &out));
  EXPECT_EQ(7, out);
  k = 34;
  EXPECT_EQ(0, bTreeFetch(&index, &k, &out));
  PageTableEntry* e;
  ASSERT_EQ(0, bTreeGetPageStore(0)->getPage(index.cursorPage, &e));
  // The flag is cleared by hand so that the 1 seen below can only come from bTreeCurrent. The
  // caller writes through the returned pointer afterwards, so the page has to be marked before
  // that.
  e->dirty = 0;
  void* p = nullptr;
  ASSERT_EQ(0, bTreeCurrent(&index, &p));
  EXPECT_EQ(1, e->dirty);
  int32_t nine = 9;
  // The pointer leads to the data part of the entry, so the key stays intact and 34 can still be
  // fetched.
  std::memcpy(p, &nine, 4);
  k = 34;
  ASSERT_EQ(0, bTreeFetch(&index, &k, &out));
  EXPECT_EQ(9, out);
  k = 51;
  // Modify changes existing entries only; it does not insert an absent key.
  EXPECT_EQ(BTREE_STS_NO_RECORD, bTreeModify(&index, &k, &d));
}

TEST_F(BTreeLookup, CopyStateHandsTheTreeOver) {
  std::vector<int32_t> keys = {5, 3, 9, 1, 7, 2, 8};
  fill(keys);
  BTreeIndex other;
  ASSERT_EQ(0, bTreeInitIndex(&other, 4, 4, compareInt, BTREE_STORE_INDEX_HEAP));
  // After the copy both descriptors name the same pages, so only one of them may release the tree.
  ASSERT_EQ(0, bTreeCopyState(&index, &other));
  EXPECT_EQ(index.rootPage, other.rootPage);
  EXPECT_EQ(index.rightmostLeaf, other.rightmostLeaf);
  EXPECT_EQ(index.runCounter, other.runCounter);
  int32_t k = 7, d = 0;
  ASSERT_EQ(0, bTreeFetch(&other, &k, &d));
  EXPECT_EQ(70, d);
  // Emptying this descriptor leaves the pages to the other one. Otherwise TearDown would clear a
  // tree that had already been released.
  index.rootPage = -1;  // the original lets the tree go
  index.rightmostLeaf = -1;
  ASSERT_EQ(0, bTreeClear(&other));
}

TEST_F(BTreeLookup, ClearReleasesAllPagesAndSpaceUsedCountsThem) {
  std::vector<int32_t> keys;
  for (int32_t k = 0; k < 200; ++k) keys.push_back((k * 71) % 200);
  fill(keys);
  TreeShape shape = examine(&index);
  ASSERT_TRUE(shape.ok) << shape.error;
  EXPECT_EQ(shape.nodes, bTreeScratchLivePages(0));
  int64_t used = 0, cap = 0;
  ASSERT_EQ(0, bTreeSpaceUsed(&index, &used, &cap));
  EXPECT_EQ(shape.nodes * 64, cap);
  // Headers of 4 bytes, leaf entries of 8, internal slots of 12.
  int64_t leafEntries = 0;
  for (int32_t c : shape.leafCounts) leafEntries += c;
  // Internal nodes hold real entries and not copies of leaf keys, so the leaves account for fewer
  // than all 200.
  EXPECT_LT(leafEntries, 200);
  // An internal slot is a 4-byte child number plus the 8-byte entry. Every key not found in a leaf
  // therefore costs 12 bytes, and every node adds its 4-byte header.
  EXPECT_EQ(shape.nodes * 4 + leafEntries * 8 + (200 - leafEntries) * 12, used);
  ASSERT_EQ(0, bTreeClear(&index));
  EXPECT_EQ(0, bTreeScratchLivePages(0));
  EXPECT_EQ(-1, index.rootPage);
  EXPECT_EQ(-1, index.rightmostLeaf);
  EXPECT_EQ(-1, index.cursorPage);
  EXPECT_EQ(-1, index.lastInsertPage);
  EXPECT_EQ(0u, index.runCounter);
}

std::vector<RecordKey> released;
// Page 666 stands for a record that cannot be released, and the address is noted before the
// failure is returned.
int releaseRecord(RecordKey key) {
  released.push_back(key);
  return key.page == 666 ? 13000002 : 0;
}

TEST_F(BTreeLookup, FreeRecordsReleasesEveryAddressThenClears) {
  // The data must be a record address, and RecordKey is filled with two values of 4 bytes each.
  // The fixture's index has 4-byte data and is refused.
  EXPECT_EQ(BTREE_STS_BAD_ARGUMENT, bTreeFreeRecords(&index));  // 4-byte data
  BTreeIndex records;
  ASSERT_EQ(0, bTreeInitIndex(&records, 4, 8, compareInt, BTREE_STORE_INDEX_HEAP));
  // The release function is shared state outside the index, so the previous one is kept and put
  // back at the end.
  BTreeRecordRelease old = bTreeSetRecordRelease(releaseRecord);
  for (int32_t k = 40; k >= 1; --k) {
    RecordKey rk{k, k * 8};
    ASSERT_EQ(0, bTreeInsert(&records, &k, &rk));
  }
  released.clear();
  ASSERT_EQ(0, bTreeFreeRecords(&records));
  ASSERT_EQ(40u, released.size());
  for (int32_t i = 0; i < 40; ++i) {
    EXPECT_EQ(i + 1, released[i].page);
    EXPECT_EQ((i + 1) * 8, released[i].offset);
  }
  EXPECT_EQ(-1, records.rootPage);

  // A failing release stops the walk and keeps the index.
  for (int32_t k = 1; k <= 5; ++k) {
    // Key 3 carries the failing address. Keys 1, 2 and 3 reach the release function in order, and
    // keys 4 and 5 never do, so three calls are seen.
    RecordKey rk{k == 3 ? 666 : k, 0};
    ASSERT_EQ(0, bTreeInsert(&records, &k, &rk));
  }
  released.clear();
  EXPECT_EQ(13000002, bTreeFreeRecords(&records));
  EXPECT_EQ(3u, released.size());
  EXPECT_NE(-1, records.rootPage);
  // The failed call left the pages in place, so they are released here before TearDown counts live
  // pages.
  ASSERT_EQ(0, bTreeClear(&records));
  bTreeSetRecordRelease(old);
}

TEST_F(BTreeLookup, IndexWithoutPageStoreIsRefused) {
  // Setting a store returns the one it replaces, which is needed to restore the selector at the
  // end.
  const BTreePageStore* saved = bTreeSetPageStore(BTREE_STORE_MEMORY, nullptr);
  BTreeIndex other;
  // Initialising does not need a store. The missing one is noticed by the first operation that
  // needs pages, and the index stays empty.
  ASSERT_EQ(0, bTreeInitIndex(&other, 4, 4, compareInt, BTREE_STORE_MEMORY));
  int32_t k = 1;
  EXPECT_EQ(BTREE_STS_BAD_ARGUMENT, bTreeInsert(&other, &k, &k));
  EXPECT_EQ(BTREE_STS_BAD_ARGUMENT, bTreeFetch(&other, &k, &k));
  EXPECT_EQ(-1, other.rootPage);
  bTreeSetPageStore(BTREE_STORE_MEMORY, saved);
}

}  // namespace
