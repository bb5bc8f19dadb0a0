// Results bulk rows at 100,000 and 1,000,000 nodal scalar values: written
// through the row buffers, read back and sorted by node, beside the same rows
// written, read and sorted with plain SQLite prepared statements. Both sides
// time the same work: the rows inserted in one transaction and committed, the
// entries of the layer read into the caller's arrays, and the sort (on ids
// that come back ascending, a check of their order). The plain connection has
// the engine's page cache and temporary store, so that both sides run SQLite
// alike; each side makes one untimed pass first, so that neither is timed
// while the process's heap first grows to the size of the work. SQLite runs
// on the engine's allocator in the whole process (set at its start), so the
// plain connections, too, take the pages that a closed database freed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/pdm.h"
#include "platform/kdb/kdb.h"

namespace {

std::string benchPath(const char* stem) {
  return "/tmp/bench_resbulk_" + std::to_string(getpid()) + "_" + stem + ".db";
}

// A fresh model database, current, with one result case and result type.
struct ResultsDb {
  Db db;
  int loadCase = 0;
  int resultCase = 0;
  int resultType = 0;
  std::string path;
  ResultsDb() : path(benchPath("kdb")) {
    std::remove(path.c_str());
    db.create(path.c_str(), "bench");
    InstanceHandle control;
    db.insert(control, ControlInfo::entity);
    control.update();
    db.makeCurrent();
    // Without a session, nothing forgets the index of the previous database.
    LoadSubcaseNameRelease();
    int id2 = 0;
    DbCreateLoadCase("LC", 0, "", 0, nullptr, "", 0.0f, nullptr, &loadCase);
    DbCreateExternalSubCase(loadCase, "Static", &resultCase, &id2);
    char p[80], s[80];
    std::memset(p, ' ', 80);
    std::memset(s, ' ', 80);
    std::memcpy(p, "Disp", 4);
    std::memcpy(s, "Mag", 3);
    int dataType = 1, form = 1, unit = 0;
    DbFCreateResTypes(1, p, s, &dataType, &form, "bench", &unit, &resultType);
    db.commit();
  }
  ~ResultsDb() {
    db.close();
    Db::m_current = nullptr;
    std::remove(path.c_str());
  }
};

// The timing of an untimed pass (null state) needs no pause.
void resbulkPause(benchmark::State* state) {
  if (state) state->PauseTiming();
}
void resbulkResume(benchmark::State* state) {
  if (state) state->ResumeTiming();
}

// Writes n values through the row buffers into a new database and reads them
// back sorted; the database is made and removed outside the timing.
bool resbulkKdbPass(benchmark::State* state, int n, std::vector<int>& ids, std::vector<float>& values) {
  resbulkPause(state);
  auto r = std::make_unique<ResultsDb>();
  resbulkResume(state);
  for (int i = 0; i < n; ++i) ResultsDataBulkAddNodalScalar(r->resultType, r->resultCase, 1, i + 1, 0.5 * i);
  resultsDataBulkIO();
  r->db.commit();
  int found = 0;
  ResDataArrays out{ids.data(), nullptr, nullptr, nullptr, values.data()};
  DbBulkGetAllResData(r->resultCase, r->resultType, 21, 1, n, &found, &out);
  DbSortResData(&out, found, 1);
  const bool same = found == n && values[n - 1] == static_cast<float>(0.5 * (n - 1));
  resbulkPause(state);
  r.reset();
  resbulkResume(state);
  return same;
}

void BM_ResultsBulkWriteRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<int> ids(n);
  std::vector<float> values(n);
  if (!resbulkKdbPass(nullptr, n, ids, values)) state.SkipWithError("read back differs");
  for (auto _ : state) {
    if (!resbulkKdbPass(&state, n, ids, values)) state.SkipWithError("read back differs");
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Orders the first n entries by id, as the results sorter does: nothing to do
// when they ascend already.
void resbulkSortById(std::vector<int>& ids, std::vector<float>& values, int n) {
  if (n < 1 || std::is_sorted(ids.begin(), ids.begin() + n)) return;
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ids[a] < ids[b]; });
  std::vector<int> sortedIds(static_cast<size_t>(n));
  std::vector<float> sortedValues(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    sortedIds[i] = ids[order[i]];
    sortedValues[i] = values[order[i]];
  }
  std::copy(sortedIds.begin(), sortedIds.end(), ids.begin());
  std::copy(sortedValues.begin(), sortedValues.end(), values.begin());
}

// The same work in a database that stays open: each pass writes the values of
// a new result case (made outside the timing) beside those of the earlier
// passes, reads them back and sorts them.
void BM_ResultsBulkWriteReadOpenDb(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<int> ids(n);
  std::vector<float> values(n);
  ResultsDb r;
  int pass = 0;
  auto one = [&](benchmark::State* s) {
    resbulkPause(s);
    int id2 = 0;
    const std::string title = "Pass " + std::to_string(++pass);
    DbCreateExternalSubCase(r.loadCase, title.c_str(), &r.resultCase, &id2);
    r.db.commit();
    resbulkResume(s);
    for (int i = 0; i < n; ++i) ResultsDataBulkAddNodalScalar(r.resultType, r.resultCase, 1, i + 1, 0.5 * i);
    resultsDataBulkIO();
    r.db.commit();
    int found = 0;
    ResDataArrays out{ids.data(), nullptr, nullptr, nullptr, values.data()};
    DbBulkGetAllResData(r.resultCase, r.resultType, 21, 1, n, &found, &out);
    DbSortResData(&out, found, 1);
    return found == n && values[n - 1] == static_cast<float>(0.5 * (n - 1));
  };
  if (!one(nullptr)) state.SkipWithError("read back differs");
  for (auto _ : state) {
    if (!one(&state)) state.SkipWithError("read back differs");
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The same rows (16384 entries each, ids, layers and values as blobs) with
// plain prepared statements; the database is made and removed outside the timing.
bool resbulkSqlitePass(benchmark::State* state, const std::string& path, const std::vector<int>& ids,
                       const std::vector<short>& layers, const std::vector<float>& values, std::vector<int>& readIds,
                       std::vector<float>& readValues) {
  const int n = static_cast<int>(ids.size());
  resbulkPause(state);
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY;"
               "CREATE TABLE bulk(rc INTEGER, rt INTEGER, cls INTEGER, ids BLOB, layers BLOB, vals BLOB);"
               "CREATE INDEX bulk_rc_rt ON bulk(rc, rt);",
               nullptr, nullptr, nullptr);
  resbulkResume(state);
  sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO bulk VALUES(1, 1, 21, ?1, ?2, ?3)", -1, &insert, nullptr);
  for (int at = 0; at < n; at += RESULTS_BULK_ROW_ENTRIES) {
    const int k = std::min(RESULTS_BULK_ROW_ENTRIES, n - at);
    sqlite3_bind_blob(insert, 1, ids.data() + at, k * 4, SQLITE_STATIC);
    sqlite3_bind_blob(insert, 2, layers.data() + at, k * 2, SQLITE_STATIC);
    sqlite3_bind_blob(insert, 3, values.data() + at, k * 4, SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT ids, layers, vals FROM bulk WHERE rc = 1 AND rt = 1", -1, &select, nullptr);
  int found = 0;
  while (sqlite3_step(select) == SQLITE_ROW) {
    const int k = sqlite3_column_bytes(select, 0) / 4;
    const auto* rowIds = static_cast<const char*>(sqlite3_column_blob(select, 0));
    const auto* rowLayers = static_cast<const char*>(sqlite3_column_blob(select, 1));
    const auto* rowValues = static_cast<const char*>(sqlite3_column_blob(select, 2));
    for (int i = 0; i < k; ++i) {
      short layer;
      std::memcpy(&layer, rowLayers + 2 * i, 2);
      if (layer != 1) continue;
      std::memcpy(&readIds[found], rowIds + 4 * i, 4);
      std::memcpy(&readValues[found], rowValues + 4 * i, 4);
      ++found;
    }
  }
  sqlite3_finalize(select);
  resbulkSortById(readIds, readValues, found);
  resbulkPause(state);
  sqlite3_close(db);
  std::remove(path.c_str());
  resbulkResume(state);
  return found == n && readValues[n - 1] == values[n - 1];
}

void BM_SqliteBulkWriteRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<int> ids(n), readIds(n);
  std::vector<short> layers(n, 1);
  std::vector<float> values(n), readValues(n);
  for (int i = 0; i < n; ++i) {
    ids[i] = i + 1;
    values[i] = static_cast<float>(0.5 * i);
  }
  const std::string path = benchPath("sqlite");
  if (!resbulkSqlitePass(nullptr, path, ids, layers, values, readIds, readValues))
    state.SkipWithError("read back differs");
  for (auto _ : state) {
    if (!resbulkSqlitePass(&state, path, ids, layers, values, readIds, readValues))
      state.SkipWithError("read back differs");
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The plain rows in a connection that stays open: each pass inserts the rows
// of a new result case beside those of the earlier passes and reads them back.
void BM_SqliteBulkWriteReadOpenDb(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<int> ids(n), readIds(n);
  std::vector<short> layers(n, 1);
  std::vector<float> values(n), readValues(n);
  for (int i = 0; i < n; ++i) {
    ids[i] = i + 1;
    values[i] = static_cast<float>(0.5 * i);
  }
  const std::string path = benchPath("sqlite_open");
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY;"
               "CREATE TABLE bulk(rc INTEGER, rt INTEGER, cls INTEGER, ids BLOB, layers BLOB, vals BLOB);"
               "CREATE INDEX bulk_rc_rt ON bulk(rc, rt);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO bulk VALUES(?4, 1, 21, ?1, ?2, ?3)", -1, &insert, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT ids, layers, vals FROM bulk WHERE rc = ?1 AND rt = 1", -1, &select, nullptr);
  int pass = 0;
  auto one = [&]() {
    ++pass;
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    for (int at = 0; at < n; at += RESULTS_BULK_ROW_ENTRIES) {
      const int k = std::min(RESULTS_BULK_ROW_ENTRIES, n - at);
      sqlite3_bind_blob(insert, 1, ids.data() + at, k * 4, SQLITE_STATIC);
      sqlite3_bind_blob(insert, 2, layers.data() + at, k * 2, SQLITE_STATIC);
      sqlite3_bind_blob(insert, 3, values.data() + at, k * 4, SQLITE_STATIC);
      sqlite3_bind_int(insert, 4, pass);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_bind_int(select, 1, pass);
    int found = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      const int k = sqlite3_column_bytes(select, 0) / 4;
      const auto* rowIds = static_cast<const char*>(sqlite3_column_blob(select, 0));
      const auto* rowLayers = static_cast<const char*>(sqlite3_column_blob(select, 1));
      const auto* rowValues = static_cast<const char*>(sqlite3_column_blob(select, 2));
      for (int i = 0; i < k; ++i) {
        short layer;
        std::memcpy(&layer, rowLayers + 2 * i, 2);
        if (layer != 1) continue;
        std::memcpy(&readIds[found], rowIds + 4 * i, 4);
        std::memcpy(&readValues[found], rowValues + 4 * i, 4);
        ++found;
      }
    }
    sqlite3_reset(select);
    resbulkSortById(readIds, readValues, found);
    return found == n && readValues[n - 1] == values[n - 1];
  };
  if (!one()) state.SkipWithError("read back differs");
  for (auto _ : state) {
    if (!one()) state.SkipWithError("read back differs");
  }
  sqlite3_finalize(insert);
  sqlite3_finalize(select);
  sqlite3_close(db);
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_ResultsBulkWriteRead)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteBulkWriteRead)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultsBulkWriteReadOpenDb)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteBulkWriteReadOpenDb)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
