// The six-face refit of a tricubic net of k x k x k cells (its faces' break
// search, the build and the deviation check of the six faces) beside the
// plain build of the same net from known break lists, at two sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geom/build/tricubicsolid.h"
#include "geom/math/blobheader.h"
#include "sgm/toolkit/sgmsixrefit.h"

namespace {

// A Bezier cell (form 2001) of a map of degree 1 in each parameter.
std::vector<int32_t> cell() {
  std::vector<int32_t> solid(29 + 192, 0);
  GeomBlobHeaderInit(GEOM_SOLID_BODY, 2001, 0, 0, nullptr, solid.data());
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const double u = i / 3.0, v = j / 3.0, w = k / 3.0;
        const double p[3] = {2 * u + 0.3 * v * w, 3 * v + 0.1 * u * w, 4 * w + 0.2 * u * v};
        for (int c = 0; c < 3; ++c)
          GeomBlobSetReal(solid.data(), 28 + 64 * c + 16 * k + 4 * j + i, static_cast<float>(p[c]));
      }
  solid[1] = static_cast<int32_t>(solid.size());
  return solid;
}

std::vector<float> knots(int n) {
  std::vector<float> k(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) k[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(n - 1);
  return k;
}

// The net of (n - 1)^3 cells over the cell.
std::vector<int32_t> net(int n) {
  const std::vector<int32_t> source = cell();
  const std::vector<float> k = knots(n);
  std::vector<int32_t> blob(static_cast<size_t>(SgmTricubicSolidSize(n, n, n)), 0);
  int st = 0;
  SGM_BUILD_TRICUBIC_SOLID(&n, &n, &n, k.data(), k.data(), k.data(), source.data(), blob.data(), &st);
  return blob;
}

void BM_SixFaceRefit(benchmark::State& state) {
  const std::vector<int32_t> source = net(static_cast<int>(state.range(0)));
  float deviation = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SixFaceRefit(source.data(), 0.005f, &deviation, 0, 0));
    SixFaceRefitFree();
  }
  state.counters["cells"] = static_cast<double>((state.range(0) - 1) * (state.range(0) - 1) * (state.range(0) - 1));
}
BENCHMARK(BM_SixFaceRefit)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_TricubicBuildReference(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  const std::vector<int32_t> source = net(n);
  const std::vector<float> k = knots(n);
  std::vector<int32_t> blob(static_cast<size_t>(SgmTricubicSolidSize(n, n, n)), 0);
  for (auto _ : state) {
    int st = 0;
    SGM_BUILD_TRICUBIC_SOLID(&n, &n, &n, k.data(), k.data(), k.data(), source.data(), blob.data(), &st);
    benchmark::DoNotOptimize(blob.data());
  }
  state.counters["cells"] = static_cast<double>((n - 1) * (n - 1) * (n - 1));
}
BENCHMARK(BM_TricubicBuildReference)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
