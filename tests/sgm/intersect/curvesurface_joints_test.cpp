// Crossings of lines with surfaces built of patches whose borders lie
// closer than the sampler's merge gap: a wall one patch of 1e-5 wide stands
// between a flat patch and a slope, and a level line meets the wall and
// then the slope, at points worked by hand.
#include "sgm/intersect/curvesurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geom/eval/geosurface.h"
#include "tests/geom/geomtestblobs.h"

namespace curvesurface_joints_test {
namespace {

using geomtest::word;

// A bilinear power spline (form 1022) over the u breaks 0, 0.5, 0.5 + g, 1
// and v 0, 1: flat from x = 0 to 5 at z = 0, the wall x = 5 up to z = 3,
// then the slope down to z = 0 at x = 10; y = 2 v throughout. Each patch
// holds, per coordinate, the coefficients of 1, s, t, s t.
std::vector<int32_t> powerWall(double g) {
  std::vector<int32_t> d = {2, 2, 4, 2, 0};
  for (double b : {0.0, 0.5, 0.5 + g, 1.0}) d.push_back(word(b));
  for (double b : {0.0, 1.0}) d.push_back(word(b));
  const double patches[3][3][4] = {
      {{0, 5, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 0}},
      {{5, 0, 0, 0}, {0, 0, 2, 0}, {0, 3, 0, 0}},
      {{5, 5, 0, 0}, {0, 0, 2, 0}, {3, -3, 0, 0}},
  };
  for (const auto& p : patches)
    for (const auto& c : p)
      for (double x : c) d.push_back(word(x));
  return geomtest::surfaceBlob(SGM_SURFACE_FORM_POWER_SPLINE, d);
}

TEST(CurveSurfaceJoints, ALevelLineMeetsTheWallOfANarrowPatchAndThenTheSlope) {
  for (double g : {1e-3, 5e-5, 1e-5}) {
    const std::vector<int32_t> wall = powerWall(g);
    for (const float z : {0.4f, 1.7f, 2.9f}) {
      SCOPED_TRACE(::testing::Message() << "g " << g << " z " << z);
      // From x = 2 to x = 11 at y = 1: the wall at x = 5, the slope at
      // x = 10 - 5 z / 3.
      const float a[3] = {2.0f, 1.0f, z}, b[3] = {11.0f, 1.0f, z};
      const std::vector<int32_t> line = geomtest::lineBlob(a, b);
      const float tol = 1e-4f;
      const int room = 8;
      int count = 0;
      std::vector<float> hits(3 * room);
      std::vector<int> tangent(room);
      INTERSECT_CURVE_SURFACE(line.data(), wall.data(), &tol, &room, &count, hits.data(), tangent.data());
      ASSERT_EQ(count, 2);
      const double xs[2] = {5.0, 10.0 - 5.0 * z / 3.0};
      for (int k = 0; k < 2; ++k) EXPECT_NEAR(2.0 + 9.0 * hits[3 * k], xs[k], 1e-4) << k;
      // The wall's crossing lies in its narrow patch, at u = 0.5 + g z / 3.
      EXPECT_NEAR(hits[1], 0.5 + g * z / 3.0, 1e-6 + 0.01 * g);
    }
  }
}

}  // namespace
}  // namespace curvesurface_joints_test
