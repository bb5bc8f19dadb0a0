// Segment crossings and point distances against hand-worked values.
#include "geom/math/segintersect.h"

#include <gtest/gtest.h>

namespace h53b_segintersect_test {

TEST(LineIntersect2d, CrossingsInsideAndOutsideTheSegments) {
  struct Case {
    float a[2], b[2], c[2], d[2];
    int result;
    float s, t;
  };
  const Case cases[] = {
      {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 1, 0.5f, 0.5f},
      // Meeting at the end of AB and the start of CD.
      {{0, 0}, {2, 0}, {2, 0}, {2, 3}, 1, 1.0f, 0.0f},
      // Crossing just beyond B.
      {{0, 0}, {1, 0}, {1.0001f, -1}, {1.0001f, 1}, 0, 1.0001f, 0.5f},
      // Crossing before C on CD.
      {{0, 0}, {4, 0}, {1, 1}, {1, 2}, 0, 0.25f, -1.0f},
  };
  for (const Case& c : cases) {
    float s = -7, t = -7;
    EXPECT_EQ(LINE_INTERSECT_2D(c.a, c.b, c.c, c.d, &s, &t), c.result);
    EXPECT_NEAR(s, c.s, 1e-6);
    EXPECT_NEAR(t, c.t, 1e-6);
  }
}

TEST(LineIntersect2d, ParallelSegmentsLeaveTheParametersAlone) {
  const float a[2] = {0, 0}, b[2] = {1, 1}, c[2] = {0, 1}, d[2] = {3, 4};
  float s = 42, t = 43;
  EXPECT_EQ(LINE_INTERSECT_2D(a, b, c, d, &s, &t), 0);
  EXPECT_EQ(s, 42);
  EXPECT_EQ(t, 43);
}

TEST(PointDistance3d, SingleAndDoublePrecision) {
  const float p[3] = {1, 2, 3}, q[3] = {4, 6, 15};
  EXPECT_FLOAT_EQ(POINT_DISTANCE_3D(p, q), 13.0f);
  const double pd[3] = {1, 1, 1}, qd[3] = {2, 3, 3};
  EXPECT_DOUBLE_EQ(POINT_DISTANCE_3D_DBL(pd, qd), 3.0);
}

}  // namespace h53b_segintersect_test
