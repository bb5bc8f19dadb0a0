// The toolkit's curve length of seeded random B-splines (orders 2 to 5, 1 to
// 40 non-uniform spans, rational halves) against a fine Gauss rule on every
// knot span of the modelling library's curve on the same data, also as the
// conversion of parameters to arc-length fractions leaves it in word 20;
// walks by arc length on those and on the wide family against the library's
// adaptive length over every knot piece.
#include <gtest/gtest.h>

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "sgm/sgmmassprop.h"
#include "sgm/toolkit/sgmarclength.h"
#include "sgm/toolkit/sgmcurvewalk.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/sgmocct.h"
#include "tests/sgm/sgmrandgeom.h"

namespace {

double libraryLength(const Handle(Geom_BSplineCurve) & c) {
  const int ng = 24;
  std::vector<double> x, wt;
  sgmrand::gaussLegendre(ng, x, wt);
  double length = 0;
  const int pieces = 16;
  for (int s = 1; s < c->NbKnots(); ++s) {
    const double h = (c->Knot(s + 1) - c->Knot(s)) / pieces;
    for (int q = 0; q < pieces; ++q)
      for (int i = 0; i < ng; ++i)
        length += 0.5 * h * wt[static_cast<size_t>(i)] *
                  c->DN(c->Knot(s) + h * (q + 0.5 + 0.5 * x[static_cast<size_t>(i)]), 1).Magnitude();
  }
  return length;
}

float word20(const std::vector<int32_t>& b) {
  float f;
  std::memcpy(&f, &b[20], 4);
  return f;
}

TEST(SgmArcLengthRandom, LengthOverEveryKnotSpanAndAfterConversion) {
  const int spans[] = {1, 2, 5, 9, 14, 20, 30, 40};
  for (unsigned seed : {1001u, 2002u, 3003u}) {
    std::mt19937 g(seed);
    for (int i = 0; i < 16; ++i) {
      sgmrand::Curve c = sgmrand::randomCurve(g, 2 + i % 4, spans[i % 8], i % 3 != 0);
      const double want = libraryLength(c.occ);
      std::vector<int32_t> a = c.blob;
      // Single precision: within the rounding of the returned real.
      EXPECT_NEAR(SgmCurveLengthFromBlob(a.data()), want, 1e-7 * want) << seed << " " << c.name;
      EXPECT_NEAR(word20(a), want, 1e-7 * want) << seed << " " << c.name;
      std::vector<int32_t> b = c.blob;
      const float u[5] = {0.0f, 0.2f, 0.5f, 0.9f, 1.0f};
      float s[5] = {};
      const int n = 5;
      int st = -1;
      SGM_CURVE_CONVERT_U_TO_S(b.data(), &n, u, s, &st);
      ASSERT_EQ(st, 0) << seed << " " << c.name;
      EXPECT_EQ(s[0], 0.0f);
      EXPECT_EQ(s[4], 1.0f);
      for (int k = 1; k < 5; ++k) EXPECT_GE(s[k], s[k - 1]) << seed << " " << c.name;
      EXPECT_NEAR(word20(b), want, 1e-6 * want) << seed << " " << c.name;
      float stored = 0;
      SgmCalcCurveLength(b.data(), &stored);
      EXPECT_NEAR(stored, want, 1e-6 * want) << seed << " " << c.name;
    }
  }
}

// A walk of a third of the length from 0.3 forwards ends where the
// library's arc length from 0.3 is that third.
TEST(SgmArcLengthRandom, WalkAlongEverySpan) {
  const int spans[] = {1, 2, 5, 9, 14, 20, 30, 40};
  for (unsigned seed : {1001u, 2002u, 3003u}) {
    std::mt19937 g(seed);
    for (int i = 0; i < 16; ++i) {
      sgmrand::Curve c = sgmrand::randomCurve(g, 2 + i % 4, spans[i % 8], i % 3 != 0);
      const double total = libraryLength(c.occ);
      float us = 0.3f, ds = static_cast<float>(total / 3), totl = static_cast<float>(total), eps = 1e-7f;
      float point[3], t = -1, residual = 0;
      int dir = 1, maxit = 50, iterations = 0, st = -1;
      MOV_ON_CRV(c.blob.data(), &us, &dir, &ds, &totl, &maxit, &eps, point, &t, &residual, &iterations, &st);
      ASSERT_EQ(st, MOV_ON_CRV_CONVERGED) << seed << " " << c.name;
      const double got = GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(c.occ), static_cast<double>(us), t, 1e-12);
      EXPECT_NEAR(got, ds, 1e-5 * total) << seed << " " << c.name;
    }
  }
}

// The library's arc length from a to b (a < b): its own adaptive
// integration on every piece between the knots inside [a, b] (a fixed Gauss
// rule misses the peaks of spans weighted to 20).
double libraryLengthBetween(const Handle(Geom_BSplineCurve) & c, double a, double b) {
  std::vector<double> cuts = {a};
  for (int s = 1; s <= c->NbKnots(); ++s)
    if (c->Knot(s) > a && c->Knot(s) < b) cuts.push_back(c->Knot(s));
  cuts.push_back(b);
  GeomAdaptor_Curve adaptor(c);
  double length = 0;
  for (size_t s = 0; s + 1 < cuts.size(); ++s)
    length += GCPnts_AbscissaPoint::Length(adaptor, cuts[s], cuts[s + 1], 1e-13);
  return length;
}

// Walks that end inside narrow spans, next to C0 joints and on periodic and
// polyline curves of the wide family, forwards and backwards: the length
// from the start to the answer is the one asked for, to what one float step
// of the answer's parameter resolves. Before, the bracket left out the
// first 1e-4 after the start and a step under 1e-4 counted as converged,
// so an answer could lie anywhere in a span narrower than that.
TEST(SgmArcLengthRandom, WalksEndInsideNarrowSpans) {
  // The degree-1 corner curve (0,0,0), (1,0,0), (1,1,0), (2,1,0) with a
  // middle span of 5e-5: half its length, 1.5, is the middle of the upright
  // side, at t = 0.5 + 2.5e-5.
  {
    const float g = 5e-5f;
    std::vector<int32_t> c = geomtest::curveBlob(
        102,
        sgmocct::splineCurve(2, {0, 0, 0.5, 0.5 + g, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, {}).data);
    float us = 0.0f, ds = 1.5f, totl = 3.0f, eps = 1e-6f, point[3] = {}, t = -1, residual = 0;
    int dir = 1, maxit = 60, iterations = 0, st = -1;
    MOV_ON_CRV(c.data(), &us, &dir, &ds, &totl, &maxit, &eps, point, &t, &residual, &iterations, &st);
    ASSERT_EQ(st, MOV_ON_CRV_CONVERGED);
    EXPECT_NEAR(point[0], 1.0f, 1e-5f);
    EXPECT_NEAR(point[1], 0.5f, 2e-3f);
    // From the corner's start, 0.5 forwards: inside the narrow span again.
    us = 0.5f, ds = 0.5f;
    MOV_ON_CRV(c.data(), &us, &dir, &ds, &totl, &maxit, &eps, point, &t, &residual, &iterations, &st);
    ASSERT_EQ(st, MOV_ON_CRV_CONVERGED);
    EXPECT_NEAR(point[0], 1.0f, 1e-5f);
    EXPECT_NEAR(point[1], 0.5f, 2e-3f);
  }
  int checked = 0, unmeasured = 0;
  for (unsigned seed : {71u, 4242u, 90001u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 18; ++i) {
      const int kind = i % 3;
      sgmrand::Curve c = sgmrand::wideCurve(g, kind, 2 + i % 5, 3 + i % 7 * 4, i % 2 == 1);
      const Handle(Geom_BSplineCurve)& occ = c.occ;
      // The narrowest span inside (0, 1), whose middle one walk ends in.
      double lo = 0.0, hi = 1.0;
      for (int s = 1; s < occ->NbKnots(); ++s) {
        const double a = std::max(occ->Knot(s), 0.0), b = std::min(occ->Knot(s + 1), 1.0);
        if (b > a && b - a < hi - lo) lo = a, hi = b;
      }
      const double total = libraryLengthBetween(occ, 0.0, 1.0);
      for (int w = 0; w < 4; ++w) {
        const bool forward = w % 2 == 0;
        const double target = w < 2 ? geomtest::fl(0.5 * (lo + hi)) : geomtest::fl(unit(g));
        const double from = forward ? geomtest::fl(unit(g) * target) : geomtest::fl(target + unit(g) * (1.0 - target));
        if (from == target) continue;
        const double want = forward ? libraryLengthBetween(occ, from, target) : libraryLengthBetween(occ, target, from);
        float us = static_cast<float>(from), ds = static_cast<float>(want), totl = static_cast<float>(total);
        float eps = static_cast<float>(1e-6 * total), point[3] = {}, t = -1, residual = 0;
        int dir = forward ? 1 : 0, maxit = 80, iterations = 0, st = -1;
        MOV_ON_CRV(c.blob.data(), &us, &dir, &ds, &totl, &maxit, &eps, point, &t, &residual, &iterations, &st);
        if (st == MOV_ON_CRV_EVAL_FAILED) {
          // Said so only where the length from the start to t cannot be
          // measured (the span rules run out of evaluations).
          std::vector<int32_t> part = c.blob;
          const float a0 = std::min(us, t), b0 = std::max(us, t);
          std::memcpy(&part[18], &a0, 4);
          std::memcpy(&part[19], &b0, 4);
          EXPECT_LT(SgmCurveLengthBySpans(part.data()), 0.0) << seed << " " << c.name << " walk " << w;
          ++unmeasured;
          continue;
        }
        ASSERT_EQ(st, MOV_ON_CRV_CONVERGED) << seed << " " << c.name << " walk " << w;
        const double got = forward ? libraryLengthBetween(occ, from, t) : libraryLengthBetween(occ, t, from);
        // One float step of t either side, at the speed there.
        const double step = std::fabs(std::nextafter(t, 2.0f) - t);
        const double speed =
            std::max(occ->DN(std::min(t + step, 1.0), 1).Magnitude(), occ->DN(std::max(t - step, 0.0), 1).Magnitude());
        EXPECT_NEAR(got, want, 2e-6 * total + 2 * step * speed)
            << seed << " " << c.name << " walk " << w << " from " << from << " to " << target << " t " << t;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 150);
  EXPECT_LE(unmeasured, 2);
}

}  // namespace
