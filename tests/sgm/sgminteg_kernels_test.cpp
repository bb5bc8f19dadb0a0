// Integration kernels added beside the plain rules: one solid cell, the
// field-weighted curve and surface rules, and the break-point capacity of
// curves, against values worked by hand.
#include <gtest/gtest.h>

#include <cmath>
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
}

}  // namespace
}  // namespace sgminteg_kernels_test
