// Conversions between the coefficient forms of cubics along one, two and
// three parameter directions.
#include "fem/femcubicform.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using CubicFormTestValues = std::array<double, 4>;

// The four forms of P(t) = a3 t^3 + a2 t^2 + a1 t + a0: 0 algebraic,
// 1 Hermite, 2 Bezier, 3 four-point.
std::array<CubicFormTestValues, 4> cubicFormTestForms(const CubicFormTestValues& a) {
  // Coefficients come highest power first, so Horner's scheme starts at a[0]. For {2, -1, 0.5, 3}
  // it gives p(0) = 3 and p(1) = 4.5.
  auto p = [&](double t) { return ((a[0] * t + a[1]) * t + a[2]) * t + a[3]; };
  auto dp = [&](double t) { return (3 * a[0] * t + 2 * a[1]) * t + a[2]; };
  // The inner Bezier points sit a third of the end slopes away from the ends: b1 = P(0) + P'(0)/3
  // and b2 = P(1) - P'(1)/3, written out in the coefficients.
  const double b1 = a[3] + a[2] / 3, b2 = a[3] + 2 * a[2] / 3 + a[1] / 3;
  // Hermite order is both end values, then both end slopes. The expected arrays of the tests
  // depend on it.
  return {{a, {p(0), p(1), dp(0), dp(1)}, {p(0), b1, b2, p(1)}, {p(0), p(1.0 / 3), p(2.0 / 3), p(1)}}};
}

// Row c - 1 holds the {from, to} forms of case c, as indices into cubicFormTestForms. Case 5 reads
// {3, 0}, four-point to algebraic. Each odd case and the even one after it are inverses, which the
// pairs of the next test rely on.
const int kCubicFormTestCases[12][2] = {{1, 0}, {0, 1}, {2, 0}, {0, 2}, {3, 0}, {0, 3},
                                        {3, 1}, {1, 3}, {3, 2}, {2, 3}, {1, 2}, {2, 1}};

TEST(CubicForm, EveryCaseConvertsBetweenItsForms) {
  const CubicFormTestValues cubics[] = {{2, -1, 0.5, 3}, {1, 0, 0, 0}, {0, 0, 0, 1}, {-0.75, 1.25, 4, -2}};
  for (const CubicFormTestValues& a : cubics) {
    const auto forms = cubicFormTestForms(a);
    for (int c = 1; c <= 12; ++c) {
      SCOPED_TRACE(c);
      float in[8], out[8] = {};
      const CubicFormTestValues& from = forms[static_cast<size_t>(kCubicFormTestCases[c - 1][0])];
      const CubicFormTestValues& to = forms[static_cast<size_t>(kCubicFormTestCases[c - 1][1])];
      // Both groups get the same four values, so a conversion that mishandles the second group
      // shows up at k = 4 to 7, compared through k % 4.
      for (int k = 0; k < 4; ++k) in[k] = in[4 + k] = static_cast<float>(from[static_cast<size_t>(k)]);
      const int groups = 2;
      // A start value other than 0 proves that the call itself stores the status.
      int status = -7;
      ASSERT_EQ(FEM_SHAPE_BICUBIC_COEFFS(in, &c, &groups, out, &status), 0);
      EXPECT_EQ(status, 0);
      for (int k = 0; k < 8; ++k) EXPECT_NEAR(out[k], to[static_cast<size_t>(k % 4)], 2e-5) << k;
    }
  }
  // P = t^3 in Hermite form.
  const float t3[4] = {1, 0, 0, 0};
  float h[4];
  const int kase = 2, one = 1;
  int status = 0;
  FEM_SHAPE_BICUBIC_COEFFS(t3, &kase, &one, h, &status);
  // P(0) = 0, P(1) = 1, P'(0) = 0 and P'(1) = 3 are exact in single precision, so plain equality
  // holds here.
  EXPECT_EQ(std::vector<float>(h, h + 4), (std::vector<float>{0, 1, 0, 3}));
}

TEST(CubicForm, InversePairsGiveTheIdentity) {
  const int pairs[][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
  for (const auto& p : pairs) {
    for (int m = 0; m < 4; ++m) {
      for (int j = 0; j < 4; ++j) {
        double sum = 0.0;
        // Multiplying the two tables applies case p[0] first and p[1] to its result. Returning to
        // the starting form must give the unit matrix.
        for (int k = 0; k < 4; ++k) sum += FemCubicFormEntry(p[0], m, k) * FemCubicFormEntry(p[1], k, j);
        EXPECT_NEAR(sum, m == j ? 1.0 : 0.0, 1e-14) << p[0] << " " << m << j;
      }
    }
  }
  // These two entries pin the index order: the input coefficient comes first, the output second.
  // Case 6 takes a3 (input 0) to P(1/3) (output 1) with weight (1/3)^3 = 1/27. Case 5 takes P(0)
  // to a1 with -5.5. The identity check alone would also pass with both tables transposed.
  EXPECT_DOUBLE_EQ(FemCubicFormEntry(6, 0, 1), 1.0 / 27);
  EXPECT_DOUBLE_EQ(FemCubicFormEntry(5, 0, 2), -5.5);
}

TEST(CubicForm, CasesOutsideTheTableWriteNothing) {
  const float in[64] = {1, 2, 3, 4};
  for (int kase : {0, 13, -1}) {
    // The 9s mark untouched output. 64 floats hold one block of the largest kind, the
    // three-direction one, so one buffer serves all three calls.
    std::vector<float> out(64, 9.0f);
    const int one = 1;
    int status = 0;
    EXPECT_EQ(FEM_SHAPE_BICUBIC_COEFFS(in, &kase, &one, out.data(), &status), FEM_CUBIC_STS_BAD_CASE);
    EXPECT_EQ(status, FEM_CUBIC_STS_BAD_CASE);
    EXPECT_EQ(FEM_SHAPE_CUBIC_COEFFS(in, &kase, &one, out.data(), &status), FEM_CUBIC_STS_BAD_CASE);
    EXPECT_EQ(FEM_SHAPE_TENSOR_COEFFS(in, &kase, &one, out.data(), &status), FEM_CUBIC_STS_BAD_CASE);
    EXPECT_EQ(out, std::vector<float>(64, 9.0f));
  }
  // No blocks: status 0 and nothing written.
  std::vector<float> out(16, 9.0f);
  const int kase = 5, none = 0;
  int status = -3;
  EXPECT_EQ(FEM_SHAPE_CUBIC_COEFFS(in, &kase, &none, out.data(), &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, std::vector<float>(16, 9.0f));
}

// Coefficient of u^i v^j w^k of a product of three cubics, algebraic order.
double cubicFormTestTerm(const CubicFormTestValues& f, const CubicFormTestValues& g, const CubicFormTestValues& h,
                         int i, int j, int k) {
  // The power is turned into a position: u^3 is at f[0] and the constant at f[3]. i, j and k must
  // lie in 0 to 3.
  return f[static_cast<size_t>(3 - i)] * g[static_cast<size_t>(3 - j)] * h[static_cast<size_t>(3 - k)];
}

TEST(CubicForm, BlocksConvertEachDirection) {
  // f(u) g(v) (h(w)) sampled at the four points of each direction; case 5
  // gives the products of the algebraic coefficients.
  const CubicFormTestValues f{1, -2, 0.5, 3}, g{-1, 0, 2, 1}, h{0.5, 1, -1, 2};
  const auto ff = cubicFormTestForms(f), gf = cubicFormTestForms(g), hf = cubicFormTestForms(h);
  const int kase = 5, one = 1;
  int status = -1;
  float block[16], out16[16];
  for (int k = 0; k < 4; ++k)  // first index along the first parameter (u)
    for (int m = 0; m < 4; ++m)
      block[4 * k + m] = static_cast<float>(ff[3][static_cast<size_t>(k)] * gf[3][static_cast<size_t>(m)]);
  ASSERT_EQ(FEM_SHAPE_CUBIC_COEFFS(block, &kase, &one, out16, &status), 0);
  // The output keeps the input's layout, first direction slowest and highest power first. Entry 0
  // is the u^3 v^3 coefficient, 1 * -1 = -1, and entry 15 the constant, 3 * 1 = 3.
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b)
      EXPECT_NEAR(out16[4 * a + b], f[static_cast<size_t>(a)] * g[static_cast<size_t>(b)], 1e-4);
  float cube[64], out64[64];
  for (int p = 0; p < 4; ++p)
    for (int q = 0; q < 4; ++q)
      for (int r = 0; r < 4; ++r)
        cube[16 * p + 4 * q + r] = static_cast<float>(ff[3][static_cast<size_t>(p)] * gf[3][static_cast<size_t>(q)] *
                                                      hf[3][static_cast<size_t>(r)]);
  ASSERT_EQ(FEM_SHAPE_TENSOR_COEFFS(cube, &kase, &one, out64, &status), 0);
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b)
      for (int d = 0; d < 4; ++d)
        // Single-precision samples, amplified by the conversion's entries.
        EXPECT_NEAR(out64[16 * a + 4 * b + d], cubicFormTestTerm(f, g, h, 3 - a, 3 - b, 3 - d), 5e-3) << a << b << d;
  // Identical Bezier rows with case 12: rows 1 and 2 are the Hermite row,
  // the first-direction tangents 0.
  const float bez[4] = {0, 1, 3, 2};
  float rows[16], hermite[16];
  for (int k = 0; k < 4; ++k)
    for (int m = 0; m < 4; ++m) rows[4 * k + m] = bez[m];
  const int toHermite = 12;
  ASSERT_EQ(FEM_SHAPE_CUBIC_COEFFS(rows, &toHermite, &one, hermite, &status), 0);
  const float expectedRow[4] = {0, 2, 3, -3};
  for (int m = 0; m < 4; ++m) {
    EXPECT_NEAR(hermite[m], expectedRow[m], 1e-5);
    EXPECT_NEAR(hermite[4 + m], expectedRow[m], 1e-5);
    EXPECT_NEAR(hermite[8 + m], 0.0f, 1e-5);
    EXPECT_NEAR(hermite[12 + m], 0.0f, 1e-5);
  }
}

}  // namespace
