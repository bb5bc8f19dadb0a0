/*
 * Checks the in-place sorts against std::sort or against the properties a sorted result must have.
 * Most tests make keys, keep an unsorted copy, sort, and then use that copy to prove that the
 * index, companion or table row moved along with its key. Indices are one-based, and counts and
 * options are passed by pointer. The generators have fixed seeds, so a failure repeats with the
 * same data. The recorded stack depth belongs to the last sort, so it is read straight after the
 * call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include "utilities/array/sort.h"

namespace sort_test {

// Index sorts must leave keys sorted and index pointing at each key's former place.
template <class K>
void ExpectIndexSorted(const std::vector<K>& before, const std::vector<K>& keys, const std::vector<int>& index) {
  ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  // Counts how often each former place is named. Matching values alone would accept index {1, 1}
  // for the keys {7, 7}; one use per place proves a permutation.
  std::vector<int> seen(before.size(), 0);
  for (size_t i = 0; i < keys.size(); ++i) {
    // The range is asserted before the value serves as a subscript. A failed assertion leaves only
    // this helper, and the caller goes on.
    ASSERT_GE(index[i], 1);
    ASSERT_LE(index[i], static_cast<int>(before.size()));
    ASSERT_EQ(before[index[i] - 1], keys[i]) << "at " << i;
    ++seen[index[i] - 1];
  }
  for (int s : seen) ASSERT_EQ(s, 1);
}

// Makes n keys of the named shape; an unknown name leaves zeros. "organ" rises and then falls: n =
// 6 gives 0, 1, 2, 3, 2, 1. The generator is passed by reference, so successive calls draw
// different numbers. The cast of the unsigned draw lets "random" produce negative keys too.
std::vector<int> Pattern(const char* kind, int n, std::mt19937& rng) {
  std::vector<int> v(n);
  std::string k = kind;
  for (int i = 0; i < n; ++i) {
    if (k == "random")
      v[i] = static_cast<int>(rng());
    else if (k == "sorted")
      v[i] = i;
    else if (k == "reversed")
      v[i] = n - i;
    else if (k == "few")
      v[i] = static_cast<int>(rng() % 4);
    else if (k == "equal")
      v[i] = 7;
    else if (k == "organ")
      v[i] = i < n / 2 ? i : n - i;
    else if (k == "extremes")
      v[i] = (rng() & 1) ? INT_MIN : INT_MAX;
  }
  return v;
}

TEST(SortIntQuick, MatchesStdSortOnPatternsAndSizes) {
  std::mt19937 rng(42);
  // The sizes 15 to 18 lie around the step from insertion sort alone, up to 16 entries, to
  // partitioning.
  for (const char* kind : {"random", "sorted", "reversed", "few", "equal", "organ", "extremes"})
    for (int n : {0, 1, 2, 3, 15, 16, 17, 18, 100, 1000, 4097}) {
      // The index has one entry more than the sort may write, and its -5 must survive.
      std::vector<int> keys = Pattern(kind, n, rng), before = keys, index(n + 1, -5);
      SortIntQuick(keys.data(), index.data(), &n);
      SCOPED_TRACE(std::string(kind) + " n=" + std::to_string(n));
      ExpectIndexSorted(before, keys, index);
      EXPECT_EQ(index[n], -5) << "wrote past n";
      std::vector<int> ref = before;
      std::sort(ref.begin(), ref.end());
      EXPECT_EQ(keys, ref);
    }
}

TEST(SortIntQuickPaired, CompanionFollowsItsKey) {
  std::mt19937 rng(7);
  for (const char* kind : {"random", "few", "reversed"})
    for (int n : {0, 1, 17, 1000}) {
      std::vector<int> keys = Pattern(kind, n, rng), companion(n + 1, -5);
      // The exclusive or can be recomputed from the key after sorting, so no copy of the original
      // order is needed. Equal keys get equal companions, so their order among themselves is not
      // tested.
      for (int i = 0; i < n; ++i) companion[i] = keys[i] ^ 0x2468ace;  // a value tied to its key
      SortIntQuickPaired(keys.data(), companion.data(), &n);
      SCOPED_TRACE(std::string(kind) + " n=" + std::to_string(n));
      EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
      for (int i = 0; i < n; ++i) ASSERT_EQ(companion[i], keys[i] ^ 0x2468ace);
      EXPECT_EQ(companion[n], -5) << "wrote past n";
    }
}

TEST(SortIntQuick, MillionRandomItemsAgainstStdSort) {
  std::mt19937 rng(7);
  int n = 1000000;
  std::vector<int> keys(n), index(n);
  // The keys range from -100000 to 99999, about five of each value on average.
  for (int& k : keys) k = static_cast<int>(rng() % 200000) - 100000;  // many duplicates
  // Two copies are needed: ref gets sorted for comparison, while before must keep the original
  // order for the index check.
  std::vector<int> before = keys, ref = keys;
  SortIntQuick2(keys.data(), index.data(), &n);
  std::sort(ref.begin(), ref.end());
  ASSERT_EQ(keys, ref);
  ExpectIndexSorted(before, keys, index);

  std::vector<float> reals(n), rref;
  for (float& r : reals) r = std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng);
  rref = reals;
  // This variant takes no index, so only the order of the values is compared.
  SortRealQuick2(reals.data(), &n);
  std::sort(rref.begin(), rref.end());
  EXPECT_EQ(reals, rref);
}

TEST(SortIntQuick, StackStaysLogarithmic) {
  std::mt19937 rng(1);
  for (const char* kind : {"sorted", "reversed", "random", "organ"}) {
    int n = 10000;
    std::vector<int> keys = Pattern(kind, n, rng), index(n);
    SortIntQuick(keys.data(), index.data(), &n);
    // 14 is the base-2 logarithm of 10000, about 13.3, rounded up. Sorted and reversed input are
    // included because a poor pivot choice would make them split badly.
    EXPECT_LE(sortdetail::lastStackDepth(), 14) << kind;
  }
}

TEST(SortIntQuick, SixteenEntriesSortByInsertionAloneAndKeepEqualKeysInOrder) {
  // Insertion sort is stable: equal keys keep their original order, which the
  // index shows. Seventeen entries are partitioned first.
  int n = 16;
  // The ones stand at the even positions and the fives at the odd ones, so a stable sort lists all
  // even places in order and then the odd ones.
  std::vector<int> keys = {5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1}, index(16);
  SortIntQuick(keys.data(), index.data(), &n);
  EXPECT_EQ(index, (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 1, 3, 5, 7, 9, 11, 13, 15}));
  EXPECT_EQ(sortdetail::lastStackDepth(), 0);
  n = 17;
  // The keys are already sorted here, eight ones and eight fives, and the 3 belongs in the middle.
  // Only the order is checked, since partitioning need not keep equal keys in sequence.
  keys.push_back(3);
  index.resize(17);
  SortIntQuick(keys.data(), index.data(), &n);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST(SortIntQuick, EmptyAndSingleStillFillIndex) {
  int n = 1;
  int key = 9, index = 0;
  SortIntQuick(&key, &index, &n);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(key, 9);
  // With a count of zero the keys may be null and the index keeps its 77.
  n = 0;
  index = 77;
  SortRealQuick(nullptr, &index, &n);
  EXPECT_EQ(index, 77);
}

TEST(SortRealQuick, CarriesIndexWithNegativesAndZeros) {
  // The two zeros compare equal, so either may come first; the index check accepts both orders.
  std::vector<float> keys = {3.5f, -0.0f, -2.25f, 0.0f, 1e30f, -1e30f, 3.5f}, before = keys;
  std::vector<int> index(keys.size());
  int n = static_cast<int>(keys.size());
  SortRealQuick(keys.data(), index.data(), &n);
  ExpectIndexSorted(before, keys, index);
}

// One run of the table sort. The key is a one-based column number whose sign gives the direction:
// -3 sorts by the third column, descending.
struct TableCase {
  const char* name;
  int kind;  // 1 real, otherwise integer
  int m;
  int key;
};

TEST(SortTableByColumn, RowsStayTogetherAscendingAndDescending) {
  const TableCase cases[] = {{"int key 2 ascending", 0, 3, 2},  {"int key -2 descending", 0, 3, -2},
                             {"real key 1 ascending", 1, 3, 1}, {"real key -3 descending", 1, 3, -3},
                             {"int one column desc", 0, 1, -1}, {"real one column desc", 1, 1, -1},
                             {"int one column asc", 0, 1, 1}};
  std::mt19937 rng(3);
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = 200;
    // Column values are distinct per row so rows can be recognised afterwards.
    std::vector<std::vector<int>> rows(n);
    // The table is stored column by column, so row r of column col is at col * n + r. Rows are
    // gathered into vectors before and after the sort to compare them as units.
    std::vector<int> table(static_cast<size_t>(n) * c.m);
    for (int r = 0; r < n; ++r)
      for (int col = 0; col < c.m; ++col) {
        int v = static_cast<int>(rng() % 1000) - 500;
        if (c.kind == 1) {
          // Reals are kept as raw bits in the integer slots. Quarters between -125 and 124.75 are
          // exact in a float, so no rounding disturbs the comparison.
          float f = static_cast<float>(v) / 4.0f;
          std::memcpy(&table[static_cast<size_t>(col) * n + r], &f, 4);
        } else {
          table[static_cast<size_t>(col) * n + r] = v;
        }
      }
    for (int r = 0; r < n; ++r)
      for (int col = 0; col < c.m; ++col) rows[r].push_back(table[static_cast<size_t>(col) * n + r]);
    // The sort is given two integers of work space per row.
    std::vector<int> work(2 * n);
    int nn = n, m = c.m, key = c.key, kind = c.kind;
    SortTableByColumn(table.data(), work.data(), &nn, &m, &key, &kind);
    const int kc = std::abs(c.key) - 1;
    std::vector<std::vector<int>> after(n);
    for (int r = 0; r < n; ++r)
      for (int col = 0; col < c.m; ++col) after[r].push_back(table[static_cast<size_t>(col) * n + r]);
    // Reads the key column of a row as its real type. Comparing the bits of negative floats as
    // integers would reverse their order.
    auto value = [&](const std::vector<int>& row) {
      if (c.kind == 1) {
        float f;
        std::memcpy(&f, &row[kc], 4);
        return static_cast<double>(f);
      }
      return static_cast<double>(row[kc]);
    };
    for (int r = 1; r < n; ++r) {
      if (c.key > 0)
        ASSERT_LE(value(after[r - 1]), value(after[r]));
      else
        ASSERT_GE(value(after[r - 1]), value(after[r]));
    }
    // Sorting both lists of rows removes the row order, so equality means that the same rows exist
    // with all their columns intact. The order of rows with equal keys is left open.
    auto a = after, b = rows;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << "rows were split or lost";
  }
}

// Descending order cannot be had by negating the keys and sorting upwards, because INT_MIN has no
// positive counterpart in an int. The expected result puts it last.
TEST(SortTableByColumn, DescendingKeepsExtremeIntegers) {
  std::vector<int> col = {0, INT_MIN, 5, INT_MAX, -1};
  int n = 5, m = 1, key = -1, kind = 0;
  std::vector<int> work(10);
  SortTableByColumn(col.data(), work.data(), &n, &m, &key, &kind);
  EXPECT_EQ(col, (std::vector<int>{INT_MAX, 5, 0, -1, INT_MIN}));
}

TEST(ArrNegate, NegatesEveryEntry) {
  // INT_MAX is the largest value used because its negative still fits in an int.
  std::vector<int> v = {1, -2, 0, INT_MAX};
  int n = 4;
  ArrIntNegate(v.data(), &n);
  EXPECT_EQ(v, (std::vector<int>{-1, 2, 0, -INT_MAX}));
  std::vector<float> r = {1.5f, -0.0f};
  n = 2;
  ArrRealNegate(r.data(), &n);
  EXPECT_EQ(r[0], -1.5f);
  // Negating -0.0 must give +0.0. The two compare equal, so only the sign bit can show it.
  EXPECT_FALSE(std::signbit(r[1]));
}

}  // namespace sort_test
