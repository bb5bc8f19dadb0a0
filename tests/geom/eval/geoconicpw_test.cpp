// Planar conics, piecewise Hermite curves and laws, point padding and
// uniform knots against closed forms and values worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geom/eval/geoconic.h"
#include "geom/eval/geoknots.h"
#include "geom/eval/geopwherm.h"

namespace sgmconicpw_test {
namespace {

constexpr float kUnset = -777.0f;
constexpr double kPi = 3.14159265358979323846;

TEST(ConicEval, EllipseRotationAndKinds) {
  float rec[10] = {1, 5, 2, 1, 0, static_cast<float>(kPi / 2), 0, 0, 1, 0};
  float out[12];
  ASSERT_EQ(ConicEval(rec, 0.0f, 3, out), 0);
  const float p0[12] = {2,
                        0,
                        5,
                        0,
                        static_cast<float>(kPi / 2),
                        0,
                        -2 * static_cast<float>(kPi * kPi / 4),
                        0,
                        0,
                        0,
                        -static_cast<float>(kPi * kPi * kPi / 8),
                        0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(out[i], p0[i], 1e-5) << i;
  ConicEval(rec, 1.0f, 0, out);
  EXPECT_NEAR(out[0], 0, 1e-6);
  EXPECT_NEAR(out[1], 1, 1e-6);
  // Closed form at t = 0.3 with a rotation of 30 degrees.
  const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
  rec[6] = 1, rec[7] = -2, rec[8] = static_cast<float>(c), rec[9] = static_cast<float>(s);
  ConicEval(rec, 0.3f, 1, out);
  const double th = 0.3 * kPi / 2, X = 1 + 2 * std::cos(th), Y = -2 + std::sin(th);
  EXPECT_NEAR(out[0], c * X + s * Y, 1e-6);
  EXPECT_NEAR(out[1], c * Y - s * X, 1e-6);
  const double Xd = -2 * std::sin(th) * kPi / 2, Yd = std::cos(th) * kPi / 2;
  EXPECT_NEAR(out[3], c * Xd + s * Yd, 1e-5);
  EXPECT_NEAR(out[4], c * Yd - s * Xd, 1e-5);
  // Quarter turn: t = 0 of the first ellipse goes to (0, -2).
  float turned[10] = {1, 5, 2, 1, 0, static_cast<float>(kPi / 2), 0, 0, 0, 1};
  ConicEval(turned, 0.0f, 0, out);
  EXPECT_NEAR(out[0], 0, 1e-6);
  EXPECT_NEAR(out[1], -2, 1e-6);
  for (float kind : {0.0f, 4.0f}) {
    float bad[12] = {kind};
    std::fill(out, out + 12, kUnset);
    EXPECT_EQ(ConicEval(bad, 0.5f, 3, out), 1);
    for (float f : out) EXPECT_EQ(f, kUnset);
  }
  std::fill(out, out + 12, kUnset);
  ConicEval(rec, 0.5f, 0, out);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i] == kUnset, i >= 3);
}

TEST(ConicEval, HyperbolaBranchesAgainstDifferences) {
  float rec[11] = {2, 0, 1, 1, 0, 0, 0, 0, 1, 0, -1};
  float out[12];
  ConicEval(rec, 0.5f, 0, out);
  EXPECT_NEAR(out[0], 1, 1e-7);
  EXPECT_NEAR(out[1], 0, 1e-7);
  rec[10] = 1;
  ConicEval(rec, 0.5f, 0, out);
  EXPECT_NEAR(out[0], 0, 1e-7);
  EXPECT_NEAR(out[1], 1, 1e-7);
  // Derivatives against the closed form x = a sec, y = b tan over an arc.
  for (float flag : {-1.0f, 1.0f}) {
    float h[11] = {2, 0, 2, 3, -0.4f, 0.6f, 0, 0, 1, 0, flag};
    ConicEval(h, 0.4f, 3, out);
    const double d = 1.0, th = -0.4 + 0.4 * d, se = 1 / std::cos(th), ta = std::tan(th);
    const double secD[4] = {se, se * ta, se * (se * se + ta * ta), se * ta * ta * ta + 5 * se * se * se * ta};
    const double tanD[4] = {ta, se * se, 2 * se * se * ta, 4 * se * se * ta * ta + 2 * se * se * se * se};
    for (int k = 0; k < 4; ++k) {
      const double X = 2 * (flag < 0 ? secD[k] : tanD[k]), Y = 3 * (flag < 0 ? tanD[k] : secD[k]);
      EXPECT_NEAR(out[3 * k], X, 1e-5 * (1 + std::fabs(X))) << flag << " " << k;
      EXPECT_NEAR(out[3 * k + 1], Y, 1e-5 * (1 + std::fabs(Y))) << flag << " " << k;
    }
  }
}

TEST(ConicEval, Parabola) {
  // s0 = 0, s1 = 2, x = s, y = s^2.
  const float rec[12] = {3, 1, 0, 2, 0, 1, 1, 0, 0, 0, 1, 0};
  float out[12];
  ASSERT_EQ(ConicEval(rec, 0.5f, 3, out), 0);
  const float expect[12] = {1, 1, 1, 2, 4, 0, 0, 8, 0, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(out[i], expect[i]) << i;
}

struct Words {
  std::vector<int32_t> w;
  void i(int v) { w.push_back(v); }
  void r(float f) {
    int32_t x;
    std::memcpy(&x, &f, sizeof x);
    w.push_back(x);
  }
};

// Curve x = t, y = t^2 over breakpoints b as Hermite spans.
Words parabolaCurve(const std::vector<float>& b) {
  Words c;
  c.i(2), c.i(0), c.i(static_cast<int>(b.size()) - 1);
  for (float x : b) c.r(x);
  for (size_t k = 0; k + 1 < b.size(); ++k) {
    const float a = b[k], e = b[k + 1], L = e - a;
    for (float f : {a, e, L, L, a * a, e * e, 2 * a * L, 2 * e * L}) c.r(f);
  }
  return c;
}

TEST(PiecewiseCurve, SpansExtrapolationAndDerivatives) {
  // Spans of different lengths make the span choice visible through the
  // distinct cubic on each side: span 2 here is y = t^2 + (t - 1)^3 style.
  Words c = parabolaCurve({0, 1, 3});
  float out[8];
  for (float t : {0.5f, 1.0f, 2.0f, 3.0f, 5.0f, -1.0f}) {
    ASSERT_EQ(PiecewiseCurveEval(c.w.data(), t, 3, out), 0);
    EXPECT_NEAR(out[0], t, 1e-5) << t;
    EXPECT_NEAR(out[1], t * t, 1e-4) << t;
    EXPECT_NEAR(out[2], 1, 1e-5);
    EXPECT_NEAR(out[3], 2 * t, 1e-4);
    EXPECT_NEAR(out[5], 2, 1e-4);
    EXPECT_NEAR(out[7], 0, 1e-4);
  }
  // t = 1 belongs to span 1: a record whose span 2 is a different line.
  Words two;
  two.i(2), two.i(0), two.i(2);
  for (float b : {0.f, 1.f, 2.f}) two.r(b);
  for (float f : {0.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f, 0.f}) two.r(f);  // x = t, y = 0
  for (float f : {5.f, 6.f, 1.f, 1.f, 7.f, 7.f, 0.f, 0.f}) two.r(f);  // x = t + 4, y = 7
  PiecewiseCurveEval(two.w.data(), 1.0f, 0, out);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  PiecewiseCurveEval(two.w.data(), 1.0001f, 0, out);
  EXPECT_NEAR(out[0], 5.0001f, 1e-5);
  PiecewiseCurveEval(two.w.data(), 3.0f, 0, out);
  EXPECT_FLOAT_EQ(out[0], 7.0f) << "span 2 extrapolated to tau = 2";
  // Order 0 clears and writes two reals.
  std::fill(out, out + 8, kUnset);
  PiecewiseCurveEval(two.w.data(), 0.5f, 0, out);
  EXPECT_EQ(out[2], kUnset);
}

TEST(PiecewiseCurve, ZeroLengthSpansAndBadRecords) {
  Words skip = parabolaCurve({0, 1});
  // Breakpoints 0, 0, 1: a zero-length first span then x = t.
  Words z;
  z.i(2), z.i(0), z.i(2);
  for (float b : {0.f, 0.f, 1.f}) z.r(b);
  for (int k = 0; k < 8; ++k) z.r(99.0f);
  for (float f : {0.f, 1.f, 1.f, 1.f, 3.f, 3.f, 0.f, 0.f}) z.r(f);
  float out[8];
  ASSERT_EQ(PiecewiseCurveEval(z.w.data(), 0.0f, 1, out), 0);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[1], 3.0f);
  // Breakpoints 0, 1, 1 at t = 5: the last span has zero length.
  Words e;
  e.i(2), e.i(0), e.i(2);
  for (float b : {0.f, 1.f, 1.f}) e.r(b);
  for (int k = 0; k < 16; ++k) e.r(1.0f);
  EXPECT_EQ(PiecewiseCurveEval(e.w.data(), 5.0f, 0, out), 1);
  skip.w[0] = 3;
  EXPECT_EQ(PiecewiseCurveEval(skip.w.data(), 0.5f, 0, out), 1);
  Words none;
  none.i(2), none.i(0), none.i(0), none.r(0.0f);
  EXPECT_EQ(PiecewiseCurveEval(none.w.data(), 0.5f, 0, out), 1);
}

TEST(HermiteLawPair, SplineAndIdentityForms) {
  Words id;
  id.i(1), id.i(0), id.i(7);
  float a[4], b[4];
  int p = 0, q = 0;
  std::fill(a, a + 4, kUnset);
  EXPECT_EQ(HermiteLawPairEval(id.w.data(), 0.3f, 0, a, b, &p, &q), 0);
  EXPECT_FLOAT_EQ(a[0], 0.3f);
  EXPECT_FLOAT_EQ(a[1], 1.0f);
  EXPECT_EQ(a[3], 0.0f);
  EXPECT_FLOAT_EQ(b[1], 1.0f);
  EXPECT_EQ(p, 2);
  EXPECT_EQ(q, 9);
  // Law 1: f = t^2 over breakpoints 0, 2 (one span); law 2: g = 3 t over
  // 0, 1, 4 (two spans); then the word after the laws and c = 5.
  Words law;
  law.i(0);
  law.i(2), law.r(0), law.r(2);
  for (float f : {0.f, 4.f, 0.f, 8.f}) law.r(f);
  law.i(3), law.r(0), law.r(1), law.r(4);
  for (float f : {0.f, 3.f, 3.f, 3.f, 3.f, 12.f, 9.f, 9.f}) law.r(f);
  law.i(0), law.i(5);
  for (float t : {0.5f, 1.0f, 3.0f}) {
    ASSERT_EQ(HermiteLawPairEval(law.w.data(), t, 2, a, b, &p, &q), 0);
    EXPECT_NEAR(a[0], t * t, 1e-5);
    EXPECT_NEAR(a[1], 2 * t, 1e-5);
    EXPECT_NEAR(a[2], 2, 1e-5);
    EXPECT_NEAR(b[0], 3 * t, 1e-5);
    EXPECT_NEAR(b[1], 3, 1e-5);
    EXPECT_NEAR(b[2], 0, 1e-5);
  }
  EXPECT_EQ(p, 1 + 7 + 12 + 1);
  EXPECT_EQ(q, p + 5);
  // A zero-length law span is refused without writing.
  Words flat = law;
  flat.w[3] = flat.w[2];
  std::fill(a, a + 4, kUnset);
  EXPECT_EQ(HermiteLawPairEval(flat.w.data(), 0.0f, 1, a, b, &p, &q), 1);
  EXPECT_EQ(a[0], kUnset);
}

TEST(UniformKnots, ValuesAndRefusals) {
  float k[16];
  const int m = 10, order = 4;
  int st = -1;
  UNIFORM_KNOTS(&m, &order, k, &st);
  ASSERT_EQ(st, 0);
  const float third = 1.0f / 3.0f;
  const float expect[14] = {-third, 0, 0, 0, third, third, third, 2 * third, 2 * third, 2 * third, 1, 1, 1, 1 + third};
  for (int i = 0; i < 14; ++i) EXPECT_FLOAT_EQ(k[i], expect[i]) << i;
  // m = 11, k = 4: the 7 interior knots are no whole number of triple
  // breakpoints, so no vector is written rather than one with a knot left
  // unset.
  for (auto [mm, kk] : {std::pair{4, 4}, {3, 4}, {5, 1}, {5, 0}, {11, 4}, {12, 4}}) {
    std::fill(k, k + 16, kUnset);
    UNIFORM_KNOTS(&mm, &kk, k, &st);
    EXPECT_EQ(st, 1) << mm << " " << kk;
    EXPECT_EQ(k[0], kUnset);
  }
}

TEST(PadPoints, CyclicCopiesAndParameters) {
  // Five points of a closed square row (the last repeats the first).
  const float sq[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  struct Case {
    int k, flag, before, after;
  } cases[] = {{4, 0, 1, 1}, {4, 1, 3, 3}, {5, 0, 2, 1}};
  for (const auto& c : cases) {
    std::vector<float> pts(3 * 16, kUnset), params(32, kUnset);
    std::vector<int> tags(16, -1);
    for (int i = 0; i < 5; ++i) {
      for (int d = 0; d < 3; ++d) pts[3 * i + d] = sq[i][d];
      tags[i] = 10 + i;
    }
    int n = 5;
    const int method = 1;
    PAD_POINTS_AND_PARAMS_TAGGED(&n, &c.k, pts.data(), tags.data(), params.data(), &c.flag, &method);
    ASSERT_EQ(n, 5 + c.before + c.after) << c.k << " " << c.flag;
    // New point i (0-based) is input point (i - before) taken cyclically
    // over the four distinct points.
    for (int i = 0; i < n; ++i) {
      const int src = ((i - c.before) % 4 + 4) % 4;
      for (int d = 0; d < 3; ++d) EXPECT_EQ(pts[3 * i + d], sq[src][d]) << i;
      EXPECT_EQ(tags[i] % 10 % 4, src) << i;
    }
    // Chord parameters of unit chords are uniform from 0 to 1.
    const int m = n - c.k + 2;
    float* t = params.data() - 1;
    EXPECT_FLOAT_EQ(t[c.k], 0.0f);
    EXPECT_FLOAT_EQ(t[c.k + m - 1], 1.0f);
    const float step = 1.0f / static_cast<float>(m - 1);
    for (int j = 0; j < m; ++j) EXPECT_NEAR(t[c.k + j], j * step, 1e-6);
    // Extended parameters: with equal steps both rules continue the steps.
    for (int j = 1; j <= c.k - 1; ++j) {
      EXPECT_NEAR(t[c.k - j], -j * step, 1e-6) << j;
      EXPECT_NEAR(t[c.k + m - 1 + j], 1 + j * step, 1e-6) << j;
    }
    EXPECT_EQ(params[n + c.k], kUnset) << "n + k parameters";
  }
}

TEST(PadPoints, PeriodicAndMirroredEnds) {
  // Uneven chords: points on the x axis at 0, 1, 3, 6, 0 (closed row) with
  // k = 4: the short padding copies periodically, the long one mirrors.
  const float xs[5] = {0, 1, 3, 6, 0};
  for (int flag : {0, 1}) {
    std::vector<float> pts(3 * 16, 0.0f), params(32, kUnset);
    for (int i = 0; i < 5; ++i) pts[3 * i] = xs[i];
    int n = 5;
    const int k = 4, method = 1;
    PAD_POINTS_AND_PARAMS(&n, &k, pts.data(), params.data(), &flag, &method);
    const int m = n - k + 2;
    float* t = params.data() - 1;
    for (int j = 1; j <= k - 1; ++j) {
      if (flag == 0) {
        EXPECT_FLOAT_EQ(t[k - j], t[k + m - 1 - j] - 1.0f);
        EXPECT_FLOAT_EQ(t[k + m - 1 + j], t[k + j] + 1.0f);
      } else {
        EXPECT_FLOAT_EQ(t[k - j], -t[k + j]);
        EXPECT_FLOAT_EQ(t[k + m - 1 + j], 1.0f + t[k + j]);
      }
    }
    // The fitted run's chord lengths define the parameters.
    const int start = flag == 0 ? 0 : 2;
    double total = 0, run = 0;
    for (int i = start; i + 1 < start + m; ++i) total += std::fabs(pts[3 * (i + 1)] - pts[3 * i]);
    for (int j = 1; j < m; ++j) {
      run += std::fabs(pts[3 * (start + j)] - pts[3 * (start + j - 1)]);
      EXPECT_NEAR(t[k + j], run / total, 1e-6) << flag << " " << j;
    }
  }
}

}  // namespace
}  // namespace sgmconicpw_test
