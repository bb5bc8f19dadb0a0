// Reverse translation of decks whose size is in one count, not in their mesh: 1,000 and 100,000
// one-member node sets (TDSETNAM + GSETMEMB), load cases of one nodal load each (BNLOAD), groups
// of one element (TDSETNAM + GSETMEMB of elements), materials (MISOSEL), property sets (GELTH of
// a shell element with a material of its own, so one element, material and property set each)
// and LBCs (BNDISPL, one on each node of one load case). Each size runs the translator
// (krv7zep -i) as a child process on a new database and reports its wall and CPU time and peak
// resident memory; beside it a plain reference reads the same deck and inserts one row per counted
// card into plain SQLite in one transaction. The goal: the larger deck within 150 times the
// smaller, and the peak memory growing at most linearly.
//   bench_reverse_counts --benchmark_filter='/1000/'   (the small decks only)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

#define BRC_COUNTS(f) BENCHMARK(f)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime()
BRC_COUNTS(BM_ReverseSets);
BRC_COUNTS(BM_PlainSets);
BRC_COUNTS(BM_ReverseLoadCases);
BRC_COUNTS(BM_PlainLoadCases);
BRC_COUNTS(BM_ReverseGroups);
BRC_COUNTS(BM_PlainGroups);
BRC_COUNTS(BM_ReverseMaterials);
BRC_COUNTS(BM_PlainMaterials);
BRC_COUNTS(BM_ReversePropertySets);
BRC_COUNTS(BM_PlainPropertySets);
BRC_COUNTS(BM_ReverseLbcs);
BRC_COUNTS(BM_PlainLbcs);

}  // namespace

BENCHMARK_MAIN();
