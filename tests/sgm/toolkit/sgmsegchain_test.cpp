// Loose parameter-plane segments chained into closed loops: a square given
// out of order with a segment turned round, gaps closed at midpoints, and a
// loop across the seam of a surface closed in u.
#include "sgm/toolkit/sgmsegchain.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/math/uvchain.h"

namespace h57_segchain_test {

// A straight segment from a to b, its box scanned.
void add(std::vector<float>& t, float u0, float v0, float u1, float v1) {
  const float s[12] = {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, 0, 0, 0, 0};
  t.insert(t.end(), s, s + 12);
}
void scan(std::vector<float>& t) {
  const int n = static_cast<int>(t.size() / 12);
  float box[4];
  SEGMENT_TABLE_SCAN(&n, t.data(), box);
}

TEST(SgmSegChain, SquareOutOfOrderComesOutChained) {
  std::vector<float> t;
  add(t, 0.1f, 0.1f, 0.9f, 0.1f);  // bottom
  add(t, 0.1f, 0.9f, 0.9f, 0.9f);  // top, run the wrong way
  add(t, 0.9f, 0.1f, 0.9f, 0.9f);  // right
  add(t, 0.1f, 0.9f, 0.1f, 0.1f);  // left
  scan(t);
  const int n = 4, cu = 0, cv = 0;
  std::vector<float> scratch(48);
  std::vector<int> work(52);
  int status = -1;
  GEOM_TABLE_AUX(&n, &cu, &cv, t.data(), scratch.data(), work.data(), &status);
  ASSERT_EQ(status, 0);
  const int order[4] = {1, 3, 2, 4};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(work[48 + k], order[k]) << k;
  // The top now runs from (0.9, 0.9) to (0.1, 0.9), tangents negated.
  EXPECT_FLOAT_EQ(t[24 + 0], 0.9f);
  EXPECT_FLOAT_EQ(t[24 + 1], 0.1f);
  EXPECT_FLOAT_EQ(t[24 + 2], -0.8f);
  for (int k = 0; k < 4; ++k) {
    const float* a = &t[12 * k];
    const float* b = &t[12 * ((k + 1) % 4)];
    EXPECT_FLOAT_EQ(a[1], b[0]) << k;
    EXPECT_FLOAT_EQ(a[5], b[4]) << k;
  }
}

TEST(SgmSegChain, GapsCloseAtTheirMidpointsWithinTheTolerance) {
  std::vector<float> t;
  add(t, 0.1f, 0.1f, 0.9f, 0.1f);
  add(t, 0.902f, 0.1f, 0.9f, 0.9f);  // 0.002 from the bottom's end
  add(t, 0.9f, 0.9f, 0.1f, 0.1f);
  scan(t);
  const int n = 3, cu = 0, cv = 0;
  const float tol = 0.01f;
  std::vector<float> scratch(36);
  std::vector<int> work(39);
  int status = -1;
  GEOM_TABLE_AUX_E1(&n, &cu, &cv, t.data(), scratch.data(), work.data(), &tol, &status);
  ASSERT_EQ(status, 0);
  EXPECT_FLOAT_EQ(t[1], 0.901f);
  EXPECT_FLOAT_EQ(t[12], 0.901f);
  EXPECT_GE(t[9], 0.901f);  // the bottom's box takes in the midpoint
  // Two far gaps on an open surface: the first is made with a widened
  // tolerance, the second fails.
  std::vector<float> far;
  add(far, 0.1f, 0.1f, 0.5f, 0.1f);
  add(far, 0.6f, 0.1f, 0.6f, 0.5f);
  add(far, 0.6f, 0.6f, 0.1f, 0.6f);
  scan(far);
  GEOM_TABLE_AUX_E1(&n, &cu, &cv, far.data(), scratch.data(), work.data(), &tol, &status);
  EXPECT_EQ(status, 1);
}

TEST(SgmSegChain, LoopAcrossTheSeamMovesByOnePeriod) {
  // Closed in u: a band from u = 0.8 across the seam to u = 0.2 (stored as
  // 0.2 after wrapping), as two pieces.
  std::vector<float> t;
  add(t, 0.0f, 0.3f, 0.2f, 0.3f);  // beyond the seam
  add(t, 0.2f, 0.3f, 0.2f, 0.6f);
  add(t, 0.2f, 0.6f, 0.0f, 0.6f);
  add(t, 1.0f, 0.6f, 0.8f, 0.6f);
  add(t, 0.8f, 0.6f, 0.8f, 0.3f);
  add(t, 0.8f, 0.3f, 1.0f, 0.3f);
  scan(t);
  const int n = 6, cu = 1, cv = 0;
  std::vector<float> scratch(72);
  std::vector<int> work(78);
  int status = -1;
  GEOM_TABLE_AUX(&n, &cu, &cv, t.data(), scratch.data(), work.data(), &status);
  ASSERT_EQ(status, 0);
  // The first is the segment of largest u (1.0: the fourth), and every
  // joint meets, those beyond the seam moved by +1 in u.
  const int order[6] = {4, 5, 6, 1, 2, 3};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(work[72 + k], order[k]) << k;
  EXPECT_FLOAT_EQ(t[36], 1.0f);
  EXPECT_FLOAT_EQ(t[37], 1.2f);
  EXPECT_FLOAT_EQ(t[36 + 9], 1.2f);  // its box moved too
  for (int k = 0; k < 6; ++k) {
    const float* a = &t[12 * k];
    const float* b = &t[12 * ((k + 1) % 6)];
    EXPECT_NEAR(a[1], b[0], 1e-6) << k;
    EXPECT_NEAR(a[5], b[4], 1e-6) << k;
  }
}

}  // namespace h57_segchain_test
