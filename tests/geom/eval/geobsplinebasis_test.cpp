// The spline span searches against the linear rules they replace, on knot
// vectors with repeated, clamped and empty end intervals, and the fused
// basis pass against hand-worked uniform cubic values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geom/eval/geobsplinebasis.h"
#include "tests/geom/geomtestblobs.h"

namespace {

using geomtest::word;

std::vector<int32_t> knotWords(const std::vector<double>& knots) {
  std::vector<int32_t> w;
  for (double k : knots) w.push_back(word(k));
  return w;
}

// The curve form's rule by a scan: the first non-empty [t(i), t(i + 1)),
// i = k..n, holding x; the last non-empty one when none does.
int curveSpanByScan(const std::vector<double>& t, int n, int k, double x) {
  int span = 0;
  for (int i = k; i <= n; ++i) {
    if (!(t[i] - t[i - 1] > 0.0)) continue;
    span = i;
    if (x < t[i]) break;
  }
  return span;
}

// The surface form's rule by a scan: k in 1..count - 1 with t(k) != t(k +
// 1) and t(k) <= x < t(k + 1), else count; then clamped to [order, count].
// x before t(order) takes the first span, whose polynomials extrapolate,
// also when the first knots are repeated.
int surfaceSpanByScan(const std::vector<double>& t, int count, int order, double x) {
  if (x < t[order - 1]) return order;
  int span = count;
  for (int k = 1; k <= count - 1; ++k) {
    const double a = t[k - 1], b = t[k];
    if (a == b) continue;
    if ((k == 1 && x < a) || (a <= x && x < b)) {
      span = k;
      break;
    }
  }
  return span < order ? order : (span > count ? count : span);
}

struct KnotCase {
  const char* name;
  std::vector<double> knots;
  int order;
};

const KnotCase kKnotCases[] = {
    {"clamped-cubic", {0, 0, 0, 0, 0.25, 0.375, 0.75, 1, 1, 1, 1}, 4},
    {"repeated-interior", {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, 3},
    {"unclamped", {-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3, 0.4}, 3},
    {"empty-end-intervals", {0, 0, 0, 0, 0.5, 1, 1, 1, 1, 1}, 4},
    {"linear", {0, 0, 0.2, 0.4, 0.4, 0.9, 1, 1}, 2},
    {"order-one", {0, 0.5, 0.5, 1}, 1},
};

TEST(GeomEvalBsplineBasis, SpanSearchesFollowTheScanRules) {
  for (const KnotCase& c : kKnotCases) {
    const std::vector<int32_t> w = knotWords(c.knots);
    const int count = static_cast<int>(c.knots.size()) - c.order;
    std::vector<double> xs = {-1.0, 2.0};
    for (double k : c.knots)
      for (double off : {-1e-9, 0.0, 1e-9, 0.01}) xs.push_back(static_cast<float>(k) + off);
    for (double x : xs) {
      std::vector<double> t;
      for (double k : c.knots) t.push_back(static_cast<float>(k));
      EXPECT_EQ(sgmbsp::curveSpan(w.data(), count, c.order, x), curveSpanByScan(t, count, c.order, x))
          << c.name << " x=" << x;
      EXPECT_EQ(sgmbsp::surfaceSpan(w.data(), count, c.order, x), surfaceSpanByScan(t, count, c.order, x))
          << c.name << " x=" << x;
    }
  }
}

TEST(GeomEvalBsplineBasis, CurveSpanIsZeroWithoutANonEmptyInterval) {
  const std::vector<int32_t> w = knotWords({1, 1, 1, 1, 1, 1});
  EXPECT_EQ(sgmbsp::curveSpan(w.data(), 3, 3, 1.0), 0);
}

// Uniform cubic on integer knots, span [3, 4), local s = x - 3: the four
// functions are (1 - s)^3 / 6, (3 s^3 - 6 s^2 + 4) / 6,
// (-3 s^3 + 3 s^2 + 3 s + 1) / 6 and s^3 / 6, with their derivatives.
TEST(GeomEvalBsplineBasis, UniformCubicMatchesHandValues) {
  const std::vector<int32_t> w = knotWords({0, 1, 2, 3, 4, 5, 6, 7});
  for (double s : {0.0, 1e-7, 0.3, 0.5, 0.999999}) {
    const double x = 3.0 + s;
    const double want[4][4] = {
        {(1 - s) * (1 - s) * (1 - s) / 6, (3 * s * s * s - 6 * s * s + 4) / 6,
         (-3 * s * s * s + 3 * s * s + 3 * s + 1) / 6, s * s * s / 6},
        {-(1 - s) * (1 - s) / 2, (9 * s * s - 12 * s) / 6, (-9 * s * s + 6 * s + 3) / 6, s * s / 2},
        {1 - s, (18 * s - 12) / 6, (-18 * s + 6) / 6, s},
        {-1, 3, -3, 1}};
    double ders[16], work[28];
    for (int nd = 0; nd <= 3; ++nd) {
      sgmbsp::basisDers(w.data(), 3, 4, x, nd, 1e-8, ders, work);
      double fixed[16], fixedWork[28];
      sgmbsp::basisDers(w.data(), 3, std::integral_constant<int, 4>{}, x, nd, 1e-8, fixed, fixedWork);
      for (int q = 0; q <= nd; ++q)
        for (int r = 0; r < 4; ++r) {
          EXPECT_NEAR(ders[q * 4 + r], want[q][r], 1e-14) << "s=" << s << " q=" << q << " r=" << r;
          EXPECT_EQ(fixed[q * 4 + r], ders[q * 4 + r]);
        }
    }
  }
}

// Derivatives above the degree are zero; a zero-length knot interval adds
// nothing; the values keep partition of unity however small they are.
TEST(GeomEvalBsplineBasis, HighDerivativesVanishAndValuesSumToOne) {
  const std::vector<int32_t> w = knotWords({0, 0, 0, 0.5, 0.5, 1, 1, 1});
  for (double x : {0.5, 0.5 + 1e-12, 0.75, 1.0 - 1e-12}) {
    const int span = sgmbsp::surfaceSpan(w.data(), 5, 3, x);
    double ders[12], work[21];
    sgmbsp::basisDers(w.data(), span - 1, 3, x, 3, 1e-8, ders, work);
    double sum = 0.0, dsum = 0.0;
    for (int r = 0; r < 3; ++r) {
      sum += ders[r];
      dsum += ders[3 + r];
      EXPECT_GE(ders[r], 0.0);
      EXPECT_EQ(ders[9 + r], 0.0);
    }
    EXPECT_NEAR(sum, 1.0, 1e-15) << x;
    EXPECT_NEAR(dsum, 0.0, 1e-12) << x;
  }
  // Right beside the double knot the first function is of order 1e-24:
  // kept, not set to zero.
  double ders[9], work[21];
  sgmbsp::basisDers(w.data(), 4, 3, 0.5 + 1e-12, 0, 1e-8, ders, work);
  EXPECT_GT(ders[2], 0.0);
  EXPECT_LT(ders[2], 1e-20);
}

}  // namespace
