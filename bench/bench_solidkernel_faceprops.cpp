// The area of a solid-modeller face of many knot spans through the kernel's
// mass properties beside the modelling library's adaptive rule on the same
// surface, at 5,001 and 20,001 spans. The surface is of order 3 in u, waving
// 20 times in the xz plane, carried 1 along y: its area is the wave's length.
// The library's adaptive rule holds only on faces of some hundreds of spans
// (7e-4 off at 2,000 whatever tolerance it is given), so it measures the
// face cut into faces of 500 spans at a tolerance of 1e-12: the same area
// within 1e-9. Both report their relative error against the length summed
// span by span by the 12-point Gauss rule as the counter "error".
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"

namespace {

struct Wave {
  Handle(Geom_BSplineSurface) surface;
  int face = 0;
  double length = 0.0;
};

// The 12-point Gauss-Legendre rule on [-1, 1].
void gauss12(std::vector<double>& x, std::vector<double>& w) {
  const int n = 12;
  x.assign(n, 0.0), w.assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 1.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
        p0 = p1, p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1.0);
      const double dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-16) break;
    }
    x[static_cast<size_t>(i)] = z, w[static_cast<size_t>(i)] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
}

Wave& wave(int spans) {
  static std::map<int, Wave> waves;
  auto it = waves.find(spans);
  if (it != waves.end()) return it->second;
  if (!SkSessionStarted()) {
    const int journal = 0, len = 6;
    int ifail = 0;
    STAMOD(&journal, "KORVIN", &len, &ifail);
  }
  const int n = spans + 2;
  TColgp_Array2OfPnt poles(1, n, 1, 2);
  for (int i = 1; i <= n; ++i) {
    const double a = static_cast<double>(i - 1) / (n - 1);
    for (int j = 1; j <= 2; ++j) poles(i, j) = gp_Pnt(10 * a, j - 1.0, 0.3 * std::sin(40 * M_PI * a));
  }
  TColStd_Array1OfReal uk(1, spans + 1), vk(1, 2);
  TColStd_Array1OfInteger um(1, spans + 1), vm(1, 2);
  for (int i = 1; i <= spans + 1; ++i)
    uk(i) = static_cast<double>(i - 1) / spans, um(i) = i == 1 || i == spans + 1 ? 3 : 1;
  vk(1) = 0, vk(2) = 1, vm(1) = vm(2) = 2;
  Wave w;
  w.surface = new Geom_BSplineSurface(poles, uk, vk, um, vm, 2, 1);
  TColgp_Array1OfPnt row(1, n);
  for (int i = 1; i <= n; ++i) row(i) = poles(i, 1);
  const Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(row, uk, um, 2);
  std::vector<double> gx, gw;
  gauss12(gx, gw);
  for (int i = 1; i <= spans; ++i)
    for (size_t k = 0; k < gx.size(); ++k) {
      const double h = uk(i + 1) - uk(i);
      w.length += 0.5 * h * gw[k] * curve->DN(uk(i) + 0.5 * h * (1 + gx[k]), 1).Magnitude();
    }
  (void)sk::registerBody(BRepBuilderAPI_MakeFace(w.surface, 1e-7).Face(), &w.face);
  int count = 0, *faces = nullptr;
  if (PK_BODY_ask_faces(w.face, &count, &faces) == 0 && count == 1) w.face = faces[0];
  PK_MEMORY_free(faces);
  return waves.emplace(spans, w).first->second;
}

void BM_ManySpanFaceAreaKernel(benchmark::State& state) {
  const Wave& w = wave(static_cast<int>(state.range(0)));
  double amount = 0.0;
  for (auto _ : state) {
    double mass = 0, cog[3], inertia[9];
    if (PK_TOPOL_eval_mass_props(1, &w.face, 0.0, &amount, &mass, cog, inertia, nullptr) != 0) {
      state.SkipWithError("the kernel did not measure the face");
      return;
    }
    benchmark::DoNotOptimize(amount);
  }
  state.counters["error"] = std::fabs(amount / w.length - 1.0);
}
BENCHMARK(BM_ManySpanFaceAreaKernel)->Arg(5001)->Arg(20001)->Unit(benchmark::kMillisecond);

void BM_ManySpanFaceAreaLibrary(benchmark::State& state) {
  const int spans = static_cast<int>(state.range(0));
  const Wave& w = wave(spans);
  double area = 0.0;
  for (auto _ : state) {
    area = 0.0;
    for (int first = 0; first < spans; first += 500) {
      const int last = std::min(first + 500, spans);
      GProp_GProps g;
      BRepGProp::SurfaceProperties(BRepBuilderAPI_MakeFace(w.surface, static_cast<double>(first) / spans,
                                                           static_cast<double>(last) / spans, 0, 1, 1e-7)
                                       .Face(),
                                   g, 1e-12);
      area += g.Mass();
    }
    benchmark::DoNotOptimize(area);
  }
  if (!(std::fabs(area / w.length - 1.0) <= 1e-9)) state.SkipWithError("the library's area is not the same");
  state.counters["error"] = std::fabs(area / w.length - 1.0);
}
BENCHMARK(BM_ManySpanFaceAreaLibrary)->Arg(5001)->Arg(20001)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
