// Relations of two planes against values worked by hand.
#include "geom/intersect/planeplane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Info {
  float angle = -1, distance = -1;
  int status = -1;
};

Info info(const float* p1, const float* n1, const float* p2, const float* n2, float tol) {
  Info i;
  GET_PLANE_PLANE_INFO(p1, n1, p2, n2, &tol, &i.angle, &i.distance, &i.status);
  return i;
}

TEST(GetPlanePlaneInfo, TableOfRelations) {
  struct Case {
    float p1[3], n1[3], p2[3], n2[3], tol;
    int status;
    float angle, distance;
  };
  const float s45 = std::sqrt(0.5f);
  const Case cases[] = {
      // Degenerate normal of plane 1: everything 0.
      {{0, 0, 0}, {0, 0, 0.0005f}, {0, 0, 1}, {0, 0, 1}, 0.001f, 2, 0, 0},
      // Degenerate normal of plane 2.
      {{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, 0.001f, 2, 0, 0},
      // A normal exactly as long as the tolerance is not degenerate.
      {{0, 0, 0}, {0, 0, 0.5f}, {1, 0, 0}, {1, 0, 0}, 0.5f, 0, 90, 0},
      // z = 0 and z = 5: parallel, distance along N1 (and exchanged).
      {{0, 0, 0}, {0, 0, 1}, {0, 0, 5}, {0, 0, 2}, 0.001f, 1, 0, 5},
      {{0, 0, 5}, {0, 0, 2}, {0, 0, 0}, {0, 0, 1}, 0.001f, 1, 0, -5},
      // Perpendicular and at 45 degrees.
      {{0, 0, 0}, {0, 0, 1}, {3, 4, 5}, {1, 0, 0}, 0.001f, 0, 90, 0},
      {{0, 0, 0}, {0, 0, 1}, {3, 4, 5}, {0, 1, 1}, 0.001f, 0, 45, 0},
      // Nearly parallel normals within the tolerance: parallel, distance
      // along N1.
      {{0, 0, 0}, {0, 0, 1}, {2, 0, 3}, {0, 0.0005f, 1}, 0.001f, 1, 0, 3},
      // The angle of unit normals 45 degrees apart, given at other lengths.
      {{1, 1, 1}, {0, 0, 3}, {0, 0, 0}, {0, 2 * s45, 2 * s45}, 0.001f, 0, 45, 0},
  };
  for (const Case& c : cases) {
    const Info i = info(c.p1, c.n1, c.p2, c.n2, c.tol);
    EXPECT_EQ(i.status, c.status);
    EXPECT_NEAR(i.angle, c.angle, 1e-4);
    EXPECT_NEAR(i.distance, c.distance, 1e-5);
  }
}

TEST(PlanePlaneLine, LineOfTwoPlanesAndItsDirection) {
  const float p1[3] = {0, 0, 0}, n1[3] = {0, 0, 1}, p2[3] = {2, 7, 9}, n2[3] = {1, 0, 0}, tol = 0.001f;
  for (int flip : {0, 1}) {
    float x[3] = {-9, -9, -9}, y[3] = {-9, -9, -9};
    int status = -1;
    PLANE_PLANE_LINE(p1, n1, p2, n2, &tol, &flip, x, y, &status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(x[0], 2, 1e-6);
    EXPECT_NEAR(x[1], 0, 1e-6);
    EXPECT_NEAR(x[2], 0, 1e-6);
    EXPECT_NEAR(y[0], 2, 1e-6);
    EXPECT_NEAR(y[1], flip ? -1 : 1, 1e-6);
    EXPECT_NEAR(y[2], 0, 1e-6);
  }
  // An oblique pair: the point lies on both planes and nearest to P1.
  const float q1[3] = {1, 2, 3}, m1[3] = {1, 1, 0}, q2[3] = {0, 0, 4}, m2[3] = {0, 1, 2};
  const int flip = 0;
  float x[3], y[3];
  int status = -1;
  PLANE_PLANE_LINE(q1, m1, q2, m2, &tol, &flip, x, y, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(x[0] + x[1], 3, 1e-5);
  EXPECT_NEAR(x[1] + 2 * x[2], 8, 1e-5);
  const float c[3] = {2, -2, 1};  // m1 x m2
  EXPECT_NEAR((x[0] - q1[0]) * c[0] + (x[1] - q1[1]) * c[1] + (x[2] - q1[2]) * c[2], 0, 1e-4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(y[k] - x[k], c[k], 1e-5);
  // Parallel planes write only the status.
  float px[3] = {7, 7, 7}, py[3] = {7, 7, 7};
  PLANE_PLANE_LINE(p1, n1, p2, n1, &tol, &flip, px, py, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(px[0], 7.0f);
  EXPECT_EQ(py[0], 7.0f);
}

}  // namespace
