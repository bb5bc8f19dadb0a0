// The id index, sorts through a permutation, interval and extreme searches
// and the single-precision node coordinates against hand-worked values.
#include "results/util/gmresutil.h"

#include <gtest/gtest.h>

#include <vector>

#include "db/fem/node/dbnode.h"
#include "utilities/strings/utltime.h"

namespace {

// The search routine is chosen when the index is initialised, so each case checks the stored
// function pointer as well as the positions found.
TEST(GmResIdIndex, ChoosesItsSearchAndFindsPositions) {
  std::vector<int> tens = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  GmResIdIndex index;
  // Ten ids with a constant step of 10 let a position be computed instead of searched: (40 - 10) /
  // 10 = 3.
  GmResIdIndexInit(&index, 10, tens.data(), 0);
  EXPECT_EQ(index.search, &GmResIdIndexArithmetic);
  EXPECT_EQ(index.step, 10);
  // 45 falls between two ids, 5 and 110 lie one step or less outside the range, and 10 and 100 are
  // its ends. For -2147483647 the difference from the first id no longer fits in a 32-bit int, yet
  // the answer must still be -1.
  const int probes[][2] = {{40, 3}, {45, -1}, {5, -1}, {110, -1}, {10, 0}, {100, 9}, {-2147483647, -1}};
  for (const auto& p : probes) EXPECT_EQ(GmResIdIndexFind(&index, p[0]), p[1]) << p[0];

  // These ids also have a constant step, so an even step alone does not select the arithmetic
  // search; a list of eight is scanned.
  std::vector<int> eight = {2, 4, 6, 8, 10, 12, 14, 16};
  GmResIdIndexInit(&index, 8, eight.data(), 0);
  EXPECT_EQ(index.search, &GmResIdIndexLinear);
  EXPECT_EQ(GmResIdIndexFind(&index, 14), 6);
  EXPECT_EQ(GmResIdIndexFind(&index, 15), -1);

  // The gaps grow from 1 to 8, so no single step describes the nine ids.
  std::vector<int> uneven = {1, 2, 4, 7, 11, 16, 22, 29, 37};
  GmResIdIndexInit(&index, 9, uneven.data(), 0);
  EXPECT_EQ(index.search, &GmResIdIndexBinary);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(GmResIdIndexFind(&index, uneven[i]), i);
  EXPECT_EQ(GmResIdIndexFind(&index, 3), -1);
  EXPECT_EQ(GmResIdIndexFind(&index, 38), -1);

  // The repeated 1 breaks the step. Computing from the first id would put 5 at 5 - 1 = 4, but it
  // stands at position 5.
  std::vector<int> repeated = {1, 1, 2, 3, 4, 5, 6, 7, 8};
  GmResIdIndexInit(&index, 9, repeated.data(), 0);
  EXPECT_EQ(index.search, &GmResIdIndexBinary);
  EXPECT_EQ(GmResIdIndexFind(&index, 5), 5);

  // Unsorted ids are sorted in the caller's array.
  std::vector<int> unsorted = {30, 10, 20};
  GmResIdIndexInit(&index, 3, unsorted.data(), 0);
  EXPECT_EQ(unsorted, (std::vector<int>{10, 20, 30}));
  // Positions refer to the sorted order: 30 was first in the caller's array and is now at 2.
  EXPECT_EQ(GmResIdIndexFind(&index, 30), 2);

  // Zero ids give a null pointer, not an empty index.
  EXPECT_EQ(GmResIdIndexNew(0, nullptr), nullptr);
  const int source[3] = {7, 5, 9};
  GmResIdIndex* owned = GmResIdIndexNew(3, source);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(owned->owned, 1);
  EXPECT_EQ(GmResIdIndexFind(owned, 9), 2);
  EXPECT_EQ(source[0], 7);  // the copy is sorted, not the source
  GmResIdIndexDelete(owned);
  GmResIdIndexDelete(nullptr);
  // An index that was never initialised must still answer -1, which rests on its default member
  // values.
  GmResIdIndex empty;
  EXPECT_EQ(GmResIdIndexFind(&empty, 1), -1);
}

TEST(GmResSort, ValuesThroughAPermutation) {
  float values[4] = {3, 1, 4, 1.5f};
  int perm[4] = {0, 1, 2, 3}, sorted = -1;
  // Afterwards perm[i] is the old position of the value now at i: 1.5 came from 3, so perm[1] is
  // 3. The flag is 1 when values had to move and 0 when they were already in order, as the second
  // call shows.
  GmResSortRealsByIndex(4, perm, values, &sorted);
  EXPECT_EQ(sorted, 1);
  EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{1, 1.5f, 3, 4}));
  EXPECT_EQ(std::vector<int>(perm, perm + 4), (std::vector<int>{1, 3, 0, 2}));
  // Records that go with the values follow the permutation.
  struct Rec {
    int id;
    double w;
  } recs[4] = {{30, 0.3}, {10, 0.1}, {40, 0.4}, {15, 0.15}};
  GmResPermuteRecords(4, perm, recs, sizeof(Rec));
  EXPECT_EQ(recs[0].id, 10);
  EXPECT_EQ(recs[1].id, 15);
  EXPECT_EQ(recs[3].w, 0.4);
  GmResSortRealsByIndex(4, perm, values, &sorted);
  EXPECT_EQ(sorted, 0);
  int ints[3] = {9, -2, 5}, p3[3] = {0, 1, 2};
  GmResSortIntsByIndex(3, p3, ints, &sorted);
  EXPECT_EQ(sorted, 1);
  EXPECT_EQ(std::vector<int>(ints, ints + 3), (std::vector<int>{-2, 5, 9}));
  EXPECT_EQ(std::vector<int>(p3, p3 + 3), (std::vector<int>{1, 2, 0}));
}

TEST(GmResSearch, IntervalsAndGuardedExtremes) {
  const float v[4] = {1, 2, 3, 4};
  // The result is the position of the last value not above the probe, held within 0 to 3: 0.5
  // gives 0, while 9 and 4 both give 3.
  const float probes[][2] = {{0.5f, 0}, {2.5f, 1}, {3.0f, 2}, {9, 3}, {1, 0}, {4, 3}};
  for (const auto& p : probes) EXPECT_EQ(GmResFindInterval(p[0], 4, v), int(p[1])) << p[0];
  const float one[1] = {5};
  EXPECT_EQ(GmResFindInterval(7, 1, one), 0);

  // Only the first three entries are searched; the 0 in the fourth would otherwise be the minimum.
  // Of the two equal 1s the first wins, until its flag is cleared.
  float values[4] = {5, 1, 1, 0};
  int flags[4] = {1, 1, 1, 0};
  EXPECT_EQ(GmResFindMinIndex(3, values, flags), 1);
  EXPECT_EQ(GmResFindMaxIndex(3, values, flags), 0);
  flags[1] = 0;
  EXPECT_EQ(GmResFindMinIndex(3, values, flags), 2);
  const int none[3] = {0, 0, 0};
  EXPECT_EQ(GmResFindMinIndex(3, values, none), 0);
  EXPECT_EQ(GmResFindMaxIndex(3, values, none), 0);
  // The missing value is skipped.
  float withNull[3] = {4, 0, 2};
  UtlSetNullReal(&withNull[1]);
  // All three flags are set, so the missing entry is passed over because of its value, not its
  // flag.
  const int all[3] = {1, 1, 1};
  EXPECT_EQ(GmResFindMaxIndex(3, withNull, all), 0);
  EXPECT_EQ(GmResFindMinIndex(3, withNull, all), 2);
}

TEST(GmResSortUniqueIds, SortsAndDropsRepeats) {
  int ids[7] = {5, 3, 5, 1, 3, 3, 9};
  GmResIdList list;
  // The count goes in as 7 and comes back as 4; the distinct ids are packed at the front of the
  // same array.
  list.count = 7;
  GmResSortUniqueIds(&list, ids);
  EXPECT_EQ(list.count, 4);
  EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{1, 3, 5, 9}));
}

TEST(GmResNodeCoords, SinglePrecisionRule) {
  DbNodeRecord node{};
  // 1e-40 is below the smallest normal float, about 1.18e-38, and becomes exactly zero. 1e39
  // exceeds the largest float and is held at that limit with its sign, not turned into infinity.
  node.x = 1e-40, node.y = 1e39, node.z = -1e39;
  float p[3];
  GmResClampToFloat(&node, p);
  EXPECT_EQ(p[0], 0.0f);
  EXPECT_EQ(p[1], 3.4028235e38f);
  EXPECT_EQ(p[2], -3.4028235e38f);
  double d[3];
  GmResCopyNodeCoordsD(&node, d);
  EXPECT_EQ(d[0], 1e-40);
  EXPECT_EQ(d[2], -1e39);
  // The flag belongs to no object and outlives each call, so the test clears it before the first
  // check and again at the end.
  GmResClearFlag();
  EXPECT_EQ(GmResGetFlag(), 0);
  GmResSetFlag();
  EXPECT_EQ(GmResGetFlag(), 1);
  GmResClearFlag();
  EXPECT_EQ(GmResGetFlag(), 0);
}

}  // namespace
