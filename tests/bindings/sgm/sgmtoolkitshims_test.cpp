// The value shims of the geometry toolkit against closed forms: nearest
// points on a straight line and on a holed plane, the samples of a line's span and a plane
// patch's Bezier form.
#include "bindings/sgm/sgmtoolkitshims.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "geom/build/spansample.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/sgmtestblobs.h"

namespace {

// The line from (1, 2, 3) to (5, 2, 0), of length 5.
const float kA[3] = {1, 2, 3}, kB[3] = {5, 2, 0};

TEST(SgmToolkitShims, NearestPointsOnALine) {
  const std::vector<int32_t> line = geomtest::lineBlob(kA, kB);
  // Points off the line and their feet, worked by hand: the foot of p is
  // a + t (b - a) with t = (p - a).(b - a) / 25.
  const struct {
    std::array<float, 3> p;
    float t;
  } cases[] = {{{3, 7, 1.5f}, 0.5f}, {{1 + 4 * 0.2f + 3 * 0.6f, -4, 3 - 3 * 0.2f + 4 * 0.6f}, 0.2f}, {{5, 2, 0}, 1}};
  for (const auto& c : cases) {
    float u = -1, near[3] = {};
    SgmNearestPointOnCurve(c.p.data(), line.data(), &u, near);
    EXPECT_NEAR(u, c.t, 1e-4);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(near[k], kA[k] + c.t * (kB[k] - kA[k]), 1e-4) << k;
    float u2 = -1, near2[3] = {};
    SgmNearestPointOnCurveShim2(c.p.data(), line.data(), &u2, near2);
    EXPECT_NEAR(u2, c.t, 1e-3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(near2[k], kA[k] + c.t * (kB[k] - kA[k]), 1e-3) << k;
  }
}

// The plane z = 0 over the unit square, trimmed to [0.25, 0.75]^2 with the
// hole [0.45, 0.55]^2: a point over the face drops straight onto it, one
// over the hole or beyond the outer loop goes to the nearest boundary point.
TEST(SgmToolkitShims, NearestPointsOnAHoledPlaneRespectTheTrimming) {
  const std::vector<int32_t> holed = sgmtest::holedPlane();
  const struct {
    std::array<float, 3> p;
    float u, v;
  } cases[] = {{{0.3f, 0.6f, 2.0f}, 0.3f, 0.6f},
               {{0.5f, 0.52f, 1.0f}, 0.5f, 0.55f},
               {{0.9f, 0.5f, -1.0f}, 0.75f, 0.5f},
               {{0.1f, 0.05f, 3.0f}, 0.25f, 0.25f}};
  for (const auto& c : cases) {
    float u = -1, v = -1, near[4] = {-9, -9, -9, -9};
    SgmNearestPointOnSurfaceList(c.p.data(), holed.data(), &u, &v, near);
    EXPECT_NEAR(u, c.u, 1e-5) << c.p[0] << " " << c.p[1];
    EXPECT_NEAR(v, c.v, 1e-5) << c.p[0] << " " << c.p[1];
    EXPECT_NEAR(near[0], c.u, 1e-5);
    EXPECT_NEAR(near[1], c.v, 1e-5);
    EXPECT_NEAR(near[2], 0.0f, 1e-6);
    EXPECT_EQ(near[3], -9.0f);  // the point alone
  }
  // An untrimmed plane keeps the foot of the point, outside the holed face too.
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  const float p[3] = {0.9f, 0.5f, -1.0f};
  float u = -1, v = -1, near[3];
  SgmNearestPointOnSurfaceList(p, plane.data(), &u, &v, near);
  EXPECT_NEAR(u, 0.9f, 1e-5);
  EXPECT_NEAR(v, 0.5f, 1e-5);
  EXPECT_NEAR(near[0], 0.9f, 1e-5);
}

// The samples of a straight span lie on the line, ascending from its start
// point to its end, each at the point of the line its parameter names.
TEST(SgmToolkitShims, SpanSamplesOfALineLieOnIt) {
  const std::vector<int32_t> line = geomtest::lineBlob(kA, kB);
  const int room = 50;
  std::vector<float> points(3 * room), params(room);
  int count = 0;
  EXPECT_EQ(GeomSpanSubdivideE2(0.0f, 1.0f, 0.01f, line.data(), room, points.data(), params.data(), &count), 0);
  ASSERT_GE(count, 2);
  ASSERT_LE(count, room);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(points[k], kA[k], 1e-5);
    EXPECT_NEAR(points[3 * (count - 1) + k], kB[k], 1e-5);
  }
  for (int i = 0; i < count; ++i) {
    const float* p = &points[3 * i];
    // On the line: y = 2 and 3 (x - 1) + 4 (z - 3) = 0.
    EXPECT_NEAR(p[1], 2.0f, 1e-5);
    EXPECT_NEAR(3 * (p[0] - 1) + 4 * (p[2] - 3), 0.0f, 1e-4);
    if (i) {
      EXPECT_GT(p[0], points[3 * (i - 1)]);
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], kA[k] + params[i] * (kB[k] - kA[k]), 1e-4) << i << ' ' << k;
  }
}

}  // namespace
