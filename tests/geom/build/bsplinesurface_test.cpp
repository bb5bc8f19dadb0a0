// B-spline surface blobs and their power-basis patches evaluate equal to the
// modelling library's surface built from the same poles, weights and knots.
#include "geom/build/bsplinesurface.h"

#include <gtest/gtest.h>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace h53_bsplinesurface_test {

// Input of one surface: pole counts nu and nv, orders ku and kv (degree plus one), and flat knot
// lists of nu + ku and nv + kv values. Poles take three floats each with the u index running
// fastest, so pole (i, j) starts at 3 * (j * nu + i). An empty weights list means a non-rational
// surface.
struct Net {
  int nu, nv, ku, kv;
  std::vector<float> pts, weights, uk, vk;
};

// Result of one build. The status starts at -1, a value none of the tests expects back, so a
// builder that leaves it unwritten is noticed.
struct Built {
  std::vector<int32_t> blob;
  int status = -1;
};

// Runs the single-precision entry, or its periodic twin, on a net and a parameter rectangle given
// in the net's own knot units. A convert of 1 asks for power-basis patches, and a capacity of 0
// stands for 20000 words.
Built build(const Net& n, float umin, float umax, float vmin, float vmax, int convert, int capacity = 0,
            bool periodic = false) {
  Built b;
  const int r = n.weights.empty() ? 0 : 1;
  const int nuk = static_cast<int>(n.uk.size()), nvk = static_cast<int>(n.vk.size());
  if (capacity == 0) capacity = 20000;
  // The -7 fill marks words the builder did not touch; the refusal test relies on it. The buffer
  // is 8 words longer than the capacity passed on.
  b.blob.assign(capacity + 8, -7);
  const int flag = 0, origin = GEOM_ORIGIN_OWN;
  (periodic ? SGM_BUILD_BSPLINE_SURFACE_PERIODIC : SGM_BUILD_BSPLINE_SURFACE)(
      &n.nu, &n.nv, &n.ku, &n.kv, n.pts.data(), &r, n.weights.data(), &nuk, n.uk.data(), &nvk, n.vk.data(), &umin,
      &umax, &vmin, &vmax, &flag, nullptr, &origin, &convert, &capacity, b.blob.data(), &b.status);
  return b;
}

// Reads back the knots as the blob holds them: u knots from word 32, v knots directly behind them.
// The counts come from the net, so this fits only B-spline blobs, not patch blobs, which keep
// breaks there.
std::vector<float> storedKnots(const Built& b, const Net& n, bool v) {
  std::vector<float> k(v ? n.vk.size() : n.uk.size());
  GeomBlobGetReals(b.blob.data(), 32 + (v ? static_cast<int>(n.uk.size()) : 0), k.data(), static_cast<int>(k.size()));
  return k;
}

// Turns a flat knot list into the distinct values and multiplicities that Open CASCADE takes: 0,
// 0, 0, 0.5, 1, 1, 1 becomes 0, 0.5, 1 with 3, 1, 3. The comparison is exact, so knots meant to
// coincide must be bit-equal in value.
void flatToOcct(const std::vector<float>& flat, std::vector<double>& k, std::vector<int>& m) {
  for (float t : flat) {
    if (!k.empty() && k.back() == t)
      ++m.back();
    else
      k.push_back(t), m.push_back(1);
  }
}

// Builds the comparison surface from the net's poles and weights but from knots passed separately.
// Callers pass the stored, normalised knots, so both surfaces share one parameterisation and knot
// rounding does not count as a difference.
Handle(Geom_BSplineSurface) reference(const Net& n, const std::vector<float>& uk, const std::vector<float>& vk) {
  TColgp_Array2OfPnt poles(1, n.nu, 1, n.nv);
  TColStd_Array2OfReal w(1, n.nu, 1, n.nv);
  for (int j = 0; j < n.nv; ++j)
    for (int i = 0; i < n.nu; ++i) {
      const int idx = j * n.nu + i;
      // Open CASCADE arrays are 1-based here, hence the + 1 on both indices.
      poles.SetValue(i + 1, j + 1, gp_Pnt(n.pts[3 * idx], n.pts[3 * idx + 1], n.pts[3 * idx + 2]));
      w.SetValue(i + 1, j + 1, n.weights.empty() ? 1.0 : n.weights[idx]);
    }
  std::vector<double> ku, kv;
  std::vector<int> mu, mv;
  flatToOcct(uk, ku, mu);
  flatToOcct(vk, kv, mv);
  TColStd_Array1OfReal UK(1, static_cast<int>(ku.size())), VK(1, static_cast<int>(kv.size()));
  TColStd_Array1OfInteger UM(1, static_cast<int>(mu.size())), VM(1, static_cast<int>(mv.size()));
  for (size_t i = 0; i < ku.size(); ++i)
    UK.SetValue(static_cast<int>(i) + 1, ku[i]), UM.SetValue(static_cast<int>(i) + 1, mu[i]);
  for (size_t i = 0; i < kv.size(); ++i)
    VK.SetValue(static_cast<int>(i) + 1, kv[i]), VM.SetValue(static_cast<int>(i) + 1, mv[i]);
  // The library takes degrees, one less than the orders in the net.
  if (n.weights.empty()) return new Geom_BSplineSurface(poles, UK, VK, UM, VM, n.ku - 1, n.kv - 1);
  return new Geom_BSplineSurface(poles, w, UK, VK, UM, VM, n.ku - 1, n.kv - 1);
}

// Parameters inside each non-empty span, clear of the knots (the B-spline
// evaluator sets basis values below 1e-6 to zero).
std::vector<double> inSpans(const std::vector<float>& k, double lo, double hi) {
  std::vector<double> out;
  for (size_t i = 0; i + 1 < k.size(); ++i) {
    // Repeated knots enclose no span and would only yield the knot itself. A span from 0 to 0.5
    // gives 0.05, 0.25 and 0.45.
    if (!(k[i + 1] > k[i])) continue;
    for (double f : {0.1, 0.5, 0.9}) {
      const double t = k[i] + f * (k[i + 1] - k[i]);
      // Spans are taken whole, so samples outside the trimmed range are dropped here.
      if (t >= lo && t <= hi) out.push_back(t);
    }
  }
  return out;
}

// Largest relative difference of point, first and second derivatives.
double largestDifference(const Built& b, const Handle(Geom_BSplineSurface) & ref, const std::vector<double>& Us,
                         const std::vector<double>& Vs) {
  // Words 18 to 21 hold the u range and then the v range of the surface in normalised knot units.
  const double s0 = GeomBlobReal(b.blob.data(), 18), s1 = GeomBlobReal(b.blob.data(), 19);
  const double t0 = GeomBlobReal(b.blob.data(), 20), t1 = GeomBlobReal(b.blob.data(), 21);
  const double su = s1 - s0, sv = t1 - t0;
  double worst = 0;
  for (double U : Us)
    for (double V : Vs) {
      double ours[SGM_SURFACE_RESULT_DOUBLES] = {};
      int status = -1;
      // The evaluator runs over the unit square, so a knot parameter is mapped through the stored
      // range first. With a range of 0.2 to 0.6, U = 0.3 is evaluated at 0.25.
      SrfevlDbl(b.blob.data(), (U - s0) / su, (V - t0) / sv, 3, ours, &status);
      EXPECT_NE(status, 1);
      gp_Pnt p;
      gp_Vec du, dv, duu, dvv, duv;
      ref->D2(U, V, p, du, dv, duu, dvv, duv);
      // The reference differentiates by knot parameter and the evaluator by unit-square parameter.
      // By the chain rule each u derivative gains a factor su and each v derivative a factor sv,
      // so second derivatives carry two factors.
      const gp_Vec vecs[6] = {gp_Vec(p.XYZ()), du * su, dv * sv, duu * su * su, dvv * sv * sv, duv * su * sv};
      // Position of each vector in the result, in triples of doubles: point, du, dv, duu, dvv,
      // duv. Triple 1 is not compared.
      const int slots[6] = {0, 2, 3, 4, 5, 6};
      for (int k = 0; k < 6; ++k)
        for (int c = 0; c < 3; ++c) {
          const double want = vecs[k].Coord(c + 1), got = ours[3 * slots[k] + c];
          // The added 1 makes the measure absolute for components near zero and relative for large
          // ones: an error of 1e-8 on a value of 9 counts as 1e-9.
          worst = std::max(worst, std::fabs(got - want) / (1.0 + std::fabs(want)));
        }
    }
  return worst;
}

// A non-rational net, cubic in u and quadratic in v, with uneven interior knots. Its knot ranges,
// 2 to 5 and -1 to 1, differ from the unit interval, so the builder has to normalise both
// directions.
Net wavyNet() {
  Net n{6, 5, 4, 3, {}, {}, {2, 2, 2, 2, 2.5f, 3.5f, 5, 5, 5, 5}, {-1, -1, -1, 0, 0.5f, 1, 1, 1}};
  for (int j = 0; j < n.nv; ++j)
    for (int i = 0; i < n.nu; ++i)
      n.pts.insert(n.pts.end(), {static_cast<float>(i), static_cast<float>(j) * 1.5f,
                                 static_cast<float>(std::sin(0.9 * i) * std::cos(0.7 * j))});
  return n;
}

TEST(BuildBsplineSurface, StoresKnotsAndEvaluatesAsTheModellingLibrarysSurface) {
  const Net n = wavyNet();
  // The rectangle lies inside the knot range: u becomes (2.2 - 2) / 3 = 0.0667 to 0.8, and v
  // becomes (-0.8 + 1) / 2 = 0.1 to 0.95.
  const Built b = build(n, 2.2f, 4.4f, -0.8f, 0.9f, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.blob[0], 1001);
  // Length of a B-spline blob: 32 header words, 10 u knots, 8 v knots and three words for each of
  // the 30 poles, 140 in all.
  EXPECT_EQ(b.blob[1], 32 + 10 + 8 + 3 * 30);
  const std::vector<float> uk = storedKnots(b, n, false), vk = storedKnots(b, n, true);
  EXPECT_EQ(uk[3], 0.0f);
  EXPECT_EQ(uk[6], 1.0f);
  // Interior knots scale with the ends: (2.5 - 2) / 3.
  EXPECT_EQ(uk[4], 0.5f / 3);
  EXPECT_EQ(vk[2], 0.0f);
  EXPECT_EQ(vk[5], 1.0f);
  EXPECT_NEAR(GeomBlobReal(b.blob.data(), 18), 0.2 / 3, 1e-7);
  EXPECT_NEAR(GeomBlobReal(b.blob.data(), 21), 0.95, 1e-7);
  const Handle(Geom_BSplineSurface) ref = reference(n, uk, vk);
  const double s0 = GeomBlobReal(b.blob.data(), 18), s1 = GeomBlobReal(b.blob.data(), 19);
  const double t0 = GeomBlobReal(b.blob.data(), 20), t1 = GeomBlobReal(b.blob.data(), 21);
  EXPECT_LT(largestDifference(b, ref, inSpans(uk, s0, s1), inSpans(vk, t0, t1)), 1e-9);
  // Words 22 and 23 flag closure in u and in v; this sheet is open both ways.
  EXPECT_EQ(b.blob[22], 0);
  EXPECT_EQ(b.blob[23], 0);
}

// A rational quadratic full circle of radius 2 in u, swept along z in v.
Net cylinderNet() {
  // The corner pole of a quarter arc needs the weight cos 45 degrees. Halfway along the first arc
  // x is (2 + 4s) / (2 + 2s) = 1.414, which is on the circle of radius 2.
  const float s = static_cast<float>(1 / std::sqrt(2.0));
  const float cx[9] = {2, 2, 0, -2, -2, -2, 0, 2, 2}, cy[9] = {0, 2, 2, 2, 0, -2, -2, -2, 0};
  const float cw[9] = {1, s, 1, s, 1, s, 1, s, 1};
  // The double knots at the quarters join four quadratic arcs, and the ninth pole repeats the
  // first to close the circle. In v the net is linear with poles at z = 0, 1.5 and 3.
  Net n{9, 3, 3, 2, {}, {}, {0, 0, 0, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1, 1, 1}, {0, 0, 0.5f, 1, 1}};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 9; ++i) {
      n.pts.insert(n.pts.end(), {cx[i], cy[i], 1.5f * j});
      n.weights.push_back(cw[i]);
    }
  return n;
}

TEST(BuildBsplineSurface, RationalCylinderIsClosedInUAndMatchesTheModellingLibrary) {
  const Net n = cylinderNet();
  const Built b = build(n, 0, 1, 0, 1, 0);
  ASSERT_EQ(b.status, 0);
  // Word 31 is 1 for a blob that carries weights.
  EXPECT_EQ(b.blob[31], 1);
  const std::vector<float> uk = storedKnots(b, n, false), vk = storedKnots(b, n, true);
  EXPECT_LT(largestDifference(b, reference(n, uk, vk), inSpans(uk, 0, 1), inSpans(vk, 0, 1)), 1e-9);
  EXPECT_EQ(b.blob[22], 1);
  EXPECT_EQ(b.blob[23], 0);
  // Its points lie on the cylinder.
  for (double u : {0.1, 0.33, 0.8}) {
    double r[SGM_SURFACE_RESULT_DOUBLES];
    int st = 0;
    SrfevlDbl(b.blob.data(), u, 0.4, 0, r, &st);
    EXPECT_NEAR(std::hypot(r[0], r[1]), 2.0, 1e-6);
  }
}

TEST(BuildBsplineSurface, PowerPatchesEvaluateAsTheBSpline) {
  for (const Net& n : {wavyNet(), cylinderNet()}) {
    // The oversized rectangle is cut back to the knot range, so the whole surface is built and
    // both blobs cover 0 to 1 each way.
    const Built bs = build(n, -100, 100, -100, 100, 0);
    const Built pp = build(n, -100, 100, -100, 100, 1);
    ASSERT_EQ(pp.status, 0);
    ASSERT_EQ(pp.blob[0], 1022);
    const int cu = pp.blob[29], cv = pp.blob[30], r = pp.blob[31];
    // A patch blob holds the header, cu and cv breaks, then ku * kv coefficients for every patch
    // and coordinate, with one more set when rational. Four breaks each way on the wavy net would
    // give 32 + 8 + 9 * 3 * 12 = 364 words.
    EXPECT_EQ(pp.blob[1], 32 + cu + cv + (cu - 1) * (cv - 1) * (3 + r) * n.ku * n.kv);
    EXPECT_EQ(pp.blob[22], bs.blob[22]);
    // The knots come from the B-spline blob because the patch blob keeps only breaks, without
    // multiplicities.
    const std::vector<float> uk = storedKnots(bs, n, false), vk = storedKnots(bs, n, true);
    // The bound is looser than for the B-spline because the computed coefficients are rounded to
    // single precision when stored.
    EXPECT_LT(largestDifference(pp, reference(n, uk, vk), inSpans(uk, 0, 1), inSpans(vk, 0, 1)), 1e-5);
  }
}

TEST(BuildPowerPatchSurface, BilinearPatchCoefficients) {
  const float P[12] = {0, 0, 0, 2, 0, 1, 0, 3, 2, 4, 5, 7};  // P11, P21, P12, P22
  const float k[4] = {0, 0, 1, 1};
  const int two = 2, three = 3, zero = 0, one = 1;
  const float corner = 0.0f;
  double c[12], w[4];
  // Converts the single span starting at (0, 0); the same knots serve both directions.
  BSPLINE_SPAN_TO_POWER_PATCH(&two, &two, &two, &two, k, k, &corner, &corner, &three, P, nullptr, &zero, c, w);
  const float br[2] = {0, 1};
  std::vector<int32_t> blob(100, -7);
  const int origin = 1;
  SGM_BUILD_POWER_PATCH_SURFACE(&two, &two, &one, &one, br, br, c, &zero, w, &origin, &zero, nullptr, blob.data());
  EXPECT_EQ(blob[0], 1022);
  EXPECT_EQ(blob[1], 32 + 2 + 2 + 12);
  for (int coord = 0; coord < 3; ++coord) {
    const float p11 = P[coord], p21 = P[3 + coord], p12 = P[6 + coord], p22 = P[9 + coord];
    // Multiplying out the bilinear blend gives coefficients of 1, s, t and st. For x the corners
    // 0, 2, 0, 4 give 0, 2, 0, 2; for z the corners 0, 1, 2, 7 give 0, 1, 2, 4.
    const float want[4] = {p11, p21 - p11, p12 - p11, p22 - p21 - p12 + p11};
    // Coefficients start at word 36, after 32 header words and two breaks each way, and are
    // grouped by coordinate.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(GeomBlobReal(blob.data(), 36 + 4 * coord + i), want[i]) << coord;
  }
  // Weights all 1: the weight table is (1, 0, 0, 0).
  const float ones[4] = {1, 1, 1, 1};
  BSPLINE_SPAN_TO_POWER_PATCH(&two, &two, &two, &two, k, k, &corner, &corner, &three, P, ones, &one, c, w);
  EXPECT_EQ(w[0], 1.0);
  EXPECT_EQ(w[1], 0.0);
  EXPECT_EQ(w[2], 0.0);
  EXPECT_EQ(w[3], 0.0);
}

TEST(BuildBsplineSurface, KnotsRangesAndCapacity) {
  Net n = wavyNet();
  n.nu = 5;
  n.uk = {0, 0, 0, 0, 1, 2, 2, 2, 2};
  n.pts.resize(3 * 5 * 5);
  const Net wide = wavyNet();
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) {
      // Rows of the wide net are six poles long and those of the new one five, so each row is
      // copied separately and its last pole dropped. Merely cutting the list short would shift
      // every row after the first.
      const float* src = wide.pts.data() + 3 * (j * 6 + i);
      std::copy(src, src + 3, n.pts.begin() + 3 * (j * 5 + i));
    }
  // A range starting slightly below the first knot is pulled up to it; the call with -0.5 further
  // down shows the same for a larger overshoot.
  Built b = build(n, -0.005f, 2, 0, 1, 0);
  ASSERT_EQ(b.status, 0);
  const std::vector<float> uk = storedKnots(b, n, false);
  const float want[9] = {0, 0, 0, 0, 0.5f, 1, 1, 1, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(uk[i], want[i]);
  EXPECT_EQ(GeomBlobReal(b.blob.data(), 18), 0.0f);
  b = build(n, -0.5f, 2, 0, 1, 0);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(GeomBlobReal(b.blob.data(), 18), 0.0f);
  // Knots within 1e-6 after normalisation are stored identical.
  Net close = n;
  // Divided by the knot width of 2, the pair lies about 5e-7 apart, which is inside the merging
  // distance.
  close.uk = {0, 0, 0, 0, 1, 1.000001f, 2, 2, 2};
  close.uk.back() = 2;
  close.uk[7] = 2;
  b = build(close, 0, 2, 0, 1, 0);
  const std::vector<float> ck = storedKnots(b, close, false);
  EXPECT_EQ(ck[5], ck[4]);
  // Capacity exactly the length succeeds; one word less fails.
  const int length = 32 + 9 + 8 + 3 * 25;
  b = build(n, 0, 2, 0, 1, 0, length);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.blob[1], length);
  b = build(n, 0, 2, 0, 1, 0, length - 1);
  EXPECT_EQ(b.status, 1);
  // On a capacity failure the length word is cleared, so the blob does not pass for a finished
  // one.
  EXPECT_EQ(b.blob[1], 0);
  // An empty valid interval.
  Net empty = n;
  // The valid u interval runs from knot ku - 1 to knot nu, here from uk[3] = 1 to uk[5] = 1. It
  // has no width, which is reported as status 2, distinct from the capacity failure.
  empty.uk = {0, 0, 0, 1, 1, 1, 1, 1, 1};
  empty.uk[3] = 1;
  b = build(empty, 0, 2, 0, 1, 0);
  EXPECT_EQ(b.status, 2);
}

TEST(BuildBsplineSurface, DoubleEntryStoresTheAreaAndTheSameSurface) {
  // The double-precision entry: ranges rounded to single on entry and the
  // given area in word 26; otherwise the blob of the single entry.
  const Net n = wavyNet();
  const Built single = build(n, 2.2f, 4.4f, -0.8f, 0.9f, 0);
  ASSERT_EQ(single.status, 0);
  const int r = 0, nuk = static_cast<int>(n.uk.size()), nvk = static_cast<int>(n.vk.size());
  const int flag = 0, origin = GEOM_ORIGIN_OWN, convert = 0, capacity = 20000;
  const double umin = 2.2, umax = 4.4, vmin = -0.8, vmax = 0.9, area = 12.345678901;
  std::vector<int32_t> blob(capacity + 8, -7);
  int status = -1;
  SGM_BUILD_BSPLINE_SURFACE_DBL(&n.nu, &n.nv, &n.ku, &n.kv, n.pts.data(), &r, nullptr, &nuk, n.uk.data(), &nvk,
                                n.vk.data(), &umin, &umax, &vmin, &vmax, &flag, nullptr, &origin, &convert, &capacity,
                                &area, blob.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(GeomBlobReal(blob.data(), 26), static_cast<float>(area));
  ASSERT_EQ(blob[1], single.blob[1]);
  // Comparing whole words demands bit equality, which holds only if the double ranges are rounded
  // before any arithmetic is done on them.
  for (int w = 0; w < blob[1]; ++w) {
    if (w != 26) {
      EXPECT_EQ(blob[w], single.blob[w]) << w;
    }
  }
}

TEST(BuildBsplineSurface, PeriodicEntryShiftsTheRangeByAPeriod) {
  Net n = wavyNet();
  n.nu = 7;
  // With order 4 and 7 poles the valid interval is 3 to 7, a period of 4. The requested 1 to 2
  // lies below it and moves to 5 to 6, normalised to (5 - 3) / 4 = 0.5 and 0.75.
  n.uk = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  n.pts.clear();
  for (int j = 0; j < n.nv; ++j)
    for (int i = 0; i < n.nu; ++i) n.pts.insert(n.pts.end(), {static_cast<float>(i), static_cast<float>(j), 0});
  const Built b = build(n, 1, 2, 0, 1, 0, 0, true);
  ASSERT_EQ(b.status, 0);
  EXPECT_FLOAT_EQ(GeomBlobReal(b.blob.data(), 18), 0.5f);
  EXPECT_FLOAT_EQ(GeomBlobReal(b.blob.data(), 19), 0.75f);
}

// The blob that refitHook hands out; it must be filled before a build calls the hook.
std::vector<int32_t> gRefit;
int refitHook(const int32_t*, int, int, float, int32_t* buffer, int capacity) {
  if (static_cast<int>(gRefit.size()) > capacity) return 1;
  std::copy(gRefit.begin(), gRefit.end(), buffer);
  return 0;
}

TEST(BuildBsplineSurface, OrdersAboveTenAreRefittedOrKept) {
  // Order 11 in u with 11 poles, so the knots are eleven zeros and eleven ones: a single span of
  // degree 10.
  Net n{11, 2, 11, 2, {}, {}, {}, {0, 0, 1, 1}};
  for (int i = 0; i < 11; ++i) n.uk.push_back(0);
  for (int i = 0; i < 11; ++i) n.uk.push_back(1);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 11; ++i) n.pts.insert(n.pts.end(), {static_cast<float>(i), static_cast<float>(j), 0});
  // Without a refit service the B-spline stays.
  Built b = build(n, 0, 1, 0, 1, 1);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.blob[0], 1001);
  // With one, its surface replaces the blob: here a plane of form 1013.
  gRefit.assign(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1013, 1, 0, nullptr, gRefit.data());
  // The length word is set by hand after the header is initialised.
  gRefit[1] = 28;
  GeomBuildHooks hooks;
  hooks.surfaceRefitCopy = refitHook;
  GeomBuildSetHooks(hooks);
  b = build(n, 0, 1, 0, 1, 1);
  // The hooks outlive the call, so they are reset before the checks; otherwise later builds would
  // still reach refitHook.
  GeomBuildSetHooks(GeomBuildHooks{});
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.blob[0], 1013);
  EXPECT_EQ(b.blob[1], 28);
}

}  // namespace h53_bsplinesurface_test

namespace h53_bsplinesurface_test {

// Each entry refuses, with status 2 and no body written, a net with one knot, control point
// coordinate, weight or rectangle value that is not a number or infinite; the same net builds.
TEST(BuildBsplineSurface, ValuesThatAreNotFiniteAreRefused) {
  Net n = wavyNet();
  n.weights.assign(static_cast<std::size_t>(n.nu) * n.nv, 1.0f);
  // One weight differs from the rest, so the net is rational in more than form.
  n.weights[3] = 0.5f;
  ASSERT_EQ(build(n, 0, 1, 0, 1, 0).status, 0);
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  auto expectRefused = [](const Built& b, const std::string& what) {
    EXPECT_EQ(b.status, 2) << what;
    // Word 27 still holding the fill value shows that the refused build did not write it.
    EXPECT_EQ(b.blob[27], -7) << what;
  };
  for (float v : bad) {
    for (bool periodic : {false, true}) {
      for (std::vector<float> Net::*field : {&Net::pts, &Net::weights, &Net::uk, &Net::vk})
        for (std::size_t i = 0; i < (n.*field).size(); i += 5) {
          // A fresh copy each time keeps exactly one bad value in the net.
          Net m = n;
          (m.*field)[i] = v;
          expectRefused(build(m, 0, 1, 0, 1, 0, 0, periodic), "word " + std::to_string(i) + " = " + std::to_string(v));
        }
      expectRefused(build(n, v, 1, 0, 1, 0, 0, periodic), "umin");
      expectRefused(build(n, 0, 1, 0, v, 0, 0, periodic), "vmax");
    }
  }
}

}  // namespace h53_bsplinesurface_test
