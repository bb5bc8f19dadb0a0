// The smart refit's curve conversion: an arc and a line refitted as
// piecewise cubics stay on the circle and the line within the tolerance,
// the tolerance is clamped, piecewise cubics come back unchanged and the
// shared buffer lives until the next call.
#include "sgm/intersect/curverefit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geocurve.h"
#include "tests/geom/geomtestblobs.h"

namespace {

std::vector<int32_t> crfCopy(const int32_t* b) { return std::vector<int32_t>(b, b + b[1]); }

// Largest distance from the circle of radius r about z (at height z0) of
// the blob's points at n parameters, and the end points.
double crfCircleDeviation(const int32_t* blob, double r, double z0, float* first, float* last) {
  double worst = 0;
  const int n = 400;
  for (int i = 0; i <= n; ++i) {
    float p[12] = {};
    int status = 1;
    SgmCurveEvaluate(blob, static_cast<float>(i) / n, 0, p, &status);
    EXPECT_EQ(status, 0);
    worst = std::max(worst, std::fabs(std::hypot(p[0], p[1]) - r));
    worst = std::max(worst, std::fabs(p[2] - z0));
    if (i == 0) std::copy(p, p + 3, first);
    if (i == n) std::copy(p, p + 3, last);
  }
  return worst;
}

}  // namespace

TEST(CurveRefit, ArcRefitStaysOnTheCircle) {
  const std::vector<int32_t> arc = geomtest::arcAboutZBlob(1.5, 2.0, 0.2, 2.4);
  for (double tol : {1e-3, 1e-2}) {
    const int32_t* out = nullptr;
    ASSERT_EQ(RefitCurveBlobToPwc(0, arc.data(), tol, &out), REFIT_CURVE_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], 101);
    EXPECT_EQ(RefitCurveBufferWords(), out[1]);
    float a[3], b[3];
    EXPECT_LT(crfCircleDeviation(out, 2.0, 1.5, a, b), 2 * tol) << tol;
    EXPECT_NEAR(a[0], 2 * std::cos(0.2), 1e-5);
    EXPECT_NEAR(a[1], 2 * std::sin(0.2), 1e-5);
    EXPECT_NEAR(b[0], 2 * std::cos(2.4), 1e-5);
    EXPECT_NEAR(b[1], 2 * std::sin(2.4), 1e-5);
  }
}

TEST(CurveRefit, ToleranceIsClampedToItsRange) {
  const std::vector<int32_t> arc = geomtest::arcAboutZBlob(0.0, 3.0, 0.0, 3.0);
  struct Case {
    double given, clamped;
  };
  const Case cases[] = {{0.0, 1e-5}, {-1.0, 1e-5}, {5.0, 0.1}, {std::nan(""), 1e-5}};
  for (const Case& c : cases) {
    const int32_t* out = nullptr;
    ASSERT_EQ(RefitCurveBlobToPwc(0, arc.data(), c.clamped, &out), REFIT_CURVE_OK);
    const std::vector<int32_t> want = crfCopy(out);
    ASSERT_EQ(RefitCurveBlobToPwc(0, arc.data(), c.given, &out), REFIT_CURVE_OK);
    EXPECT_EQ(crfCopy(out), want) << c.given;
  }
  // The coarse fit is the smaller one.
  const int32_t* out = nullptr;
  ASSERT_EQ(RefitCurveBlobToPwc(0, arc.data(), 5.0, &out), REFIT_CURVE_OK);
  const int coarse = out[1];
  ASSERT_EQ(RefitCurveBlobToPwc(0, arc.data(), 0.0, &out), REFIT_CURVE_OK);
  EXPECT_LT(coarse, out[1]);
}

TEST(CurveRefit, PiecewiseCubicsComeBackUnchangedAndModeOneFrees) {
  const std::vector<int32_t> arc = geomtest::arcAboutZBlob(0.0, 1.0, 0.0, 1.0);
  const int32_t* out = nullptr;
  ASSERT_EQ(RefitCurveBlobToPwc(0, arc.data(), 1e-3, &out), REFIT_CURVE_OK);
  const std::vector<int32_t> pwc = crfCopy(out);
  for (double tol : {0.0, 1e-4, 7.0}) {
    ASSERT_EQ(RefitCurveBlobToPwc(0, pwc.data(), tol, &out), REFIT_CURVE_OK);
    EXPECT_EQ(crfCopy(out), pwc);
  }
  EXPECT_EQ(RefitCurveBlobToPwc(1, nullptr, 0.0, nullptr), REFIT_CURVE_OK);
  EXPECT_EQ(RefitCurveBufferWords(), 0);
}

TEST(CurveRefit, LineRefitsAndAPointFails) {
  const float a[3] = {1, 2, 3}, b[3] = {4, 6, 3};
  const std::vector<int32_t> line = geomtest::lineBlob(a, b);
  const int32_t* out = nullptr;
  ASSERT_EQ(RefitCurveBlobToPwc(0, line.data(), 1e-4, &out), REFIT_CURVE_OK);
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
    float p[12] = {};
    int status = 1;
    SgmCurveEvaluate(out, t, 0, p, &status);
    ASSERT_EQ(status, 0);
    // On the line: the cross product with the direction vanishes.
    const float dx = p[0] - 1, dy = p[1] - 2;
    EXPECT_NEAR(dx * 4 - dy * 3, 0.0f, 1e-4f);
    EXPECT_NEAR(p[2], 3.0f, 1e-5f);
  }
  const std::vector<int32_t> point = geomtest::lineBlob(a, a);
  const int32_t* kept = out;
  EXPECT_EQ(RefitCurveBlobToPwc(0, point.data(), 1e-4, &out), REFIT_CURVE_TOO_FEW_SAMPLES);
  EXPECT_EQ(out, kept);
  EXPECT_EQ(RefitCurveBufferWords(), 0);
}

TEST(CurveRefit, AdaptersPassValues) {
  const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
  const std::vector<int32_t> line = geomtest::lineBlob(a, b);
  const float t = 0.25f;
  float p[12] = {}, q[12] = {};
  int s1 = 1, s2 = 1;
  SgmCurveEvaluateAdapter(line.data(), &t, 1, p, &s1);
  SgmCurveEvaluate(line.data(), t, 1, q, &s2);
  EXPECT_EQ(s1, 0);
  EXPECT_FLOAT_EQ(p[0], 0.5f);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(p[i], q[i]);
  float dev = -2;
  int rev = -1;
  const float tol = 1e-3f;
  std::vector<int32_t> copy = line;
  SgmCvcompAdapter(copy.data(), line.data(), &tol, &dev, &rev);
  EXPECT_NEAR(dev, 0.0f, 1e-5f);
  EXPECT_EQ(rev, 0);
}

TEST(CurveRefit, Form102AdapterPassesTheRangeByValue) {
  // A polyline of order 2 through (0,0,0), (1,0,0), (1,1,0): chord-length
  // knots put the corner at t = 0.5; the range ends -0.5 and 2, read
  // through their addresses, are clamped in the builder's copies.
  const float pts[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  std::vector<float> knots(5, 0.0f);
  std::vector<int32_t> blob(400, 0);
  const float start = -0.5f, end = 2.0f;
  int status = -1;
  Form102FromPointsAdapter(3, 2, 0, 1, 0, 3, pts, nullptr, knots.data(), 0, nullptr, &start, &end, 52054, 0,
                           blob.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(blob[0], 102);
  EXPECT_EQ(start, -0.5f);
  EXPECT_EQ(end, 2.0f);
  float r[12] = {};
  int st = 1;
  SgmCurveEvaluate(blob.data(), 0.75f, 0, r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(r[0], 1.0f, 1e-6f);
  EXPECT_NEAR(r[1], 0.5f, 1e-6f);
}
