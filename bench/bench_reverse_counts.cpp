// Reverse translation of decks whose size is in one count, not in their mesh: 1,000, 10,000 and 100,000
// one-member node sets (TDSETNAM + GSETMEMB), load cases of one nodal load each (BNLOAD), groups
// of one element (TDSETNAM + GSETMEMB of elements), materials (MISOSEL), property sets (GELTH of
// a shell element with a material of its own, so one element, material and property set each)
// and LBCs (BNDISPL, one on each node of one load case). Each size runs the translator
// (krv7zep -i) as a child process on a new database and reports its wall and CPU time and peak
// resident memory; beside it a plain reference reads the same deck and inserts one row per counted
// card into plain SQLite in one transaction. The goal: the larger deck within 150 times the
// smaller, and the peak memory growing at most linearly.
// A second reference (BM_SameRows*) writes the rows the translator stores: in set-up it runs the
// translator once, reads every row of every table of the database made, and creates a fresh
// database with the same page size, pragmas, tables and indexes; the timed part inserts exactly
// those rows with prepared statements in one transaction. Goal: the translator within 10 times
// its time.
//   bench_reverse_counts --benchmark_filter='/1000/'   (the small decks only)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_child.h"

namespace {

namespace fs = std::filesystem;

std::string brcField(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%16.8E", v);
  return text;
}

// Deck kinds: 's' node sets, 'l' load cases, 'g' element groups, 'm' materials, 'p' property
// sets, 'b' LBCs.
std::string brcDeck(char kind, int count) {
  const std::string dir = (std::getenv("KRV_BENCH_TMP") ? std::getenv("KRV_BENCH_TMP") : "/tmp") +
                          std::string("/bench_reverse_counts_") + std::to_string(getpid());
  fs::create_directories(dir);
  const std::string deck = dir + "/" + kind + std::to_string(count) + ".fem";
  if (fs::exists(deck)) return deck;
  std::ofstream out(deck);
  const int nodes = kind == 's' || kind == 'b' ? count : kind == 'l' ? std::min(count, 1000) : 4;
  out << "IDENT   " << brcField(1) << brcField(1) << brcField(1) << "\n";
  for (int i = 1; i <= nodes; ++i)
    out << "GCOORD  " << brcField(i) << brcField(i) << brcField(i % 2) << brcField(0) << "\n";
  // One beam for the groups to hold.
  if (kind == 'g')
    out << "GELMNT1 " << brcField(1) << brcField(1) << brcField(15) << brcField(0) << "\n        " << brcField(1)
        << brcField(2) << "\n";
  const std::string zeros = brcField(0) + brcField(0) + brcField(0) + brcField(0);
  const auto material = [&out](int id) {
    out << "MISOSEL " << brcField(id) << brcField(2.1e11 + id) << brcField(0.3) << brcField(7850) << "\n        "
        << brcField(0) << brcField(0) << brcField(1.2e-5) << "\n";
  };
  for (int i = 1; i <= count; ++i) {
    if (kind == 's' || kind == 'g') {
      const std::string name = (kind == 's' ? "S" : "G") + std::to_string(i);
      const int members = kind == 's' ? 1 : 2;  // 1 nodes, 2 elements
      out << "TDSETNAM" << brcField(4) << brcField(i) << brcField(100 + static_cast<double>(name.size())) << brcField(0)
          << "\n        " << name << "\n";
      out << "GSETMEMB" << brcField(5) << brcField(i) << brcField(members) << brcField(members) << "\n        "
          << brcField(0) << brcField(kind == 's' ? i : 1) << "\n";
    } else if (kind == 'l') {
      out << "BNLOAD  " << brcField(i) << brcField(1) << brcField(0) << brcField(0) << "\n        "
          << brcField((i - 1) % nodes + 1) << brcField(3) << brcField(1) << brcField(2) << "\n        " << brcField(3)
          << "\n";
    } else if (kind == 'm') {
      material(i);
    } else if (kind == 'p') {
      material(i);
      out << "GELTH   " << brcField(i) << brcField(0.01 + i * 1e-6) << brcField(5) << "\n";
      out << "GELMNT1 " << brcField(i) << brcField(i) << brcField(24) << brcField(0) << "\n        " << brcField(1)
          << brcField(2) << brcField(3) << brcField(4) << "\n";
      out << "GELREF1 " << brcField(i) << brcField(i) << brcField(0) << brcField(0) << "\n        " << zeros
          << "\n        " << brcField(i) << brcField(0) << brcField(0) << brcField(0) << "\n";
    } else {
      out << "BNDISPL " << brcField(1) << brcField(1) << brcField(0) << brcField(0) << "\n        " << brcField(i)
          << brcField(3) << brcField(0.5) << brcField(0) << "\n        " << brcField(0) << "\n";
    }
  }
  out << "IEND    " << zeros << "\n";
  return deck;
}

void brcReverse(benchmark::State& state, char kind) {
  const int count = static_cast<int>(state.range(0));
  const std::string deck = brcDeck(kind, count);
  const std::string db = deck + ".db";
  double cpu = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(db);
    if (runChild({KDBINIT_EXE, db}, deck + ".kdbinit.log").status != 0) {
      state.SkipWithError("kdbinit failed");
      break;
    }
    state.ResumeTiming();
    const ChildRun run = runChild({KRV7ZEP_EXE, "-d", db, "-i", deck}, deck + ".log");
    if (run.status != 0) {
      state.SkipWithError("reverse translation failed");
      break;
    }
    cpu += run.cpu;
    peak = std::max(peak, run.peakMb);
  }
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["peak_mb"] = peak;
  state.counters["count"] = count;
}

// The plain reference: the deck's lines read, one row per set or load case inserted with a
// prepared statement in one transaction.
void brcReference(benchmark::State& state, char kind) {
  const int count = static_cast<int>(state.range(0));
  const std::string deck = brcDeck(kind, count);
  const std::string db = deck + ".plain.db";
  for (auto _ : state) {
    fs::remove(db);
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    sqlite3_exec(h, "CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT, value REAL); BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO item(id, name, value) VALUES(?, ?, ?)", -1, &insert, nullptr);
    std::ifstream in(deck);
    std::string line;
    const char* keyword = kind == 's' || kind == 'g' ? "TDSETNAM"
                          : kind == 'l'              ? "BNLOAD  "
                          : kind == 'm'              ? "MISOSEL "
                          : kind == 'p'              ? "GELTH   "
                                                     : "BNDISPL ";
    int id = 0;
    while (std::getline(in, line)) {
      if (line.compare(0, 8, keyword) != 0) continue;
      sqlite3_bind_int(insert, 1, ++id);
      sqlite3_bind_text(insert, 2, line.c_str(), 24, SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 3, std::atof(line.c_str() + 8));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    benchmark::DoNotOptimize(id);
  }
}

// The rows of one table, each value as a type byte and its payload: an 8-byte integer or real,
// or a 4-byte length and the bytes of a text or blob.
struct BrcTable {
  std::string name;
  int columns = 0;
  std::int64_t rows = 0;
  std::string values;
};

struct BrcRows {
  int pageSize = 4096;
  std::vector<std::string> schema;  // CREATE statements of tables and indexes, in their order
  std::vector<BrcTable> tables;
  std::int64_t rows = 0;
};

std::string brcQuoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// Reads the schema and every row of a database.
bool brcReadRows(const std::string& path, BrcRows& out) {
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(h);
    return false;
  }
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(h, "PRAGMA page_size", -1, &s, nullptr);
  if (sqlite3_step(s) == SQLITE_ROW) out.pageSize = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  std::vector<std::string> names;
  sqlite3_prepare_v2(h,
                     "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' "
                     "ESCAPE '\\' ORDER BY rowid",
                     -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) {
    out.schema.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
    if (std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "table") == 0)
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
  }
  sqlite3_finalize(s);
  bool ok = true;
  for (const std::string& name : names) {
    BrcTable t;
    t.name = name;
    if (sqlite3_prepare_v2(h, ("SELECT * FROM " + brcQuoted(name)).c_str(), -1, &s, nullptr) != SQLITE_OK) {
      ok = false;
      break;
    }
    t.columns = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
      ++t.rows;
      for (int c = 0; c < t.columns; ++c) {
        const int type = sqlite3_column_type(s, c);
        t.values += static_cast<char>(type);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
          char word[8];
          if (type == SQLITE_INTEGER) {
            const std::int64_t v = sqlite3_column_int64(s, c);
            std::memcpy(word, &v, 8);
          } else {
            const double v = sqlite3_column_double(s, c);
            std::memcpy(word, &v, 8);
          }
          t.values.append(word, 8);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
          const void* p =
              type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, c)) : sqlite3_column_blob(s, c);
          const std::uint32_t n = static_cast<std::uint32_t>(sqlite3_column_bytes(s, c));
          char len[4];
          std::memcpy(len, &n, 4);
          t.values.append(len, 4);
          if (n) t.values.append(static_cast<const char*>(p), n);
        }
      }
    }
    sqlite3_finalize(s);
    out.rows += t.rows;
    if (t.rows) out.tables.push_back(std::move(t));
  }
  sqlite3_close(h);
  return ok;
}

// Resident and peak resident memory of this process in MB (VmRSS, VmHWM).
double brcStatusMb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(key);
  while (std::getline(status, line))
    if (line.compare(0, n, key) == 0) return std::atof(line.c_str() + n + 1) / 1024.0;
  return 0;
}

double brcCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Inserts every row into an open database in one transaction, each table through one prepared
// statement.
bool brcInsertRows(sqlite3* h, const BrcRows& rows) {
  bool ok = sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (const BrcTable& t : rows.tables) {
    std::string sql = "INSERT INTO " + brcQuoted(t.name) + " VALUES(";
    for (int c = 0; c < t.columns; ++c) sql += c ? ",?" : "?";
    sql += ")";
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK) return false;
    const char* p = t.values.data();
    for (std::int64_t r = 0; r < t.rows && ok; ++r) {
      for (int c = 1; c <= t.columns; ++c) {
        const int type = *p++;
        if (type == SQLITE_INTEGER) {
          std::int64_t v;
          std::memcpy(&v, p, 8);
          p += 8;
          sqlite3_bind_int64(insert, c, v);
        } else if (type == SQLITE_FLOAT) {
          double v;
          std::memcpy(&v, p, 8);
          p += 8;
          sqlite3_bind_double(insert, c, v);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
          std::uint32_t n;
          std::memcpy(&n, p, 4);
          p += 4;
          if (type == SQLITE_TEXT)
            sqlite3_bind_text(insert, c, p, static_cast<int>(n), SQLITE_STATIC);
          else
            sqlite3_bind_blob(insert, c, p, static_cast<int>(n), SQLITE_STATIC);
          p += n;
        } else {
          sqlite3_bind_null(insert, c);
        }
      }
      ok = sqlite3_step(insert) == SQLITE_DONE;
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (!ok) return false;
  }
  return sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// What one run of the same-rows reference measured.
struct BrcSameRun {
  int ok = 0;
  double wall = 0, cpu = 0;
  double addedMb = 0;   // peak resident memory of the insert above what the rows held before
  double sqliteMb = 0;  // the peak of SQLite's own allocations
  double rows = 0;
};

// Reads the rows of made and inserts them into a fresh database at db, timing the insert alone.
BrcSameRun brcSameRowsRun(const std::string& made, const std::string& db) {
  BrcSameRun r;
  BrcRows rows;
  if (!brcReadRows(made, rows)) return r;
  r.rows = static_cast<double>(rows.rows);
  fs::remove(db);
  sqlite3* h = nullptr;
  bool ok = sqlite3_open(db.c_str(), &h) == SQLITE_OK;
  const std::string pragmas =
      "PRAGMA page_size=" + std::to_string(rows.pageSize) + "; PRAGMA cache_size=-16384; PRAGMA temp_store=MEMORY";
  ok = ok && sqlite3_exec(h, pragmas.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  for (const std::string& create : rows.schema)
    ok = ok && sqlite3_exec(h, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  // Resets the peak resident memory and SQLite's peak to the present ones.
  std::ofstream("/proc/self/clear_refs") << "5";
  sqlite3_int64 used = 0, high = 0;
  sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &high, 1);
  const double before = brcStatusMb("VmRSS:");
  const double cpu0 = brcCpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  ok = ok && brcInsertRows(h, rows);
  ok = sqlite3_close(h) == SQLITE_OK && ok;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.cpu = brcCpuSeconds() - cpu0;
  r.addedMb = std::max(0.0, brcStatusMb("VmHWM:") - before);
  sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &high, 0);
  r.sqliteMb = static_cast<double>(high) / (1024.0 * 1024.0);
  r.ok = ok ? 1 : 0;
  return r;
}

// The reference of the same rows: see the head of the file. Each run is a child process of its
// own, so the rows it holds never count in the peak memory of the translator's later runs.
void brcSameRows(benchmark::State& state, char kind) {
  const int count = static_cast<int>(state.range(0));
  const std::string deck = brcDeck(kind, count);
  const std::string made = deck + ".rows.db";
  if (!fs::exists(made)) {
    if (runChild({KDBINIT_EXE, made}, deck + ".rows.kdbinit.log").status != 0 ||
        runChild({KRV7ZEP_EXE, "-d", made, "-i", deck}, deck + ".rows.log").status != 0) {
      fs::remove(made);
      state.SkipWithError("reverse translation failed");
      return;
    }
  }
  double cpu = 0, added = 0, sqliteMb = 0, rowCount = 0;
  for (auto _ : state) {
    int pipeFds[2];
    BrcSameRun run;
    if (pipe(pipeFds) == 0) {
      const pid_t pid = fork();
      if (pid == 0) {
        close(pipeFds[0]);
        const BrcSameRun mine = brcSameRowsRun(made, deck + ".same.db");
        const bool sent = write(pipeFds[1], &mine, sizeof mine) == static_cast<ssize_t>(sizeof mine);
        _exit(sent ? 0 : 1);
      }
      close(pipeFds[1]);
      if (pid > 0 && read(pipeFds[0], &run, sizeof run) != static_cast<ssize_t>(sizeof run)) run.ok = 0;
      close(pipeFds[0]);
      if (pid > 0) waitpid(pid, nullptr, 0);
    }
    if (!run.ok) {
      state.SkipWithError("inserting the rows failed");
      break;
    }
    state.SetIterationTime(run.wall);
    cpu += run.cpu;
    added = std::max(added, run.addedMb);
    sqliteMb = std::max(sqliteMb, run.sqliteMb);
    rowCount = run.rows;
  }
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["peak_mb_added"] = added;
  state.counters["sqlite_mb"] = sqliteMb;
  state.counters["rows"] = rowCount;
  state.counters["count"] = count;
}

void BM_ReverseSets(benchmark::State& state) { brcReverse(state, 's'); }
void BM_ReverseLoadCases(benchmark::State& state) { brcReverse(state, 'l'); }
void BM_ReverseGroups(benchmark::State& state) { brcReverse(state, 'g'); }
void BM_ReverseMaterials(benchmark::State& state) { brcReverse(state, 'm'); }
void BM_ReversePropertySets(benchmark::State& state) { brcReverse(state, 'p'); }
void BM_ReverseLbcs(benchmark::State& state) { brcReverse(state, 'b'); }
void BM_PlainSets(benchmark::State& state) { brcReference(state, 's'); }
void BM_PlainLoadCases(benchmark::State& state) { brcReference(state, 'l'); }
void BM_PlainGroups(benchmark::State& state) { brcReference(state, 'g'); }
void BM_PlainMaterials(benchmark::State& state) { brcReference(state, 'm'); }
void BM_PlainPropertySets(benchmark::State& state) { brcReference(state, 'p'); }
void BM_PlainLbcs(benchmark::State& state) { brcReference(state, 'b'); }
void BM_SameRowsSets(benchmark::State& state) { brcSameRows(state, 's'); }
void BM_SameRowsLoadCases(benchmark::State& state) { brcSameRows(state, 'l'); }
void BM_SameRowsGroups(benchmark::State& state) { brcSameRows(state, 'g'); }
void BM_SameRowsMaterials(benchmark::State& state) { brcSameRows(state, 'm'); }
void BM_SameRowsPropertySets(benchmark::State& state) { brcSameRows(state, 'p'); }
void BM_SameRowsLbcs(benchmark::State& state) { brcSameRows(state, 'b'); }

#define BRC_SIZES(f) BENCHMARK(f)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)
#define BRC_COUNTS(f) BRC_SIZES(f)->UseRealTime()
#define BRC_SAME_ROWS(f) BRC_SIZES(f)->UseManualTime()
BRC_COUNTS(BM_ReverseSets);
BRC_COUNTS(BM_PlainSets);
BRC_SAME_ROWS(BM_SameRowsSets);
BRC_COUNTS(BM_ReverseLoadCases);
BRC_COUNTS(BM_PlainLoadCases);
BRC_SAME_ROWS(BM_SameRowsLoadCases);
BRC_COUNTS(BM_ReverseGroups);
BRC_COUNTS(BM_PlainGroups);
BRC_SAME_ROWS(BM_SameRowsGroups);
BRC_COUNTS(BM_ReverseMaterials);
BRC_COUNTS(BM_PlainMaterials);
BRC_SAME_ROWS(BM_SameRowsMaterials);
BRC_COUNTS(BM_ReversePropertySets);
BRC_COUNTS(BM_PlainPropertySets);
BRC_SAME_ROWS(BM_SameRowsPropertySets);
BRC_COUNTS(BM_ReverseLbcs);
BRC_COUNTS(BM_PlainLbcs);
BRC_SAME_ROWS(BM_SameRowsLbcs);

}  // namespace

BENCHMARK_MAIN();
