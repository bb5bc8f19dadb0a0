// Curve parameters at fractions of the arc length, on degree-1 B-splines
// whose lengths and parameters are known in closed form: every pole-to-pole
// stretch is straight and its parameter runs evenly over its knot span.
#include "geom/build/arclength.h"
#include "geom/build/arcreparam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geom/math/blobheader.h"

namespace h53_arclength_test {

// A degree-1 curve of form 102 through the points with the given interior
// knots (one fewer than the spans).
std::vector<int32_t> polyline102(const std::vector<float>& pts, const std::vector<float>& interior) {
  const int n = static_cast<int>(pts.size() / 3);
  std::vector<float> knots = {0, 0};
  knots.insert(knots.end(), interior.begin(), interior.end());
  knots.insert(knots.end(), {1, 1});
  const int nk = static_cast<int>(knots.size());
  std::vector<int32_t> b(static_cast<size_t>(25 + nk + 3 * n), 0);
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 102, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  b[21] = n, b[22] = 2, b[23] = 3, b[24] = 0;
  GeomBlobSetReals(b.data(), 25, knots.data(), nk);
  GeomBlobSetReals(b.data(), 25 + nk, pts.data(), 3 * n);
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// The knots 0 .. 1 of `stretches` spans, a third of them narrow (1.1e-6 to
// 1e-4 of the range) and the others sharing the rest, as single-precision
// values.
std::vector<double> seededKnots(std::mt19937& g, int stretches) {
  std::uniform_real_distribution<double> unit(0.0, 1.0), logGap(std::log(1.1e-6), std::log(1e-4));
  std::vector<double> w(static_cast<size_t>(stretches));
  for (double& x : w) x = unit(g) < 0.33 ? -std::exp(logGap(g)) : 0.5 + unit(g);
  if (w[0] < 0) w[0] = 1.0;
  double wide = 0.0, narrow = 0.0;
  for (double x : w) {
    if (x < 0)
      narrow -= x;
    else
      wide += x;
  }
  std::vector<double> knots = {0.0};
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    const double span = w[i] < 0 ? -w[i] : w[i] / wide * (1.0 - narrow);
    knots.push_back(static_cast<double>(static_cast<float>(knots.back() + span)));
  }
  knots.push_back(1.0);
  return knots;
}

// Curves of 3 to 12 straight stretches turning at random, a third of their
// knot spans narrow (1.1e-6 to 1e-4 of the range): the parameter at each of
// 41 fractions of the length is the closed form's, to the rounding of a
// single-precision parameter.
TEST(CurveArcLengthParameters, StretchesOnNarrowKnotSpansAreMeasured) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937 g(seed);
    const int stretches = std::uniform_int_distribution<int>(3, 12)(g);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::vector<double> knots = seededKnots(g, stretches);
    std::vector<float> pts = {0, 0, 0}, interior(knots.begin() + 1, knots.end() - 1);
    std::vector<double> cumulative = {0.0};
    for (int i = 0; i < stretches; ++i) {
      const float step[3] = {static_cast<float>(2 * unit(g) - 1), static_cast<float>(2 * unit(g) - 1),
                             static_cast<float>(unit(g) - 0.5)};
      const size_t at = pts.size() - 3;
      double d = 0.0;
      for (int c = 0; c < 3; ++c) {
        pts.push_back(pts[at + static_cast<size_t>(c)] + step[c]);
        const double e = static_cast<double>(pts.back()) - pts[at + static_cast<size_t>(c)];
        d += e * e;
      }
      cumulative.push_back(cumulative.back() + std::sqrt(d));
    }
    const std::vector<int32_t> curve = polyline102(pts, interior);
    std::vector<float> fractions, got(41);
    for (int i = 0; i <= 40; ++i) fractions.push_back(static_cast<float>(i / 40.0));
    const int count = 41;
    int status = -1;
    SGM_CURVE_CONVERT_S_TO_U(curve.data(), &count, fractions.data(), got.data(), &status);
    ASSERT_EQ(status, 0) << "seed " << seed;
    for (int i = 0; i <= 40; ++i) {
      const double s = static_cast<double>(fractions[static_cast<size_t>(i)]) * cumulative.back();
      size_t k = 0;
      while (k + 2 < cumulative.size() && cumulative[k + 1] < s) ++k;
      const double along =
          cumulative[k + 1] > cumulative[k] ? (s - cumulative[k]) / (cumulative[k + 1] - cumulative[k]) : 0.0;
      const double want = knots[k] + (knots[k + 1] - knots[k]) * std::clamp(along, 0.0, 1.0);
      EXPECT_NEAR(got[static_cast<size_t>(i)], want, 2e-7)
          << "seed " << seed << ", fraction " << fractions[static_cast<size_t>(i)];
    }
  }
}

// The curve of the length-3 staircase with its middle stretch on a knot
// span of 5e-5: half its length lies at the middle of that span.
TEST(CurveArcLengthParameters, TheMiddleOfANarrowMiddleStretch) {
  const float g = 5e-5f;
  const std::vector<int32_t> curve = polyline102({0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 1, 0}, {0.5f, 0.5f + g});
  const float fractions[3] = {1.0f / 6.0f, 0.5f, 5.0f / 6.0f};
  float got[3] = {};
  const int count = 3;
  int status = -1;
  SGM_CURVE_CONVERT_S_TO_U(curve.data(), &count, fractions, got, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(got[0], 0.25, 1e-6);
  EXPECT_NEAR(got[1], 0.5 + 0.5 * static_cast<double>(g), 1e-7);
  EXPECT_NEAR(got[2], 0.5 + g + 0.5 * (0.5 - static_cast<double>(g)), 1e-6);
}

// The arc-length fractions of the knots of seeded staircases, a third of
// whose knot spans are narrow, and of points in their spans are the closed
// form's.
TEST(CurveArcLengthFractions, NarrowKnotSpansCountTheirStretches) {
  for (unsigned seed = 11; seed <= 16; ++seed) {
    std::mt19937 g(seed);
    const int stretches = std::uniform_int_distribution<int>(3, 10)(g);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::vector<double> knots = seededKnots(g, stretches);
    std::vector<float> pts = {0, 0, 0}, interior(knots.begin() + 1, knots.end() - 1);
    std::vector<double> cumulative = {0.0};
    for (int i = 0; i < stretches; ++i) {
      const size_t at = pts.size() - 3;
      double d = 0.0;
      for (int c = 0; c < 3; ++c) {
        pts.push_back(pts[at + static_cast<size_t>(c)] + static_cast<float>(2 * unit(g) - 1));
        const double e = static_cast<double>(pts.back()) - pts[at + static_cast<size_t>(c)];
        d += e * e;
      }
      cumulative.push_back(cumulative.back() + std::sqrt(d));
    }
    const std::vector<int32_t> curve = polyline102(pts, interior);
    // Each knot and the middle of each span.
    std::vector<float> u;
    std::vector<double> want;
    for (size_t k = 0; k + 1 < knots.size(); ++k) {
      u.push_back(static_cast<float>(knots[k]));
      want.push_back(cumulative[k] / cumulative.back());
      const double mid = static_cast<float>(0.5 * (knots[k] + knots[k + 1]));
      u.push_back(static_cast<float>(mid));
      want.push_back(
          (cumulative[k] + (cumulative[k + 1] - cumulative[k]) * (mid - knots[k]) / (knots[k + 1] - knots[k])) /
          cumulative.back());
    }
    std::vector<float> s(u.size());
    int status = -1;
    GeomCurveConvertUToS(curve.data(), static_cast<int>(u.size()), u.data(), s.data(), &status);
    ASSERT_EQ(status, 0) << "seed " << seed;
    for (size_t i = 0; i < u.size(); ++i) EXPECT_NEAR(s[i], want[i], 1e-6) << "seed " << seed << ", u " << u[i];
  }
}

}  // namespace h53_arclength_test
