// Corner splitting of segment chains and the pooled piecewise-cubic fit.
#include "geom/math/pwccorners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace h59_pwccorners_test {

// Straight segment from p to q with start tangent a and end tangent b in x-y.
void seg(std::vector<float>& s, float px, float py, float qx, float qy, float ax, float ay, float bx, float by) {
  s.insert(s.end(), {px, qx, ax, bx, py, qy, ay, by, 0, 0, 0, 0});
}

TEST(PwcSplitAtCorners, CutsWhereTheDirectionTurnsByMoreThanADegree) {
  std::vector<float> s;
  const float d1 = static_cast<float>(std::tan(M_PI / 360)), d2 = static_cast<float>(std::tan(M_PI / 90));
  // Chain 1: a right angle, then a smooth join: pieces 1 and 2.
  seg(s, 0, 0, 1, 0, 1, 0, 1, 0);
  seg(s, 1, 0, 1, 1, 0, 1, 0, 1);
  seg(s, 1, 1, 1, 2, 0, 1, 0, 2);
  // Chain 2: one segment.
  seg(s, 0, 0, 1, 1, 1, 1, 1, 1);
  // Chain 3: a zero tangent, a reversal, a half-degree turn: one piece.
  seg(s, 0, 0, 1, 0, 1, 0, 0, 0);
  seg(s, 1, 0, 2, 0, 1, 0, 1, 0);
  seg(s, 2, 0, 1, 0, -1, 0, 1, d1);
  seg(s, 1, 0, 0, 0, 1, 0, 1, 0);
  // Chain 4: a two-degree turn between smooth joins: pieces 2 and 1.
  seg(s, 0, 0, 1, 0, 1, 0, 1, 0);
  seg(s, 1, 0, 2, 0, 1, 0, 1, 0);
  seg(s, 2, 0, 3, 0, 1, d2, 1, 0);
  const int n = 4, counts[4] = {3, 1, 4, 3};
  int pieces[4] = {}, table[4 * 4];
  std::fill(std::begin(table), std::end(table), -1);
  SGM_PWC_SPLIT_AT_CORNERS(&n, counts, s.data(), pieces, table);
  EXPECT_EQ(pieces[0], 2);
  EXPECT_EQ(pieces[1], 1);
  EXPECT_EQ(pieces[2], 1);
  EXPECT_EQ(pieces[3], 2);
  // By columns: piece p of chain c at (p - 1) n + c.
  EXPECT_EQ(table[0], 1);
  EXPECT_EQ(table[4], 2);
  EXPECT_EQ(table[1], 1);
  EXPECT_EQ(table[2], 4);
  EXPECT_EQ(table[3], 2);
  EXPECT_EQ(table[7], 1);
}

TEST(PwcFitPointsPooled, NeedsRoomFor13NPlus10WordsAndPassesThroughThePoints) {
  const std::vector<float> p = {0, 0, 0, 1, 1, 0, 2, 0, 1, 3, 1, 1, 4, 0, 0};
  const int n = 5;
  std::vector<int32_t> blob(80, -2);
  int status = -1, capacity = 74;
  PWC_FIT_POINTS_POOLED(&n, p.data(), &capacity, blob.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(blob[0], -2) << "nothing written";
  capacity = 75;
  PWC_FIT_POINTS_POOLED(&n, p.data(), &capacity, blob.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(blob[0], 101);
  EXPECT_EQ(blob[1], 75);
  // Body: segment count, the breakpoints, then per segment the x, y and z
  // cubics (value at 0, value at 1, two derivatives): every point a joint.
  ASSERT_EQ(blob[21], n - 1);
  const int segments = 21 + 1 + n;
  for (int j = 0; j + 1 < n; ++j)
    for (int c = 0; c < 3; ++c) {
      float v0, v1;
      std::memcpy(&v0, &blob[segments + 12 * j + 4 * c], 4);
      std::memcpy(&v1, &blob[segments + 12 * j + 4 * c + 1], 4);
      EXPECT_EQ(v0, p[3 * j + c]) << j;
      EXPECT_EQ(v1, p[3 * (j + 1) + c]) << j;
    }
}

}  // namespace h59_pwccorners_test
