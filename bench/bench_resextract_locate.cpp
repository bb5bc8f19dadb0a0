// Points located in the elements of a QUAD4 mesh (one point inside every
// element, so the points are as many as the elements) with their
// interpolation weights, at 10,000 and 90,000 elements. Beside it, in the
// same run, the plain pass that reads every element's node coordinates and
// averages them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/stress_bench_model.h"
#include "results/util/femindex.h"
#include "results/util/reslocate.h"

namespace {

// Arguments: mesh side, then 0 for locating or 1 for the plain pass.
void BM_LocatePoints(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!requestStressModel("bench_resextract_locate", n) || FEMIndexValidate() != 0) {
    state.SkipWithError("the model could not be made");
    return;
  }
  const bool plain = state.range(1) == 1;
  state.SetLabel(plain ? "plain pass over the element node coordinates" : "locating one point per element");
  const FEMIndex& x = *FEMIndexGet();
  const int elems = x.elemCount;
  std::vector<int> positions(static_cast<size_t>(elems));
  for (int e = 0; e < elems; ++e) positions[static_cast<size_t>(e)] = e;
  // A point a little off each element's centre (the mesh has unit squares).
  std::vector<double> points(3 * static_cast<size_t>(elems));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const size_t e = static_cast<size_t>(i) + static_cast<size_t>(n) * j;
      points[3 * e] = i + 0.3;
      points[3 * e + 1] = j + 0.6;
    }
  std::vector<float> weights(4 * static_cast<size_t>(elems)), param(3 * static_cast<size_t>(elems));
  std::vector<int> found(static_cast<size_t>(elems)), missing(static_cast<size_t>(elems));
  std::vector<double> xyz(12), centres(3 * static_cast<size_t>(elems));
  for (auto _ : state) {
    if (plain) {
      for (int e = 0; e < elems; ++e) {
        const int k = FEMIndexElemNodeCoordsD(e, 4, xyz.data());
        for (int c = 0; c < 3; ++c)
          centres[3 * static_cast<size_t>(e) + c] = (xyz[c] + xyz[3 + c] + xyz[6 + c] + xyz[9 + c]) / k;
      }
      benchmark::DoNotOptimize(centres.data());
      continue;
    }
    if (ResLocatePoints(elems, positions.data(), elems, points.data(), 4, weights.data(), found.data(), param.data(),
                        missing.data()) != 0 ||
        missing.back() != 0)
      state.SkipWithError("the points were not located");
    benchmark::DoNotOptimize(weights.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(elems));
}

BENCHMARK(BM_LocatePoints)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
