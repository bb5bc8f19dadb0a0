// Nearest parameters of curves in double precision against closed forms on
// lines and circular arcs, with the end and closed-curve rules.
#include "geom/eval/geocrvnear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geocurve.h"
#include "tests/geom/geomtestblobs.h"

namespace sgmcrvnear_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Arc of radius r about (x0, y0) in the plane z, angles [a0, a1].
std::vector<int32_t> arc(double x0, double y0, double z, double r, double a0, double a1) {
  std::vector<int32_t> d;
  geomtest::append(d, {z, x0, y0, r, a0, a1});
  return geomtest::curveBlob(SGM_CURVE_FORM_ARC, d);
}

TEST(CurveNearestDbl, ArcsAgainstTheirAngles) {
  // Angles as stored (single precision).
  const double full = geomtest::fl(2 * kPi), half = geomtest::fl(kPi);
  const std::vector<int32_t> circle = arc(1, -2, 0.5, 3, 0, full);
  const std::vector<int32_t> upper = arc(1, -2, 0.5, 3, 0, half);
  struct Case {
    const std::vector<int32_t>* curve;
    double angle, radius, z;  // the point, about the centre
    double t;                 // expected parameter
  };
  const Case cases[] = {
      {&circle, 1.0, 4.0, 1.5, 1.0 / full},
      {&circle, 5.5, 2.0, -0.5, 5.5 / full},
      {&circle, 0.3333, 3.5, 0.5, 0.3333 / full},
      // Just before the seam: the end sample is taken over the start and
      // the minimum is looked for in the last step.
      {&circle, -0.02, 3.2, 0.5, (2 * kPi - 0.02) / full},
      {&circle, 0.02, 3.2, 0.5, 0.02 / full},
      // Nearer the seam than both probes inside the end (0.005 and 0.001 of
      // the range): still the nearest point, not the end.
      {&circle, -0.003, 3.2, 0.5, (2 * kPi - 0.003) / full},
      {&circle, 0.002, 3.2, 0.5, 0.002 / full},
      // Beyond the ends of a half circle: the ends exactly.
      {&upper, -0.5, 3.5, 0.5, 0.0},
      {&upper, half + 0.5, 2.5, 0.5, 1.0},
      {&upper, 0.004, 3.0, 0.9, 0.004 / half},
  };
  for (const Case& c : cases) {
    const double p[3] = {1 + c.radius * std::cos(c.angle), -2 + c.radius * std::sin(c.angle), c.z};
    double t = -1, out[3];
    EXPECT_EQ(CrvNearestParamDbl(p, c.curve->data(), &t, out), 0);
    EXPECT_NEAR(t, c.t, 1e-8) << c.angle;
    const double a = t * ((c.curve == &circle) ? full : half);
    EXPECT_NEAR(out[0], 1 + 3 * std::cos(a), 1e-7);
    EXPECT_NEAR(out[1], -2 + 3 * std::sin(a), 1e-7);
    EXPECT_NEAR(out[2], 0.5, 1e-12);
  }
}

TEST(CurveNearestDbl, LinesInsideBeyondAndFarAway) {
  const float a[3] = {1, 2, 3}, b[3] = {4, -2, 3.5f};
  const std::vector<int32_t> line = geomtest::lineBlob(a, b);
  double ab[3], aa = 0;
  for (int c = 0; c < 3; ++c) ab[c] = b[c] - a[c], aa += ab[c] * ab[c];
  for (double s : {0.123456, 0.5, 0.987, -0.3, 1.4}) {
    // A point off the line at parameter s.
    const double p[3] = {a[0] + s * ab[0] + 0.8, a[1] + s * ab[1] + 0.6, a[2] + s * ab[2]};
    double ap = 0;
    for (int c = 0; c < 3; ++c) ap += (p[c] - a[c]) * ab[c];
    const double want = std::clamp(ap / aa, 0.0, 1.0);
    double t = -1, out[3];
    CrvNearestParamDbl(p, line.data(), &t, out);
    EXPECT_NEAR(t, want, 1e-9) << s;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], a[c] + want * ab[c], 1e-8);
  }
  // Every sample beyond 1e10 in squared distance: no sample is chosen and
  // the search runs over (-0.02, 0), ending at its upper end.
  const double far[3] = {2, 2e5, 3};
  double t = -1, out[3];
  CrvNearestParamDbl(far, line.data(), &t, out);
  EXPECT_LE(t, 0.0);
  EXPECT_GE(t, -0.02);
  double fMin;
  int status = -1;
  CrvNearestParamBrentDbl(far, line.data(), -0.02, -0.01, 0.0, CrvNearestParamDistDbl, 1e-9, &t, &fMin, &status);
  EXPECT_EQ(status, 0);
}

TEST(CurveNearestDbl, ACurveThatGivesNoPointIsReported) {
  // A piecewise cubic of no segments: every evaluation fails.
  const std::vector<int32_t> empty = geomtest::curveBlob(SGM_CURVE_FORM_HERMITE, {0, 0, 0, 0});
  const double p[3] = {1, 2, 3};
  double t = -1, out[3];
  EXPECT_NE(CrvNearestParamDbl(p, empty.data(), &t, out), 0);
}

// f(t) = (t - 0.37)^2 + offset, read from the point's first coordinate.
void parabola(double t, const double* point, const int32_t*, double* f, double* df) {
  *f = (t - 0.37) * (t - 0.37) + point[0];
  *df = 2 * (t - 0.37);
}
// Constant f with the sign of the slope from point[1].
void flat(double, const double* point, const int32_t*, double* f, double* df) {
  *f = point[0];
  *df = point[1];
}

TEST(CurveNearestDbl, SamplingAndBrentOnKnownFunctions) {
  double f[11], df[11], t = -1, fMin = -1;
  int best = -1, status = -1;
  const double p[3] = {0.25, 0, 0};
  CrvNearestParamSampleDbl(p, nullptr, 0, 1, parabola, 11, f, df, &best);
  EXPECT_EQ(best, 5);  // t = 0.4
  EXPECT_DOUBLE_EQ(f[4], 0.03 * 0.03 + 0.25);
  CrvNearestParamBrentDbl(p, nullptr, 0.3, 0.4, 0.5, parabola, 1e-9, &t, &fMin, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(t, 0.37, 1e-8);
  EXPECT_NEAR(fMin, 0.25, 1e-15);
  // Equal values: the first sample, unless the closed-curve rule moves it.
  const double rising[3] = {2, 1, 0}, falling[3] = {2, -1, 0}, level[3] = {2, 0, 0};
  CrvNearestParamSampleDbl(rising, nullptr, 0, 1, flat, 11, f, df, &best);
  EXPECT_EQ(best, 11);
  CrvNearestParamSampleDbl(falling, nullptr, 0, 1, flat, 11, f, df, &best);
  EXPECT_EQ(best, 1);
  CrvNearestParamSampleDbl(level, nullptr, 0, 1, flat, 11, f, df, &best);
  EXPECT_EQ(best, 1);
  // Nothing below 1e10, and no samples at all.
  const double huge[3] = {2e10, 0, 0};
  CrvNearestParamSampleDbl(huge, nullptr, 0, 1, flat, 11, f, df, &best);
  EXPECT_EQ(best, 0);
  CrvNearestParamSampleDbl(level, nullptr, 0, 1, flat, 0, f, df, &best);
  EXPECT_EQ(best, 0);
}

}  // namespace
}  // namespace sgmcrvnear_test
