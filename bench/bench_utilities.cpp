// Sorting helpers beside std::sort on the same inputs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "utilities/array/sort.h"

namespace {

std::vector<int> RandomInts(int n) {
  std::mt19937 rng(12345);
  std::vector<int> v(n);
  for (int& x : v) x = static_cast<int>(rng());
  return v;
}

void BM_SortIntInPlace(benchmark::State& state) {
  const std::vector<int> src = RandomInts(static_cast<int>(state.range(0)));
  std::vector<int> v;
  for (auto _ : state) {
    state.PauseTiming();
    v = src;
    state.ResumeTiming();
    int n = static_cast<int>(v.size());
    SortIntInPlace(v.data(), &n);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSortInt(benchmark::State& state) {
  const std::vector<int> src = RandomInts(static_cast<int>(state.range(0)));
  std::vector<int> v;
  for (auto _ : state) {
    state.PauseTiming();
    v = src;
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortIntQuickIndexed(benchmark::State& state) {
  const std::vector<int> src = RandomInts(static_cast<int>(state.range(0)));
  std::vector<int> v, index(src.size());
  for (auto _ : state) {
    state.PauseTiming();
    v = src;
    state.ResumeTiming();
    int n = static_cast<int>(v.size());
    SortIntQuick(v.data(), index.data(), &n);
    benchmark::DoNotOptimize(index.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The indexed sort's standard-library counterpart: sorting (key, index) pairs.
void BM_StdSortIntPairs(benchmark::State& state) {
  const std::vector<int> src = RandomInts(static_cast<int>(state.range(0)));
  std::vector<std::pair<int, int>> v(src.size());
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < src.size(); ++i) v[i] = {src[i], static_cast<int>(i) + 1};
    state.ResumeTiming();
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_SortIntInPlace)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_StdSortInt)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_SortIntQuickIndexed)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_StdSortIntPairs)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK_MAIN();
