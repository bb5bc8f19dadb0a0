// Surfaces built on nested curves: revolution, ruled and Coons surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sgm/sgmsurface.h"
#include "geom/eval/geosurfforms.h"
#include "sgmsurfformtest.h"
#include "sgmtestblobs.h"

namespace {

using sgmformtest::Words;

const double kCrvSrfPi = std::acos(-1.0);

std::vector<int32_t> crvsrfLine(float ax, float ay, float az, float bx, float by, float bz) {
  const float a[3] = {ax, ay, az}, b[3] = {bx, by, bz};
  return sgmtest::lineBlob(a, b);
}

// Revolution of a generatrix about the z axis through the origin over the
// angles [t0, t1].
Words crvsrfRevolution(const std::vector<int32_t>& gen, double t0, double t1) {
  Words w;
  w.f({0, 0, 0, 0, 0, 1, t0, t1}).words(gen);
  return w;
}

void crvsrfEval1004(const Words& w, double u, double v, int n, double* r, int* st) {
  SrfevlDblForm1004(w.data(), u, v, n, 0, 1e-10f, r, st);
}

TEST(SgmSurfaceRevolution, LineAboutTheAxisGivesACone) {
  const double dth = kCrvSrfPi / 2;
  const Words w = crvsrfRevolution(crvsrfLine(0, 0, 0, 1, 0, 1), 0, dth);
  for (double u : {0.25, 0.5, 1.0})
    for (double v : {0.0, 0.3, 1.0}) {
      double r[21] = {};
      int st = -1;
      crvsrfEval1004(w, u, v, 3, r, &st);
      ASSERT_EQ(st, 0);
      const double th = v * dth, c = std::cos(th), s = std::sin(th);
      const double p[3] = {u * c, u * s, u}, pu[3] = {c, s, 1}, pv[3] = {-dth * u * s, dth * u * c, 0};
      sgmformtest::expectVec(r, p, 1e-6, "point");
      sgmformtest::expectVec(r + 6, pu, 1e-6, "Pu");
      sgmformtest::expectVec(r + 9, pv, 1e-6, "Pv");
    }
  sgmformtest::expectSurfaceDifferences(
      [&w](double u, double v, double* r) {
        int st = 0;
        crvsrfEval1004(w, u, v, 3, r, &st);
      },
      0.6, 0.4);
}

TEST(SgmSurfaceRevolution, PolesAndFullTurns) {
  const double dth = kCrvSrfPi / 2;
  // The apex at u = 0: N = Pu x W scaled by 1e-6, status 0.
  const Words cone = crvsrfRevolution(crvsrfLine(0, 0, 0, 1, 0, 1), 0, dth);
  double r[21] = {};
  int st = -1;
  crvsrfEval1004(cone, 0.0, 0.5, 1, r, &st);
  EXPECT_EQ(st, 0);
  const double c = std::cos(dth / 2), s = std::sin(dth / 2);
  // Pu = (c, s, 1), W = dth (-s, c, 0): Pu x W = dth (-c, -s, c^2 + s^2).
  const double n[3] = {-dth * c * 1e-6, -dth * s * 1e-6, dth * 1e-6};
  sgmformtest::expectVec(r + 3, n, 1e-12, "pole normal");
  // The generatrix crosses the axis at u = 0.5: no normal there.
  const Words cross = crvsrfRevolution(crvsrfLine(-1, 0, 0, 1, 0, 1), 0, dth);
  crvsrfEval1004(cross, 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 2);
  EXPECT_EQ(r[3], 0.0);
  EXPECT_EQ(r[5], 0.0);
  // Through the dispatcher the failed normal becomes (0, 0, 0.001).
  const auto blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_REVOLUTION, 1, 1, cross.w);
  SrfevlDbl(blob.data(), 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 2);
  EXPECT_EQ(r[5], 0.001);
  // More than a full turn stops at 2 pi; Pv keeps the full range.
  const Words over = crvsrfRevolution(crvsrfLine(1, 0, 0, 1, 0, 1), 0, 7);
  crvsrfEval1004(over, 0.5, 1.0, 1, r, &st);
  EXPECT_NEAR(r[0], 1.0, 1e-6);
  EXPECT_NEAR(r[1], 0.0, 1e-6);
  EXPECT_NEAR(r[10], 7.0, 1e-5);
  // A generatrix that cannot be evaluated.
  Words bad = crvsrfRevolution(crvsrfLine(1, 0, 0, 1, 0, 1), 0, 1);
  bad.w[8] = 0;
  crvsrfEval1004(bad, 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
}

TEST(SgmSurfaceRuled, BetweenTwoLinesWithAndWithoutMaps) {
  const auto c1 = crvsrfLine(0, 0, 0, 1, 0, 0), c2 = crvsrfLine(0, 1, 1, 2, 1, 1);
  Words same;
  same.i({1}).words(c1).words(c2);
  // Map 1 the identity, map 2 sigma = u^2 (Hermite values 0, 1, 0, 2).
  Words mapped;
  mapped.i({0, 2}).f({0, 1}).f({0, 1, 1, 1}).i({2}).f({0, 1}).f({0, 1, 0, 2}).words(c1).words(c2);
  for (bool maps : {false, true}) {
    const Words& w = maps ? mapped : same;
    for (double u : {0.0, 0.3, 1.0})
      for (double v : {0.0, 0.6, 1.0}) {
        double r[21] = {};
        int st = -1;
        SrfevlDblForm1005(w.data(), u, v, 3, 0, 1e-10f, r, &st);
        ASSERT_EQ(st, 0);
        const double s2 = maps ? u * u : u;
        const double p1[3] = {u, 0, 0}, p2[3] = {2 * s2, 1, 1};
        const double p[3] = {p1[0] + v * (p2[0] - p1[0]), v, v};
        sgmformtest::expectVec(r, p, 1e-6, "point");
        const double pv[3] = {p2[0] - p1[0], 1, 1};
        sgmformtest::expectVec(r + 9, pv, 1e-6, "Pv");
        const double pu0 = (1 - v) + v * 2 * (maps ? 2 * u : 1);
        EXPECT_NEAR(r[6], pu0, 1e-6);
      }
    sgmformtest::expectSurfaceDifferences(
        [&w](double u, double v, double* r) {
          int st = 0;
          SrfevlDblForm1005(w.data(), u, v, 3, 1, 1e-10f, r, &st);
        },
        0.4, 0.55);
  }
  double m1[4], m2[4];
  int p1 = 0, p2 = 0, n = 3;
  const double u = 0.25;
  RULED_UV_MAPS_EVAL_DBL(same.data(), &u, &n, m1, m2, &p1, &p2);
  EXPECT_EQ(m1[0], 0.25);
  EXPECT_EQ(m1[1], 1.0);
  EXPECT_EQ(m2[2], 0.0);
  EXPECT_EQ(p1, 2);
  EXPECT_EQ(p2, 2 + static_cast<int>(c1.size()));
  // Without the extrapolation flag the parameters are clamped.
  double a[21], b[21];
  int st = -1;
  SrfevlDblForm1005(same.data(), 1.5, -0.5, 0, 0, 1e-10f, a, &st);
  SrfevlDblForm1005(same.data(), 1.0, 0.0, 0, 0, 1e-10f, b, &st);
  sgmformtest::expectVec(a, b, 0.0, "clamped");
}

// Coons surface of four boundary curves and the corner block P00, P01,
// P11, P10.
Words crvsrfCoons(const std::vector<std::vector<int32_t>>& curves, const double corners[4][3]) {
  Words w;
  w.i({0, 0, 0, 0, 0});
  for (int k = 0; k < 4; ++k) {
    w.w[k] = w.size() + 1;
    w.words(curves[k]);
  }
  w.w[4] = w.size() + 1;
  for (int k = 0; k < 4; ++k) w.f({corners[k][0], corners[k][1], corners[k][2]});
  return w;
}

TEST(SgmSurfaceCoons, StraightBoundariesGiveTheBilinearPatch) {
  // Corners P00, P01, P11, P10 of a twisted bilinear patch.
  const double k[4][3] = {{0, 0, 0}, {0, 3, 1}, {2, 3, 4}, {2, 0, 0.5}};
  auto seg = [](const double* a, const double* b) { return crvsrfLine(a[0], a[1], a[2], b[0], b[1], b[2]); };
  // u = 0 (P00 -> P01), v = 1 (P01 -> P11), u = 1 (P10 -> P11), v = 0 (P00 -> P10).
  const Words w = crvsrfCoons({seg(k[0], k[1]), seg(k[1], k[2]), seg(k[3], k[2]), seg(k[0], k[3])}, k);
  for (double u : {0.0, 0.3, 1.0})
    for (double v : {0.0, 0.8, 1.0}) {
      double r[21] = {};
      int st = -1;
      SrfevlDblForm1011(w.data(), u, v, 3, r, &st);
      ASSERT_EQ(st, 0);
      for (int c = 0; c < 3; ++c) {
        const double p = (1 - u) * (1 - v) * k[0][c] + (1 - u) * v * k[1][c] + u * v * k[2][c] + u * (1 - v) * k[3][c];
        EXPECT_NEAR(r[c], p, 1e-6);
        EXPECT_NEAR(r[18 + c], k[0][c] - k[1][c] + k[2][c] - k[3][c], 1e-6);
        EXPECT_NEAR(r[12 + c], 0.0, 1e-9);
      }
    }
  sgmformtest::expectSurfaceDifferences(
      [&w](double u, double v, double* r) {
        int st = 0;
        SrfevlDblForm1011(w.data(), u, v, 3, r, &st);
      },
      0.35, 0.65);
  // The unit square: P = (u, v, 0), normal (0, 0, 1), via the dispatcher.
  const double q[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  const Words sq = crvsrfCoons({seg(q[0], q[1]), seg(q[1], q[2]), seg(q[3], q[2]), seg(q[0], q[3])}, q);
  const auto blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_COONS, 1, 1, sq.w);
  double r[21] = {};
  int st = -1;
  SrfevlDbl(blob.data(), 0.25, 0.75, 1, r, &st);
  EXPECT_EQ(st, 0);
  const double p[3] = {0.25, 0.75, 0}, n[3] = {0, 0, 1};
  sgmformtest::expectVec(r, p, 1e-7, "point");
  sgmformtest::expectVec(r + 3, n, 1e-7, "normal");
}

TEST(SgmSurfaceCoons, OrderZeroAndFailingCurve) {
  const double q[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  auto seg = [](const double* a, const double* b) { return crvsrfLine(a[0], a[1], a[2], b[0], b[1], b[2]); };
  Words w = crvsrfCoons({seg(q[0], q[1]), seg(q[1], q[2]), seg(q[3], q[2]), seg(q[0], q[3])}, q);
  double r[21];
  for (double& d : r) d = -5;
  int st = -1;
  SrfevlDblForm1011(w.data(), 0.5, 0.5, 0, r, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(r[0], 0.5, 1e-7);
  EXPECT_EQ(r[3], -5.0);  // the normal slot keeps its content
  w.w[w.w[2] - 1] = 0;    // the curve at u = 1 gets a form without an evaluator
  for (double& d : r) d = -5;
  SrfevlDblForm1011(w.data(), 0.5, 0.5, 3, r, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(r[0], -5.0);
}

}  // namespace
