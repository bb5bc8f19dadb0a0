// Page cache memory with pages of an index (small) and of records (large) made side by side: each
// kind lies apart from the other, the pages of both keep every byte through sweeps, reads back,
// commits and reopen, and the newest pages of each kind stay in memory while older ones leave.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "platform/kdb/kdb_pagememory.h"
#include "platform/kdb/src/kdb_internal.h"
#include "tests/platform/kdb/test_kdb_bytes.h"
#include "tests/platform/kdb/test_kdb_fixture.h"
#include "tests/platform/kdb/test_kdb_pagemap.h"

namespace {

// A budget of two units of the page store's range (the least under which new pages stay).
constexpr std::int64_t kKindsBudget = std::int64_t{4} << 20;

// Random bytes for a page.
std::vector<char> kindsBytes(std::mt19937& rng, int bytes) {
  std::vector<char> v(static_cast<std::size_t>(bytes));
  kdbTestRandomBytes(rng, v.data(), v.size());
  return v;
}

bool kindsScratch(Database* db, CacheFile* cf) {
  int id = 0;
  if (cf->allocPage(&id, 100, 108, 999, 0) != kdfOk) return false;
  const bool scratch = kdbPageMemoryStats(db).scratch;
  (void)cf->deletePage(id);
  return scratch;
}

}  // namespace

TEST_F(KdbTest, RandomPagesOfBothKindsMatchAMapThroughSweepsCommitsAndReopen) {
  // Sizes of both kinds and across the line between them, of an index page and of record pages.
  const int sizes[] = {64, 4096, 4096, 4096, 12000, 16384, 16385, 40000, 131072, 131072, 300000};
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    CacheFile* cf = db->getWriteFile()->getCacheFile();
    ASSERT_EQ(kdbSetPageResidentBudget(db, kKindsBudget), kdfOk);
    if (!kindsScratch(db, cf)) GTEST_SKIP() << "no scratch file: pages stay resident";
    const std::int64_t sweeps0 = kdbPageMemoryStats(db).sweeps;
    std::map<int, std::vector<char>> want;
    std::map<int, char*> addr;
    auto anyId = [&] {
      auto it = want.begin();
      std::advance(it, static_cast<long>(rng() % want.size()));
      return it->first;
    };
    for (int op = 0; op < 900; ++op) {
      const unsigned r = rng() % 100;
      if (r < 35 || want.empty()) {
        const int bytes = sizes[rng() % (sizeof sizes / sizeof sizes[0])];
        int id = 0;
        ASSERT_EQ(cf->allocPage(&id, bytes, 108, 999, 0), kdfOk);
        char* a = nullptr;
        ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
        // A new page starts as zeros.
        for (int i = 0; i < bytes; i += 997) ASSERT_EQ(a[i], 0) << id;
        want[id] = kindsBytes(rng, bytes);
        std::memcpy(a, want[id].data(), want[id].size());
        addr[id] = a;
      } else if (r < 65) {
        // Read through the address handed out when the page was made.
        const int id = anyId();
        ASSERT_EQ(std::memcmp(addr[id], want[id].data(), want[id].size()), 0) << id;
      } else if (r < 82) {
        // Change a run of the page's bytes.
        const int id = anyId();
        std::vector<char>& w = want[id];
        const std::size_t from = rng() % w.size();
        const std::size_t len = 1 + rng() % (w.size() - from);
        char* a = nullptr;
        ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
        ASSERT_EQ(a, addr[id]);
        kdbTestRandomBytes(rng, w.data() + from, len);
        std::memcpy(a + from, w.data() + from, len);
      } else if (r < 92) {
        const int id = anyId();
        ASSERT_EQ(cf->deletePage(id), kdfOk);
        want.erase(id);
        addr.erase(id);
      } else if (r < 98) {
        kdbPageMemoryUse(db, 1 + static_cast<int>(rng() % 2000));
      } else {
        ASSERT_TRUE(db->commit().isOk());
      }
    }
    EXPECT_GT(kdbPageMemoryStats(db).sweeps, sweeps0);
    for (const auto& [id, w] : want) ASSERT_EQ(std::memcmp(addr[id], w.data(), w.size()), 0) << id;
    ASSERT_TRUE(db->commit().isOk());
    for (const auto& [id, w] : want) ASSERT_EQ(std::memcmp(addr[id], w.data(), w.size()), 0) << id;
    // Through new addresses after a reopen.
    reopen();
    cf = db->getWriteFile()->getCacheFile();
    ASSERT_EQ(kdbSetPageResidentBudget(db, kKindsBudget), kdfOk);
    for (const auto& [id, w] : want) {
      char* a = nullptr;
      ASSERT_EQ(cf->addrForRead(id, &a, 0), kdfOk);
      ASSERT_EQ(std::memcmp(a, w.data(), w.size()), 0) << id;
      kdbPageMemoryUse(db, 1);
    }
    for (const auto& [id, w] : want) ASSERT_EQ(cf->deletePage(id), kdfOk);
    ASSERT_TRUE(db->commit().isOk());
  }
}

TEST_F(KdbTest, PagesOfEachKindLieSideBySideAndTheNewestStayInMemory) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  ASSERT_EQ(kdbSetPageResidentBudget(db, kKindsBudget), kdfOk);
  if (!kindsScratch(db, cf)) GTEST_SKIP() << "no scratch file: pages stay resident";
  const long sys = ::sysconf(_SC_PAGESIZE);
  const int smallBytes = 4096, largeBytes = 131072;
  const int smallSpan = static_cast<int>((smallBytes + sys - 1) / sys * sys);
  // Index pages and record pages made in turn, over eight times the budget of record pages.
  const int n = 320;
  std::vector<int> small(n), large(n);
  std::vector<char*> smallAt(n), largeAt(n);
  std::vector<std::vector<char>> smallWant(n), largeWant(n);
  std::mt19937 rng(7);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(cf->allocPage(&small[i], smallBytes, 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(small[i], &smallAt[i]), kdfOk);
    smallWant[i] = kindsBytes(rng, smallBytes);
    std::memcpy(smallAt[i], smallWant[i].data(), smallBytes);
    ASSERT_EQ(cf->allocPage(&large[i], largeBytes, 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(large[i], &largeAt[i]), kdfOk);
    largeWant[i] = kindsBytes(rng, largeBytes);
    std::memcpy(largeAt[i], largeWant[i].data(), largeBytes);
    kdbPageMemoryUse(db, 64);
  }
  EXPECT_GT(kdbPageMemoryStats(db).sweeps, 0);
  // Each kind's pages follow one another: a step between two pages of a kind is the page itself,
  // but where a kind goes on in a unit of its own (at most once a unit's worth of its pages).
  int smallGaps = 0, largeGaps = 0;
  for (int i = 1; i < n; ++i) {
    smallGaps += smallAt[i] != smallAt[i - 1] + smallSpan;
    largeGaps += largeAt[i] != largeAt[i - 1] + largeBytes;
  }
  EXPECT_LE(smallGaps, 1);
  EXPECT_LE(largeGaps, n * largeBytes / (2 << 20) + 1);
  // The newest page of each kind is in memory; most older record pages are not.
  if (kdbTestPresentPages(smallAt[n - 1], 1) < 0) GTEST_SKIP() << "the page table cannot be read";
  EXPECT_EQ(kdbTestPresentPages(smallAt[n - 1], 1), 1);
  EXPECT_EQ(kdbTestPresentPages(largeAt[n - 1] + largeBytes - 1, 1), 1);
  int out = 0;
  for (int i = 0; i < n / 2; ++i) out += kdbTestPresentPages(largeAt[i], 1) == 0;
  EXPECT_GT(out, n / 4);
  // Every byte comes back, in an order other than that of the writes.
  for (int i = n - 1; i >= 0; --i) {
    EXPECT_EQ(std::memcmp(smallAt[i], smallWant[i].data(), smallBytes), 0) << i;
    EXPECT_EQ(std::memcmp(largeAt[i], largeWant[i].data(), largeBytes), 0) << i;
  }
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(cf->deletePage(small[i]), kdfOk);
    ASSERT_EQ(cf->deletePage(large[i]), kdfOk);
  }
  ASSERT_TRUE(db->commit().isOk());
}

TEST_F(KdbTest, ACommitWithoutAHelperSavesPagesChangedAfterTheyWentToTheScratchFile) {
  // Pages of both kinds, most of them read back from the scratch file at the commit (no helper
  // touches them), some changed through their addresses after they left memory, some deleted:
  // after a reopen every page holds the map's bytes.
  const int sizes[] = {64, 700, 4096, 4096, 4096, 4096, 8192, 16384, 20000, 131072};
  for (const unsigned seed : {11u, 12u, 13u, 14u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    kdbSetCommitHelper(0);
    CacheFile* cf = db->getWriteFile()->getCacheFile();
    ASSERT_EQ(kdbSetPageResidentBudget(db, kKindsBudget), kdfOk);
    if (!kindsScratch(db, cf)) {
      kdbSetCommitHelper(-1);
      GTEST_SKIP() << "no scratch file: pages stay resident";
    }
    std::map<int, std::vector<char>> want;
    std::map<int, char*> addr;
    std::int64_t made = 0;
    while (made < (std::int64_t{24} << 20)) {
      const int bytes = sizes[rng() % (sizeof sizes / sizeof sizes[0])];
      int id = 0;
      ASSERT_EQ(cf->allocPage(&id, bytes, 108, 999, 0), kdfOk);
      char* a = nullptr;
      ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
      want[id] = kindsBytes(rng, bytes);
      std::memcpy(a, want[id].data(), want[id].size());
      addr[id] = a;
      made += bytes;
      kdbPageMemoryUse(db, 1 + bytes / 4096);
    }
    EXPECT_GT(kdbPageMemoryStats(db).sweeps, 0);
    std::vector<int> ids;
    for (const auto& kv : want) ids.push_back(kv.first);
    for (std::size_t k = 0; k < ids.size() / 8; ++k) {
      const int id = ids[rng() % ids.size()];
      if (!want.count(id)) continue;
      if (rng() % 4 == 0) {
        ASSERT_EQ(cf->deletePage(id), kdfOk);
        want.erase(id);
        addr.erase(id);
        continue;
      }
      std::vector<char>& w = want[id];
      const std::size_t from = rng() % w.size();
      const std::size_t len = 1 + rng() % (w.size() - from);
      char* a = nullptr;
      ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
      kdbTestRandomBytes(rng, w.data() + from, len);
      std::memcpy(a + from, w.data() + from, len);
    }
    ASSERT_TRUE(db->commit().isOk());
    kdbSetCommitHelper(-1);
    reopen();
    cf = db->getWriteFile()->getCacheFile();
    for (const auto& [id, w] : want) {
      char* a = nullptr;
      ASSERT_EQ(cf->addrForRead(id, &a, 0), kdfOk) << id;
      ASSERT_EQ(std::memcmp(a, w.data(), w.size()), 0) << id;
    }
    for (const auto& [id, w] : want) ASSERT_EQ(cf->deletePage(id), kdfOk);
    ASSERT_TRUE(db->commit().isOk());
  }
}
