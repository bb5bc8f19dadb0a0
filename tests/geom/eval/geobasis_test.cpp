// Span search and the cubic basis tables: hand-worked values, the row rules
// of the by-reference and plain entries, and each derivative row against
// central differences of the row above.
#include "geom/eval/geobasis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace sgmbasis_test {
namespace {

std::vector<int32_t> breakWords(std::initializer_list<float> b) {
  std::vector<int32_t> w;
  for (float f : b) {
    int32_t x;
    std::memcpy(&x, &f, 4);
    w.push_back(x);
  }
  return w;
}

TEST(GeomEvalBasis, FindSpanSkipsZeroLengthSpansExceptAtTheEnd) {
  const std::vector<int32_t> a = breakWords({0, 1, 1, 2});
  const std::vector<int32_t> b = breakWords({0, 1, 2, 2});
  struct Case {
    const std::vector<int32_t>* breaks;
    float t;
    int span;
  } cases[] = {{&a, 0.5f, 1}, {&a, 1.0f, 3}, {&a, 2.0f, 3}, {&a, 7.0f, 3}, {&a, -3.0f, 1},
               {&b, 1.5f, 2}, {&b, 2.0f, 3}, {&b, 1.0f, 2}, {&b, NAN, 3}};
  for (const Case& c : cases) {
    const int n = 4;
    EXPECT_EQ(FIND_SPAN(&n, c.breaks->data(), &c.t), c.span) << c.t;
    EXPECT_EQ(FIND_SPAN_SHIM(4, c.breaks->data(), c.t), c.span) << c.t;
  }
  for (int n : {0, 1}) EXPECT_EQ(FIND_SPAN_SHIM(n, a.data(), 0.5f), 0);
}

// The double search over seeded break lists (repeated breaks, spans down to
// 1e-7 wide): the span found holds t between its distinct ends, values a
// hair (far less than a float step) either side of a break keep their side,
// and at a float-exact t the single-precision search agrees.
TEST(GeomEvalBasis, FindSpanDblKeepsTheSideOfEveryBreak) {
  for (unsigned seed : {5u, 77u, 9001u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0), narrow(std::log(1e-7), std::log(1e-2));
    for (int trial = 0; trial < 40; ++trial) {
      std::vector<float> b = {static_cast<float>(unit(g) - 0.5)};
      const int n = 2 + static_cast<int>(unit(g) * 12);
      while (static_cast<int>(b.size()) < n) {
        const double r = unit(g);
        const double step = r < 0.2 ? 0.0 : r < 0.6 ? std::exp(narrow(g)) : 0.3 * unit(g) + 1e-3;
        float next = static_cast<float>(b.back() + step);
        if (step > 0.0 && next <= b.back()) next = std::nextafter(b.back(), 2.0f);
        b.push_back(next);
      }
      if (b.back() == b.front()) b.back() = std::nextafter(b.front(), 2.0f);
      std::vector<int32_t> w(b.size());
      std::memcpy(w.data(), b.data(), 4 * b.size());
      const auto holds = [&](double t) {
        const int k = FindSpanDbl(n, w.data(), t);
        ASSERT_GE(k, 1);
        ASSERT_LE(k, n - 1);
        const double lo = b[static_cast<size_t>(k - 1)], hi = b[static_cast<size_t>(k)];
        if (t >= b.back()) {
          EXPECT_EQ(k, n - 1) << seed << " " << trial << " " << t;
        } else {
          EXPECT_LT(lo, hi) << seed << " " << trial << " " << t;
          if (t >= b.front()) {
            EXPECT_TRUE(lo <= t && t < hi) << seed << " " << trial << " " << t;
          }
        }
      };
      for (int q = 0; q < n; ++q) {
        const double x = b[static_cast<size_t>(q)];
        const double h = 1e-3 * (std::nextafter(static_cast<float>(x), 2.0f) - static_cast<float>(x));
        holds(x - h), holds(x), holds(x + h);
        const float xf = static_cast<float>(x);
        EXPECT_EQ(FindSpanDbl(n, w.data(), xf), FIND_SPAN(&n, w.data(), &xf)) << seed << " " << trial << " " << q;
      }
      for (int q = 0; q < 20; ++q) holds(b.front() + (unit(g) * 1.2 - 0.1) * (b.back() - b.front()));
    }
  }
  EXPECT_EQ(FindSpanDbl(1, nullptr, 0.5), 0);
}

using Basis = std::function<void(double, int, double*)>;

// Each row r + 1 is the derivative of row r.
void expectRowsAreDerivatives(const Basis& basis, const char* name) {
  for (double t : {-0.3, 0.0, 0.35, 0.8, 1.0, 1.4}) {
    double a[20], b[20], c[20];
    basis(t, 5, c);
    basis(t + 1e-6, 5, a);
    basis(t - 1e-6, 5, b);
    for (int r = 0; r < 4; ++r)
      for (int j = 0; j < 4; ++j)
        EXPECT_NEAR((a[4 * r + j] - b[4 * r + j]) / 2e-6, c[4 * (r + 1) + j], 1e-6)
            << name << " t=" << t << " row " << r + 1 << " function " << j;
  }
}

TEST(GeomEvalBasis, CubicBasesHoldTheirDefiningValues) {
  double h[20];
  HERMITE_BASIS_SHIM(0.0, 2, h);
  const double h0[8] = {1, 0, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(h[i], h0[i]) << i;
  HERMITE_BASIS_SHIM(1.0, 2, h);
  const double h1[8] = {0, 1, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(h[i], h1[i]) << i;
  double b[20];
  BEZIER_BASIS_SHIM(0.5, 1, b);
  const double b0[4] = {0.125, 0.375, 0.375, 0.125};
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(b[i], b0[i]) << i;
  // The rows of every basis sum as the constant 1 (Hermite h1 + h2,
  // Bernstein all four) and their derivatives.
  for (double t : {-0.5, 0.2, 0.9}) {
    HERMITE_BASIS_SHIM(t, 5, h);
    BEZIER_BASIS_SHIM(t, 5, b);
    for (int r = 0; r < 5; ++r) {
      EXPECT_NEAR(h[4 * r] + h[4 * r + 1], r == 0 ? 1.0 : 0.0, 1e-12);
      EXPECT_NEAR(b[4 * r] + b[4 * r + 1] + b[4 * r + 2] + b[4 * r + 3], r == 0 ? 1.0 : 0.0, 1e-12);
    }
  }
  expectRowsAreDerivatives([](double t, int n, double* o) { HERMITE_BASIS(&t, &n, o); }, "hermite");
  expectRowsAreDerivatives([](double t, int n, double* o) { BEZIER_BASIS(&t, &n, o); }, "bezier");
  expectRowsAreDerivatives([](double t, int n, double* o) { CUBIC_POWER_TERMS(&t, &n, o); }, "power");
}

TEST(GeomEvalBasis, RowCountsFillTheirRows) {
  using Entry = void (*)(const double*, const int*, double*);
  const Entry entries[3] = {HERMITE_BASIS, BEZIER_BASIS, CUBIC_POWER_TERMS};
  for (Entry e : entries)
    for (int n : {-2, 0, 1, 2, 3, 4, 5, 7}) {
      double out[20];
      for (double& x : out) x = 99.0;
      const double t = 0.3;
      e(&t, &n, out);
      const int rows = n >= 1 && n <= 4 ? n : 5;
      for (int i = 0; i < 20; ++i) {
        if (i >= 4 * rows)
          EXPECT_EQ(out[i], 99.0) << "n=" << n << " " << i;
        else if (i >= 16)
          EXPECT_EQ(out[i], 0.0) << "n=" << n << " " << i;
        else
          EXPECT_NE(out[i], 99.0) << "n=" << n << " " << i;
      }
    }
  // The plain Hermite table writes values only for a count of 1 or less and
  // row 4 only from 5 on.
  double out[20];
  for (double& x : out) x = 99.0;
  HermiteBasisDbl(0.3, 0, out);
  EXPECT_NE(out[3], 99.0);
  EXPECT_EQ(out[4], 99.0);
  HermiteBasisDbl(0.3, 4, out);
  EXPECT_EQ(out[16], 99.0);
}

TEST(GeomEvalBasis, PowerBasisRowsOfAnyOrder) {
  const int k = 4, m = 3;
  const double t = 2.0;
  double table[16];
  POWER_BASIS_DBL(&k, &t, &m, table);
  const double want[16] = {1, 2, 4, 8, 0, 1, 4, 12, 0, 0, 2, 12, 0, 0, 0, 6};
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(table[i], want[i]) << i;
  // Order 7 at t = 1.5 against the closed form (j - 1)! / (j - 1 - r)! t^(j-1-r).
  const int k7 = 7;
  const double t7 = 1.5;
  double big[28];
  POWER_BASIS_DBL(&k7, &t7, &m, big);
  for (int r = 0; r < 4; ++r)
    for (int j = 0; j < 7; ++j) {
      double f = j < r ? 0.0 : 1.0;
      for (int q = 0; q < r && j >= r; ++q) f *= j - q;
      EXPECT_NEAR(big[7 * r + j], j < r ? 0.0 : f * std::pow(t7, j - r), 1e-12) << r << " " << j;
    }
  // One function: the value 1 and zero derivatives; none: nothing written.
  const int one = 1, none = 0;
  double small[4] = {9, 9, 9, 9};
  POWER_BASIS_DBL(&one, &t, &m, small);
  EXPECT_EQ(small[0], 1.0);
  EXPECT_EQ(small[1], 0.0);
  EXPECT_EQ(small[3], 0.0);
  double untouched[4] = {9, 9, 9, 9};
  POWER_BASIS_DBL(&none, &t, &m, untouched);
  EXPECT_EQ(untouched[0], 9.0);
}

}  // namespace
}  // namespace sgmbasis_test
