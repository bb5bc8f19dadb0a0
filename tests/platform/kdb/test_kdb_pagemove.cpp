// Page cache memory under system pages alone (the process's transparent huge pages turned off):
// the memory of a unit packed whole goes on to the units new spans are cut from, so that pages made
// far beyond the budget take few fresh pages from the system, and every page keeps its bytes
// through packing, reads, changes, a commit and a reopen.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/kdb/kdb_pagememory.h"
#include "platform/kdb/src/kdb_internal.h"
#include "platform/os/osregions.h"
#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {

// Exit statuses of the child that makes the pages.
constexpr int kMoveAllMatched = 0;
constexpr int kMoveNoPacking = 3;  // no scratch file or no fault handler: pages stay resident
constexpr int kMoveWrongBytes = 4;
constexpr int kMoveFreshPages = 5;
constexpr int kMoveFailedCall = 6;
constexpr int kMoveRegionsLeft = 7;

// splitmix64: the expected bytes of every page come again from its seed and number.
struct MoveRng {
  explicit MoveRng(std::uint64_t seed) : s(seed) {}
  std::uint64_t operator()() {
    s += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t s;
};

// Page sizes: of an index, of records, and odd ones.
std::size_t movePageBytes(MoveRng& rng) {
  static const std::size_t odd[] = {100, 4095, 4097, 5000, 20000, 70001};
  const std::uint64_t r = rng() % 10;
  if (r < 4) return 4096;
  if (r < 8) return 131072;
  return odd[rng() % 6];
}

// The bytes of page i of a seed's set, `generation` times changed: words of random bytes, runs of
// zeros, slowly rising numbers (as records hold), and a zero tail.
void moveContents(unsigned seed, std::size_t i, int generation, char* out, std::size_t n) {
  MoveRng rng((static_cast<std::uint64_t>(seed) << 40) ^ (static_cast<std::uint64_t>(generation) << 32) ^ i);
  const std::size_t tail = rng() % 4 == 0 ? static_cast<std::size_t>(rng() % (n / 2 + 1)) : 0;
  std::size_t at = 0;
  while (at < n - tail) {
    const std::size_t run = std::min<std::size_t>(n - tail - at, 1 + rng() % 512);
    const std::uint64_t kind = rng() % 3;
    if (kind == 0) {
      for (std::size_t k = 0; k < run; ++k) out[at + k] = static_cast<char>(rng());
    } else if (kind == 1) {
      std::memset(out + at, 0, run);
    } else {
      std::uint32_t v = static_cast<std::uint32_t>(rng());
      for (std::size_t k = 0; k < run; ++k) out[at + k] = static_cast<char>((v += 3) >> 2);
    }
    at += run;
  }
  std::memset(out + (n - tail), 0, tail);
}

long long moveMinorFaults() {
  struct rusage use {};
  return ::getrusage(RUSAGE_SELF, &use) == 0 ? static_cast<long long>(use.ru_minflt) : -1;
}

struct MovePage {
  int id = 0;
  char* addr = nullptr;
  std::size_t bytes = 0;
  int generation = 0;
};

// Pages whose bytes (at their addresses, or read anew through `cf` where `fresh`) are not their
// expected ones.
int moveWrongPages(unsigned seed, CacheFile* cf, const std::vector<MovePage>& pages, bool fresh) {
  std::vector<char> want;
  int wrong = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const MovePage& p = pages[i];
    char* at = p.addr;
    if (fresh && cf->addrForRead(p.id, &at, 0) != kdfOk) return -1;
    want.resize(p.bytes);
    moveContents(seed, i, p.generation, want.data(), p.bytes);
    if (std::memcmp(at, want.data(), p.bytes) != 0) ++wrong;
  }
  return wrong;
}

// In the test's own process: with huge pages turned off, pages of random sizes and contents of one
// seed made under a budget of 4 MB (two units), 6 MB of them first and then `counted` bytes whose
// making is counted in fresh pages (each new page read as zeros first), then read back, some
// changed, committed, read back, and read again after a reopen. Exits with one of the statuses above.
[[noreturn]] void moveMakePages(Db* db, const std::function<void()>& reopen, unsigned seed, long long counted) {
  if (::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) std::_Exit(kMoveNoPacking);
  {
    CacheFile* cf = db->getWriteFile()->getCacheFile();
    if (kdbSetPagePacking(db, true) != kdfOk || kdbSetPageResidentBudget(db, 4LL << 20) != kdfOk)
      std::_Exit(kMoveFailedCall);
    MoveRng sizes(seed);
    std::vector<MovePage> pages;
    pages.reserve(4096);
    long long made = 0, faultsFrom = -1;
    std::size_t systemPages = 0;
    const std::size_t sys = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    while (made < (6LL << 20) + counted) {
      if (faultsFrom < 0 && made >= (6LL << 20)) faultsFrom = moveMinorFaults();
      MovePage p;
      p.bytes = movePageBytes(sizes);
      if (cf->allocPage(&p.id, static_cast<int>(p.bytes), 108, 999, 0) != kdfOk) std::_Exit(kMoveFailedCall);
      if (cf->addrForWrite(p.id, &p.addr) != kdfOk) std::_Exit(kMoveFailedCall);
      // A new page starts empty, in memory another page had or not.
      for (std::size_t k = 0; k < p.bytes; ++k)
        if (p.addr[k] != 0) std::_Exit(kMoveWrongBytes);
      moveContents(seed, pages.size(), 0, p.addr, p.bytes);
      if (faultsFrom >= 0) systemPages += (p.bytes + sys - 1) / sys;
      pages.push_back(p);
      made += static_cast<long long>(p.bytes);
      kdbPageMemoryUse(db, 1);
    }
    const long long faults = moveMinorFaults() - faultsFrom;
    const KdfMemoryStats stats = kdbPageMemoryStats(db);
    if (!stats.scratch || !stats.packed) std::_Exit(kMoveNoPacking);
    // Each page made costs a fresh system page where packed units' memory leaves the process; here
    // the units' memory comes back for the spans cut next.
    if (faults < 0 || faults * 2 > static_cast<long long>(systemPages)) {
      std::fprintf(stderr, "seed %u: %lld faults for %zu system pages\n", seed, faults, systemPages);
      std::fflush(stderr);
      std::_Exit(kMoveFreshPages);
    }
    if (moveWrongPages(seed, cf, pages, false) != 0) std::_Exit(kMoveWrongBytes);
    // Some pages changed (packed ones brought back first), then all committed.
    MoveRng pick(seed * 31 + 7);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (pick() % 4 != 0) continue;
      MovePage& p = pages[i];
      char* at = nullptr;
      if (cf->addrForWrite(p.id, &at) != kdfOk || at != p.addr) std::_Exit(kMoveFailedCall);
      ++p.generation;
      moveContents(seed, i, p.generation, at, p.bytes);
      kdbPageMemoryUse(db, 1);
    }
    if (!db->commit().isOk()) std::_Exit(kMoveFailedCall);
    if (moveWrongPages(seed, cf, pages, false) != 0) std::_Exit(kMoveWrongBytes);
    reopen();
    cf = db->getWriteFile()->getCacheFile();
    if (moveWrongPages(seed, cf, pages, true) != 0) std::_Exit(kMoveWrongBytes);
    for (const MovePage& p : pages)
      if (cf->deletePage(p.id) != kdfOk) std::_Exit(kMoveFailedCall);
    if (!db->commit().isOk()) std::_Exit(kMoveFailedCall);
  }
  std::_Exit(kMoveAllMatched);
}

// In the test's own process: with huge pages turned off, a page store under a budget of 4 MB makes
// spans of a system page and of five in turn (an index's pages and records' pages, cut from units
// of their own), 24 MB of them holding a seed's bytes, each touched as it is handed out; a few of
// the small spans, about three a unit, are in use all the time (marked at every span made), so
// that their unit fills while the sweeps pass them and is packed around them, while the units
// packed whole hand their pages on. Every span must keep its bytes at its address. Exits as above.
[[noreturn]] void moveStoreSpans(unsigned seed) {
  if (::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) std::_Exit(kMoveNoPacking);
  const std::size_t sys = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  KdbPageStore store;
  store.setBudget(4LL << 20);
  store.setPacking(true);
  const KdbPageUseMarks* marks = store.useMarks();
  std::vector<KdbPageBuf> bufs;
  std::vector<const char*> hot;
  MoveRng pick(seed);
  long long made = 0;
  for (std::size_t i = 0; made < (24LL << 20); ++i) {
    const std::size_t bytes = i % 2 == 0 ? sys : 5 * sys;
    KdbPageBuf b = store.alloc(bytes);
    if (!b) std::_Exit(kMoveFailedCall);
    for (std::size_t k = 0; k < bytes; ++k)
      if (b.get()[k] != 0) std::_Exit(kMoveWrongBytes);
    moveContents(seed, i, 0, b.get(), bytes);
    store.touch(b);
    if (bytes == sys && pick() % 170 == 0) hot.push_back(b.get());
    for (const char* h : hot) kdbPageMarkUse(*marks, h);
    store.use(1);
    bufs.push_back(std::move(b));
    made += static_cast<long long>(bytes);
  }
  if (!store.packs() || store.stats().sweeps == 0) std::_Exit(kMoveNoPacking);
  std::vector<char> want(5 * sys);
  for (std::size_t i = 0; i < bufs.size(); ++i) {
    const std::size_t bytes = i % 2 == 0 ? sys : 5 * sys;
    moveContents(seed, i, 0, want.data(), bytes);
    if (std::memcmp(bufs[i].get(), want.data(), bytes) != 0) std::_Exit(kMoveWrongBytes);
  }
  std::_Exit(kMoveAllMatched);
}

// In the test's own process: with huge pages turned off, the process's region pool keeps three
// regions given back full of other bytes; a page store's new units of both kinds take them as
// they start, with their pages, so that the pool is left with none, and every span handed out
// reads as zeros first and keeps a seed's bytes. Exits as above.
[[noreturn]] void moveStoreTakesPooledRegions(unsigned seed) {
  if (::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) std::_Exit(kMoveNoPacking);
  const std::size_t sys = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  os::RegionPool& pool = os::regionPool();
  pool.setKeeping(true);
  std::vector<void*> regions;
  for (int r = 0; r < 3; ++r) {
    void* p = pool.take();
    if (!p) std::_Exit(kMoveFailedCall);
    std::memset(p, 0xA5 + r, os::kRegionBytes);
    regions.push_back(p);
  }
  for (void* p : regions) pool.give(p);
  if (pool.kept() != 3) std::_Exit(kMoveFailedCall);
  {
    KdbPageStore store;
    store.setBudget(64LL << 20);
    std::vector<KdbPageBuf> bufs;
    long long made = 0;
    for (std::size_t i = 0; made < (8LL << 20); ++i) {
      const std::size_t bytes = i % 2 == 0 ? sys : 5 * sys;
      KdbPageBuf b = store.alloc(bytes);
      if (!b) std::_Exit(kMoveFailedCall);
      for (std::size_t k = 0; k < bytes; ++k)
        if (b.get()[k] != 0) std::_Exit(kMoveWrongBytes);
      moveContents(seed, i, 0, b.get(), bytes);
      store.touch(b);
      bufs.push_back(std::move(b));
      made += static_cast<long long>(bytes);
    }
    if (pool.kept() != 0) std::_Exit(kMoveRegionsLeft);
    std::vector<char> want(5 * sys);
    for (std::size_t i = 0; i < bufs.size(); ++i) {
      const std::size_t bytes = i % 2 == 0 ? sys : 5 * sys;
      moveContents(seed, i, 0, want.data(), bytes);
      if (std::memcmp(bufs[i].get(), want.data(), bytes) != 0) std::_Exit(kMoveWrongBytes);
    }
  }
  std::_Exit(kMoveAllMatched);
}

}  // namespace

TEST(KdbPageStoreTest, UnderSystemPagesNewUnitsTakeTheRegionsThePoolKeeps) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (unsigned seed = 1; seed <= 3; ++seed) {
    EXPECT_EXIT(
        moveStoreTakesPooledRegions(seed),
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) == kMoveAllMatched; }, "")
        << "seed " << seed;
  }
  GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(KdbTest, UnderSystemPagesPackedUnitsHandTheirMemoryOnAndEveryPageKeepsItsBytes) {
  // In a process of its own (the huge pages setting is the process's): nothing of the database is
  // touched before, so that its page cache maps its range with huge pages off.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (unsigned seed = 1; seed <= 3; ++seed) {
    EXPECT_EXIT(
        moveMakePages(
            db, [this] { reopen(); }, seed, 8LL << 20),
        [](int status) {
          return WIFEXITED(status) && (WEXITSTATUS(status) == kMoveAllMatched || WEXITSTATUS(status) == kMoveNoPacking);
        },
        "")
        << "seed " << seed;
  }
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(KdbPageStoreTest, UnderSystemPagesUnitsPackedAroundPagesInUseKeepEveryByte) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (unsigned seed = 1; seed <= 3; ++seed) {
    EXPECT_EXIT(
        moveStoreSpans(seed),
        [](int status) {
          return WIFEXITED(status) && (WEXITSTATUS(status) == kMoveAllMatched || WEXITSTATUS(status) == kMoveNoPacking);
        },
        "")
        << "seed " << seed;
  }
  GTEST_FLAG_SET(death_test_style, style);
}
