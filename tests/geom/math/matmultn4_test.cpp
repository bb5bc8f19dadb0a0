// Four-column matrix product kernel.
#include "geom/math/matmultn4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Column-major element (r, c), 0-based, of a matrix with leading dimension ld.
float mm4At(const std::vector<float>& m, int ld, int r, int c) { return m[static_cast<std::size_t>(c * ld + r)]; }

TEST(MatMultN4, ProductAgainstReference) {
  const int n = 3;
  std::vector<float> a(n * 4), b(6 * 4);
  for (int i = 0; i < n * 4; ++i) a[i] = 0.5f * static_cast<float>(i) - 2.0f;
  for (int i = 0; i < 6 * 4; ++i) b[i] = static_cast<float>((i * 7) % 11) - 3.0f;
  for (int ldb : {4, 6}) {
    std::vector<float> c(n * 4 + 2, 99.0f);
    int rows = n, ld = ldb, k = 12345;
    MATH_MAT_MULT_N4(a.data(), b.data(), c.data(), &rows, &ld, &k);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < 4; ++i) {
        float sum = 0.0f;
        for (int kk = 0; kk < 4; ++kk)
          sum = static_cast<float>(static_cast<double>(sum) +
                                   static_cast<double>(mm4At(a, n, j, kk)) * mm4At(b, ldb, kk, i));
        EXPECT_EQ(mm4At(c, n, j, i), sum) << j << "," << i << " ldb " << ldb;
      }
    // Elements beyond N x 4 are untouched.
    EXPECT_EQ(c[n * 4], 99.0f);
    EXPECT_EQ(c[n * 4 + 1], 99.0f);
  }
}

TEST(MatMultN4, IdentityAndEmpty) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float a[8] = {-0.0f, 1.25f, 3.0f, -4.5f, 1e30f, -1e-30f, 7.0f, 8.0f};
  float c[8];
  int rows = 2, ldb = 4, k = 4;
  MATH_MAT_MULT_N4(a, identity, c, &rows, &ldb, &k);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(c[i], a[i] == 0.0f ? 0.0f : a[i]) << i;
  EXPECT_FALSE(std::signbit(c[0]));

  for (int none : {0, -3}) {
    float untouched[4] = {5, 5, 5, 5};
    MATH_MAT_MULT_N4(a, identity, untouched, &none, &ldb, &k);
    for (float v : untouched) EXPECT_EQ(v, 5.0f);
  }
}

TEST(MatMultN4, RunningSumRoundsAfterEveryTerm) {
  // 2^24 + 1 is not a float: each partial sum is rounded, so (2^24 + 1) + 1
  // ends at 2^24 + 2 only through the even rounding of each step.
  const float a[4] = {16777216.0f, 1.0f, 1.0f, -16777216.0f};
  const float b[16] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  float c[4] = {};
  int rows = 1, ldb = 4, k = 0;
  MATH_MAT_MULT_N4(a, b, c, &rows, &ldb, &k);
  // Rounded after each term: 2^24, 2^24 (+1 lost), 2^24, 0.
  EXPECT_EQ(c[0], 0.0f);
}

}  // namespace
