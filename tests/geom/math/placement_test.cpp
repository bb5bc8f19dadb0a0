// Placement frames from axes, and composition of placements.
#include "geom/math/placement.h"

#include <gtest/gtest.h>

namespace h53_placement_test {

TEST(FrameFromDirection, NormalisesLongAxesAndFlagsPositiveDotProducts) {
  float o[3] = {1, 2, 3}, a1[3] = {1, 0, 0}, a2[3] = {0, 1, 0}, a3[3] = {0, 0, 1}, m[12];
  int flag = -1;
  FRAME_FROM_DIRECTION(o, a1, a2, a3, m, &flag);
  const float want[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m[i], want[i]);
  EXPECT_EQ(flag, 0);
  // Lengths 1.00005 (kept) and 1.0002 (divided).
  float b1[3] = {1.00005f, 0, 0}, b2[3] = {0, 1.0002f, 0}, b3[3] = {0, 0, 1};
  FRAME_FROM_DIRECTION(o, b1, b2, b3, m, &flag);
  EXPECT_EQ(b1[0], 1.00005f);
  EXPECT_FLOAT_EQ(b2[1], 1.0f);
  // A negative dot product never sets the flag; a positive one does.
  float c1[3] = {1, 0, 0}, c2[3] = {-1, 0.001f, 0}, c3[3] = {0, 0, 1};
  FRAME_FROM_DIRECTION(o, c1, c2, c3, m, &flag);
  EXPECT_EQ(flag, 0);
  float d1[3] = {1, 0, 0}, d2[3] = {0.01f, 1, 0}, d3[3] = {0, 0, 1};
  FRAME_FROM_DIRECTION(o, d1, d2, d3, m, &flag);
  EXPECT_EQ(flag, 1);
  float e1[3] = {0, 0, 0}, e2[3] = {0, 1, 0}, e3[3] = {0, 0, 1};
  FRAME_FROM_DIRECTION(o, e1, e2, e3, m, &flag);
  EXPECT_EQ(flag, 1);
}

TEST(XformCompose, AppliesTheFirstAfterTheSecond) {
  // B: quarter turn about z then +(1, 0, 0); A: scale 2 then +(0, 0, 5).
  const float B[12] = {0, -1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0};
  const float A[12] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 5};
  float C[12];
  XFORM_COMPOSE(A, B, C);
  // p = (1, 2, 3): B p = (-2 + 1, 1, 3) = (-1, 1, 3); A (B p) = (-2, 2, 11).
  const float p[3] = {1, 2, 3};
  float q[3];
  for (int r = 0; r < 3; ++r) q[r] = C[4 * r] * p[0] + C[4 * r + 1] * p[1] + C[4 * r + 2] * p[2] + C[4 * r + 3];
  EXPECT_FLOAT_EQ(q[0], -2);
  EXPECT_FLOAT_EQ(q[1], 2);
  EXPECT_FLOAT_EQ(q[2], 11);
  float inPlace[12];
  for (int i = 0; i < 12; ++i) inPlace[i] = B[i];
  XFORM_COMPOSE(A, inPlace, inPlace);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(inPlace[i], C[i]);
}

}  // namespace h53_placement_test
