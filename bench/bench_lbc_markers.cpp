// Making the working markers of one vector variable of a load/BC on n nodes
// (one location each, values per location), at 10x and 100x size, beside a
// plain copy of the same locations and values into marker records.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_model.h"
#include "db/pref/dbpref.h"
#include "loadsbcs/graphics/LbcMarkerCreate.h"
#include "utilities/memory/mem.h"

namespace {

// Compares building display markers through the load/BC marker code with filling bare marker
// records from the same data. One builder makes the entities, locations, normals, frames and
// values for n nodes, and both benchmarks take their input from it before timing starts. The first
// also needs an open model, a force load/BC and display settings, while the second touches no
// database.
struct LbcMarkersInput {
  std::vector<LbcDisplayEntity> entities;
  std::vector<float> locations, normals, frames, values;
};

LbcMarkersInput lbcMarkersInput(int n) {
  LbcMarkersInput in;
  in.entities.resize(static_cast<std::size_t>(n));
  in.locations.resize(3 * static_cast<std::size_t>(n));
  in.normals.assign(3 * static_cast<std::size_t>(n), 0.0f);
  in.frames.assign(9 * static_cast<std::size_t>(n), 0.0f);
  in.values.resize(3 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    in.entities[k] = {i + 1, 1, 1, 123, 0, 0};
    in.locations[3 * k] = static_cast<float>(i);
    // Every normal is the unit z vector.
    in.normals[3 * k + 2] = 1.0f;
    // Elements 0, 4 and 8 are the diagonal of a 3 by 3 matrix, so each node gets the identity
    // frame.
    in.frames[9 * k] = in.frames[9 * k + 4] = in.frames[9 * k + 8] = 1.0f;
    // The first component cycles through 0 to 6 and the second is always 1, so no vector has zero
    // length; node index 9 gets (2, 1, 0).
    in.values[3 * k] = static_cast<float>(i % 7);
    in.values[3 * k + 1] = 1.0f;
  }
  return in;
}

void BM_LbcCreateMarkers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!benchmodel::openNewModel(benchmodel::scratchDb("bench_lbc_markers", n), true)) {
    state.SkipWithError("model database");
    return;
  }
  float tolerance = 0.0f;
  // The preference is added only when reading it fails, so an existing value is kept.
  if (DbFGetPref(303, 3, nullptr, nullptr, &tolerance, nullptr) != 0) DbFAddPref(303, 3, 0, 0, 0.005f, "");
  const int lbc = benchmodel::addForceLbc();
  LbcMarkersInput in = lbcMarkersInput(n);
  // Braces zero all the fields that are not assigned below; the same holds for the row and the
  // definition.
  LbcDisplaySetup setup{};
  setup.lbcId = lbc;
  setup.lbcTypeId = 7;
  setup.frameIds[0] = -1;
  setup.scale = 1.0f;
  setup.category = 1;
  setup.regionCount = 1;
  LbcDisplayRow row{};
  row.variableId = 1;
  row.dataType = 3;
  row.scalarOrVector = 1;
  row.evalFlag = 1;
  LbcVarDisplayDefn defn{};
  defn.variableId = 1;
  defn.displayType[0] = 1;
  defn.graphSymbol[0] = 2;
  for (auto _ : state) {
    MarkerRecord* markers = nullptr;
    int count = 0, position = 0;
    const int st =
        lbcCreateMarkers(&setup, 0, &row, in.values.data(), &position, &n, in.entities.data(), in.locations.data(),
                         in.normals.data(), in.frames.data(), 0, &defn, &markers, &count);
    benchmark::DoNotOptimize(markers);
    // The call hands over a new marker array on each pass. It is released before the result is
    // checked, so the error path frees it too, and the release is part of the measured time.
    MEM_FREE(27, markers);
    if (st != 0 || count != n) {
      state.SkipWithError("markers");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

// The least the markers take: one record per location filled from its
// location and values.
void BM_LbcMarkersPlainCopy(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LbcMarkersInput in = lbcMarkersInput(n);
  for (auto _ : state) {
    // Constructed inside the loop so that allocation and release are timed here as well.
    std::vector<MarkerRecord> markers(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      MarkerRecord& m = markers[static_cast<std::size_t>(i)];
      m.entityId = in.entities[static_cast<std::size_t>(i)].entityId;
      // The sizes come from the destination fields; they must not exceed three floats, or the last
      // record would read past the source.
      std::memcpy(m.location, &in.locations[3 * static_cast<std::size_t>(i)], sizeof m.location);
      std::memcpy(m.vector, &in.values[3 * static_cast<std::size_t>(i)], sizeof m.vector);
    }
    benchmark::DoNotOptimize(markers.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_LbcCreateMarkers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LbcMarkersPlainCopy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
