// LBC FE data at 10,000, 100,000 and 1,000,000 rows: the FE data writer with a
// commit, then a close, a reopen and the per-entity read, beside the same rows
// written and read through plain SQLite prepared statements in one run. The
// read back is compared with what was written. Also a renumbering of every
// node of an LBC region with its input rows and marker, told as one id event,
// at 1,000, 10,000 and 100,000 nodes, and the node-state pass of node
// equivalencing over as many node pairs against LBCs on those nodes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_model.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcequiv.h"
#include "db/fa/lbc/lbcidevents.h"
#include "db/fa/lbc/lbcfemwalk.h"
#include "db/fa/lbc/lbcfemwrite.h"
#include "db/fa/lbc/marker.h"
#include "db/fa/region/appregion.h"
#include "db/util/dbevents.h"
#include "db/util/dbsession.h"
#include "platform/kdb/kdb.h"

namespace {

// Any database file left under this name is deleted before the path is returned, so the caller
// starts without one. Calling it again with the same name deletes the earlier file, so that
// database has to be closed first.
std::string benchPath(const char* name) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / (std::string("krv_bench_attr_") + name);
  std::filesystem::remove(p);
  // SQLite keeps its rollback journal under this name. A stale one beside a new database could be
  // played back into it.
  std::filesystem::remove(p.string() + "-journal");
  return p.string();
}

// Multiples of a quarter up to 1,000,000 rows fit a float exactly, so the read back can be
// compared for equality. Row 5, component 2 gives 1.25 + 2 = 3.25.
float benchValue(int i, int j) { return static_cast<float>(i) * 0.25f + static_cast<float>(j); }

// A model database with one LBC type of one application region, a current
// group and the global frame.
bool benchCreateModel(const std::string& path) {
  if (!benchmodel::openNewModel(path, true)) return false;
  KdbRef<LbcType> type;
  // The benchmarks pass the same 7 to DbCreateLbcNew, so the two must change together.
  LbcType::insert(type, 7);
  type->set_name("Force");
  type.update();
  KdbRef<ApplicationRegion> region;
  ApplicationRegion::insert(region, type, 1);
  region.update();
  // Committing here keeps these set-up rows out of the commit that the write benchmark times.
  return DbCommit() == 0;
}

// Input rows held as parallel columns, the form DbCreateLbcFemData takes. Row i is element i of a
// column, except in fields and reals, which hold three values a row from index 3 * i. Both write
// benchmarks take their values from here, so they store the same data.
struct BenchRows {
  std::vector<int> types, ids, subs, pos, regions, counts, vars, dtypes, sov, dyn, ints, fields;
  std::vector<float> reals;
  explicit BenchRows(int n)
      : types(n, 123),
        ids(n),
        subs(n, 0),
        pos(n, 0),
        regions(n, 1),
        counts(n, 1),
        vars(n, 1),
        dtypes(n, 3),
        sov(n, 1),
        dyn(n, 0),
        ints(n, 0),
        fields(3 * n, 0),
        reals(3 * n) {
    for (int i = 0; i < n; ++i) {
      // Ids rise from 1 without gaps; both read loops count on this when they expect id read + 1
      // or got + 1.
      ids[i] = i + 1;
      for (int j = 0; j < 3; ++j) reals[3 * i + j] = benchValue(i, j);
    }
  }
};

void BM_LbcFemDataWriteCommitReopenRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const BenchRows rows(n);
  for (auto _ : state) {
    // Creating the model and its LBC is left out of the time. The clock restarts just before the
    // rows are written.
    state.PauseTiming();
    const std::string path = benchPath("model.db");
    if (!benchCreateModel(path)) {
      state.SkipWithError("model database not created");
      return;
    }
    const int dims[3] = {0, 0, 0};
    int lbc = 0;
    if (int st = DbCreateLbcNew("bench", 1, 7, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &lbc); st != 0) {
      std::fprintf(stderr, "DbCreateLbcNew returned %d\n", st);
      DbCloseDatabase();
      state.SkipWithError("LBC not created");
      return;
    }
    state.ResumeTiming();
    // The chain stops at the first non-zero status, so the commit follows a successful write and
    // the close follows a successful commit. The rows must be committed before the close for the
    // reopened file to hold them.
    if (DbCreateLbcFemData(lbc, n, rows.types.data(), rows.ids.data(), rows.subs.data(), rows.pos.data(),
                           rows.regions.data(), rows.counts.data(), rows.vars.data(), rows.dtypes.data(),
                           rows.sov.data(), rows.dyn.data(), rows.ints.data(), rows.reals.data(),
                           rows.fields.data()) != 0 ||
        DbCommit() != 0 || DbCloseDatabase() != 0) {
      DbCloseDatabase();
      state.SkipWithError("write failed");
      return;
    }
    // DbOpenDatabase is given a writable char buffer, and path is const, so a copy is made. The
    // string's iterators leave out the terminating zero, which is added by hand.
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    // The LBC id from before the close is used again here, so it has to survive in the file. This
    // call sets up the rows that DbGetNextStaticFemDataByLbc then hands out.
    if (DbOpenDatabase(buffer.data()) != 0 || DbGetAllStaticFemDataByLbc(lbc) != 0) {
      DbCloseDatabase();
      state.SkipWithError("reopen failed");
      return;
    }
    int var, type, id, sub, p, app, flags[3], read = 0;
    float values[3], scale;
    while (DbGetNextStaticFemDataByLbc(&var, &type, &id, &sub, values, flags, &scale, &p, &app) == 0) {
      // read is both the number of rows matched so far and the index of the row expected next, so
      // the rows must arrive in ascending id order. At read = 2 the id must be 3 and the values
      // 0.5, 1.5, 2.5, bit for bit.
      if (id != read + 1 || std::memcmp(values, &rows.reals[3 * static_cast<size_t>(read)], sizeof values) != 0) {
        state.SkipWithError("read back differs");
        break;
      }
      ++read;
    }
    // A non-zero status ends the loop whether the rows ran out or a call failed; the count tells a
    // short read from a full one.
    if (read != n) state.SkipWithError("rows missing after reopen");
    state.PauseTiming();
    DbCloseDatabase();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// One iteration per size replaces the library's own repetition, so each reported time is a single
// measurement.
BENCHMARK(BM_LbcFemDataWriteCommitReopenRead)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The clock is never paused here, so table creation and file removal count towards the time as
// well as the write, commit, reopen and read.
void BM_PlainSqliteFemDataWriteCommitReopenRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const BenchRows rows(n);
  for (auto _ : state) {
    const std::string path = benchPath("plain.db");
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(
        db,
        "CREATE TABLE region(id INTEGER PRIMARY KEY, lbc INT, type INT, entity INT, sub INT, pos INT, app INT);"
        "CREATE TABLE data(region INT, lbc INT, var INT, dtype INT, sov INT, dyn INT, ival INT,"
        " r0 REAL, r1 REAL, r2 REAL);"
        "CREATE INDEX data_region ON data(region); CREATE INDEX region_lbc ON region(lbc);",
        nullptr, nullptr, nullptr);
    // One transaction spans the inserts. Without it SQLite would commit every insert separately,
    // and the time would be mostly commits.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* region = nullptr;
    sqlite3_stmt* data = nullptr;
    // The literal 1 fills the lbc column and takes no parameter number, so parameter 2 is the
    // type. The query's WHERE region.lbc = 1 depends on that literal.
    sqlite3_prepare_v2(db, "INSERT INTO region VALUES(?,1,?,?,?,?,?)", -1, &region, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO data VALUES(?,1,?,?,?,?,?,?,?,?)", -1, &data, nullptr);
    for (int i = 0; i < n; ++i) {
      sqlite3_bind_int(region, 1, i + 1);
      sqlite3_bind_int(region, 2, rows.types[i]);
      sqlite3_bind_int(region, 3, rows.ids[i]);
      sqlite3_bind_int(region, 4, rows.subs[i]);
      sqlite3_bind_int(region, 5, rows.pos[i]);
      sqlite3_bind_int(region, 6, rows.regions[i]);
      sqlite3_step(region);
      // A stepped statement must be reset before it can be bound and run for the next row.
      sqlite3_reset(region);
      sqlite3_bind_int(data, 1, i + 1);
      sqlite3_bind_int(data, 2, rows.vars[i]);
      sqlite3_bind_int(data, 3, rows.dtypes[i]);
      sqlite3_bind_int(data, 4, rows.sov[i]);
      sqlite3_bind_int(data, 5, rows.dyn[i]);
      sqlite3_bind_int(data, 6, rows.ints[i]);
      for (int j = 0; j < 3; ++j) sqlite3_bind_double(data, 7 + j, rows.reals[3 * static_cast<size_t>(i) + j]);
      sqlite3_step(data);
      sqlite3_reset(data);
    }
    // Statements have to be finalized first, since sqlite3_close refuses to close a connection
    // that still has some.
    sqlite3_finalize(region);
    sqlite3_finalize(data);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // A new connection starts with an empty page cache of its own, so the read goes back to the
    // file.
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* read = nullptr;
    // SQL promises no row order without ORDER BY, and the loop below expects entities 1, 2, 3 and
    // so on.
    sqlite3_prepare_v2(db,
                       "SELECT region.entity, r0, r1, r2 FROM region JOIN data ON data.region = region.id"
                       " WHERE region.lbc = 1 ORDER BY region.entity",
                       -1, &read, nullptr);
    int got = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
      const float v0 = static_cast<float>(sqlite3_column_double(read, 1));
      // The entity and the first real are compared. The float was widened to a double for storage,
      // so narrowing it gives back the same value.
      if (sqlite3_column_int(read, 0) != got + 1 || v0 != rows.reals[3 * static_cast<size_t>(got)]) {
        state.SkipWithError("read back differs");
        break;
      }
      ++got;
    }
    sqlite3_finalize(read);
    sqlite3_close(db);
    std::filesystem::remove(path);
    if (got != n) state.SkipWithError("rows missing after reopen");
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainSqliteFemDataWriteCommitReopenRead)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// An LBC whose region holds nodes 1..n, one input row per node and a marker
// on every node; the nodes are renumbered to n+1..2n by one event.
void BM_LbcNodeRenumberEvent(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<int> kinds(static_cast<size_t>(n), 123), from(static_cast<size_t>(n)), to(static_cast<size_t>(n)),
      subs(static_cast<size_t>(n), 0), vars(static_cast<size_t>(n)), dtypes(static_cast<size_t>(n), 5),
      zeros(static_cast<size_t>(n), 0);
  std::vector<float> reals(3 * static_cast<size_t>(n), 1.0f);
  std::vector<int> fieldZeros(3 * static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    // Old and new ids do not overlap: with n = 1000, nodes 1..1000 become 1001..2000. No id is
    // both a source and a target, so the order of the changes cannot matter.
    from[static_cast<size_t>(i)] = i + 1;
    to[static_cast<size_t>(i)] = n + i + 1;
    vars[static_cast<size_t>(i)] = i + 1;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = benchPath("ids.db");
    if (!benchCreateModel(path)) {
      state.SkipWithError("model database not created");
      return;
    }
    // Marker entities name the global frame.
    KdbRef<CoordinateFrame> frame;
    CoordinateFrame::insert(frame, 0);
    frame.update();
    const int dims[3] = {0, 0, 0};
    int lbc = 0, marker = 0;
    // The flat vector is viewed as n rows of three ints, which is why it holds 3 * n zeros. The
    // same rows serve the three field arguments.
    const auto* fields = reinterpret_cast<const int(*)[3]>(fieldZeros.data());
    int filled[4] = {DbCreateLbcNew("bench", 1, 7, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &lbc), 0, 0, 0};
    if (filled[0] == 0) filled[1] = DbCreateBulkLbcAppRegion_new(lbc, 1, n, kinds.data(), from.data(), subs.data());
    if (filled[1] == 0)
      filled[2] = DbCreateLbcInputDataRows(lbc, n, vars.data(), dtypes.data(), zeros.data(), zeros.data(), zeros.data(),
                                           zeros.data(), nullptr, reinterpret_cast<const float(*)[3]>(reals.data()),
                                           fields, fields, fields, from.data());
    if (filled[2] == 0)
      filled[3] = DbMarkerCreate("bench", 0, 0, n, kinds.data(), from.data(), nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, &marker);
    if (filled[0] || filled[1] || filled[2] || filled[3]) {
      std::fprintf(stderr, "model filling returned %d %d %d %d\n", filled[0], filled[1], filled[2], filled[3]);
      DbCloseDatabase();
      state.SkipWithError("model not filled");
      return;
    }
    // The event points into from and to, which pair up by position and must outlive the call.
    DbIdChangeEvent event{DB_EVENT_TYPE_NODE, DB_ID_EVENT_RENUMBERED, n, from.data(), to.data(), 0};
    state.ResumeTiming();
    const int st = DbLbcOnIdEvent(&event);
    state.PauseTiming();
    int count = 0, moved = 0, left = 0;
    // The entity count must still be n, and the first node is probed under both ids. With n =
    // 1000, node 1001 must be found once and node 1 not at all.
    if (st != 0 || DbGetLbcTotalEntityCount(lbc, &count) != 0 || count != n ||
        DbCountAppRegionItemsOfEntity(123, n + 1, &moved) != 0 || moved != 1 ||
        DbCountAppRegionItemsOfEntity(123, 1, &left) != 0 || left != 0)
      state.SkipWithError("renumbering failed");
    DbCloseDatabase();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LbcNodeRenumberEvent)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Marks counted by the node-state merge of the equivalencing benchmark.
int benchEquivMarked = 0;
// Two marks per pair are summed, which counts marked nodes as long as marks are 0 or 1. The total
// restarts at every call, so it describes the last one.
int benchEquivCountMarks(int pairs, const int*, const int*, const int* marks) {
  benchEquivMarked = 0;
  for (int i = 0; i < 2 * pairs; ++i) benchEquivMarked += marks[i];
  return 0;
}

// Ten LBCs, each on a tenth of nodes 1..n; n pairs (i, n + i) are checked
// against their regions by the node-state pass of node equivalencing.
void BM_LbcEquivNodeStatePass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  constexpr int lbcCount = 10;
  std::vector<int> oldIds(static_cast<size_t>(n)), newIds(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    oldIds[static_cast<size_t>(i)] = i + 1;
    newIds[static_cast<size_t>(i)] = n + i + 1;
  }
  // Hooks belong to the process, not to this benchmark, so they stay installed until
  // DbResetLbcEquivHooks runs after the loop.
  DbSetLbcEquivHooks(DbLbcEquivHooks{nullptr, nullptr, nullptr, benchEquivCountMarks});
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = benchPath("equiv.db");
    if (!benchCreateModel(path)) {
      state.SkipWithError("model database not created");
      return;
    }
    const int dims[3] = {0, 0, 0};
    // With n = 1000 the share is 100, and LBC l = 3 gets nodes 301..400. A size that is not a
    // multiple of ten would leave its last few nodes without an LBC.
    const int share = n / lbcCount;
    std::vector<int> kinds(static_cast<size_t>(share), 123), subs(static_cast<size_t>(share), 0);
    bool filled = true;
    for (int l = 0; l < lbcCount && filled; ++l) {
      int lbc = 0;
      const std::string name = "bench" + std::to_string(l);
      filled = DbCreateLbcNew(name.c_str(), 1, 7, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &lbc) == 0 &&
               DbCreateBulkLbcAppRegion_new(lbc, 1, share, kinds.data(), oldIds.data() + l * share, subs.data()) == 0;
    }
    if (!filled) {
      DbCloseDatabase();
      state.SkipWithError("model not filled");
      return;
    }
    DbEquivLbcOptions options;
    options.quiet = 1;
    options.mode = 1;
    state.ResumeTiming();
    const int st = DbEquivLbcNodeAttrAndVals(n, oldIds.data(), newIds.data(), options);
    state.PauseTiming();
    // The new ids lie in no LBC region, so one node of a pair is expected to be marked, not two.
    // The product lbcCount * share, rather than n, stays right when the division leaves a
    // remainder.
    if (st != 0 || benchEquivMarked != lbcCount * share) state.SkipWithError("pairs not marked");
    DbCloseDatabase();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  DbResetLbcEquivHooks();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LbcEquivNodeStatePass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
