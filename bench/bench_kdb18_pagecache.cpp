// Page cache at 256 and 2,048 pages of 128 KB (32 and 256 MB): pages allocated, filled through
// their addresses and committed, beside the same bytes in process memory saved as blobs with a
// plain prepared statement in one transaction. The page cache side reports the resident bytes
// that its budget leaves and the sweeps that kept them. Then reads at random places of the same
// pages, 63 of 64 within 4 MB of them (the pages in use) and the others anywhere, beside
// the same reads of process memory, with a resident budget of 24 MB: the sweeps keep the pages in
// use (page faults and sweeps reported). Then passes over the same pages in order, changing a
// word in every 512 bytes, beside the same passes over process memory: the pages the sweeps took
// out are read back as the pass reaches them (fault traps reported). The reads and the passes run
// with pages leaving memory as they are (second argument 0) and packed (1), where a page read back
// costs a fault and a decode.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <linux/perf_event.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/kdb/kdb.h"
#include "platform/kdb/kdb_pagememory.h"

namespace {

constexpr int kPageCacheBenchPage = 131072;

std::string pageCacheBenchPath(const char* stem) {
  return "/tmp/bench_kdb18_pagecache_" + std::to_string(getpid()) + "_" + stem + ".db";
}

void pageCacheBenchFill(char* a, int page) {
  for (int i = 0; i < kPageCacheBenchPage; i += 64) std::memcpy(a + i, &page, sizeof page);
}

void BM_PageCacheWriteCommit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = pageCacheBenchPath("kdb");
  KdfMemoryStats last;
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(path.c_str());
    auto db = std::make_unique<Database>();
    db->create(path.c_str(), "bench");
    CacheFile* cache = db->getWriteFile()->getCacheFile();
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) {
      int id = 0;
      char* a = nullptr;
      if (cache->allocPage(&id, kPageCacheBenchPage, 1, 1, 0) != kdfOk || cache->addrForWrite(id, &a) != kdfOk) {
        state.SkipWithError("page cache failed");
        break;
      }
      pageCacheBenchFill(a, i);
    }
    if (!db->commit().isOk()) state.SkipWithError("commit failed");
    state.PauseTiming();
    last = kdbPageMemoryStats(db.get());
    db->close();
    db.reset();
    std::remove(path.c_str());
    state.ResumeTiming();
  }
  state.counters["resident_MB"] = static_cast<double>(last.residentBytes) / (1 << 20);
  state.counters["sweeps"] = static_cast<double>(last.sweeps);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n) * kPageCacheBenchPage);
}

void BM_PlainBuffersWriteCommit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = pageCacheBenchPath("sqlite");
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA cache_size=-16384; CREATE TABLE page(id INTEGER PRIMARY KEY, data BLOB);", nullptr,
                 nullptr, nullptr);
    state.ResumeTiming();
    std::vector<std::unique_ptr<char[]>> pages(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      pages[i].reset(new char[kPageCacheBenchPage]());
      pageCacheBenchFill(pages[i].get(), i);
    }
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO page VALUES(?1, ?2)", -1, &st, nullptr);
    for (int i = 0; i < n; ++i) {
      sqlite3_bind_int(st, 1, i + 1);
      sqlite3_bind_blob(st, 2, pages[i].get(), kPageCacheBenchPage, SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit failed");
    state.PauseTiming();
    sqlite3_close(db);
    pages.clear();
    std::remove(path.c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n) * kPageCacheBenchPage);
}

// Reads per iteration of the random read benchmarks; the pages in use are the first of the pages.
constexpr int kPageCacheBenchReads = 1 << 20;
constexpr int kPageCacheBenchHotPages = 32;
constexpr std::int64_t kPageCacheBenchBudget = std::int64_t{24} << 20;

long pageCacheBenchFaults() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt + u.ru_majflt;
}

// Reads at random places of `pages`, 63 of 64 among the hot pages; `uses` is called after
// every 256 reads with their count.
template <class Uses>
std::int64_t pageCacheBenchRead(const std::vector<char*>& pages, std::mt19937& rng, Uses uses) {
  std::int64_t sum = 0;
  const auto n = static_cast<std::uint32_t>(pages.size());
  for (int i = 0; i < kPageCacheBenchReads; ++i) {
    const std::uint32_t r = rng();
    const std::uint32_t page = (r & 63) != 0 ? (r >> 6) % kPageCacheBenchHotPages : (r >> 6) % n;
    sum += pages[page][rng() % kPageCacheBenchPage];
    if ((i & 255) == 255) uses(256);
  }
  return sum;
}

// n filled pages of plain memory, held by buffers.
std::vector<char*> pageCacheBenchPlainPages(int n, std::vector<std::unique_ptr<char[]>>& buffers) {
  buffers.resize(static_cast<std::size_t>(n));
  std::vector<char*> pages(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    buffers[i].reset(new char[kPageCacheBenchPage]());
    pages[i] = buffers[i].get();
    pageCacheBenchFill(pages[i], i);
  }
  return pages;
}

// A new database at path with the benchmarks' budget and n filled pages, whose addresses go to
// pages, packed when they leave memory where `packed`; null when the page cache fails.
std::unique_ptr<Database> pageCacheBenchDatabase(const std::string& path, int n, std::vector<char*>& pages,
                                                 bool packed = false) {
  std::remove(path.c_str());
  auto db = std::make_unique<Database>();
  db->create(path.c_str(), "bench");
  kdbSetPageResidentBudget(db.get(), kPageCacheBenchBudget);
  kdbSetPagePacking(db.get(), packed);
  CacheFile* cache = db->getWriteFile()->getCacheFile();
  pages.assign(static_cast<std::size_t>(n), nullptr);
  for (int i = 0; i < n; ++i) {
    int id = 0;
    if (cache->allocPage(&id, kPageCacheBenchPage, 1, 1, 0) != kdfOk || cache->addrForWrite(id, &pages[i]) != kdfOk)
      return nullptr;
    pageCacheBenchFill(pages[i], i);
  }
  return db;
}

void BM_PageCacheHotReads(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = pageCacheBenchPath("hot");
  std::vector<char*> pages;
  std::unique_ptr<Database> db = pageCacheBenchDatabase(path, n, pages, state.range(1) != 0);
  if (!db) {
    state.SkipWithError("page cache failed");
    return;
  }
  std::mt19937 rng(18);
  Database* d = db.get();
  std::int64_t sum = 0;
  const std::int64_t sweeps = kdbPageMemoryStats(d).sweeps;
  const long faults = pageCacheBenchFaults();
  for (auto _ : state) sum += pageCacheBenchRead(pages, rng, [d](int uses) { kdbPageMemoryUse(d, uses); });
  const KdfMemoryStats s = kdbPageMemoryStats(d);
  benchmark::DoNotOptimize(sum);
  state.counters["faults"] =
      static_cast<double>(pageCacheBenchFaults() - faults) / static_cast<double>(state.iterations());
  state.counters["sweeps"] = static_cast<double>(s.sweeps - sweeps) / static_cast<double>(state.iterations());
  state.counters["resident_MB"] = static_cast<double>(s.residentBytes) / (1 << 20);
  state.SetItemsProcessed(state.iterations() * kPageCacheBenchReads);
  db->close();
  db.reset();
  std::remove(path.c_str());
}

void BM_PlainBuffersHotReads(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<char[]>> buffers;
  const std::vector<char*> pages = pageCacheBenchPlainPages(n, buffers);
  std::mt19937 rng(18);
  std::int64_t sum = 0;
  for (auto _ : state) sum += pageCacheBenchRead(pages, rng, [](int) {});
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kPageCacheBenchReads);
}

// Page faults taken by this thread (the system's count of fault traps: pages a call brought into
// memory ahead of use are not among them); -1 when the system does not count them.
class PageCacheBenchTraps {
 public:
  PageCacheBenchTraps() {
    perf_event_attr a{};
    a.size = sizeof a;
    a.type = PERF_TYPE_SOFTWARE;
    a.config = PERF_COUNT_SW_PAGE_FAULTS;
    a.exclude_kernel = 0;
    m_fd = static_cast<int>(::syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
  }
  ~PageCacheBenchTraps() {
    if (m_fd >= 0) ::close(m_fd);
  }
  long long count() const {
    long long v = 0;
    return m_fd >= 0 && ::read(m_fd, &v, sizeof v) == static_cast<ssize_t>(sizeof v) ? v : -1;
  }

 private:
  int m_fd = -1;
};

// One pass over the pages, in order, changing a word in every 512 bytes (as a step over records
// that counts something in each does); `uses` is called after every system page with 1.
template <class Uses>
void pageCacheBenchPass(const std::vector<char*>& pages, Uses uses) {
  const long sys = ::sysconf(_SC_PAGESIZE);
  for (char* page : pages)
    for (long at = 0; at < kPageCacheBenchPage; at += sys) {
      for (long k = 0; k < sys; k += 512) ++*reinterpret_cast<std::int32_t*>(page + at + k);
      uses(1);
    }
}

void BM_PageCachePassOverSweptPages(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = pageCacheBenchPath("pass");
  std::vector<char*> pages;
  std::unique_ptr<Database> db = pageCacheBenchDatabase(path, n, pages, state.range(1) != 0);
  if (!db) {
    state.SkipWithError("page cache failed");
    return;
  }
  Database* d = db.get();
  const PageCacheBenchTraps traps;
  const long long traps0 = traps.count();
  for (auto _ : state) pageCacheBenchPass(pages, [d](int uses) { kdbPageMemoryUse(d, uses); });
  const KdfMemoryStats s = kdbPageMemoryStats(d);
  state.counters["fault_traps"] =
      traps0 < 0 ? -1.0 : static_cast<double>(traps.count() - traps0) / static_cast<double>(state.iterations());
  state.counters["resident_MB"] = static_cast<double>(s.residentBytes) / (1 << 20);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n) * kPageCacheBenchPage);
  db->close();
  db.reset();
  std::remove(path.c_str());
}

void BM_PlainBuffersPass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<char[]>> buffers;
  const std::vector<char*> pages = pageCacheBenchPlainPages(n, buffers);
  for (auto _ : state) pageCacheBenchPass(pages, [](int) {});
  benchmark::DoNotOptimize(pages[0][0]);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n) * kPageCacheBenchPage);
}

// The page counts of the reads back, each with pages leaving memory as they are and packed.
void pageCacheBenchModes(benchmark::internal::Benchmark* b) {
  for (const int n : {256, 2048})
    for (const int packed : {0, 1}) b->Args({n, packed});
}

}  // namespace

BENCHMARK(BM_PageCacheWriteCommit)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainBuffersWriteCommit)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PageCacheHotReads)->Apply(pageCacheBenchModes)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PlainBuffersHotReads)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PageCachePassOverSweptPages)->Apply(pageCacheBenchModes)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PlainBuffersPass)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK_MAIN();
