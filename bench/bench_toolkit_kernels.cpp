// The start of the surface minimum-distance search over 1,000 and 10,000
// points around a cylinder (a grid of the surface's break parameters with
// one linearised step per grid point), beside a plain reference: the
// nearest of the 11 x 11 grid points evaluated for each point. Equal-arc
// division of 100 and 1,000 arcs into 8 pieces each, beside a plain
// reference: the same arcs evaluated at 8 x 12 equally spaced parameters.
// Items are points and curves; the rate per item should not change between
// the sizes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "sgm/toolkit/sgmequalarc.h"
#include "sgm/toolkit/sgmmindist.h"

namespace {

int32_t bits(double d) {
  const float f = static_cast<float>(d);
  int32_t k;
  std::memcpy(&k, &f, 4);
  return k;
}

// The cylinder of radius 2 and height 3 about z (form 1014).
std::vector<int32_t> cylinder() {
  std::vector<int32_t> b(27, 0);
  b[0] = 1014, b[5] = 28;
  b[6] = b[11] = b[16] = bits(1.0);
  b[19] = bits(2 * M_PI), b[21] = bits(3.0), b[26] = bits(-1.0);
  b.push_back(bits(2.0));
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

std::vector<float> pointsAround(int n) {
  std::vector<float> p(3 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = 0.61803 * i, r = 2.5 + std::sin(0.37 * i), z = 3.0 * std::fmod(0.1377 * i, 1.0);
    p[3 * i] = static_cast<float>(r * std::cos(a)), p[3 * i + 1] = static_cast<float>(r * std::sin(a));
    p[3 * i + 2] = static_cast<float>(z);
  }
  return p;
}

void BM_StartPoints(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int32_t> cyl = cylinder();
  const std::vector<float> pts = pointsAround(n);
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < n; ++i) {
      float u, v, d;
      MDPTSF_START_POINTS(&pts[3 * i], cyl.data(), &u, &v, &d);
      sum += d;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_StartPointsPlainGrid(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int32_t> cyl = cylinder();
  const std::vector<float> pts = pointsAround(n);
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < n; ++i) {
      float best = 1e30f;
      for (int j = 0; j <= 10; ++j)
        for (int k = 0; k <= 10; ++k) {
          float r[12];
          int st = 0;
          SgmSurfaceEvaluate(cyl.data(), 0.1f * k, 0.1f * j, 1, r, &st);
          const float dx = pts[3 * i] - r[0], dy = pts[3 * i + 1] - r[1], dz = pts[3 * i + 2] - r[2];
          best = std::fmin(best, dx * dx + dy * dy + dz * dz);
        }
      sum += best;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Arc i of radius 1 + i mod 7 over 60 to 300 degrees (form 102 data of
// the arc form: height, centre, radius, start and end angle).
std::vector<int32_t> arc(int i) {
  std::vector<int32_t> b(21, 0);
  b[0] = SGM_CURVE_FORM_ARC, b[5] = SGM_CURVE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = bits(1.0);
  b[19] = bits(1.0), b[20] = bits(-1.0);
  const double sweep = (60.0 + 240.0 * std::fmod(0.31 * i, 1.0)) * M_PI / 180.0;
  for (double x : {0.0, 0.0, 0.0, 1.0 + i % 7, 0.0, sweep}) b.push_back(bits(x));
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

void BM_EqualArcDivision(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::vector<int32_t>> arcs;
  for (int i = 0; i < n; ++i) arcs.push_back(arc(i));
  const int one = 1, pieces = 8, capacity = 20000;
  const float tol = 0.001f;
  std::vector<int> positions(pieces + 1);
  std::vector<int32_t> out(capacity);
  for (auto _ : state) {
    int failed = 0;
    for (const auto& a : arcs) {
      int status = 0;
      CURVE_EQUAL_ARC_POINTS_A(&one, a.data(), &pieces, &capacity, &tol, positions.data(), out.data(), &status);
      failed += status != 0;
    }
    benchmark::DoNotOptimize(failed);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_EqualArcPlainEvaluation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::vector<int32_t>> arcs;
  for (int i = 0; i < n; ++i) arcs.push_back(arc(i));
  for (auto _ : state) {
    float sum = 0;
    for (const auto& a : arcs)
      for (int k = 0; k < 96; ++k) {
        float r[6];
        int st = 0;
        const float t = static_cast<float>(k) / 95.0f;
        const int order = 1;
        SGM_CURVE_EVALUATE(a.data(), &t, &order, r, &st);
        sum += r[0];
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_StartPoints)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartPointsPlainGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EqualArcDivision)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EqualArcPlainEvaluation)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
