// The intersection of two surfaces by marching and fitting: a march that
// runs out of room for its points says so.
#include "sgm/sgmsurfint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "tests/geom/geomtestblobs.h"

namespace sgmsurfint_test {

using geomtest::word;

// The saddle z = x y over [-1, 1] x [-1, 1], a bilinear B-spline.
std::vector<int32_t> saddle() {
  std::vector<int32_t> data = {2, 2, 2, 2, 0};
  for (double k : {0.0, 0.0, 1.0, 1.0}) data.push_back(word(k));
  for (double k : {0.0, 0.0, 1.0, 1.0}) data.push_back(word(k));
  const double corners[4][3] = {{-1, -1, 1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, 1}};
  for (const auto& p : corners)
    for (double c : p) data.push_back(word(c));
  return geomtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, data);
}

// The plane z = 0 over [-2, 2] x [-2, 2].
std::vector<int32_t> level() {
  std::vector<int32_t> plane = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, {}, 4.0, 4.0);
  plane[GEOM_BLOB_TRANSFORM] = 1;
  plane[GEOM_BLOB_MATRIX + 3] = word(-2.0);
  plane[GEOM_BLOB_MATRIX + 7] = word(-2.0);
  return plane;
}

// The plane meets the saddle along the axes x = 0 and y = 0, which cross
// at the origin, where the direction of the intersection turns round: a
// march along one axis towards the crossing goes to and fro about it until
// its room for points is spent. That is a failure (status 1, no curve),
// however much room the curve blob has. The plane z = 1/4 meets the saddle
// along the hyperbola x y = 1/4, whose branch the march follows to the
// edges: a curve, status 0.
TEST(SgmSurfaceIntersectionByFit, AMarchThatRunsOutOfRoomFails) {
  const std::vector<int32_t> s2 = saddle();
  for (const double z : {0.0, 0.25}) {
    SCOPED_TRACE(z);
    std::vector<int32_t> s1 = level();
    s1[GEOM_BLOB_MATRIX + 11] = word(z);
    std::vector<int32_t> out(200000, 0);
    int count = -1, status = -1;
    IntersectCurvesByFitShim(s1.data(), s2.data(), 0.001f, 0.001f, 52054, static_cast<int>(out.size()), &count,
                             out.data(), &status);
    if (z == 0.0) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(count, 0);
      continue;
    }
    ASSERT_EQ(status, 0);
    ASSERT_EQ(count, 1);
    for (int k = 0; k <= 16; ++k) {
      float r[12] = {};
      int st = -1;
      SgmCurveEvaluate(out.data(), k / 16.0f, 0, r, &st);
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(r[2], 0.25, 2e-3) << k;
      EXPECT_NEAR(r[0] * r[1], 0.25, 4e-3) << k;
    }
  }
}

}  // namespace sgmsurfint_test
