/*
 * Exercises the OM_Tree container, which keeps separately numbered indexes of int keys with
 * pointer data and publishes the entry counts in fEntityCount. The tests build a fresh tree,
 * change it entry by entry or a whole index at a time, then read it back by find or by a first and
 * next walk and compare the counts. The walk position lives in the tree, so a loop left early must
 * be closed with endTraversal. The dump and forEach callbacks get no user pointer and therefore
 * report through namespace variables, which must be reset before use.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "db/omtree/omtree.h"

namespace omtree_test {

// Turns a number into a data pointer that is compared but never dereferenced. Zero would become
// null, which find and the walks use for "no entry".
void* Obj(intptr_t v) { return reinterpret_cast<void*>(v); }

// The walk stops at null data, so it runs to its end and leaves no open traversal behind.
std::vector<int> Keys(OM_Tree& t, int index) {
  std::vector<int> keys;
  int key = 0;
  for (void* d = t.first(index, &key); d; d = t.next(index, &key)) keys.push_back(key);
  return keys;
}

TEST(OM_Tree, InsertFindRemoveAndCounts) {
  OM_Tree t;
  EXPECT_EQ(t.insert(0, Obj(70), 7), Obj(70));
  EXPECT_EQ(t.insert(0, Obj(71), 7), Obj(70));  // existing key: first data, nothing changes
  EXPECT_EQ(t.fEntityCount[0], 1);
  EXPECT_EQ(t.find(0, 7), Obj(70));
  EXPECT_EQ(t.find(0, 8), nullptr);
  // Removing an absent key returns 1 and leaves the count alone; a successful removal returns 0.
  EXPECT_EQ(t.remove(0, 9), 1);
  EXPECT_EQ(t.fEntityCount[0], 1);
  EXPECT_EQ(t.remove(7), 0);
  EXPECT_EQ(t.fEntityCount[0], 0);
  EXPECT_EQ(t.first(), nullptr);
  EXPECT_EQ(t.find(5, 7), nullptr);  // no such index
}

TEST(OM_Tree, OrderedTraversalAgainstAMap) {
  OM_Tree t;
  std::map<int, intptr_t> ref;
  std::mt19937 rng(5);
  for (int i = 0; i < 20000; ++i) {
    // Keys run from -25000 to 24999, so the ordering of negative keys is covered. The fixed seed
    // repeats the same sequence on each run.
    const int key = static_cast<int>(rng() % 50000) - 25000;
    const bool wantRemove = rng() % 4 == 0;
    if (wantRemove) {
      EXPECT_EQ(t.remove(0, key), ref.erase(key) ? 0 : 1);
    } else {
      const intptr_t v = i + 1;
      void* got = t.insert(0, Obj(v), key);
      auto [it, added] = ref.emplace(key, v);
      // emplace keeps the value already stored for a key, just as insert returns the first data,
      // so both sides agree on duplicates.
      EXPECT_EQ(got, Obj(it->second));
    }
  }
  // Extreme keys order correctly.
  t.insert(0, Obj(1), INT_MIN);
  // Comparing keys by subtraction would overflow between INT_MIN and INT_MAX.
  t.insert(0, Obj(2), INT_MAX);
  ref[INT_MIN] = 1;
  ref[INT_MAX] = 2;
  std::vector<int> expected;
  for (const auto& [k, v] : ref) expected.push_back(k);
  EXPECT_EQ(Keys(t, 0), expected);
  EXPECT_EQ(t.fEntityCount[0], static_cast<int>(ref.size()));
}

TEST(OM_Tree, NestedTraversalsResumeTheOuterOne) {
  OM_Tree t(2);
  for (int k : {1, 2, 3}) t.insert(0, Obj(k * 10), k);
  for (int k : {5, 6}) t.insert(1, Obj(k * 10), k);
  std::vector<std::string> seen;
  int outer = 0, inner = 0;
  for (void* d = t.first(0, &outer); d; d = t.next(0, &outer)) {
    seen.push_back("o" + std::to_string(outer));
    // The inner walk ends by returning null, after which next on index 0 continues from the outer
    // key.
    for (void* e = t.first(1, &inner); e; e = t.next(1, &inner)) seen.push_back("i" + std::to_string(inner));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"o1", "i5", "i6", "o2", "i5", "i6", "o3", "i5", "i6"}));
  // An abandoned inner traversal is ended explicitly.
  ASSERT_NE(t.first(0, &outer), nullptr);
  ASSERT_NE(t.first(1, &inner), nullptr);
  t.endTraversal();
  EXPECT_EQ(t.next(0, &outer), Obj(20));
  t.endTraversal();
}

TEST(OM_Tree, MoveCopyAndSwapIndexes) {
  OM_Tree t(3);
  t.insert(0, Obj(1), 1);
  t.insert(0, Obj(2), 2);
  t.insert(1, Obj(99), 2);
  t.moveIndex(0, 1);
  EXPECT_EQ(Keys(t, 1), (std::vector<int>{1, 2}));
  EXPECT_EQ(t.fEntityCount[1], 2);
  // Key 2 was in both indexes: the target keeps 99, and the source entry still goes, leaving index
  // 0 empty.
  EXPECT_EQ(t.find(1, 2), Obj(99));  // kept its data
  EXPECT_EQ(t.fEntityCount[0], 0);
  EXPECT_TRUE(Keys(t, 0).empty());

  t.copyIndex(1, 2);
  EXPECT_EQ(Keys(t, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(t.fEntityCount[1], 2);
  t.swapIndexes(0, 2);
  EXPECT_EQ(t.fEntityCount[0], 2);
  EXPECT_EQ(t.fEntityCount[2], 0);
  t.moveEntry(0, 2, 1);
  EXPECT_EQ(t.find(2, 1), Obj(1));
  EXPECT_EQ(t.find(0, 1), nullptr);
  EXPECT_EQ(t.fEntityCount[0], 1);
  t.clear(1);
  EXPECT_EQ(t.fEntityCount[1], 0);
  EXPECT_EQ(t.first(1), nullptr);
}

TEST(OM_Tree, SixteenIndexesAtMost) {
  OM_Tree t(40);
  EXPECT_EQ(t.indexCount(), 16);
  EXPECT_EQ(t.addIndex(), 0);
  OM_Tree u;
  EXPECT_EQ(u.addIndex(), 1);
}

std::vector<std::string> dumped;
void Dumped(int index, const void* key, void*) {
  dumped.push_back(std::to_string(index) + ":" + std::to_string(*static_cast<const int*>(key)));
}
int visits = 0;
void Visit(void*) { ++visits; }

TEST(OM_Tree, DumpChecksTheCountsAndForEachVisitsIndexZero) {
  OM_Tree t(2);
  t.insert(0, Obj(1), 4);
  t.insert(0, Obj(1), 3);
  t.insert(1, Obj(1), 9);
  // The walk finds one entry but the array says 5, so dump prints the warning and then the walked
  // count.
  t.fEntityCount[1] = 5;  // changed behind the container's back
  dumped.clear();
  testing::internal::CaptureStdout();
  t.dump(Dumped, "== entries");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(dumped, (std::vector<std::string>{"0:3", "0:4", "1:9"}));
  EXPECT_EQ(out,
            "== entries\n   ... Index 0 - Key count: 2\n== entries\n"
            "   WARNING: Key count does not match count in fEntityCount array.\n   ... Index 1 - Key count: 1\n\n");
  visits = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(t.forEach(Visit, "heading"), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "heading\n");
  EXPECT_EQ(visits, 2);
}

}  // namespace omtree_test
