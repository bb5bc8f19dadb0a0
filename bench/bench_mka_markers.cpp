// Marker table of one nodal load/BC on n nodes (10,000 and 100,000): from
// its stored FEM data and evaluated for display, beside a plain fill of
// the same markers from the values as a reference.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "bench/bench_model.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbctype.h"
#include "db/pref/dbpref.h"
#include "loadsbcs/femeval/LbcEvalFemLbc.h"
#include "loadsbcs/graphics/LbcMTableBuild.h"
#include "loadsbcs/main/LbcEntity.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/eval/RegnLbcRegions.h"
#include "utilities/memory/mem.h"

namespace {

// A model with nodes 1..n and a force (10, 0, 5), shown as a vector, on all
// of them; its id, 0 after the error is set.
int mkaBenchModel(benchmark::State& state, const std::string& path, int n) {
  // The steps run left to right and stop at the first failure, so nodes are added only to an open
  // model. Nodes 1..n must exist here because the application region below refers to them by id.
  if (!benchmodel::openNewModel(path, true) || !benchmodel::addNodesOnLine(n) ||
      DbFAddPref(303, 3, 0, 0, 0.005f, "") != 0) {
    state.SkipWithError("model database");
    return 0;
  }
  const int lbc = benchmodel::addForceLbc();
  KdbRef<LbcType> type;
  KdbRef<LbcVariable> variable;
  // addForceLbc has already inserted type 7, so the lookup fetches that same type and the new
  // variable 1 is attached to it.
  if (lbc == 0 || DbCreateLbcSelectDatatype(7, 1, 0, 1, "GEO_NODAL", "FEM_NODAL") != 0 ||
      !LbcType::lookup(type, 7).isOk() ||
      !LbcVariable::insert(variable, type, std::int16_t{1}, std::int32_t{0}, std::int16_t{1}).isOk()) {
    state.SkipWithError("load/BC");
    return 0;
  }
  variable->set_scalarOrVector(1);
  variable->displayType().set(0, 1);
  variable->graphSymbolArray().set(0, 2);
  const float reals[3] = {10, 0, 5};
  const int none[3] = {0, 0, 0};
  // Three parallel arrays with one entry per node: entity type 123, id and sub-id 0. The iota
  // gives ids 1..n, the same numbers that addNodesOnLine assigned.
  std::vector<int> types(static_cast<std::size_t>(n), 123), ids(static_cast<std::size_t>(n)),
      subs(static_cast<std::size_t>(n), 0);
  std::iota(ids.begin(), ids.end(), 1);
  if (DbCreateLbcInputData(lbc, 1, 2, 1, 0, 1, 0, "", reals, none, none, none, 0) != 0 ||
      DbCreateBulkLbcAppRegion_new(lbc, 1, n, types.data(), ids.data(), subs.data()) != 0) {
    state.SkipWithError("input data");
    return 0;
  }
  return lbc;
}

// Both table benchmarks end here even when set-up failed, so each step has to cope with a partly
// built model. The results of remove are ignored, since either file may be absent.
void mkaBenchClose(const std::string& path) {
  RegnResetAllEvaluators();
  RegnSetLbcRegionsFactory(nullptr);
  DbCloseDatabase();
  std::remove(path.c_str());
  std::remove((path + "-journal").c_str());
}

void BM_MkaStoredMarkerTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Registration is repeated in every run, because mkaBenchClose sets the regions factory to null
  // at the end of each.
  LbcRegisterRegionSource();
  const std::string path = benchmodel::scratchDb("bench_mka_stored", n);
  const int lbc = mkaBenchModel(state, path, n);
  // Evaluated once, ahead of the timed loop, so that the iterations measure only building the
  // table from stored data.
  if (lbc != 0 && LbcEvalFemLbcDefault(lbc) != 0) state.SkipWithError("evaluation");
  if (lbc != 0 && !state.error_occurred())
    for (auto _ : state) {
      int count = 0;
      MarkerRecord* markers = nullptr;
      // One marker per node is expected; a table of any other size ends the run as an error
      // instead of giving a misleading time.
      if (LbcCreateFemMTable(lbc, 1.0f, &count, &markers) != 0 || count != n) {
        state.SkipWithError("marker table");
        MEM_FREE(MEM_APPL_LBC, markers);
        // SkipWithError does not leave a range-for loop by itself, hence the break.
        break;
      }
      // Freed in every iteration, so the release is part of the measured time and tables do not
      // pile up.
      MEM_FREE(MEM_APPL_LBC, markers);
    }
  state.SetItemsProcessed(state.iterations() * n);
  mkaBenchClose(path);
}

void BM_MkaEvaluatedMarkerTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LbcRegisterRegionSource();
  const std::string path = benchmodel::scratchDb("bench_mka_evaluated", n);
  const int lbc = mkaBenchModel(state, path, n);
  if (lbc != 0)
    for (auto _ : state) {
      int count = 0;
      MarkerRecord* markers = nullptr;
      float argument = 0.0f;
      // Unlike the stored case, no evaluation precedes the loop: each iteration makes this call
      // for the whole load/BC.
      if (LbcEvalFemLbcGraphicsDefault(lbc, 1.0f, LBC_REGIONS_BOTH, 0, &argument, &count, &markers) != 0 ||
          count != n) {
        state.SkipWithError("marker table");
        MEM_FREE(MEM_APPL_LBC, markers);
        break;
      }
      MEM_FREE(MEM_APPL_LBC, markers);
    }
  state.SetItemsProcessed(state.iterations() * n);
  mkaBenchClose(path);
}

// Reference: one marker per node filled from known locations and values.
void BM_MkaReferenceFill(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<float> locations(3 * static_cast<std::size_t>(n), 0.0f);
  // Coordinates are interleaved x, y, z, so i = 2 writes x = 2 at index 6 and leaves y and z at
  // zero, matching the model's line of nodes.
  for (int i = 0; i < n; ++i) locations[3 * static_cast<std::size_t>(i)] = static_cast<float>(i);
  for (auto _ : state) {
    // Allocated inside the loop, so the reference also pays for getting and releasing its table.
    std::vector<MarkerRecord> markers(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      MarkerRecord& m = markers[static_cast<std::size_t>(i)];
      m.lbcId = 1;
      m.entityType = 123;
      // Ids start at 1 while markerIndex starts at 0: the first marker is node 1 with index 0.
      m.entityId = i + 1;
      for (int k = 0; k < 3; ++k) m.location[k] = locations[3 * static_cast<std::size_t>(i) + k];
      m.vector[0] = 10;
      m.vector[2] = 5;
      m.vectorType = 2;
      m.markerIndex = i;
    }
    // Keeps the compiler from discarding the fill, whose result is otherwise unread.
    benchmark::DoNotOptimize(markers.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

// The sizes are a factor of ten apart, so a linear cost shows as about ten times the time and an
// unchanged item rate.
BENCHMARK(BM_MkaStoredMarkerTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MkaEvaluatedMarkerTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MkaReferenceFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
