// B-spline curve blobs and their power form evaluate equal to the modelling
// library's curve built from the same poles, weights and knots.
#include "geom/build/bsplinecurve.h"

#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"

namespace h53_bsplinecurve_test {

// What one builder call leaves behind. Knots, start and end are the values after the call, because
// the builder rewrites them in place. The status begins at -1, so a call that set nothing cannot
// pass for success (0) or refusal (1).
struct Built {
  std::vector<int32_t> blob;
  std::vector<float> knots;
  float start = 0, end = 1;
  int status = -1;
};

// Runs the builder on points packed as x, y, z triples. The knots come by value, so the caller's
// list keeps its original numbers while the builder normalises the copy. An empty weights list
// makes the curve non-rational, and an empty knots list asks the builder to compute the knots
// itself.
Built build(const std::vector<float>& pts, const std::vector<float>& weights, std::vector<float> knots, int k,
            float start, float end, int convert, int mode = 1) {
  Built b;
  const int n = static_cast<int>(pts.size() / 3), d = 3, r = weights.empty() ? 0 : 1;
  const int knotCount = knots.empty() ? 0 : n + k;
  // A knot count of 0 requests computed knots, yet the builder still needs n + k places to write
  // them into. The filler -9 lies outside 0 to 1, so a knot left unwritten shows up in the
  // comparisons.
  if (knots.empty()) knots.assign(n + k, -9.0f);
  // The fill of -7 marks words the builder has not touched. The refusal tests rely on it when they
  // expect word 21 to be -7 still.
  b.blob.assign(GeomBsplineCurveBlobWords(n, k, d, r) + 2, -7);
  const int flag = 0, origin = GEOM_ORIGIN_OWN;
  SGM_BUILD_FORM102_FROM_POINTS(&n, &k, &r, &mode, &knotCount, &d, pts.data(), weights.data(), knots.data(), &flag,
                                nullptr, &start, &end, &origin, &convert, b.blob.data(), &b.status);
  b.knots = knots;
  b.start = start;
  b.end = end;
  return b;
}

// The modelling library's curve from the same stored poles, weights and
// (normalised) knots.
Handle(Geom_BSplineCurve) reference(const std::vector<float>& pts, const std::vector<float>& weights,
                                    const std::vector<float>& knots, int k) {
  const int n = static_cast<int>(pts.size() / 3);
  TColgp_Array1OfPnt poles(1, n);
  for (int i = 0; i < n; ++i) poles.SetValue(i + 1, gp_Pnt(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]));
  std::vector<double> distinct;
  std::vector<int> mults;
  // The library wants distinct knots with multiplicities, not a flat list: {0, 0, 0, 0, 0.5, 1, 1,
  // 1, 1} becomes {0, 0.5, 1} with {4, 1, 4}. Equality is exact, so the knots passed here should
  // be the ones the builder returned, where near-equal values are already merged.
  for (float t : knots) {
    if (!distinct.empty() && distinct.back() == t)
      ++mults.back();
    else
      distinct.push_back(t), mults.push_back(1);
  }
  TColStd_Array1OfReal kv(1, static_cast<int>(distinct.size()));
  TColStd_Array1OfInteger mv(1, static_cast<int>(distinct.size()));
  for (size_t i = 0; i < distinct.size(); ++i)
    kv.SetValue(static_cast<int>(i) + 1, distinct[i]), mv.SetValue(static_cast<int>(i) + 1, mults[i]);
  // The library counts by degree, the builder by order, hence k - 1. The multiplicities must add
  // up to poles + degree + 1, which is n + k.
  if (weights.empty()) return new Geom_BSplineCurve(poles, kv, mv, k - 1);
  TColStd_Array1OfReal wv(1, n);
  for (int i = 0; i < n; ++i) wv.SetValue(i + 1, weights[i]);
  return new Geom_BSplineCurve(poles, wv, kv, mv, k - 1);
}

// Parameters inside every non-empty knot span of the curve's range, clear
// of the knots: the evaluator sets basis values below 1e-6 to zero, which
// only parameters within about a hundredth of a span of a knot feel.
std::vector<double> inSpans(const Built& b) {
  std::vector<double> ts;
  for (size_t i = 0; i + 1 < b.knots.size(); ++i) {
    const double a = b.knots[i], c = b.knots[i + 1];
    // Repeated knots give spans of zero length, which hold no interior parameter to sample.
    if (!(c > a)) continue;
    for (double f : {0.05, 0.25, 0.5, 0.75, 0.95}) {
      const double T = a + f * (c - a);
      // The blob covers just the range from start to end, so samples in the parts of the knot
      // domain cut off by that range are dropped.
      if (T >= b.start && T <= b.end) ts.push_back(T);
    }
  }
  return ts;
}

// Largest difference of point, first and second derivative at the given
// curve parameters (all of [start, end] when empty), relative to 1 + size.
double largestDifference(const Built& b, const Handle(Geom_BSplineCurve) & ref, std::vector<double> Ts = {}) {
  double worst = 0;
  const double span = static_cast<double>(b.end) - b.start;
  if (Ts.empty())
    for (int i = 0; i <= 100; ++i) Ts.push_back(b.start + i / 100.0 * span);
  for (double T : Ts) {
    const double t = (T - b.start) / span;
    double ours[12];
    int status = -1;
    CrvevlDbl(b.blob.data(), t, 2, ours, &status);
    EXPECT_EQ(status, 0);
    gp_Pnt p;
    gp_Vec d1, d2;
    ref->D2(T, p, d1, d2);
    // By the chain rule, a derivative by t is the derivative by T times span, and the second
    // derivative takes span squared. For the range 0.1 to 0.6 the factors would be 0.5 and 0.25.
    // Without them the derivatives would agree just for a range of length 1.
    const double want[9] = {p.X(),
                            p.Y(),
                            p.Z(),
                            d1.X() * span,
                            d1.Y() * span,
                            d1.Z() * span,
                            d2.X() * span * span,
                            d2.Y() * span * span,
                            d2.Z() * span * span};
    // The evaluator returns point, first and second derivative as three triples in a row, in the
    // same order as want. Dividing by 1 + size makes the measure absolute for values near zero and
    // relative for large ones.
    for (int j = 0; j < 9; ++j) worst = std::max(worst, std::fabs(ours[j] - want[j]) / (1.0 + std::fabs(want[j])));
  }
  return worst;
}

// The blob's knots, weights and poles are the modelling library curve's.
void expectSameData(const Built& b, const Handle(Geom_BSplineCurve) & ref) {
  // Reads the counts from the blob itself, so the offsets below follow what was stored: word 21
  // the number of poles, 22 the order, 24 the rational flag.
  const int n = b.blob[21], k = b.blob[22], r = b.blob[24];
  ASSERT_EQ(ref->NbPoles(), n);
  // Knots fill n + k words from word 25, then come n weights if the curve is rational, then the
  // poles. With n = 5, k = 3 and weights, the weights start at word 33 and the poles at 38;
  // without weights the poles start at 33.
  int w = 25 + n + k;
  for (int i = 1; i <= n; ++i) {
    if (r) {
      EXPECT_EQ(GeomBlobReal(b.blob.data(), w + i - 1), static_cast<float>(ref->Weight(i)));
    }
    const gp_Pnt p = ref->Pole(i);
    const int at = w + r * n + 3 * (i - 1);
    EXPECT_EQ(GeomBlobReal(b.blob.data(), at), static_cast<float>(p.X()));
    EXPECT_EQ(GeomBlobReal(b.blob.data(), at + 1), static_cast<float>(p.Y()));
    EXPECT_EQ(GeomBlobReal(b.blob.data(), at + 2), static_cast<float>(p.Z()));
  }
  // KnotSequence repeats each knot by its multiplicity, which undoes the grouping done in
  // reference() and gives the flat list the blob stores.
  TColStd_Array1OfReal flat(1, n + k);
  ref->KnotSequence(flat);
  for (int i = 1; i <= n + k; ++i) EXPECT_EQ(GeomBlobReal(b.blob.data(), 24 + i), static_cast<float>(flat(i)));
}

// Seven poles as x, y, z triples; the power form test takes the first five of them.
const std::vector<float> kPoles = {0, 0, 0, 1, 2, 0, 3, 3, 1, 4, 1, 2, 6, 0, 1, 7, 2, 0, 9, 3, 1};

TEST(BuildForm102, GivenKnotsEvaluateAsTheModellingLibrarysCurve) {
  // Knots on [2, 5] with an interior double knot; the range [2.3, 4.6].
  const std::vector<float> knots = {2, 2, 2, 2, 2.75f, 3.5f, 3.5f, 5, 5, 5, 5};
  // Normalising maps [2, 5] to [0, 1]: 2.75 becomes 0.25, the double knot 3.5 becomes 0.5, and the
  // range start 2.3 becomes (2.3 - 2) / 3 = 0.1.
  const Built b = build(kPoles, {}, knots, 4, 2.3f, 4.6f, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.blob[0], 102);
  EXPECT_EQ(b.blob[1], GeomBsplineCurveWords(7, 4, 3, 0));
  EXPECT_EQ(b.blob[21], 7);
  EXPECT_EQ(b.blob[22], 4);
  // Indices k - 1 = 3 and n = 7 are the ends of the curve's knot domain, so they must land on
  // exactly 0 and 1.
  EXPECT_EQ(b.knots[3], 0.0f);
  EXPECT_EQ(b.knots[7], 1.0f);
  EXPECT_NEAR(b.start, 0.1f, 1e-7);
  EXPECT_EQ(GeomBlobReal(b.blob.data(), 18), b.start);
  const Handle(Geom_BSplineCurve) ref = reference(kPoles, {}, b.knots, 4);
  expectSameData(b, ref);
  // The tight bound holds for samples kept away from the knots. The even sampling that follows may
  // come close to a knot, where dropped small basis values cost accuracy, so it gets a looser
  // bound.
  EXPECT_LT(largestDifference(b, ref, inSpans(b)), 1e-9);
  EXPECT_LT(largestDifference(b, ref), 1e-5);
}

TEST(BuildForm102, RationalCurveEvaluatesAsTheModellingLibrarysCurve) {
  // A quarter circle of radius 2 (weights 1, 1/sqrt 2, 1) followed by more.
  const std::vector<float> pts = {2, 0, 0, 2, 2, 0, 0, 2, 0, -1, 3, 1, -2, 1, 2};
  const std::vector<float> w = {1, static_cast<float>(1 / std::sqrt(2.0)), 1, 0.5f, 2};
  // For order 3 a double knot at 1 makes the curve pass through its third pole (0, 2, 0). The
  // first span therefore depends on the first three poles and weights alone and is the whole
  // quarter circle.
  const std::vector<float> knots = {0, 0, 0, 1, 1, 2, 2, 2};
  const Built b = build(pts, w, knots, 3, 0, 2, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.blob[24], 1);
  EXPECT_EQ(b.blob[1], GeomBsplineCurveWords(5, 3, 3, 1));
  const Handle(Geom_BSplineCurve) ref = reference(pts, w, b.knots, 3);
  expectSameData(b, ref);
  EXPECT_LT(largestDifference(b, ref, inSpans(b)), 1e-9);
  // The first span lies on the circle.
  for (int i = 0; i <= 10; ++i) {
    double p[12];
    int st = 0;
    // The range is 0 to 2, so t from 0 to 0.5 covers T from 0 to 1, which is the first span. This
    // check needs no library curve: the distance from the origin must be 2.
    CrvevlDbl(b.blob.data(), 0.05 * i, 0, p, &st);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-6);
  }
}

TEST(BuildForm102, PowerFormEvaluatesAsTheBSplineToSinglePrecision) {
  const std::vector<float> knots = {0, 0, 0, 0, 0.5f, 1, 1, 1, 1};
  const std::vector<float> five(kPoles.begin(), kPoles.begin() + 15);
  // The last argument asks for conversion, so the result should be a type 116 blob. Its header
  // differs from type 102: the order is in word 21 and the rational flag in 23, and the reals from
  // word 25 begin with the interior knot 0.5.
  const Built b = build(five, {}, knots, 4, 0, 1, 1);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.blob[0], 116);
  EXPECT_EQ(b.blob[21], 4);
  EXPECT_EQ(b.blob[22], 3);
  EXPECT_EQ(GeomBlobReal(b.blob.data(), 25), 0.5f);
  EXPECT_EQ(b.blob[1], GeomPowerCurveWords(3, 4, 0));
  // Samples the whole range, as the polynomial pieces are evaluated without the basis functions
  // that lose accuracy near knots. The bound reflects coefficients stored in single precision.
  EXPECT_LT(largestDifference(b, reference(five, {}, b.knots, 4)), 2e-6);
  // Rational, several spans.
  const std::vector<float> w = {1, 0.5f, 2, 1, 0.75f, 1.5f, 1};
  const std::vector<float> rk = {0, 0, 0, 0, 0.2f, 0.45f, 0.7f, 1, 1, 1, 1};
  const Built r = build(kPoles, w, rk, 4, 0, 1, 1);
  ASSERT_EQ(r.blob[0], 116);
  EXPECT_EQ(r.blob[23], 1);
  // build() sizes the blob for the B-spline form, so the converted form has to fit in that same
  // space.
  EXPECT_LE(r.blob[1], GeomBsplineCurveBlobWords(7, 4, 3, 1));
  EXPECT_LT(largestDifference(r, reference(kPoles, w, r.knots, 4)), 2e-5);
}

TEST(BuildForm102, KnotNormalisationAndComputedKnots) {
  // The points all coincide because this part looks at knots and range, not at the shape.
  const std::vector<float> pts(15, 0.0f);
  // The domain [2, 4] maps to [0, 1], so knot 3 becomes 0.5 and the start 2.5 becomes 0.25.
  Built b = build(pts, {}, {2, 2, 2, 2, 3, 4, 4, 4, 4}, 4, 2.5f, 4, 0);
  ASSERT_EQ(b.status, 0);
  const float want[9] = {0, 0, 0, 0, 0.5f, 1, 1, 1, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(b.knots[i], want[i]);
  EXPECT_EQ(b.start, 0.25f);
  // Knots within 1e-6 after normalisation become equal; start and end
  // beyond the knots are clamped.
  b = build(pts, {}, {0, 0, 0, 0, 0.5f, 0.5000005f, 1, 1, 1}, 4, -0.5f, 1.5f, 0);
  EXPECT_EQ(b.knots[5], b.knots[4]);
  EXPECT_EQ(b.start, 0.0f);
  EXPECT_EQ(b.end, 1.0f);
  // Chord-length knots over the control points P2..P4 for order 4.
  const std::vector<float> line = {0, 0, 0, 1, 0, 0, 3, 0, 0, 6, 0, 0, 10, 0, 0};
  // Chords between the second, third and fourth points are 2 and 3 long, 5 in total, so the one
  // interior knot is 2 / 5 = 0.4. The first and last chords, 1 and 4, do not enter.
  b = build(line, {}, {}, 4, 0, 1, 0);
  ASSERT_EQ(b.status, 0);
  const float chord[9] = {0, 0, 0, 0, 0.4f, 1, 1, 1, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(b.knots[i], chord[i], 1e-6) << i;
  EXPECT_LT(largestDifference(b, reference(line, {}, b.knots, 4), inSpans(b)), 1e-9);
}

TEST(BuildForm102, OrderSixteenStaysABSplineAndBadInputGivesStatusOne) {
  std::vector<float> pts;
  for (int i = 0; i < 16; ++i) pts.insert(pts.end(), {static_cast<float>(i), static_cast<float>(i % 3), 0});
  std::vector<float> knots(32, 0.0f);
  for (int i = 16; i < 32; ++i) knots[i] = 1.0f;
  // Sixteen poles of order 16 make a single span with sixteen equal knots at each end. Conversion
  // is requested here, yet the blob must remain type 102.
  const Built b = build(pts, {}, knots, 16, 0, 1, 1);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.blob[0], 102);
  // The counts are kept apart from the knot list so that they can disagree: the second case holds
  // nine knots but declares eight.
  struct Case {
    const char* what;
    int n, k, knotCount;
    std::vector<float> knots;
  } bad[] = {
      {"fewer points than the order", 3, 4, 7, {0, 0, 0, 0, 1, 1, 1}},
      {"wrong knot count", 5, 4, 8, {0, 0, 0, 0, 1, 1, 1, 1, 1}},
      {"empty domain", 5, 4, 9, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  // Calls the builder directly, because build() derives a knot count that matches n + k and could
  // not express the wrong one.
  for (Case c : bad) {
    std::vector<int32_t> blob(100, -7);
    const int r = 0, mode = 1, d = 3, flag = 0, origin = 1, convert = 0;
    float s = 0, e = 1;
    int status = -1;
    std::vector<float> p(3 * c.n, 1.0f);
    SGM_BUILD_FORM102_FROM_POINTS(&c.n, &c.k, &r, &mode, &c.knotCount, &d, p.data(), nullptr, c.knots.data(), &flag,
                                  nullptr, &s, &e, &origin, &convert, blob.data(), &status);
    EXPECT_EQ(status, 1) << c.what;
    // A refusal still writes a header with the type and a length of 0, but leaves the body as it
    // was, which word 21 shows.
    EXPECT_EQ(blob[0], 102) << c.what;
    EXPECT_EQ(blob[1], 0) << c.what;
    EXPECT_EQ(blob[21], -7) << c.what;
  }
}

}  // namespace h53_bsplinecurve_test

namespace h53_bsplinecurve_test {

// Order 1 (a step curve): n + 1 knots spread evenly, the points read no further than the last.
TEST(BsplineCurveBuild, StepCurveSpreadsItsKnotsEvenly) {
  const std::vector<float> pts = {0, 0, 0, 1, 2, 0, 3, 1, 1};
  // Three points of order 1 need 3 + 1 = 4 knots, at 0, 1/3, 2/3 and 1.
  const Built b = build(pts, {}, {}, 1, 0.0f, 1.0f, 0);
  ASSERT_EQ(b.status, 0);
  ASSERT_EQ(b.knots.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(b.knots[static_cast<std::size_t>(i)], i / 3.0f, 1e-6f) << i;
}

}  // namespace h53_bsplinecurve_test

namespace h53_bsplinecurve_test {

// A rational cubic through six points with given knots builds; the same call with one point
// coordinate, weight, knot or range end not a number or infinite gives status 1 and writes no
// body, at every position of the bad value.
TEST(BsplineCurveBuild, ValuesThatAreNotFiniteAreRefused) {
  const std::vector<float> pts = {0, 0, 0, 1, 2, 0, 3, 1, 1, 4, 0, 2, 6, 1, 1, 7, 3, 0};
  const std::vector<float> weights = {1, 0.5f, 2, 1, 0.8f, 1};
  const std::vector<float> knots = {0, 0, 0, 0, 0.3f, 0.6f, 1, 1, 1, 1};
  // The unchanged input must build in both stored forms first. Each refusal below then comes from
  // the one value replaced.
  ASSERT_EQ(build(pts, weights, knots, 4, 0.0f, 1.0f, 0).status, 0);
  ASSERT_EQ(build(pts, weights, knots, 4, 0.0f, 1.0f, 1).status, 0);
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (float v : bad) {
    for (std::size_t i = 0; i < pts.size(); ++i) {
      std::vector<float> p = pts;
      p[i] = v;
      const Built b = build(p, weights, knots, 4, 0.0f, 1.0f, 0);
      EXPECT_EQ(b.status, 1) << "point word " << i << " = " << v;
      EXPECT_EQ(b.blob[21], -7);
      // Without given knots the bad coordinate also enters the chord lengths, so this covers the
      // path that computes knots, here with conversion on and no weights.
      EXPECT_EQ(build(p, {}, {}, 4, 0.0f, 1.0f, 1).status, 1) << "computed knots, point word " << i;
    }
    for (std::size_t i = 0; i < weights.size(); ++i) {
      std::vector<float> w = weights;
      w[i] = v;
      EXPECT_EQ(build(pts, w, knots, 4, 0.0f, 1.0f, 0).status, 1) << "weight " << i << " = " << v;
    }
    for (std::size_t i = 0; i < knots.size(); ++i) {
      std::vector<float> k = knots;
      k[i] = v;
      EXPECT_EQ(build(pts, weights, k, 4, 0.0f, 1.0f, 0).status, 1) << "knot " << i << " = " << v;
    }
    // A finite start or end beyond the knots is clamped, but an infinite one has to be refused and
    // not clamped to 0 or 1.
    EXPECT_EQ(build(pts, weights, knots, 4, v, 1.0f, 0).status, 1) << "start " << v;
    EXPECT_EQ(build(pts, weights, knots, 4, 0.0f, v, 0).status, 1) << "end " << v;
  }
}

}  // namespace h53_bsplinecurve_test
