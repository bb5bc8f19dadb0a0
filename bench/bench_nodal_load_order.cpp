// Store pass of nodal loads given in descending node order beside the same
// loads in ascending order (the reference): n nodes and one BNLOAD card per
// node, of one load case with values that vary by node, so that all of
// them land in one LBC. Sizes 100,000 and 1,000,000 nodes; the descending
// deck should take no more than about 1.2 times the ascending one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "bench/bench_deck_passes.h"

namespace {

void orderBenchLine(std::FILE* f, const char* keyword, double a, double b, double c, double d) {
  std::fprintf(f, "%-8s%16.8E%16.8E%16.8E%16.8E\n", keyword, a, b, c, d);
}

// The deck of n nodes on a line and a BNLOAD card on every node, in descending or ascending
// node order; written once per size and order.
std::string orderBenchDeck(int n, bool descending) {
  static std::map<std::pair<int, bool>, std::string> decks;
  std::string& path = decks[{n, descending}];
  if (!path.empty()) return path;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "krv_bench_nodal_load_order";
  std::filesystem::create_directories(dir);
  path = (dir / ((descending ? "down_" : "up_") + std::to_string(n) + ".fem")).string();
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return path;
  for (int k = 1; k <= n; ++k) orderBenchLine(f, "GCOORD", k, k, 0, 0);
  for (int i = 0; i < n; ++i) {
    const int k = descending ? n - i : i + 1;
    orderBenchLine(f, "BNLOAD", 1, 1, 0, 0);
    orderBenchLine(f, "", k, 3, k % 97, 0);
    orderBenchLine(f, "", 0, 0, 0, 0);
  }
  orderBenchLine(f, "IEND", 0, 0, 0, 0);
  std::fclose(f);
  return path;
}

// Times the passes of the deck in the order.
void orderBenchRun(benchmark::State& state, bool descending) {
  benchDeckPasses(state, orderBenchDeck(static_cast<int>(state.range(0)), descending));
}

void BM_NodalLoadsAscending(benchmark::State& state) { orderBenchRun(state, false); }
void BM_NodalLoadsDescending(benchmark::State& state) { orderBenchRun(state, true); }

}  // namespace

BENCHMARK(BM_NodalLoadsAscending)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_NodalLoadsDescending)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
