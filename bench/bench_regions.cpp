// Region lists at 10k, 100k and 1M entities: the integer list's growth and
// duplicate removal, the sorted paired list of one entity type, and sharing
// an entity list between evaluators.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "regions/util/RegnIntList.h"
#include "regions/util/RegnRefCount.h"

namespace {

std::vector<int> RegnBenchIds(int n) {
  std::mt19937 rng(2024);
  std::vector<int> v(n);
  for (int& x : v) x = static_cast<int>(rng() % static_cast<unsigned>(n)) + 1;
  return v;
}

void BM_RegnIntListAddUnique(benchmark::State& state) {
  const std::vector<int> ids = RegnBenchIds(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RegnIntList list;
    for (int id : ids) list.add(id);
    list.unique();
    benchmark::DoNotOptimize(list.getCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RegnPairedListOfFaces(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> ids = RegnBenchIds(n);
  std::vector<int> types(n), subIds(n);
  for (int i = 0; i < n; ++i) {
    types[i] = i % 4 == 0 ? 124 : 153;
    subIds[i] = i % 6 + 1;
  }
  for (auto _ : state) {
    RegnPairedEntityList pairs(153, n, types.data(), ids.data(), subIds.data());
    RegnEntityList list(pairs, 0);
    RegnEntityList shared(list);
    benchmark::DoNotOptimize(shared.getIds());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_RegnIntListAddUnique)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegnPairedListOfFaces)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
