// Sorting with merging of near duplicates against hand-worked lists and
// against the standard sort.
#include "geom/eval/sgmsortmerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace sgmsortmerge_test {
namespace {

struct Case {
  std::vector<double> in, out;
};

TEST(SortMerge, AutoDropsValuesWithinTheBandOfTheirPredecessor) {
  const Case cases[] = {
      {{0.3, 0.1, 0.1000005}, {0.1, 0.3}},
      // Each within 1e-6 of its predecessor: the run keeps its first only.
      {{0.1000016, 0.1, 0.1000008}, {0.1}},
      {{0.5, 0.5, 0.5}, {0.5}},
      {{0.2, 0.2 + 1.5e-6, 0.2 + 3e-6}, {0.2, 0.2 + 1.5e-6, 0.2 + 3e-6}},
      {{0.7}, {0.7}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<double> v = c.in;
    v.push_back(-99.0);  // beyond n: left alone
    int n = static_cast<int>(c.in.size());
    SORT_DOUBLE_AUTO(v.data(), &n);
    ASSERT_EQ(n, static_cast<int>(c.out.size()));
    for (int i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(v[i], c.out[i]);
    EXPECT_EQ(v.back(), -99.0);
  }
  // n = 1 leaves even an unsorted tail untouched.
  std::vector<double> one = {0.9, 0.1};
  int n = 1;
  SORT_DOUBLE_AUTO(one.data(), &n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(one, (std::vector<double>{0.9, 0.1}));
}

TEST(SortMerge, LongListsAgreeWithTheStandardSortBothByInsertionAndPartition) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pick(0, 40);
  for (int n0 : {3, 15, 16, 17, 200, 5000}) {
    std::vector<double> v(n0);
    // Values on a grid of 1e-3 with duplicates, some shifted by 4e-7.
    for (double& x : v) x = pick(rng) * 1e-3 + (pick(rng) % 3 == 0 ? 4e-7 : 0.0);
    std::vector<double> plain = v, ref = v;
    std::sort(ref.begin(), ref.end());
    int n = n0;
    SORT_DOUBLE_BY_SIZE(plain.data(), &n);
    EXPECT_EQ(n, n0);
    EXPECT_EQ(plain, ref);
    std::vector<double> merged;
    for (size_t i = 0; i < ref.size(); ++i)
      if (i == 0 || ref[i] - ref[i - 1] > 1e-6) merged.push_back(ref[i]);
    n = n0;
    SORT_DOUBLE_AUTO(v.data(), &n);
    ASSERT_EQ(n, static_cast<int>(merged.size())) << n0;
    EXPECT_TRUE(std::equal(merged.begin(), merged.end(), v.begin())) << n0;
  }
}

TEST(SortMerge, DropFlaggedRemovesOnlyFlaggedRepeats) {
  struct FlagCase {
    std::vector<double> in;
    std::vector<int> flags;
    std::vector<double> out;
  };
  const FlagCase cases[] = {
      // The flagged 0.3 repeats the unflagged one and goes; the lone
      // flagged 0.9 stays.
      {{0.3, 0.9, 0.1, 0.3}, {0, 1, 0, 2}, {0.1, 0.3, 0.9}},
      // Unflagged repeats survive both passes.
      {{0.4, 0.4, 0.2}, {0, 0, 0}, {0.2, 0.4, 0.4}},
      // Two flagged repeats drop each other.
      {{0.6, 0.6 + 5e-7, 0.1}, {3, 3, 0}, {0.1}},
      // A flagged near repeat goes in the first pass.
      {{0.5, 0.5 + 5e-7, 0.2}, {0, 1, 0}, {0.2, 0.5}},
  };
  for (const FlagCase& c : cases) {
    std::vector<double> v = c.in;
    int n = static_cast<int>(v.size());
    SORT_DOUBLE_DROP_FLAGGED(v.data(), &n, c.flags.data());
    ASSERT_EQ(n, static_cast<int>(c.out.size()));
    for (int i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(v[i], c.out[i]) << i;
  }
  // Sorted first, then the repeat at a position flagged 1 goes.
  std::vector<double> v = {0.2, 0.7, 0.2 + 5e-7};
  const int flags[3] = {0, 1, 0};
  int n = 3;
  // 0.2 + 5e-7 is unflagged and stays in pass 1; after sorting it lies at
  // position 1 (0-based), whose flag is 1: dropped as a near repeat.
  SORT_DOUBLE_DROP_FLAGGED(v.data(), &n, flags);
  ASSERT_EQ(n, 2);
  EXPECT_DOUBLE_EQ(v[0], 0.2);
  EXPECT_DOUBLE_EQ(v[1], 0.7);
  int zero = -4;
  SORT_DOUBLE_DROP_FLAGGED(v.data(), &zero, flags);
  EXPECT_EQ(zero, 0);
}

TEST(SortMerge, ClosePointRecordsSortByDistance) {
  std::vector<ClosePointRecord> r = {{7, 2.5f}, {3, 0.5f}, {9, 1.0f}, {4, 0.5f}};
  const ClosePointRecord a{1, 1.0f}, b{2, 1.0f}, c{3, 2.0f}, nan{4, std::numeric_limits<float>::quiet_NaN()};
  EXPECT_EQ(ClosePointDistanceCompare(&a, &b), 0);
  EXPECT_EQ(ClosePointDistanceCompare(&a, &c), -1);
  EXPECT_EQ(ClosePointDistanceCompare(&c, &a), 1);
  EXPECT_EQ(ClosePointDistanceCompare(&a, &nan), 0);
  std::qsort(r.data(), r.size(), sizeof(ClosePointRecord), ClosePointDistanceCompare);
  const float want[4] = {0.5f, 0.5f, 1.0f, 2.5f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i].distance, want[i]);
  EXPECT_EQ(r[2].id, 9);
}

}  // namespace
}  // namespace sgmsortmerge_test
