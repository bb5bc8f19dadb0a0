// Integer sort, unique and search routines, and the small array routines
// beside the material-id lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "elementprops/EpIntRoutines.h"
#include "elementprops/EpMids.h"

namespace {

// The array is taken by value, so the caller's input survives the in-place call. n carries the
// input length in and the number of values kept out; the resize then cuts off the entries beyond
// that count, which hold no result.
std::vector<int> sortUnique(std::vector<int> a, int max, int* n) {
  *n = static_cast<int>(a.size());
  EP_SORT_UNIQUE_INT(a.data(), n, &max);
  a.resize(static_cast<size_t>(*n));
  return a;
}

TEST(EpIntRoutines, SortUniqueByValue) {
  std::vector<int> a{9, 4, 9, 1, 4, 7};
  int n = 6;
  // Here the limit is passed by value, while n is still read and rewritten. The vector keeps its
  // length of six, so the check reads just the first three entries: 1, 4 and 9.
  EpSortUniqueInt(a.data(), &n, 5);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::vector<int>(a.begin(), a.begin() + 3), (std::vector<int>{1, 4, 9}));
}

TEST(EpIntRoutines, SortUniqueCases) {
  struct Case {
    std::vector<int> in;
    int max;
    std::vector<int> out;
  };
  // The limit caps the distinct values kept, in the order they are met, not by size. {5, 3, 5, 1,
  // 3} with limit 2 keeps 5 and 3 and drops 1, giving {3, 5} after sorting; the two smallest would
  // have been {1, 3}.
  const Case cases[] = {
      {{5, 3, 5, 1, 3}, 5, {1, 3, 5}}, {{5, 3, 5, 1, 3}, 2, {3, 5}}, {{4}, 4, {4}}, {{2, 2, 2}, 3, {2}}, {{}, 3, {}},
  };
  for (const Case& c : cases) {
    int n = 0;
    EXPECT_EQ(sortUnique(c.in, c.max, &n), c.out);
    EXPECT_EQ(n, static_cast<int>(c.out.size()));
  }
}

// Long inputs take the partition path: random, sorted, reversed, equal.
TEST(EpIntRoutines, SortIntMatchesTheStandardSort) {
  // A fixed seed gives the same input on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::vector<int>> inputs;
  std::vector<int> r(1000);
  // The values run from -100 to 99. With 1000 draws from 200 possible values, duplicates and
  // negative numbers are both covered.
  for (int& v : r) v = static_cast<int>(random() % 200) - 100;
  inputs.push_back(r);
  std::vector<int> up(300);
  for (int i = 0; i < 300; ++i) up[static_cast<size_t>(i)] = i;
  inputs.push_back(up);
  inputs.push_back(std::vector<int>(up.rbegin(), up.rend()));
  inputs.push_back(std::vector<int>(100, 9));
  // A short input, in contrast to the long ones above.
  inputs.push_back({3, 1, 2});
  for (std::vector<int> a : inputs) {
    std::vector<int> want = a;
    std::sort(want.begin(), want.end());
    const int n = static_cast<int>(a.size());
    EP_SORT_INT(a.data(), &n);
    EXPECT_EQ(a, want);
  }
}

TEST(EpIntRoutines, BinarySearchOverTableRows) {
  // Three rows of two integers each: the keys 1, 4 and 7 stand in the first column, and 10, 11 and
  // 12 are payload. The stride of 2 steps from key to key. The result is a row number counted from
  // 1, so 0 is free to mean not found: 5 falls between keys, 0 lies before the first and 8 after
  // the last.
  const int table[6] = {1, 10, 4, 11, 7, 12};
  const int stride = 2, n = 3;
  for (auto [key, row] : {std::pair{7, 3}, {1, 1}, {4, 2}, {5, 0}, {0, 0}, {8, 0}})
    EXPECT_EQ(ARRAY_BSEARCH_INT(&key, table, &stride, &n), row) << key;
  // With no rows even a key present in the table is not found.
  const int none = 0, key = 1;
  EXPECT_EQ(ARRAY_BSEARCH_INT(&key, table, &stride, &none), 0);
}

TEST(EpIntRoutines, TableRowsSortByAColumn) {
  const int ncol = 2, nrow = 3, integer = 0;
  std::vector<int> work(6);
  // The rows lie one after another: (10, 2), (11, 1), (12, 2). Ascending by column 2 puts (11, 1)
  // first. The other two rows tie on 2, and the checks leave their order open.
  std::vector<int> t = {10, 2, 11, 1, 12, 2};
  int key = 2;
  EP_SORT_TABLE_ROWS(t.data(), work.data(), &ncol, &nrow, &key, &integer);
  EXPECT_EQ(t[0], 11);
  EXPECT_EQ(t[3], 2);
  EXPECT_EQ(t[5], 2);
  // The key is a column number counted from 1, and its sign gives the direction: -2 sorts by
  // column 2 descending, which moves (11, 1) to the end.
  key = -2;
  EP_SORT_TABLE_ROWS(t.data(), work.data(), &ncol, &nrow, &key, &integer);
  EXPECT_EQ(t[1], 2);
  EXPECT_EQ(t[3], 2);
  EXPECT_EQ(std::vector<int>(t.begin() + 4, t.end()), (std::vector<int>{11, 1}));
  // A column of reals, descending.
  const float reals[3] = {-1.5f, 2.5f, 0.5f};
  std::vector<int> column(3);
  // The bits are copied, not converted, so -1.5 keeps its fraction in integer storage. The last
  // argument tells the routine to compare the column as reals.
  std::memcpy(column.data(), reals, sizeof reals);
  const int one = 1, real = 1;
  key = -1;
  EP_SORT_TABLE_ROWS(column.data(), work.data(), &one, &nrow, &key, &real);
  float sorted[3];
  std::memcpy(sorted, column.data(), sizeof sorted);
  EXPECT_EQ(std::vector<float>(sorted, sorted + 3), (std::vector<float>{2.5f, 0.5f, -1.5f}));
}

TEST(EpIntRoutines, FindAndGather) {
  const int a[3] = {4, 2, 4};
  const int n = 3, unsorted = 0, sorted = 1;
  int pos = -1;
  const int four = 4, five = 5, two = 2;
  // The value 4 stands at positions 1 and 3, and the first is reported. Positions count from 1,
  // and a failed search sets the position to 0 instead of leaving the old one.
  EXPECT_EQ(EP_FIND_INT(a, &n, &four, &unsorted, &pos), 1);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(EP_FIND_INT(a, &n, &five, &unsorted, &pos), 0);
  EXPECT_EQ(pos, 0);
  const int s[3] = {1, 2, 6};
  EXPECT_EQ(EP_FIND_INT(s, &n, &two, &sorted, &pos), 1);
  EXPECT_EQ(pos, 2);
  const int src[4] = {10, 20, 30, 40}, idx[3] = {4, 1, 4};
  int dst[3] = {};
  // Indexes count from 1 and may repeat: 4, 1, 4 picks 40, 10 and 40 from the source.
  EXPECT_EQ(EP_GATHER_BY_INDEX(dst, src, idx, &n, nullptr), 0);
  EXPECT_EQ(std::vector<int>(dst, dst + 3), (std::vector<int>{40, 10, 40}));
}

}  // namespace
