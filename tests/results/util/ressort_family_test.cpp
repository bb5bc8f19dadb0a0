// The quicksort family of the results utilities, against orders worked out
// by hand and, for random data, against the standard library's sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "results/util/ressort.h"

// Sorts small arrays whose order is easy to follow by hand, alone and with companion integers,
// reals or fixed-size records that must move along with their keys. Several calls reuse the arrays
// left by the call before, so the order of the steps matters.
TEST(ResSortFamily, HandWorkedOrders) {
  std::vector<float> reals = {3, 1, 2, 5, 4};
  ResSortRealsAsc(5, reals.data());
  EXPECT_EQ(reals, (std::vector<float>{1, 2, 3, 4, 5}));
  // The input is now ascending, so this call has to reverse it completely.
  ResSortRealsDesc(5, reals.data());
  EXPECT_EQ(reals, (std::vector<float>{5, 4, 3, 2, 1}));
  std::vector<int> ints = {1, 3, 2};
  ResSortIntsDesc(3, ints.data());
  EXPECT_EQ(ints, (std::vector<int>{3, 2, 1}));
  int single = 7;
  ResSortIntsDesc(1, &single);
  EXPECT_EQ(single, 7);
  // Records move by content with their keys.
  std::vector<int> keys = {3, 1, 2};
  char records[3][4] = {"ccc", "aaa", "bbb"};
  // The last argument is the record size in bytes: three letters and the terminator.
  ResSortIntsWithRecords(3, keys.data(), records, 4);
  EXPECT_EQ(keys, (std::vector<int>{1, 2, 3}));
  EXPECT_STREQ(records[0], "aaa");
  EXPECT_STREQ(records[1], "bbb");
  EXPECT_STREQ(records[2], "ccc");
  std::vector<int> tags = {30, 10, 20};
  // The previous sort left the keys in order, so they are set again to force real moves.
  keys = {3, 1, 2};
  char again[3][4] = {"ccc", "aaa", "bbb"};
  ResSortIntsWithIntsRecords(3, keys.data(), tags.data(), again, 4);
  EXPECT_EQ(tags, (std::vector<int>{10, 20, 30}));
  EXPECT_STREQ(again[2], "ccc");
  std::vector<float> weights = {0.5f, 2.0f, 1.0f};
  char named[3][2] = {"a", "b", "c"};
  ResSortRealsDescWithRecords(3, weights.data(), named, 2);
  EXPECT_EQ(std::string(named[0]) + named[1] + named[2], "bca");
  std::vector<float> k = {2, 0, 1};
  std::vector<int> with = {20, 0, 10};
  ResSortRealsAscWithInts(3, k.data(), with.data());
  EXPECT_EQ(with, (std::vector<int>{0, 10, 20}));
  // k is ascending after the call above, so its companions must turn round with it.
  ResSortRealsDescWithInts(3, k.data(), with.data());
  EXPECT_EQ(with, (std::vector<int>{20, 10, 0}));
  // Negated companions end up descending while the keys ascend, which shows that only the keys
  // decide the order.
  std::vector<float> values = {-2, 0, -1};
  k = {2, 0, 1};
  ResSortRealsAscWithReals(3, k.data(), values.data());
  EXPECT_EQ(values, (std::vector<float>{0, -1, -2}));
  keys = {4, 2, 9, 1};
  tags = {40, 20, 90, 10};
  ResSortIntsWithInts(4, keys.data(), tags.data());
  EXPECT_EQ(tags, (std::vector<int>{10, 20, 40, 90}));
}

// Random keys with many repeats: the companion stays with its key and the
// order is the standard library's.
TEST(ResSortFamily, RandomKeysKeepTheirCompanions) {
  // A fixed seed gives the same data on every run.
  std::mt19937 random(7);
  for (int n : {2, 3, 17, 1000}) {
    std::vector<int> keys(static_cast<size_t>(n)), tags(static_cast<size_t>(n));
    // The index stays below 1000, so tag / 1000 gives back the key: key 7 at index 12 makes 7012.
    for (int i = 0; i < n; ++i) keys[i] = static_cast<int>(random() % 20), tags[i] = keys[i] * 1000 + i;
    std::vector<int> expected = keys;
    std::sort(expected.begin(), expected.end());
    ResSortIntsWithInts(n, keys.data(), tags.data());
    EXPECT_EQ(keys, expected);
    for (int i = 0; i < n; ++i) EXPECT_EQ(tags[i] / 1000, keys[i]);
    // The bounds are the first and last index, both inclusive. Tags of equal keys may still be out
    // of order here, so this sort has work to do.
    ResQSortIntsAsc(0, n - 1, tags.data());
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
  }
}

TEST(ResSortFamily, RowsLexicographic) {
  // Row i is (a[i], b[i], c[i]), with the earlier arrays weighing more.
  std::vector<int> a = {2, 1, 2, 1, 2}, b = {1, 9, 0, 3, 1}, c = {5, 4, 3, 2, 1};
  std::vector<int> tag = {0, 1, 2, 3, 4};
  int* keys[3] = {a.data(), b.data(), c.data()};
  // The first argument is the index of the last array compared. Rows 0 and 4 tie on a and b, so
  // they differ only once index 2 brings in c, 5 against 1.
  EXPECT_EQ(ResRowsLess(1, 1, 0, keys), 1);
  EXPECT_EQ(ResRowsLess(1, 0, 4, keys), 0);
  EXPECT_EQ(ResRowsGreater(2, 0, 4, keys), 1);
  EXPECT_EQ(ResRowsGreater(0, 0, 2, keys), 0);
  ResSortRowsLex(3, 5, tag.data(), keys);
  EXPECT_EQ(a, (std::vector<int>{1, 1, 2, 2, 2}));
  EXPECT_EQ(b, (std::vector<int>{3, 9, 0, 1, 1}));
  EXPECT_EQ(c, (std::vector<int>{2, 4, 3, 1, 5}));
  EXPECT_EQ(tag, (std::vector<int>{3, 1, 2, 4, 0}));
  // One array: nothing happens.
  std::vector<int> lone = {3, 2, 1};
  int* one[1] = {lone.data()};
  ResSortRowsLex(1, 3, nullptr, one);
  EXPECT_EQ(lone, (std::vector<int>{3, 2, 1}));
}
