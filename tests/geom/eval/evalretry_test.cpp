// Surface evaluation with perturbed parameters at degenerate points: the
// apex of a cone, the collapsed edge of a Coons patch and surfaces that stay
// degenerate, against hand-worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfretry.h"
#include "geom/eval/evalrefhooks.h"

namespace {

int32_t rtWord(double d) {
  const float f = static_cast<float>(d);
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

std::vector<int32_t> rtSurface(int32_t form, double a1, double b1, const std::vector<int32_t>& data,
                               double area = -1.0) {
  std::vector<int32_t> b(27, 0);
  b[0] = form;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = rtWord(1.0);
  b[19] = rtWord(a1), b[21] = rtWord(b1);
  b[26] = rtWord(area);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// A straight line curve blob from a to b.
std::vector<int32_t> rtLine(const double* a, const double* b) {
  std::vector<int32_t> w(21, 0);
  w[0] = SGM_CURVE_FORM_LINE;
  w[5] = SGM_CURVE_HEADER_LENGTH;
  w[18] = rtWord(0.0), w[19] = rtWord(1.0), w[20] = rtWord(-1.0);
  for (int c = 0; c < 3; ++c) w.push_back(rtWord(a[c]));
  for (int c = 0; c < 3; ++c) w.push_back(rtWord(b[c]));
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

// A Coons patch of straight boundaries between corners P00, P01, P11, P10.
std::vector<int32_t> rtCoons(const double p00[3], const double p01[3], const double p11[3], const double p10[3]) {
  const std::vector<int32_t> curves[4] = {rtLine(p00, p01), rtLine(p01, p11), rtLine(p10, p11), rtLine(p00, p10)};
  std::vector<int32_t> d(5);
  for (int k = 0; k < 4; ++k) {
    d[k] = static_cast<int32_t>(d.size()) + 1;
    d.insert(d.end(), curves[k].begin(), curves[k].end());
  }
  d[4] = static_cast<int32_t>(d.size()) + 1;
  for (const double* p : {p00, p01, p11, p10})
    for (int c = 0; c < 3; ++c) d.push_back(rtWord(p[c]));
  return rtSurface(SGM_SURFACE_FORM_COONS, 1, 1, d);
}

// The tolerance through the evaluators' table, the area through the retry's.
struct HookGuard {
  HookGuard(int (*tolerance)(float*), int (*area)(const int32_t*, float*)) {
    GeomEvalRefHooks r;
    r.geoTolerance = tolerance;
    GeomEvalSetRefHooks(r);
    SrfevlRetryHooks h;
    h.surfaceArea = area;
    SrfevlSetRetryHooks(h);
  }
  ~HookGuard() {
    GeomEvalSetRefHooks({});
    SrfevlSetRetryHooks({});
  }
};

float gRtArea = 10.0f;
int rtArea(const int32_t*, float* a) {
  *a = gRtArea;
  return 0;
}
int rtTolerance(float* t) {
  *t = 0.005f;
  return 0;
}

TEST(GeomEvalRetry, RegularPointsAreEvaluatedOnceAtClampedParameters) {
  const HookGuard guard(rtTolerance, rtArea);
  const double p00[3] = {0, 0, 0}, p01[3] = {0, 2, 0}, p11[3] = {3, 2, 1}, p10[3] = {3, 0, 0};
  const std::vector<int32_t> coons = rtCoons(p00, p01, p11, p10);
  double want[SGM_SURFACE_RESULT_DOUBLES], got[SGM_SURFACE_RESULT_DOUBLES];
  int st = -1;
  SrfevlDbl(coons.data(), 1.0, 0.4, 3, want, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(SrfevlDblRetry(coons.data(), 1.2, 0.4, 3, got), 0);
  for (int i = 0; i < SGM_SURFACE_RESULT_DOUBLES; ++i) EXPECT_EQ(got[i], want[i]) << i;
  // Order 0 at a degenerate point: the point, no retry.
  const double apex[3] = {0, 0, 0}, b[3] = {1, 1, 0}, c[3] = {-1, 1, 0};
  const std::vector<int32_t> tri = rtCoons(apex, c, b, apex);
  EXPECT_EQ(SrfevlDblRetryShim(tri.data(), 0.3, 0.0, 0, got), 0);
  EXPECT_EQ(got[0], 0.0);
  EXPECT_EQ(got[1], 0.0);
}

TEST(GeomEvalRetry, CollapsedCoonsEdgeGetsTheDerivativesOfTheMovedPoint) {
  // Boundaries u = 0: (0,0,0)-(-1,1,0); u = 1: (0,0,0)-(1,1,0); v = 1:
  // (-1,1,0)-(1,1,0); v = 0 collapsed into the origin. The patch is P = (v
  // (2u - 1), v, 0): Pu = (2 v, 0, 0), Pv = (2 u - 1, 1, 0), N = (0, 0, 2 v).
  const double apex[3] = {0, 0, 0}, p01[3] = {-1, 1, 0}, p11[3] = {1, 1, 0};
  const std::vector<int32_t> tri = rtCoons(apex, p01, p11, apex);
  for (const auto& [area, m] : std::vector<std::pair<float, double>>{{10.0f, 1e-4}, {0.02f, 0.005}, {5e-4f, 0.1}}) {
    gRtArea = area;
    const HookGuard guard(rtTolerance, rtArea);
    for (const double u : {0.0, 0.3, 0.75}) {
      double plain[SGM_SURFACE_RESULT_DOUBLES], r[SGM_SURFACE_RESULT_DOUBLES];
      int st = -1;
      SrfevlDbl(tri.data(), u, 0.0, 3, plain, &st);
      EXPECT_EQ(st, 2) << "the plain evaluation reports the vanished normal";
      for (double x : plain) EXPECT_TRUE(std::isfinite(x));
      ASSERT_EQ(SrfevlDblRetry(tri.data(), u, 0.0, 3, r), 0) << u;
      for (double x : r) ASSERT_TRUE(std::isfinite(x));
      const double u1 = u < 0.5 ? u + m : u - m, v1 = m;
      const double want[12] = {0, 0, 0, 0, 0, 2 * v1, 2 * v1, 0, 0, 2 * u1 - 1, 1, 0};
      for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(r[i], want[i], 1e-7) << "area " << area << " u " << u << " [" << i << "]";
    }
  }
  gRtArea = 10.0f;
}

TEST(GeomEvalRetry, ConeApexWithoutHooksUsesTheCachedAreaAndTheDefaultTolerance) {
  // Cone x = k t cos s, y = k t sin s, z = t with k = 0.5, s over 0..2 pi,
  // t over 0..4, cached area 2.5: step 4e-5 raised to 1e-4.
  const double pi = std::acos(-1.0), k = 0.5;
  const std::vector<int32_t> cone = rtSurface(SGM_SURFACE_FORM_CONE, 2 * pi, 4, {rtWord(k)}, 2.5);
  const double a = static_cast<float>(2 * pi);
  for (const double u : {0.1, 0.6}) {
    double r[SGM_SURFACE_RESULT_DOUBLES];
    ASSERT_EQ(SrfevlDblRetry(cone.data(), u, 0.0, 1, r), 0);
    const double m = 1e-4, s = a * (u < 0.5 ? u + m : u - m), t = 4 * m;
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 0.0);
    EXPECT_EQ(r[2], 0.0);
    const double su[3] = {-a * k * t * std::sin(s), a * k * t * std::cos(s), 0};
    const double sv[3] = {4 * k * std::cos(s), 4 * k * std::sin(s), 4};
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(r[6 + c], su[c], 1e-9) << c;
      EXPECT_NEAR(r[9 + c], sv[c], 1e-6) << c;
    }
  }
}

TEST(GeomEvalRetry, SurfacesThatStayDegenerateGetTheDifferenceQuotient) {
  const HookGuard guard(rtTolerance, rtArea);
  // P = (0, 3 v, 0) everywhere: Su vanishes; the second retry moves v by
  // 2m and the quotient (0, 3, 0) replaces Su.
  const double o[3] = {0, 0, 0}, top[3] = {0, 3, 0};
  const std::vector<int32_t> strip = rtCoons(o, top, top, o);
  double r[SGM_SURFACE_RESULT_DOUBLES];
  EXPECT_EQ(SrfevlDblRetry(strip.data(), 0.4, 0.7, 1, r), 0);
  EXPECT_NEAR(r[1], 2.1, 1e-6);
  EXPECT_NEAR(r[6], 0.0, 1e-12);
  EXPECT_NEAR(r[7], 3.0, 1e-5);
  EXPECT_NEAR(r[8], 0.0, 1e-12);
  // A patch collapsed into one point: the quotient vanishes, status 2.
  const std::vector<int32_t> dot = rtCoons(top, top, top, top);
  EXPECT_EQ(SrfevlDblRetry(dot.data(), 0.2, 0.9, 1, r), 2);
  EXPECT_EQ(r[1], 3.0);
  for (double x : r) EXPECT_TRUE(std::isfinite(x));
}

}  // namespace
