// Merged walk over visible and hidden members.
#include "db/fem/util/dbmemberwalk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "db/util/btree/bTree.h"
#include "db/util/dbrel.h"

namespace {

using Member = std::pair<int32_t, int32_t>;  // (group, entity)

class MemberWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bTreeMemoryStoreInstall();
    BTreeCompare compare = dbRelCompareForKeyType(DB_KEY_INT2);
    ASSERT_EQ(bTreeInitIndex(&visible_, 8, 4, compare, BTREE_STORE_MEMORY), 0);
    ASSERT_EQ(bTreeInitIndex(&hidden_, 8, 4, compare, BTREE_STORE_MEMORY), 0);
  }
  void TearDown() override {
    bTreeClear(&visible_);
    bTreeClear(&hidden_);
  }
  static void add(BTreeIndex* index, int32_t group, int32_t entity, int32_t data) {
    const int32_t key[2] = {group, entity};
    ASSERT_EQ(bTreeInsert(index, key, &data), 0);
  }
  // (group, entity, data) of every delivered entry until the end.
  std::vector<std::pair<Member, int32_t>> walk(int32_t group, int32_t entity) {
    std::vector<std::pair<Member, int32_t>> out;
    DbMembershipWalk w{};
    const int32_t start[2] = {group, entity};
    EXPECT_EQ(DbMembershipWalkStart(&w, &visible_, &hidden_, start), 0);
    int32_t key[2];
    int32_t data = 0;
    int st;
    while ((st = DbMembershipWalkNext(&w, &visible_, &hidden_, key, &data)) == 0)
      out.push_back({{key[0], key[1]}, data});
    EXPECT_EQ(st, 13000213);
    EXPECT_EQ(DbMembershipWalkNext(&w, &visible_, &hidden_, key, &data), 13000213);
    return out;
  }
  BTreeIndex visible_;
  BTreeIndex hidden_;
};

TEST_F(MemberWalkTest, MergesInKeyOrderVisibleFirstOnTies) {
  add(&visible_, 1, 10, 100);
  add(&visible_, 2, 4, 101);
  add(&visible_, 2, 9, 102);
  add(&hidden_, 2, 1, 200);
  add(&hidden_, 2, 9, 201);
  add(&hidden_, 3, 2, 202);
  const std::vector<std::pair<Member, int32_t>> expected = {
      {{2, 1}, 200}, {{2, 4}, 101}, {{2, 9}, 102}, {{2, 9}, 201}, {{3, 2}, 202}};
  EXPECT_EQ(walk(2, 0), expected);
}

TEST_F(MemberWalkTest, HiddenOnlyAndManyEntries) {
  std::vector<std::pair<Member, int32_t>> expected;
  for (int32_t e = 1; e <= 600; ++e) {
    add(&hidden_, 7, e, e * 2);
    expected.push_back({{7, e}, e * 2});
  }
  EXPECT_EQ(walk(7, 0), expected);
  // Interleaved across many pages.
  for (int32_t e = 1; e <= 600; ++e) add(&visible_, 8, e * 2, e);
  auto merged = walk(7, 0);
  ASSERT_EQ(merged.size(), 1200u);
  for (std::size_t i = 1; i < merged.size(); ++i) EXPECT_LT(merged[i - 1].first, merged[i].first);
}

TEST_F(MemberWalkTest, StartBeyondEveryKeyOrEmpty) {
  EXPECT_TRUE(walk(1, 0).empty());
  add(&visible_, 1, 1, 1);
  add(&hidden_, 1, 2, 2);
  EXPECT_TRUE(walk(5, 0).empty());
  // Null outputs are allowed.
  DbMembershipWalk w{};
  const int32_t start[2] = {0, 0};
  ASSERT_EQ(DbMembershipWalkStart(&w, &visible_, &hidden_, start), 0);
  EXPECT_EQ(DbMembershipWalkNext(&w, &visible_, &hidden_, nullptr, nullptr), 0);
  EXPECT_EQ(DbMembershipWalkNext(&w, &visible_, &hidden_, nullptr, nullptr), 0);
  EXPECT_EQ(DbMembershipWalkNext(&w, &visible_, &hidden_, nullptr, nullptr), 13000213);
}

}  // namespace
