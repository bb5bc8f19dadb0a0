// In/out/on classification of random parameter points of a trimmed plane
// with curved loops (a disc with two holes) at 10^4 and 10^6 points, by
// the scan-line crossings and by crossing intervals, beside a plain
// reference: the winding number of the same loops sampled
// as a polyline and bucketed by rows. Items are points; the cost per point
// stays flat from the small run to the large one.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "sgm/sgmsurface.h"
#include "sgm/sgmtrimuvclass.h"
#include "tests/sgm/trimclassfixtures.h"

namespace {

const trimclass::Surface& disc() {
  static const trimclass::Surface s =
      trimclass::trimmedPlane({trimclass::circle(0.5, 0.5, 0.45, 6, false), trimclass::circle(0.35, 0.4, 0.1, 4, true),
                               trimclass::circle(0.65, 0.62, 0.12, 3, true)});
  return s;
}

std::vector<double> points(int n) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  std::vector<double> p(2 * static_cast<size_t>(n));
  for (double& x : p) x = U(rng);
  return p;
}

void BM_InOutOn(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto p = points(n);
  const auto& s = disc();
  for (auto _ : state) {
    long inside = 0;
    for (int i = 0; i < n; ++i) {
      int code = 7;
      IN_OUT_ON_DBL_SHIM(s.blob.data(), p[2 * i], p[2 * i + 1], &code);
      inside += code == 0;
    }
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_CrossingIntervals(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto p = points(n);
  const auto& s = disc();
  for (auto _ : state) {
    long inside = 0;
    for (int i = 0; i < n; ++i) {
      int nu = 0, nv = 0;
      double u = 0, v = 0;
      inside += TrmSfuvioo(2, s.blob.data(), p[2 * i], p[2 * i + 1], 1e-4, &nu, &nv, nullptr, &u, &v) == 0;
    }
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_WindingReference(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto p = points(n);
  const trimclass::Reference ref(disc(), 1e-3);
  for (auto _ : state) {
    long inside = 0;
    for (int i = 0; i < n; ++i) inside += ref.winding(p[2 * i], p[2 * i + 1]) != 0;
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_InOutOn)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossingIntervals)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindingReference)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
