// Bicubic patch surfaces: the single Bezier patch and the patch network.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "sgm/sgmsurface.h"
#include "geom/eval/geosurfforms.h"
#include "sgmsurfformtest.h"
#include "sgmtestblobs.h"

namespace {

using sgmformtest::Words;

// Bezier control values: x = k / 3, y = m / 3, z = g(k, m).
Words patchBezierData(double (*g)(int, int)) {
  Words w;
  for (int c = 0; c < 3; ++c)
    for (int m = 0; m < 4; ++m)
      for (int k = 0; k < 4; ++k) w.fl(c == 0 ? k / 3.0 : (c == 1 ? m / 3.0 : g(k, m)));
  return w;
}

double patchBezierZ(int k, int m) { return std::sin(1.0 + k) + 0.5 * m * m; }

void patchEvalBezier(const Words& w, double u, double v, int n, double* r, int* st) {
  SrfevlDblForm1009(w.data(), u, v, n, 1e-10f, r, st);
}

TEST(SgmSurfaceBezierPatch, CornersTangentsAndDifferences) {
  const Words w = patchBezierData(patchBezierZ);
  const struct {
    double u, v;
    int k, m;
  } corners[] = {{0, 0, 0, 0}, {1, 0, 3, 0}, {0, 1, 0, 3}, {1, 1, 3, 3}};
  for (const auto& c : corners) {
    double r[21];
    int st = -1;
    patchEvalBezier(w, c.u, c.v, 0, r, &st);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(r[2], patchBezierZ(c.k, c.m), 1e-6);
  }
  double r[21];
  int st = -1;
  patchEvalBezier(w, 0, 0, 1, r, &st);
  EXPECT_NEAR(r[8], 3 * (patchBezierZ(1, 0) - patchBezierZ(0, 0)), 1e-5);
  // The x and y nets are linear: P = (u, v, ...) and Pu = (1, 0, ...).
  patchEvalBezier(w, 0.3, 0.7, 1, r, &st);
  EXPECT_NEAR(r[0], 0.3, 1e-6);
  EXPECT_NEAR(r[1], 0.7, 1e-6);
  EXPECT_NEAR(r[6], 1.0, 1e-6);
  for (double u : {0.2, 0.6})
    sgmformtest::expectSurfaceDifferences(
        [&w](double uu, double vv, double* o) {
          int s = 0;
          patchEvalBezier(w, uu, vv, 3, o, &s);
        },
        u, 0.45);
}

TEST(SgmSurfaceBezierPatch, DegenerateNormals) {
  // Row m = 1 is one repeated point: the edge v = 0 collapses, Pu = 0 there.
  Words w;
  for (int c = 0; c < 3; ++c)
    for (int m = 0; m < 4; ++m)
      for (int k = 0; k < 4; ++k) w.fl(m == 0 ? 0.0 : (c == 0 ? k / 3.0 : (c == 1 ? m / 3.0 : 0.0)));
  double r[21] = {};
  int st = -1;
  patchEvalBezier(w, 0.5, 0.0, 1, r, &st);
  EXPECT_EQ(st, 0);
  // Puv points along +x, Pv along +y: W x Pv along +z, scaled to 1e-4.
  EXPECT_NEAR(r[5], 0.0001, 1e-12);
  EXPECT_EQ(r[18], 0.0);  // order 1 leaves the mixed derivative alone
  // A flat patch with every derivative zero: no normal, the point kept.
  Words flat;
  for (int c = 0; c < 48; ++c) flat.fl(c < 16 ? 2.0 : 0.0);
  patchEvalBezier(flat, 0.3, 0.3, 1, r, &st);
  EXPECT_EQ(st, 2);
  EXPECT_EQ(r[3], 0.0);
  EXPECT_EQ(r[5], 0.0);
  EXPECT_NEAR(r[0], 2.0, 1e-9);
}

// Patch network of x = U, y = V, z = U^2 V over u knots 0, 1, 2.5 and v
// knots 0, 2 in each of the four kinds.
// Factor polynomials of x, y, z: f(U) g(V).
double patchPolyF(int c, double U, int d) {
  if (c == 1) return d == 0 ? 1.0 : 0.0;
  if (c == 0) return d == 0 ? U : (d == 1 ? 1.0 : 0.0);
  return d == 0 ? U * U : (d == 1 ? 2 * U : 2.0);
}
double patchPolyG(int c, double V, int d) {
  if (c == 0) return d == 0 ? 1.0 : 0.0;
  return d == 0 ? V : (d == 1 ? 1.0 : 0.0);
}

// The four coefficients of a factor on [a, a + w] in a kind's basis:
// kind 1 ascending powers of the offset, kind 2 Hermite in the local
// parameter, kind 3 powers t^3, t^2, t, 1 of the local parameter.
std::array<double, 4> patchFactor(int kind, bool isU, int c, double a, double w) {
  auto F = [&](double x, int d) { return isU ? patchPolyF(c, x, d) : patchPolyG(c, x, d); };
  const double f0 = F(a, 0), f1 = F(a, 1), f2 = F(a, 2);
  if (kind == 1) return {f0, f1, f2 / 2, 0};
  if (kind == 2) return {f0, F(a + w, 0), w * f1, w * F(a + w, 1)};
  return {0, w * w * f2 / 2, w * f1, f0};
}

Words patchNetwork(int kind, const std::vector<double>& uk, const std::vector<double>& vk) {
  Words w;
  w.i({kind, static_cast<int>(uk.size()), static_cast<int>(vk.size())});
  for (double k : uk) w.fl(k);
  for (double k : vk) w.fl(k);
  if (kind == 4) {
    for (double V : vk)
      for (double U : uk)
        for (int c = 0; c < 3; ++c)
          w.f({patchPolyF(c, U, 0) * patchPolyG(c, V, 0), patchPolyF(c, U, 1) * patchPolyG(c, V, 0),
               patchPolyF(c, U, 0) * patchPolyG(c, V, 1), patchPolyF(c, U, 1) * patchPolyG(c, V, 1)});
    return w;
  }
  for (size_t j = 0; j + 1 < vk.size(); ++j)
    for (size_t i = 0; i + 1 < uk.size(); ++i)
      for (int c = 0; c < 3; ++c) {
        const auto fu = patchFactor(kind, true, c, uk[i], uk[i + 1] - uk[i]);
        const auto gv = patchFactor(kind, false, c, vk[j], vk[j + 1] - vk[j]);
        for (int m = 0; m < 4; ++m)
          for (int k = 0; k < 4; ++k) w.fl(gv[m] * fu[k]);
      }
  return w;
}

TEST(SgmSurfacePatchNetwork, EveryKindReproducesPolynomials) {
  const std::vector<double> uk = {0, 1, 2.5}, vk = {0, 2};
  for (int kind : {1, 2, 3, 4}) {
    const Words w = patchNetwork(kind, uk, vk);
    // Kinds 1 to 3 map the unit square onto the knot range; kind 4 takes
    // knot parameters.
    const double eu = kind == 4 ? 1.0 : 2.5, ev = kind == 4 ? 1.0 : 2.0;
    auto eval = [&w](double u, double v, double* r) {
      int st = 0;
      SrfevlDblForm1003(w.data(), u, v, 3, 1e-10f, r, &st);
      return st;
    };
    for (double U : {0.0, 0.5, 1.0, 1.75, 2.5})
      for (double V : {0.0, 1.5}) {
        double r[21];
        ASSERT_EQ(eval(U / eu, V / ev, r), 0) << kind;
        EXPECT_NEAR(r[0], U, 1e-5) << kind;
        EXPECT_NEAR(r[1], V, 1e-5) << kind;
        EXPECT_NEAR(r[2], U * U * V, 1e-4) << kind << " " << U << " " << V;
        EXPECT_NEAR(r[8], 2 * U * V * eu, 1e-4) << kind;
        EXPECT_NEAR(r[11], U * U * ev, 1e-4) << kind;
        EXPECT_NEAR(r[20], 2 * U * eu * ev, 1e-4) << kind;
      }
    sgmformtest::expectSurfaceDifferences([&eval](double u, double v, double* r) { eval(u, v, r); },
                                          0.3 * (kind == 4 ? 2.5 : 1), 0.6, 2e-4);
  }
  // Through the dispatcher with the kind-3 grid.
  const Words w3 = patchNetwork(3, uk, vk);
  const auto blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PATCH_NETWORK, 1, 1, w3.w);
  double r[21];
  int st = -1;
  SrfevlDbl(blob.data(), 0.4, 0.5, 0, r, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(r[2], 1.0 * 1.0 * 1.0, 1e-5);
}

TEST(SgmSurfacePatchNetwork, KindsAndSpans) {
  const Words w = patchNetwork(3, {0, 2, 4}, {0, 1});
  double r[21] = {};
  int st = -1;
  // u = 0.5 maps to U = 2, the start of span 2 (local s = 0).
  SrfevlDblForm1003(w.data(), 0.5, 0.5, 0, 1e-10f, r, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(r[0], 2.0, 1e-6);
  Words bad = w;
  bad.w[0] = 7;
  SrfevlDblForm1003(bad.data(), 0.5, 0.5, 0, 1e-10f, r, &st);
  EXPECT_EQ(st, 1);
  // The shared basis cache follows the entry: a Bezier patch evaluated at
  // the same local parameters first does not leak its basis into the
  // Hermite and power patches.
  const Words bz = patchBezierData(patchBezierZ);
  for (int kind : {2, 3}) {
    const Words g = patchNetwork(kind, {0, 1}, {0, 1});
    double q[21];
    SrfevlDblForm1009(bz.data(), 0.3, 0.6, 0, 1e-10f, q, &st);
    SrfevlDblForm1003(g.data(), 0.3, 0.6, 0, 1e-10f, q, &st);
    EXPECT_NEAR(q[2], 0.3 * 0.3 * 0.6, 1e-6) << kind;
  }
  // Uniform knots: Pu is the local derivative times the number of spans.
  const Words one = patchNetwork(2, {0, 1}, {0, 1}), two = patchNetwork(2, {0, 1, 2}, {0, 1});
  double a[21], b[21];
  SrfevlDblForm1003(one.data(), 0.5, 0.5, 1, 1e-10f, a, &st);
  SrfevlDblForm1003(two.data(), 0.25, 0.5, 1, 1e-10f, b, &st);
  EXPECT_NEAR(b[6], 2 * a[6], 1e-6);
}

TEST(SgmSurfacePatchNetwork, KindOneDegenerateNormals) {
  // x = s + t + s t, y = 1e-7 s^2 in the knot offsets: the tangents are
  // nearly parallel everywhere while the twist is long.
  Words w;
  w.i({1, 2, 2}).f({0, 1, 0, 1});
  for (int c = 0; c < 48; ++c) w.fl(c == 1 || c == 4 || c == 5 ? 1.0 : (c == 18 ? 1e-7 : 0.0));
  double r[21] = {};
  int st = -1;
  // Inside the patch: status 2 and the normal left as computed.
  SrfevlDblForm1003(w.data(), 0.3, 0.4, 1, 1e-10f, r, &st);
  EXPECT_EQ(st, 2);
  EXPECT_NEAR(r[5], -1.3 * 0.6e-7, 1e-12);
  // At the corner the first-order step gives the substitute, scaled.
  SrfevlDblForm1003(w.data(), 0.0, 0.0, 1, 1e-10f, r, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(r[5], -0.0001, 1e-12);
  EXPECT_NEAR(r[3], 0.0, 1e-12);
}

}  // namespace
