/*
 * Checks a growing list of integers, the search in a sorted array and the compare functions for
 * keys. The list keeps one read position that the forward, backward and put calls share, so a test
 * has to set or rewind it before changing direction. The item memory is allocated when the list
 * first grows and is given back by the test.
 */
#include <gtest/gtest.h>

// A second IntList under db/fa/region clashes with this one at link time;
// these tests run once only one remains.
#include <vector>

#include "db/util/dbintlist.h"
#include "utilities/memory/mem.h"

namespace {

struct ListFixture : ::testing::Test {
  IntList list{};
  void TearDown() override {
    // A list that never grew has null items and nothing to free.
    if (list.items) MEM_FREE(7, list.items);
  }
  std::vector<int32_t> items() const { return {list.items, list.items + list.count}; }
  void fill(std::initializer_list<int32_t> v) {
    for (int32_t x : v) ASSERT_EQ(listAdd(&list, x), 0);
  }
};

TEST_F(ListFixture, GrowsBy256) {
  for (int i = 0; i < 256; ++i) listAdd(&list, i);
  EXPECT_EQ(list.capacity, 256);
  // The 256 items before filled the first block exactly; this one forces the step to 512.
  listAdd(&list, 256);
  EXPECT_EQ(list.capacity, 512);
  EXPECT_EQ(list.count, 257);
  EXPECT_EQ(list.items[256], 256);
  // Asking for less than the capacity changes nothing, and asking for more takes exactly that
  // amount, 1000, not a multiple of 256.
  EXPECT_EQ(listReserve(&list, 100), 0);
  EXPECT_EQ(list.capacity, 512);
  EXPECT_EQ(listReserve(&list, 1000), 0);
  EXPECT_EQ(list.capacity, 1000);
}

TEST_F(ListFixture, ReserveWithoutItemsTakesAtLeast256) {
  EXPECT_EQ(listReserve(&list, 3), 0);
  EXPECT_EQ(list.capacity, 256);
}

TEST_F(ListFixture, AddSortedAndUnique) {
  fill({2, 5, 9});
  listAddSorted(&list, 7);
  EXPECT_EQ(items(), (std::vector<int32_t>{2, 5, 7, 9}));
  // The 5 is already there and is not added again; 1 and 10 go to the two ends.
  listAddSorted(&list, 5);
  listAddSorted(&list, 1);
  listAddSorted(&list, 10);
  EXPECT_EQ(items(), (std::vector<int32_t>{1, 2, 5, 7, 9, 10}));
  listAddUnique(&list, 9);
  listAddUnique(&list, 3);
  EXPECT_EQ(list.count, 7);
}

TEST_F(ListFixture, NextDistinctSkipsRepeats) {
  fill({3, 3, 4, 4, 4, 7});
  std::vector<int32_t> got;
  int32_t v;
  while (listNextDistinct(&list, &v)) got.push_back(v);
  EXPECT_EQ(got, (std::vector<int32_t>{3, 4, 7}));
  // The position stays at the end, so a further call still returns 0.
  EXPECT_EQ(listNextDistinct(&list, &v), 0);
  IntList empty{};
  EXPECT_EQ(listNextDistinct(&empty, &v), 0);
}

TEST_F(ListFixture, ForwardBackwardReadAndPut) {
  fill({1, 2, 3});
  int32_t v;
  std::vector<int32_t> fwd;
  while (listNext(&list, &v)) fwd.push_back(v);
  EXPECT_EQ(fwd, (std::vector<int32_t>{1, 2, 3}));
  // Rewinding goes to the last item, index 2 of three, ready for reading backward; a forward pass
  // starts from position 0 instead.
  listRewind(&list);
  EXPECT_EQ(list.position, 2);
  std::vector<int32_t> back;
  while (listPrev(&list, &v)) back.push_back(v);
  EXPECT_EQ(back, (std::vector<int32_t>{3, 2, 1}));
  list.position = 0;
  EXPECT_EQ(listPut(&list, 10), 1);
  listRewind(&list);
  EXPECT_EQ(listPutPrev(&list, 30), 1);
  EXPECT_EQ(items(), (std::vector<int32_t>{10, 2, 30}));
}

TEST(IntListCount, DistinctCountTable) {
  struct Case {
    std::vector<int32_t> v;
    int32_t expected;
  };
  // Zeros are not counted, so 0, 0, 5 has one distinct value.
  for (const Case& c : std::vector<Case>{{{0, 0, 5}, 1}, {{1, 1, 2}, 2}, {{}, 0}, {{4, 4, 4}, 1}}) {
    IntList l{};
    for (int32_t x : c.v) listAdd(&l, x);
    EXPECT_EQ(listCountDistinct(&l), c.expected);
    if (l.items) MEM_FREE(7, l.items);
  }
}

TEST(IntArrayFind, FoundAndInsertionPosition) {
  const int32_t a[] = {1, 3, 5};
  int32_t pos = 99;
  // A missing value returns -1 and sets pos to where it would go, up to the length 3 for 9; a
  // found one returns its index and sets pos to -1.
  EXPECT_EQ(intArrayFind(4, a, 3, &pos), -1);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(intArrayFind(0, a, 3, &pos), -1);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(intArrayFind(9, a, 3, &pos), -1);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(intArrayFind(5, a, 3, &pos), 2);
  EXPECT_EQ(pos, -1);
}

TEST(DbCompare, TuplesRealsAndShorts) {
  // The tuples differ only in the sixth word, so comparing five finds them equal.
  const int32_t a[6] = {1, 2, 3, 4, 5, 6}, b[6] = {1, 2, 3, 4, 5, 7};
  EXPECT_EQ(dbCmpInt5(a, b), 0);
  EXPECT_LT(dbCmpInt6(a, b), 0);
  EXPECT_GT(dbCmpInt6(b, a), 0);
  const int32_t neg = -5, pos = 3;
  EXPECT_LT(dbCmpInt1(&neg, &pos), 0);
  EXPECT_LT(dbCmpKeyInt(&neg, &pos), 0);
  struct RealInt {
    float r;
    int32_t i;
  };
  // The integer decides only between equal reals: y comes before z although 9 is larger than 1.
  const RealInt x{1.5f, 7}, y{1.5f, 9}, z{2.0f, 1};
  EXPECT_LT(dbCmpKeyRealInt(&x, &y), 0);
  EXPECT_LT(dbCmpKeyRealInt(&y, &z), 0);
  EXPECT_LT(dbCmpReal(&x.r, &z.r), 0);
  struct Iss {
    int32_t i;
    int16_t s1, s2;
  };
  // The last shorts, -3 and 4, must be compared as signed values for p to come first.
  const Iss p{1, 2, -3}, q{1, 2, 4};
  EXPECT_LT(dbCmpIntShortShort(&p, &q), 0);
  EXPECT_EQ(dbCmpIntShortShort(&p, &p), 0);
}

}  // namespace
