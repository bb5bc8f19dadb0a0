// Page cache memory: pages beyond the resident budget leave the process's memory while their
// addresses and bytes stay valid; they are saved at commit and restored by rollback.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/kdb/kdb_pagememory.h"
#include "tests/platform/kdb/test_kdb_bytes.h"
#include "tests/platform/kdb/test_kdb_fixture.h"
#include "tests/platform/kdb/test_kdb_pagemap.h"

namespace {

constexpr int kPageStorePage = 131072;

// Resident bytes of this process (0 when unknown).
long long pageStoreRss() {
  long long size = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%lld %lld", &size, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * ::sysconf(_SC_PAGESIZE);
}

void pageStoreFill(char* a, int page, int bytes) {
  for (int i = 0; i < bytes; i += 512) std::snprintf(a + i, 16, "p%d@%d", page, i);
}

bool pageStoreHolds(const char* a, int page, int bytes) {
  char want[16];
  for (int i = 0; i < bytes; i += 512) {
    std::snprintf(want, sizeof want, "p%d@%d", page, i);
    if (std::strcmp(a + i, want) != 0) return false;
  }
  return true;
}

// Resident bytes of file pages of this process (0 when unknown).
long long pageStoreFileRss() {
  long long size = 0, resident = 0, shared = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%lld %lld %lld", &size, &resident, &shared) != 3) shared = 0;
  std::fclose(f);
  return shared * ::sysconf(_SC_PAGESIZE);
}

// Pages of kPageStorePage bytes for every address slot, made one after another, page i filled as
// pageStoreFill gives it; after each, `uses` uses of page addresses are told to the store (if any).
template <class Db>
void pageStoreMakeFilled(Db* db, CacheFile* cf, std::vector<char*>& addr, int uses = 0) {
  for (std::size_t i = 0; i < addr.size(); ++i) {
    int id = 0;
    ASSERT_EQ(cf->allocPage(&id, kPageStorePage, 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(id, &addr[i]), kdfOk);
    pageStoreFill(addr[i], static_cast<int>(i), kPageStorePage);
    if (uses > 0) kdbPageMemoryUse(db, uses);
  }
}

// Under a budget of 1 MB and a resident target 48 MB above the process's resident bytes, 128 pages
// of kPageStorePage bytes (16 MB) made one after another, page i filled as pageStoreFill gives it.
template <class Db>
void pageStoreMakeUnderTarget(Db* db, CacheFile* cf, std::vector<char*>& addr) {
  ASSERT_EQ(kdbSetPageResidentBudget(db, 1 << 20), kdfOk);
  ASSERT_EQ(kdbSetPageResidentTarget(db, pageStoreRss() + (48LL << 20)), kdfOk);
  addr.assign(128, nullptr);
  pageStoreMakeFilled(db, cf, addr);
}

// Memory of the rest of the process: `bytes` bytes, each system page written (pageStoreOtherHolds
// checks the last one).
std::vector<char> pageStoreOtherMemory(std::size_t bytes) {
  std::vector<char> other(bytes);
  for (std::size_t i = 0; i < bytes; i += 4096) other[i] = static_cast<char>(i >> 12);
  return other;
}

bool pageStoreOtherHolds(const std::vector<char>& other) {
  return other[other.size() - 4096] == static_cast<char>((other.size() - 4096) >> 12);
}

// Bytes of the system pages of those pages that are in memory.
long long pageStorePresentBytes(const std::vector<char*>& addr) {
  long long pages = 0;
  for (const char* a : addr) pages += kdbTestPresentPages(a, kPageStorePage);
  return pages * ::sysconf(_SC_PAGESIZE);
}

}  // namespace

TEST_F(KdbTest, PagesBeyondTheBudgetLeaveMemoryAndKeepAddressAndBytes) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  ASSERT_EQ(kdbSetPageResidentBudget(db, 1 << 20), kdfOk);
  const int n = 256;  // 32 MB of pages
  std::vector<int> ids(n);
  std::vector<char*> addr(n);
  const long long rss0 = pageStoreRss();
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(cf->allocPage(&ids[i], kPageStorePage, 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(ids[i], &addr[i]), kdfOk);
    pageStoreFill(addr[i], i, kPageStorePage);
  }
  KdfMemoryStats s = kdbPageMemoryStats(db);
  if (!s.scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  EXPECT_EQ(s.budgetBytes, 1 << 20);
  EXPECT_LE(s.residentBytes, (1 << 20) + kPageStorePage);
  EXPECT_GE(s.sweeps, n / 9);
  EXPECT_EQ(s.pageBytes, static_cast<long long>(n) * kPageStorePage);
  EXPECT_LT(pageStoreRss() - rss0, 16LL << 20);

  // Addresses handed out before a sweep still read the bytes written through them.
  char* again = nullptr;
  ASSERT_EQ(cf->addrForRead(ids[3], &again, 0), kdfOk);
  EXPECT_EQ(again, addr[3]);
  for (int i = 0; i < n; ++i) EXPECT_TRUE(pageStoreHolds(addr[i], i, kPageStorePage)) << i;

  // Those reads brought the pages back into memory: the look that follows enough noted uses of
  // old addresses takes them out again, and so does a budget of pages handed out.
  long long rssRead = pageStoreRss();
  long long sweeps = kdbPageMemoryStats(db).sweeps;
  kdbPageMemoryUse(db, 4096);
  EXPECT_EQ(kdbPageMemoryStats(db).sweeps, sweeps + 1);
  EXPECT_LT(pageStoreRss(), rssRead - (16LL << 20));
  for (int i = 0; i < n; ++i) EXPECT_TRUE(pageStoreHolds(addr[i], i, kPageStorePage)) << i;
  rssRead = pageStoreRss();
  sweeps = kdbPageMemoryStats(db).sweeps;
  for (int i = 0; i < 9; ++i) {
    int id = 0;
    ASSERT_EQ(cf->allocPage(&id, kPageStorePage, 108, 999, 0), kdfOk);
  }
  EXPECT_GT(kdbPageMemoryStats(db).sweeps, sweeps);
  EXPECT_LT(pageStoreRss(), rssRead - (16LL << 20));

  // Pages changed before a sweep are saved by the commit.
  ASSERT_TRUE(db->commit().isOk());
  reopen();
  cf = db->getWriteFile()->getCacheFile();
  ASSERT_EQ(kdbSetPageResidentBudget(db, 1 << 20), kdfOk);
  for (int i = 0; i < n; ++i) {
    char* r = nullptr;
    ASSERT_EQ(cf->addrForRead(ids[i], &r, 0), kdfOk);
    EXPECT_TRUE(pageStoreHolds(r, i, kPageStorePage)) << i;
  }
  EXPECT_LE(kdbPageMemoryStats(db).residentBytes, (1 << 20) + kPageStorePage);
}

TEST_F(KdbTest, RollbackRestoresSweptPagesAtTheirAddresses) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  const int n = 32;
  std::vector<int> ids(n);
  std::vector<char*> addr(n);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(cf->allocPage(&ids[i], kPageStorePage, 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(ids[i], &addr[i]), kdfOk);
    pageStoreFill(addr[i], i, kPageStorePage);
  }
  ASSERT_TRUE(db->commit().isOk());
  ASSERT_EQ(kdbSetPageResidentBudget(db, 2 * kPageStorePage), kdfOk);
  // Changes after the commit, swept out of memory as they go; one page more that the rollback
  // forgets.
  for (int i = 0; i < n; ++i) {
    char* w = nullptr;
    ASSERT_EQ(cf->addrForWrite(ids[i], &w), kdfOk);
    ASSERT_EQ(w, addr[i]);
    pageStoreFill(w, i + 1000, kPageStorePage);
  }
  int fresh = 0;
  ASSERT_EQ(cf->allocPage(&fresh, kPageStorePage, 108, 999, 0), kdfOk);
  if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  EXPECT_GE(kdbPageMemoryStats(db).sweeps, n / 3);
  ASSERT_TRUE(db->rollback().isOk());
  for (int i = 0; i < n; ++i) {
    char* r = nullptr;
    ASSERT_EQ(cf->addrForRead(ids[i], &r, 0), kdfOk);
    EXPECT_EQ(r, addr[i]);
    EXPECT_TRUE(pageStoreHolds(r, i, kPageStorePage)) << i;
  }
  char* r = nullptr;
  EXPECT_EQ(cf->addrForRead(fresh, &r, 0), kdfNoSuchPage);
  EXPECT_EQ(kdbPageMemoryStats(db).pageBytes, static_cast<long long>(n) * kPageStorePage);
}

TEST_F(KdbTest, DeletedPagesGiveBackTheirMemoryAndNewPagesStartEmpty) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  std::vector<int> ids(8);
  for (int i = 0; i < 8; ++i) {
    char* a = nullptr;
    ASSERT_EQ(cf->allocPage(&ids[i], kPageStorePage, 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(ids[i], &a), kdfOk);
    std::memset(a, 0x5a, kPageStorePage);
  }
  const KdfMemoryStats before = kdbPageMemoryStats(db);
  EXPECT_EQ(before.pageBytes, 8LL * kPageStorePage);
  for (int i = 0; i < 8; i += 2) ASSERT_EQ(cf->deletePage(ids[i]), kdfOk);
  const KdfMemoryStats after = kdbPageMemoryStats(db);
  EXPECT_EQ(after.pageBytes, 4LL * kPageStorePage);
  EXPECT_EQ(after.residentBytes, before.residentBytes - 4LL * kPageStorePage);
  // Sizes not a multiple of the system page, and the buffers of deleted pages used again.
  for (int bytes : {kPageStorePage, 100, kPageStorePage + 1, 4096}) {
    int id = 0;
    char* a = nullptr;
    ASSERT_EQ(cf->allocPage(&id, bytes, 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForRead(id, &a, 0), kdfOk);
    std::vector<char> zeros(static_cast<size_t>(bytes), 0);
    EXPECT_EQ(std::memcmp(a, zeros.data(), zeros.size()), 0) << bytes;
  }
  db->close();
  EXPECT_EQ(kdbPageMemoryStats(db).pageBytes, 0);
}

TEST_F(KdbTest, ResidentFilePagesStayWithinTheBudgetWhilePagesAreReadAndSaved) {
  // Pages saved and read again after a sweep: each address handed out again is read through in
  // full (as a commit or a walk of the records does). The page store's resident file pages never
  // grow by more than its budget.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  constexpr long long kBudget = 8LL << 20;
  ASSERT_EQ(kdbSetPageResidentBudget(db, kBudget), kdfOk);
  const int n = 384;  // 48 MB of pages
  std::vector<int> ids(n);
  long long peak = 0;
  const long long base = pageStoreFileRss();
  for (int i = 0; i < n; ++i) {
    char* a = nullptr;
    ASSERT_EQ(cf->allocPage(&ids[i], kPageStorePage, 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(ids[i], &a), kdfOk);
    pageStoreFill(a, i, kPageStorePage);
    const long long grown = pageStoreFileRss() - base;
    if (grown > peak) peak = grown;
  }
  if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  EXPECT_LE(peak, kBudget);
  ASSERT_TRUE(db->commit().isOk());
  EXPECT_LE(pageStoreFileRss() - base, kBudget);

  // The same pages read again through their addresses, twice over.
  peak = 0;
  long long sum = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < n; ++i) {
      char* r = nullptr;
      ASSERT_EQ(cf->addrForRead(ids[i], &r, 0), kdfOk);
      for (int k = 0; k < kPageStorePage; k += 512) sum += r[k];
      const long long grown = pageStoreFileRss() - base;
      if (grown > peak) peak = grown;
    }
  EXPECT_NE(sum, 0);
  EXPECT_LE(peak, kBudget);
  for (int i = 0; i < n; i += 37) {
    char* r = nullptr;
    ASSERT_EQ(cf->addrForRead(ids[i], &r, 0), kdfOk);
    EXPECT_TRUE(pageStoreHolds(r, i, kPageStorePage)) << i;
  }
}

TEST_F(KdbTest, RandomReadsAndWritesOverFourTimesTheBudgetKeepEveryValue) {
  // Values written and read at random places of 32 MB of pages through their addresses (one use
  // noted per access, as the record heap does), beside a map of what was written; reads compare
  // with the map as they go. A read may map neighbouring pages of the scratch file as well: once
  // the looks have seen the rate at which the uses map pages, the resident file pages stay within
  // the budget.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  constexpr long long kBudget = 8LL << 20;
  constexpr int kBytes = 16384;
  constexpr int kSlots = kBytes / 8;
  const int n = 2048;
  ASSERT_EQ(kdbSetPageResidentBudget(db, kBudget), kdfOk);
  const long long base = pageStoreFileRss();
  std::vector<int> ids(n);
  std::vector<char*> addr(n);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(cf->allocPage(&ids[i], kBytes, 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(ids[i], &addr[i]), kdfOk);
  }
  if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  std::map<std::pair<int, int>, std::uint64_t> want;
  std::mt19937_64 rng(18);
  long long peak = 0;
  int wrong = 0;
  for (int op = 0; op < 40000; ++op) {
    const int page = static_cast<int>(rng() % n);
    const int slot = static_cast<int>(rng() % kSlots);
    char* at = addr[page] + slot * 8;
    if (rng() % 2) {
      const std::uint64_t v = rng() | 1;
      std::memcpy(at, &v, sizeof v);
      want[{page, slot}] = v;
    } else {
      std::uint64_t got = 0;
      std::memcpy(&got, at, sizeof got);
      auto it = want.find({page, slot});
      if (got != (it == want.end() ? 0 : it->second)) ++wrong;
    }
    kdbPageMemoryUse(db, 1);
    if (op >= 4096 && op % 256 == 0) peak = std::max(peak, pageStoreFileRss() - base);
  }
  EXPECT_EQ(wrong, 0);
  const KdfMemoryStats s = kdbPageMemoryStats(db);
  EXPECT_GT(s.sweeps, 20);
  EXPECT_LE(peak, kBudget);
  EXPECT_LE(s.residentBytes, kBudget);

  ASSERT_TRUE(db->commit().isOk());
  reopen();
  cf = db->getWriteFile()->getCacheFile();
  ASSERT_EQ(kdbSetPageResidentBudget(db, kBudget), kdfOk);
  wrong = 0;
  std::vector<bool> seen(n, false);
  for (const auto& [where, v] : want) {
    char* a = nullptr;
    ASSERT_EQ(cf->addrForRead(ids[where.first], &a, 0), kdfOk);
    std::uint64_t got = 0;
    std::memcpy(&got, a + where.second * 8, sizeof got);
    if (got != v) ++wrong;
    seen[where.first] = true;
  }
  EXPECT_EQ(wrong, 0);
  // Pages never written read as zeros.
  for (int i = 0; i < n; ++i) {
    if (seen[i]) continue;
    char* a = nullptr;
    ASSERT_EQ(cf->addrForRead(ids[i], &a, 0), kdfOk);
    std::vector<char> zeros(kBytes, 0);
    EXPECT_EQ(std::memcmp(a, zeros.data(), kBytes), 0) << i;
  }
}

TEST_F(KdbTest, HotPagesStayInMemoryThroughSweepsWhileColdPagesLeave) {
  // One megabyte of pages read again and again while 30 MB of other pages are read once each:
  // the sweeps take out the pages read once and leave the pages in use, which a look at the page
  // table right after each sweep finds in memory.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  constexpr long long kBudget = 8LL << 20;
  const int hot = 8, cold = 240;
  std::vector<char*> addr(hot + cold);
  for (int i = 0; i < hot + cold; ++i) {
    int id = 0;
    ASSERT_EQ(cf->allocPage(&id, kPageStorePage, 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(id, &addr[i]), kdfOk);
    pageStoreFill(addr[i], i, kPageStorePage);
  }
  ASSERT_EQ(kdbSetPageResidentBudget(db, kBudget), kdfOk);
  if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  if (kdbTestPresentPages(addr[0], kPageStorePage) < 0) GTEST_SKIP() << "no page table to look at";
  const long sys = ::sysconf(_SC_PAGESIZE);
  const long long hotPages = hot * (kPageStorePage / sys);
  int sweeps = 0, hotKept = 0;
  long long coldLeft = 0, sum = 0;
  for (int round = 0; round < 3; ++round)
    for (int c = hot; c < hot + cold; ++c) {
      for (int k = 0; k < kPageStorePage; k += 512) sum += addr[c][k];
      for (int h = 0; h < hot; ++h)
        for (int k = 0; k < kPageStorePage; k += 512) sum += addr[h][k];
      const long long before = kdbPageMemoryStats(db).sweeps;
      kdbPageMemoryUse(db, static_cast<int>((hot + 1) * kPageStorePage / sys));
      if (kdbPageMemoryStats(db).sweeps == before) continue;
      ++sweeps;
      long long present = 0;
      for (int h = 0; h < hot; ++h) present += kdbTestPresentPages(addr[h], kPageStorePage);
      if (present == hotPages) ++hotKept;
      // Cold pages read more than the budget ago are out of memory.
      const int from = c - static_cast<int>(kBudget / kPageStorePage);
      for (int o = hot; o < from; ++o) coldLeft += kdbTestPresentPages(addr[o], kPageStorePage);
    }
  EXPECT_NE(sum, 0);
  EXPECT_GT(sweeps, 30);
  EXPECT_GE(hotKept, sweeps * 3 / 4) << "sweeps " << sweeps;
  EXPECT_EQ(coldLeft, 0);
  for (int i = 0; i < hot + cold; i += 7) EXPECT_TRUE(pageStoreHolds(addr[i], i, kPageStorePage)) << i;
}

TEST_F(KdbTest, LoweredBudgetTakesPagesOutAtOnceAndKeepsTheirBytes) {
  // 16 MB of pages written within the default budget stay in memory; a budget lowered to 2 MB
  // takes them out before it returns, and every byte reads back afterwards.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  const int n = 128;
  std::vector<char*> addr(n);
  ASSERT_NO_FATAL_FAILURE(pageStoreMakeFilled(db, cf, addr));
  if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  auto present = [&] {
    long long pages = 0;
    for (char* a : addr) pages += kdbTestPresentPages(a, kPageStorePage);
    return pages;
  };
  if (kdbTestPresentPages(addr[0], kPageStorePage) < 0) GTEST_SKIP() << "no page table to look at";
  const long long sys = ::sysconf(_SC_PAGESIZE);
  EXPECT_GT(present() * sys, 12LL << 20);
  for (long long budget : {8LL << 20, 2LL << 20, 256LL << 10}) {
    ASSERT_EQ(kdbSetPageResidentBudget(db, budget), kdfOk);
    EXPECT_LE(present() * sys, budget) << budget;
    EXPECT_LE(kdbPageMemoryStats(db).residentBytes, budget) << budget;
  }
  for (int i = 0; i < n; ++i) EXPECT_TRUE(pageStoreHolds(addr[i], i, kPageStorePage)) << i;
}

TEST_F(KdbTest, ResidentTargetKeepsPagesInMemoryUntilTheRestOfTheProcessTakesTheRoom) {
  // Under a budget of 1 MB and a target 48 MB above the process's resident bytes, 16 MB of pages
  // stay in memory without a sweep. Once 40 MB of other memory is in use, the next look sweeps
  // the pages down to the room left (8 MB, of which a sweep keeps half) and every byte reads back;
  // without the target, the budget alone holds.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  std::vector<char*> addr;
  ASSERT_NO_FATAL_FAILURE(pageStoreMakeUnderTarget(db, cf, addr));
  const int n = static_cast<int>(addr.size());
  if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  if (kdbTestPresentPages(addr[0], kPageStorePage) < 0) GTEST_SKIP() << "no page table to look at";
  auto present = [&] { return pageStorePresentBytes(addr); };
  EXPECT_EQ(kdbPageMemoryStats(db).sweeps, 0);
  EXPECT_EQ(present(), static_cast<long long>(n) * kPageStorePage);

  const std::vector<char> other = pageStoreOtherMemory(std::size_t{40} << 20);
  kdbPageMemoryUse(db, 4096);
  EXPECT_GE(kdbPageMemoryStats(db).sweeps, 1);
  EXPECT_LE(present(), 8LL << 20);
  for (int i = 0; i < n; ++i) EXPECT_TRUE(pageStoreHolds(addr[i], i, kPageStorePage)) << i;

  // The pages read back are in memory again; with the target gone the budget takes them out.
  EXPECT_GT(present(), 12LL << 20);
  ASSERT_EQ(kdbSetPageResidentTarget(db, 0), kdfOk);
  EXPECT_LE(present(), 1LL << 20);
  for (int i = 0; i < n; ++i) EXPECT_TRUE(pageStoreHolds(addr[i], i, kPageStorePage)) << i;
  EXPECT_TRUE(pageStoreOtherHolds(other));
}

TEST_F(KdbTest, RoomTheRestOfTheProcessGivesBackUnderATargetIsSeenOnceItsPagesComeBack) {
  // Under a budget of 1 MB and a target 48 MB above the process's resident bytes, 64 MB of other
  // memory in use leaves the pages the budget alone. Once that memory is given back (no fault
  // tells of it), the pages read back through their addresses stay in memory below the target,
  // and every byte holds.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  ASSERT_EQ(kdbSetPageResidentBudget(db, 1 << 20), kdfOk);
  ASSERT_EQ(kdbSetPageResidentTarget(db, pageStoreRss() + (48LL << 20)), kdfOk);
  std::vector<char> other = pageStoreOtherMemory(std::size_t{64} << 20);
  const int n = 128;
  std::vector<char*> addr(n);
  ASSERT_NO_FATAL_FAILURE(pageStoreMakeFilled(db, cf, addr, 32));
  if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  if (kdbTestPresentPages(addr[0], kPageStorePage) < 0) GTEST_SKIP() << "no page table to look at";
  auto present = [&] { return pageStorePresentBytes(addr); };
  kdbPageMemoryUse(db, 4096);
  EXPECT_GE(kdbPageMemoryStats(db).sweeps, 1);
  EXPECT_LE(present(), 4LL << 20);
  EXPECT_TRUE(pageStoreOtherHolds(other));
  std::vector<char>().swap(other);
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(pageStoreHolds(addr[i], i, kPageStorePage)) << i;
    kdbPageMemoryUse(db, 32);
  }
  kdbPageMemoryUse(db, 4096);
  EXPECT_GT(present(), 12LL << 20);
  for (int i = 0; i < n; ++i) EXPECT_TRUE(pageStoreHolds(addr[i], i, kPageStorePage)) << i;
  ASSERT_EQ(kdbSetPageResidentTarget(db, 0), kdfOk);
}

TEST_F(KdbTest, PagesMadeAfterSmallPagesWereDeletedStartEmpty) {
  // Small pages written, deleted and made again, a few rounds over: the buffers of deleted pages
  // serve the new ones, which read as zeros and keep what is written to them.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  for (int round = 0; round < 3; ++round) {
    for (int bytes : {4096, 100, 16384, 20000}) {
      std::vector<int> ids(96);
      for (int i = 0; i < 96; ++i) {
        char* a = nullptr;
        ASSERT_EQ(cf->allocPage(&ids[i], bytes, 108, 999, 0), kdfOk);
        ASSERT_EQ(cf->addrForWrite(ids[i], &a), kdfOk);
        const std::vector<char> zeros(static_cast<size_t>(bytes), 0);
        EXPECT_EQ(std::memcmp(a, zeros.data(), zeros.size()), 0) << round << " " << bytes << " " << i;
        std::memset(a, 0x5a + i, static_cast<size_t>(bytes));
      }
      for (int i = 0; i < 96; i += 2) ASSERT_EQ(cf->deletePage(ids[i]), kdfOk);
      for (int i = 1; i < 96; i += 2) {
        char* a = nullptr;
        ASSERT_EQ(cf->addrForRead(ids[i], &a, 0), kdfOk);
        EXPECT_EQ(a[0], static_cast<char>(0x5a + i));
        EXPECT_EQ(a[bytes - 1], static_cast<char>(0x5a + i));
        ASSERT_EQ(cf->deletePage(ids[i]), kdfOk);
      }
    }
  }
  EXPECT_EQ(kdbPageMemoryStats(db).pageBytes, 0);
}

TEST_F(KdbTest, PagesMadeWhileOthersLeaveMemoryStartEmptyAndKeepTheirBytes) {
  // Under budgets below and above two units of the range, many pages are made and filled while the
  // sweeps take older ones out: the memory that leaves serves the pages made later, which read as
  // zeros when made, and every page keeps its own bytes.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  for (long long budget : {1LL << 20, 4LL << 20}) {
    for (int bytes : {100, 4096, 40000, 131072}) {
      SCOPED_TRACE(testing::Message() << budget << " " << bytes);
      ASSERT_EQ(kdbSetPageResidentBudget(db, budget), kdfOk);
      const int n = static_cast<int>((12LL << 20) / std::max(bytes, 4096)) + 1;
      std::vector<int> ids(static_cast<std::size_t>(n));
      std::vector<char*> addr(static_cast<std::size_t>(n));
      const std::vector<char> zeros(static_cast<std::size_t>(bytes), 0);
      int dirty = 0;
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(cf->allocPage(&ids[i], bytes, 108, 999, 0), kdfOk);
        ASSERT_EQ(cf->addrForWrite(ids[i], &addr[i]), kdfOk);
        if (std::memcmp(addr[i], zeros.data(), zeros.size()) != 0) ++dirty;
        pageStoreFill(addr[i], i, bytes);
      }
      EXPECT_EQ(dirty, 0);
      if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
      EXPECT_GT(kdbPageMemoryStats(db).sweeps, 0);
      int wrong = 0;
      for (int i = n - 1; i >= 0; --i) wrong += pageStoreHolds(addr[i], i, bytes) ? 0 : 1;
      EXPECT_EQ(wrong, 0);
      for (int id : ids) ASSERT_EQ(cf->deletePage(id), kdfOk);
    }
  }
}

TEST_F(KdbTest, MarkedPagesStayThroughSweepsWhileUnmarkedPagesLeave) {
  // System pages drawn at random among 32 pages are read and marked again and again while 64 other
  // pages are read once each in turn: after every sweep the marked system pages are in memory, and
  // at the end the pages around them that were never used again are not.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    ASSERT_EQ(kdbSetPageResidentBudget(db, kKdfDefaultResidentBudget), kdfOk);
    const int hotSpans = 32, coldSpans = 64;
    std::vector<int> ids(hotSpans + coldSpans);
    std::vector<char*> addr(hotSpans + coldSpans);
    for (int i = 0; i < hotSpans + coldSpans; ++i) {
      ASSERT_EQ(cf->allocPage(&ids[i], kPageStorePage, 108, 999, 0), kdfOk);
      ASSERT_EQ(cf->addrForWrite(ids[i], &addr[i]), kdfOk);
      pageStoreFill(addr[i], i, kPageStorePage);
    }
    ASSERT_EQ(kdbSetPageResidentBudget(db, 3LL << 20), kdfOk);
    if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
    if (kdbTestPresentPages(addr[0], 1) < 0) GTEST_SKIP() << "no page table to look at";
    const KdbPageUseMarks* marks = kdbPageUseMarks(db);
    ASSERT_NE(marks, nullptr);
    const long sys = ::sysconf(_SC_PAGESIZE);
    const int per = static_cast<int>(kPageStorePage / sys);
    std::set<std::pair<int, int>> hot;  // (page, system page in it)
    while (hot.size() < 40) hot.insert({static_cast<int>(rng() % hotSpans), static_cast<int>(rng() % per)});
    std::vector<int> cold(coldSpans);
    for (int i = 0; i < coldSpans; ++i) cold[i] = hotSpans + i;
    long long sum = 0;
    int sweeps = 0, hotOut = 0;
    for (int round = 0; round < 6; ++round) {
      std::shuffle(cold.begin(), cold.end(), rng);
      for (const int c : cold) {
        for (int k = 0; k < kPageStorePage; k += 512) sum += addr[c][k];
        for (const auto& [page, at] : hot) {
          const char* a = addr[page] + static_cast<long>(at) * sys;
          sum += a[rng() % sys];
          kdbPageMarkUse(*marks, a);
        }
        const long long before = kdbPageMemoryStats(db).sweeps;
        kdbPageMemoryUse(db, per + static_cast<int>(hot.size()));
        if (kdbPageMemoryStats(db).sweeps == before) continue;
        ++sweeps;
        for (const auto& [page, at] : hot)
          hotOut += kdbTestPresentPages(addr[page] + static_cast<long>(at) * sys, 1) == 1 ? 0 : 1;
      }
    }
    EXPECT_NE(sum, 0);
    EXPECT_GT(sweeps, 20);
    EXPECT_EQ(hotOut, 0) << "sweeps " << sweeps;
    long long idle = 0;
    for (int page = 0; page < hotSpans; ++page)
      for (int at = 0; at < per; ++at)
        if (!hot.count({page, at})) idle += kdbTestPresentPages(addr[page] + static_cast<long>(at) * sys, 1);
    EXPECT_EQ(idle, 0);
    for (int i = 0; i < hotSpans + coldSpans; ++i) EXPECT_TRUE(pageStoreHolds(addr[i], i, kPageStorePage)) << i;
    for (const int id : ids) ASSERT_EQ(cf->deletePage(id), kdfOk);
  }
}

TEST_F(KdbTest, PageMadeLastStaysInMemoryWhileItIsFilled) {
  // Under a budget of two units of the range, new pages are made one after another and each is
  // filled a part at a time while older pages, read again in random order, bring sweeps: after every
  // sweep the parts of the page made last written so far are in memory, whether or not the unit it
  // was cut from is full, and every page keeps its bytes.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  const long sys = ::sysconf(_SC_PAGESIZE);
  constexpr int kParts = 8, kPart = kPageStorePage / kParts;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    ASSERT_EQ(kdbSetPageResidentBudget(db, 4LL << 20), kdfOk);
    const int n = 160;
    std::vector<int> ids(n);
    std::vector<char*> addr(n);
    long long sum = 0;
    int sweeps = 0, out = 0;
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(cf->allocPage(&ids[i], kPageStorePage, 108, 999, 0), kdfOk);
      ASSERT_EQ(cf->addrForWrite(ids[i], &addr[i]), kdfOk);
      for (int part = 0; part < kParts; ++part) {
        pageStoreFill(addr[i] + part * kPart, i * kParts + part, kPart);
        const long long before = kdbPageMemoryStats(db).sweeps;
        if (i > 0) {
          const int j = static_cast<int>(rng() % i);
          for (int k = 0; k < kPageStorePage; k += 512) sum += addr[j][k];
          kdbPageMemoryUse(db, static_cast<int>(kPageStorePage / sys));
        }
        if (kdbPageMemoryStats(db).sweeps == before) continue;
        ++sweeps;
        const long long present = kdbTestPresentPages(addr[i], (part + 1) * kPart);
        if (present < 0) GTEST_SKIP() << "no page table to look at";
        if (present != (part + 1) * kPart / sys) ++out;
      }
    }
    if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
    EXPECT_NE(sum, 0);
    EXPECT_GT(sweeps, 20);
    EXPECT_EQ(out, 0) << "sweeps " << sweeps;
    int wrong = 0;
    for (int i = 0; i < n; ++i)
      for (int part = 0; part < kParts; ++part)
        wrong += pageStoreHolds(addr[i] + part * kPart, i * kParts + part, kPart) ? 0 : 1;
    EXPECT_EQ(wrong, 0);
    // The next seed starts from a page cache of its own.
    reopen();
    cf = db->getWriteFile()->getCacheFile();
  }
}

TEST_F(KdbTest, RandomPagesMarkedOrNotKeepTheirBytesThroughSweepsCommitsAndAReopen) {
  // Pages of index and record sizes are made, written, read, marked as used or not and deleted at
  // random under budgets below and at two units of the range, with commits and sweeps between:
  // every page reads what a map of their bytes holds, before and after a reopen.
  const long sys = ::sysconf(_SC_PAGESIZE);
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    CacheFile* cf = db->getWriteFile()->getCacheFile();
    const long long budget = seed % 2 ? 1LL << 20 : 4LL << 20;
    ASSERT_EQ(kdbSetPageResidentBudget(db, budget), kdfOk);
    const KdbPageUseMarks* marks = kdbPageUseMarks(db);
    ASSERT_NE(marks, nullptr);
    std::map<int, std::vector<char>> want;
    std::vector<int> ids;
    const int sizes[] = {4096, 8192, 16384, 131072};
    auto pick = [&] { return ids[rng() % ids.size()]; };
    int wrong = 0;
    for (int step = 0; step < 3000; ++step) {
      const unsigned op = rng() % 100;
      if (op < 12 || ids.empty()) {
        int id = 0;
        const int bytes = sizes[rng() % 4];
        ASSERT_EQ(cf->allocPage(&id, bytes, 108, 999, 0), kdfOk);
        want[id].assign(static_cast<std::size_t>(bytes), 0);
        ids.push_back(id);
      } else if (op < 55) {
        const int id = pick();
        std::vector<char>& w = want[id];
        char* a = nullptr;
        ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
        const std::size_t from = rng() % w.size(), n = std::min<std::size_t>(1 + rng() % 6000, w.size() - from);
        kdbTestRandomBytes(rng, w.data() + from, n);
        std::memcpy(a + from, w.data() + from, n);
        if (rng() % 2) kdbPageMarkUse(*marks, a + from);
      } else if (op < 88) {
        const int id = pick();
        const std::vector<char>& w = want[id];
        char* a = nullptr;
        ASSERT_EQ(cf->addrForRead(id, &a, 0), kdfOk);
        const std::size_t from = rng() % w.size(), n = std::min<std::size_t>(1 + rng() % 6000, w.size() - from);
        if (std::memcmp(a + from, w.data() + from, n) != 0) ++wrong;
        if (rng() % 2) kdbPageMarkUse(*marks, a + (rng() % w.size()) / sys * sys);
      } else if (op < 93) {
        const std::size_t i = rng() % ids.size();
        ASSERT_EQ(cf->deletePage(ids[i]), kdfOk);
        want.erase(ids[i]);
        ids.erase(ids.begin() + static_cast<long>(i));
      } else if (op < 95) {
        ASSERT_TRUE(db->commit().isOk());
      } else {
        kdbPageMemoryUse(db, 256);
      }
    }
    EXPECT_EQ(wrong, 0);
    if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
    EXPECT_GT(kdbPageMemoryStats(db).sweeps, 8);
    ASSERT_TRUE(db->commit().isOk());
    reopen();
    cf = db->getWriteFile()->getCacheFile();
    ASSERT_EQ(kdbSetPageResidentBudget(db, budget), kdfOk);
    for (const auto& [id, w] : want) {
      char* a = nullptr;
      ASSERT_EQ(cf->addrForRead(id, &a, 0), kdfOk);
      EXPECT_EQ(std::memcmp(a, w.data(), w.size()), 0) << id;
    }
    for (const auto& [id, w] : want) ASSERT_EQ(cf->deletePage(id), kdfOk);
    ASSERT_TRUE(db->commit().isOk());
  }
}

TEST_F(KdbTest, PagesInUseInEveryPassAreInMemoryRightAfterTheirUnitGoesToTheFile) {
  // The system pages of one unit of the range are all marked as used between sweeps that pages
  // read from other units bring, then only a few of them: the unit goes over to the scratch file
  // once the others leave memory, and the few are in memory right after it, read without a fault.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  const long sys = ::sysconf(_SC_PAGESIZE);
  constexpr std::uintptr_t kUnit = std::uintptr_t{2} << 20;
  const int per = static_cast<int>(kPageStorePage / sys);
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    ASSERT_EQ(kdbSetPageResidentBudget(db, kKdfDefaultResidentBudget), kdfOk);
    const int n = 128;
    std::vector<char*> addr(n);
    ASSERT_NO_FATAL_FAILURE(pageStoreMakeFilled(db, cf, addr));
    if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
    if (kdbTestPresentPages(addr[0], 1) < 0) GTEST_SKIP() << "no page table to look at";
    const KdbPageUseMarks* marks = kdbPageUseMarks(db);
    ASSERT_NE(marks, nullptr);
    // The pages of the second unit wholly made of these pages, and the others.
    auto unitOf = [&](const char* a) { return (reinterpret_cast<std::uintptr_t>(a) - marks->base) / kUnit; };
    const std::uintptr_t unit = unitOf(addr[0]) + 2;
    std::vector<int> inUnit, others;
    for (int i = 0; i < n; ++i) (unitOf(addr[i]) == unit ? inUnit : others).push_back(i);
    ASSERT_EQ(static_cast<long>(inUnit.size()) * kPageStorePage, static_cast<long>(kUnit));
    std::vector<const char*> few;
    while (few.size() < 8) {
      const char* base = addr[inUnit[rng() % inUnit.size()]];
      const char* a = base + static_cast<long>(rng() % per) * sys;
      if (std::find(few.begin(), few.end(), a) == few.end()) few.push_back(a);
    }
    long long sum = 0;
    auto mark = [&](bool all) {
      if (all)
        for (const int i : inUnit)
          for (int k = 0; k < per; ++k) kdbPageMarkUse(*marks, addr[i] + static_cast<long>(k) * sys);
      for (const char* a : few) kdbPageMarkUse(*marks, a);
    };
    mark(true);
    ASSERT_EQ(kdbSetPageResidentBudget(db, 12LL << 20), kdfOk);
    auto pass = [&](bool all) {
      mark(all);
      const int o = others[rng() % others.size()];
      for (int k = 0; k < kPageStorePage; k += 512) sum += addr[o][k];
      kdbPageMemoryUse(db, per);
    };
    for (int i = 0; i < 400; ++i) pass(true);
    EXPECT_EQ(kdbTestPresentPages(addr[inUnit[0]], static_cast<long long>(kUnit)), static_cast<long long>(kUnit / sys));
    // Once the unit went to the file (its pages left memory), the few are in memory.
    bool left = false;
    for (int i = 0; i < 400 && !left; ++i) {
      pass(false);
      left = kdbTestPresentPages(addr[inUnit[0]], static_cast<long long>(kUnit)) < static_cast<long long>(kUnit / sys);
    }
    ASSERT_TRUE(left);
    long long present = 0;
    for (const char* a : few) present += kdbTestPresentPages(a, 1);
    EXPECT_EQ(present, static_cast<long long>(few.size()));
    struct rusage before {};
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &before);
    for (const char* a : few) sum += a[rng() % sys];
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(after.ru_minflt + after.ru_majflt, before.ru_minflt + before.ru_majflt);
    EXPECT_NE(sum, 0);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(pageStoreHolds(addr[i], i, kPageStorePage)) << i;
    reopen();
    cf = db->getWriteFile()->getCacheFile();
  }
}

TEST_F(KdbTest, PackedPagesUnderATargetFollowTheRestOfTheProcessWithinEightChecks) {
  // Pages that leave memory packed are all counted by the store: its checks look at the process
  // one time in eight. Under a budget of 1 MB and a target 48 MB above the process's resident
  // bytes, 16 MB of pages stay in memory, and checks without growth seldom look; once 40 MB of
  // other memory is in use, a sweep comes within eight checks, the pages leave memory packed down
  // to the room left, and every byte reads back.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  ASSERT_EQ(kdbSetPagePacking(db, true), kdfOk);
  std::vector<char*> addr;
  ASSERT_NO_FATAL_FAILURE(pageStoreMakeUnderTarget(db, cf, addr));
  const int n = static_cast<int>(addr.size());
  if (!kdbPageMemoryStats(db).scratch) GTEST_SKIP() << "no scratch file: pages stay resident";
  if (!kdbPageMemoryStats(db).packed) GTEST_SKIP() << "pages cannot leave memory packed here";
  if (kdbTestPresentPages(addr[0], kPageStorePage) < 0) GTEST_SKIP() << "no page table to look at";
  auto present = [&] { return pageStorePresentBytes(addr); };
  EXPECT_EQ(kdbPageMemoryStats(db).sweeps, 0);
  EXPECT_EQ(present(), static_cast<long long>(n) * kPageStorePage);

  // 64 checks without growth: at most one look in eight of them, and no sweep.
  const std::int64_t looks = kdbPageMemoryStats(db).looks;
  for (int k = 0; k < 64; ++k) kdbPageMemoryUse(db, 4096);
  EXPECT_LE(kdbPageMemoryStats(db).looks - looks, 64 / 8 + 1);
  EXPECT_GE(kdbPageMemoryStats(db).looks - looks, 64 / 8 - 1);
  EXPECT_EQ(kdbPageMemoryStats(db).sweeps, 0);

  const std::vector<char> other = pageStoreOtherMemory(std::size_t{40} << 20);
  for (int k = 0; k < 8 && kdbPageMemoryStats(db).sweeps == 0; ++k) kdbPageMemoryUse(db, 4096);
  EXPECT_GE(kdbPageMemoryStats(db).sweeps, 1);
  EXPECT_LE(present(), 8LL << 20);
  for (int i = 0; i < n; ++i) EXPECT_TRUE(pageStoreHolds(addr[i], i, kPageStorePage)) << i;
  EXPECT_TRUE(pageStoreOtherHolds(other));
}
