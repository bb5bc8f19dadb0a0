// Sorting with merging of near duplicates against hand-worked lists and
// against the standard sort.
#include "geom/eval/geosortmerge.h"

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
    for (double& x : v) {
      const int on = pick(rng);
      x = on * 1e-3 + (pick(rng) % 3 == 0 ? 4e-7 : 0.0);
    }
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

namespace sgmsortmerge_test {
namespace {

TEST(SortReal, MergesWithinTheToleranceByPredecessorOrByLastKept) {
  struct Case {
    std::vector<float> in, out;
  };
  const Case fixed[] = {
      {{0.3f, 0.1f, 0.10005f, 0.2f}, {0.1f, 0.2f, 0.3f}},
      {{0.0f, 0.00006f, 0.00012f}, {0.0f}},
      {{0.5f}, {0.5f}},
  };
  for (const Case& c : fixed) {
    std::vector<float> v = c.in;
    int n = static_cast<int>(v.size());
    SORT_REAL_MERGE_FIXED_TOL(v.data(), &n);
    ASSERT_EQ(n, static_cast<int>(c.out.size()));
    for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(v[i], c.out[i]);
  }
  // Beyond 1000 values each is compared with the last one kept.
  std::vector<float> longList = {0.0f, 0.00006f, 0.00012f};
  for (int k = 0; k < 1000; ++k) longList.push_back(1.0f + 0.01f * k);
  int n = static_cast<int>(longList.size());
  SORT_REAL_MERGE_FIXED_TOL(longList.data(), &n);
  ASSERT_EQ(n, 1002);
  EXPECT_FLOAT_EQ(longList[0], 0.0f);
  EXPECT_FLOAT_EQ(longList[1], 0.00012f);
  // The automatic entry keeps every value of such a long list.
  std::vector<float> close;
  for (int k = 0; k < 1001; ++k) close.push_back(0.5f + 1e-6f * static_cast<float>(k % 7) + 1e-7f * k);
  n = 1001;
  const float tol = 0.01f;
  SORT_REAL_AUTO(&tol, close.data(), &n);
  EXPECT_EQ(n, 1001);
  EXPECT_TRUE(std::is_sorted(close.begin(), close.end()));
  // With at most 1000 values the same tolerance merges them all.
  close.resize(1000);
  n = 1000;
  SORT_REAL_AUTO(&tol, close.data(), &n);
  EXPECT_EQ(n, 1);
  // Plain sorting keeps duplicates; 15 and 16 values sort alike.
  for (int size : {15, 16}) {
    std::vector<float> v;
    for (int k = 0; k < size; ++k) v.push_back(static_cast<float>((k * 7) % 5));
    std::vector<float> ref = v;
    std::sort(ref.begin(), ref.end());
    n = size;
    SORT_REAL_PLAIN(v.data(), &n);
    EXPECT_EQ(n, size);
    EXPECT_EQ(v, ref);
  }
}

TEST(SortReal, MaskedDropsOnlyMaskedNeighbours) {
  std::vector<float> v = {0.4f, 0.40005f, 0.1f, 0.7f, 0.70002f};
  const int mask[5] = {0, 1, 0, 2, 0};
  int n = 5;
  // 0.40005 (mask 1) and 0.7 (mask 2) each have a neighbour within 0.0001.
  SORT_REAL_MASKED(v.data(), &n, mask);
  ASSERT_EQ(n, 3);
  EXPECT_FLOAT_EQ(v[0], 0.1f);
  EXPECT_FLOAT_EQ(v[1], 0.4f);
  EXPECT_FLOAT_EQ(v[2], 0.70002f);
  // Unmasked near values survive the merge.
  std::vector<float> w = {0.2f, 0.20003f, 0.9f};
  const int none[3] = {0, 0, 0};
  n = 3;
  SORT_REAL_MASKED(w.data(), &n, none);
  EXPECT_EQ(n, 3);
}

}  // namespace
}  // namespace sgmsortmerge_test
