// The table of surface/surface intersections traced beside the modelling
// library's intersection of the same surfaces, in one run: two cylinders in
// a T, a sphere and a plane, a torus and a plane, two B-spline sheets and a
// cylinder resting on a plane. Ours runs at two tracing tolerances (the
// coarse one of the list processor and one ten times finer).
#include <benchmark/benchmark.h>

#include <vector>

#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"
#include "tests/sgm/intersect/ixocct.h"

namespace {

const std::vector<ixocct::Pair>& table() {
  static const std::vector<ixocct::Pair> pairs = ixocct::pairs();
  return pairs;
}

void BM_TraceTable(benchmark::State& state) {
  const ixocct::Pair& pair = table()[static_cast<size_t>(state.range(0))];
  const float tol = state.range(1) == 0 ? 0.005f : 0.0005f;
  const int maxPoints = 400, maxBranches = 50, mode = 2, width = 6;
  std::vector<int> counts(maxBranches);
  std::vector<float> records(2 * maxPoints * width);
  int branches = 0, points = 0, tangential = 0, status = 0;
  for (auto _ : state) {
    SgmTraceReleaseGeneralData();
    TRACE_SURFACE_INTERSECTION(pair.a.blob.data(), pair.b.blob.data(), &tol, &maxPoints, &maxBranches, &mode, &width,
                               &branches, counts.data(), &points, records.data(), &tangential, &status);
    benchmark::DoNotOptimize(records.data());
  }
  SgmTraceReleaseGeneralData();
  state.SetLabel(pair.name + " branches " + std::to_string(branches) + " points " + std::to_string(points));
}

void BM_LibraryTable(benchmark::State& state) {
  const ixocct::Pair& pair = table()[static_cast<size_t>(state.range(0))];
  const double tol = state.range(1) == 0 ? 1e-7 : 1e-9;
  int lines = 0;
  for (auto _ : state) {
    GeomAPI_IntSS ref(pair.a.occ, pair.b.occ, tol);
    lines = ref.IsDone() ? ref.NbLines() : -1;
    benchmark::DoNotOptimize(lines);
  }
  state.SetLabel(pair.name + " lines " + std::to_string(lines));
}

void tableArgs(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < 5; ++i)
    for (int fine = 0; fine < 2; ++fine) b->Args({i, fine});
}

BENCHMARK(BM_TraceTable)->Apply(tableArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryTable)->Apply(tableArgs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
