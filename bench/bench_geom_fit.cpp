// Piecewise-cubic fits through 1,000 and 100,000 points of a helix: the fit
// with break points selected within a tolerance (mode 1), the fit through
// every point (mode 2), and a plain reference that joins every two
// consecutive points by a Hermite segment with central-difference tangents.
// Items are points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geom/math/pwcfit.h"

namespace {

std::vector<float> geomFitHelix(int n) {
  std::vector<float> p;
  p.reserve(3 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Ten turns of radius 5 and pitch 2 whatever the count.
    const double a = 20.0 * 3.14159265358979 * i / (n - 1);
    p.push_back(static_cast<float>(5 * std::cos(a)));
    p.push_back(static_cast<float>(5 * std::sin(a)));
    p.push_back(static_cast<float>(a / 3.14159265358979));
  }
  return p;
}

void geomFitRun(benchmark::State& state, int mode) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> pts = geomFitHelix(n);
  std::vector<int32_t> blob(PwcFitBlobWords(n));
  std::vector<float> scratch(PwcFitScratchWords(n));
  std::vector<int> flags(n, 0);
  std::vector<float> given(3 * static_cast<size_t>(n), 0.0f);
  const float tol = 1e-3f;
  const int origin = 52054;
  int status = 0;
  for (auto _ : state) {
    PWC_FIT_POINTS(pts.data(), &n, &mode, blob.data(), scratch.data(), reinterpret_cast<int*>(scratch.data()), &status,
                   &tol, flags.data(), given.data(), &origin);
    benchmark::DoNotOptimize(blob.data());
  }
  state.counters["segments"] = blob[21];
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_GeomFitSelected(benchmark::State& state) { geomFitRun(state, 1); }
void BM_GeomFitEveryPoint(benchmark::State& state) { geomFitRun(state, 2); }

void BM_GeomFitPlainReference(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> pts = geomFitHelix(n);
  std::vector<float> tangents(3 * static_cast<size_t>(n)), segs(12 * static_cast<size_t>(n));
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      const int a = i > 0 ? i - 1 : 0, b = i + 1 < n ? i + 1 : n - 1;
      for (int c = 0; c < 3; ++c) tangents[3 * i + c] = 0.5f * (pts[3 * b + c] - pts[3 * a + c]);
    }
    for (int k = 0; k + 1 < n; ++k)
      for (int c = 0; c < 3; ++c) {
        float* s = segs.data() + 12 * k + 4 * c;
        s[0] = pts[3 * k + c], s[1] = pts[3 * (k + 1) + c];
        s[2] = tangents[3 * k + c], s[3] = tangents[3 * (k + 1) + c];
      }
    benchmark::DoNotOptimize(segs.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_GeomFitSelected)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeomFitEveryPoint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeomFitPlainReference)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
