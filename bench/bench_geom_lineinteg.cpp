// Line integrals across a trimmed plane whose loop is a polygon of k
// segments round a circle (k = 64 and 1024), 256 lines across it, beside a
// plain reference that applies the same 9-point rule between the circle's
// own crossings through the same surface evaluator. The two loop sizes show
// the crossing search growing with the segments a line is tested against
// while the integration stays the same. Items are lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/eval/numerics/lineinteg.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace {

constexpr int kLines = 256;
constexpr double kR = 0.3, kC = 0.5, kPi = 3.14159265358979323846;

void putReal(std::vector<int32_t>& b, float x) {
  b.push_back(0);
  GeomBlobSetReal(b.data(), static_cast<int>(b.size()) - 1, x);
}

// Form 1002 over the plane (4 u, 2 v, 0), box [0, 1]^2, one polygon loop.
std::vector<int32_t> trimmedPlane(int k) {
  std::vector<int32_t> b(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1002, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  b[27] = 1;
  b.push_back(0);
  for (float x : {0.0f, 1.0f, 0.0f, 1.0f}) putReal(b, x);
  b.push_back(k);
  for (int i = 0; i < k; ++i) {
    const double a0 = 2 * kPi * i / k, a1 = 2 * kPi * (i + 1) / k;
    const float u0 = static_cast<float>(kC + kR * std::cos(a0)), v0 = static_cast<float>(kC + kR * std::sin(a0));
    const float u1 = static_cast<float>(kC + kR * std::cos(a1)), v1 = static_cast<float>(kC + kR * std::sin(a1));
    for (float x : {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, 0.0f, 0.0f, 0.0f, 0.0f}) putReal(b, x);
  }
  if (b.size() % 2 != 0) b.push_back(0);
  const int baseAt = static_cast<int>(b.size());
  std::vector<int32_t> base(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1013, GEOM_ORIGIN_OWN, 0, nullptr, base.data());
  GeomBlobSetReal(base.data(), 19, 4.0f);
  GeomBlobSetReal(base.data(), 21, 2.0f);
  base[1] = 28;
  b.insert(b.end(), base.begin(), base.end());
  b[28] = baseAt - 28 + 2;
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

void areaDensity(const float* e, float* values) {
  const float* du = e + 6;
  const float* dv = e + 9;
  const float cz = du[0] * dv[1] - du[1] * dv[0];
  values[0] = std::fabs(cz);
}

float lineValue(int i) { return static_cast<float>(kC - kR + 2 * kR * (i + 0.5) / kLines); }

void BM_LineIntegral(benchmark::State& state) {
  const auto blob = trimmedPlane(static_cast<int>(state.range(0)));
  const int along = 2, none = 0, comps = 1;
  for (auto _ : state) {
    float total = 0.0f;
    for (int i = 0; i < kLines; ++i) {
      const float v = lineValue(i);
      float sum = 0.0f;
      SRF_LINE_INTEG(blob.data(), &along, &v, &none, nullptr, areaDensity, &comps, &sum);
      total += sum;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LineIntegral)->Arg(64)->Arg(1024);

// The same rule between the circle's crossings, worked in closed form.
void BM_LineIntegralReference(benchmark::State& state) {
  const auto blob = trimmedPlane(static_cast<int>(state.range(0)));
  static const float x[9] = {-0.9681602395f, -0.8360311073f, -0.6133714327f, -0.3242534234f, 0.0f,
                             0.3242534234f,  0.6133714327f,  0.8360311073f,  0.9681602395f};
  static const float w[9] = {0.0812743884f, 0.1806481607f, 0.2606106964f, 0.3123470770f, 0.3302393550f,
                             0.3123470770f, 0.2606106964f, 0.1806481607f, 0.0812743884f};
  for (auto _ : state) {
    float total = 0.0f;
    for (int i = 0; i < kLines; ++i) {
      const float v = lineValue(i);
      const float half = static_cast<float>(std::sqrt(std::max(0.0, kR * kR - (v - kC) * (v - kC))));
      const float a = static_cast<float>(kC) - half, h = half;
      float sum = 0.0f;
      for (int g = 0; g < 9; ++g) {
        const float u = h * x[g] + a + h;
        float ev[21];
        int st = 0;
        SgmSurfaceEvaluate(blob.data(), u, v, 1, ev, &st);
        float value = 0.0f;
        areaDensity(ev, &value);
        sum += w[g] * value;
      }
      total += h * sum;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LineIntegralReference)->Arg(64)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
