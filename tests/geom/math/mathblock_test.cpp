// Vector arrays in the by-reference convention: cross products and null
// reals.
#include "geom/math/mathblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(GeomMathBlock, CrossProductsComponentBlocked) {
  const int one = 1, two = 2;
  const float a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
  float c[3];
  MATH_VEC_CROSS_N(&one, a, b, c);
  EXPECT_EQ(c[0], 0.0f);
  EXPECT_EQ(c[1], 0.0f);
  EXPECT_EQ(c[2], 1.0f);
  // Two vectors: x(1..2), y(1..2), z(1..2).
  const double a2[6] = {1, 0, 0, 1, 0, 0}, b2[6] = {0, 0, 1, 0, 0, 1};
  double c2[6];
  // Read by component, the pairs are x cross y = z and y cross z = x. The results (0, 0, 1) and
  // (1, 0, 0) are stored as x(0, 1), y(0, 0), z(1, 0).
  MATH_VEC_CROSS_N_DBL(&two, a2, b2, c2);
  EXPECT_EQ(std::vector<double>(c2, c2 + 6), (std::vector<double>{0, 1, 0, 0, 1, 0}));
}

TEST(GeomMathBlock, NullRealsBecomeZero) {
  float a[3] = {1.5f, 0.0f, 2.0f};
  const unsigned bits = 0x7FFFFFFFu;
  // The bit pattern is a NaN. Copying the bytes keeps it intact, whereas assigning the integer
  // would convert it to an ordinary large number.
  std::memcpy(&a[1], &bits, sizeof bits);
  const int n = 3;
  EXPECT_EQ(UTL_NULL_REALS_TO_ZERO(&n, a), 0);
  EXPECT_EQ(a[0], 1.5f);
  EXPECT_EQ(a[1], 0.0f);
  EXPECT_EQ(a[2], 2.0f);
}

}  // namespace
