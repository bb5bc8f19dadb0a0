// The value shims of the geometry toolkit against closed forms: nearest
// points on a straight line, the samples of a line's span and a plane
// patch's Bezier form.
#include "bindings/sgm/sgmtoolkitshims.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "geom/build/spansample.h"
#include "tests/geom/geomtestblobs.h"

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
