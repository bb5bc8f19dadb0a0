// Double-precision vector helpers against hand-worked values, the cross
// product of vector functions against differences of the product, and the
// byte-string helpers on the cases their callers rely on.
#include "geom/math/geovecdbl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace sgmvecdbl_test {
namespace {

// a(t) = (t, t^2, 1 - t^3), b(t) = (cos t, sin t, t^2) with derivatives.
void factors(double t, double* a, double* b) {
  // Twelve values hold the vector and its first three derivatives, three components each. This is
  // the layout GenCrossPrd reads and writes.
  const double av[12] = {t, t * t, 1 - t * t * t, 1, 2 * t, -3 * t * t, 0, 2, -6 * t, 0, 0, -6};
  const double bv[12] = {std::cos(t),  std::sin(t),  t * t, -std::sin(t), std::cos(t),  2 * t,
                         -std::cos(t), -std::sin(t), 2,     std::sin(t),  -std::cos(t), 0};
  std::memcpy(a, av, sizeof av), std::memcpy(b, bv, sizeof bv);
}

TEST(GeomMathVecDbl, CrossProductOfVectorFunctionsMatchesDifferences) {
  const double t = 0.7, h = 1e-3;
  double a[12], b[12], out[12];
  factors(t, a, b);
  ASSERT_EQ(GenCrossPrd(3, a, b, out), 0);
  // Differences of the product's value: first, second and third derivative.
  double p[5][3];
  // Five samples from t - 2h to t + 2h, with p[2] at t itself.
  for (int i = 0; i < 5; ++i) {
    double ai[12], bi[12];
    factors(t + (i - 2) * h, ai, bi);
    double c[12];
    GenCrossPrd(0, ai, bi, c);
    std::memcpy(p[i], c, sizeof p[i]);
  }
  for (int c = 0; c < 3; ++c) {
    // Central differences. The first two formulas have errors of order h^4, the third only h^2,
    // and dividing by h^3 magnifies rounding, so the tolerances widen with the order.
    EXPECT_NEAR(out[3 + c], (-p[4][c] + 8 * p[3][c] - 8 * p[1][c] + p[0][c]) / (12 * h), 1e-9);
    EXPECT_NEAR(out[6 + c], (-p[4][c] + 16 * p[3][c] - 30 * p[2][c] + 16 * p[1][c] - p[0][c]) / (12 * h * h), 1e-6);
    EXPECT_NEAR(out[9 + c], (p[4][c] - 2 * p[3][c] + 2 * p[1][c] - p[0][c]) / (2 * h * h * h), 1e-4);
  }
  double untouched[12] = {7};
  // Orders run from 0 to 3; outside that the call returns 1 and leaves the output alone.
  EXPECT_EQ(GenCrossPrd(4, a, b, untouched), 1);
  EXPECT_EQ(GenCrossPrd(-1, a, b, untouched), 1);
  EXPECT_EQ(untouched[0], 7.0);
}

TEST(GeomMathVecDbl, VectorsAndArrays) {
  double v[3] = {3, 0, 4};
  EXPECT_DOUBLE_EQ(SgmVecLength(v), 5.0);
  EXPECT_DOUBLE_EQ(SgmVecMagnitude(2, 3, 6), 7.0);
  EXPECT_DOUBLE_EQ(SgmVecNormalize(v), 5.0);
  EXPECT_DOUBLE_EQ(v[0], 0.6);
  double zero[3] = {0, 0, 0};
  // A zero vector gives 1e-20 instead of 0 as its length and stays zero, so a caller cannot detect
  // it by comparing the result with 0.
  EXPECT_DOUBLE_EQ(SgmVecNormalize(zero), 1e-20);
  EXPECT_EQ(zero[0], 0.0);
  // Five cross products: x cross y = z and its rotations, then two general.
  const double a[15] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3, -1, 0.5, 2};
  const double b[15] = {0, 1, 0, 0, 0, 1, 1, 0, 0, 4, 5, 6, 3, -2, 1};
  double c[15];
  SgmVecCrossArray(a, b, c, 5);
  const double want[15] = {0, 0, 1, 1, 0, 0, 0, 1, 0, -3, 6, -3, 4.5, 7, 0.5};
  for (int i = 0; i < 15; ++i) EXPECT_DOUBLE_EQ(c[i], want[i]) << i;
  EXPECT_DOUBLE_EQ(SgmVecDot(a + 9, b + 9), 32.0);
  double s[4], d[4];
  // The count is in elements, not vectors: the fourth sum is -1 + 3 = 2.
  SgmVecAddArray(a + 9, b + 9, s, 4);
  SgmVecSubArray(a + 9, b + 9, d, 4);
  EXPECT_DOUBLE_EQ(s[3], 2.0);
  EXPECT_DOUBLE_EQ(d[2], -3.0);
  const double m[6] = {1, 2, 3, 5, 6, 7};
  double mean[3];
  // Two rows of three: column 0 averages 1 and 5.
  SgmArrayColumnMean(m, 2, 3, mean);
  EXPECT_DOUBLE_EQ(mean[0], 3.0);
  EXPECT_DOUBLE_EQ(mean[2], 5.0);
  const double p[3] = {1, 1, 1}, q[3] = {2, 3, 3};
  EXPECT_DOUBLE_EQ(SgmPointDistance(p, q), 3.0);
}

TEST(GeomMathVecDbl, ByteStrings) {
  const char accent[1] = {static_cast<char>(0xE9)};
  // Bytes compare as signed char: 0xE9 is -23 and sorts below 'a', where an unsigned comparison
  // would give -1.
  EXPECT_EQ(SgmMemCompare("a", accent, 1), 1);
  // The length governs the comparison, so the zero byte does not end it.
  EXPECT_EQ(SgmMemCompare("ab\0c", "ab\0d", 4), -1);
  EXPECT_EQ(SgmMemCompare("abc", "abc", 3), 0);
  // Positions count from one, which leaves 0 free to mean not found.
  EXPECT_EQ(SgmMemFind("abcabd", 6, "abd", 3), 4);
  EXPECT_EQ(SgmMemFind("abcabd", 6, "abe", 3), 0);

  const char fill = '*';
  char dst[9] = "........";
  SgmStrAssignPadded(dst, 8, "xyz", 3, &fill);
  EXPECT_EQ(std::string(dst, 8), "xyz*****");
  char shortDst[9] = "........";
  // A longer source is cut at the target length, and no terminator is written after it.
  SgmStrAssignPadded(shortDst, 3, "abcdefgh", 8, &fill);
  EXPECT_EQ(std::string(shortDst, 8), "abc.....");
  // Overlapping ranges copy as from a separate buffer.
  char overlap[12] = "abcdefghij";
  // A plain forward byte copy would read bytes it had already overwritten and repeat "ab".
  SgmStrAssignPadded(overlap + 2, 6, overlap, 6, &fill);
  EXPECT_EQ(std::string(overlap, 10), "ababcdefij");

  const char blank = ' ', a = 'a';
  EXPECT_EQ(SgmStrTrimmedLength("ab  ", &blank), 2);
  EXPECT_EQ(SgmStrTrimmedLength("   ", &blank), 0);
  EXPECT_EQ(SgmStrLength("abc"), 3);
  EXPECT_EQ(SgmStrIndexChar("banana", &a), 2);
  EXPECT_EQ(SgmStrLastIndexChar("banana", &a), 6);
  EXPECT_EQ(SgmStrIndexChar("", &a), 0);
  // The result is the position of the first character that differs, or 0 when there is none.
  EXPECT_EQ(SgmStrFirstOtherChar("aab", &a), 3);
  EXPECT_EQ(SgmStrFirstOtherChar("aa", &a), 0);
  char joined[16] = "ab";
  EXPECT_EQ(SgmStrAppend(joined, "cde"), 5);
  EXPECT_STREQ(joined, "abcde");
  char mixed[] = "MiXed 1";
  SgmStrToLower(mixed);
  EXPECT_STREQ(mixed, "mixed 1");
  SgmStrToUpper(mixed);
  EXPECT_STREQ(mixed, "MIXED 1");

  char squeeze[6] = "a b c";
  char* end = SgmStrSqueezeBlanks(squeeze, 5);
  EXPECT_STREQ(squeeze, "abc");
  // The terminator goes to index 3 and the blank after it remains; the returned pointer is one
  // past the terminator.
  EXPECT_EQ(squeeze[4], ' ');
  EXPECT_EQ(end, squeeze + 4);
  char none[4] = "abc";
  // With no blanks to remove, the result points at the terminator itself, not past it.
  EXPECT_EQ(SgmStrSqueezeBlanks(none, 3), none + 3);
  EXPECT_STREQ(none, "abc");
}

}  // namespace
}  // namespace sgmvecdbl_test
