// How often the page cache looks at the process's resident memory: under a budget alone, while no
// page left memory, by the bytes of the pages handed out rather than by the uses of addresses; once
// a sweep took pages out, by the uses again.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/kdb/kdb_pagememory.h"
#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {

constexpr int kLooksPage = 131072;

void looksFill(char* a, int page) {
  for (int i = 0; i < kLooksPage; i += 1024) std::snprintf(a + i, 16, "q%d@%d", page, i);
}

bool looksHolds(const char* a, int page) {
  char want[16];
  for (int i = 0; i < kLooksPage; i += 1024) {
    std::snprintf(want, sizeof want, "q%d@%d", page, i);
    if (std::strcmp(a + i, want) != 0) return false;
  }
  return true;
}

}  // namespace

TEST_F(KdbTest, UsesOfPagesInMemoryLookAtTheProcessByThePagesHandedOut) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  ASSERT_EQ(kdbSetPageResidentBudget(db, 64LL << 20), kdfOk);
  std::vector<int> ids;
  std::vector<char*> addr;
  auto make = [&](int count) {
    for (int i = 0; i < count; ++i) {
      int id = 0;
      char* a = nullptr;
      ASSERT_EQ(cf->allocPage(&id, kLooksPage, 108, 999, 0), kdfOk);
      ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
      looksFill(a, static_cast<int>(ids.size()));
      ids.push_back(id);
      addr.push_back(a);
    }
  };
  make(8);
  if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  // A million uses of the addresses of 1 MB of pages: no look.
  const std::int64_t looks = kdbPageMemoryStats(db).looks;
  for (int k = 0; k < 4096; ++k) kdbPageMemoryUse(db, 256);
  EXPECT_EQ(kdbPageMemoryStats(db).looks, looks);
  // 32 MB of pages handed out: a look for each 8 MB of them, give or take one, with the uses.
  make(256);
  for (int k = 0; k < 64; ++k) kdbPageMemoryUse(db, 256);
  const std::int64_t made = kdbPageMemoryStats(db).looks - looks;
  EXPECT_GE(made, 3);
  EXPECT_LE(made, 6);
  EXPECT_EQ(kdbPageMemoryStats(db).sweeps, 0);
  // A lowered budget takes pages out: from then on the uses look as their rate asks, at least
  // every 1024 uses.
  ASSERT_EQ(kdbSetPageResidentBudget(db, 1 << 20), kdfOk);
  EXPECT_GE(kdbPageMemoryStats(db).sweeps, 1);
  const std::int64_t swept = kdbPageMemoryStats(db).looks;
  for (int k = 0; k < 40; ++k) kdbPageMemoryUse(db, 256);
  EXPECT_GE(kdbPageMemoryStats(db).looks - swept, 10);
  for (std::size_t i = 0; i < addr.size(); ++i) EXPECT_TRUE(looksHolds(addr[i], static_cast<int>(i))) << i;
}

TEST_F(KdbTest, UsesUnderAResidentTargetLookAsTheyAsk) {
  // With a target the budget follows the rest of the process: uses look at least every 1024.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  ASSERT_EQ(kdbSetPageResidentBudget(db, 1 << 20), kdfOk);
  ASSERT_EQ(kdbSetPageResidentTarget(db, 512LL << 20), kdfOk);
  int id = 0;
  char* a = nullptr;
  ASSERT_EQ(cf->allocPage(&id, kLooksPage, 108, 999, 0), kdfOk);
  ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
  looksFill(a, 0);
  if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  const std::int64_t looks = kdbPageMemoryStats(db).looks;
  for (int k = 0; k < 40; ++k) kdbPageMemoryUse(db, 256);
  EXPECT_GE(kdbPageMemoryStats(db).looks - looks, 10);
  EXPECT_TRUE(looksHolds(a, 0));
}
