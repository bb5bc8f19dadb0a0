// Integration kernels added beside the plain rules: one solid cell, the
// field-weighted curve and surface rules, and the break-point capacity of
// curves, against values worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "geom/eval/numerics/lineinteg.h"
#include "sgm/sgmmassprop.h"
#include "sgmtestblobs.h"

namespace sgminteg_kernels_test {
namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct FieldScope {
  FieldScope() {
    SrfLineIntegSetFieldHooks({[](int field, const float* p, float* value) {
      if (field == 99) return 7;
      *value = field == 1 ? p[0] + 1.0f : p[0] * p[1];
      return 0;
    }});
  }
  ~FieldScope() { SrfLineIntegSetFieldHooks({}); }
};

TEST(IntegKernels, FieldWeightedRules) {
  FieldScope scope;
  // The line (0,0,0)-(3,4,0): the integral of x + 1 along it is
  // int_0^5 (0.6 s + 1) ds = 12.5.
  const float a[3] = {0, 0, 0}, b[3] = {3, 4, 0};
  const std::vector<int32_t> line = sgmtest::lineBlob(a, b);
  const int n = 9, one = 1, field = 1;
  const float t0 = 0, t1 = 1;
  float sum = 0;
  INTEG_CURVE_SPAN_FIELD(line.data(), CRV_INTEGRAND_LENGTH, &n, &one, &t0, &t1, &field, kIdentity, &sum);
  EXPECT_NEAR(sum, 12.5f, 1e-5);
  // The unit square weighted by x y: 1/4; over [0, 0.5] x [0.5, 1]: 3/64.
  const std::vector<int32_t> square = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  const int product = 2, bad = 99;
  EXPECT_EQ(INTEG_SURFACE_RECT_FIELD(square.data(), SRF_INTEGRAND_AREA, &n, &t0, &t1, &t0, &t1, &one, &product,
                                     kIdentity, &sum),
            0);
  EXPECT_NEAR(sum, 0.25f, 1e-6);
  const float half = 0.5f;
  EXPECT_EQ(INTEG_SURFACE_RECT_FIELD(square.data(), SRF_INTEGRAND_AREA, &n, &t0, &half, &half, &t1, &one, &product,
                                     kIdentity, &sum),
            0);
  EXPECT_NEAR(sum, 3.0f / 64, 1e-7);
  EXPECT_EQ(
      INTEG_SURFACE_RECT_FIELD(square.data(), SRF_INTEGRAND_AREA, &n, &t0, &t1, &t0, &t1, &one, &bad, kIdentity, &sum),
      7);
  // Without a field layer the surface rule reports 1.
  SrfLineIntegSetFieldHooks({});
  EXPECT_EQ(INTEG_SURFACE_RECT_FIELD(square.data(), SRF_INTEGRAND_AREA, &n, &t0, &t1, &t0, &t1, &one, &product,
                                     kIdentity, &sum),
            1);
}

TEST(IntegKernels, WholeSurfacesWithAField) {
  FieldScope scope;
  // The square [0, 2] x [0, 3] weighted by x y: int = 2 x 4.5 = 9, in 2 x 2
  // cells as in one.
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3);
  const int n = 9, one = 1, product = 2, bad = 99;
  for (int k : {1, 2, 3}) {
    float sum = 0;
    int status = -1;
    INTEG_SURFACE(plane.data(), SRF_INTEGRAND_AREA, &n, &k, &one, &product, kIdentity, &sum, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(sum, 9.0f, 2e-5) << k;
  }
  // No cells: nothing.
  const int zero = 0;
  float sum = 5;
  int status = -1;
  INTEG_SURFACE(plane.data(), SRF_INTEGRAND_AREA, &n, &zero, &one, &product, kIdentity, &sum, &status);
  EXPECT_EQ(sum, 0.0f);
  const int two = 2;
  INTEG_SURFACE(plane.data(), SRF_INTEGRAND_AREA, &n, &two, &one, &bad, kIdentity, &sum, &status);
  EXPECT_EQ(status, 7);
  // A trimmed plane: the square [0.25, 0.75]^2 less [0.45, 0.55]^2 weighted
  // by x + 1: the area 0.24 times (0.5 + 1), by symmetry.
  const std::vector<int32_t> holed = sgmtest::holedPlane();
  const int field = 1;
  INTEG_SURFACE(holed.data(), SRF_INTEGRAND_AREA, &n, &two, &one, &field, kIdentity, &sum, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(sum, 0.24f * 1.5f, 1e-6);
}

TEST(IntegKernels, WholeSplineSurfaceWithAFieldOverEveryKnotSpan) {
  FieldScope scope;
  // A flat quadratic B-spline with random interior knots and increasing
  // control values, x running over [x0, x1] with u alone and y over [y0, y1]
  // with v alone: the rectangle's integral of x + 1 in closed form. Its
  // speed breaks at every knot; each rectangle between knots is exact for
  // the 9-point rule.
  for (unsigned seed : {5u, 6u, 7u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> at(0.02, 0.98), step(0.1, 1.0);
    const int k = 3, spans = 9, n = spans + k - 1;
    auto knots = [&] {
      std::vector<double> inner;
      for (int i = 0; i < spans - 1; ++i) inner.push_back(geomtest::fl(at(g)));
      std::sort(inner.begin(), inner.end());
      std::vector<double> all(k, 0.0);
      all.insert(all.end(), inner.begin(), inner.end());
      all.insert(all.end(), k, 1.0);
      return all;
    };
    const std::vector<double> uk = knots(), vk = knots();
    std::vector<double> xs(1, 0.0), ys(1, 0.0);
    for (int i = 1; i < n; ++i) xs.push_back(geomtest::fl(xs.back() + step(g)));
    for (int i = 1; i < n; ++i) ys.push_back(geomtest::fl(ys.back() + step(g)));
    std::vector<int32_t> data = {n, n, k, k, 0};
    for (double x : uk) data.push_back(geomtest::word(x));
    for (double x : vk) data.push_back(geomtest::word(x));
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) data.insert(data.end(), {geomtest::word(xs[i]), geomtest::word(ys[j]), 0});
    const std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, data);
    const double x1 = xs.back(), y1 = ys.back();
    const double want = x1 * y1 * (0.5 * x1 + 1.0);
    const int points = 9, one = 1, field = 1;
    for (int cells : {1, 2}) {
      float sum = 0;
      int status = -1;
      INTEG_SURFACE(blob.data(), SRF_INTEGRAND_AREA, &points, &cells, &one, &field, kIdentity, &sum, &status);
      EXPECT_EQ(status, 0);
      EXPECT_NEAR(sum, want, 1e-6 * want) << seed << " " << cells;
    }
  }
}

TEST(IntegKernels, BreakCapacityByForm) {
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  const std::vector<int32_t> line = sgmtest::lineBlob(a, b);
  std::vector<int32_t> onSurface(22, 0);
  onSurface[0] = 110, onSurface[1] = 22, onSurface[5] = SGM_CURVE_HEADER_LENGTH;
  int count = -1;
  CURVE_BREAK_CAPACITY(line.data(), &count);
  EXPECT_EQ(count, 2);
  CURVE_BREAK_CAPACITY(onSurface.data(), &count);
  EXPECT_EQ(count, 20000);
  // A chain of the line and the curve on a surface: 2 + 10000.
  const int h = SGM_CURVE_HEADER_LENGTH;
  std::vector<int32_t> chain(static_cast<size_t>(h) + 5, 0);
  chain[0] = 105, chain[5] = h;
  chain[h - 1] = 2;
  const int first = static_cast<int>(chain.size());
  chain[h + 3] = first - h + 2;
  chain.insert(chain.end(), line.begin(), line.end());
  const int second = static_cast<int>(chain.size());
  chain[h + 4] = second - h + 2;
  chain.insert(chain.end(), onSurface.begin(), onSurface.end());
  chain[1] = static_cast<int32_t>(chain.size());
  CURVE_BREAK_CAPACITY(chain.data(), &count);
  EXPECT_EQ(count, 10002);
  // Splines: control points plus order; Hermite segments: count plus one.
  std::vector<int32_t> spline(static_cast<size_t>(h) + 4, 0);
  spline[0] = 102, spline[1] = h + 4, spline[5] = h, spline[h - 1] = 7, spline[h] = 4;
  CURVE_BREAK_CAPACITY(spline.data(), &count);
  EXPECT_EQ(count, 11);
  spline[0] = 101;
  CURVE_BREAK_CAPACITY(spline.data(), &count);
  EXPECT_EQ(count, 8);
  spline[0] = 109;
  CURVE_BREAK_CAPACITY(spline.data(), &count);
  EXPECT_EQ(count, 5);
  // Counts near the int limit, as a damaged blob holds them: the capacity stays near the blob's
  // size, room for the breaks its words can hold.
  for (int32_t form : {101, 102, 108, 109}) {
    spline[0] = form, spline[h - 1] = INT32_MAX, spline[h] = INT32_MAX;
    CURVE_BREAK_CAPACITY(spline.data(), &count);
    EXPECT_GT(count, 0) << form;
    EXPECT_LE(count, static_cast<int>(spline.size()) + 64) << form;
  }
  // A chain of two members whose counts are the least int and -2^29, as the blob fuzz target
  // found them: the members add no breaks, and the chain's capacity is not negative.
  std::vector<int32_t> negative = spline;
  negative[0] = 101, negative[h - 1] = INT32_MIN;
  for (int32_t second : {-536870912, 3}) {
    std::vector<int32_t> damaged = chain;
    damaged.resize(static_cast<size_t>(first));
    damaged.insert(damaged.end(), negative.begin(), negative.end());
    damaged[h + 4] = static_cast<int32_t>(damaged.size()) - h + 2;
    std::vector<int32_t> member = negative;
    member[h - 1] = second;
    damaged.insert(damaged.end(), member.begin(), member.end());
    damaged[1] = static_cast<int32_t>(damaged.size());
    CURVE_BREAK_CAPACITY(damaged.data(), &count);
    EXPECT_EQ(count, second > 0 ? second + 1 : 0) << second;
  }
}

// The integrands at one sample, against values worked by hand.
TEST(IntegKernels, IntegrandsAtOneSample) {
  const int sample = 0, chord = 1;
  float v[6] = {};
  const float line[6] = {0, 0, 0, 3, 4, 0};
  CRV_INTEGRAND_LENGTH(line, nullptr, &sample, v);
  EXPECT_FLOAT_EQ(v[0], 5.0f);
  const float origin[6] = {0, 0, 0, 0, 0, 0}, up[3] = {0, 0, 2}, ex[3] = {1, 0, 0};
  CRV_INTEGRAND_LENGTH(origin, up, &chord, v);
  EXPECT_FLOAT_EQ(v[0], 2.0f);
  // Along (0, 0, 0) -> (1, 0, 0): x^2 integrates to 1/3.
  CRV_INTEGRAND_INERTIA(origin, ex, &chord, v);
  const float inertia[6] = {0, 0, 0, 0, 1.0f / 3, 1.0f / 3};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], inertia[i], 1e-7) << i;
  // P = (1, 0, 0), Su = (0, 1, 0), Sv = (0, 0, 1): P . (Su x Sv) / 3; exchanged, the sign turns.
  float srf[12] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1};
  SRF_INTEGRAND_ENCLOSED_VOLUME(srf, v);
  EXPECT_FLOAT_EQ(v[0], 1.0f / 3);
  std::swap(srf[7], srf[8]), std::swap(srf[10], srf[11]);
  SRF_INTEGRAND_ENCLOSED_VOLUME(srf, v);
  EXPECT_FLOAT_EQ(v[0], -1.0f / 3);
  // A left-handed solid parametrisation has the same volume element.
  float right[12] = {0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}, left[12] = {0, 0, 0, 0, 3, 0, 2, 0, 0, 0, 0, 4};
  float vr = 0, vl = 0;
  SOL_INTEGRAND_VOLUME(right, &vr);
  SOL_INTEGRAND_VOLUME(left, &vl);
  EXPECT_FLOAT_EQ(vr, 24.0f);
  EXPECT_FLOAT_EQ(vl, 24.0f);
  // About z with the radius |y| at P = (5, -2, 3), ds = 1: z r = 6, r = 2.
  const float p[6] = {5, -2, 3, 1, 0, 0};
  CRV_INTEGRAND_REV_CENTROID_ZY(p, nullptr, &sample, v);
  EXPECT_FLOAT_EQ(v[0], 6.0f);
  EXPECT_FLOAT_EQ(v[1], 2.0f);
  // About x with the distance from the axis, r = sqrt(13): r^3 and 2 r x^2 + r^3.
  const float r = std::sqrt(13.0f);
  CRV_INTEGRAND_REV_INERTIA_X(p, nullptr, &sample, v);
  EXPECT_NEAR(v[0], r * r * r, 1e-4);
  EXPECT_NEAR(v[1], 2 * r * 25 + r * r * r, 1e-3);
}

// Every named revolved member is what the selectors give for its pair of
// axis (1 x, 2 y, 3 z) and radius coordinate (0: the distance from the axis).
TEST(IntegKernels, RevolvedMembersByAxisAndRadius) {
  struct Curve {
    int k, j;
    SgmCurveIntegrand centroid, inertia;
  };
  const Curve curves[] = {{3, 2, CRV_INTEGRAND_REV_CENTROID_ZY, CRV_INTEGRAND_REV_INERTIA_ZY},
                          {3, 1, CRV_INTEGRAND_REV_CENTROID_ZX, CRV_INTEGRAND_REV_INERTIA_ZX},
                          {2, 3, CRV_INTEGRAND_REV_CENTROID_YZ, CRV_INTEGRAND_REV_INERTIA_YZ},
                          {2, 1, CRV_INTEGRAND_REV_CENTROID_YX, CRV_INTEGRAND_REV_INERTIA_YX},
                          {1, 3, CRV_INTEGRAND_REV_CENTROID_XZ, CRV_INTEGRAND_REV_INERTIA_XZ},
                          {1, 2, CRV_INTEGRAND_REV_CENTROID_XY, CRV_INTEGRAND_REV_INERTIA_XY},
                          {3, 0, nullptr, CRV_INTEGRAND_REV_INERTIA_Z},
                          {2, 0, nullptr, CRV_INTEGRAND_REV_INERTIA_Y},
                          {1, 0, nullptr, CRV_INTEGRAND_REV_INERTIA_X}};
  for (const Curve& c : curves) {
    EXPECT_EQ(SgmCurveRevolvedCentroidIntegrand(c.k, c.j), c.centroid) << c.k << c.j;
    EXPECT_EQ(SgmCurveRevolvedInertiaIntegrand(c.k, c.j), c.inertia) << c.k << c.j;
  }
  struct Surface {
    int k, j;
    SgmSampleIntegrand centroid, inertia;
  };
  const Surface surfaces[] = {{3, 2, SRF_INTEGRAND_REV_CENTROID_ZY, SRF_INTEGRAND_REV_INERTIA_ZY},
                              {3, 1, SRF_INTEGRAND_REV_CENTROID_ZX, SRF_INTEGRAND_REV_INERTIA_ZX},
                              {2, 3, SRF_INTEGRAND_REV_CENTROID_YZ, SRF_INTEGRAND_REV_INERTIA_YZ},
                              {2, 1, SRF_INTEGRAND_REV_CENTROID_YX, SRF_INTEGRAND_REV_INERTIA_YX},
                              {1, 3, SRF_INTEGRAND_REV_CENTROID_XZ, SRF_INTEGRAND_REV_INERTIA_XZ},
                              {1, 2, SRF_INTEGRAND_REV_CENTROID_XY, SRF_INTEGRAND_REV_INERTIA_XY},
                              {3, 0, nullptr, SRF_INTEGRAND_REV_INERTIA_Z},
                              {2, 0, nullptr, SRF_INTEGRAND_REV_INERTIA_Y},
                              {1, 0, nullptr, SRF_INTEGRAND_REV_INERTIA_X}};
  for (const Surface& c : surfaces) {
    EXPECT_EQ(SgmSurfaceRevolvedCentroidIntegrand(c.k, c.j), c.centroid) << c.k << c.j;
    EXPECT_EQ(SgmSurfaceRevolvedInertiaIntegrand(c.k, c.j), c.inertia) << c.k << c.j;
  }
  for (const auto& [k, j] : {std::pair{0, 1}, {4, 1}, {2, 2}, {1, 4}, {3, -1}}) {
    EXPECT_EQ(SgmCurveRevolvedCentroidIntegrand(k, j), nullptr);
    EXPECT_EQ(SgmCurveRevolvedInertiaIntegrand(k, j), nullptr);
  }
  // The surface member about y with the radius |z| at P = (1, 2, -3) on a
  // unit area element: y r = 6, r = 3.
  const float s[12] = {1, 2, -3, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  float v[2] = {};
  SRF_INTEGRAND_REV_CENTROID_YZ(s, v);
  EXPECT_FLOAT_EQ(v[0], 6.0f);
  EXPECT_FLOAT_EQ(v[1], 3.0f);
}

}  // namespace
}  // namespace sgminteg_kernels_test
