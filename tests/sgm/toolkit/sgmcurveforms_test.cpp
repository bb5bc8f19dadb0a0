// Curves on surfaces built as form-110 blobs and evaluated against closed
// forms on a cylinder; curves replaced by one cubic checked against their
// control points and chords.
#include "sgm/toolkit/sgmcurveforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h57_curveforms_test {

using namespace tktest;

std::vector<double> at(const std::vector<int32_t>& blob, double t) {
  double r[48];
  int st = -1;
  CrvevlDbl(blob.data(), t, 0, r, &st);
  EXPECT_EQ(st, 0);
  return {r[0], r[1], r[2]};
}

TEST(SgmCurveForms, IsoCurveOnACylinder) {
  const std::vector<int32_t> cyl = cylinder(2, 3);
  std::vector<int32_t> blob(cyl.size() + 40, 0);
  const int a = 2, word2 = 7, noMatrix = 0;
  const float b = 0.5f;
  CURVE_FIT_SEGMENTS_B(&a, &b, cyl.data(), &word2, &noMatrix, nullptr, blob.data());
  EXPECT_EQ(blob[0], 110);
  EXPECT_EQ(blob[2], 7);
  EXPECT_EQ(blob[22], 6);  // the surface from word 26
  EXPECT_EQ(blob[26], cyl[0]);
  EXPECT_EQ(blob[1], 26 + cyl[1]);
  blob.resize(static_cast<std::size_t>(blob[1]));
  // v held at 0.5, u running: the circle of radius 2 at height 1.5.
  const std::vector<double> p = at(blob, 0.25);
  EXPECT_NEAR(p[0], 0.0, 1e-6);
  EXPECT_NEAR(p[1], 2.0, 1e-6);
  EXPECT_NEAR(p[2], 1.5, 1e-6);
}

TEST(SgmCurveForms, SegmentCurveOnACylinderBreaksByTangentLength) {
  const std::vector<int32_t> cyl = cylinder(2, 3);
  // u from 0 to 0.25 (tangent lengths 0.5 + 0.5) then to 1 (1.5 + 1.5), v
  // at 0.5 throughout: break values 0, 0.25, 1.
  const float segs[16] = {0, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0.25f, 1, 1.5f, 1.5f, 0.5f, 0.5f, 0, 0};
  std::vector<int32_t> blob(cyl.size() + 60, 0);
  const int n = 2, dim = 2, word2 = 0, noMatrix = 0;
  CURVE_FIT_SEGMENTS_A(&n, &dim, segs, cyl.data(), &word2, &noMatrix, nullptr, blob.data());
  EXPECT_EQ(blob[21], 2);
  EXPECT_EQ(blob[23], 2);
  EXPECT_FLOAT_EQ(GeomBlobReal(blob.data(), 24), 0.0f);
  EXPECT_FLOAT_EQ(GeomBlobReal(blob.data(), 25), 0.25f);
  EXPECT_FLOAT_EQ(GeomBlobReal(blob.data(), 26), 1.0f);
  const int surfaceAt = 22 + blob[22] - 2;
  EXPECT_EQ(surfaceAt % 2, 0);
  EXPECT_GE(surfaceAt, 22 + 9 * 2 + 3);
  blob.resize(static_cast<std::size_t>(blob[1]));
  // At the break the curve is at u = 0.25: angle pi / 2.
  const std::vector<double> p = at(blob, 0.25);
  EXPECT_NEAR(p[0], 0.0, 1e-5);
  EXPECT_NEAR(p[1], 2.0, 1e-5);
  EXPECT_NEAR(p[2], 1.5, 1e-5);
  // All tangents zero: equal breaks.
  const float flat[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const int one = 1;
  CURVE_FIT_SEGMENTS_A(&one, &dim, flat, cyl.data(), &word2, &noMatrix, nullptr, blob.data());
  EXPECT_FLOAT_EQ(GeomBlobReal(blob.data(), 25), 1.0f);
}

TEST(SgmCurveForms, CurvesAsOneCubic) {
  float bz[12], dev = -1;
  // A line: inner control values at a third and two thirds of the chord.
  EXPECT_EQ(CurveToCubicForm(line(0, 0, 0, 3, 6, 9).data(), bz, &dev), 0);
  const float want[3][4] = {{0, 1, 2, 3}, {0, 2, 4, 6}, {0, 3, 6, 9}};
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(bz[4 * c + k], want[c][k], 1e-5) << c << k;
  // A cubic Bezier curve gives its own control points back.
  const double p[4][3] = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {4, 0, 0}};
  EXPECT_EQ(CurveToCubicForm(bezier(p).data(), bz, &dev), 0);
  EXPECT_EQ(dev, 0.0f);
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(bz[4 * c + k], p[k][c], 1e-5) << c << k;
  // A quarter circle of radius 1: the cubic keeps the ends and the end
  // directions, and stays near the circle.
  const float tol = 0.005f;
  float h[12];
  int status = -1;
  CURVE_TO_HERMITE_FORM(arc(1, 0, kPi / 2).data(), &tol, h, &dev, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(h[0], 1, 1e-5);
  EXPECT_NEAR(h[5], 1, 1e-5);
  EXPECT_NEAR(h[2], 0, 1e-5);  // x tangent at the start
  EXPECT_NEAR(h[7], 0, 1e-5);  // y tangent at the end
  EXPECT_LE(dev, 0.005);
  for (int i = 0; i <= 10; ++i) {
    const double t = i / 10.0, t2 = t * t, t3 = t2 * t;
    const double w[4] = {2 * t3 - 3 * t2 + 1, -2 * t3 + 3 * t2, t3 - 2 * t2 + t, t3 - t2};
    double x = 0, y = 0;
    for (int k = 0; k < 4; ++k) x += w[k] * h[k], y += w[k] * h[4 + k];
    EXPECT_NEAR(std::hypot(x, y), 1.0, 0.005) << t;
  }
}

}  // namespace h57_curveforms_test
