// Nearest point of a parameter-space curve through orientation and box.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "sgm/sgmsurface.h"

namespace {

int32_t uvWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A form-110 curve of straight 2-coordinate Hermite segments through the
// given (u, v) points.
std::vector<int32_t> uvPolyline(std::initializer_list<std::pair<float, float>> pts) {
  std::vector<int32_t> b(21, 0);
  b[0] = 110;
  b[5] = 22;
  const std::vector<std::pair<float, float>> p(pts);
  const int m = static_cast<int>(p.size()) - 1;
  b.push_back(2);
  b.push_back(0);
  b.push_back(m);
  for (int i = 0; i <= m; ++i) b.push_back(uvWord(static_cast<float>(i)));
  for (int i = 0; i < m; ++i) {
    const float du = p[i + 1].first - p[i].first, dv = p[i + 1].second - p[i].second;
    for (float f : {p[i].first, p[i + 1].first, du, du, p[i].second, p[i + 1].second, dv, dv}) b.push_back(uvWord(f));
  }
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

struct UvResult {
  double u = -9, v = -9, t = -9;
  int segment = -9, status = -9;
};

UvResult uvNearest(const std::vector<int32_t>& curve, int code, const float box[4], double u, double v) {
  UvResult r;
  UV_CURVE_NEAREST_POINT_DBL(curve.data(), &code, box, &u, &v, &r.u, &r.v, &r.t, &r.segment, &r.status);
  return r;
}

TEST(SgmUvCurve, OrientationAndBoxCarryThePointBothWays) {
  const float unit[4] = {0, 1, 0, 1};
  const std::vector<int32_t> line = uvPolyline({{0, 0.5f}, {1, 0.5f}});
  // Code 4 searches (0.2, 0.3) at (0.8, 0.7) and returns one minus the
  // fractions found.
  UvResult r = uvNearest(line, 4, unit, 0.2, 0.3);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.u, 0.2, 1e-12);
  EXPECT_NEAR(r.v, 0.5, 1e-12);
  EXPECT_NEAR(r.t, 0.8, 1e-12);
  EXPECT_EQ(r.segment, 1);
  // For every code, a point of the curve comes back unchanged.
  const std::vector<int32_t> bent = uvPolyline({{0.1f, 0.2f}, {0.6f, 0.3f}, {0.7f, 0.9f}});
  const double on[2][2] = {{0.35, 0.25}, {0.65, 0.6}};
  for (int code = 0; code <= 8; ++code)
    for (const auto& p : on) {
      const double a = p[0], b = p[1];
      const double back[9][2] = {{a, b},         {b, a},     {a, 1 - b}, {1 - b, a}, {1 - a, 1 - b},
                                 {1 - b, 1 - a}, {b, 1 - a}, {1 - a, b}, {a, b}};
      r = uvNearest(bent, code, unit, back[code][0], back[code][1]);
      ASSERT_EQ(r.status, 0) << code;
      EXPECT_NEAR(r.u, back[code][0], 1e-7) << code;
      EXPECT_NEAR(r.v, back[code][1], 1e-7) << code;
    }
  // A box maps the fractions onto the curve's coordinates and back.
  const float box[4] = {2, 4, -1, 1};
  const std::vector<int32_t> inBox = uvPolyline({{2, 0}, {4, 0}});
  r = uvNearest(inBox, 0, box, 0.25, 0.9);
  EXPECT_NEAR(r.u, 0.25, 1e-12);
  EXPECT_NEAR(r.v, 0.5, 1e-12);
}

TEST(SgmUvCurve, JointsFarPointsAndBadCurves) {
  const float unit[4] = {0, 1, 0, 1};
  // Nearest to the joint: the first segment ends at t = 1 and the next one,
  // as near, is taken.
  const std::vector<int32_t> corner = uvPolyline({{0, 0}, {1, 0}, {1, 1}});
  UvResult r = uvNearest(corner, 0, unit, 1.2, -0.1);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.u, 1.0, 1e-12);
  EXPECT_NEAR(r.v, 0.0, 1e-12);
  EXPECT_EQ(r.segment, 2);
  EXPECT_EQ(r.t, 0.0);
  // Every segment farther than 10: status 2, nothing written.
  r = uvNearest(uvPolyline({{20, 20}, {21, 20}}), 0, unit, 0.5, 0.5);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.u, -9);
  // A segment shorter than 0.001 is judged by its start point.
  const std::vector<int32_t> tiny = uvPolyline({{0.5f, 0.5f}, {0.5005f, 0.5f}, {0.5005f, 3}});
  r = uvNearest(tiny, 0, unit, 0.4, 0.5);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.segment, 1);
  // Not a two-coordinate parameter curve.
  std::vector<int32_t> bad = corner;
  bad[21] = 3;
  EXPECT_EQ(uvNearest(bad, 0, unit, 0.5, 0.5).status, 1);
  bad = corner;
  bad[0] = 106;
  EXPECT_EQ(uvNearest(bad, 0, unit, 0.5, 0.5).status, 1);
}

}  // namespace

// A segment count that reaches past the blob, or a negative one, is bad
// data: status 1, nothing read beyond the blob's length.
TEST(SgmUvCurve, SegmentCountsBeyondTheBlobAreRefused) {
  const float unit[4] = {0, 1, 0, 1};
  std::vector<int32_t> line = uvPolyline({{0, 0.5f}, {1, 0.5f}, {1, 1}});
  for (int32_t m : {3, 1000000, -1}) {
    std::vector<int32_t> bad = line;
    bad[21 + 2] = m;
    const UvResult r = uvNearest(bad, 0, unit, 0.5, 0.4);
    EXPECT_EQ(r.status, 1) << m;
    EXPECT_EQ(r.u, -9) << m;
  }
  // The stored count reaches the end of the blob exactly.
  const UvResult r = uvNearest(line, 0, unit, 0.5, 0.4);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.segment, 1);
}
