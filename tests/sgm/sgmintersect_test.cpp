// Closest pairs of curves and curve-surface intersections.
#include "sgm/sgmintersect.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/eval/geocurvespline.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/sgmtestblobs.h"

namespace {

std::vector<int32_t> sgmIxLine(float x0, float y0, float z0, float x1, float y1, float z1) {
  const float a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
  return sgmtest::lineBlob(a, b);
}

TEST(SgmIntersectCurves, ClosestPairsOfTwoCurves) {
  const struct {
    std::vector<int32_t> c1, c2;
    float distance, t1, t2;
    float p1[3], p2[3];
  } cases[] = {
      // Crossing segments.
      {sgmIxLine(0, 0, 0, 2, 0, 0), sgmIxLine(1, -1, 0, 1, 1, 0), 0, 0.5f, 0.5f, {1, 0, 0}, {1, 0, 0}},
      // The same, swapped: parameters and points follow their curves.
      {sgmIxLine(1, -1, 0, 1, 3, 0), sgmIxLine(0, 0, 0, 2, 0, 0), 0, 0.25f, 0.5f, {1, 0, 0}, {1, 0, 0}},
      // Skew segments one unit apart, closest away from every start.
      {sgmIxLine(0, 0, 0, 2, 0, 0), sgmIxLine(0.6f, -1, 1, 0.6f, 3, 1), 1, 0.3f, 0.25f, {0.6f, 0, 0}, {0.6f, 0, 1}},
  };
  for (const auto& c : cases) {
    float distance = -1, t1 = -1, t2 = -1, p1[3], p2[3];
    EXPECT_EQ(SgmIntersectCurves(c.c1.data(), c.c2.data(), &distance, &t1, &t2, p1, p2), 0);
    EXPECT_NEAR(distance, c.distance, 1e-4f);
    EXPECT_NEAR(t1, c.t1, 1e-4f);
    EXPECT_NEAR(t2, c.t2, 1e-4f);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(p1[k], c.p1[k], 1e-4f);
      EXPECT_NEAR(p2[k], c.p2[k], 1e-4f);
    }
  }
  // Parallel segments: their separation.
  const std::vector<int32_t> a = sgmIxLine(0, 0, 0, 1, 0, 0), b = sgmIxLine(0, 1, 0, 1, 1, 0);
  float distance = -1, t1, t2, p1[3], p2[3];
  SgmIntersectCurves(a.data(), b.data(), &distance, &t1, &t2, p1, p2);
  EXPECT_NEAR(distance, 1.0f, 1e-5f);
}

TEST(SgmIntersectCurves, CurveMeetsSurfaceOrCurveWithinTheTolerance) {
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  const std::vector<int32_t> segment = sgmIxLine(0, 0, 0, 2, 0, 0);
  const struct {
    std::vector<int32_t> curve;
    const std::vector<int32_t>* second;
    int count;
    float t;
    float point[3];
  } cases[] = {
      {sgmIxLine(0.2f, 0.3f, -1, 0.6f, 0.7f, 1), &plane, 1, 0.5f, {0.4f, 0.5f, 0}},
      {sgmIxLine(0.2f, 0.3f, 1, 0.6f, 0.7f, 2), &plane, 0, 0, {}},  // above the plane
      {sgmIxLine(2, 2, -1, 2, 2, 1), &plane, 0, 0, {}},             // beyond the parameter square
      {sgmIxLine(1, -1, 0, 1, 3, 0), &segment, 1, 0.25f, {1, 0, 0}},
      {sgmIxLine(1, -1, 1, 1, 3, 1), &segment, 0, 0, {}},
  };
  for (const auto& c : cases) {
    int count = -1;
    float t = -7, point[3] = {-7, -7, -7};
    IntersectCurveCurveL1(c.curve.data(), c.second->data(), 0.005f, 1, &count, &t, point);
    EXPECT_EQ(count, c.count);
    if (c.count == 0) {
      EXPECT_EQ(t, -7.0f);
      continue;
    }
    EXPECT_NEAR(t, c.t, 1e-4f);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(point[k], c.point[k], 1e-4f);
  }
}

// A degree-1 zigzag of 40 segments across the plane crosses it at every
// segment's middle: each of its 40 crossings is found, where 21 samples
// spread over the curve sat on every other corner, all on one side.
TEST(SgmIntersectCurves, EverySpanOfAZigzagAcrossAPlaneGivesItsCrossing) {
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  const int n = 41;
  std::vector<int32_t> d = {n, 2, 3, 0, geomtest::word(0.0)};
  for (int i = 0; i < n; ++i) d.push_back(geomtest::word(static_cast<double>(i) / (n - 1)));
  d.push_back(geomtest::word(1.0));
  for (int i = 0; i < n; ++i)
    for (double x : {0.05 + 0.9 * i / (n - 1), 0.5, i % 2 == 0 ? 0.1 : -0.1}) d.push_back(geomtest::word(x));
  const std::vector<int32_t> zigzag = geomtest::curveBlob(SGM_CURVE_FORM_NURBS, d);
  int count = -1;
  float t = -7, point[3] = {-7, -7, -7};
  IntersectCurveCurveL1(zigzag.data(), plane.data(), 0.005f, 60, &count, &t, point);
  EXPECT_EQ(count, n - 1);
  EXPECT_NEAR(t, 0.5f / (n - 1), 1e-5f);
  EXPECT_NEAR(point[0], 0.05 + 0.45 / (n - 1), 1e-5);
  EXPECT_NEAR(point[1], 0.5, 1e-5);
  EXPECT_NEAR(point[2], 0.0, 1e-5);
}

}  // namespace
