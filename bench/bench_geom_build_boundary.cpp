// Trimmed surfaces from curves and rays shot at surfaces. A plane 4 x 2
// trimmed by a hole drawn as a polygon of 16 and 256 straight parameter
// curves, beside a plain reference that only sums the polygon's shoelace
// area; and 256 and 4096 rays shot at a cylinder from its prepared sample
// grid, beside the closed-form ray/cylinder intersection of the same rays.
// Items are edges and rays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geom/build/boundarysurface.h"
#include "geom/build/vectorproject.h"
#include "geom/math/blobheader.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<int32_t> bgbPlane(int form, float a, float b, float r = 0.0f) {
  std::vector<int32_t> s(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, form, GEOM_ORIGIN_OWN, 0, nullptr, s.data());
  GeomBlobSetReal(s.data(), 19, a);
  GeomBlobSetReal(s.data(), 21, b);
  if (form == 1014) GeomBlobSetReal(s.data(), 27, r);
  s[1] = 28;
  return s;
}

// The n corners of a regular polygon of radius 0.2 about (0.5, 0.5).
std::vector<float> bgbCorners(int n) {
  std::vector<float> c;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    c.push_back(static_cast<float>(0.5 + 0.2 * std::cos(a)));
    c.push_back(static_cast<float>(0.5 + 0.2 * std::sin(a)));
  }
  return c;
}

void BM_TrimmedPlaneWithPolygonHole(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int32_t> plane = bgbPlane(1013, 4.0f, 2.0f);
  const std::vector<float> c = bgbCorners(n);
  std::vector<int32_t> curves;
  std::vector<int> records;
  for (int i = 0; i < n; ++i) {
    std::vector<int32_t> l(27, 0);
    GeomBlobHeaderInit(GEOM_CURVE_BODY, 106, GEOM_ORIGIN_OWN, 0, nullptr, l.data());
    const int j = (i + 1) % n;
    const float d[6] = {c[2 * i], c[2 * i + 1], 0, c[2 * j], c[2 * j + 1], 0};
    GeomBlobSetReals(l.data(), 21, d, 6);
    l[1] = 27;
    records.push_back(static_cast<int>(curves.size()) + 1), records.push_back(2);
    curves.insert(curves.end(), l.begin(), l.end());
  }
  const int holes = 1;
  std::vector<int32_t> blob(200 * n + 4000);
  for (auto _ : state) {
    int counts[2] = {0, n}, four = 0, status = 0, capacity = static_cast<int>(blob.size());
    SGM_BUILD_TRIMMED_FROM_CURVES(plane.data(), &holes, counts, records.data(), curves.data(), &four, &capacity,
                                  blob.data(), &status);
    if (status != 0) state.SkipWithError("the trimmed surface was not built");
    benchmark::DoNotOptimize(blob.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_PolygonAreaReference(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> c = bgbCorners(n);
  for (auto _ : state) {
    double a = 0.0;
    for (int i = 0; i < n; ++i) {
      const int j = (i + 1) % n;
      a += 0.5 * (static_cast<double>(c[2 * i]) * c[2 * j + 1] - static_cast<double>(c[2 * j]) * c[2 * i + 1]);
    }
    benchmark::DoNotOptimize(a);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Rays from outside a cylinder of radius 2 (full turn, heights [0, 4])
// towards its axis at spread heights and angles.
struct BgbRay {
  float o[3], d[3];
};
std::vector<BgbRay> bgbRays(int n) {
  std::vector<BgbRay> r;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * (i + 0.5) / n, z = 0.2 + 3.6 * ((i * 37) % n) / n;
    r.push_back({{static_cast<float>(6 * std::cos(a)), static_cast<float>(6 * std::sin(a)), static_cast<float>(z)},
                 {static_cast<float>(-std::cos(a)), static_cast<float>(-std::sin(a)), 0.0f}});
  }
  return r;
}

void BM_RaysAtCylinder(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<int32_t> cylinder = bgbPlane(1014, static_cast<float>(2 * kPi), 4.0f, 2.0f);
  cylinder[GEOM_SURFACE_CLOSED_U] = 1;
  const int one = 1, index = 1, two = 2;
  std::vector<float> samples(7 * 25), box(6);
  TRIM_SURFACE_GRID_CLASSIFY(&one, cylinder.data(), &one, samples.data(), box.data());
  const std::vector<BgbRay> rays = bgbRays(n);
  for (auto _ : state) {
    int hits = 0;
    for (const BgbRay& r : rays) {
      float o[3] = {r.o[0], r.o[1], r.o[2]}, d[3] = {r.d[0], r.d[1], r.d[2]}, out[6], u, v;
      int count = 0;
      TRIM_SURFACE_GRID_EVAL(&one, cylinder.data(), &index, o, d, &two, samples.data(), box.data(), &count, out, &u,
                             &v);
      hits += count - 1;
    }
    if (hits != n) state.SkipWithError("a ray missed");
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_RayCylinderClosedForm(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<BgbRay> rays = bgbRays(n);
  for (auto _ : state) {
    double sum = 0.0;
    for (const BgbRay& r : rays) {
      // |o + t d|^2 = 4 in x, y: the nearer root.
      const double a = r.d[0] * r.d[0] + r.d[1] * r.d[1], b = 2 * (r.o[0] * r.d[0] + r.o[1] * r.d[1]),
                   c = r.o[0] * r.o[0] + r.o[1] * r.o[1] - 4.0;
      const double t = (-b - std::sqrt(b * b - 4 * a * c)) / (2 * a);
      sum += std::atan2(r.o[1] + t * r.d[1], r.o[0] + t * r.d[0]);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_TrimmedPlaneWithPolygonHole)->Arg(16)->Arg(256);
BENCHMARK(BM_PolygonAreaReference)->Arg(16)->Arg(256);
BENCHMARK(BM_RaysAtCylinder)->Arg(256)->Arg(4096);
BENCHMARK(BM_RayCylinderClosedForm)->Arg(256)->Arg(4096);

BENCHMARK_MAIN();
