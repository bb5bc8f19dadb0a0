// Region membership at 10,000, 100,000 and 1,000,000 elements: a list filled one element at a
// time (kept as runs of element ids), then its count, its members read back and the list that
// holds each element, beside the same (list, element) pairs in an indexed plain SQLite table in
// one run. Counters give the stored rows of each and the members read back are checked.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/fem_bench_model.h"
#include "db/fa/region/appregion.h"
#include "db/util/dbsession.h"

namespace {

// Hands back a path in the temp directory at which no database exists yet. A journal left by an
// interrupted run goes too, since SQLite could take it for an unfinished transaction of the new
// file. Removing a file that is absent is no error.
std::string runsBenchPath(const char* name) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / (std::string("krv_bench_runs_") + name);
  std::filesystem::remove(p);
  std::filesystem::remove(p.string() + "-journal");
  return p.string();
}

double runsBenchSeconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Timing is manual: the reported time is the sum of filling and reading back, while the holder
// lookups show only in their own counter, as the plain table has no matching step. Every step is
// chained on ok, so after a failed create the null list is never dereferenced.
void BM_RegionRunsAdd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = runsBenchPath("add.db");
  for (auto _ : state) {
    if (!femBenchOpen(path)) {
      state.SkipWithError("cannot open the model database");
      return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    KdbRef<AppRegionList> list;
    bool ok = DbCreateAppRegionList(list) == 0;
    // One call per element is the point of the benchmark. The commit that follows falls inside the
    // same interval, so add_s includes it.
    for (int id = 1; ok && id <= n; ++id) ok = DbAppRegionListAddOne(124, id, 0, list) == 0;
    ok = ok && DbCommit() == 0;
    const double added = runsBenchSeconds(t0);

    const auto t1 = std::chrono::steady_clock::now();
    int count = 0;
    ok = ok && DbGetAppRegionListItemCount(list->id(), &count) == 0 && count == n;
    std::vector<int> ids(static_cast<size_t>(n));
    int got = n;
    ok = ok && DbGetAppRegionListItems(list->id(), &got, nullptr, ids.data(), nullptr) == 0 && got == n;
    // Ids went in as 1 to n, so slot i must hold i + 1. This checks the order as well as the
    // membership.
    for (int i = 0; ok && i < n; ++i) ok = ids[static_cast<size_t>(i)] == i + 1;
    const double read = runsBenchSeconds(t1);

    const auto t2 = std::chrono::steady_clock::now();
    KdbRef<AppRegionList> holder;
    // Samples 1000 ids spread over the range: n = 10000 steps by 10 through 1, 11, ... 9991. n
    // must be at least 1000, because a smaller one gives step 0 and the loop would not advance.
    for (int id = 1; ok && id <= n; id += n / 1000)
      ok = DbGetAppRegionListOfElementRun(id, holder) == 0 && !holder.isNull();
    const double held = runsBenchSeconds(t2);

    state.counters["add_s"] = added;
    state.counters["read_s"] = read;
    state.counters["holder_1000_s"] = held;
    // Row counts are taken while the database is open. The close then comes before the test of ok,
    // so a failed run closes it too.
    state.counters["run_rows"] = AppRegionRun::getCount();
    state.counters["item_rows"] = AppRegionItem::getCount();
    DbCloseDatabase();
    if (!ok) {
      state.SkipWithError("membership read back differs");
      return;
    }
    state.SetIterationTime(added + read);
  }
  // Measured after the close, in units of 10^6 bytes.
  std::uintmax_t bytes = std::filesystem::file_size(path);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_RegionPlainSqlite(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = runsBenchPath("plain.db");
  for (auto _ : state) {
    // Each pass needs a fresh file, as CREATE TABLE fails when the table exists.
    std::filesystem::remove(path);
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
    // BEGIN puts all inserts into one transaction, matching the single DbCommit of the other
    // benchmark; otherwise every insert would commit by itself.
    ok = ok && sqlite3_exec(db,
                            "CREATE TABLE member(list INTEGER, pos INTEGER, element INTEGER, PRIMARY KEY(list, pos));"
                            "CREATE INDEX member_element ON member(element); BEGIN",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* ins = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO member VALUES(1, ?1, ?2)", -1, &ins, nullptr) == SQLITE_OK;
    for (int id = 1; ok && id <= n; ++id) {
      sqlite3_bind_int(ins, 1, id);
      sqlite3_bind_int(ins, 2, id);
      ok = sqlite3_step(ins) == SQLITE_DONE;
      // A stepped statement must be reset before it can be bound and run again.
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    const double added = runsBenchSeconds(t0);

    const auto t1 = std::chrono::steady_clock::now();
    sqlite3_stmt* sel = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db, "SELECT element FROM member WHERE list=1 ORDER BY pos", -1, &sel, nullptr) == SQLITE_OK;
    // i counts the rows and is also the expected element. A wrong value stops the loop through ok,
    // and a result that ends early is caught by i == n.
    int i = 0;
    while (ok && sqlite3_step(sel) == SQLITE_ROW) ok = sqlite3_column_int(sel, 0) == ++i;
    sqlite3_finalize(sel);
    ok = ok && i == n;
    const double read = runsBenchSeconds(t1);
    // Both statements are finalized by now; sqlite3_close refuses a connection that still has open
    // ones.
    sqlite3_close(db);
    state.counters["add_s"] = added;
    state.counters["read_s"] = read;
    if (!ok) {
      state.SkipWithError("plain SQLite run failed");
      return;
    }
    state.SetIterationTime(added + read);
  }
  std::uintmax_t bytes = std::filesystem::file_size(path);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

// UseManualTime makes the library take the SetIterationTime values, and one iteration is enough
// since each is a complete fill and read.
void runsBenchSizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RegionRunsAdd)->Apply(runsBenchSizes);
BENCHMARK(BM_RegionPlainSqlite)->Apply(runsBenchSizes);

}  // namespace

BENCHMARK_MAIN();
