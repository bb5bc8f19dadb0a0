// By-reference curvilinear points, sums and transposed products against
// hand-worked values.
#include "results/util/resmatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Converts points in place from curvilinear to rectangular coordinates, running each case through
// the float and double versions. Counts and kinds are passed by pointer.
TEST(MathCurvilinearToRect, CylindricalAndSphericalPoints) {
  // Kind 2 holds radius, angle in degrees and height; kind 3 holds radius, angle from the z axis
  // and angle about it. For {2, 60, 45}, x = 2 sin 60 cos 45 = sqrt(1.5) and z = 2 cos 60 = 1.
  struct Case {
    int kind;
    float in[3], out[3];
  } cases[] = {
      {2, {2, 90, 5}, {0, 2, 5}},  {2, {3, 180, -1}, {-3, 0, -1}},
      {3, {4, 0, 123}, {0, 0, 4}}, {3, {2, 90, 90}, {0, 2, 0}},
      {3, {2, 90, 0}, {2, 0, 0}},  {3, {2, 60, 45}, {float(std::sqrt(1.5)), float(std::sqrt(1.5)), 1}},
      {1, {7, 8, 9}, {7, 8, 9}},
  };
  for (const Case& c : cases) {
    float p[3] = {c.in[0], c.in[1], c.in[2]};
    double d[3] = {c.in[0], c.in[1], c.in[2]};
    const int one = 1;
    MathCurvilinearToRect(p, &c.kind, &one);
    MathCurvilinearToRectD(d, &c.kind, &one);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(p[k], c.out[k], 2e-6 * 4) << c.kind << " " << k;
      // The expected values are floats, which limits how tightly the double result can be
      // compared.
      EXPECT_NEAR(d[k], c.out[k], 1e-6) << c.kind << " " << k;
    }
  }
  float untouched[3] = {2, 90, 5};
  const int zero = 0, kind = 2;
  // With a count of zero the 90 stays; a conversion would make it 2.
  MathCurvilinearToRect(untouched, &kind, &zero);
  EXPECT_EQ(untouched[1], 90.0f);
}

TEST(MathMatMult, TransposeOfATimesB) {
  const float a[2] = {1, 2}, b[2] = {3, 4};
  float c[1];
  const int two = 2, one = 1;
  // Sizes are the shared row count, columns of A, then columns of B: 1*3 + 2*4 = 11.
  MathMatMult(a, b, c, &two, &one, &one);
  EXPECT_EQ(c[0], 11.0f);
  // A 3 x 2 (by columns: (1, 2, 3), (4, 5, 6)), B 3 x 1 = (1, 0, 2):
  // A^T B = (7, 16).
  const double ad[6] = {1, 2, 3, 4, 5, 6}, bd[3] = {1, 0, 2};
  // The -1 entries show that results are overwritten, not accumulated.
  double cd[2] = {-1, -1};
  const int three = 3;
  MathMatMultD(ad, bd, cd, &three, &two, &one);
  EXPECT_EQ(cd[0], 7.0);
  EXPECT_EQ(cd[1], 16.0);
  const int zero = 0;
  cd[0] = -1;
  MathMatMultD(ad, bd, cd, &three, &zero, &one);
  EXPECT_EQ(cd[0], -1.0);
  const float x[3] = {1, 2, 3}, y[3] = {4, 5, 6};
  float z[3];
  MathVecAdd(&three, x, y, z);
  EXPECT_EQ(z[2], 9.0f);
  const double xd[2] = {0.5, 1}, yd[2] = {0.25, 2};
  double zd[2];
  MathVecAddD(&two, xd, yd, zd);
  EXPECT_EQ(zd[0], 0.75);
}

}  // namespace
