// Storing the evaluated FEM regions of a load/BC: one node point per entity
// with a vector variable, at 1x, 10x and 100x size.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_model.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "loadsbcs/femeval/LbcFemRegion.h"

namespace {

// Times one bulk store call for n entities against a freshly made model with a single force
// load/BC. The input arrays are built once, and the stored rows are removed between passes with
// the clock stopped, so each pass stores into the same starting state.
void BM_LbcFemRegion1Store(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!benchmodel::openNewModel(benchmodel::scratchDb("bench_lbc30_femregion", n), true)) {
    state.SkipWithError("model database");
    return;
  }
  const int lbc = benchmodel::addForceLbc();
  if (lbc == 0) {
    state.SkipWithError("load/BC");
    return;
  }
  const int regionCount = 1, appRegionId = 1, variableCount = 1, valued = 1;
  const int modeRecord[1] = {1};
  // These are named variables because the store call takes its scalars by address.
  const int variableId = 1, vectorFlag = 1, dataKind = 2;
  const int fieldIds[3] = {0, 0, 0};
  std::vector<int> points(static_cast<std::size_t>(n), 1), kinds(static_cast<std::size_t>(n), 123);
  std::vector<int> ids(static_cast<std::size_t>(n)), subs(static_cast<std::size_t>(n), 0);
  std::vector<int> positions(static_cast<std::size_t>(n), 0);
  std::vector<float> values(static_cast<std::size_t>(3 * n));
  for (int i = 0; i < n; ++i) {
    ids[static_cast<std::size_t>(i)] = i + 1;
    // Only the first component of each triple is set; the other two stay zero, so entity 3 carries
    // (2, 0, 0).
    values[static_cast<std::size_t>(3 * i)] = static_cast<float>(i);
  }
  for (auto _ : state) {
    const int st = LBC_FEM_REGION1(&lbc, nullptr, modeRecord, &regionCount, &appRegionId, &n, points.data(),
                                   kinds.data(), ids.data(), subs.data(), positions.data(), &variableCount, &variableId,
                                   &vectorFlag, nullptr, nullptr, nullptr, values.data(), fieldIds, &dataKind, &valued);
    if (st != 0) {
      state.SkipWithError("store");
      // Leaving the loop still reaches the close of the database below.
      break;
    }
    state.PauseTiming();
    // Without this delete, later passes would store on top of the rows of earlier ones.
    DbDeleteLbcFemRegionByLbc(lbc);
    state.ResumeTiming();
  }
  // One call stores n entities, so the rate is per entity, not per call.
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

}  // namespace

BENCHMARK(BM_LbcFemRegion1Store)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
