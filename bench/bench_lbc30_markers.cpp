// Filling and walking a marker paged array in memory and spilled to its
// scratch file, at 1x, 10x and 100x size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "loadsbcs/graphics/MarkerPagedArray.h"

namespace {

// range(0): records; range(1): 1 to spill to file.
void BM_MarkerPagedArrayFillAndWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<MarkerEntityRecord> chunk(1000);
  std::memset(static_cast<void*>(chunk.data()), 0, chunk.size() * sizeof(MarkerEntityRecord));
  for (auto _ : state) {
    MarkerPagedArray a;
    if (state.range(1)) a.setBudget(1);
    if (!a.allocate(n)) state.SkipWithError("allocate");
    for (int at = 0; at < n; at += 1000) {
      const int k = n - at < 1000 ? n - at : 1000;
      chunk[0].entityId = at;
      a.writeBlock(chunk.data(), k, at);
    }
    long long sum = 0;
    for (MarkerEntityRecord* r = a.first(); r; r = a.next()) sum += r->entityId;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_MarkerPagedArrayFillAndWalk)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
