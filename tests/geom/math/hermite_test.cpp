// Hermite coordinate cubics against their closed forms.
#include "geom/math/hermite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace h53_hermite_test {

// Horner's scheme in double, with the highest power first. The reference then adds almost no
// rounding of its own to the float results it is compared with.
double powerAt(const float* p, double t) { return ((p[0] * t + p[1]) * t + p[2]) * t + p[3]; }

TEST(HermiteCubic, EvaluationMatchesThePowerFormAndHitsTheEndsExactly) {
  // 2t^3 - t^2 + 0.5t + 3 and -t^3 + 4t - 1 as Hermite cubics.
  const float power[8] = {2, -1, 0.5f, 3, -1, 0, 4, -1};
  // Each coordinate takes four floats: value at 0, value at 1, derivative at 0, derivative at 1.
  // The first cubic gives 3, then 2 - 1 + 0.5 + 3 = 4.5, then 0.5, then 6 - 2 + 0.5 = 4.5.
  float cubics[8];
  const int n = 2;
  CUBIC_POWER_TO_HERMITE(power, cubics, &n);
  EXPECT_FLOAT_EQ(cubics[0], 3);
  EXPECT_FLOAT_EQ(cubics[1], 4.5f);
  EXPECT_FLOAT_EQ(cubics[2], 0.5f);
  EXPECT_FLOAT_EQ(cubics[3], 4.5f);
  for (float t : {0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f}) {
    float v[2];
    HERMITE_CUBIC_EVAL(cubics, &t, &n, v);
    EXPECT_NEAR(v[0], powerAt(power, t), 2e-6);
    EXPECT_NEAR(v[1], powerAt(power + 4, t), 2e-6);
  }
  const float t0 = 0.0f, t1 = 1.0f;
  // These values have no short binary form, so a formula that left a rounding residue at t = 0 or
  // t = 1 would fail the exact comparisons below.
  const float odd[4] = {0.1234567f, -7.654321f, 3.3f, -2.2f};
  float v;
  const int one = 1;
  HERMITE_CUBIC_EVAL(odd, &t0, &one, &v);
  EXPECT_EQ(v, odd[0]);
  HERMITE_CUBIC_EVAL(odd, &t1, &one, &v);
  EXPECT_EQ(v, odd[1]);
  // In place gives the same.
  float inPlace[8];
  // Source and destination are the same array here, so each coordinate's four inputs must be read
  // before its outputs overwrite them.
  for (int i = 0; i < 8; ++i) inPlace[i] = power[i];
  CUBIC_POWER_TO_HERMITE(inPlace, inPlace, &n);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(inPlace[i], cubics[i]);
}

TEST(HermiteCubic, ThirdsAreTheCubicAtOneAndTwoThirds) {
  const float c[4] = {1, -2, 5, 3};
  float s[4];
  const int one = 1;
  // The outer outputs are the end values, and the inner two are points on the curve, not Bezier
  // control points. At t = 1/3 the value is (20 - 14 + 20 - 6) / 27 = 0.7407, and at t = 2/3 it is
  // -35/27 = -1.2963.
  HERMITE_CUBIC_THIRDS(c, s, &one);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[3], -2);
  EXPECT_NEAR(s[1], HermiteValue(c, 1.0 / 3), 1e-6);
  EXPECT_NEAR(s[2], HermiteValue(c, 2.0 / 3), 1e-6);
}

TEST(HermiteCubic, LineFromPointsIsStraight) {
  const float a[3] = {1, 2, 3}, b[3] = {4, 0, 3};
  float c[12];
  const int n = 3;
  HERMITE_LINE_FROM_POINTS(a, b, c, &n);
  for (float t : {0.25f, 0.5f, 0.8f}) {
    float v[3];
    HERMITE_CUBIC_EVAL(c, &t, &n, v);
    // This demands constant speed as well as straightness: x at t = 0.25 must be 1 + 0.25 * 3 =
    // 1.75. Both end derivatives therefore have to equal b - a.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], a[i] + t * (b[i] - a[i]), 1e-6);
  }
}

TEST(HermiteCubic, QuadraticThroughThreeValues) {
  const float values[3] = {0, 0.25f, 1};
  float t = 0.5f, p[4];
  // The status starts at a value the routine is not expected to return, so a missing write shows
  // up in the check.
  int n = 1, status = -9;
  QUADRATIC_THROUGH_THREE_VALUES(values, &t, &n, p, &status);
  EXPECT_EQ(status, 0);
  // The values 0, 0.25, 1 at t = 0, 0.5, 1 lie on t^2. The result is in cubic power form, highest
  // power first, so the leading coefficient is 0 and the 1 comes second.
  EXPECT_NEAR(p[0], 0, 1e-6);
  EXPECT_NEAR(p[1], 1, 1e-6);
  EXPECT_NEAR(p[2], 0, 1e-6);
  EXPECT_NEAR(p[3], 0, 1e-6);
  // Three coordinates: 3t^2 - t + 2, -t^2, 5 through t = 0.3.
  auto f = [](int j, double s) { return j == 0 ? 3 * s * s - s + 2 : (j == 1 ? -s * s : 5.0); };
  float vals[9];
  t = 0.3f;
  // The values are grouped by coordinate, three at a time: at 0, at the inner parameter, at 1.
  for (int j = 0; j < 3; ++j) vals[3 * j] = f(j, 0), vals[3 * j + 1] = f(j, t), vals[3 * j + 2] = f(j, 1);
  float q[12];
  n = 3;
  QUADRATIC_THROUGH_THREE_VALUES(vals, &t, &n, q, &status);
  EXPECT_EQ(status, 0);
  for (int j = 0; j < 3; ++j)
    for (double s : {0.1, 0.6, 0.95}) EXPECT_NEAR(powerAt(q + 4 * j, s), f(j, s), 1e-5);
  // The inner parameter must lie strictly between 0 and 1. At 0 or 1 it would coincide with an end
  // value and leave the quadratic undetermined. A refusal sets status 1 and leaves the output
  // alone.
  for (float bad : {1.5f, -0.1f, 0.0f, 1.0f}) {
    float untouched[4] = {7, 7, 7, 7};
    n = 1;
    QUADRATIC_THROUGH_THREE_VALUES(values, &bad, &n, untouched, &status);
    EXPECT_EQ(status, 1) << bad;
    EXPECT_EQ(untouched[0], 7);
  }
}

TEST(HermiteCubic, ReverseRunsTheCubicBackwards) {
  const float c[4] = {1, 4, -3, 2};
  float r[4] = {1, 4, -3, 2};
  const int one = 1;
  // Running backwards swaps the end values and swaps and negates the derivatives, so {1, 4, -3, 2}
  // becomes {4, 1, -2, 3}.
  HERMITE_CUBIC_REVERSE(r, &one);
  for (double t : {0.0, 0.2, 0.7, 1.0}) EXPECT_NEAR(HermiteValue(r, t), HermiteValue(c, 1 - t), 1e-6);
  const float seg[12] = {0.1f, 0.9f, 0.3f, 0.4f, 0.2f, 0.5f, -0.1f, 0.6f, 0.1f, 0.9f, 0.2f, 0.5f};
  float once[12], twice[12];
  PWC_SEGMENT_REVERSE(seg, once);
  // Only the first two groups of four are reversed; the third stays as it is, even though it has
  // the same layout.
  for (int i = 8; i < 12; ++i) EXPECT_EQ(once[i], seg[i]);
  EXPECT_EQ(once[0], seg[1]);
  EXPECT_EQ(once[2], -seg[3]);
  PWC_SEGMENT_REVERSE(once, twice);
  // Swaps and sign changes do not round, so two reversals must restore the segment exactly.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(twice[i], seg[i]);
}

// Largest value of a cubic over a fine grid of [0, 1].
double maxOf(const float* c) {
  double m = -1e30;
  for (int i = 0; i <= 100000; ++i) m = std::max(m, HermiteValue(c, i / 100000.0));
  return m;
}

TEST(HermiteCubic, CapAtOneLowersAnInteriorMaximumToOne) {
  // Equal ends p and tangents (T, -T): the parabola p + T t (1 - t), whose
  // peak p + T/4 at t = 0.5 the cap lowers to 1 without moving it.
  for (float p : {0.0f, 0.5f, 0.9f}) {
    float c[4] = {p, p, 4.0f, -4.0f};
    HERMITE_CUBIC_CAP_AT_ONE(c);
    EXPECT_EQ(c[0], p);
    EXPECT_EQ(c[1], p);
    // Setting the peak p + T/4 to 1 gives T = 4(1 - p); for p = 0.9 the tangents shrink from 4 to
    // 0.4.
    EXPECT_NEAR(c[2], 4.0 * (1.0 - p), 1e-5);
    EXPECT_NEAR(maxOf(c), 1.0, 1e-6);
  }
  // An asymmetric cubic: the value at the old peak becomes exactly 1.
  float c[4] = {0.5f, 0.6f, 2.0f, -2.0f};
  double power[4];
  HermiteToPower(c, power);
  const double a = 3 * power[0], b = 2 * power[1], d = power[2];
  const double r1 = (-b - std::sqrt(b * b - 4 * a * d)) / (2 * a), r2 = (-b + std::sqrt(b * b - 4 * a * d)) / (2 * a);
  // The derivative is -0.6t^2 - 3.4t + 2, with roots near 0.537 and -6.2. Only the one inside the
  // interval is the peak, where the value is about 1.053.
  const double peak = (r1 > 0 && r1 < 1) ? r1 : r2;
  ASSERT_GT(HermiteValue(c, peak), 1.04);
  HERMITE_CUBIC_CAP_AT_ONE(c);
  EXPECT_NEAR(HermiteValue(c, peak), 1.0, 1e-6);
  // With unequal ends, scaling the tangents can shift the maximum away from the old peak, so the
  // grid maximum gets a looser tolerance than the value at that peak.
  EXPECT_NEAR(maxOf(c), 1.0, 1e-3);
}

TEST(HermiteCubic, CapAtOneLeavesOtherCubicsAlone) {
  struct Case {
    const char* what;
    float c[4];
  } cases[] = {
      {"interior maximum 0.99", {0.9f, 0.9f, 0.36f, -0.36f}},
      {"maximum at an end", {0.0f, 1.2f, 0.5f, 2.0f}},
      {"scale beyond 10", {1.2f, 1.2f, 0.01f, -0.01f}},  // lambda = -0.2 / 0.0025
      {"straight line", {0.2f, 0.9f, 0.7f, 0.7f}},
      {"no critical point", {0.0f, 0.5f, 1.0f, 1.0f}},
  };
  // The first case peaks at 0.9 + 0.36/4 = 0.99, already under 1. The second rises to 1.2 at its
  // end, where there is no interior peak to lower. In the last, the derivative 3t^2 - 3t + 1 has
  // discriminant 9 - 12 < 0. All must stay bit for bit the same.
  for (Case& k : cases) {
    const float before[4] = {k.c[0], k.c[1], k.c[2], k.c[3]};
    HERMITE_CUBIC_CAP_AT_ONE(k.c);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(k.c[i], before[i]) << k.what;
  }
}

TEST(HermiteCubic, EndpointsAndTolerances) {
  const float seg[24] = {0, 1, 1, 1, 2, 3, 1, 1, 4, 5, 1, 1, 1, 2, 1, 1, 3, 4, 1, 1, 5, 6, 1, 1};
  float s[6], e[6];
  const int n = 2;
  // A segment is twelve floats, four for each of three coordinates. The outputs are packed as
  // three coordinates per segment.
  PWC_SEGMENT_ENDPOINTS(&n, seg, s, e);
  const float es[6] = {0, 2, 4, 1, 3, 5}, ee[6] = {1, 3, 5, 2, 4, 6};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s[i], es[i]);
    EXPECT_EQ(e[i], ee[i]);
  }
  const float a[2] = {1.0f, 2.0f}, b[2] = {1.5f, 2.0f};
  int zero = 0, two = 2;
  float tol = 0.5f, tight = 0.49f;
  // With a count of zero nothing is compared, so the answer is 1 whatever the tolerance.
  EXPECT_EQ(VALUES_WITHIN_TOL(a, b, &zero, &tight), 1);
  // The largest difference is exactly 0.5, so the limit itself counts as within tolerance.
  EXPECT_EQ(VALUES_WITHIN_TOL(a, b, &two, &tol), 1);
  EXPECT_EQ(VALUES_WITHIN_TOL(a, b, &two, &tight), 0);
  const double ad[2] = {1, 2}, bd[2] = {1.25, 2};
  double dt = 0.25, dtt = 0.2;
  EXPECT_EQ(VALUES_WITHIN_TOL_DBL(ad, bd, &two, &dt), 1);
  EXPECT_EQ(VALUES_WITHIN_TOL_DBL(ad, bd, &two, &dtt), 0);
}

}  // namespace h53_hermite_test
