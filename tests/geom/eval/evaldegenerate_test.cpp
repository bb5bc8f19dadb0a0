// Degenerate points: the pole of a sphere and the collapsed edge of a
// B-spline surface give finite substitute normals along the limit normal of
// the nearby regular points, with status 0, and never NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"

namespace {

int32_t degWord(double d) {
  const float f = static_cast<float>(d);
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

std::vector<int32_t> degSurface(int32_t form, double a0, double a1, double b0, double b1,
                                const std::vector<int32_t>& data) {
  std::vector<int32_t> b(27, 0);
  b[0] = form;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = degWord(1.0);
  b[18] = degWord(a0), b[19] = degWord(a1), b[20] = degWord(b0), b[21] = degWord(b1);
  b[26] = degWord(-1.0);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

void degEval(const std::vector<int32_t>& blob, double u, double v, double* r, int* st) {
  *st = -1;
  SrfevlDbl(blob.data(), u, v, 3, r, st);
  for (int i = 0; i < SGM_SURFACE_RESULT_DOUBLES; ++i) ASSERT_TRUE(std::isfinite(r[i])) << i;
}

double degLength(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Cosine of the angle between a and b.
double degCos(const double* a, const double* b) {
  return (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (degLength(a) * degLength(b));
}

TEST(GeomEvalDegenerate, SpherePolesGiveTheAxisNormal) {
  const double pi = std::acos(-1.0);
  // Radius 2; u over the longitude 0..2 pi, v over the latitude -pi/2..pi/2.
  const std::vector<int32_t> sphere = degSurface(SGM_SURFACE_FORM_SPHERE, 0.0, 2 * pi, -pi / 2, pi / 2, {degWord(2.0)});
  for (const double v : {0.0, 1.0})
    for (const double u : {0.0, 0.3, 0.8}) {
      double r[SGM_SURFACE_RESULT_DOUBLES];
      int st;
      degEval(sphere, u, v, r, &st);
      EXPECT_EQ(st, 0);
      // The pole itself and the outward axis direction as normal.
      const double sign = v > 0.5 ? 1.0 : -1.0;
      EXPECT_NEAR(r[2], 2.0 * sign, 1e-6);
      EXPECT_NEAR(std::hypot(r[0], r[1]), 0.0, 1e-6);
      EXPECT_GT(r[5] * sign, 0.0);
      EXPECT_NEAR(std::hypot(r[3], r[4]), 0.0, 1e-9 * std::fabs(r[5]));
    }
}

TEST(GeomEvalDegenerate, CollapsedSplineEdgeGivesTheLimitNormal) {
  // A bicubic 4 x 4 net whose row v = 0 collapses into the apex (0, 0, 1).
  std::vector<int32_t> d = {4, 4, 4, 4, 0};
  for (int dir = 0; dir < 2; ++dir)
    for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) d.push_back(degWord(k));
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      const double x = j == 0 ? 0.0 : (i - 1.5) * j, y = j == 0 ? 0.0 : j, z = j == 0 ? 1.0 : 1.0 - 0.25 * j;
      for (double c : {x, y, z}) d.push_back(degWord(c));
    }
  const std::vector<int32_t> net = degSurface(SGM_SURFACE_FORM_BSPLINE, 0, 1, 0, 1, d);
  for (const double u : {0.0, 0.25, 0.5, 0.9}) {
    double r[SGM_SURFACE_RESULT_DOUBLES], near[SGM_SURFACE_RESULT_DOUBLES];
    int st, stNear;
    degEval(net, u, 0.0, r, &st);
    EXPECT_EQ(st, 0) << u;
    // The apex, and a substitute normal of length 0.0001.
    EXPECT_NEAR(r[0], 0.0, 1e-6);
    EXPECT_NEAR(r[1], 0.0, 1e-6);
    EXPECT_NEAR(r[2], 1.0, 1e-6);
    EXPECT_NEAR(degLength(r + 3), 1e-4, 1e-10) << u;
    // Along the normal of the regular points next to the edge.
    degEval(net, u, 1e-5, near, &stNear);
    ASSERT_EQ(stNear, 0);
    EXPECT_GT(degCos(r + 3, near + 3), 0.999) << u;
  }
}

}  // namespace
