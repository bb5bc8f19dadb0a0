// FEM evaluation of one nodal load/BC on n nodes (10,000 and 100,000),
// beside the plain store of the same FEM rows as a reference.
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "bench/bench_model.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbctype.h"
#include "loadsbcs/femeval/LbcEvalFemLbc.h"
#include "loadsbcs/femeval/LbcFemRegion.h"
#include "loadsbcs/main/LbcEntity.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/eval/RegnLbcRegions.h"

namespace {

// A model with nodes 1..n and a force (10, 0, 5) on all of them; its id.
int lbcEvalBenchModel(benchmark::State& state, const char* stem, int n) {
  // Failures are reported on the benchmark state here, so callers only need to return on 0. Nodes
  // are added only if the database opened.
  if (!benchmodel::openNewModel(benchmodel::scratchDb(stem, n), true) || !benchmodel::addNodesOnLine(n)) {
    state.SkipWithError("model database");
    return 0;
  }
  const int lbc = benchmodel::addForceLbc();
  if (lbc == 0 || DbCreateLbcSelectDatatype(7, 1, 0, 1, "GEO_NODAL", "FEM_NODAL") != 0) {
    state.SkipWithError("load/BC");
    return 0;
  }
  const float reals[3] = {10, 0, 5};
  const int none[3] = {0, 0, 0};
  std::vector<int> types(static_cast<std::size_t>(n), 123), ids(static_cast<std::size_t>(n)),
      subs(static_cast<std::size_t>(n), 0);
  // Entity ids run from 1 to n, matching the nodes added above.
  std::iota(ids.begin(), ids.end(), 1);
  // The region is created only after the input row has succeeded.
  if (DbCreateLbcInputData(lbc, 1, 1, 1, 0, 1, 0, "", reals, none, none, none, 0) != 0 ||
      DbCreateBulkLbcAppRegion_new(lbc, 1, n, types.data(), ids.data(), subs.data()) != 0) {
    state.SkipWithError("input data");
    return 0;
  }
  return lbc;
}

// Times a full evaluation of the load/BC, from its application region and input data to stored FEM
// rows. Each pass must start from an unevaluated load/BC without rows, so both are restored with
// the clock stopped.
void BM_LbcEvalFemLbcNodes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The region source is registered before any evaluation runs.
  LbcRegisterRegionSource();
  const int lbc = lbcEvalBenchModel(state, "bench_lbceval_eval", n);
  if (lbc == 0) return;
  for (auto _ : state) {
    if (LbcEvalFemLbcDefault(lbc) != 0) {
      state.SkipWithError("evaluation");
      break;
    }
    state.PauseTiming();
    DbDeleteLbcFemRegionByLbc(lbc);
    // Deleting the rows alone would leave the evaluated mark as the last pass set it; clearing it
    // puts the load/BC back to its state before evaluation.
    DbLbcSetEvaluated(lbc, 0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  // The evaluators and the regions factory are process-wide settings, so they are reset here
  // before the next benchmark runs.
  RegnResetAllEvaluators();
  RegnSetLbcRegionsFactory(nullptr);
  DbCloseDatabase();
}

// Reference: the same rows stored directly.
void BM_LbcEvalReferenceStore(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // A separate name stem keeps this scratch database apart from the one used by the evaluation
  // benchmark.
  const int lbc = lbcEvalBenchModel(state, "bench_lbceval_store", n);
  if (lbc == 0) return;
  const int regionCount = 1, appRegionId = 1, variableCount = 1, valued = 1;
  const int modeRecord[2] = {0, 0};
  const int variableId = 1, vectorFlag = 1, dataKind = 1;
  const int fieldIds[3] = {0, 0, 0};
  std::vector<int> points(static_cast<std::size_t>(n), 1), kinds(static_cast<std::size_t>(n), 123);
  std::vector<int> ids(static_cast<std::size_t>(n)), subs(static_cast<std::size_t>(n), 0);
  std::vector<int> positions(static_cast<std::size_t>(n), 0);
  std::iota(ids.begin(), ids.end(), 1);
  std::vector<float> values(static_cast<std::size_t>(3 * n));
  for (int i = 0; i < n; ++i) {
    // These numbers repeat the force (10, 0, 5) of the model; change them together, or the two
    // benchmarks no longer store the same values.
    values[static_cast<std::size_t>(3 * i)] = 10;
    values[static_cast<std::size_t>(3 * i + 2)] = 5;
  }
  for (auto _ : state) {
    if (LBC_FEM_REGION1(&lbc, nullptr, modeRecord, &regionCount, &appRegionId, &n, points.data(), kinds.data(),
                        ids.data(), subs.data(), positions.data(), &variableCount, &variableId, &vectorFlag, nullptr,
                        nullptr, nullptr, values.data(), fieldIds, &dataKind, &valued) != 0) {
      state.SkipWithError("store");
      break;
    }
    state.PauseTiming();
    // Only the rows are removed here, because this path stores them directly and runs no
    // evaluation.
    DbDeleteLbcFemRegionByLbc(lbc);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

}  // namespace

// Both benchmarks use the same two sizes, so their times can be compared pair by pair.
BENCHMARK(BM_LbcEvalFemLbcNodes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LbcEvalReferenceStore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
