// Spline surface forms: tensor-product B-spline, piecewise rational
// power-basis and piecewise rational Bezier surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sgm/sgmsurface.h"
#include "geom/eval/geosurfforms.h"
#include "sgmsurfformtest.h"
#include "sgmtestblobs.h"

namespace {

using sgmformtest::Words;

struct SplP3 {
  double x, y, z;
};

// B-spline surface data: counts, orders, knots, optional weights, points.
Words splData(int a, int b, int d, int c, const std::vector<double>& uk, const std::vector<double>& vk,
              const std::vector<double>& weights, const std::vector<SplP3>& pts) {
  Words w;
  w.i({a, b, d, c, weights.empty() ? 0 : 1});
  for (double k : uk) w.fl(k);
  for (double k : vk) w.fl(k);
  for (double k : weights) w.fl(k);
  for (const SplP3& p : pts) w.f({p.x, p.y, p.z});
  return w;
}

void splEval(const Words& w, double u, double v, int n, double* out, int* status, float tol = 1e-10f) {
  BSPLINE_SURFACE_EVAL_DBL(w.data(), &u, &v, &n, &tol, out, status);
}

sgmformtest::SurfaceFn splFn(const Words& w) {
  return [&w](double u, double v, double* r) {
    int st = 0;
    splEval(w, u, v, 3, r, &st);
  };
}

// Bilinear patch corners P00, P10, P01, P11 (u index fastest).
const std::vector<SplP3> kSplBilinear = {{0, 0, 0}, {2, 0, 0.5}, {0, 3, 1}, {2, 3, 4}};

SplP3 splBilinearAt(double u, double v) {
  auto mix = [&](double SplP3::*m) {
    return (1 - u) * (1 - v) * kSplBilinear[0].*m + u * (1 - v) * kSplBilinear[1].*m +
           (1 - u) * v * kSplBilinear[2].*m + u * v * kSplBilinear[3].*m;
  };
  return {mix(&SplP3::x), mix(&SplP3::y), mix(&SplP3::z)};
}

TEST(SgmSurfaceBspline, OrderTwoReproducesBilinearPatch) {
  const Words w = splData(2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {}, kSplBilinear);
  for (double u : {0.0, 0.25, 0.5, 1.0})
    for (double v : {0.0, 0.4, 1.0}) {
      double r[21] = {};
      int st = -1;
      splEval(w, u, v, 3, r, &st);
      ASSERT_EQ(st, 0);
      const SplP3 p = splBilinearAt(u, v);
      const double want[3] = {p.x, p.y, p.z};
      sgmformtest::expectVec(r, want, 1e-6, "point");
      // Pu = (1 - v)(P10 - P00) + v (P11 - P01); Puv = P11 - P10 - P01 + P00.
      const double pu[3] = {2.0, 0.0, (1 - v) * 0.5 + v * 3.0};
      const double puv[3] = {0.0, 0.0, 4 - 0.5 - 1};
      sgmformtest::expectVec(r + 6, pu, 1e-6, "Pu");
      sgmformtest::expectVec(r + 18, puv, 1e-6, "Puv");
      EXPECT_EQ(r[12], 0.0);
    }
  sgmformtest::expectSurfaceDifferences(splFn(w), 0.3, 0.6);
}

TEST(SgmSurfaceBspline, ClampedBicubicEndsAndDerivatives) {
  std::vector<SplP3> pts;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) pts.push_back({i * 1.0, j * 1.5, std::sin(i + 2.0 * j)});
  const std::vector<double> k = {0, 0, 0, 0, 1, 1, 1, 1};
  const Words w = splData(4, 4, 4, 4, k, k, {}, pts);
  double r[21];
  int st = -1;
  splEval(w, 0, 0, 0, r, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(r[2], pts[0].z, 1e-6);
  splEval(w, 1, 1, 0, r, &st);
  EXPECT_NEAR(r[0], 3.0, 1e-6);
  EXPECT_NEAR(r[2], pts[15].z, 1e-6);
  // Pu at (0, 0) is 3 (P10 - P00) for a clamped cubic.
  splEval(w, 0, 0, 1, r, &st);
  EXPECT_NEAR(r[8], 3 * (pts[1].z - pts[0].z), 1e-5);
  for (double u : {0.2, 0.55, 0.9}) sgmformtest::expectSurfaceDifferences(splFn(w), u, 0.35, 2e-4);
  // Interior knots: two spans in u, a value on the inner knot starts the
  // second span and the surface is continuous there.
  std::vector<SplP3> pts5;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i) pts5.push_back({i * 1.0, j * 1.0, std::cos(i * j + 0.5)});
  const Words w5 = splData(5, 4, 4, 4, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, k, {}, pts5);
  double a[21], b[21];
  splEval(w5, 0.5, 0.3, 1, a, &st);
  splEval(w5, 0.5 - 1e-9, 0.3, 1, b, &st);
  sgmformtest::expectVec(a, b, 1e-7, "continuity at the inner knot");
  sgmformtest::expectVec(a + 6, b + 6, 1e-5, "C2 spline tangent at the inner knot");
  sgmformtest::expectSurfaceDifferences(splFn(w5), 0.45, 0.7, 2e-4);
}

TEST(SgmSurfaceBspline, BelowTheFirstKnotExtrapolatesTheFirstSpan) {
  // Linear in u over the knots 0, 1, 2, 3: the domain is [1, 2], where
  // x = 4 (2 - u) + 10 (u - 1).
  const Words w = splData(2, 2, 2, 2, {0, 1, 2, 3}, {0, 0, 1, 1}, {}, {{4, 0, 0}, {10, 0, 0}, {4, 1, 0}, {10, 1, 0}});
  for (double u : {0.5, 1.0, 1.5, 2.0, 2.5}) {
    double r[21] = {};
    int st = -1;
    splEval(w, u, 0.5, 1, r, &st);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(r[0], 4 * (2 - u) + 10 * (u - 1), 1e-6) << u;
    EXPECT_NEAR(r[6], 6.0, 1e-6) << u;
  }
}

TEST(SgmSurfaceBspline, RationalQuarterCylinder) {
  const double s = std::sqrt(0.5);
  const std::vector<SplP3> pts = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}};
  const Words w = splData(3, 2, 3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, {1, s, 1, 1, s, 1}, pts);
  for (double u : {0.0, 0.2, 0.5, 0.8, 1.0})
    for (double v : {0.0, 0.5, 1.0}) {
      double r[21];
      int st = -1;
      splEval(w, u, v, 3, r, &st);
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(std::hypot(r[0], r[1]), 1.0, 1e-6) << u;
      EXPECT_NEAR(r[2], 2.0 * v, 1e-6);
      // The tangent in u is horizontal and perpendicular to the radius.
      EXPECT_NEAR(r[0] * r[6] + r[1] * r[7], 0.0, 1e-5);
    }
  double r[21];
  int st = -1;
  splEval(w, 0.5, 0.5, 0, r, &st);
  EXPECT_NEAR(r[0], s, 1e-6);
  EXPECT_NEAR(r[1], s, 1e-6);
  sgmformtest::expectSurfaceDifferences(splFn(w), 0.3, 0.4, 1e-4);
  // Unit weights give the polynomial surface.
  const Words rat = splData(2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, kSplBilinear);
  const Words poly = splData(2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {}, kSplBilinear);
  double a[21], b[21];
  splEval(rat, 0.3, 0.7, 3, a, &st);
  splEval(poly, 0.3, 0.7, 3, b, &st);
  for (int i = 0; i < 21; ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << i;
}

TEST(SgmSurfaceBspline, CollapsedEdgeNormalAndBadCounts) {
  // The edge u = 0 collapses to the origin: Pv vanishes there, Puv does not.
  const std::vector<SplP3> pts = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 0}};
  const Words w = splData(2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {}, pts);
  double r[21] = {};
  int st = -1;
  splEval(w, 0, 0.5, 1, r, &st);
  EXPECT_EQ(st, 0);
  // Pu = (1 - v) P10 + v P11 = (1, 0.5, 0); Puv = (0, 1, 0); Pu x Puv = +z.
  EXPECT_NEAR(r[3], 0.0, 1e-12);
  EXPECT_NEAR(r[4], 0.0, 1e-12);
  EXPECT_NEAR(r[5], 0.0001, 1e-12);
  EXPECT_EQ(r[12], 0.0);  // order 1 leaves the second derivatives alone
  // Through the dispatcher the surface keeps the substitute normal.
  const auto blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, w.w);
  double d[21] = {};
  SrfevlDbl(blob.data(), 0.0, 0.5, 1, d, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(d[5], 0.0001, 1e-12);
  // Orders larger than the control-point count cannot be evaluated.
  Words bad = splData(2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {}, kSplBilinear);
  bad.w[2] = 3;
  splEval(bad, 0.5, 0.5, 0, r, &st);
  EXPECT_EQ(st, 1);
  // Counts of a damaged rational blob, as the blob fuzz target found them: all equal and
  // negative (the product of the weights' counts past the int range), or a v order of 0 behind
  // them.
  for (const int32_t count : {-791621424, INT32_MIN, -1}) {
    Words damaged = bad;
    damaged.w[0] = damaged.w[1] = damaged.w[2] = count;
    damaged.w[4] = 1;
    for (const int32_t vOrder : {count, 0}) {
      damaged.w[3] = vOrder;
      st = -1;
      splEval(damaged, 0.5, 0.5, 1, r, &st);
      EXPECT_EQ(st, 1) << count << " " << vOrder;
    }
  }
}

TEST(SgmSurfaceBspline, ScratchServesSurfacesOfDifferentSizes) {
  std::vector<SplP3> big;
  for (int j = 0; j < 30; ++j)
    for (int i = 0; i < 30; ++i) big.push_back({i * 1.0, j * 1.0, 0.1 * i * j});
  std::vector<double> k(30 + 20);
  for (int i = 0; i < 50; ++i) k[i] = i < 20 ? 0.0 : (i >= 30 ? 1.0 : (i - 19) / 11.0);
  const Words large = splData(30, 30, 20, 20, k, k, {}, big);
  const Words small = splData(2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {}, kSplBilinear);
  for (int pass = 0; pass < 2; ++pass) {
    double r[21];
    int st = -1;
    splEval(large, 0, 0, 0, r, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(r[2], 0.0, 1e-6);
    splEval(large, 1, 1, 0, r, &st);
    EXPECT_NEAR(r[2], 0.1 * 29 * 29, 1e-3);
    splEval(small, 0.5, 0.5, 0, r, &st);
    const SplP3 p = splBilinearAt(0.5, 0.5);
    EXPECT_NEAR(r[2], p.z, 1e-9);
  }
}

// Local power coefficients of the global polynomial sum g[p][q] u^p v^q on
// the span rectangle [u0, u0 + du] x [v0, v0 + dv], orders ku, kv.
std::vector<double> splPowerBlock(const std::vector<std::vector<double>>& g, int ku, int kv, double u0, double du,
                                  double v0, double dv) {
  auto binom = [](int n, int k) {
    double r = 1;
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return r;
  };
  std::vector<double> c(static_cast<size_t>(ku) * kv, 0.0);
  for (int p = 0; p < static_cast<int>(g.size()); ++p)
    for (int q = 0; q < static_cast<int>(g[p].size()); ++q)
      for (int i = 0; i <= p; ++i)
        for (int j = 0; j <= q; ++j)
          c[j * ku + i] += g[p][q] * binom(p, i) * std::pow(u0, p - i) * std::pow(du, i) * binom(q, j) *
                           std::pow(v0, q - j) * std::pow(dv, j);
  return c;
}

double splPolyAt(const std::vector<std::vector<double>>& g, double u, double v) {
  double s = 0;
  for (size_t p = 0; p < g.size(); ++p)
    for (size_t q = 0; q < g[p].size(); ++q) s += g[p][q] * std::pow(u, p) * std::pow(v, q);
  return s;
}

// Three polynomials x, y, z of degree 2 in u and 1 in v.
const std::vector<std::vector<double>> kSplPolyX = {{0, 0}, {1, 0.5}, {0.25, 0}};
const std::vector<std::vector<double>> kSplPolyY = {{0, 2}, {0, 0}, {0, 0}};
const std::vector<std::vector<double>> kSplPolyZ = {{1, 0}, {0, 1}, {-0.5, 0.2}};

Words splPowerSurface(const std::vector<double>& ub, const std::vector<double>& vb, bool rational) {
  Words w;
  w.i({3, 2, static_cast<int>(ub.size()), static_cast<int>(vb.size()), rational ? 1 : 0});
  for (double b : ub) w.fl(b);
  for (double b : vb) w.fl(b);
  for (size_t j = 0; j + 1 < vb.size(); ++j)
    for (size_t i = 0; i + 1 < ub.size(); ++i) {
      for (const auto* g : {&kSplPolyX, &kSplPolyY, &kSplPolyZ})
        for (double c : splPowerBlock(*g, 3, 2, ub[i], ub[i + 1] - ub[i], vb[j], vb[j + 1] - vb[j])) w.fl(c);
      if (rational)
        for (double c : {1.0, 0.0, 0.0, 0.0, 0.0, 0.0}) w.fl(c);
    }
  return w;
}

sgmformtest::SurfaceFn splPowerFn(const Words& w) {
  return [&w](double u, double v, double* r) {
    int st = 0, n = 3;
    float tol = 1e-10f;
    POWER_SPLINE_SURFACE_EVAL_DBL(w.data(), &u, &v, &n, &tol, r, &st);
  };
}

TEST(SgmSurfacePowerSpline, ReproducesPolynomialsAcrossSpans) {
  for (bool rational : {false, true}) {
    const Words w = splPowerSurface({0, 1, 3}, {0, 0.5, 2}, rational);
    for (double u : {0.0, 0.5, 1.0, 2.0, 3.0, 3.5})
      for (double v : {0.0, 0.5, 1.2, 2.0}) {
        double r[21];
        int st = -1, n = 3;
        float tol = 1e-10f;
        POWER_SPLINE_SURFACE_EVAL_DBL(w.data(), &u, &v, &n, &tol, r, &st);
        ASSERT_EQ(st, 0);
        EXPECT_NEAR(r[0], splPolyAt(kSplPolyX, u, v), 1e-5) << u << "," << v;
        EXPECT_NEAR(r[1], splPolyAt(kSplPolyY, u, v), 1e-5);
        EXPECT_NEAR(r[2], splPolyAt(kSplPolyZ, u, v), 1e-5);
        // z = 1 + u v - 0.5 u^2 + 0.2 u^2 v.
        EXPECT_NEAR(r[8], v - u + 0.4 * u * v, 1e-4);
      }
    sgmformtest::expectSurfaceDifferences(splPowerFn(w), 1.7, 0.8, 1e-4);
  }
}

TEST(SgmSurfacePowerSpline, ZeroWidthSpanAndCollapsedEdge) {
  Words w = splPowerSurface({0, 1, 1}, {0, 1}, false);
  double r[21] = {};
  int st = -1, n = 1;
  float tol = 1e-10f;
  double u = 2.0, v = 0.5;
  POWER_SPLINE_SURFACE_EVAL_DBL(w.data(), &u, &v, &n, &tol, r, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(r[0], 0.0);
  // One span of width 2 in u: x = 2 s t + ..., the u tangent vanishes along
  // t = 0 while the twist does not: N = W x Pv, scaled to 1e-4 and divided
  // by du dv.
  Words c;
  c.i({2, 2, 2, 2, 0}).f({0, 2, 0, 1});
  c.f({0, 0, 0, 2}).f({0, 0, 1, 0}).f({0, 0, 0, 0});  // x = 2 s t, y = t, z = 0
  u = 1.0, v = 0.0;
  POWER_SPLINE_SURFACE_EVAL_DBL(c.data(), &u, &v, &n, &tol, r, &st);
  EXPECT_EQ(st, 0);
  // Local W = (2, 0, 0), Pv = (2 s, 1, 0) -> W x Pv = (0, 0, 2): +z.
  EXPECT_NEAR(r[5], 0.0001 / 2.0, 1e-12);
  EXPECT_NEAR(r[3], 0.0, 1e-12);
}

// A rational patch whose weight w = 1 - 2 u vanishes at u = 0.5, where
// the surface x = 2 runs off to infinity: no point there (status 1, the
// record untouched), the point x = 2 elsewhere.
TEST(SgmSurfacePowerSpline, VanishingWeightGivesNoPoint) {
  Words w;
  w.i({2, 1, 2, 2, 1}).f({0, 1}).f({0, 1});
  w.f({2, -4}).f({0, 0}).f({0, 0}).f({1, -2});
  for (int n : {0, 1, 3}) {
    double r[21];
    for (double& x : r) x = 7.0;
    int st = -1;
    float tol = 1e-10f;
    double u = 0.5, v = 0.3;
    POWER_SPLINE_SURFACE_EVAL_DBL(w.data(), &u, &v, &n, &tol, r, &st);
    EXPECT_EQ(st, 1) << n;
    for (double x : r) EXPECT_EQ(x, 7.0) << n;
    u = 0.25;
    n = 0;
    POWER_SPLINE_SURFACE_EVAL_DBL(w.data(), &u, &v, &n, &tol, r, &st);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(r[0], 2.0, 1e-12);
  }
}

// Bezier net: f = 3 (quadratic) in u over two spans, h = 2 in v, control
// points on the plane z = x + 2 y except the middle ones.
Words splBezierNet(bool rational, double weight = 1.0) {
  Words w;
  w.i({3, 2, 2, 1, rational ? 1 : 0}).f({0, 1, 3}).f({0, 2}).f({1, 2, 1}).f({1, 1});
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 5; ++col) {
      const double x = col, y = row, z = col == 1 ? 3.0 : x * x * 0.1 + y;
      w.f({x, y, z});
      if (rational) w.fl(col == 1 ? weight : 1.0);
    }
  return w;
}

sgmformtest::SurfaceFn splBezierFn(const Words& w) {
  return [&w](double u, double v, double* r) {
    int st = 0, n = 3;
    float tol = 1e-10f;
    BEZIER_NET_SURFACE_EVAL_DBL(w.data(), &u, &v, &n, &tol, r, &st);
  };
}

TEST(SgmSurfaceBezierNet, CornersSharedEdgesAndUnitWeights) {
  const Words poly = splBezierNet(false), rat = splBezierNet(true);
  auto at = [](const Words& w, double u, double v, double* r) {
    int st = -1, n = 3;
    float tol = 1e-10f;
    BEZIER_NET_SURFACE_EVAL_DBL(w.data(), &u, &v, &n, &tol, r, &st);
    return st;
  };
  double a[21], b[21];
  ASSERT_EQ(at(poly, 0, 0, a), 0);
  EXPECT_NEAR(a[0], 0.0, 1e-12);
  EXPECT_NEAR(a[2], 0.0, 1e-12);
  ASSERT_EQ(at(poly, 3, 2, a), 0);
  EXPECT_NEAR(a[0], 4.0, 1e-6);
  EXPECT_NEAR(a[2], 1.6 + 1, 1e-6);
  // The shared net column 2 is the edge u = 1 of both patches.
  at(poly, 1.0, 0.7, a);
  at(poly, 1.0 - 1e-9, 0.7, b);
  sgmformtest::expectVec(a, b, 1e-7, "shared edge");
  EXPECT_NEAR(a[0], 2.0, 1e-6);
  // Pu at the start of span 1: 2 (P1 - P0) / du.
  at(poly, 0.0, 0.0, a);
  EXPECT_NEAR(a[8], 2 * 3.0, 1e-6);
  for (double u : {0.3, 1.6, 2.5}) {
    at(poly, u, 1.1, a), at(rat, u, 1.1, b);
    for (int i = 0; i < 21; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
  }
  sgmformtest::expectSurfaceDifferences(splBezierFn(poly), 0.4, 1.3, 1e-4);
  const Words heavy = splBezierNet(true, 3.0);
  sgmformtest::expectSurfaceDifferences(splBezierFn(heavy), 0.4, 1.3, 1e-4);
}

TEST(SgmSurfaceBezierNet, RationalQuarterCircleAndLimits) {
  // One span each way: a rational quadratic quarter circle swept in z.
  const double s = std::sqrt(0.5);
  Words w;
  w.i({3, 2, 1, 1, 1}).f({0, 1}).f({0, 1}).f({1, 2, 1}).f({1, 1});
  for (double z : {0.0, 1.0}) w.f({1, 0, z, 1}).f({1, 1, z, s}).f({0, 1, z, 1});
  for (double u : {0.1, 0.5, 0.9}) {
    double r[21];
    int st = -1, n = 0;
    float tol = 1e-10f;
    double v = 0.5;
    BEZIER_NET_SURFACE_EVAL_DBL(w.data(), &u, &v, &n, &tol, r, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(std::hypot(r[0], r[1]), 1.0, 1e-6);
  }
  // Order 26 with n = 3 overflows the basis tables; n = 0 does not.
  Words big;
  big.i({26, 2, 1, 1, 0}).f({0, 1}).f({0, 1});
  for (int k = 0; k < 26; ++k) big.fl(1);
  big.f({1, 1});
  for (int k = 0; k < 52; ++k) big.f({0, 0, 0});
  double r[21] = {};
  int st = -1, n = 3;
  float tol = 1e-10f;
  double u = 0.5, v = 0.5;
  BEZIER_NET_SURFACE_EVAL_DBL(big.data(), &u, &v, &n, &tol, r, &st);
  EXPECT_EQ(st, 1);
  n = 0;
  BEZIER_NET_SURFACE_EVAL_DBL(big.data(), &u, &v, &n, &tol, r, &st);
  EXPECT_EQ(st, 0);
  // A zero weight sum fails.
  Words zero = w;
  for (int k : {0, 1, 2, 3, 4, 5}) {
    const float f0 = 0.0f;
    std::memcpy(&zero.w[zero.size() - 4 * 6 + 4 * k + 3], &f0, 4);
  }
  n = 1;
  BEZIER_NET_SURFACE_EVAL_DBL(zero.data(), &u, &v, &n, &tol, r, &st);
  EXPECT_EQ(st, 1);
}

TEST(SgmSurfaceSplineDispatch, FormsReachTheirEvaluators) {
  // The dispatcher maps the unit square onto the header ranges.
  const Words bs = splData(2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {}, kSplBilinear);
  const Words pw = splPowerSurface({0, 1, 3}, {0, 0.5, 2}, false);
  const Words bz = splBezierNet(false);
  struct Case {
    int32_t form;
    const Words* data;
    float a1, b1;
    double u, v, x;
  } cases[] = {{SGM_SURFACE_FORM_BSPLINE, &bs, 1, 1, 0.5, 0.5, splBilinearAt(0.5, 0.5).x},
               {SGM_SURFACE_FORM_POWER_SPLINE, &pw, 3, 2, 0.5, 0.5, splPolyAt(kSplPolyX, 1.5, 1.0)},
               {SGM_SURFACE_FORM_BEZIER_NET, &bz, 3, 2, 0.0, 0.0, 0.0}};
  for (const Case& c : cases) {
    const auto blob = sgmtest::surfaceBlob(c.form, c.a1, c.b1, c.data->w);
    double r[21] = {};
    int st = -1;
    SrfevlDbl(blob.data(), c.u, c.v, 1, r, &st);
    EXPECT_EQ(st, 0) << c.form;
    EXPECT_NEAR(r[0], c.x, 1e-5) << c.form;
  }
}

TEST(SgmSurfaceBases, PowerAndHermiteTables) {
  double t[16] = {};
  const int k = 4, m = 3;
  const double x = 0.5;
  POWER_BASIS_DBL(&k, &x, &m, t);
  const double want[16] = {1, 0.5, 0.25, 0.125, 0, 1, 1, 0.75, 0, 0, 2, 3, 0, 0, 0, 6};
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(t[i], want[i]) << i;
  double h[20];
  for (double& d : h) d = -9;
  HermiteBasisDbl(0.0, 1, h);
  EXPECT_EQ(h[0], 1.0);
  EXPECT_EQ(h[1], 0.0);
  EXPECT_EQ(h[4], -9.0);  // one row only
  HermiteBasisDbl(1.0, 5, h);
  EXPECT_EQ(h[1], 1.0);
  EXPECT_EQ(h[7], 1.0);  // slope of h4 at 1
  EXPECT_EQ(h[16], 0.0);
  // Breakpoints 0, 1, 1, 2.
  Words b;
  b.f({0, 1, 1, 2});
  const int n = 4;
  for (auto [t0, want] : std::vector<std::pair<float, int>>{{0.5f, 1}, {1.0f, 3}, {2.0f, 3}, {7.0f, 3}, {-3.0f, 1}})
    EXPECT_EQ(FIND_SPAN(&n, b.data(), &t0), want) << t0;
}

}  // namespace

// The degenerate-normal rule of the Bezier net on one bilinear patch and
// one patch quadratic in v (local parameters equal to u and v).
TEST(SgmSurfaceBezierNet, VanishingNormalsByTheirRule) {
  auto at = [](const Words& w, double u, double v, double* r) {
    int st = -1, n = 1;
    float tol = 1e-10f;
    BEZIER_NET_SURFACE_EVAL_DBL(w.data(), &u, &v, &n, &tol, r, &st);
    return st;
  };
  double r[21];
  // x = u (2 v - 1), y = v: Pu = (2 v - 1, 0, 0) vanishes on v = 0.5, the
  // twist W = (2, 0, 0), Pv = (2 u, 1, 0).
  Words mid;
  mid.i({2, 2, 1, 1, 0}).f({0, 1}).f({0, 1}).f({1, 1}).f({1, 1});
  mid.f({0, 0, 0}).f({-1, 0, 0}).f({0, 1, 0}).f({1, 1, 0});
  // Inside: the first-order step with du' = 0.01 (u < 0.5), dv' = -0.01:
  // -0.01 W x Pv = (0, 0, -0.02), scaled to length 1e-4.
  ASSERT_EQ(at(mid, 0.3, 0.5, r), 0);
  EXPECT_NEAR(r[3], 0.0, 1e-15);
  EXPECT_NEAR(r[4], 0.0, 1e-15);
  EXPECT_NEAR(r[5], -0.0001, 1e-12);
  // x = 2 u v, y = v: Pu vanishes on the edge v = 0, where the substitute
  // is W x Pv = (2, 0, 0) x (2 u, 1, 0) = (0, 0, 2).
  Words edge;
  edge.i({2, 2, 1, 1, 0}).f({0, 1}).f({0, 1}).f({1, 1}).f({1, 1});
  edge.f({0, 0, 0}).f({0, 0, 0}).f({0, 1, 0}).f({2, 1, 0});
  ASSERT_EQ(at(edge, 0.4, 0.0, r), 0);
  EXPECT_NEAR(r[5], 0.0001, 1e-12);
  EXPECT_NEAR(r[3] * r[3] + r[4] * r[4], 0.0, 1e-24);
  // x = u v^2, y = v: on v = 0 both Pu and the twist vanish; the normal
  // stays as computed (zero) and the status is 0.
  Words flat;
  flat.i({2, 3, 1, 1, 0}).f({0, 1}).f({0, 1}).f({1, 1}).f({1, 2, 1});
  flat.f({0, 0, 0}).f({0, 0, 0}).f({0, 0.5, 0}).f({0, 0.5, 0}).f({0, 1, 0}).f({1, 1, 0});
  ASSERT_EQ(at(flat, 0.4, 0.0, r), 0);
  for (int c = 3; c < 6; ++c) EXPECT_EQ(r[c], 0.0) << c;
}
