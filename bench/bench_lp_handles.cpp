// Handle table of the list processor: N handles created, then freed in random
// order, at 100,000 and 1,000,000 handles, beside a plain std::unordered_map
// from handle to object as reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "lp/eval/lphandle.h"

namespace {

// Returns a permutation of 0 to n - 1. The fixed seed gives both benchmarks the same release order
// for the same n, so their times can be compared.
std::vector<int> lpBenchOrder(int n) {
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  std::mt19937 random(29);
  std::shuffle(order.begin(), order.end(), random);
  return order;
}

void BM_LpHandleTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> order = lpBenchOrder(n);
  std::vector<int> objects(static_cast<size_t>(n));
  for (auto _ : state) {
    // Clearing restarts the numbering, which the loop below relies on: it does not keep the
    // returned handles but takes object i to have handle LP_HANDLE_FIRST + i.
    LpHandleTableClear();
    for (int i = 0; i < n; ++i) LpHandleTableAdd(&objects[static_cast<size_t>(i)]);
    for (int i : order) {
      benchmark::DoNotOptimize(LpHandleTableGet(LP_HANDLE_FIRST + i));
      LpHandleTableRelease(LP_HANDLE_FIRST + i);
    }
  }
  // The table outlives the benchmark, so it is emptied before the objects it points to are
  // destroyed.
  LpHandleTableClear();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LpHandleTable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapReference(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> order = lpBenchOrder(n);
  std::vector<int> objects(static_cast<size_t>(n));
  for (auto _ : state) {
    // The map is built and destroyed inside the timed loop, so its allocation costs count too.
    std::unordered_map<int, void*> table;
    int next = LP_HANDLE_FIRST;
    for (int i = 0; i < n; ++i) table.emplace(next++, &objects[static_cast<size_t>(i)]);
    for (int i : order) {
      // The result of find is used unchecked because order holds each index once, so the handle is
      // still present here.
      benchmark::DoNotOptimize(table.find(LP_HANDLE_FIRST + i)->second);
      table.erase(LP_HANDLE_FIRST + i);
    }
  }
  // One item is the whole life of a handle: creation, lookup and removal.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UnorderedMapReference)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
