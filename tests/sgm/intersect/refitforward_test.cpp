// The face refit's forwarders: a piecewise cubic through points of a circle
// passes through them and stays near the circle; a four-sided surface built
// on the plane over [0, 4]^2 from the rectangle [0.25, 0.75] x [0.5, 1] of
// its parameters covers [1, 3] x [2, 4] and keeps the area it was given.
#include "sgm/intersect/refitforward.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/pwcfit.h"
#include "ixfixtures.h"

TEST(RefitForward, PiecewiseCubicThroughCirclePoints) {
  // Eleven points on a quarter of the unit circle about z.
  const int n = 11, mode = 1, origin = 52054;
  std::vector<float> points;
  for (int i = 0; i < n; ++i) {
    const double a = M_PI / 2 * i / (n - 1);
    points.insert(points.end(), {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.5f});
  }
  std::vector<float> scratch(PwcFitScratchWords(n));
  std::vector<int32_t> blob(PwcFitBlobWords(n) + 8, 0);
  std::vector<int> flags(n, 0);
  std::vector<float> tangents(3 * n, 0.0f);
  const float tol = 0.001f;
  int status = -1;
  PWC_FIT_POINTS_FORWARD(points.data(), &n, &mode, blob.data(), scratch.data(), reinterpret_cast<int*>(scratch.data()),
                         &status, &tol, flags.data(), tangents.data(), &origin);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(blob[0], 101);
  EXPECT_EQ(blob[2], origin);
  double worst = 0;
  for (int i = 0; i <= 200; ++i) {
    float r[12] = {};
    int st = 1;
    SgmCurveEvaluate(blob.data(), i / 200.0f, 0, r, &st);
    ASSERT_EQ(st, 0);
    worst = std::max(worst, std::fabs(std::hypot(r[0], r[1]) - 1.0));
    EXPECT_NEAR(r[2], 0.5, 1e-6);
  }
  EXPECT_LT(worst, 5e-3);
  // Its ends are the first and the last point.
  float a[12] = {}, b[12] = {};
  int s1 = 1, s2 = 1;
  SgmCurveEvaluate(blob.data(), 0.0f, 0, a, &s1);
  SgmCurveEvaluate(blob.data(), 1.0f, 0, b, &s2);
  EXPECT_NEAR(a[0], 1.0, 1e-5);
  EXPECT_NEAR(a[1], 0.0, 1e-5);
  EXPECT_NEAR(b[0], 0.0, 1e-5);
  EXPECT_NEAR(b[1], 1.0, 1e-5);
}

TEST(RefitForward, FourSidedSurfaceKeepsTheGivenArea) {
  const std::vector<int32_t> plane = ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  std::vector<float> segs;
  ixtest::trimLine(segs, 0.25f, 0.5f, 0.75f, 0.5f), ixtest::trimLine(segs, 0.75f, 0.5f, 0.75f, 1.0f);
  ixtest::trimLine(segs, 0.75f, 1.0f, 0.25f, 1.0f), ixtest::trimLine(segs, 0.25f, 1.0f, 0.25f, 0.5f);
  for (size_t i = 0; i < segs.size(); i += 12) {
    segs[i + 8] = std::fmin(segs[i], segs[i + 1]), segs[i + 9] = std::fmax(segs[i], segs[i + 1]);
    segs[i + 10] = std::fmin(segs[i + 4], segs[i + 5]), segs[i + 11] = std::fmax(segs[i + 4], segs[i + 5]);
  }
  const int four = 4, counts[4] = {1, 1, 1, 1}, origin = 52054, noTransform = 0;
  const float area = 4.0f;
  std::vector<int32_t> out(600, 0);
  int status = -1;
  SURFACE_BUILD_FORWARD(&four, plane.data(), counts, segs.data(), &origin, &noTransform, nullptr, &area, out.data(),
                        &status);
  ASSERT_EQ(status, 0);
  float cached;
  std::memcpy(&cached, &out[26], 4);
  EXPECT_FLOAT_EQ(cached, 4.0f);
  // Its corners: (1, 2) and (3, 4) of the plane.
  const double corners[2][4] = {{0, 0, 1, 2}, {1, 1, 3, 4}};
  for (const auto& c : corners) {
    double r[SGM_SURFACE_RESULT_DOUBLES] = {};
    int st = 1;
    SrfevlDbl(out.data(), c[0], c[1], 0, r, &st);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(r[0], c[2], 1e-5);
    EXPECT_NEAR(r[1], c[3], 1e-5);
  }
  // Three sides are refused.
  const int three = 3;
  SURFACE_BUILD_FORWARD(&three, plane.data(), counts, segs.data(), &origin, &noTransform, nullptr, &area, out.data(),
                        &status);
  EXPECT_NE(status, 0);
}
