// The cost of the page checksums of model databases, at two sizes, each measure beside its floor:
//   Reverse/1, Forward/1   the translator reading a plate deck of 10,000 or 100,000 four-node shells
//                          into a new checked database (krv7zep -i), then writing the job that run
//                          made (krv7zep -j): every page written and read through the checking VFS;
//   Reverse/0, Forward/0   their floor: the same runs on the same database copied into a file that
//                          carries no checksums (no reserved bytes, no application id), which the
//                          checking VFS reads and writes as it is;
//   PageWrite/1, /0        a table of rows a quarter page long written into a new checked file of
//                          2,000 or 20,000 pages of 4 KiB, one transaction, through the checking
//                          VFS (each page gets its trailer) and through SQLite's plain "unix" VFS;
//   OpenChecks/1, /0       the database the reverse run made opened in this process as the forward
//                          run opens it (every file page, every stored reference and code, the
//                          digest of the page rows checked), beside its floor: the same file opened
//                          by SQLite and its header record read; the table gives their difference
//                          in per cent of the forward run's floor at the same size;
//   PageRead/1, /0         every page of the checked file read back (a count of its rows on a fresh
//                          connection) through the checking VFS (each page checked first) and
//                          through the plain VFS, on the same file;
//   ForwardIr/0, /1        the checked forward run once under callgrind (where valgrind is found):
//                          the instructions of each check (the open's check of references, of every
//                          file page and of the page rows' digest, pages checked as read, page rows'
//                          sums) beside the run's other instructions, the floor; a second table
//                          gives them at both sizes in per cent of the floor. /0: the file as the
//                          reverse run wrote it (its pages carry the engine's word, which spares the
//                          references and the rows' digest); /1: the same file after another
//                          connection wrote its header through the checking VFS (no word: every
//                          check runs).
// Translations run as child processes, measured from their resource use (CPU seconds as the time,
// wall and peak memory as counters); page reads and writes run in this process. After the
// benchmarks a table gives each measure beside its floor and the cost of the sums in per cent of
// the floor, the median of the repetitions:
//   bench_sums --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_child.h"
#include "platform/kdb/kdb.h"
#include "platform/kdb/src/kdb_sumvfs.h"
#include "tests/e2e/plate_deck.h"

namespace {

namespace fs = std::filesystem;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Seconds of each run of a measure, by (measure, checked, size).
std::map<std::tuple<std::string, int, int>, std::vector<double>>& timings() {
  static std::map<std::tuple<std::string, int, int>, std::vector<double>> t;
  return t;
}

std::string scratch() {
  static const std::string dir = [] {
    const std::string d = (fs::temp_directory_path() / ("krv_bench_sums_" + std::to_string(::getpid()))).string();
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

bool execOk(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A copy of the database `from` at `to` that carries no checksums: its schema and rows through the
// plain VFS into a new file with no reserved bytes and no application id.
bool uncheckedCopy(const std::string& from, const std::string& to) {
  fs::remove(to);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(to.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix") != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  bool ok = execOk(db, "ATTACH '" + from + "' AS src") && execOk(db, "BEGIN");
  sqlite3_stmt* q = nullptr;
  std::vector<std::pair<std::string, std::string>> tables, others;
  if (ok && sqlite3_prepare_v2(db,
                               "SELECT type, name, sql FROM src.sqlite_master WHERE sql IS NOT NULL AND name NOT "
                               "LIKE 'sqlite_%' ORDER BY rowid",
                               -1, &q, nullptr) == SQLITE_OK) {
    while (sqlite3_step(q) == SQLITE_ROW) {
      const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
      const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
      const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
      (type == "table" ? tables : others).emplace_back(name, sql);
    }
  } else {
    ok = false;
  }
  sqlite3_finalize(q);
  for (const auto& [name, sql] : tables)
    ok = ok && execOk(db, sql) && execOk(db, "INSERT INTO main.\"" + name + "\" SELECT * FROM src.\"" + name + "\"");
  for (const auto& [name, sql] : others) ok = ok && execOk(db, sql);
  int version = 0;
  if (ok && sqlite3_prepare_v2(db, "PRAGMA src.user_version", -1, &q, nullptr) == SQLITE_OK) {
    if (sqlite3_step(q) == SQLITE_ROW) version = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
  }
  ok = ok && execOk(db, "PRAGMA main.user_version=" + std::to_string(version)) && execOk(db, "COMMIT") &&
       execOk(db, "DETACH src");
  sqlite3_close(db);
  return ok;
}

// ----- translations

struct Plate {
  std::string dir, deck, templateDb, db, job = "plate_plate";
  bool made = false;
};

Plate& plate(int elements, int checked) {
  static std::map<std::pair<int, int>, Plate> plates;
  Plate& p = plates[{elements, checked}];
  if (p.made) return p;
  p.dir = scratch() + "/plate_" + std::to_string(elements) + "_" + std::to_string(checked);
  fs::create_directories(p.dir);
  p.deck = p.dir + "/plate.fem";
  p.db = p.dir + "/plate.db";
  p.templateDb = p.dir + "/template.db";
  const PlateDeck shape = elements == 10000 ? PlateDeck{100, 100} : PlateDeck{400, elements / 400};
  const std::string made = p.dir + "/made.db";
  p.made = writePlateDeck(shape, p.deck, true, PlateDeckForms::Stream) &&
           runChild({KDBINIT_EXE, made}, p.dir + "/kdbinit.log").status == 0;
  if (p.made && checked) {
    fs::rename(made, p.templateDb);
  } else if (p.made) {
    p.made = uncheckedCopy(made, p.templateDb);
    fs::remove(made);
  }
  if (!p.made) std::fprintf(stderr, "cannot make the plate of %d elements in %s\n", elements, p.dir.c_str());
  return p;
}

bool reverse(Plate& p, ChildRun& run) {
  fs::copy_file(p.templateDb, p.db, fs::copy_options::overwrite_existing);
  run = runChild({KRV7ZEP_EXE, "-d", p.db, "-i", p.deck}, p.dir + "/reverse.log");
  return run.status == 0;
}

void report(benchmark::State& state, const char* measure, const ChildRun& run) {
  state.SetIterationTime(run.cpu);
  state.counters["wall_s"] = run.wall;
  state.counters["peak_MB"] = run.peakMb;
  timings()[{measure, static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}].push_back(run.cpu);
}

void BM_Reverse(benchmark::State& state) {
  Plate& p = plate(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
  if (!p.made) {
    state.SkipWithError("no plate");
    return;
  }
  for (auto _ : state) {
    ChildRun run;
    if (!reverse(p, run)) {
      state.SkipWithError("reverse translation failed");
      break;
    }
    report(state, "reverse", run);
  }
}

void BM_Forward(benchmark::State& state) {
  Plate& p = plate(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
  ChildRun made;
  if (!p.made || !reverse(p, made)) {
    state.SkipWithError("reverse translation failed");
    return;
  }
  for (auto _ : state) {
    const ChildRun run = runChild({KRV7ZEP_EXE, "-d", p.db, "-j", p.job}, p.dir + "/forward.log");
    if (run.status != 0) {
      state.SkipWithError("forward translation failed");
      break;
    }
    report(state, "forward", run);
  }
}

// ----- pages

constexpr int kPageBytes = 4096;
constexpr int kRowBytes = 1000;  // four rows a page

// A new checked file of about `pages` pages written through the VFS (kdbsum or unix): made with its
// table first, as the engine makes a database (its header on the disk before the rows), then the
// rows in one transaction.
bool writePages(const std::string& path, int pages, const char* vfs) {
  fs::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  int reserve = kKdbSumReserve;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
  bool ok = execOk(db, "PRAGMA page_size=" + std::to_string(kPageBytes)) && execOk(db, "PRAGMA journal_mode=OFF") &&
            execOk(db, "PRAGMA synchronous=OFF") && execOk(db, "PRAGMA cache_size=-65536") && execOk(db, "BEGIN") &&
            execOk(db, "PRAGMA application_id=" + std::to_string(static_cast<std::int32_t>(kKdbSumAppId))) &&
            execOk(db, "CREATE TABLE t(x BLOB)") && execOk(db, "COMMIT") && execOk(db, "BEGIN");
  sqlite3_stmt* q = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?1)", -1, &q, nullptr) == SQLITE_OK;
  std::vector<unsigned char> row(kRowBytes);
  for (int i = 0; ok && i < 4 * pages; ++i) {
    for (int k = 0; k < kRowBytes; ++k) row[static_cast<std::size_t>(k)] = static_cast<unsigned char>(i * 31 + k);
    sqlite3_bind_blob(q, 1, row.data(), kRowBytes, SQLITE_STATIC);
    ok = sqlite3_step(q) == SQLITE_DONE;
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  ok = ok && execOk(db, "COMMIT");
  sqlite3_close(db);
  return ok;
}

// The rows of the file counted on a fresh connection through the VFS: every leaf page read; -1
// when the read fails.
long long readPages(const std::string& path, const char* vfs) {
  sqlite3* db = nullptr;
  long long rows = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, vfs) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
      rows = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return rows;
}

const char* vfsOf(benchmark::State& state) { return state.range(0) ? "kdbsum" : "unix"; }

void timed(benchmark::State& state, const char* measure, double seconds) {
  state.SetIterationTime(seconds);
  timings()[{measure, static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}].push_back(seconds);
}

void BM_OpenChecks(benchmark::State& state) {
  Plate& p = plate(static_cast<int>(state.range(1)), 1);
  ChildRun made;
  if (!p.made || !reverse(p, made)) {
    state.SkipWithError("reverse translation failed");
    return;
  }
  kdbSumVfsStart();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = false;
    if (state.range(0)) {
      Database db;
      ok = db.open(p.db.c_str(), kdbModeReadOnly).isOk();
      db.close();
    } else {
      // The floor: the file opened and its header record read, nothing checked.
      sqlite3* db = nullptr;
      sqlite3_stmt* q = nullptr;
      ok = sqlite3_open_v2(p.db.c_str(), &db, SQLITE_OPEN_READONLY, "unix") == SQLITE_OK &&
           sqlite3_prepare_v2(db, "SELECT value FROM _kdb_meta WHERE key='magic'", -1, &q, nullptr) == SQLITE_OK &&
           sqlite3_step(q) == SQLITE_ROW;
      sqlite3_finalize(q);
      sqlite3_close(db);
    }
    if (!ok) {
      state.SkipWithError("open failed");
      break;
    }
    timed(state, "open checks", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}

void BM_PageWrite(benchmark::State& state) {
  kdbSumVfsStart();
  const int pages = static_cast<int>(state.range(1));
  const std::string path = scratch() + "/pages_w" + std::to_string(state.range(0)) + "_" + std::to_string(pages);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!writePages(path, pages, vfsOf(state))) {
      state.SkipWithError("write failed");
      break;
    }
    timed(state, "page write", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pages) * kPageBytes);
  fs::remove(path);
}

void BM_PageRead(benchmark::State& state) {
  kdbSumVfsStart();
  const int pages = static_cast<int>(state.range(1));
  // The one checked file both VFSs read, written with its sums.
  const std::string path = scratch() + "/pages_r" + std::to_string(pages);
  if (!fs::exists(path) && !writePages(path, pages, "kdbsum")) {
    state.SkipWithError("write failed");
    return;
  }
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (readPages(path, vfsOf(state)) != 4LL * pages) {
      state.SkipWithError("read failed");
      break;
    }
    timed(state, "page read", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pages) * kPageBytes);
}

// ----- instructions

// The instructions of the checks in a forward run, by check, and of the whole run.
struct ChecksIr {
  double total = 0;
  std::vector<std::pair<std::string, double>> checks;
};
// By (elements, whether another connection wrote the file after the reverse run).
std::map<std::pair<int, int>, ChecksIr>& checksIr() {
  static std::map<std::pair<int, int>, ChecksIr> m;
  return m;
}

// Writes the header's user version of `path` again, unchanged, through the checking VFS: a write
// of another connection than the engine's, which keeps every checksum.
bool rewriteHeader(const std::string& path) {
  sqlite3* db = nullptr;
  int version = -1;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, "kdbsum") == SQLITE_OK;
  sqlite3_stmt* q = nullptr;
  if (ok && sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &q, nullptr) == SQLITE_OK &&
      sqlite3_step(q) == SQLITE_ROW)
    version = sqlite3_column_int(q, 0);
  sqlite3_finalize(q);
  ok = ok && version >= 0 && execOk(db, "PRAGMA user_version=" + std::to_string(version));
  sqlite3_close(db);
  return ok;
}

std::string valgrindPath() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string exe = dirs.substr(at, end - at) + "/valgrind";
    if (access(exe.c_str(), X_OK) == 0) return exe;
    at = end + 1;
  }
  return "";
}

// Reads a callgrind profile written with uncompressed names and positions: the run's total and,
// for each function whose name holds `inclusive[i]`, its instructions with its callees'; for each
// (caller, callee) pair of `calls`, the instructions of the callee's calls from that caller.
bool readProfile(const std::string& file, const std::vector<std::string>& inclusive,
                 const std::vector<std::pair<std::string, std::string>>& calls, double& total,
                 std::vector<double>& incl, std::vector<double>& called) {
  std::ifstream in(file);
  if (!in) return false;
  incl.assign(inclusive.size(), 0);
  called.assign(calls.size(), 0);
  total = 0;
  std::string line, fn, cfn;
  bool callLine = false;
  // The function itself, not a lambda, a local class or a template instance that names it.
  const auto has = [](const std::string& name, const std::string& part) {
    const std::string anon = "(anonymous namespace)::";
    const std::size_t from = name.rfind(anon, 0) == 0 ? anon.size() : 0;
    const std::size_t at = name.find(part + "(", from);
    if (at == std::string::npos || name.substr(from, at - from).find_first_of(" <(") != std::string::npos) return false;
    // Past its parameter list, nothing nested in it.
    std::size_t i = at + part.size(), depth = 0;
    for (; i < name.size(); ++i) {
      if (name[i] == '(') ++depth;
      if (name[i] == ')' && --depth == 0) break;
    }
    return name.compare(i + 1, 2, "::") != 0;
  };
  while (std::getline(in, line)) {
    if (line.rfind("fn=", 0) == 0) {
      fn = line.substr(3);
    } else if (line.rfind("cfn=", 0) == 0) {
      cfn = line.substr(4);
    } else if (line.rfind("calls=", 0) == 0) {
      callLine = true;
      continue;
    } else if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) {
      total = std::max(total, std::atof(line.c_str() + line.find(':') + 1));
    } else if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '+' ||
                                 line[0] == '-' || line[0] == '*')) {
      const std::size_t sp = line.find(' ');
      const double ir = sp == std::string::npos ? 0 : std::atof(line.c_str() + sp + 1);
      for (std::size_t i = 0; i < inclusive.size(); ++i)
        if (has(fn, inclusive[i])) incl[i] += ir;
      if (callLine)
        for (std::size_t i = 0; i < calls.size(); ++i)
          if (has(fn, calls[i].first) && has(cfn, calls[i].second)) called[i] += ir;
    }
    callLine = false;
  }
  return total > 0;
}

void BM_ForwardIr(benchmark::State& state) {
  const int written = static_cast<int>(state.range(0));
  const int elements = static_cast<int>(state.range(1));
  const std::string valgrind = valgrindPath();
  if (valgrind.empty()) {
    state.SkipWithError("valgrind not found");
    return;
  }
  Plate& p = plate(elements, 1);
  ChildRun made;
  kdbSumVfsStart();
  if (!p.made || !reverse(p, made) || (written && !rewriteHeader(p.db))) {
    state.SkipWithError("reverse translation failed");
    return;
  }
  const std::vector<std::string> inclusive = {"kdbDbCheckRefs", "kdbDbCheckPages", "kdbDbCheckPageRows"};
  const std::vector<std::pair<std::string, std::string>> calls = {{"kdbSumRead", "kdbSumCheck"},
                                                                  {"kdbCacheRead", "kdbPageSum"}};
  const std::vector<std::string> names = {"references", "file pages", "rows digest", "pages read", "row sums"};
  for (auto _ : state) {
    const std::string out = p.dir + "/callgrind.out";
    const ChildRun run = runChild({valgrind, "--tool=callgrind", "--compress-strings=no", "--compress-pos=no",
                                   "--callgrind-out-file=" + out, KRV7ZEP_EXE, "-d", p.db, "-j", p.job},
                                  p.dir + "/forward_ir.log");
    ChecksIr ir;
    std::vector<double> incl, called;
    if (run.status != 0 || !readProfile(out, inclusive, calls, ir.total, incl, called)) {
      state.SkipWithError("forward translation under callgrind failed");
      break;
    }
    state.SetIterationTime(run.cpu);
    double checks = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const double v = i < incl.size() ? incl[i] : called[i - incl.size()];
      ir.checks.emplace_back(names[i], v);
      checks += v;
    }
    state.counters["total_Ir"] = ir.total;
    state.counters["checks_Ir"] = checks;
    checksIr()[{elements, written}] = ir;
  }
}

void translations(benchmark::internal::Benchmark* b) {
  for (int n : {10000, 100000})
    for (int checked : {0, 1}) b->Args({checked, n});
  b->ArgNames({"checked", "elements"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void pageSizes(benchmark::internal::Benchmark* b) {
  for (int n : {2000, 20000})
    for (int checked : {0, 1}) b->Args({checked, n});
  b->ArgNames({"checked", "pages"})->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Reverse)->Apply(translations);
BENCHMARK(BM_Forward)->Apply(translations);
BENCHMARK(BM_OpenChecks)->Apply([](benchmark::internal::Benchmark* b) {
  for (int n : {10000, 100000})
    for (int checked : {0, 1}) b->Args({checked, n});
  b->ArgNames({"checked", "elements"})->UseManualTime()->Unit(benchmark::kMillisecond);
});
BENCHMARK(BM_ForwardIr)->Apply([](benchmark::internal::Benchmark* b) {
  for (int n : {10000, 100000})
    for (int written : {0, 1}) b->Args({written, n});
  b->ArgNames({"written", "elements"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
});
BENCHMARK(BM_PageWrite)->Apply(pageSizes);
BENCHMARK(BM_PageRead)->Apply(pageSizes);

void summary() {
  std::printf("\n%-11s %9s %12s %12s %9s\n", "", "size", "checked", "floor", "cost");
  std::map<std::pair<std::string, int>, std::pair<double, double>> rows;
  for (const auto& [key, seconds] : timings()) {
    auto& row = rows[{std::get<0>(key), std::get<2>(key)}];
    (std::get<1>(key) ? row.first : row.second) = median(seconds);
  }
  for (const auto& [key, row] : rows) {
    // The checks at the open against the forward run they belong to.
    const bool open = key.first == "open checks";
    const auto fwd = rows.find({"forward", key.second});
    const double base = open ? (fwd == rows.end() ? 0.0 : fwd->second.second) : row.second;
    const double cost = base > 0 ? 100.0 * (row.first - row.second) / base : 0.0;
    std::printf("%-11s %9d %11.4fs %11.4fs %8.1f%%\n", key.first.c_str(), key.second, row.first, row.second, cost);
  }
  // The checks of the checked forward run in instructions, beside the run's other instructions.
  if (checksIr().empty()) return;
  std::printf("\n%-16s %9s %8s %14s %14s %9s\n", "forward (Ir)", "size", "written", "checks", "floor", "cost");
  for (const auto& [key, ir] : checksIr()) {
    double all = 0;
    for (const auto& c : ir.checks) all += c.second;
    const double floor = ir.total - all;
    for (const auto& [name, v] : ir.checks)
      std::printf("%-16s %9d %8d %14.0f %14.0f %8.2f%%\n", name.c_str(), key.first, key.second, v, floor,
                  floor > 0 ? 100 * v / floor : 0);
    std::printf("%-16s %9d %8d %14.0f %14.0f %8.2f%%\n", "all checks", key.first, key.second, all, floor,
                floor > 0 ? 100 * all / floor : 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  summary();
  benchmark::Shutdown();
  fs::remove_all(scratch());
  return 0;
}
