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
// Every run, floors included, is a child process of its own, measured from its resource use: CPU
// time (cpu_s), system time (sys_s), page faults minor and major (faults) and peak resident
// memory (peak_MB), with the bytes it wrote to the file system (fs_MB; the reverse also the
// database's growth, db_MB). The peak is also given as a multiple of the raw size of the model's
// nodes and elements (a node's id and three single-precision coordinates, 16 bytes; an element's
// id, type and four node ids, 24 bytes).
// The reverse reads the deck on as many threads as the processors the benchmark may run on
// (taskset -c 2 for one, taskset -c 2-3 for two), or KRV7ZEP_THREADS; its "threads" counter says.
// After the benchmarks a table gives each translation beside its floor: CPU and wall time, system
// time, faults and peak; then the growth from 100,000 to 1,000,000 elements. The bytes written are
// those of pages the child dirtied less those dropped before they reached the disk (the pages of
// the database's deleted scratch file).
// A quick run skips the largest deck:
//   bench_translate --benchmark_filter='/(10000|100000)/'
// and the decks of other programs' number forms alone:
//   bench_translate --benchmark_filter='/1/'
// With repetitions the table gives the median of each measure and the largest peak; interleaved
// repetitions interleave the translations with their floors, so that both meet the machine's swings:
//   bench_translate --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// A busy machine: --busy starts a loader on every online processor the benchmark may not run on,
// each filling fresh memory and handing it back in a loop (memory bandwidth and the system's page
// allocator shared, as under other programs), for the whole run; the runs measured stay on theirs:
//   taskset -c 2 bench_translate --busy --benchmark_repetitions=3
//       --benchmark_enable_random_interleaving=true --benchmark_filter='/0/'
#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/prctl.h>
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

// The runs of one kind at one size.
struct Runs {
  std::vector<ChildRun> runs;

  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  }
  template <typename F>
  double medianOf(F f) const {
    std::vector<double> v;
    for (const ChildRun& r : runs) v.push_back(f(r));
    return median(v);
  }
  double wall() const {
    return medianOf([](const ChildRun& r) { return r.wall; });
  }
  double cpu() const {
    return medianOf([](const ChildRun& r) { return r.cpu; });
  }
  double sys() const {
    return medianOf([](const ChildRun& r) { return r.sys; });
  }
  double faults() const {
    return medianOf([](const ChildRun& r) { return static_cast<double>(r.faults); });
  }
  double peakMb() const {
    double m = 0;
    for (const ChildRun& r : runs) m = std::max(m, r.peakMb);
    return m;
  }
  // The counters of the last run, the peak of all.
  void report(benchmark::State& state) const {
    if (runs.empty()) return;
    state.counters["cpu_s"] = runs.back().cpu;
    state.counters["sys_s"] = runs.back().sys;
    state.counters["faults"] = static_cast<double>(runs.back().faults);
    state.counters["peak_MB"] = peakMb();
  }
};

struct SizeState {
  PlateDeck plate;
  std::string dir, deck, db, fem, job;
  bool deckMade = false, reversed = false;
  Runs floorReads, reverses, floorWrites, forwards;
  // Bytes written to the file system by the last runs and the database's growth, in MB.
  double reverseFsMb = 0, forwardFsMb = 0, floorReadFsMb = 0, dbGrowthMb = 0, floorDbMb = 0;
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

// The floor of the reverse, run as a program of its own (see floorRead).
bool floorReadWork(const SizeState& s) {
  const std::string path = s.dir + "/floor.db";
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
  return ok;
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

// The floor of the forward, run as a program of its own (see floorWrite).
bool floorWriteWork(const SizeState& s) {
  const std::string path = s.dir + "/floor.db";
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
  return std::fclose(f) == 0;
}

// This program, run again as a floor: a program of its own, started and measured as the translator
// is (a floor in this process would find the heap earlier runs left behind and fault less).
std::string selfExe() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).string();
}

// A floor run as a program of its own.
bool floorRead(SizeState& s, ChildRun& run) {
  const std::string path = s.dir + "/floor.db";
  fs::remove(path);
  run = runChild({selfExe(), "--floor-read", s.dir, s.deck}, s.dir + "/floor.log");
  if (run.status != 0) return false;
  std::error_code ec;
  s.floorReadFsMb = run.writtenMb;
  s.floorDbMb = static_cast<double>(fs::file_size(path, ec)) / (1024.0 * 1024.0);
  return true;
}

bool floorWrite(SizeState& s, ChildRun& run) {
  if (!fs::exists(s.dir + "/floor.db") && !floorRead(s, run)) return false;
  run = runChild({selfExe(), "--floor-write", s.dir, s.deck}, s.dir + "/floor.log");
  return run.status == 0;
}

// ----- benchmarks

void BM_FloorRead(benchmark::State& state) {
  SizeState& s = sizeState(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    ChildRun run;
    if (!floorRead(s, run)) {
      state.SkipWithError("floor read failed");
      break;
    }
    s.floorReads.runs.push_back(run);
    state.SetIterationTime(run.wall);
  }
  s.floorReads.report(state);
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
    s.reverses.runs.push_back(run);
    s.reverseFsMb = run.writtenMb;
    state.SetIterationTime(run.wall);
  }
  s.reverses.report(state);
  state.counters["fs_MB"] = s.reverseFsMb;
  state.counters["db_MB"] = s.dbGrowthMb;
  state.counters["threads"] = readThreads();
  if (!s.floorReads.runs.empty() && !s.reverses.runs.empty())
    state.counters["x_floor"] = s.reverses.runs.back().cpu / s.floorReads.runs.back().cpu;
}

void BM_FloorWrite(benchmark::State& state) {
  SizeState& s = sizeState(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    ChildRun run;
    if (!floorWrite(s, run)) {
      state.SkipWithError("floor write failed");
      break;
    }
    s.floorWrites.runs.push_back(run);
    state.SetIterationTime(run.wall);
  }
  s.floorWrites.report(state);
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
    s.forwards.runs.push_back(run);
    s.forwardFsMb = run.writtenMb;
    state.SetIterationTime(run.wall);
  }
  s.forwards.report(state);
  state.counters["fs_MB"] = s.forwardFsMb;
  if (!s.floorWrites.runs.empty() && !s.forwards.runs.empty())
    state.counters["x_floor"] = s.forwards.runs.back().cpu / s.floorWrites.runs.back().cpu;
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

void summaryLine(const char* what, int elements, int forms, const Runs& ours, const Runs& floor) {
  auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
  std::printf("%-8s %9d %5d %8.2fs %8.2fs %6.2f | %8.2fs %8.2fs %6.2f | %8.3fs %8.3fs | %9.0f %9.0f | %7.0f %7.0f\n",
              what, elements, forms, ours.cpu(), floor.cpu(), ratio(ours.cpu(), floor.cpu()), ours.wall(), floor.wall(),
              ratio(ours.wall(), floor.wall()), ours.sys(), floor.sys(), ours.faults(), floor.faults(), ours.peakMb(),
              floor.peakMb());
}

void summary() {
  // Medians over the repetitions (the largest peak); each floor beside the translation it bounds.
  std::printf("\n%-8s %9s %5s %9s %9s %6s | %9s %9s %6s | %9s %9s | %9s %9s | %7s %7s\n", "", "elements", "forms",
              "cpu", "floor", "ratio", "wall", "floor", "ratio", "sys", "floor", "faults", "floor", "peakMB", "floor");
  for (const auto& [key, s] : sizes()) {
    summaryLine("reverse", key.first, key.second, s.reverses, s.floorReads);
    summaryLine("forward", key.first, key.second, s.forwards, s.floorWrites);
  }
  auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
  std::printf("\n%10s %5s %9s %9s | %12s %12s %7s %12s %12s | %12s\n", "elements", "forms", "rev xraw", "fwd xraw",
              "reverse fs", "db growth", "ratio", "floor(c) fs", "floor db", "forward fs");
  for (const auto& [key, s] : sizes())
    std::printf("%10d %5d %9.1f %9.1f | %10.0fMB %10.0fMB %7.2f %10.0fMB %10.0fMB | %10.0fMB\n", key.first, key.second,
                ratio(s.reverses.peakMb(), rawMb(s.plate)), ratio(s.forwards.peakMb(), rawMb(s.plate)), s.reverseFsMb,
                s.dbGrowthMb, ratio(s.reverseFsMb, s.dbGrowthMb), s.floorReadFsMb, s.floorDbMb, s.forwardFsMb);
  auto& all = sizes();
  for (int forms : {0, 1}) {
    if (!all.count({100000, forms}) || !all.count({1000000, forms})) continue;
    const SizeState &a = all[{100000, forms}], &b = all[{1000000, forms}];
    std::printf("forms %d, 1,000,000 / 100,000 in CPU time: reverse %.2fx, forward %.2fx (floors %.2fx, %.2fx)\n",
                forms, ratio(b.reverses.cpu(), a.reverses.cpu()), ratio(b.forwards.cpu(), a.forwards.cpu()),
                ratio(b.floorReads.cpu(), a.floorReads.cpu()), ratio(b.floorWrites.cpu(), a.floorWrites.cpu()));
  }
}

// ----- the busy machine

// Bytes each loader fills and hands back per round.
constexpr std::size_t kLoadBytes = std::size_t{32} << 20;

// Keeps one processor busy as other programs would: it takes fresh memory from the system, fills
// it and hands it back, round after round, so that the memory's bandwidth and the system's page
// allocator are shared with the runs measured. Ends with its parent.
[[noreturn]] void loadProcessor(int cpu) {
  (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  (void)sched_setaffinity(0, sizeof set, &set);
  for (unsigned round = 0;; ++round) {
    void* p = ::mmap(nullptr, kLoadBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) continue;
    std::memset(p, static_cast<int>(round & 0xff), kLoadBytes);
    ::munmap(p, kLoadBytes);
  }
}

// One loader on each online processor this process may not run on; their ids.
std::vector<pid_t> startLoad() {
  std::vector<pid_t> loaders;
  cpu_set_t mine;
  CPU_ZERO(&mine);
  if (sched_getaffinity(0, sizeof mine, &mine) != 0) return loaders;
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  for (int cpu = 0; cpu < online && cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &mine)) continue;
    const pid_t pid = fork();
    if (pid == 0) loadProcessor(cpu);
    if (pid > 0) loaders.push_back(pid);
  }
  return loaders;
}

void stopLoad(const std::vector<pid_t>& loaders) {
  for (const pid_t pid : loaders) ::kill(pid, SIGKILL);
  for (const pid_t pid : loaders) ::waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  // A floor's own run: --floor-read or --floor-write, the size's folder and its deck.
  if (argc == 4 && (!std::strcmp(argv[1], "--floor-read") || !std::strcmp(argv[1], "--floor-write"))) {
    SizeState s;
    s.dir = argv[2];
    s.deck = argv[3];
    return (std::strcmp(argv[1], "--floor-read") ? floorWriteWork(s) : floorReadWork(s)) ? 0 : 1;
  }
  // --busy (this program's own flag) loads the other processors while the benchmarks run.
  bool busy = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--busy"))
      busy = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::vector<pid_t> loaders = busy ? startLoad() : std::vector<pid_t>{};
  if (busy) std::printf("busy: %zu other processors loaded\n", loaders.size());
  benchmark::RunSpecifiedBenchmarks();
  stopLoad(loaders);
  benchmark::Shutdown();
  summary();
  // The decks, databases and FEM files of every size are large: none is left behind.
  for (const auto& [key, state] : sizes()) fs::remove_all(state.dir);
  return 0;
}
