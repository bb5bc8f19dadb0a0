// Merged walk over visible and hidden members.
#include "db/fem/util/dbmemberwalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "db/util/btree/bTree.h"
#include "db/util/dbrel.h"

namespace {

using Member = std::pair<int32_t, int32_t>;  // (group, entity)

// Holds one index for visible and one for hidden members, both keyed by (group, entity), and walks
// them as a single sequence. Tests fill them with add() and compare what walk() collects with the
// expected entries; the data value tells which index an entry came from.
class MemberWalkTest : public ::testing::Test {
 protected:
  // The memory store is installed before the indexes that use it are set up. The sizes 8 and 4
  // match the two 32-bit key parts and the 32-bit data that add() passes.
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
    // Asking again after the end must give the end status again, not restart the walk.
    EXPECT_EQ(DbMembershipWalkNext(&w, &visible_, &hidden_, key, &data), 13000213);
    return out;
  }
  BTreeIndex visible_;
  BTreeIndex hidden_;
};

// Starting at (2, 0) skips (1, 10) and runs on into group 3. Key (2, 9) is in both indexes and is
// delivered twice, 102 from the visible one before 201 from the hidden one.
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
  // Strictly less holds because no key is in both indexes: the hidden entries are in group 7 and
  // the visible ones in group 8.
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
  // Each call still moves on by one entry without outputs: two members, then the end.
  EXPECT_EQ(DbMembershipWalkNext(&w, &visible_, &hidden_, nullptr, nullptr), 0);
  EXPECT_EQ(DbMembershipWalkNext(&w, &visible_, &hidden_, nullptr, nullptr), 0);
  EXPECT_EQ(DbMembershipWalkNext(&w, &visible_, &hidden_, nullptr, nullptr), 13000213);
}

// Taking a group's members many at a time gives each member of the group once, in key order, over
// seeded groups of visible and hidden members (some of thousands, across many pages; some with
// hidden members beside the visible ones, some with none; the same entity in both now and then).
TEST_F(MemberWalkTest, TakingManyAtATimeGivesTheGroupsMembersInOrder) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    std::map<int32_t, std::vector<int32_t>> members;  // by group
    for (int32_t group = 1; group <= 6; ++group) {
      // Groups 3 and 6 stay empty, so a take must also cope with a group that has no members
      // between groups that may have some.
      const int count = group % 3 == 0 ? 0 : static_cast<int>(rng() % 3000);
      const unsigned hiddenShare = group == 2 ? 0 : rng() % 4;  // in quarters
      std::vector<int32_t> ids;
      // Keeps about one number in three, giving ascending ids with gaps.
      for (int32_t e = 1; static_cast<int>(ids.size()) < count; ++e)
        if (rng() % 3 == 0) ids.push_back(e);
      for (const int32_t e : ids) {
        // A share of 0 hides nothing and a share of 3 hides about three in four.
        const bool hidden = rng() % 4 < hiddenShare;
        add(hidden ? &hidden_ : &visible_, group, e, e);
        members[group].push_back(e);
        // Now and then a visible member is added to the hidden index too. It is then expected
        // twice, as the walk does not merge equal keys into one.
        if (!hidden && hiddenShare > 0 && rng() % 50 == 0) {
          add(&hidden_, group, e, -e);
          members[group].push_back(e);
        }
      }
      std::sort(members[group].begin(), members[group].end());
    }
    // Groups 0 and 7 were never filled. A walk started at group 0 stands before group 1's members,
    // and the take must not hand those out.
    for (int32_t group = 0; group <= 7; ++group) {
      for (const int max : {1, 7, 256, 5000}) {
        DbMembershipWalk w{};
        const int32_t start[2] = {group, 0};
        ASSERT_EQ(DbMembershipWalkStart(&w, &visible_, &hidden_, start), 0);
        std::vector<int32_t> got, room(static_cast<std::size_t>(max));
        int st = 0;
        while (st == 0) {
          // The preset -1 fails the range check below if the call leaves the count unset.
          int taken = -1;
          st = DbMembershipWalkTake(&w, &visible_, &hidden_, group, room.data(), max, &taken);
          ASSERT_TRUE(st == 0 || st == 13000213) << st;
          // Status 0 promises a full batch. The end status may come with a full, partial or empty
          // one, so those members are appended as well before the loop stops.
          ASSERT_TRUE(st == 0 ? taken == max : taken >= 0 && taken <= max) << taken;
          got.insert(got.end(), room.begin(), room.begin() + taken);
        }
        EXPECT_EQ(got, members[group]) << "seed " << seed << " group " << group << " max " << max;
      }
    }
    // Empties both indexes, because the next seed uses the same group numbers again.
    bTreeClear(&visible_);
    bTreeClear(&hidden_);
  }
}

}  // namespace
