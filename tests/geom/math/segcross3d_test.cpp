// Crossing of space segments against hand-placed configurations.
#include "geom/math/segcross3d.h"

#include <gtest/gtest.h>

namespace {

TEST(SegmentsCross3d, CrossesOnlyInsideBothSegments) {
  struct Row {
    const char* name;
    float a[3], b[3], c[3], d[3];
    int crosses;
  } rows[] = {
      {"diagonals of a square", {0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, 1},
      // Skew lines still cross in the sense of their closest points.
      {"skew, closest points inside", {0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, 1},
      {"closest point beyond B", {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, 0},
      {"touching at an end", {0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0},
      {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 0},
      {"collinear", {0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}, {2, 0, 0}, 0},
      {"point segment", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(SEGMENTS_CROSS_3D(r.a, r.b, r.c, r.d), r.crosses) << r.name;
}

}  // namespace
