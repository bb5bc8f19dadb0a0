// Page cache memory whose units leave memory packed (their addresses closed until touched): pages
// of every kind of contents keep every byte through random reads and writes, reads from other
// threads, commits with and without the helper thread, and a reopen; memory of deleted pages
// serves new pages as zeros; and faults at addresses of no packed page still end the process.
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/kdb/kdb_pagememory.h"
#include "platform/kdb/src/kdb_internal.h"
#include "tests/platform/kdb/test_kdb_bytes.h"
#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {

std::size_t packSys() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

struct PackMapping {
  std::uintptr_t lo = 0, hi = 0;
  bool closed = false;  // no access
  bool anon = false;    // no file behind it
};

// This process's mappings, from the system's table.
std::vector<PackMapping> packMappings() {
  std::vector<PackMapping> out;
  std::FILE* f = std::fopen("/proc/self/maps", "r");
  if (!f) return out;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    std::uintmax_t lo = 0, hi = 0, off = 0, inode = 0;
    char perms[8] = {}, dev[32] = {};
    int used = 0;
    if (std::sscanf(line, "%jx-%jx %7s %jx %31s %ju %n", &lo, &hi, perms, &off, dev, &inode, &used) < 6) continue;
    PackMapping m;
    m.lo = static_cast<std::uintptr_t>(lo);
    m.hi = static_cast<std::uintptr_t>(hi);
    m.closed = perms[0] == '-' && perms[1] == '-' && perms[2] == '-';
    m.anon = inode == 0;
    out.push_back(m);
  }
  std::fclose(f);
  return out;
}

// A page of the test: its id, the address handed out when it was made, its expected bytes.
struct PackPage {
  int id = 0;
  char* addr = nullptr;
  std::vector<char> want;
};

// System pages of the pages' buffers that are closed to access.
long long packClosedPages(const std::vector<PackPage>& pages) {
  const std::vector<PackMapping> maps = packMappings();
  const std::size_t sys = packSys();
  long long closed = 0;
  for (const PackPage& p : pages) {
    const auto from = reinterpret_cast<std::uintptr_t>(p.addr) / sys * sys;
    const auto to = (reinterpret_cast<std::uintptr_t>(p.addr) + p.want.size() + sys - 1) / sys * sys;
    for (const PackMapping& m : maps) {
      if (!m.closed || m.hi <= from || m.lo >= to) continue;
      closed += static_cast<long long>((std::min(m.hi, to) - std::max(m.lo, from)) / sys);
    }
  }
  return closed;
}

// System pages of the pages' buffers.
long long packSystemPages(const std::vector<PackPage>& pages) {
  const std::size_t sys = packSys();
  long long n = 0;
  for (const PackPage& p : pages) {
    const auto from = reinterpret_cast<std::uintptr_t>(p.addr) / sys;
    const auto to = (reinterpret_cast<std::uintptr_t>(p.addr) + p.want.size() + sys - 1) / sys;
    n += static_cast<long long>(to - from);
  }
  return n;
}

// Whether `at` lies in an anonymous mapping (the page store packs there; in a mapping of its
// file, pages leave memory for the file as they are).
bool packAnonymous(const void* at) {
  const auto a = reinterpret_cast<std::uintptr_t>(at);
  for (const PackMapping& m : packMappings())
    if (a >= m.lo && a < m.hi) return m.anon;
  return false;
}

// Contents of a page's bytes, by kind.
enum PackKind { kPackStrided, kPackNoise, kPackZeros, kPackEdges, kPackMixed, kPackKinds };

// Records at a fixed stride: a small id, a small kind, doubles of a coarse grid and zero padding.
template <class Rng>
void packStrided(Rng& rng, char* out, std::size_t n) {
  static const std::size_t strides[] = {16, 24, 40, 64, 96};
  const std::size_t stride = strides[rng() % 5];
  const std::size_t used = n / 2 + rng() % (n / 2 + 1);
  const std::int32_t base = static_cast<std::int32_t>(rng() % 100000);
  std::size_t rec = 0;
  for (std::size_t at = 0; at + stride <= used; at += stride, ++rec) {
    const std::int32_t id = base + static_cast<std::int32_t>(rec);
    const std::int32_t kind = static_cast<std::int32_t>(rng() % 4);
    std::memcpy(out + at, &id, 4);
    std::memcpy(out + at + 4, &kind, 4);
    // The last eight bytes of a record of 24 bytes or more are padding.
    const std::size_t doubles = stride >= 24 ? (stride - 16) / 8 : (stride - 8) / 8;
    for (std::size_t d = 0; d < doubles; ++d) {
      const double v = static_cast<double>(static_cast<int>(rng() % 40001) - 20000) * 0.25;
      std::memcpy(out + at + 8 + 8 * d, &v, 8);
    }
  }
}

// A few non-zero bytes at the very start or the very end of some system pages of the page at `addr`
// (over zeros).
template <class Rng>
void packEdges(Rng& rng, char* out, std::size_t n, std::uintptr_t addr) {
  const std::size_t sys = packSys();
  for (std::size_t at = 0; at < n; ++at) {
    const std::size_t in = (addr + at) % sys;
    const bool edge = in < 3 || in >= sys - 3;
    if (edge && rng() % 3 == 0) out[at] = static_cast<char>(1 + rng() % 255);
  }
  // At least one byte: the last of the page or its first.
  out[rng() % 2 ? n - 1 : 0] = static_cast<char>(1 + rng() % 255);
}

template <class Rng>
void packFillRange(Rng& rng, int kind, char* out, std::size_t n, std::uintptr_t addr) {
  std::memset(out, 0, n);
  switch (kind) {
    case kPackStrided:
      packStrided(rng, out, n);
      break;
    case kPackNoise:
      kdbTestRandomBytes(rng, out, n);
      break;
    case kPackZeros:
      break;
    case kPackEdges:
      packEdges(rng, out, n, addr);
      break;
    default:
      break;
  }
}

// Expected bytes of a page of `bytes` bytes at `addr` of a kind drawn at random; a mixed page draws
// a kind for each of its system pages.
template <class Rng>
std::vector<char> packContents(Rng& rng, std::size_t bytes, std::uintptr_t addr) {
  std::vector<char> w(bytes, 0);
  const int kind = static_cast<int>(rng() % kPackKinds);
  if (kind != kPackMixed) {
    packFillRange(rng, kind, w.data(), bytes, addr);
    return w;
  }
  const std::size_t sys = packSys();
  for (std::size_t at = 0; at < bytes;) {
    const std::size_t end = std::min(bytes, ((addr + at) / sys + 1) * sys - addr);
    packFillRange(rng, static_cast<int>(rng() % kPackMixed), w.data() + at, end - at, addr + at);
    at = end;
  }
  return w;
}

// Page sizes: of an index, of records, and odd ones.
std::size_t packPageBytes(std::mt19937& rng) {
  static const int odd[] = {100, 4095, 4097, 5000, 20000, 70001};
  const unsigned r = rng() % 10;
  if (r < 4) return 4096;
  if (r < 8) return 131072;
  return static_cast<std::size_t>(odd[rng() % 6]);
}

// Makes pages of random sizes and contents, about `total` bytes of them, each written through the
// address handed out; a use of a page address is told after each.
void packMakePages(Database* db, CacheFile* cf, std::mt19937& rng, long long total, std::vector<PackPage>& pages) {
  long long made = 0;
  while (made < total) {
    PackPage p;
    const std::size_t bytes = packPageBytes(rng);
    ASSERT_EQ(cf->allocPage(&p.id, static_cast<int>(bytes), 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(p.id, &p.addr), kdfOk);
    p.want = packContents(rng, bytes, reinterpret_cast<std::uintptr_t>(p.addr));
    std::memcpy(p.addr, p.want.data(), bytes);
    pages.push_back(std::move(p));
    made += static_cast<long long>(bytes);
    kdbPageMemoryUse(db, 1);
  }
}

// Pages whose bytes at their addresses differ from the expected ones (the first one reported).
int packWrongPages(Database* db, const std::vector<PackPage>& pages, const char* when) {
  int wrong = 0;
  for (const PackPage& p : pages) {
    if (std::memcmp(p.addr, p.want.data(), p.want.size()) != 0) {
      if (wrong++ == 0) {
        std::size_t at = 0;
        while (p.addr[at] == p.want[at]) ++at;
        ADD_FAILURE() << when << ": page " << p.id << " of " << p.want.size() << " bytes differs at byte " << at;
      }
    }
    if (db) kdbPageMemoryUse(db, 1);
  }
  return wrong;
}

// Pages read back after a reopen through new addresses that differ from the expected bytes.
int packWrongAfterReopen(CacheFile* cf, const std::vector<PackPage>& pages) {
  int wrong = 0;
  for (const PackPage& p : pages) {
    char* a = nullptr;
    if (cf->addrForRead(p.id, &a, 0) != kdfOk || std::memcmp(a, p.want.data(), p.want.size()) != 0) {
      if (wrong++ == 0) ADD_FAILURE() << "after reopen: page " << p.id << " of " << p.want.size() << " bytes";
    }
  }
  return wrong;
}

// Reopens the database (through `reopen`) with packing asked for again, and the budget where one is
// given; every page reads back its copy's bytes; then deletes the pages and commits. `cf` is the
// reopened database's page cache.
void packReopenCheckAndDelete(Database* db, const std::function<void()>& reopen, CacheFile*& cf,
                              const std::vector<PackPage>& pages, long long budget = 0) {
  reopen();
  if (::testing::Test::HasFatalFailure()) return;
  cf = db->getWriteFile()->getCacheFile();
  ASSERT_EQ(kdbSetPagePacking(db, true), kdfOk);
  if (budget > 0) {
    ASSERT_EQ(kdbSetPageResidentBudget(db, budget), kdfOk);
  }
  EXPECT_EQ(packWrongAfterReopen(cf, pages), 0);
  for (const PackPage& p : pages) ASSERT_EQ(cf->deletePage(p.id), kdfOk);
  ASSERT_TRUE(db->commit().isOk());
}

// A random change to a page: random bytes, zeros, or a byte at the edge of a system page.
void packChange(std::mt19937& rng, CacheFile* cf, PackPage& p) {
  char* a = nullptr;
  ASSERT_EQ(cf->addrForWrite(p.id, &a), kdfOk);
  ASSERT_EQ(a, p.addr);
  const std::size_t n = p.want.size(), sys = packSys();
  const unsigned r = rng() % 4;
  if (r < 2) {
    const std::size_t from = rng() % n;
    const std::size_t len = std::min<std::size_t>(1 + rng() % (r == 0 ? 64 : 4096), n - from);
    for (std::size_t i = from; i < from + len; ++i) p.want[i] = r == 0 ? static_cast<char>(rng()) : 0;
    std::memcpy(a + from, p.want.data() + from, len);
  } else {
    // The first or last byte of a system page of the page.
    const auto addr = reinterpret_cast<std::uintptr_t>(a);
    std::size_t at = rng() % n;
    at = r == 2 ? std::min(n - 1, ((addr + at) / sys + 1) * sys - 1 - addr) : ((addr + at) / sys * sys - addr);
    if ((addr + at) / sys * sys < addr) at = 0;
    p.want[at] = static_cast<char>(rng());
    a[at] = p.want[at];
  }
}

// Random reads (compared with the expected bytes) and changes at random places, with uses told.
void packRandomUse(Database* db, CacheFile* cf, std::mt19937& rng, std::vector<PackPage>& pages, int ops) {
  int wrong = 0;
  for (int op = 0; op < ops; ++op) {
    PackPage& p = pages[rng() % pages.size()];
    const unsigned r = rng() % 100;
    if (r < 45) {
      const std::size_t from = rng() % p.want.size();
      const std::size_t len = std::min<std::size_t>(1 + rng() % 8192, p.want.size() - from);
      if (std::memcmp(p.addr + from, p.want.data() + from, len) != 0 && wrong++ == 0)
        ADD_FAILURE() << "read of page " << p.id << " bytes " << from << "+" << len;
    } else if (r < 90) {
      packChange(rng, cf, p);
      if (::testing::Test::HasFatalFailure()) return;
    } else {
      kdbPageMemoryUse(db, 1 + static_cast<int>(rng() % 400));
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Whether the database's page cache has a scratch file (made with its first page).
bool packScratch(Database* db, CacheFile* cf) {
  if (kdbSetPagePacking(db, true) != kdfOk) return false;
  int id = 0;
  if (cf->allocPage(&id, 100, 108, 999, 0) != kdfOk) return false;
  const bool scratch = kdbPageMemoryStats(db).scratch;
  (void)cf->deletePage(id);
  return scratch;
}

// Sets the commit's helper as asked and back to the default on leaving.
struct PackHelperSetting {
  explicit PackHelperSetting(int use) { kdbSetCommitHelper(use); }
  ~PackHelperSetting() { kdbSetCommitHelper(-1); }
  PackHelperSetting(const PackHelperSetting&) = delete;
  PackHelperSetting& operator=(const PackHelperSetting&) = delete;
};

}  // namespace

TEST_F(KdbTest, PackedPagesOfEveryKindKeepTheirBytesThroughRandomReadsWritesAndAReopen) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  if (!packScratch(db, cf)) GTEST_SKIP() << "no scratch file: pages stay resident";
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const long long budget = static_cast<long long>(1 + seed % 3) << 20;
    ASSERT_EQ(kdbSetPageResidentBudget(db, budget), kdfOk);
    std::vector<PackPage> pages;
    packMakePages(db, cf, rng, 10LL << 20, pages);
    if (HasFatalFailure()) return;
    if (!packAnonymous(pages[0].addr)) GTEST_SKIP() << "pages lie in a mapping of the scratch file: none are packed";
    EXPECT_GT(packClosedPages(pages), packSystemPages(pages) / 2);
    EXPECT_EQ(packWrongPages(db, pages, "made"), 0);
    packRandomUse(db, cf, rng, pages, 4000);
    if (HasFatalFailure()) return;
    EXPECT_GT(packClosedPages(pages), 0);
    EXPECT_EQ(packWrongPages(db, pages, "changed"), 0);
    ASSERT_TRUE(db->commit().isOk());
    EXPECT_EQ(packWrongPages(db, pages, "committed"), 0);
    // Changes after the commit, and a second commit.
    packRandomUse(db, cf, rng, pages, 1000);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(db->commit().isOk());
    packReopenCheckAndDelete(
        db, [this] { reopen(); }, cf, pages, budget);
    if (HasFatalFailure()) return;
  }
}

TEST_F(KdbTest, PackedPagesReadFromOtherThreadsMatchAndTakeWritesAfterwards) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  if (!packScratch(db, cf)) GTEST_SKIP() << "no scratch file: pages stay resident";
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed * 31 + 7);
    ASSERT_EQ(kdbSetPageResidentBudget(db, 1LL << 20), kdfOk);
    std::vector<PackPage> pages;
    packMakePages(db, cf, rng, 8LL << 20, pages);
    if (HasFatalFailure()) return;
    if (!packAnonymous(pages[0].addr)) GTEST_SKIP() << "pages lie in a mapping of the scratch file: none are packed";
    const long long all = packSystemPages(pages);
    EXPECT_GT(packClosedPages(pages), all / 2);
    // One other thread reads every page while this one waits.
    int wrongThere = -1;
    std::thread reader([&] { wrongThere = packWrongPages(nullptr, pages, "read by another thread"); });
    reader.join();
    EXPECT_EQ(wrongThere, 0);
    // This thread takes the pages out again, changes them and reads them.
    kdbPageMemoryUse(db, 4096);
    packRandomUse(db, cf, rng, pages, 2000);
    if (HasFatalFailure()) return;
    EXPECT_EQ(packWrongPages(db, pages, "changed after the other thread's reads"), 0);
    // Two threads read disjoint halves at once, after the pages left memory again.
    for (int round = 0; round < 3; ++round) {
      kdbPageMemoryUse(db, 4096);
      EXPECT_GT(packClosedPages(pages), 0) << round;
      const std::size_t half = pages.size() / 2;
      const std::vector<PackPage> first(pages.begin(), pages.begin() + static_cast<std::ptrdiff_t>(half));
      std::vector<PackPage> second(pages.begin() + static_cast<std::ptrdiff_t>(half), pages.end());
      // The copies keep the addresses; the second half is read from its end.
      std::reverse(second.begin(), second.end());
      int wrongA = -1, wrongB = -1;
      std::thread a([&] { wrongA = packWrongPages(nullptr, first, "first half"); });
      std::thread b([&] { wrongB = packWrongPages(nullptr, second, "second half"); });
      a.join();
      b.join();
      EXPECT_EQ(wrongA, 0) << round;
      EXPECT_EQ(wrongB, 0) << round;
      packRandomUse(db, cf, rng, pages, 300);
      if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(db->commit().isOk());
    packReopenCheckAndDelete(
        db, [this] { reopen(); }, cf, pages);
    if (HasFatalFailure()) return;
  }
}

TEST_F(KdbTest, ACommitOfMostlyPackedPagesSavesTheirBytesWithAndWithoutTheHelper) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  if (!packScratch(db, cf)) GTEST_SKIP() << "no scratch file: pages stay resident";
  for (int helper : {1, 0}) {
    PackHelperSetting setting(helper);
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(testing::Message() << "helper " << helper << " seed " << seed);
      std::mt19937 rng(seed * 1009 + static_cast<unsigned>(helper));
      const long long budget = static_cast<long long>(1 + seed % 2) << 20;
      ASSERT_EQ(kdbSetPageResidentBudget(db, budget), kdfOk);
      std::vector<PackPage> pages;
      packMakePages(db, cf, rng, 8LL << 20, pages);
      if (HasFatalFailure()) return;
      if (!packAnonymous(pages[0].addr)) GTEST_SKIP() << "pages lie in a mapping of the scratch file: none are packed";
      // A commit of new pages, most of them packed.
      kdbPageMemoryUse(db, 4096);
      const long long all = packSystemPages(pages);
      EXPECT_GT(packClosedPages(pages), all / 2);
      ASSERT_TRUE(db->commit().isOk());
      // A commit of changed pages, most of them packed again.
      packRandomUse(db, cf, rng, pages, 1500);
      if (HasFatalFailure()) return;
      kdbPageMemoryUse(db, 4096);
      EXPECT_GT(packClosedPages(pages), all / 2);
      ASSERT_TRUE(db->commit().isOk());
      EXPECT_EQ(packWrongPages(db, pages, "committed"), 0);
      packReopenCheckAndDelete(
          db, [this] { reopen(); }, cf, pages);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(KdbTest, PackedPagesOfTwoOpenDatabasesComeBackEachWithItsOwnBytes) {
  // Two databases pack pages side by side; each page's fault is served by its own page cache, also
  // after the other database closed.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  if (!packScratch(db, cf)) GTEST_SKIP() << "no scratch file: pages stay resident";
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed * 613 + 1);
    const std::string otherPath = scratchPath("other.db");
    Db other;
    ASSERT_TRUE(other.create(otherPath.c_str(), "2008 r2").isOk());
    CacheFile* ocf = other.getWriteFile()->getCacheFile();
    ASSERT_EQ(kdbSetPageResidentBudget(db, 1LL << 20), kdfOk);
    ASSERT_EQ(kdbSetPageResidentBudget(&other, 1LL << 20), kdfOk);
    ASSERT_EQ(kdbSetPagePacking(&other, true), kdfOk);
    std::vector<PackPage> mine, theirs;
    for (int part = 0; part < 6; ++part) {
      packMakePages(db, cf, rng, 1LL << 20, mine);
      packMakePages(&other, ocf, rng, 1LL << 20, theirs);
      if (HasFatalFailure()) return;
    }
    if (!packAnonymous(mine[0].addr)) GTEST_SKIP() << "pages lie in a mapping of the scratch file: none are packed";
    EXPECT_GT(packClosedPages(mine), 0);
    EXPECT_GT(packClosedPages(theirs), 0);
    for (int round = 0; round < 3; ++round) {
      packRandomUse(db, cf, rng, mine, 500);
      packRandomUse(&other, ocf, rng, theirs, 500);
      if (HasFatalFailure()) return;
    }
    EXPECT_EQ(packWrongPages(&other, theirs, "the other database's"), 0);
    EXPECT_EQ(packWrongPages(db, mine, "this database's"), 0);
    // The other database's pages saved, and the database closed: this one's pages still come back.
    ASSERT_TRUE(other.commit().isOk());
    other.close();
    kdbPageMemoryUse(db, 4096);
    EXPECT_GT(packClosedPages(mine), 0);
    EXPECT_EQ(packWrongPages(db, mine, "after the other database closed"), 0);
    ASSERT_TRUE(other.open(otherPath.c_str(), kdbModeReadOnly).isOk());
    EXPECT_EQ(packWrongAfterReopen(other.getWriteFile()->getCacheFile(), theirs), 0);
    other.close();
    std::filesystem::remove(otherPath);
    for (const PackPage& p : mine) ASSERT_EQ(cf->deletePage(p.id), kdfOk);
    ASSERT_TRUE(db->commit().isOk());
  }
}

namespace {

// Packs pages of the database, for the faults at other addresses that follow.
bool packSomePages(Database* db, CacheFile* cf) {
  if (!packScratch(db, cf)) return false;
  std::mt19937 rng(5);
  if (kdbSetPageResidentBudget(db, 1LL << 20) != kdfOk) return false;
  std::vector<PackPage> pages;
  packMakePages(db, cf, rng, 8LL << 20, pages);
  return !pages.empty() && packClosedPages(pages) > 0;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPackSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPackSanitized = true;
#else
constexpr bool kPackSanitized = false;
#endif
#else
constexpr bool kPackSanitized = false;
#endif

// Whether a process ended by its fault: killed by the signal, or, under the address sanitizer
// (whose handler was there before the page cache's), by the sanitizer's report and exit.
bool packEndedByFault(int status) {
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGSEGV;
  return kPackSanitized && WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

// What the process writes as it ends by the fault (the sanitizer's report names it).
const char* const kPackFaultText = kPackSanitized ? "SEGV" : "";

}  // namespace

TEST_F(KdbTest, FaultsAwayFromPackedPagesStillEndTheProcess) {
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  if (!packScratch(db, cf)) GTEST_SKIP() << "no scratch file: pages stay resident";
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A write to a page of the test's own closed to access.
  EXPECT_EXIT(
      {
        if (!packSomePages(db, cf)) std::_Exit(3);
        void* m = ::mmap(nullptr, packSys(), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) std::_Exit(4);
        *static_cast<volatile char*>(m) = 1;
        std::_Exit(0);
      },
      packEndedByFault, kPackFaultText);
  // A read at an address that nothing maps.
  EXPECT_EXIT(
      {
        if (!packSomePages(db, cf)) std::_Exit(3);
        volatile char* low = reinterpret_cast<volatile char*>(std::uintptr_t{16});
        (void)*low;
        std::_Exit(0);
      },
      packEndedByFault, kPackFaultText);
  GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(KdbTest, PagesMadeInTheMemoryOfDeletedPackedPagesStartEmpty) {
  // Pages made, packed and deleted; pages of the same sizes made after them take their memory,
  // read as zeros and keep what is written to them.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  if (!packScratch(db, cf)) GTEST_SKIP() << "no scratch file: pages stay resident";
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed * 7 + 3);
    ASSERT_EQ(kdbSetPageResidentBudget(db, static_cast<long long>(1 + seed % 3) << 20), kdfOk);
    std::vector<PackPage> pages;
    packMakePages(db, cf, rng, 8LL << 20, pages);
    if (HasFatalFailure()) return;
    if (!packAnonymous(pages[0].addr)) GTEST_SKIP() << "pages lie in a mapping of the scratch file: none are packed";
    // Nothing left all zeros: a page given again shows any old byte.
    for (PackPage& p : pages) {
      if (std::all_of(p.want.begin(), p.want.end(), [](char c) { return c == 0; })) packChange(rng, cf, p);
      if (HasFatalFailure()) return;
    }
    kdbPageMemoryUse(db, 4096);
    EXPECT_GT(packClosedPages(pages), 0);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      // Delete about half of them, some still packed, some brought back by a read.
      std::vector<PackPage> kept, gone;
      for (PackPage& p : pages) {
        const unsigned r = rng() % 4;
        if (r == 0) {
          volatile char c = p.addr[rng() % p.want.size()];
          (void)c;
        }
        (r < 2 ? gone : kept).push_back(std::move(p));
      }
      for (const PackPage& p : gone) ASSERT_EQ(cf->deletePage(p.id), kdfOk);
      // The same sizes again, in another order: zeros at first.
      std::shuffle(gone.begin(), gone.end(), rng);
      int dirty = 0;
      for (PackPage& p : gone) {
        ASSERT_EQ(cf->allocPage(&p.id, static_cast<int>(p.want.size()), 108, 999, 0), kdfOk);
        ASSERT_EQ(cf->addrForWrite(p.id, &p.addr), kdfOk);
        const std::size_t n = p.want.size();
        std::size_t at = 0;
        while (at < n && p.addr[at] == 0) ++at;
        if (at < n && dirty++ == 0) ADD_FAILURE() << "new page of " << n << " bytes has byte " << at << " set";
        p.want = packContents(rng, n, reinterpret_cast<std::uintptr_t>(p.addr));
        if (std::all_of(p.want.begin(), p.want.end(), [](char c) { return c == 0; })) p.want[n - 1] = 1;
        std::memcpy(p.addr, p.want.data(), n);
        kdbPageMemoryUse(db, 1);
      }
      EXPECT_EQ(dirty, 0);
      pages = std::move(kept);
      for (PackPage& p : gone) pages.push_back(std::move(p));
      kdbPageMemoryUse(db, 4096);
      EXPECT_EQ(packWrongPages(db, pages, "after pages were made again"), 0);
    }
    for (const PackPage& p : pages) ASSERT_EQ(cf->deletePage(p.id), kdfOk);
    ASSERT_TRUE(db->commit().isOk());
  }
}

namespace {

// Two threads at one gate: each call waits until both threads have called it as often.
class PackGate {
 public:
  void pass() {
    const int mine = m_arrived.fetch_add(1) / 2 + 1;
    while (m_arrived.load() < 2 * mine) std::this_thread::yield();
  }

 private:
  std::atomic<int> m_arrived{0};
};

// In a process of its own: a page is packed again and again, and after each time this thread and
// another read the same byte of it at once, then all of it. Exits 0 when every read matched and
// the page was packed in every round; 1 on a wrong byte, 2 when the page stayed in memory.
[[noreturn]] void packSharedReads(Database* db, CacheFile* cf, unsigned seed, int rounds) {
  std::mt19937 rng(seed);
  if (kdbSetPageResidentBudget(db, 1LL << 20) != kdfOk) std::_Exit(3);
  std::vector<PackPage> pages;
  packMakePages(db, cf, rng, 4LL << 20, pages);
  std::vector<PackPage> one;
  while (one.empty()) {
    const PackPage& p = pages[rng() % pages.size()];
    if (std::any_of(p.want.begin(), p.want.end(), [](char c) { return c != 0; })) one.push_back(p);
  }
  const PackPage& page = one[0];
  const std::size_t at = rng() % page.want.size();
  PackGate gate;
  std::atomic<int> wrong{0};
  std::atomic<bool> stop{false};
  auto read = [&] {
    if (*static_cast<volatile char*>(page.addr + at) != page.want[at]) ++wrong;
    if (std::memcmp(page.addr, page.want.data(), page.want.size()) != 0) ++wrong;
  };
  std::thread other([&] {
    for (;;) {
      gate.pass();
      if (stop) return;
      read();
      gate.pass();
    }
  });
  int open = 0;
  for (int round = 0; round < rounds; ++round) {
    // A lowered budget takes the page out at once.
    (void)kdbSetPageResidentBudget(db, 8LL << 20);
    (void)kdbSetPageResidentBudget(db, 4096);
    open += packClosedPages(one) > 0 ? 0 : 1;
    gate.pass();
    read();
    gate.pass();
  }
  stop = true;
  gate.pass();
  other.join();
  std::_Exit(wrong != 0 ? 1 : open != 0 ? 2 : 0);
}

}  // namespace

TEST_F(KdbTest, TwoThreadsTouchingOnePackedPageAtOnceCarryOnRoundAfterRound) {
  // When the threads fault at the page together, one brings it back while the other waits; the
  // waiting one goes on with the page's bytes, in every round.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  if (!packScratch(db, cf)) GTEST_SKIP() << "no scratch file: pages stay resident";
  {
    int id = 0;
    char* a = nullptr;
    ASSERT_EQ(cf->allocPage(&id, 4096, 108, 999, 0), kdfOk);
    ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
    const bool anon = packAnonymous(a);
    ASSERT_EQ(cf->deletePage(id), kdfOk);
    if (!anon) GTEST_SKIP() << "pages lie in a mapping of the scratch file: none are packed";
  }
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (unsigned seed = 1; seed <= 4; ++seed) {
    EXPECT_EXIT(packSharedReads(db, cf, seed, 400), ::testing::ExitedWithCode(0), "") << "seed " << seed;
  }
  GTEST_FLAG_SET(death_test_style, style);
}

namespace {

// The most mappings a process may have (0 when the system does not tell).
long long packMappingLimit() {
  long long limit = 0;
  std::FILE* f = std::fopen("/proc/sys/vm/max_map_count", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%lld", &limit) != 1) limit = 0;
  std::fclose(f);
  return limit;
}

// A generator of 32-bit words (splitmix64) for the hundreds of MB of the many-pages test, where
// std::mt19937 in a test program compiled without optimisation takes most of the test's time.
struct PackFastRng {
  using result_type = std::uint32_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return 0xFFFFFFFFu; }
  explicit PackFastRng(std::uint64_t seed) : s(seed) {}
  result_type operator()() {
    s += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<result_type>((z ^ (z >> 31)) >> 32);
  }
  std::uint64_t s;
};

// The expected bytes of page i of a seed's set.
std::vector<char> packManyContents(unsigned seed, std::size_t i, std::size_t bytes, const char* addr) {
  PackFastRng rng(static_cast<std::uint64_t>(seed) << 32 | i);
  return packContents(rng, bytes, reinterpret_cast<std::uintptr_t>(addr));
}

// The number of this process's mappings.
long long packMappingCount() {
  std::FILE* f = std::fopen("/proc/self/maps", "r");
  if (!f) return -1;
  long long lines = 0;
  for (int c; (c = std::fgetc(f)) != EOF;) lines += c == '\n';
  std::fclose(f);
  return lines;
}

// Takes all but about `room` of the mappings the system allows this process: a reserved range
// whose every other page is readable, so that no two neighbours merge. The range is never touched
// and ends with the process. False where the mappings cannot be taken.
bool packLeaveMappings(long long limit, long long room) {
  const long long used = packMappingCount();
  if (used < 0) return false;
  const long long take = limit - used - room;
  if (take <= 2) return true;
  const std::size_t sys = packSys();
  const long long pages = take + 1;
  char* r = static_cast<char*>(::mmap(nullptr, static_cast<std::size_t>(pages) * sys, PROT_NONE,
                                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
  if (r == MAP_FAILED) return false;
  // Each readable page inside the range splits it: two mappings more for each.
  for (long long k = 1, made = 1; made < take; k += 2, made += 2)
    if (::mprotect(r + k * static_cast<long long>(sys), sys, PROT_READ) != 0) return false;
  const long long left = limit - packMappingCount();
  return left > room / 2 && left < room + room / 2;
}

// In a process of its own: pages of random sizes, of more system pages than the process may have
// mappings, made under a budget of 1 MB, then read back in order and at random. All but about
// `room` of the system's `limit` of mappings are taken first, and the pages are a quarter more
// than that room. Exits 0 when every page matched, 1 otherwise.
[[noreturn]] void packManyPages(Database* db, CacheFile* cf, unsigned seed, long long limit, long long room) {
  if (!packLeaveMappings(limit, room)) std::_Exit(6);
  const long long systemPages = room + room / 4;
  if (kdbSetPageResidentBudget(db, 1LL << 20) != kdfOk) std::_Exit(3);
  std::mt19937 rng(seed);
  std::vector<char*> addr;
  std::vector<std::size_t> size;
  const std::size_t sys = packSys();
  for (long long made = 0; made < systemPages;) {
    const std::size_t bytes = packPageBytes(rng);
    int id = 0;
    char* a = nullptr;
    if (cf->allocPage(&id, static_cast<int>(bytes), 108, 999, 0) != kdfOk) std::_Exit(4);
    if (cf->addrForWrite(id, &a) != kdfOk) std::_Exit(5);
    const std::vector<char> w = packManyContents(seed, addr.size(), bytes, a);
    std::memcpy(a, w.data(), bytes);
    addr.push_back(a);
    size.push_back(bytes);
    made += static_cast<long long>((bytes + sys - 1) / sys);
    kdbPageMemoryUse(db, 1);
  }
  int wrong = 0;
  auto check = [&](std::size_t i) {
    wrong += std::memcmp(addr[i], packManyContents(seed, i, size[i], addr[i]).data(), size[i]) != 0;
    kdbPageMemoryUse(db, 1);
  };
  for (std::size_t i = 0; i < addr.size(); ++i) check(i);
  for (std::size_t k = 0; k < addr.size(); ++k) check(rng() % addr.size());
  std::_Exit(wrong == 0 ? 0 : 1);
}

}  // namespace

TEST_F(KdbTest, PackedPagesOfMoreSystemPagesThanTheProcessMayHaveMappingsComeBack) {
  // Pages that come back take no mapping of their own each: a quarter more system pages than the
  // mappings the process has left are made, packed, and read back. The process first takes all
  // but 4,096 of the system's limit, so that the pages reach the limit at a fraction of its size.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  if (!packScratch(db, cf)) GTEST_SKIP() << "no scratch file: pages stay resident";
  const long long limit = packMappingLimit();
  if (limit <= 0 || limit > (1LL << 20)) GTEST_SKIP() << "mapping limit " << limit << ": too many mappings to take";
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(packManyPages(db, cf, 1, limit, 4096), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(KdbTest, PackingIsAskedForAndTakesEffectWhileNoPageHasLeftMemory) {
  // Pages leave memory as they are unless packing is asked for; asked before any page left
  // memory it holds (and can be withdrawn), asked after it does not, and a reopen forgets it.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  int id = 0;
  ASSERT_EQ(cf->allocPage(&id, 4096, 108, 999, 0), kdfOk);
  char* a = nullptr;
  ASSERT_EQ(cf->addrForWrite(id, &a), kdfOk);
  const bool anon = packAnonymous(a);
  ASSERT_EQ(cf->deletePage(id), kdfOk);
  if (!kdbPageMemoryStats(db).scratch || !anon) GTEST_SKIP() << "no anonymous range: nothing is packed";
  EXPECT_FALSE(kdbPageMemoryStats(db).packed);
  ASSERT_EQ(kdbSetPagePacking(db, true), kdfOk);
  EXPECT_TRUE(kdbPageMemoryStats(db).packed);
  ASSERT_EQ(kdbSetPagePacking(db, false), kdfOk);
  EXPECT_FALSE(kdbPageMemoryStats(db).packed);
  // Pages leave memory as they are: afterwards packing cannot start.
  std::mt19937 rng(5);
  ASSERT_EQ(kdbSetPageResidentBudget(db, 1LL << 20), kdfOk);
  std::vector<PackPage> pages;
  packMakePages(db, cf, rng, 4LL << 20, pages);
  if (HasFatalFailure()) return;
  kdbPageMemoryUse(db, 4096);
  EXPECT_GT(kdbPageMemoryStats(db).sweeps, 0);
  EXPECT_EQ(packClosedPages(pages), 0);
  ASSERT_EQ(kdbSetPagePacking(db, true), kdfOk);
  EXPECT_FALSE(kdbPageMemoryStats(db).packed);
  EXPECT_EQ(packWrongPages(db, pages, "made"), 0);
  ASSERT_TRUE(db->commit().isOk());
  reopen();
  cf = db->getWriteFile()->getCacheFile();
  ASSERT_EQ(cf->allocPage(&id, 4096, 108, 999, 0), kdfOk);
  EXPECT_FALSE(kdbPageMemoryStats(db).packed);
  ASSERT_EQ(cf->deletePage(id), kdfOk);
  ASSERT_TRUE(db->commit().isOk());
  reopen();
  // Asked before the first page, packing starts with it.
  ASSERT_EQ(kdbSetPagePacking(db, true), kdfOk);
  cf = db->getWriteFile()->getCacheFile();
  ASSERT_EQ(cf->allocPage(&id, 4096, 108, 999, 0), kdfOk);
  EXPECT_TRUE(kdbPageMemoryStats(db).packed);
  ASSERT_EQ(cf->deletePage(id), kdfOk);
}

namespace {

// Pages of the stored rows, read by the sqlite3 library through the system's VFS, that differ from
// the expected ones (a row's data as it is, or in its compact form where its capacity is
// negated); ids of `gone` that still have a row count too.
int packWrongRows(const std::string& file, const std::vector<PackPage>& pages, const std::vector<int>& gone) {
  sqlite3* s = nullptr;
  if (sqlite3_open_v2(file.c_str(), &s, SQLITE_OPEN_READONLY, "unix") != SQLITE_OK) {
    sqlite3_close(s);
    ADD_FAILURE() << "cannot open " << file;
    return -1;
  }
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(s, "SELECT cap, data FROM \"_kdb_page\" WHERE id=?1", -1, &q, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(s);
    sqlite3_close(s);
    return -1;
  }
  int wrong = 0;
  for (const PackPage& p : pages) {
    sqlite3_bind_int(q, 1, p.id);
    std::vector<char> got(p.want.size(), 0);
    bool ok = sqlite3_step(q) == SQLITE_ROW;
    if (ok) {
      const int cap = sqlite3_column_int(q, 0);
      const auto* data = static_cast<const char*>(sqlite3_column_blob(q, 1));
      const auto n = static_cast<std::size_t>(sqlite3_column_bytes(q, 1));
      std::size_t bytes = 0;
      if (cap < 0) {
        ok = static_cast<std::size_t>(-cap) == got.size() && kdbPageDecode(data, n, got.data(), got.size(), &bytes);
      } else {
        ok = n <= got.size();
        if (ok && n > 0) std::memcpy(got.data(), data, n);
      }
    }
    sqlite3_reset(q);
    if (!ok || got != p.want) {
      if (wrong++ == 0) ADD_FAILURE() << "stored row of page " << p.id << " of " << p.want.size() << " bytes";
    }
  }
  for (const int id : gone) {
    sqlite3_bind_int(q, 1, id);
    if (sqlite3_step(q) == SQLITE_ROW && wrong++ == 0) ADD_FAILURE() << "deleted page " << id << " still stored";
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  sqlite3_close(s);
  return wrong;
}

// Rounds of uses of random pages (a read of a byte, or a change) each followed by a sweep: the
// pages used leave memory packed again, their forms at the scratch file's end, in the order of no
// id.
void packScatterForms(Database* db, CacheFile* cf, std::mt19937& rng, std::vector<PackPage>& pages, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    for (PackPage& p : pages) {
      const unsigned r = rng() % 12;
      if (r == 0) {
        volatile char c = p.addr[rng() % p.want.size()];
        (void)c;
      } else if (r == 1) {
        packChange(rng, cf, p);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
    kdbPageMemoryUse(db, 4096);
  }
}

}  // namespace

TEST_F(KdbTest, ACommitReadsPackedPagesWhoseFormsLieOutOfOrderInTheScratchFile) {
  // The commit reads the pages in the order of their ids; their forms, packed, packed again after
  // uses in random order and left by deleted pages, lie all over the scratch file: the windows of
  // the file it reads hold some forms, miss others, and cut some at their end. With and without
  // the helper, the rows stored, read by the sqlite3 library and after a reopen, are the pages'
  // bytes.
  CacheFile* cf = db->getWriteFile()->getCacheFile();
  if (!packScratch(db, cf)) GTEST_SKIP() << "no scratch file: pages stay resident";
  for (int helper : {1, 0}) {
    PackHelperSetting setting(helper);
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(testing::Message() << "helper " << helper << " seed " << seed);
      std::mt19937 rng(seed * 7717 + static_cast<unsigned>(helper));
      ASSERT_EQ(kdbSetPageResidentBudget(db, 1LL << 20), kdfOk);
      std::vector<PackPage> pages;
      packMakePages(db, cf, rng, 6LL << 20, pages);
      if (HasFatalFailure()) return;
      if (!packAnonymous(pages[0].addr)) GTEST_SKIP() << "pages lie in a mapping of the scratch file: none are packed";
      std::vector<int> gone;
      for (int commit = 0; commit < 2; ++commit) {
        SCOPED_TRACE(commit);
        kdbPageMemoryUse(db, 4096);
        packScatterForms(db, cf, rng, pages, 6);
        if (HasFatalFailure()) return;
        // Some pages deleted, packed or not.
        std::vector<PackPage> kept;
        for (PackPage& p : pages) {
          if (rng() % 8 == 0) {
            ASSERT_EQ(cf->deletePage(p.id), kdfOk);
            gone.push_back(p.id);
          } else {
            kept.push_back(std::move(p));
          }
        }
        pages = std::move(kept);
        kdbPageMemoryUse(db, 4096);
        EXPECT_GT(packClosedPages(pages), packSystemPages(pages) / 2);
        ASSERT_TRUE(db->commit().isOk());
        EXPECT_EQ(packWrongPages(db, pages, "committed"), 0);
        EXPECT_EQ(packWrongRows(path, pages, gone), 0);
        // Changes to some pages for the next commit.
        for (PackPage& p : pages) {
          if (rng() % 3 == 0) packChange(rng, cf, p);
          if (HasFatalFailure()) return;
        }
      }
      ASSERT_TRUE(db->commit().isOk());
      EXPECT_EQ(packWrongRows(path, pages, gone), 0);
      packReopenCheckAndDelete(
          db, [this] { reopen(); }, cf, pages);
      if (HasFatalFailure()) return;
    }
  }
}
