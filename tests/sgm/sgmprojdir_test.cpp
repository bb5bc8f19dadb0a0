// Projection of a point onto a surface along a direction.
#include "sgm/sgmprojdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/sgm/sgmtestblobs.h"

namespace {

TEST(SgmProjectPointOnSurface, AlongADirection) {
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  const float h = std::sqrt(0.5f);
  const struct {
    float point[3], direction[3];
    int status;
    float u, v;
  } cases[] = {
      {{0.3f, 0.6f, 5}, {0, 0, -1}, 0, 0.3f, 0.6f}, {{0.3f, 0.6f, 0.2f}, {0, -h, -h}, 0, 0.3f, 0.4f},
      {{0.3f, 0.6f, 0.2f}, {0, 0, 2}, 1, 0, 0},  // the ray runs away from the plane
      {{0.3f, 0.6f, 0.2f}, {1, 0, 0}, 1, 0, 0},  // parallel to the plane
      {{0.3f, 0.6f, 0.2f}, {0, 0, 0}, 1, 0, 0},  // no direction
      {{0.9f, 0.5f, 1}, {1, 0, -1}, 1, 0, 0},    // beyond the parameter square
  };
  for (const auto& c : cases) {
    float u = -1, v = -1, xyz[3] = {-7, -7, -7};
    EXPECT_EQ(SgmProjectPointOnSurface(c.point, c.direction, plane.data(), &u, &v, xyz), c.status) << c.point[1];
    if (c.status != 0) {
      EXPECT_EQ(xyz[0], -7.0f);
      continue;
    }
    EXPECT_NEAR(u, c.u, 1e-5f);
    EXPECT_NEAR(v, c.v, 1e-5f);
    EXPECT_NEAR(xyz[0], c.u, 1e-5f);
    EXPECT_NEAR(xyz[1], c.v, 1e-5f);
    EXPECT_NEAR(xyz[2], 0.0f, 1e-5f);
  }
}

}  // namespace
