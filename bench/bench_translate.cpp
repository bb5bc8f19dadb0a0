// Translation at scale. For generated plate decks of 100,000, 1,000,000 and 3,000,000 four-node
// shells, one run times each translation in pairs with its floor:
//   floor read  the least work that stores what the reverse stores of the deck's nodes and
//               elements: the deck read in 1 MiB blocks, every 16-column field parsed with
//               std::from_chars, the rows inserted into plain SQLite with prepared statements in
//               one transaction, on a connection that takes no locks (bench_translate_floors.h);
//   Reverse     the translator reading the deck into a new database (krv7zep -i);
//   floor write the least work that writes what the forward writes of those nodes and elements:
//               the rows read back, the nodes numbered as the forward numbers them and the same
//               cards written byte for byte, every number from its digits by the FEM stream's own
//               field writer, in 1 MiB writes;
//   Forward     the translator writing the job that the reverse run made (krv7zep -j).
// The floors' rows and cards are checked equal to the translator's (e2e_translate_floors_test).
// Each repetition of BM_Reverse and BM_Forward runs the floor and the translation back to back, the
// floor first at one repetition and second at the next: a busy machine's swings, slower than a
// pair, meet both sides of it, and each pair's CPU ratio is its own judge (the summary gives their
// median, least and largest, and how far each side's CPU time spreads over the repetitions).
// Each size has two decks: one written as the FEM stream writes fields (three-digit exponents,
// forms 0), one in the number forms other programs write, going round from field to field (nine
// decimals, lower-case and 'D' exponents, whole numbers without a point, all 16 columns filled),
// with CR LF line ends and sequence numbers in columns 73-80 (forms 1); the second argument of a
// benchmark says which.
// Every run, floors included, is a child process of its own, measured from its resource use: CPU
// time (cpu_s), system time (sys_s), page faults minor and major (faults) and peak resident
// memory (peak_MB, in 10^6 bytes), with the bytes it wrote to the file system (fs_MB; the reverse
// also the database's growth, db_MB). The peak is also given as a multiple of the raw size of the
// model's nodes and elements (a node's id and three single-precision coordinates, 16 bytes; an
// element's id, type and four node ids, 24 bytes).
// The reverse reads the deck on as many threads as the processors the benchmark may run on
// (taskset -c 2 for one, taskset -c 2-3 for two), or KRV7ZEP_THREADS; its "threads" counter says.
// After the benchmarks a table gives each translation beside its floor: CPU and wall time, system
// time, faults and peak; then the CPU time per element; then the goals: each translation's CPU
// time within 1.25 times its floor's, its time per element at 3,000,000 within 1.15 times that at
// 1,000,000, its peak at 1,000,000 within 80,000,000 bytes and at 3,000,000 within three times
// that at 1,000,000. The bytes written are those of pages the child dirtied less those dropped
// before they reached the disk (the pages of the database's deleted scratch file).
// A quick run skips the largest decks:
//   bench_translate --benchmark_filter='/100000/'
// and the decks of other programs' number forms alone:
//   bench_translate --benchmark_filter='/1/'
// With repetitions the table gives the median of each measure and the largest peak; interleaved
// repetitions take the sizes and forms in turn:
//   bench_translate --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// Transparent huge pages: --thp=never, --thp=madvise or --thp=always runs every child as under
// that system setting where the system's own cannot be changed: never, with the process's huge
// pages turned off (prctl PR_SET_THP_DISABLE); madvise, with huge pages only where advised (the
// same call's PR_THP_DISABLE_EXCEPT_ADVISED, where the system's setting is always); always, with
// the C library's heap advised huge pages as well (GLIBC_TUNABLES glibc.malloc.hugetlb=1) where
// the system's setting is madvise. The table's heading says which.
// A busy machine: --busy starts a loader on every online processor the benchmark may not run on,
// each filling fresh memory and handing it back in a loop (memory bandwidth and the system's page
// allocator shared, as under other programs), for the whole run; the runs measured stay on theirs:
//   taskset -c 2 bench_translate --busy --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true --benchmark_filter='/0/'
#include <benchmark/benchmark.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cerrno>
#include <cstddef>
#include <cstdint>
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
#include "bench/bench_translate_floors.h"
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
  // In 10^6 bytes.
  double peakMb() const {
    double m = 0;
    for (const ChildRun& r : runs) m = std::max(m, r.peakMb * (1024.0 * 1024.0) / 1e6);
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
  // The CPU ratio of each pair of runs (translation / floor) and which of a pair runs first.
  std::vector<double> reverseRatios, forwardRatios;
  int reverseTurn = 0, forwardTurn = 0;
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

// ----- floors (bench_translate_floors.h)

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
  fs::remove(s.dir + "/floor.FEM");
  run = runChild({selfExe(), "--floor-write", s.dir, s.deck}, s.dir + "/floor.log");
  return run.status == 0;
}

// ----- benchmarks

// One pair: the floor and the translation run back to back, the floor first at one repetition and
// second at the next, so that both meet the same state of a busy machine; each repetition's ratio
// of CPU times is the pair's own. Neither side's output file is left from an earlier run: each
// writes a new file rather than cutting a large old one.
template <typename Floor, typename Ours>
bool pairRun(SizeState& s, int& turn, Runs& floorRuns, Runs& ourRuns, std::vector<double>& ratios, Floor floor,
             Ours ours, const char** why) {
  ChildRun f, o;
  const bool floorFirst = turn++ % 2 == 0;
  if (floorFirst && !floor(s, f)) return *why = "floor failed", false;
  if (!ours(s, o)) return *why = "translation failed", false;
  if (!floorFirst && !floor(s, f)) return *why = "floor failed", false;
  floorRuns.runs.push_back(f);
  ourRuns.runs.push_back(o);
  ratios.push_back(o.cpu > 0 && f.cpu > 0 ? o.cpu / f.cpu : 0.0);
  return true;
}

// The counters of a pair benchmark: ours of the last run, the floor's CPU time beside it and the
// median ratio of the pairs so far.
void pairCounters(benchmark::State& state, const Runs& ours, const Runs& floor, const std::vector<double>& ratios) {
  ours.report(state);
  if (floor.runs.empty() || ratios.empty()) return;
  state.counters["floor_cpu_s"] = floor.runs.back().cpu;
  state.counters["floor_peak_MB"] = floor.peakMb();
  state.counters["x_floor"] = ratios.back();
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
    const char* why = "";
    if (!pairRun(s, s.reverseTurn, s.floorReads, s.reverses, s.reverseRatios, floorRead, reverseRun, &why)) {
      state.SkipWithError(why);
      break;
    }
    s.reverseFsMb = s.reverses.runs.back().writtenMb;
    state.SetIterationTime(s.reverses.runs.back().wall);
  }
  pairCounters(state, s.reverses, s.floorReads, s.reverseRatios);
  state.counters["fs_MB"] = s.reverseFsMb;
  state.counters["db_MB"] = s.dbGrowthMb;
  state.counters["threads"] = readThreads();
}

bool forwardRun(SizeState& s, ChildRun& run) {
  fs::remove(s.fem);
  run = runChild({KRV7ZEP_EXE, "-d", s.db, "-j", s.job}, s.dir + "/forward.log");
  s.forwardFsMb = run.writtenMb;
  return run.status == 0 && fs::exists(s.fem);
}

void BM_Forward(benchmark::State& state) {
  SizeState& s = sizeState(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  ChildRun made;
  if (!s.reversed && !reverseRun(s, made)) {
    state.SkipWithError("reverse translation failed");
    return;
  }
  for (auto _ : state) {
    const char* why = "";
    if (!pairRun(s, s.forwardTurn, s.floorWrites, s.forwards, s.forwardRatios, floorWrite, forwardRun, &why)) {
      state.SkipWithError(why);
      break;
    }
    state.SetIterationTime(s.forwards.runs.back().wall);
  }
  pairCounters(state, s.forwards, s.floorWrites, s.forwardRatios);
  state.counters["fs_MB"] = s.forwardFsMb;
}

void sizesOf(benchmark::internal::Benchmark* b) {
  for (int forms : {0, 1})
    for (int n : {100000, 1000000, 3000000}) b->Args({n, forms});
  b->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}

BENCHMARK(BM_Reverse)->Apply(sizesOf);
BENCHMARK(BM_Forward)->Apply(sizesOf);

// The raw size of the plate's nodes and elements in MB (10^6 bytes).
double rawMb(const PlateDeck& p) { return (16.0 * p.nodes() + 24.0 * p.elements()) / 1e6; }

// The transparent huge pages the children ran under (see applyThp).
std::string& thpMode() {
  static std::string mode;
  return mode;
}

double ratioOf(double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; }

// The spread of a side's CPU times over the repetitions: (largest - least) / median.
double spreadOf(const Runs& r) {
  if (r.runs.empty()) return 0;
  double lo = r.runs.front().cpu, hi = lo;
  for (const ChildRun& run : r.runs) lo = std::min(lo, run.cpu), hi = std::max(hi, run.cpu);
  return ratioOf(hi - lo, r.cpu());
}

// The median of the pairs' CPU ratios, the least and the largest.
struct PairRatios {
  double median = 0, least = 0, largest = 0;
};
PairRatios pairRatiosOf(const std::vector<double>& ratios) {
  PairRatios p;
  if (ratios.empty()) return p;
  p.median = Runs::median(ratios);
  p.least = *std::min_element(ratios.begin(), ratios.end());
  p.largest = *std::max_element(ratios.begin(), ratios.end());
  return p;
}

void summaryLine(const char* what, int elements, int forms, const Runs& ours, const Runs& floor,
                 const std::vector<double>& ratios) {
  const PairRatios p = pairRatiosOf(ratios);
  std::printf(
      "%-8s %9d %5d %8.2fs %8.2fs %6.2f %5.2f-%-5.2f %5.0f%% %5.0f%% | %8.2fs %8.2fs %6.2f | %8.3fs %8.3fs | %9.0f "
      "%9.0f | %7.1f %7.1f\n",
      what, elements, forms, ours.cpu(), floor.cpu(), p.median, p.least, p.largest, 100 * spreadOf(ours),
      100 * spreadOf(floor), ours.wall(), floor.wall(), ratioOf(ours.wall(), floor.wall()), ours.sys(), floor.sys(),
      ours.faults(), floor.faults(), ours.peakMb(), floor.peakMb());
}

// "yes" or "NO" for a goal met or missed, "-" where a measure is missing.
const char* verdict(double value, double most) { return value <= 0 ? "-" : value <= most ? "yes" : "NO"; }

// The goals of one translation on the decks of one form.
void goalLines(const char* what, int forms, Runs SizeState::*oursOf, Runs SizeState::*floorOf,
               std::vector<double> SizeState::*ratiosOf) {
  auto& all = sizes();
  auto at = [&](int n) -> const SizeState* {
    auto it = all.find({n, forms});
    return it == all.end() || (it->second.*oursOf).runs.empty() ? nullptr : &it->second;
  };
  std::printf("%s, forms %d: CPU / floor (median of pairs)", what, forms);
  double worst = 0;
  for (int n : {100000, 1000000, 3000000}) {
    const SizeState* s = at(n);
    if (!s) continue;
    const double r = pairRatiosOf(s->*ratiosOf).median;
    worst = std::max(worst, r);
    std::printf(" %d: %.2fx", n, r);
  }
  std::printf(" (at most 1.25: %s)", verdict(worst, 1.25));
  const SizeState *m = at(1000000), *l = at(3000000);
  if (m && l) {
    const double perM = (m->*oursOf).cpu() / m->plate.elements(), perL = (l->*oursOf).cpu() / l->plate.elements();
    const double floorM = (m->*floorOf).cpu() / m->plate.elements(), floorL = (l->*floorOf).cpu() / l->plate.elements();
    std::printf("; per element at 3,000,000 / at 1,000,000: %.2fx (floor %.2fx; at most 1.15: %s)", ratioOf(perL, perM),
                ratioOf(floorL, floorM), verdict(ratioOf(perL, perM), 1.15));
  }
  if (m)
    std::printf("; peak at 1,000,000: %.0f bytes (at most 80,000,000: %s)", (m->*oursOf).peakMb() * 1e6,
                verdict((m->*oursOf).peakMb(), 80.0));
  if (m && l)
    std::printf("; peak 3,000,000 / 1,000,000: %.2fx (at most 3: %s)",
                ratioOf((l->*oursOf).peakMb(), (m->*oursOf).peakMb()),
                verdict(ratioOf((l->*oursOf).peakMb(), (m->*oursOf).peakMb()), 3.0));
  std::printf("\n");
}

void summary() {
  // Medians over the repetitions (the largest peak); each floor beside the translation it bounds.
  std::printf("\ntransparent huge pages: %s\n", thpMode().c_str());
  // The CPU ratio is the median of the pairs' ratios, then their least and largest; the spread of
  // each side's CPU time over the repetitions follows ((largest - least) / median).
  std::printf("%-8s %9s %5s %9s %9s %6s %11s %6s %6s | %9s %9s %6s | %9s %9s | %9s %9s | %7s %7s\n", "", "elements",
              "forms", "cpu", "floor", "ratio", "pairs", "spread", "floor", "wall", "floor", "ratio", "sys", "floor",
              "faults", "floor", "peakMB", "floor");
  for (const auto& [key, s] : sizes()) {
    summaryLine("reverse", key.first, key.second, s.reverses, s.floorReads, s.reverseRatios);
    summaryLine("forward", key.first, key.second, s.forwards, s.floorWrites, s.forwardRatios);
  }
  std::printf("\n%10s %5s %9s %9s %9s %9s | %9s %9s | %12s %12s %7s %12s %12s | %12s\n", "elements", "forms",
              "rev us/el", "floor", "fwd us/el", "floor", "rev xraw", "fwd xraw", "reverse fs", "db growth", "ratio",
              "floor(c) fs", "floor db", "forward fs");
  for (const auto& [key, s] : sizes()) {
    const double n = s.plate.elements() > 0 ? s.plate.elements() / 1e6 : 1;
    std::printf(
        "%10d %5d %9.2f %9.2f %9.2f %9.2f | %9.1f %9.1f | %10.0fMB %10.0fMB %7.2f %10.0fMB %10.0fMB | %10.0fMB\n",
        key.first, key.second, s.reverses.cpu() / n, s.floorReads.cpu() / n, s.forwards.cpu() / n,
        s.floorWrites.cpu() / n, ratioOf(s.reverses.peakMb(), rawMb(s.plate)),
        ratioOf(s.forwards.peakMb(), rawMb(s.plate)), s.reverseFsMb, s.dbGrowthMb, ratioOf(s.reverseFsMb, s.dbGrowthMb),
        s.floorReadFsMb, s.floorDbMb, s.forwardFsMb);
  }
  std::printf("\n");
  for (int forms : {0, 1}) {
    goalLines("reverse", forms, &SizeState::reverses, &SizeState::floorReads, &SizeState::reverseRatios);
    goalLines("forward", forms, &SizeState::forwards, &SizeState::floorWrites, &SizeState::forwardRatios);
  }
}

// Refuses (EPERM) this process's and its children's later calls of prctl(PR_SET_THP_DISABLE), by
// a seccomp filter (inherited and kept across exec); false where none can be installed.
bool barThpChanges() {
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#else
  constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#endif
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_prctl, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_SET_THP_DISABLE, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
#else
  return false;
#endif
}

// Sets the transparent huge pages of this process and so of its children (both settings are
// inherited and kept across exec); false when the mode is unknown or cannot be had.
bool applyThp(const std::string& mode) {
  std::string system = "unknown";
  if (std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
    char text[128] = {0};
    if (std::fgets(text, sizeof text, f)) {
      const char* open = std::strchr(text, '[');
      const char* close = open ? std::strchr(open, ']') : nullptr;
      if (open && close) system.assign(open + 1, close);
    }
    std::fclose(f);
  }
  if (mode.empty() || mode == system) {
    thpMode() = system + " (the system's)";
    return true;
  }
  if (mode == "never") {
    // The translator asks for huge pages where it advises them (PR_SET_THP_DISABLE with
    // PR_THP_DISABLE_EXCEPT_ADVISED); under the system's "never" it gets none, so here its own
    // calls are refused and the bar set below holds.
    if (::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0 || !barThpChanges()) return false;
    thpMode() = "never (prctl PR_SET_THP_DISABLE, kept; the system's: " + system + ")";
    return true;
  }
  if (mode == "madvise" && system == "always") {
#ifndef PR_THP_DISABLE_EXCEPT_ADVISED
    constexpr unsigned long PR_THP_DISABLE_EXCEPT_ADVISED = 1ul << 1;
#endif
    if (::prctl(PR_SET_THP_DISABLE, 1, PR_THP_DISABLE_EXCEPT_ADVISED, 0, 0) != 0) return false;
    thpMode() = "madvise (prctl PR_THP_DISABLE_EXCEPT_ADVISED; the system's: always)";
    return true;
  }
  if (mode == "always" && system == "madvise") {
    // The children's heaps are advised huge pages, as the system gives them to every mapping.
    const char* old = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = std::string(old && *old ? std::string(old) + ":" : "") + "glibc.malloc.hugetlb=1";
    if (::setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return false;
    thpMode() = "always (GLIBC_TUNABLES glibc.malloc.hugetlb=1; the system's: madvise)";
    return true;
  }
  return false;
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
    const std::string dir = argv[2];
    return (std::strcmp(argv[1], "--floor-read") ? floors::floorWriteWork(dir + "/floor.db", dir + "/floor.FEM")
                                                 : floors::floorReadWork(argv[3], dir + "/floor.db"))
               ? 0
               : 1;
  }
  // --busy (this program's own flag) loads the other processors while the benchmarks run.
  bool busy = false;
  std::string thp;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--busy"))
      busy = true;
    else if (!std::strncmp(argv[i], "--thp=", 6))
      thp = argv[i] + 6;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  if (!applyThp(thp)) {
    std::fprintf(stderr, "bench_translate: transparent huge pages '%s' cannot be had here\n", thp.c_str());
    return 1;
  }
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
