// The double sorts against the standard sort, on equal, descending,
// close and short arrays.
#include "geom/eval/numerics/sortdouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Both sorts work in place and take the count by pointer. Copies of one random array must match
// std::sort exactly, for lengths that include 0 and 1; the second test checks a single partition
// step.
TEST(SortDouble, AgainstTheStandardSort) {
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> any(-1e3, 1e3);
  for (int n : {0, 1, 2, 16, 17, 100, 1000, 5000}) {
    std::vector<double> v(n);
    for (double& x : v) x = any(rng);
    std::vector<double> want = v;
    std::sort(want.begin(), want.end());
    std::vector<double> a = v, b = v;
    SORT_DOUBLE(a.data(), &n);
    EXPECT_EQ(a, want) << n;
    SORT_DOUBLE_INSERTION(b.data(), &n);
    EXPECT_EQ(b, want) << n;
  }
  // Descending, equal and near-equal values come out ordered and unchanged.
  std::vector<double> desc(100);
  for (int i = 0; i < 100; ++i) desc[i] = 100 - i;
  int n = 100;
  SORT_DOUBLE(desc.data(), &n);
  EXPECT_TRUE(std::is_sorted(desc.begin(), desc.end()));
  std::vector<double> same(1000, 3.25);
  n = 1000;
  SORT_DOUBLE(same.data(), &n);
  EXPECT_EQ(same, std::vector<double>(1000, 3.25));
  std::vector<double> close;
  // 37 and 50 share no factor, so i * 37 % 50 takes each value 0 to 49 once: 50 distinct numbers
  // 1e-12 apart, out of order (0, 37, 24, ...).
  for (int i = 0; i < 50; ++i) close.push_back(1.0 + ((i * 37) % 50) * 1e-12);
  std::vector<double> want = close;
  std::sort(want.begin(), want.end());
  n = 50;
  SORT_DOUBLE(close.data(), &n);
  EXPECT_EQ(close, want);
}

TEST(SortDouble, PartitionPlacesThePivot) {
  std::vector<double> v = {5, 9, 1, 7, 3, 8, 2, 6, 4};
  const int lo = 1;
  // lo and hi go in as 1-based inclusive bounds. hi comes back as the pivot's 1-based place: three
  // values lie below 4, so hi must be 4.
  int hi = 9;
  SORT_DOUBLE_PARTITION(v.data(), &lo, &hi);
  const double p = v[hi - 1];
  EXPECT_EQ(p, 4.0) << "the median of the first, middle and last values 5, 3, 4";
  for (int i = 0; i < hi - 1; ++i) EXPECT_LE(v[i], p);
  for (int i = hi; i < 9; ++i) EXPECT_GE(v[i], p);
}

}  // namespace
