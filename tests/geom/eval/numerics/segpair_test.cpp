// Closest points of two segment records against closed forms and against
// the curve/curve extrema of Open CASCADE on the same Bezier curves.
#include "geom/eval/numerics/segpair.h"

#include <gtest/gtest.h>

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <array>
#include <cmath>

namespace {

using Seg = std::array<float, 12>;

// Hermite segment from end points and end tangents.
Seg hermite(const float* p0, const float* p1, const float* t0, const float* t1) {
  Seg s{};
  for (int c = 0; c < 3; ++c) {
    s[4 * c] = p0[c];
    s[4 * c + 1] = p1[c];
    s[4 * c + 2] = t0[c];
    s[4 * c + 3] = t1[c];
  }
  return s;
}

Seg straight(const float* p0, const float* p1) {
  const float d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  return hermite(p0, p1, d, d);
}

Handle(Geom_BezierCurve) bezier(const Seg& s) {
  TColgp_Array1OfPnt poles(1, 4);
  double b[3][4];
  for (int c = 0; c < 3; ++c) {
    b[c][0] = s[4 * c];
    b[c][1] = s[4 * c] + s[4 * c + 2] / 3.0;
    b[c][2] = s[4 * c + 1] - s[4 * c + 3] / 3.0;
    b[c][3] = s[4 * c + 1];
  }
  for (int i = 0; i < 4; ++i) poles.SetValue(i + 1, gp_Pnt(b[0][i], b[1][i], b[2][i]));
  return new Geom_BezierCurve(poles);
}

// Samples, then descent with Newton: the distance and parameters.
void closest(const Seg& a, const Seg& b, float* dist, float* s, float* t, float* pa, float* pb) {
  SEGMENT_PAIR_CLOSEST_SAMPLES(a.data(), b.data(), dist, s, t, pa, pb);
  float d2 = *dist * *dist;
  const int n = 20;
  SEGMENT_PAIR_CLOSEST_POINTS(a.data(), b.data(), &d2, s, t, pa, pb, &n);
  *dist = d2;
}

TEST(SegmentPair, CrossingAndSkewLines) {
  const float a0[3] = {-1, 0, 0}, a1[3] = {1, 0, 0}, b0[3] = {0, -1, 0}, b1[3] = {0, 1, 0};
  const float c0[3] = {0.3f, -1, 1}, c1[3] = {0.3f, 1, 1};
  float dist = 0, s = 0, t = 0, pa[3], pb[3];
  closest(straight(a0, a1), straight(b0, b1), &dist, &s, &t, pa, pb);
  EXPECT_NEAR(dist, 0.0f, 1e-4);
  EXPECT_NEAR(s, 0.5f, 1e-4);
  EXPECT_NEAR(t, 0.5f, 1e-4);
  // Skew lines one apart: s at x = 0.3, t at the middle.
  closest(straight(a0, a1), straight(c0, c1), &dist, &s, &t, pa, pb);
  EXPECT_NEAR(dist, 1.0f, 1e-5);
  EXPECT_NEAR(s, 0.65f, 1e-4);
  EXPECT_NEAR(t, 0.5f, 1e-4);
  EXPECT_NEAR(pa[0], 0.3f, 1e-4);
  EXPECT_NEAR(pb[2], 1.0f, 1e-6);
}

TEST(SegmentPair, CurvedSegmentsMatchOpenCascade) {
  struct Case {
    float a0[3], a1[3], at0[3], at1[3], b0[3], b1[3], bt0[3], bt1[3];
  };
  const Case cases[] = {
      {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {2, -2, 0}, {0.2f, 2, 0.5f}, {1.8f, 1.5f, 0.2f}, {1, -3, 0}, {1, 2, 0}},
      {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0.5f}, {0, 0, 1}, {-1, 0, 0}},
      {{-1, 0.2f, 0}, {1, -0.1f, 0.3f}, {2, 1, 0}, {2, -1, 0}, {0, -1, 0.8f}, {0.1f, 1, 0.7f}, {0.5f, 2, 0}, {0, 2, 0}},
  };
  for (const Case& k : cases) {
    const Seg a = hermite(k.a0, k.a1, k.at0, k.at1), b = hermite(k.b0, k.b1, k.bt0, k.bt1);
    float dist = 0, s = 0, t = 0, pa[3], pb[3];
    closest(a, b, &dist, &s, &t, pa, pb);
    GeomAPI_ExtremaCurveCurve ext(bezier(a), bezier(b), 0.0, 1.0, 0.0, 1.0);
    ASSERT_GT(ext.NbExtrema(), 0);
    double u1 = 0, u2 = 0;
    ext.LowerDistanceParameters(u1, u2);
    EXPECT_NEAR(dist, ext.LowerDistance(), 1e-5);
    EXPECT_NEAR(s, u1, 2e-3);
    EXPECT_NEAR(t, u2, 2e-3);
    const double gap = std::hypot(pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]);
    EXPECT_NEAR(gap, dist, 1e-5);
  }
}

TEST(SegmentPair, NewtonKeepsTheSquaredDistance) {
  const float a0[3] = {-1, 0, 0}, a1[3] = {1, 0, 0}, c0[3] = {0.3f, -1, 1}, c1[3] = {0.3f, 1, 1};
  const Seg a = straight(a0, a1), c = straight(c0, c1);
  float d2 = 100.0f, s = 0.2f, t = 0.9f, pa[3], pb[3];
  const int n = 10;
  SEGMENT_PAIR_CLOSEST_NEWTON(a.data(), c.data(), &d2, &s, &t, pa, pb, &n);
  EXPECT_NEAR(d2, 1.0f, 1e-5);
  EXPECT_NEAR(s, 0.65f, 1e-5);
  EXPECT_NEAR(t, 0.5f, 1e-5);
}

}  // namespace
