// Surface parameters of curve points and the side of points against the
// faces of a cube, through the geometry services, beside plain closed-form
// references on the same data: the arc's points mapped by their angle and
// height, and the cube's points classified by their nearest face plane.
// Both are linear in the point count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/numerics/pointside.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmprepsurf.h"
#include "sgm/sgmsurface.h"

namespace {

// Times two geometry services, the mapping of curve parameters to surface parameters and the
// nearest-face side test, each against a hand-written calculation on the same input. The builders
// pack curves and surfaces into flat arrays of 32-bit words, with reals stored as float bit
// patterns, and the benchmarks pass those arrays to the services. Inputs are built and the search
// hooks registered before the timed loops, so only the queries are measured. Items are points,
// which makes the rates of a service and its reference directly comparable.
constexpr double kPi = 3.14159265358979323846;

// Narrows to float first, then copies the bits with memcpy, which avoids the undefined behaviour
// of a pointer cast. 1.0 becomes 0x3F800000, not the integer 1.
int32_t realWord(double d) {
  const float f = static_cast<float>(d);
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A surface blob with its area cached, as the database keeps it.
std::vector<int32_t> surfaceBlob(int32_t form, double a1, double b1, double area, std::vector<int32_t> data) {
  std::vector<int32_t> b(27, 0);
  b[0] = form;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  // Words 6 to 17 hold a 3 by 4 matrix by rows, so these three are its diagonal and the placement
  // starts as the identity.
  b[6] = b[11] = b[16] = realWord(1.0);
  // Words 18 and 20 stay zero, so both parameter ranges start at 0. The half cylinder passes pi
  // and 10 with radius 2, hence its area of 2 * pi * 10 = 20 pi.
  b[19] = realWord(a1), b[21] = realWord(b1), b[26] = realWord(area);
  b.insert(b.end(), data.begin(), data.end());
  // Set after the form's own data is appended, so the length covers it: 27 words for a plane, 28
  // for a cylinder with its radius.
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

std::vector<int32_t> arcBlob() {
  std::vector<int32_t> w(21, 0);
  w[0] = SGM_CURVE_FORM_ARC;
  w[5] = SGM_CURVE_HEADER_LENGTH;
  w[18] = realWord(0), w[19] = realWord(1), w[20] = realWord(-1);
  for (double x : {4.0, 0.0, 0.0, 2.0, 0.2 * kPi, 0.8 * kPi}) w.push_back(realWord(x));
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

// Evenly spaced values from 0 to 1 with both ends included. n must be at least 2, since n = 1
// would divide 0 by 0.
std::vector<float> params(int n) {
  std::vector<float> t(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = static_cast<float>(i) / static_cast<float>(n - 1);
  return t;
}

void BM_CurveParamsToSurfaceUV(benchmark::State& state) {
  SgmRegisterSurfaceSearchHooks();
  const std::vector<int32_t> cyl = surfaceBlob(SGM_SURFACE_FORM_CYLINDER, kPi, 10, 20 * kPi, {realWord(2)}),
                             arc = arcBlob();
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> t = params(n);
  std::vector<float> pairs(2 * t.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(SgmCurveParamsToSurfaceUV(arc.data(), cyl.data(), n, t.data(), pairs.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CurveParamsToSurfaceUV)->Arg(1000)->Arg(10000);

// Reference: the same curve points, mapped by their angle and height.
void BM_CurveParamsClosedForm(benchmark::State& state) {
  const std::vector<int32_t> arc = arcBlob();
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> t = params(n);
  std::vector<float> pairs(2 * t.size());
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      float r[12];
      int st = 0;
      SgmCurveEvaluate(arc.data(), t[static_cast<std::size_t>(i)], 0, r, &st);
      // Dividing by the cylinder's ranges, pi and 10, normalises both parameters: the point (0, 2,
      // 5) gives the pair (0.5, 0.5).
      pairs[2 * static_cast<std::size_t>(i)] = static_cast<float>(std::atan2(r[1], r[0]) / kPi);
      pairs[2 * static_cast<std::size_t>(i) + 1] = r[2] / 10.0f;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CurveParamsClosedForm)->Arg(1000)->Arg(10000);

struct Cube {
  std::vector<int32_t> words;
  std::vector<int> offsets, reverse, ids;
};

Cube cube() {
  // One placement per face, in the order z = 1, z = 0, x = 1, x = 0, y = 1, y = 0. The third
  // column of each is the face's outward normal and the fourth its origin.
  static const double m[6][3][4] = {
      {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}}, {{1, 0, 0, 0}, {0, -1, 0, 1}, {0, 0, -1, 0}},
      {{0, 0, 1, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}}, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}},
      {{0, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}},
  };
  Cube c;
  for (int f = 0; f < 6; ++f) {
    std::vector<int32_t> b = surfaceBlob(SGM_SURFACE_FORM_PLANE, 1, 1, 1, {});
    b[3] = 1;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k) b[static_cast<std::size_t>(6 + 4 * r + k)] = realWord(m[f][r][k]);
    // Offsets count from 1 and are taken before the blob is appended. With 27 words a plane they
    // run 1, 28, 55 and so on to 136.
    c.offsets.push_back(static_cast<int>(c.words.size()) + 1);
    c.words.insert(c.words.end(), b.begin(), b.end());
    c.reverse.push_back(0);
    c.ids.push_back(f + 1);
  }
  return c;
}

// Coordinates swing between -0.4 and 1.4, so points can fall on either side of the faces. Point 0
// is about (0.5, 1.37, 0.96), outside through y alone.
std::vector<float> cubePoints(int n) {
  std::vector<float> p(3 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c)
      p[3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(c)] =
          static_cast<float>(0.5 + 0.9 * std::sin(0.7 * i + 1.3 * c + 0.1 * i * c));
  return p;
}

void BM_ClassifyNearestFace(benchmark::State& state) {
  SgmRegisterSurfaceSearchHooks();
  const Cube c = cube();
  const int n = static_cast<int>(state.range(0)), faces = 6;
  const std::vector<float> pts = cubePoints(n);
  const float tol = 0.001f;
  for (auto _ : state) {
    int inside = 0;
    for (int i = 0; i < n; ++i) {
      int r = 0;
      POINT_CLASSIFY_NEAREST_FACE(&pts[3 * static_cast<std::size_t>(i)], &faces, c.words.data(), c.offsets.data(),
                                  c.reverse.data(), c.ids.data(), &tol, &r);
      inside += r == POINT_SIDE_INSIDE;
    }
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ClassifyNearestFace)->Arg(1000)->Arg(10000);

// Reference: inside when every coordinate lies in [0, 1].
void BM_ClassifyClosedForm(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> pts = cubePoints(n);
  for (auto _ : state) {
    int inside = 0;
    for (int i = 0; i < n; ++i) {
      const float* p = &pts[3 * static_cast<std::size_t>(i)];
      // The comparisons are strict, so a point exactly on a face counts as outside.
      inside += p[0] > 0 && p[0] < 1 && p[1] > 0 && p[1] < 1 && p[2] > 0 && p[2] < 1;
    }
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ClassifyClosedForm)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
