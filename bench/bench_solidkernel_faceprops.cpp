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
#include <Geom_BSplineSurface.hxx>
#include <TopoDS_Face.hxx>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"
#include "tests/solidtools/pstools/wavesheet.h"

namespace {

struct Wave {
  Handle(Geom_BSplineSurface) surface;
  int face = 0;
  double length = 0.0;
};

Wave& wave(int spans) {
  static std::map<int, Wave> waves;
  auto it = waves.find(spans);
  if (it != waves.end()) return it->second;
  if (!SkSessionStarted()) {
    const int journal = 0, len = 6;
    int ifail = 0;
    STAMOD(&journal, "KORVIN", &len, &ifail);
  }
  const wavesheet::WaveSheet sheet = wavesheet::waveSheet(spans);
  Wave w;
  w.surface = sheet.surface;
  w.length = wavesheet::waveLength(sheet);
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
