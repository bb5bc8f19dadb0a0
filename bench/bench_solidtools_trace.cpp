// Marching once round the circle where the plane z = 0.5 cuts a unit
// cylinder, from next to the cylinder's seam until the march stops at it,
// with base steps of 1/100 and 1/1000 of the circle and the marching direction
// between steps, beside a plain reference that only evaluates both surfaces
// with their derivatives at as many points of the circle. Items are steps
// taken (the march adds shortened steps as it nears the seam).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"
#include "solidtools/trace/tracecontext.h"
#include "solidtools/trace/tracemarch.h"
#include "solidtools/trace/tracestep.h"

namespace {

constexpr double kTracePi = 3.141592653589793;

int32_t traceWord(double d) {
  const float f = static_cast<float>(d);
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

std::vector<int32_t> traceBlob(int32_t form, double a0, double a1, double b0, double b1, double tz,
                               const std::vector<int32_t>& data) {
  std::vector<int32_t> b(27, 0);
  b[0] = form;
  b[3] = tz != 0.0 ? 1 : 0;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = traceWord(1.0);
  b[17] = traceWord(tz);
  b[18] = traceWord(a0), b[19] = traceWord(a1), b[20] = traceWord(b0), b[21] = traceWord(b1);
  b[26] = traceWord(-1.0);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

void BM_TraceCircle(benchmark::State& st) {
  const int steps = static_cast<int>(st.range(0));
  const auto cyl = traceBlob(SGM_SURFACE_FORM_CYLINDER, 0, 2 * kTracePi, 0, 1, 0, {traceWord(1.0)});
  const auto lid = traceBlob(SGM_SURFACE_FORM_PLANE, -2, 2, -2, 2, 0.5, {});
  IntersectTraceContext& c = IntersectTraceContextGet();
  c = IntersectTraceContext{};
  c.pointTol = 1e-5f;
  c.baseStep = static_cast<float>(2 * kTracePi / steps);
  const int order = 3, none = 0;
  int direction = 1;
  int64_t taken = 0;
  for (auto _ : st) {
    std::array<float, 8> s = {0.1f,
                              0.5f,
                              0,
                              0,
                              static_cast<float>((std::cos(0.2 * kTracePi) + 2) / 4),
                              static_cast<float>((std::sin(0.2 * kTracePi) + 2) / 4),
                              0,
                              0};
    std::array<float, TRACE_EVAL_RECORD> r1{}, r2{};
    int status = 0, stop = 0, tangent = 0, closed = 0, fail = 0;
    SGM_SURFACE_EVALUATE(cyl.data(), &s[0], &s[1], &order, r1.data(), &status);
    SGM_SURFACE_EVALUATE(lid.data(), &s[4], &s[5], &order, r2.data(), &status);
    SS_TRACE_DIRECTION(s.data(), r1.data(), r2.data(), &direction, &stop, &tangent);
    if (s[SS_DU1] < 0.0f) {
      direction = -direction;
      SS_TRACE_DIRECTION(s.data(), r1.data(), r2.data(), &direction, &stop, &tangent);
    }
    for (int i = 0; i < 10 * steps && !stop && !fail; ++i) {
      SS_TRACE_STEP(cyl.data(), lid.data(), s.data(), r1.data(), r2.data(), &none, &none, nullptr, nullptr, &none,
                    &none, &closed, &stop, &fail);
      if (!stop) SS_TRACE_DIRECTION(s.data(), r1.data(), r2.data(), &direction, &stop, &tangent);
      ++taken;
    }
    benchmark::DoNotOptimize(s);
  }
  st.SetItemsProcessed(taken);
}
BENCHMARK(BM_TraceCircle)->Arg(100)->Arg(1000);

// The evaluation floor: both surfaces with derivatives at as many points.
void BM_EvaluateCirclePoints(benchmark::State& st) {
  const int steps = static_cast<int>(st.range(0));
  const auto cyl = traceBlob(SGM_SURFACE_FORM_CYLINDER, 0, 2 * kTracePi, 0, 1, 0, {traceWord(1.0)});
  const auto lid = traceBlob(SGM_SURFACE_FORM_PLANE, -2, 2, -2, 2, 0.5, {});
  double r[SGM_SURFACE_RESULT_DOUBLES];
  int status = 0;
  for (auto _ : st) {
    for (int i = 0; i < steps; ++i) {
      const double th = 2 * kTracePi * i / steps;
      SrfevlDbl(cyl.data(), static_cast<double>(i) / steps, 0.5, 3, r, &status);
      SrfevlDbl(lid.data(), (std::cos(th) + 2) / 4, (std::sin(th) + 2) / 4, 3, r, &status);
      benchmark::DoNotOptimize(r);
    }
  }
  st.SetItemsProcessed(st.iterations() * steps);
}
BENCHMARK(BM_EvaluateCirclePoints)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
