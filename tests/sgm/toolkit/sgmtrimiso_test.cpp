// Iso-lines of a trimmed plane sampled inside its loops: crossings with an
// outer square and a rectangular hole worked by hand.
#include "sgm/toolkit/sgmtrimiso.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/sgm/trimclassfixtures.h"

namespace h57_trimiso_test {

// A closed polygon of straight Hermite segments through the corners.
trimclass::Loop polygon(const std::vector<std::array<double, 2>>& c) {
  trimclass::Loop l;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const auto& a = c[i];
    const auto& b = c[(i + 1) % c.size()];
    const double t[2] = {b[0] - a[0], b[1] - a[1]};
    l.push_back({{a[0], a[1]}, {b[0], b[1]}, {t[0], t[1]}, {t[0], t[1]}});
  }
  return l;
}

struct Result {
  std::vector<float> points, tangents;
  int count = -1, pieces = -1;
  std::vector<int> starts;
};
Result sample(const std::vector<int32_t>& blob, int dir, float value, bool tangents = false) {
  Result r;
  const int room = 200;
  const float tol = 0.001f;
  r.points.assign(3 * room, 0), r.tangents.assign(3 * room, 0), r.starts.assign(20, -1);
  if (tangents)
    TRIM_ISOLINE_SAMPLE_E2(blob.data(), &dir, &value, &tol, &room, r.points.data(), r.tangents.data(), &r.count,
                           &r.pieces, r.starts.data());
  else
    TRIM_ISOLINE_SAMPLE_E1(blob.data(), &dir, &value, &tol, &room, r.points.data(), &r.count, &r.pieces,
                           r.starts.data());
  return r;
}

TEST(SgmTrimIso, LinesAreSampledInsideTheLoopsOnly) {
  const trimclass::Surface s = trimclass::trimmedPlane({polygon({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}),
                                                        polygon({{0.4, 0.3}, {0.4, 0.7}, {0.6, 0.7}, {0.6, 0.3}})});
  // v = 0.5 crosses the square and the hole: two pieces.
  Result r = sample(s.blob, 2, 0.5f);
  ASSERT_EQ(r.pieces, 2);
  ASSERT_EQ(r.count, 4);
  EXPECT_EQ(r.starts[0], 1);
  EXPECT_EQ(r.starts[1], 3);
  EXPECT_EQ(r.starts[2], 5);
  const float u[4] = {0.1f, 0.4f, 0.6f, 0.9f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r.points[3 * i], u[i], 1e-5) << i;
    EXPECT_NEAR(r.points[3 * i + 1], 0.5, 1e-5) << i;
  }
  // v = 0.2 passes below the hole: one piece across the square, with its
  // tangents along u.
  r = sample(s.blob, 2, 0.2f, true);
  ASSERT_EQ(r.pieces, 1);
  ASSERT_EQ(r.count, 2);
  EXPECT_NEAR(r.points[0], 0.1, 1e-5);
  EXPECT_NEAR(r.points[3], 0.9, 1e-5);
  EXPECT_NEAR(r.tangents[0], 1.0, 1e-5);
  // u = 0.5 (dir 1) through the hole from below and above.
  r = sample(s.blob, 1, 0.5f);
  ASSERT_EQ(r.pieces, 2);
  EXPECT_NEAR(r.points[1], 0.1, 1e-5);
  EXPECT_NEAR(r.points[4], 0.3, 1e-5);
  // Outside the square: nothing.
  r = sample(s.blob, 2, 0.95f);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.pieces, 0);
}

TEST(SgmTrimIso, ALineThroughAVertexOrTouchingOneCountsRight) {
  // A diamond: v = 0.5 passes through its left and right vertices, where the
  // loop crosses the line (two crossings, one piece); v = 0.9 touches its top
  // vertex only (no crossing).
  const trimclass::Surface s = trimclass::trimmedPlane({polygon({{0.5, 0.1}, {0.9, 0.5}, {0.5, 0.9}, {0.1, 0.5}})});
  Result r = sample(s.blob, 2, 0.5f);
  ASSERT_EQ(r.pieces, 1);
  EXPECT_NEAR(r.points[0], 0.1, 1e-5);
  EXPECT_NEAR(r.points[3 * (r.count - 1)], 0.9, 1e-5);
  r = sample(s.blob, 2, 0.3f);
  ASSERT_EQ(r.pieces, 1);
  EXPECT_NEAR(r.points[0], 0.3, 1e-5);
  EXPECT_NEAR(r.points[3 * (r.count - 1)], 0.7, 1e-5);
  r = sample(s.blob, 2, 0.9f);
  EXPECT_EQ(r.pieces, 0);
  // u = 0.9 touches the right vertex only.
  r = sample(s.blob, 1, 0.9f);
  EXPECT_EQ(r.pieces, 0);
}

}  // namespace h57_trimiso_test
