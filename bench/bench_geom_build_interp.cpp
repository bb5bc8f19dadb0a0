// B-spline interpolation through 64 and 512 points on a helix (order 4,
// chord-length knots; stored in power form or as B-spline), beside the modelling library's cubic interpolation
// of the same points and a plain reference that only sums the chord lengths
// of the points; and projection of 1000 and 10000 points onto a cylinder
// along a vector. Items are points.
#include <benchmark/benchmark.h>

#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <cmath>
#include <vector>

#include "geom/build/bsplinecurve.h"
#include "geom/build/buildhooks.h"
#include "geom/build/bsplineinterp.h"
#include "geom/build/vectorproject.h"
#include "geom/math/blobheader.h"

namespace {

std::vector<float> bgiHelix(int n) {
  std::vector<float> p;
  for (int i = 0; i < n; ++i) {
    const double a = 0.05 * i;
    p.insert(p.end(),
             {static_cast<float>(3 * std::cos(a)), static_cast<float>(3 * std::sin(a)), static_cast<float>(0.01 * i)});
  }
  return p;
}

void BM_BsplineThroughPoints(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), k = 4, flag = 1;
  const std::vector<float> pts = bgiHelix(n);
  std::vector<float> knots(n + k);
  std::vector<int32_t> blob(GeomBsplineCurveBlobWords(n, k, 3, 0));
  for (auto _ : state) {
    int status = 0;
    SGM_BSPLINE_CURVE_THROUGH_POINTS(&n, &k, &flag, pts.data(), &flag, knots.data(), blob.data(), &status);
    benchmark::DoNotOptimize(blob.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The same with the B-spline form kept (preference 305 off) instead of its
// power form.
void BM_BsplineThroughPointsKeptForm(benchmark::State& state) {
  GeomBuildHooks hooks;
  hooks.logicalPreference = [](int, int* value) {
    *value = 0;
    return 0;
  };
  GeomBuildSetHooks(hooks);
  BM_BsplineThroughPoints(state);
  GeomBuildSetHooks(GeomBuildHooks{});
}

void BM_OcctInterpolate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> pts = bgiHelix(n);
  Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, n);
  for (int i = 0; i < n; ++i) points->SetValue(i + 1, gp_Pnt(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]));
  for (auto _ : state) {
    GeomAPI_Interpolate interpolate(points, false, 1e-7);
    interpolate.Perform();
    benchmark::DoNotOptimize(interpolate.Curve().get());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainChordSum(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> pts = bgiHelix(n);
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 1; i < n; ++i)
      sum += std::hypot(pts[3 * i] - pts[3 * i - 3], pts[3 * i + 1] - pts[3 * i - 2], pts[3 * i + 2] - pts[3 * i - 1]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ProjectAlongVector(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Cylinder of radius 2 about z over a half turn and heights [0, 4].
  std::vector<int32_t> cylinder(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1014, GEOM_ORIGIN_OWN, 0, nullptr, cylinder.data());
  GeomBlobSetReal(cylinder.data(), 19, 3.14159265f);
  GeomBlobSetReal(cylinder.data(), 21, 4.0f);
  GeomBlobSetReal(cylinder.data(), 27, 2.0f);
  cylinder[1] = 28;
  const float d[3] = {0, -1, 0};
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      float P[3] = {-1.5f + 3.0f * i / n, 5.0f, 4.0f * ((i * 7) % n) / n}, u, v, q[3];
      int status = 0;
      SURFACE_PROJECT_ALONG_VECTOR(P, d, cylinder.data(), &u, &v, q, &status);
      benchmark::DoNotOptimize(q);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_BsplineThroughPoints)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BsplineThroughPointsKeptForm)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OcctInterpolate)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainChordSum)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProjectAlongVector)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
