// kdb against plain SQLite prepared statements: bulk insert, key lookup and full iteration of
// 100,000 and 1,000,000 instances (id key, a string, a double and an integer each), all in one
// transaction; and the aggregates: adding as many members to one list and one set (with the count
// asked before every add, as the application-region code does), counting and walking them, beside
// the same work on plain SQLite side tables (a list and a set).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kdb/kdb_pagememory.h"
#include "tests/platform/kdb/schema/test_schema.h"

namespace {

// Each benchmark runs at 100,000 and 1,000,000 instances or members.
int benchN(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// The path is the same in every run, so what an earlier run left must go first. The journal goes
// too, since SQLite could roll a stale one back into a new database of that name.
std::string benchPath(const char* name) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / (std::string("krv_bench_") + name);
  std::filesystem::remove(p);
  std::filesystem::remove(p.string() + "-journal");
  return p.string();
}

// Gives 13 characters for the numbers used here, as item-00000042 for 42, so both engines store
// strings of one length and the 32-byte buffers suffice.
void benchName(char* buf, std::size_t n, int i) { std::snprintf(buf, n, "item-%08d", i); }

// ----- kdb

void kdbFill(int n) {
  char name[32];
  KdbRef<KdbBenchItem> r;
  for (int i = 1; i <= n; ++i) {
    // One reference serves all the inserts; each call moves it to the new instance, and the
    // setters below write to that one.
    KdbBenchItem::insert(r, i);
    benchName(name, sizeof name, i);
    r->set_name(name);
    r->set_value(i * 0.5);
    r->set_count(i % 97);
  }
  // The loop has no update of its own; only the instance that r holds last gets one here.
  r.update();
}

// Owns a fresh database file for one benchmark. kdbFill and the lookups name no database, so a
// fixture must be alive, with its database open, while they run. The destructor closes the
// database before it deletes the file.
struct KdbFixture {
  std::string path = benchPath("kdb.db");
  Db db;
  KdbFixture() { db.create(path.c_str()); }
  ~KdbFixture() {
    db.close();
    std::filesystem::remove(path);
  }
};

// Times the inserts and the commit only. The inner braces matter: they end the fixture's life
// while the timer is paused, so closing and deleting the file are not counted, and the next
// iteration finds no old file.
void BM_KdbBulkInsert(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      KdbFixture f;
      state.ResumeTiming();
      kdbFill(benchN(state));
      f.db.commit();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * benchN(state));
}

void BM_KdbKeyLookup(benchmark::State& state) {
  KdbFixture f;
  kdbFill(benchN(state));
  f.db.commit();
  KdbRef<KdbBenchItem> r;
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (int i = 1; i <= benchN(state); ++i) {
      // Visits each key 1..n once in scattered order, as 7919 shares no factor with the sizes
      // used. With n = 100000, i = 1 gives key 7920 and i = 13 gives 102947 % 100000 + 1 = 2948.
      // The product passes the int range at the larger size, hence 64 bits.
      KdbBenchItem::lookup(r, static_cast<int>((static_cast<std::int64_t>(i) * 7919) % benchN(state) + 1));
      sum += r->count();
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * benchN(state));
}

void BM_KdbIterate(benchmark::State& state) {
  KdbFixture f;
  kdbFill(benchN(state));
  f.db.commit();
  KdbRef<KdbBenchItem> r;
  double sum = 0;
  std::size_t chars = 0;
  for (auto _ : state) {
    // A new iterator for each pass, so every iteration starts again from the first instance.
    KdbIter<KdbBenchItem> it;
    KdbBenchItem::getAll(it);
    while (it.next(r).isOk()) {
      // All three stored fields are used here and on the next line, to match the columns that the
      // SQLite loop reads.
      sum += r->value() + r->count();
      chars += r->name().length();
    }
  }
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(chars);
  state.SetItemsProcessed(state.iterations() * benchN(state));
}

// ----- plain SQLite

struct SqlFixture {
  // Keeps a transaction open from constructor to destructor: the constructor begins one, commit()
  // ends it and begins the next, and the destructor ends the last before closing. The loops of
  // reads therefore run inside a transaction too.
  std::string path = benchPath("plain.db");
  sqlite3* db = nullptr;
  SqlFixture() {
    sqlite3_open(path.c_str(), &db);
    // The same page cache as the engine's connection has.
    const std::string cache = "PRAGMA cache_size=-" + std::to_string(kKdbSqliteCacheKib);
    // A negative cache_size is a size in KiB; a positive one would be a number of pages.
    sqlite3_exec(db, cache.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT, value REAL, count INTEGER)", nullptr,
                 nullptr, nullptr);
    // Without an open transaction SQLite would commit each insert by itself, and the time would be
    // mostly that of the commits.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  }
  ~SqlFixture() {
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::filesystem::remove(path);
  }
  // Writes the same ids, names, values and counts as kdbFill, through one prepared statement.
  void fill(int n) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO item(id, name, value, count) VALUES(?1, ?2, ?3, ?4)", -1, &s, nullptr);
    char name[32];
    for (int i = 1; i <= n; ++i) {
      benchName(name, sizeof name, i);
      sqlite3_bind_int(s, 1, i);
      // SQLITE_STATIC makes SQLite use the buffer without copying it. That holds because name is
      // rewritten only after the step and reset of its row.
      sqlite3_bind_text(s, 2, name, -1, SQLITE_STATIC);
      sqlite3_bind_double(s, 3, i * 0.5);
      sqlite3_bind_int(s, 4, i % 97);
      sqlite3_step(s);
      // A stepped statement must be reset before it takes new bindings for the next row.
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
  }
  void commit() {
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  }
};

// Same timing as BM_KdbBulkInsert: opening the file, creating the table and the fixture's
// destructor all fall in paused time.
void BM_SqliteBulkInsert(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      SqlFixture f;
      state.ResumeTiming();
      f.fill(benchN(state));
      f.commit();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * benchN(state));
}

void BM_SqliteKeyLookup(benchmark::State& state) {
  SqlFixture f;
  f.fill(benchN(state));
  f.commit();
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(f.db, "SELECT id, name, value, count FROM item WHERE id=?1", -1, &s, nullptr);
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (int i = 1; i <= benchN(state); ++i) {
      // The same scattered key order as in BM_KdbKeyLookup, so both engines meet the same pattern
      // of access.
      sqlite3_bind_int(s, 1, static_cast<int>((static_cast<std::int64_t>(i) * 7919) % benchN(state) + 1));
      if (sqlite3_step(s) == SQLITE_ROW) sum += sqlite3_column_int(s, 3);
      sqlite3_reset(s);
    }
  }
  sqlite3_finalize(s);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * benchN(state));
}

void BM_SqliteIterate(benchmark::State& state) {
  SqlFixture f;
  f.fill(benchN(state));
  f.commit();
  sqlite3_stmt* s = nullptr;
  // The id is the table's INTEGER PRIMARY KEY, that is its rowid, so this order is the storage
  // order and needs no sort.
  sqlite3_prepare_v2(f.db, "SELECT id, name, value, count FROM item ORDER BY id", -1, &s, nullptr);
  double sum = 0;
  std::size_t chars = 0;
  for (auto _ : state) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      sum += sqlite3_column_double(s, 2) + sqlite3_column_int(s, 3);
      // Gives the length of the name in bytes without its terminator, the counterpart of length()
      // on the kdb side.
      chars += static_cast<std::size_t>(sqlite3_column_bytes(s, 1));
    }
    // Puts the statement back before its first row; the next iteration reads the whole table
    // again.
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(chars);
  state.SetItemsProcessed(state.iterations() * benchN(state));
}

// ----- aggregates: one owner with 100,000 or 1,000,000 members

// Owner 0 and members 1..n, committed.
struct KdbAggFixture : KdbFixture {
  // References to the members are held ready, so fill() needs no lookups. As members of the
  // derived class, they and the owner are destroyed before the base destructor closes the
  // database.
  std::vector<KdbRef<KdbTestItem>> members;
  KdbRef<KdbTestItem> owner;
  explicit KdbAggFixture(int n) {
    KdbTestItem::insert(owner, 0);
    members.resize(static_cast<std::size_t>(n));
    // Key i sits at index i - 1, since key 0 belongs to the owner.
    for (int i = 1; i <= n; ++i) KdbTestItem::insert(members[static_cast<std::size_t>(i - 1)], i);
    db.commit();
  }
  void fill(bool list) {
    // Both kinds go through the same handle type: the owner's sequence() for the list, its
    // members() for the set. One loop then serves both.
    AggregateHandle agg = list ? AggregateHandle(owner->sequence()) : AggregateHandle(owner->members());
    for (const KdbRef<KdbTestItem>& m : members) {
      // The count is asked for its cost alone, and DoNotOptimize keeps the unused result from
      // being dropped.
      benchmark::DoNotOptimize(agg.getCount());
      agg.insert(m);
    }
  }
};

// Creating and committing the owner and its members happens in paused time; only the adds, their
// counts and the commit are timed.
void kdbAggInsert(benchmark::State& state, bool list) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      KdbAggFixture f(benchN(state));
      state.ResumeTiming();
      f.fill(list);
      f.db.commit();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * benchN(state));
}
void BM_KdbListInsertCounted(benchmark::State& state) { kdbAggInsert(state, true); }
void BM_KdbSetInsertCounted(benchmark::State& state) { kdbAggInsert(state, false); }

// The aggregate is filled once, outside the timed loop. Each iteration then takes a new iterator
// from the handle and sums the ids of the members it reaches.
void kdbAggWalk(benchmark::State& state, bool list) {
  KdbAggFixture f(benchN(state));
  f.fill(list);
  f.db.commit();
  AggregateHandle agg = list ? AggregateHandle(f.owner->sequence()) : AggregateHandle(f.owner->members());
  std::int64_t sum = 0;
  for (auto _ : state) {
    BaseIter it;
    agg.initIterator(it);
    InstanceHandle h;
    while (it.next(h).isOk()) sum += h.getAutoId();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * benchN(state));
}
void BM_KdbListWalk(benchmark::State& state) { kdbAggWalk(state, true); }
void BM_KdbSetWalk(benchmark::State& state) { kdbAggWalk(state, false); }

// The first count of a reopened database reads the side table; the others are known.
void kdbAggCount(benchmark::State& state, bool list) {
  KdbAggFixture f(benchN(state));
  f.fill(list);
  f.db.commit();
  // Closing and reopening the file means that the first count cannot come from what fill() left in
  // the open database.
  f.db.close();
  f.db.open(f.path.c_str(), kdbModeReadWrite);
  KdbRef<KdbTestItem> owner;
  // The owner is looked up again by its key 0 in the reopened database; f.owner dates from before
  // the close.
  KdbTestItem::lookup(owner, 0);
  std::int64_t sum = 0;
  // One iteration is one count, so the time reported is per call and no item rate is set.
  for (auto _ : state) sum += list ? owner->sequence().getCount() : owner->members().getCount();
  benchmark::DoNotOptimize(sum);
}
void BM_KdbListCount(benchmark::State& state) { kdbAggCount(state, true); }
void BM_KdbSetCount(benchmark::State& state) { kdbAggCount(state, false); }

// The same aggregates as side tables of plain SQLite: a list keyed by (owner, position) and a set
// keyed by (owner, member), each with an index on the member.
struct SqlAggFixture : SqlFixture {
  // The base constructor has already opened the file and a transaction when the body runs. fill()
  // then writes the n plain rows, the counterpart of the kdb instances, and the commit leaves a
  // new transaction for the timed adds.
  bool list;
  SqlAggFixture(int n, bool isList) : list(isList) {
    fill(n);
    sqlite3_exec(db,
                 "CREATE TABLE list(o INTEGER NOT NULL, p INTEGER NOT NULL, m INTEGER NOT NULL, PRIMARY KEY(o, p)) "
                 "WITHOUT ROWID;"
                 "CREATE INDEX list_m ON list(m);"
                 "CREATE TABLE members(o INTEGER NOT NULL, m INTEGER NOT NULL, PRIMARY KEY(o, m)) WITHOUT ROWID;"
                 "CREATE INDEX members_m ON members(m);",
                 nullptr, nullptr, nullptr);
    commit();
  }
  // Plain inserts: a count(*) before each add would scan the aggregate every time.
  void fillAgg(int n) {
    sqlite3_stmt* ins = nullptr;
    // The set's statement uses only ?2, but SQLite numbers parameters up to the highest index, so
    // ?1 still exists and the bind of the position below is accepted for both kinds.
    sqlite3_prepare_v2(db,
                       list ? "INSERT INTO list(o, p, m) VALUES(0, ?1, ?2)" : "INSERT INTO members(o, m) VALUES(0, ?2)",
                       -1, &ins, nullptr);
    for (int i = 1; i <= n; ++i) {
      // Positions rise in steps of 1024 (1024, 2048, 3072 and so on), so each new list row goes to
      // the end of the owner's key range.
      sqlite3_bind_int64(ins, 1, 1024LL * i);
      sqlite3_bind_int(ins, 2, i);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
  }
};

// The counterpart of kdbAggInsert: the tables and the plain rows are made in paused time, and the
// adds with their commit are timed.
void sqlAggInsert(benchmark::State& state, bool list) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      SqlAggFixture f(benchN(state), list);
      state.ResumeTiming();
      f.fillAgg(benchN(state));
      f.commit();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * benchN(state));
}
void BM_SqliteListInsert(benchmark::State& state) { sqlAggInsert(state, true); }
void BM_SqliteSetInsert(benchmark::State& state) { sqlAggInsert(state, false); }

void sqlAggWalk(benchmark::State& state, bool list) {
  SqlAggFixture f(benchN(state), list);
  f.fillAgg(benchN(state));
  f.commit();
  sqlite3_stmt* s = nullptr;
  // With the owner fixed, both orders follow the primary key (o, p) or (o, m), by which a WITHOUT
  // ROWID table is stored, so the rows can be read in order without a sort.
  sqlite3_prepare_v2(f.db,
                     list ? "SELECT m FROM list WHERE o=0 ORDER BY p" : "SELECT m FROM members WHERE o=0 ORDER BY m",
                     -1, &s, nullptr);
  std::int64_t sum = 0;
  for (auto _ : state) {
    while (sqlite3_step(s) == SQLITE_ROW) sum += sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * benchN(state));
}
void BM_SqliteListWalk(benchmark::State& state) { sqlAggWalk(state, true); }
void BM_SqliteSetWalk(benchmark::State& state) { sqlAggWalk(state, false); }

// SQLite keeps no row count, so each iteration goes through all the owner's entries and the time
// grows with n.
void sqlAggCount(benchmark::State& state, bool list) {
  SqlAggFixture f(benchN(state), list);
  f.fillAgg(benchN(state));
  f.commit();
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(f.db, list ? "SELECT count(*) FROM list WHERE o=0" : "SELECT count(*) FROM members WHERE o=0", -1,
                     &s, nullptr);
  std::int64_t sum = 0;
  for (auto _ : state) {
    if (sqlite3_step(s) == SQLITE_ROW) sum += sqlite3_column_int64(s, 0);
    // The reset makes the next step run the count afresh.
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  benchmark::DoNotOptimize(sum);
}
void BM_SqliteListCount(benchmark::State& state) { sqlAggCount(state, true); }
void BM_SqliteSetCount(benchmark::State& state) { sqlAggCount(state, false); }

}  // namespace

// A fixed iteration count stops the library from calling the function again with growing counts
// until the time suffices. Each iteration of an insert benchmark builds a whole database, mostly
// in paused time that would not count towards that.
BENCHMARK(BM_KdbListInsertCounted)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KdbSetInsertCounted)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteListInsert)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteSetInsert)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KdbListWalk)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_KdbSetWalk)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SqliteListWalk)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SqliteSetWalk)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
// The counts have no fixed iteration number: the library chooses one, and each trial call builds
// its fixture again before the timed loop.
BENCHMARK(BM_KdbListCount)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KdbSetCount)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteListCount)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteSetCount)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KdbBulkInsert)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SqliteBulkInsert)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_KdbKeyLookup)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SqliteKeyLookup)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_KdbIterate)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteIterate)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
