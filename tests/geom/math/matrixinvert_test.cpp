// Gauss-Jordan inversion with full pivoting: hand-worked inverses, the
// smallest-pivot status and the saturating single-precision front.
#include "geom/math/matrixinvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace matrixinvert_test {
namespace {

TEST(MatrixInvert, ExchangeMatrixAndThreshold) {
  for (auto [threshold, status] : {std::pair{0.5, 0}, {1.0, 1}}) {
    double a[4] = {0, 1, 1, 0};
    const int n = 2;
    int st = -1;
    // The zero diagonal forces a pivot exchange. Both pivots are 1, so a threshold of 1.0 already
    // reports status 1: the comparison includes equality. The inverse is still written.
    MATRIX_INVERT_DBL(a, &n, &threshold, &st);
    EXPECT_EQ(st, status) << threshold;
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(a[1], 1.0);
    EXPECT_EQ(a[2], 1.0);
    EXPECT_EQ(a[3], 0.0);
  }
}

TEST(MatrixInvert, NearSingularKeepsTheInverse) {
  for (auto [threshold, status] : {std::pair{1e-3, 1}, {1e-4, 0}}) {
    double a[4] = {1e-3, 0, 0, 1};
    const int n = 2;
    int st = -1;
    // The smallest pivot is 1e-3, which trips the equal threshold but not 1e-4. Status 1 therefore
    // does not by itself mean that the matrix was left uninverted.
    MATRIX_INVERT_DBL(a, &n, &threshold, &st);
    EXPECT_EQ(st, status);
    EXPECT_NEAR(a[0], 1000.0, 1e-9);
    EXPECT_EQ(a[3], 1.0);
  }
}

TEST(MatrixInvert, ZeroColumnIsSingularAndLeftAlone) {
  double a[9] = {1, 2, 3, 0, 0, 0, 4, 5, 7};
  const double before[9] = {1, 2, 3, 0, 0, 0, 4, 5, 7};
  const int n = 3;
  const double zero = 0.0;
  int st = -1;
  // Storage is by columns, so the three zeros form the second column. With no pivot left for it,
  // the input must come back unchanged, unlike the small-pivot case above.
  MATRIX_INVERT_DBL(a, &n, &zero, &st);
  EXPECT_EQ(st, 1);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(a[k], before[k]);
  // An order of zero also reports status 1.
  int none = 0;
  MATRIX_INVERT_DBL(a, &none, &zero, &st);
  EXPECT_EQ(st, 1);
}

TEST(MatrixInvert, HandWorkedAndRandomInverses) {
  // [[2, 1], [5, 3]] by columns; inverse [[3, -1], [-5, 2]].
  double a[4] = {2, 5, 1, 3};
  const int two = 2;
  int st = -1;
  // The threshold pointer may be null.
  MATRIX_INVERT_DBL(a, &two, nullptr, &st);
  EXPECT_EQ(st, 0);
  const double expect[4] = {3, -5, -1, 2};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[k], expect[k], 1e-12);
  // Random matrices up to beyond the stack work size: A A^-1 = I.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> d(-1, 1);
  for (int n : {1, 3, 6, 16, 17, 30}) {
    std::vector<double> m(n * n), inv;
    for (auto& x : m) x = d(rng);
    for (int i = 0; i < n; ++i) m[i * n + i] += 0.5;
    // Inversion overwrites its argument, so the original is kept for the product check.
    inv = m;
    MATRIX_INVERT_DBL(inv.data(), &n, nullptr, &st);
    ASSERT_EQ(st, 0) << n;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double s = 0;
        // By columns, m[k * n + i] is row i, column k, so the sum is row i of A times column j of
        // the inverse.
        for (int k = 0; k < n; ++k) s += m[k * n + i] * inv[j * n + k];
        EXPECT_NEAR(s, i == j ? 1 : 0, 1e-9) << n;
      }
  }
}

TEST(MatrixInvert, SinglePrecisionFrontSaturates) {
  float a[4] = {1e-40f, 0, 0, 1};
  // If denormals were flushed to zero, the matrix would be singular and the test would say nothing
  // about saturation.
  ASSERT_NE(a[0], 0.0f) << "denormal input";
  const int n = 2;
  const float zero = 0;
  int st = -1;
  MATRIX_INVERT(a, &n, &zero, &st);
  EXPECT_EQ(st, 0);
  // The true element is about 1e40, beyond the float range; the largest finite float is expected
  // instead of infinity.
  EXPECT_EQ(a[0], 3.4028234663852886e+38f);
  EXPECT_EQ(a[3], 1.0f);
  // An inverse element below the smallest normal float becomes 0.
  float b[4] = {1e38f, 0, 0, 1};
  MATRIX_INVERT(b, &n, &zero, &st);
  EXPECT_EQ(b[0], 0.0f);
  // The plain form refuses a matrix singular to rounding and leaves it.
  float c[4] = {1, 2, 2, 4.0000001f};
  // Floats near 4 are about 4.8e-7 apart, so the last element rounds to 4 and the determinant is 1
  // * 4 - 2 * 2 = 0.
  EXPECT_EQ(MatrixInvert(c, 2), 1);
  EXPECT_EQ(c[0], 1.0f);
}

}  // namespace
}  // namespace matrixinvert_test
