// Translation at scale. For generated plate decks of 10,000, 100,000 and 1,000,000 four-node
// shells, one run times:
//   FloorRead   parsing every 16-column field of the deck and inserting its nodes and elements
//               into plain SQLite with prepared statements in one transaction;
//   Reverse     the translator reading the deck into a new database (krv7zep -i);
//   FloorWrite  reading those rows back and writing the same cards with std::to_chars (the exact
//               text of "%16.8e" with three-digit exponents, as the FEM stream writes it);
//   Forward     the translator writing the job that the reverse run made (krv7zep -j).
// Each size has two decks: one written as the FEM stream writes fields (three-digit exponents,
// forms 0), one in the number forms other programs write, going round from field to field (nine
// decimals, lower-case and 'D' exponents, whole numbers without a point, all 16 columns filled),
// with CR LF line ends and sequence numbers in columns 73-80 (forms 1); the second argument of a
// benchmark says which.
// The translator runs as a child process; its CPU time (cpu_s), peak resident memory and the bytes
// it wrote to the file system (fs_MB; the reverse also the database's growth, db_MB) are reported
// with its time, the peak also as a multiple of the raw size of the model's nodes and elements (a
// node's id and three single-precision coordinates, 16 bytes; an element's id, type and four node
// ids, 24 bytes).
// The reverse reads the deck on as many threads as the processors the benchmark may run on
// (taskset -c 2 for one, taskset -c 2-3 for two), or KRV7ZEP_THREADS; its "threads" counter says.
// After the benchmarks a table gives each time beside its floor and the growth from 100,000 to
// 1,000,000 elements. The bytes written are those of pages the child dirtied less those dropped
// before they reached the disk (the pages of the database's deleted scratch file).
// A quick run skips the largest deck:
//   bench_translate --benchmark_filter='/(10000|100000)/'
// and the decks of other programs' number forms alone:
//   bench_translate --benchmark_filter='/1$'
// With repetitions the table gives the median of each time and the largest peak; interleaved
// repetitions spread the machine's swings over the translations and their floors alike:
//   bench_translate --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_child.h"
#include "tests/e2e/plate_deck.h"

namespace {

namespace fs = std::filesystem;

struct SizeState {
  PlateDeck plate;
  std::string dir, deck, db, fem, job;
  bool deckMade = false, reversed = false;
  // Every run's time, in seconds.
  std::vector<double> floorReads, reverses, floorWrites, forwards;
  // The CPU seconds of every run (the floors' in this process, the translator's as a child).
  std::vector<double> floorReadCpus, reverseCpus, floorWriteCpus, forwardCpus;
  double reversePeakMb = 0, forwardPeakMb = 0;
  // Bytes written to the file system by the last runs and the database's growth, in MB.
  double reverseFsMb = 0, forwardFsMb = 0, floorReadFsMb = 0, dbGrowthMb = 0, floorDbMb = 0;
  double floorRead() const { return median(floorReads); }
  double reverse() const { return median(reverses); }
  double floorWrite() const { return median(floorWrites); }
  double forward() const { return median(forwards); }

  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  }
};

// By element count and deck forms.
std::map<std::pair<int, int>, SizeState>& sizes() {
  static std::map<std::pair<int, int>, SizeState> s;
  return s;
}

PlateDeck plateOf(int elements) {
  switch (elements) {
    case 10000:
      return {100, 100};
    case 100000:
      return {400, 250};
    default:
      return {1000, elements / 1000};
  }
}

SizeState& sizeState(int elements, int forms) {
  SizeState& s = sizes()[{elements, forms}];
  if (!s.deckMade) {
    s.plate = plateOf(elements);
    // A folder of this run's own: two runs at once (on other processors) leave each other's files be.
    s.dir = (fs::temp_directory_path() / ("krv_bench_translate_" + std::to_string(elements) + "_" +
                                          std::to_string(forms) + "_" + std::to_string(::getpid())))
                .string();
    fs::remove_all(s.dir);
    fs::create_directories(s.dir);
    s.deck = s.dir + "/plate.fem";
    s.db = s.dir + "/plate.db";
    s.fem = s.dir + "/Reader_JobT1.FEM";
    s.job = "plate_plate";
    if (!writePlateDeck(s.plate, s.deck, true, forms ? PlateDeckForms::Mixed : PlateDeckForms::Stream))
      std::fprintf(stderr, "cannot write %s\n", s.deck.c_str());
    s.deckMade = true;
  }
  return s;
}

// CPU seconds of this process so far.
double processCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool newDatabase(const SizeState& s) {
  fs::remove(s.db);
  return runChild({KDBINIT_EXE, s.db}, s.dir + "/kdbinit.log").status == 0;
}

// Reverse translation of the deck into a new database; false when the run failed.
bool reverseRun(SizeState& s, ChildRun& run) {
  if (!newDatabase(s)) return false;
  std::error_code ec;
  const double before = static_cast<double>(fs::file_size(s.db, ec));
  run = runChild({KRV7ZEP_EXE, "-d", s.db, "-i", s.deck}, s.dir + "/reverse.log");
  s.reversed = run.status == 0;
  const double after = static_cast<double>(fs::file_size(s.db, ec));
  if (s.reversed) s.dbGrowthMb = (after - before) / (1024.0 * 1024.0);
  return s.reversed;
}

// ----- floors

double fieldValue(const char* line, std::size_t len, int field) {
  char text[17];
  const std::size_t at = 8 + 16 * static_cast<std::size_t>(field);
  if (at >= len) return 0.0;
  const std::size_t n = len - at < 16 ? len - at : 16;
  std::memcpy(text, line + at, n);
  text[n] = '\0';
  // A 'D' exponent as strtod reads an 'E' one.
  for (std::size_t i = 1; i < n; ++i)
    if ((text[i] == 'D' || text[i] == 'd') && text[i - 1] >= '0' && text[i - 1] <= '9') text[i] = 'E';
  return std::strtod(text, nullptr);
}

bool sqlOk(int rc) { return rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW; }

double floorRead(SizeState& s) {
  const std::string path = s.dir + "/floor.db";
  fs::remove(path);
  const double writtenBefore = writtenMbOf("self");
  const double cpu0 = processCpu();
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE node(id INTEGER PRIMARY KEY, x REAL, y REAL, z REAL);"
               "CREATE TABLE element(id INTEGER PRIMARY KEY, type INTEGER, n1 INTEGER, n2 INTEGER, n3 INTEGER, "
               "n4 INTEGER);"
               "BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt *node = nullptr, *elem = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO node VALUES(?1,?2,?3,?4)", -1, &node, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO element VALUES(?1,?2,?3,?4,?5,?6)", -1, &elem, nullptr);
  std::FILE* f = std::fopen(s.deck.c_str(), "r");
  char line[256];
  char keyword[9] = {0};
  double v[12];
  int nv = 0;
  bool ok = f != nullptr;
  auto finish = [&]() {
    if (!std::strcmp(keyword, "GCOORD  ")) {
      sqlite3_bind_int64(node, 1, static_cast<sqlite3_int64>(v[0]));
      for (int i = 1; i < 4; ++i) sqlite3_bind_double(node, i + 1, v[i]);
      ok = sqlOk(sqlite3_step(node)) && ok;
      sqlite3_reset(node);
    } else if (!std::strcmp(keyword, "GELMNT1 ")) {
      sqlite3_bind_int64(elem, 1, static_cast<sqlite3_int64>(v[0]));
      sqlite3_bind_int64(elem, 2, static_cast<sqlite3_int64>(v[2]));
      for (int i = 0; i < 4; ++i) sqlite3_bind_int64(elem, i + 3, static_cast<sqlite3_int64>(v[4 + i]));
      ok = sqlOk(sqlite3_step(elem)) && ok;
      sqlite3_reset(elem);
    }
  };
  while (f && std::fgets(line, sizeof line, f)) {
    std::size_t len = std::strlen(line);
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) --len;
    const bool continuation = len > 0 && line[0] == ' ';
    if (!continuation) {
      finish();
      std::memset(keyword, ' ', 8);
      std::memcpy(keyword, line, len < 8 ? len : 8);
      nv = 0;
    }
    for (int i = 0; i < 4 && nv < 12; ++i) v[nv++] = fieldValue(line, len, i);
  }
  finish();
  if (f) std::fclose(f);
  sqlite3_finalize(node);
  sqlite3_finalize(elem);
  ok = sqlOk(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr)) && ok;
  sqlite3_close(db);
  const double t = seconds(t0);
  s.floorReadFsMb = writtenMbOf("self") - writtenBefore;
  s.floorReadCpus.push_back(processCpu() - cpu0);
  std::error_code ec;
  s.floorDbMb = static_cast<double>(fs::file_size(path, ec)) / (1024.0 * 1024.0);
  return ok ? t : -1;
}

// The 16 columns of "%16.8e" with an exponent of at least three digits, from std::to_chars.
char* floorField(char* out, double v) {
  char text[32];
  char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 8).ptr;
  char* e = static_cast<char*>(std::memchr(text, 'e', static_cast<std::size_t>(end - text)));
  const std::size_t digits = static_cast<std::size_t>(end - (e + 2));
  if (digits < 3) {
    std::memmove(e + 2 + (3 - digits), e + 2, digits);
    std::memset(e + 2, '0', 3 - digits);
    end += 3 - digits;
  }
  const std::size_t n = static_cast<std::size_t>(end - text);
  const std::size_t pad = n < 16 ? 16 - n : 0;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, text, n);
  return out + pad + n;
}

// A card of a keyword and its fields, four to a line.
char* floorCard(char* out, const char* keyword, std::initializer_list<double> values) {
  std::memset(out, ' ', 8);
  std::memcpy(out, keyword, std::strlen(keyword));
  out += 8;
  int i = 0;
  for (double v : values) {
    if (i > 0 && i % 4 == 0) {
      *out++ = '\n';
      std::memset(out, ' ', 8);
      out += 8;
    }
    out = floorField(out, v);
    ++i;
  }
  *out++ = '\n';
  return out;
}

double floorWrite(SizeState& s) {
  const std::string path = s.dir + "/floor.db";
  if (!fs::exists(path)) floorRead(s);
  const double cpu0 = processCpu();
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  std::FILE* f = std::fopen((s.dir + "/floor.FEM").c_str(), "w");
  char buf[512];
  auto put = [&](const char* end) { std::fwrite(buf, 1, static_cast<std::size_t>(end - buf), f); };
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT id,x,y,z FROM node ORDER BY id", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const double id = static_cast<double>(sqlite3_column_int64(st, 0));
    char* p = floorCard(buf, "GNODE", {id, id, 6.0, 123456.0});
    put(floorCard(p, "GCOORD",
                  {id, sqlite3_column_double(st, 1), sqlite3_column_double(st, 2), sqlite3_column_double(st, 3)}));
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db, "SELECT id,type,n1,n2,n3,n4 FROM element ORDER BY id", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    double c[6];
    for (int i = 0; i < 6; ++i) c[i] = static_cast<double>(sqlite3_column_int64(st, i));
    char* p = floorCard(buf, "GELMNT1", {c[0], c[0], c[1], 0.0, c[2], c[3], c[4], c[5]});
    put(floorCard(p, "GELREF1", {c[0], 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0}));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  const bool ok = std::fclose(f) == 0;
  const double t = seconds(t0);
  s.floorWriteCpus.push_back(processCpu() - cpu0);
  return ok ? t : -1;
}

// ----- benchmarks

void BM_FloorRead(benchmark::State& state) {
  SizeState& s = sizeState(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    const double t = floorRead(s);
    if (t < 0) {
      state.SkipWithError("floor read failed");
      break;
    }
    s.floorReads.push_back(t);
    state.SetIterationTime(t);
  }
}

// The threads the translator reads a deck with: KRV7ZEP_THREADS when set, else the processors
// this process (and so its child) may run on.
int readThreads() {
  if (const char* text = std::getenv("KRV7ZEP_THREADS")) {
    const int n = std::atoi(text);
    if (n >= 1 && n <= 256) return n;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

void BM_Reverse(benchmark::State& state) {
  SizeState& s = sizeState(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    ChildRun run;
    if (!reverseRun(s, run)) {
      state.SkipWithError("reverse translation failed");
      break;
    }
    s.reverses.push_back(run.wall);
    s.reverseCpus.push_back(run.cpu);
    s.reversePeakMb = std::max(s.reversePeakMb, run.peakMb);
    s.reverseFsMb = run.writtenMb;
    state.SetIterationTime(run.wall);
    state.counters["cpu_s"] = run.cpu;
  }
  state.counters["peak_MB"] = s.reversePeakMb;
  state.counters["fs_MB"] = s.reverseFsMb;
  state.counters["db_MB"] = s.dbGrowthMb;
  state.counters["threads"] = readThreads();
  if (!s.floorReads.empty() && !s.reverses.empty()) state.counters["x_floor"] = s.reverses.back() / s.floorReads.back();
}

void BM_FloorWrite(benchmark::State& state) {
  SizeState& s = sizeState(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    const double t = floorWrite(s);
    if (t < 0) {
      state.SkipWithError("floor write failed");
      break;
    }
    s.floorWrites.push_back(t);
    state.SetIterationTime(t);
  }
}

void BM_Forward(benchmark::State& state) {
  SizeState& s = sizeState(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  ChildRun made;
  if (!s.reversed && !reverseRun(s, made)) {
    state.SkipWithError("reverse translation failed");
    return;
  }
  for (auto _ : state) {
    ChildRun run = runChild({KRV7ZEP_EXE, "-d", s.db, "-j", s.job}, s.dir + "/forward.log");
    if (run.status != 0 || !fs::exists(s.fem)) {
      state.SkipWithError("forward translation failed");
      break;
    }
    s.forwards.push_back(run.wall);
    s.forwardCpus.push_back(run.cpu);
    s.forwardPeakMb = std::max(s.forwardPeakMb, run.peakMb);
    s.forwardFsMb = run.writtenMb;
    state.SetIterationTime(run.wall);
    state.counters["cpu_s"] = run.cpu;
  }
  state.counters["peak_MB"] = s.forwardPeakMb;
  state.counters["fs_MB"] = s.forwardFsMb;
  if (!s.floorWrites.empty() && !s.forwards.empty())
    state.counters["x_floor"] = s.forwards.back() / s.floorWrites.back();
}

void sizesOf(benchmark::internal::Benchmark* b) {
  for (int forms : {0, 1})
    for (int n : {10000, 100000, 1000000}) b->Args({n, forms});
  b->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}

BENCHMARK(BM_FloorRead)->Apply(sizesOf);
BENCHMARK(BM_Reverse)->Apply(sizesOf);
BENCHMARK(BM_FloorWrite)->Apply(sizesOf);
BENCHMARK(BM_Forward)->Apply(sizesOf);

// The raw size of the plate's nodes and elements in MB.
double rawMb(const PlateDeck& p) { return (16.0 * p.nodes() + 24.0 * p.elements()) / (1024.0 * 1024.0); }

void summary() {
  std::printf("\n%10s %5s %10s %10s %7s %9s %6s | %10s %10s %7s %9s %6s\n", "elements", "forms", "reverse", "floor(c)",
              "ratio", "peak MB", "x raw", "forward", "floor(d)", "ratio", "peak MB", "x raw");
  auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
  for (const auto& [key, s] : sizes())
    std::printf("%10d %5d %9.2fs %9.2fs %7.2f %9.0f %6.1f | %9.2fs %9.2fs %7.2f %9.0f %6.1f\n", key.first, key.second,
                s.reverse(), s.floorRead(), ratio(s.reverse(), s.floorRead()), s.reversePeakMb,
                ratio(s.reversePeakMb, rawMb(s.plate)), s.forward(), s.floorWrite(), ratio(s.forward(), s.floorWrite()),
                s.forwardPeakMb, ratio(s.forwardPeakMb, rawMb(s.plate)));
  // CPU seconds: on a machine shared with other work they swing less than the wall times.
  std::printf("\n%10s %5s %10s %10s %7s | %10s %10s %7s   (CPU seconds)\n", "elements", "forms", "reverse", "floor(c)",
              "ratio", "forward", "floor(d)", "ratio");
  for (const auto& [key, s] : sizes()) {
    const double rc = SizeState::median(s.reverseCpus), fc = SizeState::median(s.floorReadCpus),
                 wc = SizeState::median(s.forwardCpus), dc = SizeState::median(s.floorWriteCpus);
    std::printf("%10d %5d %9.2fs %9.2fs %7.2f | %9.2fs %9.2fs %7.2f\n", key.first, key.second, rc, fc, ratio(rc, fc),
                wc, dc, ratio(wc, dc));
  }
  std::printf("\n%10s %5s %12s %12s %7s %12s %12s | %12s\n", "elements", "forms", "reverse fs", "db growth", "ratio",
              "floor(c) fs", "floor db", "forward fs");
  for (const auto& [key, s] : sizes())
    std::printf("%10d %5d %10.0fMB %10.0fMB %7.2f %10.0fMB %10.0fMB | %10.0fMB\n", key.first, key.second, s.reverseFsMb,
                s.dbGrowthMb, ratio(s.reverseFsMb, s.dbGrowthMb), s.floorReadFsMb, s.floorDbMb, s.forwardFsMb);
  auto& all = sizes();
  for (int forms : {0, 1}) {
    if (!all.count({100000, forms}) || !all.count({1000000, forms})) continue;
    const SizeState &a = all[{100000, forms}], &b = all[{1000000, forms}];
    std::printf("forms %d, 1,000,000 / 100,000: reverse %.2fx, forward %.2fx (floors %.2fx, %.2fx)\n", forms,
                ratio(b.reverse(), a.reverse()), ratio(b.forward(), a.forward()), ratio(b.floorRead(), a.floorRead()),
                ratio(b.floorWrite(), a.floorWrite()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  summary();
  // The decks, databases and FEM files of every size are large: none is left behind.
  for (const auto& [key, state] : sizes()) fs::remove_all(state.dir);
  return 0;
}
