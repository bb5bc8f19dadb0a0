// Filling the results data store with a batch (one reservation for the
// records about to be added, then one insert each), dropping a file and
// freeing: at 1x, 10x and 100x the count the cost should grow linearly.
#include <benchmark/benchmark.h>

#include "results/DirectAccess/drastore.h"

namespace {

void BM_DraStoreFillDropFree(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DraDataStoreReserve(n, DRA_KIND_RESULT_TYPE);
    for (int i = 1; i <= n; ++i) {
      DraEntityRecord* r = DraEntityRecordNew(i);
      DraEntityRecordAddFile(r, 1 + i % 2, i);
      DraDataStoreInsert(DRA_KIND_RESULT_TYPE, r);
    }
    DraDataStoreDropFile(1);
    benchmark::DoNotOptimize(DraDataStoreUsedLength(DRA_KIND_RESULT_TYPE));
    DraDataStoreFreeAll();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_DraStoreFillDropFree)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
