// Curve forms laid down from their data and evaluated against closed forms:
// lines, B-spline equivalents of piecewise cubics, Bernstein curves,
// double-precision pieces, offsets and families of cubics.
#include "geom/build/curveforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "geom/math/pwcfit.h"

namespace h53_curveforms_test {

// Returns the point in entries 0 to 2 and, with the default order 1, the first derivative in
// entries 3 to 5. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<double> at(const std::vector<int32_t>& blob, double t, int order = 1) {
  std::vector<double> r(12, 0.0);
  int st = -1;
  CrvevlDbl(blob.data(), t, order, r.data(), &st);
  EXPECT_EQ(st, 0) << t;
  return r;
}

TEST(CurveForms, LineAndPiecewiseCubicAsBspline) {
  const float p[3] = {1, 2, 3}, q[3] = {4, -2, 5};
  const int tf = 0, origin = GEOM_ORIGIN_OWN;
  std::vector<int32_t> line(GEOM_LINE_WORDS, 0);
  SGM_BUILD_FORM106_BLOB(p, q, &tf, nullptr, &origin, line.data());
  EXPECT_EQ(line[0], 106);
  EXPECT_EQ(line[1], 27);
  for (double t : {0.0, 0.3, 1.0}) {
    const std::vector<double> r = at(line, t);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(r[c], p[c] + t * (q[c] - p[c]), 1e-6);
      // The derivative of a line is the same at every parameter: the end point less the start
      // point, here (3, -4, 2).
      EXPECT_NEAR(r[3 + c], q[c] - p[c], 1e-6);
    }
  }
  // A piecewise cubic through points of a helix, then its B-spline twin.
  const int n = 9, mode = 4;
  std::vector<float> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 0.4 * i;
    pts.insert(pts.end(),
               {static_cast<float>(2 * std::cos(a)), static_cast<float>(2 * std::sin(a)), static_cast<float>(0.3 * a)});
  }
  std::vector<int32_t> pwc(PwcFitBlobWords(n) + 4, 0);
  std::vector<float> scratch(PwcFitScratchWords(n) + 4), given(3 * n, 0.0f);
  std::vector<int> flags(n, 0);
  int st = -1;
  const float tol = 0.001f;
  // The real and the integer work areas are two views of the same scratch buffer.
  PWC_FIT_POINTS(pts.data(), &n, &mode, pwc.data(), scratch.data(), reinterpret_cast<int*>(scratch.data()), &st, &tol,
                 flags.data(), given.data(), &origin);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(pwc[0], 101);
  const int segments = pwc[21];
  std::vector<int32_t> bs(GeomPwcAsBsplineWords(segments), 0);
  // The room is deliberately larger than the result needs, so this call cannot be refused for
  // size. The true length is then read from word 1.
  const int cap = static_cast<int>(bs.size()) + pwc[1];
  std::vector<int32_t> room(cap, 0);
  SGM_CONVERT_PWC_BLOB(pwc.data(), &cap, room.data(), &st);
  ASSERT_EQ(st, 0);
  room.resize(room[1]);
  EXPECT_EQ(room[0], 102);
  // With S segments there are 3 S + 1 control points, so 3 S + 5 knots and 9 S + 3 coordinates.
  // Together with the 25 words before the knots that makes 12 S + 33.
  EXPECT_EQ(room[1], 12 * segments + 33);
  EXPECT_EQ(room[21], 3 * segments + 1);
  for (int k = 0; k <= 40; ++k) {
    const double t = k / 40.0;
    const std::vector<double> a = at(pwc, t), b = at(room, t);
    // Points and first derivatives are both compared, with a tolerance that grows with the size of
    // the value.
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(a[c], b[c], 2e-5 * (1 + std::fabs(a[c]))) << t << " " << c;
  }
  // One segment: n = 4, knots 0 0 0 0 1 1 1 1, 45 words.
  const int two = 2;
  std::vector<int32_t> one(PwcFitBlobWords(2) + 4, 0);
  PWC_FIT_POINTS(pts.data(), &two, &mode, one.data(), scratch.data(), reinterpret_cast<int*>(scratch.data()), &st, &tol,
                 flags.data(), given.data(), &origin);
  std::vector<int32_t> oneBs(64, 0);
  const int cap1 = 64;
  SGM_CONVERT_PWC_BLOB(one.data(), &cap1, oneBs.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(oneBs[1], 45);
  EXPECT_EQ(oneBs[21], 4);
  const float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  // The knots fill words 25 to 32, and the four control points the remaining 12 words up to 44.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(GeomBlobReal(oneBs.data(), 25 + i), knots[i]);
  // Not form 101, or too little room: nothing written.
  std::vector<int32_t> untouched(64, -5);
  // The line has form 106, so the converter refuses it with status 1 before writing into the -5
  // pattern.
  SGM_CONVERT_PWC_BLOB(line.data(), &cap1, untouched.data(), &st);
  EXPECT_EQ(st, 1);
  const int small = 10;
  SGM_CONVERT_PWC_BLOB(one.data(), &small, untouched.data(), &st);
  EXPECT_EQ(st, 2);
  EXPECT_EQ(untouched[0], -5);
  // Room for the input's 36 words but not for the 45 of the result: refused
  // as well, nothing written past the room.
  ASSERT_EQ(one[1], 36);
  // The result is longer than its input, so a check of the room against the input's length alone
  // would let this call through and write nine words too many.
  const int inputRoom = 36;
  SGM_CONVERT_PWC_BLOB(one.data(), &inputRoom, untouched.data(), &st);
  EXPECT_EQ(st, 2);
  for (int w = 0; w < 64; ++w) EXPECT_EQ(untouched[w], -5) << w;
  // Room equal to the result's length is the smallest that is accepted. Words 0 to 44 are written
  // and word 45 must keep its -5.
  const int exact = 45;
  SGM_CONVERT_PWC_BLOB(one.data(), &exact, untouched.data(), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(untouched[1], 45);
  EXPECT_EQ(untouched[45], -5);
}

TEST(CurveForms, BernsteinCurveOfTwoSpans) {
  // k = 4, r = 2: 7 points of 2 values, z = 0.
  const float pts[14] = {0, 0, 1, 2, 2, 2, 3, 0, 4, -2, 5, -2, 6, 0};
  // The breaks need not start at 0 or end at 1. The builder rescales them in place, so 12 becomes
  // (12 - 10) / (20 - 10) = 0.2.
  float breaks[3] = {10, 12, 20};
  const int n = 7, k = 4, c = 2, r = 2, tf = 0, origin = GEOM_ORIGIN_OWN;
  const float t0 = 0, t1 = 1;
  std::vector<int32_t> blob(GeomBernsteinWords(r, k, 3, n), 0);
  int st = -1;
  SGM_BUILD_FORM109_BLOB(&n, &k, &c, &r, breaks, pts, &tf, nullptr, &t0, &t1, &origin, blob.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_FLOAT_EQ(breaks[1], 0.2f);
  const float binom[4] = {1, 3, 3, 1};
  // The three breaks take words 24 to 26, so the binomial coefficients of degree 3 start at word
  // 27.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GeomBlobReal(blob.data(), 24 + r + 1 + i), binom[i]);
  for (double t : {0.0, 0.1, 0.2, 0.5, 0.9, 1.0}) {
    // The break t = 0.2 may be counted to either span, since s = 1 in the first and s = 0 in the
    // second both give point 3.
    const int span = t <= 0.2 ? 0 : 1;
    const double s = span == 0 ? t / 0.2 : (t - 0.2) / 0.8;
    double x = 0, y = 0;
    for (int i = 0; i < 4; ++i) {
      // At the span ends the formula still holds because std::pow(0, 0) is 1: at s = 0 only the
      // term i = 0 is left.
      const double b = binom[i] * std::pow(s, i) * std::pow(1 - s, 3 - i);
      // Neighbouring spans share a point, so the second span starts at point 3 and not at point 4.
      // That is why two spans need 2 * 3 + 1 = 7 points.
      x += b * pts[2 * (3 * span + i)], y += b * pts[2 * (3 * span + i) + 1];
    }
    const std::vector<double> v = at(blob, t, 0);
    EXPECT_NEAR(v[0], x, 1e-5) << t;
    EXPECT_NEAR(v[1], y, 1e-5) << t;
    EXPECT_EQ(v[2], 0.0);
  }
  // n must be r (k - 1) + 1.
  const int six = 6;
  std::vector<int32_t> none(64, -1);
  // Six points cannot fill two spans of order 4, which need seven. The call gives status 1 and
  // leaves the blob as it was.
  SGM_BUILD_FORM109_BLOB(&six, &k, &c, &r, breaks, pts, &tf, nullptr, &t0, &t1, &origin, none.data(), &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(none[0], -1);
}

TEST(CurveForms, DoublePiecesOffsetsAndFamilies) {
  // Two linear pieces: x = 1 + 2 s, y = s, z = 0; then x = 3 - s, y = 1, z = s.
  const int m = 2, degrees[2] = {2, 2}, tf = 0, origin = GEOM_ORIGIN_OWN, whole[2] = {1, 2};
  // Each piece has six values, a constant and a slope for x, then y, then z. The pieces meet at
  // (3, 1, 0), where the first has s = 1 and the second s = 0.
  const double data[12] = {1, 2, 0, 1, 0, 0, 3, -1, 1, 0, 0, 1};
  const float locals[2] = {0.0f, 1.0f};
  // Storage of 64-bit integers puts the blob on an 8-byte boundary, which the doubles inside it
  // need.
  std::vector<int64_t> storage(64, 0);
  int32_t* pieces = reinterpret_cast<int32_t*>(storage.data());
  SGM_BUILD_FORM114_BLOB(&origin, &tf, nullptr, &m, degrees, data, whole, locals, pieces);
  EXPECT_EQ(pieces[5], 23);
  // The 12 coefficients are doubles of two words each, 24 words, which gives 52 in all.
  EXPECT_EQ(pieces[1], 24 + 2 * 2 + 6 * 4);
  for (double t : {0.1, 0.4, 0.6, 0.9}) {
    // Copying moves the doubles off their boundary: evaluate in place.
    std::vector<double> r(12);
    int st = -1;
    CrvevlDbl(pieces, t, 0, r.data(), &st);
    ASSERT_EQ(st, 0);
    // Each piece covers half of the parameter range, so t = 0.6 is s = 0.2 on the second piece:
    // (2.8, 1, 0.2).
    const double s = t < 0.5 ? 2 * t : 2 * t - 1;
    // A tolerance of 1e-12 is met only if the coefficients are kept and evaluated in double
    // precision.
    EXPECT_NEAR(r[0], t < 0.5 ? 1 + 2 * s : 3 - s, 1e-12);
    EXPECT_NEAR(r[1], t < 0.5 ? s : 1, 1e-12);
    EXPECT_NEAR(r[2], t < 0.5 ? 0 : s, 1e-12);
  }
  // Offset by 0.5 along z x T of the line along x: the line y = 0.5.
  const float p[3] = {0, 0, 0}, q[3] = {4, 0, 0}, a[3] = {0, 0, 1};
  std::vector<int32_t> line(GEOM_LINE_WORDS, 0);
  SGM_BUILD_FORM106_BLOB(p, q, &tf, nullptr, &origin, line.data());
  const int kind = 1, flag = 0, k3 = 0;
  // The range start of -0.2 lies before the base line's start. Word 18 is expected to read back as
  // 0, so the range is cut to [0, 1] and t runs straight along the base.
  const float d = 0.5f, z = 0.0f, t0 = -0.2f, t1 = 1.0f;
  std::vector<int32_t> off(GEOM_LINE_WORDS + 40, 0);
  int st = -1;
  SGM_BUILD_FORM113_BLOB(&origin, line.data(), &kind, &flag, &d, &z, &z, &z, a, nullptr, &k3, &t0, &t1, &tf, nullptr,
                         off.data(), &st);
  EXPECT_EQ(st, 0);
  // The base line is embedded whole, so its 27 words are part of the length.
  EXPECT_EQ(off[1], 8 + 27 + 20);
  EXPECT_EQ(GeomBlobReal(off.data(), 18), 0.0f);
  for (double t : {0.0, 0.5, 1.0}) {
    const std::vector<double> r = at(off, t, 0);
    EXPECT_NEAR(r[0], 4 * t, 1e-6);
    // The cross product of z and x is +y, so a distance of 0.5 moves the line to y = 0.5 and
    // leaves x = 4 t unchanged.
    EXPECT_NEAR(r[1], 0.5, 1e-6);
    EXPECT_NEAR(r[2], 0.0, 1e-6);
  }
  // Two curves of three points each on common break points.
  const float fam[18] = {0, 0, 0, 1, 1, 0, 2, 0, 0, 0, 0, 1, 1, 1, 1, 2, 0, 1};
  // The second curve repeats the first with z = 1. Points are listed curve by curve, nine values
  // for each.
  const int three = 3, two = 2;
  std::vector<int32_t> bundle(GeomBundleWords(3, 2), 0);
  SGM_BUILD_FORM117_BLOB(&three, &two, fam, bundle.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(bundle[1], GeomBundleWords(3, 2));
  EXPECT_EQ(GeomBlobReal(bundle.data(), 23), 0.0f);
  EXPECT_EQ(GeomBlobReal(bundle.data(), 25), 1.0f);
  // The first curve runs through its points at the break parameters; the
  // symmetric points put the middle break at 0.5.
  EXPECT_NEAR(GeomBlobReal(bundle.data(), 24), 0.5, 1e-6);
  for (int i = 0; i < 3; ++i) {
    // Evaluating the bundle gives its first curve, so the results are compared with the first nine
    // values.
    const std::vector<double> r = at(bundle, 0.5 * i, 0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[c], fam[3 * i + c], 1e-6) << i;
  }
  // A family needs at least one curve; a count of zero gives status 1.
  const int zero = 0;
  SGM_BUILD_FORM117_BLOB(&three, &zero, fam, bundle.data(), &st);
  EXPECT_EQ(st, 1);
}

}  // namespace h53_curveforms_test

namespace h53_curveforms_test {

// A Bernstein curve and a bundle with one break, point or range end that is not a number or
// infinite give status 1 and write nothing; the same data build.
TEST(CurveForms, ValuesThatAreNotFiniteAreRefused) {
  const float pts[14] = {0, 0, 1, 2, 2, 2, 3, 0, 4, -2, 5, -2, 6, 0};
  const float breaks[3] = {10, 12, 20};
  const float fam[18] = {0, 0, 0, 1, 1, 0, 2, 0, 0, 0, 0, 1, 1, 1, 1, 2, 0, 1};
  const int n = 7, k = 4, c = 2, r = 2, tf = 0, origin = GEOM_ORIGIN_OWN, three = 3, two = 2;
  // Each call starts from a fresh blob filled with -1, so a refused build can be seen to have left
  // the first word alone.
  auto bernstein = [&](const float* p, const float* b, float t0, float t1) {
    std::vector<int32_t> blob(GeomBernsteinWords(r, k, 3, n), -1);
    // The builder rescales the breaks in place, so each call works on its own copy and the shared
    // ones stay 10, 12, 20.
    float br[3] = {b[0], b[1], b[2]};
    int st = -1;
    SGM_BUILD_FORM109_BLOB(&n, &k, &c, &r, br, p, &tf, nullptr, &t0, &t1, &origin, blob.data(), &st);
    if (st != 0) {
      EXPECT_EQ(blob[0], -1);
    }
    return st;
  };
  auto bundle = [&](const float* p) {
    std::vector<int32_t> blob(GeomBundleWords(3, 2), -1);
    int st = -1;
    SGM_BUILD_FORM117_BLOB(&three, &two, p, blob.data(), &st);
    if (st != 0) {
      EXPECT_EQ(blob[0], -1);
    }
    return st;
  };
  // The unchanged data must build first; otherwise the refusals below could have some other cause
  // than the value put in.
  ASSERT_EQ(bernstein(pts, breaks, 0, 1), 0);
  ASSERT_EQ(bundle(fam), 0);
  // Comparisons with NaN are false, so a test such as a > b does not catch it, and an infinity can
  // pass an order test. All three values are therefore tried in each place.
  for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()}) {
    for (int i = 0; i < 14; ++i) {
      float p[14];
      std::copy(pts, pts + 14, p);
      p[i] = v;
      EXPECT_EQ(bernstein(p, breaks, 0, 1), 1) << "point word " << i;
    }
    // Positive infinity as the last break still leaves the breaks increasing, so a check of their
    // order alone would accept it.
    for (int i = 0; i < 3; ++i) {
      float b[3] = {breaks[0], breaks[1], breaks[2]};
      b[i] = v;
      EXPECT_EQ(bernstein(pts, b, 0, 1), 1) << "break " << i;
    }
    // An infinite range end is refused, not cut back to the end of the curve.
    EXPECT_EQ(bernstein(pts, breaks, v, 1), 1);
    EXPECT_EQ(bernstein(pts, breaks, 0, v), 1);
    // Values 9 to 17 belong to the second curve, so the check has to cover the whole family and
    // not just the curve that is evaluated.
    for (int i = 0; i < 18; ++i) {
      float p[18];
      std::copy(fam, fam + 18, p);
      p[i] = v;
      EXPECT_EQ(bundle(p), 1) << "bundle word " << i;
    }
  }
}

}  // namespace h53_curveforms_test
