// Page cache at 256 and 2,048 pages of 128 KB (32 and 256 MB): pages allocated, filled through
// their addresses and committed, beside the same bytes in process memory saved as blobs with a
// plain prepared statement in one transaction. The page cache side reports the resident bytes
// that its budget leaves and the sweeps that kept them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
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

}  // namespace

BENCHMARK(BM_PageCacheWriteCommit)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainBuffersWriteCommit)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
