// Curve sampling within a chord tolerance over 1,000 and 10,000 curves
// (arcs and cubics of varied turning, tolerance 0.001), beside a plain
// reference: the same curves evaluated at 64 equally spaced parameters.
// Items are curves; the rate per curve should not change between the sizes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/eval/sgmcurve.h"

namespace {

void push(std::vector<int32_t>& w, double d) {
  const float f = static_cast<float>(d);
  int32_t k;
  std::memcpy(&k, &f, 4);
  w.push_back(k);
}

std::vector<int32_t> header(int form) {
  std::vector<int32_t> b(21, 0);
  b[0] = form;
  b[5] = SGM_CURVE_HEADER_LENGTH;
  const float range[3] = {0.0f, 1.0f, -1.0f};
  std::memcpy(&b[18], range, sizeof range);
  return b;
}

// Curve i: an arc or a cubic Bezier curve whose shape varies with i.
std::vector<int32_t> curve(int i) {
  std::vector<int32_t> b;
  if (i % 2 == 0) {
    b = header(SGM_CURVE_FORM_ARC);
    for (double x : {0.1 * (i % 7), 1.0 * (i % 5), -0.5 * (i % 3), 1.0 + 0.3 * (i % 11), 0.1 * (i % 13),
                     0.1 * (i % 13) + 1.0 + 0.2 * (i % 17)})
      push(b, x);
  } else {
    b = header(SGM_CURVE_FORM_BEZIER);
    const double a = 0.5 + 0.25 * (i % 9), c = 1.0 + 0.1 * (i % 4);
    const double p[4][3] = {{0, 0, 0}, {c, a, 0}, {2 * c, -a, 0.3 * (i % 5)}, {3 * c, 0, 0}};
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 4; ++j) push(b, p[j][k]);
  }
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

std::vector<std::vector<int32_t>> curves(int n) {
  std::vector<std::vector<int32_t>> c;
  c.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) c.push_back(curve(i));
  return c;
}

void BM_ToolkitSampleCurves(benchmark::State& state) {
  const auto cs = curves(static_cast<int>(state.range(0)));
  const float t0 = 0, t1 = 1, tol = 0.001f;
  const int room = 2000;
  std::vector<float> pts(3 * room), par(room);
  long long samples = 0;
  for (auto _ : state) {
    for (const auto& c : cs) {
      int n = 0;
      GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &tol, c.data(), &room, pts.data(), par.data(), &n);
      samples += n;
    }
    benchmark::DoNotOptimize(pts.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["samples_per_curve"] =
      static_cast<double>(samples) / static_cast<double>(state.iterations() * state.range(0));
}
BENCHMARK(BM_ToolkitSampleCurves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ToolkitUniformPointsReference(benchmark::State& state) {
  const auto cs = curves(static_cast<int>(state.range(0)));
  float r[48];
  for (auto _ : state) {
    for (const auto& c : cs)
      for (int i = 0; i < 64; ++i) {
        const float t = static_cast<float>(i) / 63.0f;
        const int order = 1;
        int st = 0;
        SGM_CURVE_EVALUATE(c.data(), &t, &order, r, &st);
        benchmark::DoNotOptimize(r);
      }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ToolkitUniformPointsReference)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
