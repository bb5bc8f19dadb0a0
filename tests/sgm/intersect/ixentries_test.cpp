// The by-value entries: a line crossing a cylinder twice with room for one
// crossing gets the one nearer its start.
#include "sgm/intersect/ixentries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ixfixtures.h"

TEST(IntersectionEntries, CurveSurfaceWithRoomForOne) {
  // Cylinder of radius 1 about z; the line y = 0.5, z = 1 from x = -2 to 2
  // crosses it at x = -sqrt(0.75) first (t = (2 - sqrt(0.75)) / 4).
  std::vector<int32_t> cyl = ixtest::surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 2, {1.0});
  cyl[22] = 1;
  const std::vector<int32_t> line = ixtest::line(-2, 0.5, 1, 2, 0.5, 1);
  float hits[6] = {};
  int tangent[2] = {}, count = -1;
  IntersectCurveSurfaceShim(line.data(), cyl.data(), 0.005f, 1, &count, hits, tangent);
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(hits[0], (2 - std::sqrt(0.75)) / 4, 1e-4);
  IntersectCurveSurfaceShim(line.data(), cyl.data(), 0.005f, 2, &count, hits, tangent);
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(hits[3], (2 + std::sqrt(0.75)) / 4, 1e-4);
}
