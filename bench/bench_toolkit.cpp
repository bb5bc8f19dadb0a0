// Curve sampling within a chord tolerance over 1,000 and 10,000 curves
// (arcs and cubics of varied turning, tolerance 0.001), beside a plain
// reference: the same curves evaluated at 64 equally spaced parameters.
// Curve projection into a cylinder's parameter square over 100 and 1,000
// arcs lying on it, beside a plain reference: 64 nearest points per curve
// through the same nearest-point search. Items are curves; the rate per
// curve should not change between the sizes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/build/buildhooks.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmcurveproject.h"

namespace {

// Times curve sampling and curve projection on blobs held as vectors of 32-bit words, in which
// real numbers are stored by their float bits. A blob starts as a zero-filled header, its shape
// data are appended, and word 1 receives the word count once they are in. The blobs are built
// before the timed loops from the curve's index alone, so a benchmark and its reference work on
// equal input. The projection benchmark also installs a nearest-point hook first, while its
// reference calls the same search directly.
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
    // The end angle exceeds the start by 1.0 to 4.2, so no arc is empty or a full turn. Curve 2
    // gets 0.2, 2.0, -1.0, 1.6, 0.2 and 1.6.
    for (double x : {0.1 * (i % 7), 1.0 * (i % 5), -0.5 * (i % 3), 1.0 + 0.3 * (i % 11), 0.1 * (i % 13),
                     0.1 * (i % 13) + 1.0 + 0.2 * (i % 17)})
      push(b, x);
  } else {
    b = header(SGM_CURVE_FORM_BEZIER);
    const double a = 0.5 + 0.25 * (i % 9), c = 1.0 + 0.1 * (i % 4);
    const double p[4][3] = {{0, 0, 0}, {c, a, 0}, {2 * c, -a, 0.3 * (i % 5)}, {3 * c, 0, 0}};
    // Coordinates are stored by axis, not by point: four x, four y, then four z. Curve 1 begins
    // with 0, 1.1, 2.2 and 3.3.
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 4; ++j) push(b, p[j][k]);
  }
  // An arc comes to 27 words and a cubic to 33.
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
  // One sample takes three floats in pts and one in par; both buffers are reused from curve to
  // curve.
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
  // The sum runs over all iterations, so it is divided by iterations times curves.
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

// The cylinder of radius 2 and height 3 about z, closed in u.
std::vector<int32_t> cylinder() {
  std::vector<int32_t> b(27, 0);
  b[0] = 1014;
  b[5] = 28;
  const float ranges[4] = {0.0f, 6.2831855f, 0.0f, 3.0f};
  std::memcpy(&b[18], ranges, sizeof ranges);
  const float one = 1.0f, unknown = -1.0f;
  std::memcpy(&b[6], &one, 4), std::memcpy(&b[11], &one, 4), std::memcpy(&b[16], &one, 4);
  std::memcpy(&b[26], &unknown, 4);
  push(b, 2.0);
  b[1] = static_cast<int32_t>(b.size());
  b[GEOM_SURFACE_CLOSED_U] = 1;
  return b;
}

// Arc i on the cylinder: a stretch of the circle of radius 2 at a height.
std::vector<std::vector<int32_t>> cylinderArcs(int n) {
  std::vector<std::vector<int32_t>> c;
  for (int i = 0; i < n; ++i) {
    std::vector<int32_t> b = header(SGM_CURVE_FORM_ARC);
    // Some arcs pass a full turn: arc 10 runs from 3.8 to 6.3, just beyond 6.2832, where the
    // cylinder closes in u.
    const double a0 = 0.1 + 0.37 * (i % 11), span = 0.5 + 0.2 * (i % 13);
    // Heights run from 0.2 to 2.45, inside the cylinder's 0 to 3, and the radius 2.0 must stay
    // equal to the cylinder's for the arcs to lie on it.
    for (double x : {0.2 + 0.25 * (i % 10), 0.0, 0.0, 2.0, a0, a0 + span}) push(b, x);
    b[1] = static_cast<int32_t>(b.size());
    c.push_back(b);
  }
  return c;
}

void installNearestPoint() {
  GeomBuildHooks hooks;
  // The hook receives h by value but the search takes its address, so the lambda passes the
  // address of its own copy, which lasts only for the call.
  hooks.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex h, float* u, float* v, float* r) {
    SGM_MDPTSFX(p, b, &h, u, v, r);
  };
  GeomBuildSetHooks(hooks);
}

void BM_ToolkitProjectCurves(benchmark::State& state) {
  installNearestPoint();
  auto cs = cylinderArcs(static_cast<int>(state.range(0)));
  std::vector<int32_t> cyl = cylinder();
  std::vector<float> segments(12 * 420), work(10000);
  const int cu = 1, cv = 0, pole = 0, flags[2] = {0, 0};
  long long built = 0;
  for (auto _ : state) {
    for (auto& c : cs) {
      int count = 0;
      CURVE_PROJECT_ONTO_SURFACE(c.data(), cyl.data(), &cu, &cv, &pole, flags, work.data(), &count, segments.data());
      // Adds 1 for a curve that gave at least one segment, however many it gave, so the counter
      // below is curves per iteration.
      built += count > 0;
    }
    benchmark::DoNotOptimize(segments.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["projected"] = static_cast<double>(built) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ToolkitProjectCurves)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ToolkitNearestPointsReference(benchmark::State& state) {
  auto cs = cylinderArcs(static_cast<int>(state.range(0)));
  std::vector<int32_t> cyl = cylinder();
  float r[48], res[24];
  const MemWordIndex none = 0;
  for (auto _ : state) {
    for (const auto& c : cs) {
      // Reset for each curve but not for each point, so a later search is called with the u and v
      // left by the one before.
      float u = -1.0f, v = -1.0f;
      for (int i = 0; i < 64; ++i) {
        const float t = static_cast<float>(i) / 63.0f;
        const int order = 0;
        int st = 0;
        SGM_CURVE_EVALUATE(c.data(), &t, &order, r, &st);
        SGM_MDPTSFX(r, cyl.data(), &none, &u, &v, res);
        benchmark::DoNotOptimize(res);
      }
    }
  }
  // Counts curves, not the 64 points of each, to match the projection benchmark's rate.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ToolkitNearestPointsReference)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
