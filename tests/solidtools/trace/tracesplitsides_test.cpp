// Where a splitting curve enters and leaves a surface's parameter square:
// lines across and along a plane's square and a circle inside it (crossings
// worked by hand), a line that stops short of the sides, a circle round a
// closed cylinder rebuilt from its seam crossing, the side strips against
// their closed form, and the fit through points with tangents on a circle.
#include "solidtools/trace/tracesplitsides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "sgm/toolkit/sgmarclength.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/intersect/ixocct.h"

namespace tracesplitsides_test {
namespace {

float realAt(const std::vector<int32_t>& b, int k) {
  float x;
  std::memcpy(&x, &b[k], sizeof x);
  return x;
}

std::array<double, 3> at(const std::vector<int32_t>& curve, double t) {
  double r[9];
  int st = 0;
  CrvevlDbl(curve.data(), t, 0, r, &st);
  EXPECT_EQ(st, 0);
  return {r[0], r[1], r[2]};
}

// The curve in a buffer with room for its rebuilt form.
std::vector<int32_t> roomy(std::vector<int32_t> c) {
  const size_t n = c.size();
  c.resize(4 * n + 8, 0);
  c[1] = static_cast<int32_t>(n);
  return c;
}

struct Located {
  int start = -1, end = -1, closed = -1, status = -1;
};
Located locate(std::vector<int32_t>& curve, const std::vector<int32_t>& surface) {
  Located r;
  const float paramTol = 1e-4f;
  SPLIT_CURVE_LOCATE_SIDES(curve.data(), surface.data(), &paramTol, &r.start, &r.end, &r.closed, &r.status);
  return r;
}

TEST(TraceSplitSides, LinesAndCirclesOnAPlane) {
  const auto unit = ixocct::plane(0, 0, 1, 0, 1).blob;
  struct Case {
    const char* name;
    std::array<float, 3> a, b;
    int status, start, end;
    float r0, r1;  // the trimmed range, words 18 and 19
  };
  const std::vector<Case> cases = {
      // y = -0.5 + 2t: v = 0 at t = 0.25, v = 1 at t = 0.75.
      {"across sides 4 and 2", {0.3f, -0.5f, 0}, {0.6f, 1.5f, 0}, 0, 4, 2, 0.25f, 0.75f},
      // x = 1.2 - 1.6t: u = 1 at t = 0.125, u = 0 at t = 0.75.
      {"across sides 3 and 1", {1.2f, 0.2f, 0}, {-0.4f, 0.6f, 0}, 0, 3, 1, 0.125f, 0.75f},
      // 5% short of both sides: widened, then y = 0.05 + 0.9t meets v = 0
      // at t = -1/18 and v = 1 at t = 19/18.
      {"stopping short of sides 4 and 2", {0.5f, 0.05f, 0}, {0.5f, 0.95f, 0}, 0, 4, 2, -1.0f / 18, 19.0f / 18},
      {"along side 1", {0, 0.1f, 0}, {0, 0.9f, 0}, 1, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto curve = roomy(geomtest::lineBlob(c.a.data(), c.b.data()));
    const Located r = locate(curve, unit);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.closed, 0);
    EXPECT_EQ(curve[4], 0);
    if (c.status != 0) continue;
    EXPECT_EQ(r.start, c.start);
    EXPECT_EQ(r.end, c.end);
    EXPECT_NEAR(realAt(curve, 18), c.r0, 2e-4);
    EXPECT_NEAR(realAt(curve, 19), c.r1, 2e-4);
    // The length is that of the trimmed line, not one cached before.
    const double full = std::hypot(c.b[0] - c.a[0], c.b[1] - c.a[1]);
    EXPECT_NEAR(SgmCurveLengthFromBlob(curve.data()), full * (c.r1 - c.r0), 1e-3);
  }

  // A circle of radius 0.2 inside [-1, 1]^2: no crossing, cut as a hole.
  const auto square = ixocct::plane(0, -1, 1, -1, 1).blob;
  auto circle = roomy(geomtest::arcAboutZBlob(0, 0.2, 0, 2 * M_PI));
  const Located r = locate(circle, square);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.closed, 1);
}

TEST(TraceSplitSides, CircleRoundAClosedCylinderStartsAtTheSeam) {
  // Cylinder of radius 1 about z, angle 0 .. 2 pi (seam at angle 0, closed
  // in u), height 0 .. 1; the circle at height 0.5 starts at angle -0.6 pi
  // and so crosses the seam at curve parameter 0.3.
  const auto cyl = ixocct::cylinder(1, gp_Ax3(), 0, 2 * M_PI, 0, 1, true).blob;
  auto circle = roomy(geomtest::arcAboutZBlob(0.5, 1.0, -0.6 * M_PI, 1.4 * M_PI));
  const Located r = locate(circle, cyl);
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.start == 1 || r.start == 3) << r.start;
  EXPECT_EQ(r.end, r.start == 1 ? 3 : 1);
  EXPECT_EQ(r.closed, 0);
  EXPECT_EQ(circle[0], 101);
  for (double t : {0.0, 1.0}) {
    const auto p = at(circle, t);
    EXPECT_NEAR(p[0], 1.0, 2e-3) << t;
    EXPECT_NEAR(p[1], 0.0, 2e-3) << t;
    EXPECT_NEAR(p[2], 0.5, 1e-4) << t;
  }
  // The rebuilt curve stays on the circle and runs once round it.
  double turned = 0.0, last = 0.0;
  for (int k = 0; k <= 200; ++k) {
    const auto p = at(circle, k / 200.0);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 2e-3) << k;
    const double angle = std::atan2(p[1], p[0]);
    if (k > 0) turned += std::remainder(angle - last, 2 * M_PI);
    last = angle;
  }
  EXPECT_NEAR(turned, 2 * M_PI, 1e-2);
}

TEST(TraceSplitSides, MeridianFromPoleToPoleFindsNoCrossing) {
  // Sphere of radius 2 closed in u, both v sides collapsed to the poles; a
  // half meridian at longitude pi / 2 from the south to the north pole meets
  // the square only on the collapsed sides, and the seam sides are not
  // examined for an open curve: no crossing on either pass, status 2.
  const auto sphere = ixocct::sphere(2.0).blob;
  const double toYZ[12] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0};
  using geomtest::word;
  auto meridian = roomy(geomtest::curveBlob(
      SGM_CURVE_FORM_ARC, {word(0), word(0), word(0), word(2), word(-M_PI / 2), word(M_PI / 2)}, 0.0, 1.0, 0, toYZ));
  const auto south = at(meridian, 0.0), north = at(meridian, 1.0), middle = at(meridian, 0.5);
  ASSERT_NEAR(south[2], -2.0, 1e-5);
  ASSERT_NEAR(north[2], 2.0, 1e-5);
  ASSERT_NEAR(middle[1], 2.0, 1e-5);
  const Located r = locate(meridian, sphere);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.closed, 0);
  EXPECT_EQ(r.start, 0);
  EXPECT_EQ(r.end, 0);
}

TEST(TraceSplitSides, SideStripsStandOnTheirSides) {
  // On the plane z = 0 over [0, 2] x [0, 3] the strip of side t at (s, w)
  // is the side's point at s moved by -0.5 + 1.5 w along the normal (0, 0, 1).
  const auto plane = ixocct::plane(0, 0, 2, 0, 3).blob;
  const float lower = -0.5f, upper = 1.0f;
  const int word2 = 0;
  struct Side {
    int side;
    double x(double s) const { return side == 1 ? 0 : side == 3 ? 2 : 2 * s; }
    double y(double s) const { return side == 4 ? 0 : side == 2 ? 3 : 3 * s; }
  };
  for (int side = 1; side <= 4; ++side) {
    SCOPED_TRACE(side);
    std::vector<int32_t> strip(plane.size() + 40, 0);
    int status = -1;
    SIDE_STRIP_SURFACE_BUILD(plane.data(), &side, &lower, &upper, &word2, strip.data(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(strip[0], 1023);
    EXPECT_EQ(strip[1], strip[5] + 2 + plane[1]);
    EXPECT_EQ(strip[22], 0);
    EXPECT_EQ(strip[23], 0);
    const Side s{side};
    for (double a : {0.0, 0.3, 1.0})
      for (double w : {0.0, 0.5, 1.0}) {
        double r[21];
        int st = 0;
        SrfevlDbl(strip.data(), a, w, 0, r, &st);
        ASSERT_EQ(st, 0);
        EXPECT_NEAR(r[0], s.x(a), 1e-5);
        EXPECT_NEAR(r[1], s.y(a), 1e-5);
        EXPECT_NEAR(std::abs(r[2]), std::abs(-0.5 + 1.5 * w), 1e-5);
      }
  }
}

TEST(TraceSplitSides, FitThroughPointsWithTangentsFollowsACircle) {
  // 41 points of a half circle of radius 2 with tangents of length 3.
  const int n = 41;
  std::vector<float> points(3 * n), tangents(3 * n);
  for (int i = 0; i < n; ++i) {
    const double a = M_PI * i / (n - 1);
    points[3 * i] = float(2 * std::cos(a)), points[3 * i + 1] = float(2 * std::sin(a)), points[3 * i + 2] = 1;
    tangents[3 * i] = float(-3 * std::sin(a)), tangents[3 * i + 1] = float(3 * std::cos(a)), tangents[3 * i + 2] = 0;
  }
  const float tol = 1e-4f;
  std::vector<int> work(n);
  std::vector<int32_t> blob(22 + 13 * n, 0);
  PWC_FIT_POINTS_TANGENTS(&n, points.data(), tangents.data(), &tol, work.data(), blob.data());
  EXPECT_EQ(blob[0], 101);
  const int h = blob[5], m = blob[h - 1];
  ASSERT_GE(m, 2);
  EXPECT_LT(m, n - 1);  // points the fit does not need are dropped
  EXPECT_EQ(blob[1], h + 13 * (m + 1) - 12);
  EXPECT_EQ(realAt(blob, h), 0.0f);
  EXPECT_EQ(realAt(blob, h + m), 1.0f);
  for (int j = 1; j <= m; ++j) EXPECT_GT(realAt(blob, h + j), realAt(blob, h + j - 1));
  EXPECT_NEAR(std::hypot(tangents[0], tangents[1]), 1.0, 1e-6);
  for (int k = 0; k <= 100; ++k) {
    const auto p = at(blob, k / 100.0);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 5e-4) << k;
    EXPECT_NEAR(p[2], 1.0, 1e-6);
  }
  // Equal arcs between kept points give breakpoints at their angles.
  const auto mid = at(blob, 0.5);
  EXPECT_NEAR(std::atan2(mid[1], mid[0]), M_PI / 2, 0.05);
}

}  // namespace
}  // namespace tracesplitsides_test
