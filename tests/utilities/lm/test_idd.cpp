/*
 * Tests pools of integer ids, which store used ids in chunks of 1024 held in a list of the list
 * manager. The fixture starts the module and makes one new pool per test, and its helpers read the
 * pool's internal record and chunk list. The tests cover loading and its status codes, the summary
 * and hint fields that speed up searches, and random searches compared with a std::set. The last
 * test runs without the fixture because it starts from the uninitialised state.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "utilities/lm/idd.h"
#include "utilities/lm/lm.h"

namespace idd_test {

class IdPools : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(IDD_Init(), 0);
    ASSERT_EQ(IDD_NewPool(&pool, ("pool" + std::to_string(counter++)).c_str()), 0);
  }
  void TearDown() override { EXPECT_EQ(IDD_Exit(), 0); }
  const IddPoolRec* record() {
    const IddPoolRec* r = nullptr;
    EXPECT_EQ(IDD_PoolRecord(pool, &r), 0);
    return r;
  }
  // First ids of the pool's chunks in list order.
  std::vector<int> chunks() {
    std::vector<int> firsts;
    void* data = nullptr;
    // The first seek takes step 0 and later ones 1, 2 and so on from the head; the first non-zero
    // status ends the walk.
    for (int st = LM_Seek(record()->chunkList, 0, LM_HEAD, LM_MOVE_NONE, &data, nullptr, nullptr, nullptr), k = 1;
         st == 0; st = LM_Seek(record()->chunkList, k++, LM_HEAD, LM_MOVE_NONE, &data, nullptr, nullptr, nullptr))
      firsts.push_back(static_cast<IddChunkRec*>(data)->first);
    return firsts;
  }
  int pool = 0;
  // Shared by the tests so that pool names differ within the process.
  static int counter;
};
int IdPools::counter = 0;

TEST_F(IdPools, LoadingIdsCountersAndChunks) {
  EXPECT_EQ(IDD_Load(pool, 1), 0);
  EXPECT_EQ(record()->lowest, 1);
  EXPECT_EQ(record()->highest, 1);
  EXPECT_EQ(IDD_Load(pool, 1), IDD_ID_IN_USE);
  EXPECT_EQ(record()->count, 1);
  EXPECT_EQ(IDD_Load(pool, 0), IDD_BAD_ID);
  EXPECT_EQ(IDD_Load(pool + 1000, 5), IDD_NO_POOL);
  // Chunks start at multiples of 1024 plus 1: (5000 - 1) / 1024 is 4, so this id goes to the chunk
  // starting at 4 * 1024 + 1 = 4097.
  EXPECT_EQ(IDD_Load(pool, 5000), 0);
  EXPECT_EQ(chunks(), (std::vector<int>{1, 4097}));
  // Falls in the chunk starting at 2049, which must be linked between the other two to keep the
  // list ascending.
  EXPECT_EQ(IDD_Load(pool, 3000), 0);
  EXPECT_EQ(chunks(), (std::vector<int>{1, 2049, 4097}));
  EXPECT_EQ(record()->count, 3);
  EXPECT_EQ(record()->highest, 5000);
  int other = 0;
  EXPECT_EQ(IDD_NewPool(&other, record()->name), IDD_POOL_FOUND);
  EXPECT_EQ(idd__SearchPoolName("no such pool", nullptr), IDD_ID_NOT_IN_POOL);
}

TEST_F(IdPools, FullWordsAndChunks) {
  for (int id = 1; id <= 32; ++id) ASSERT_EQ(IDD_Load(pool, id), 0);
  void* data = nullptr;
  ASSERT_EQ(LM_Seek(record()->chunkList, 0, LM_HEAD, LM_MOVE_NONE, &data, nullptr, nullptr, nullptr), 0);
  // Bit 0 of the summary marks the first word of 32 ids as full.
  EXPECT_EQ(static_cast<IddChunkRec*>(data)->summary, 1u);
  EXPECT_EQ(record()->lowHint, 1);
  for (int id = 33; id <= 1024; ++id) ASSERT_EQ(IDD_Load(pool, id), 0);
  EXPECT_EQ(record()->lowHint, -1);
  int found = 0;
  // With the single chunk full, the status says no free id exists in it, yet the output still
  // holds the first id after it.
  EXPECT_EQ(IDD_SeekId(pool, 0, IDD_SEEK_FREE, &found), IDD_NO_FREE_ID);
  EXPECT_EQ(found, 1025);
}

TEST_F(IdPools, SearchesAgainstASet) {
  std::set<int> used;
  std::mt19937 rng(9);
  for (int i = 0; i < 200000; ++i) {
    const int id = 1 + static_cast<int>(rng() % 300000);
    const int st = IDD_Load(pool, id);
    // insert().second is false for a repeated id, which the pool must refuse with IDD_ID_IN_USE.
    ASSERT_EQ(st, used.insert(id).second ? 0 : IDD_ID_IN_USE);
  }
  EXPECT_EQ(record()->count, static_cast<int>(used.size()));
  for (int probe = 0; probe < 2000; ++probe) {
    // Ranges from 0 to 309999, so probes also fall below the first id and beyond the last.
    const int b = static_cast<int>(rng() % 310000);
    int found = 0;
    // Next used id.
    auto next = used.upper_bound(b);
    // Searches exclude the start id: with 2 and 5 used, a forward search from 2 gives 5, not 2.
    const int st = IDD_SeekId(pool, b, 0, &found);
    if (next == used.end()) {
      EXPECT_NE(st, 0);
    } else {
      ASSERT_EQ(st, 0) << b;
      ASSERT_EQ(found, *next) << b;
    }
    // Previous used id.
    auto prev = used.lower_bound(b);
    const int stBack = IDD_SeekId(pool, b, IDD_SEEK_BACKWARDS, &found);
    if (prev == used.begin()) {
      EXPECT_NE(stBack, 0);
    } else {
      ASSERT_EQ(stBack, 0) << b;
      ASSERT_EQ(found, *std::prev(prev)) << b;
    }
    // Next free id.
    int freeId = b + 1;
    while (used.count(freeId)) ++freeId;
    const int stFree = IDD_SeekId(pool, b, IDD_SEEK_FREE, &found);
    // The status depends on whether the free id lies inside an existing chunk; the id must be
    // right in both cases.
    ASSERT_TRUE(stFree == 0 || stFree == IDD_NO_FREE_ID) << b;
    ASSERT_EQ(found, freeId) << b;
  }
}

TEST(IdPoolState, NotInitialisedAndRemoval) {
  EXPECT_EQ(IDD_Load(4, 1), IDD_NOT_INIT);
  ASSERT_EQ(IDD_Init(), 0);
  int a = 0, b = 0;
  ASSERT_EQ(IDD_NewPool(&a, "a"), 0);
  ASSERT_EQ(IDD_NewPool(&b, "b"), 0);
  int found = 0;
  EXPECT_EQ(idd__SearchPoolName("b", &found), IDD_POOL_FOUND);
  EXPECT_EQ(found, b);
  EXPECT_EQ(IDD_RemovePool(a), 0);
  EXPECT_EQ(IDD_Load(a, 1), IDD_NO_POOL);
  EXPECT_EQ(IDD_Load(b, 1), 0);
  // Pool b still exists and holds an id, and the exit succeeds all the same.
  EXPECT_EQ(IDD_Exit(), 0);
  EXPECT_EQ(LM_IsInit(), LM_NOT_INIT);  // the pools started the list manager and ended it
}

}  // namespace idd_test
