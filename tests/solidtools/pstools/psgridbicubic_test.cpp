// Grid bicubic surfaces against closed forms and Open CASCADE: a bilinear
// sheet is reproduced exactly, a cylinder and a torus within the closed-form
// error of cubic spans, the B-spline form equals the Hermite patches, and
// the grid limits and tangent flags behave as documented.
#include "solidtools/pstools/psgridbicubic.h"

#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax3.hxx>
#include <cmath>
#include <functional>
#include <vector>

#include "geom/eval/numerics/dblspline.h"
#include "geom/eval/geobicubicldp.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace psgridbicubic_test {
namespace {

constexpr double kPi = 3.141592653589793238462643;

struct Grid {
  int nu, nv;
  std::vector<double> pts, tans;
  std::vector<int16_t> flags;
};

// Points and exact first derivatives of f(u, v) on an nu x nv grid over
// [0, 1]^2; flags given.
Grid sample(int nu, int nv, const std::function<void(double, double, double*, double*, double*)>& f, int16_t flag) {
  Grid g{nu, nv, {}, {}, {}};
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      double p[3], du[3], dv[3];
      f(static_cast<double>(i) / std::max(nu - 1, 1), static_cast<double>(j) / std::max(nv - 1, 1), p, du, dv);
      g.pts.insert(g.pts.end(), p, p + 3);
      g.tans.insert(g.tans.end(), du, du + 3);
      g.tans.insert(g.tans.end(), dv, dv + 3);
      g.flags.insert(g.flags.end(), {flag, flag});
    }
  return g;
}

std::vector<int32_t> fit(Grid& g, int constraints = 1) {
  std::vector<int32_t> blob(static_cast<size_t>(SgmGridSurfaceWords(g.nu, g.nv)) + 8, 0);
  EXPECT_EQ(SgmGridSurfaceFit(constraints, 52054, g.nu, g.nv, g.pts.data(), blob.data(), g.tans.data(), g.flags.data()),
            0);
  return blob;
}

// Cubic Hermite point of patch k (1-based) at local (s, t) from its 48
// Hermite values.
void hermitePoint(const int32_t* blob, int k, double s, double t, double* p) {
  double h[48];
  ASSERT_EQ(BiCubicSfLdp(0, blob, k, h), 0);
  auto basis = [](double x, double* b) {
    const double x2 = x * x, x3 = x2 * x;
    b[0] = 2 * x3 - 3 * x2 + 1, b[1] = -2 * x3 + 3 * x2, b[2] = x3 - 2 * x2 + x, b[3] = x3 - x2;
  };
  double bs[4], bt[4];
  basis(s, bs), basis(t, bt);
  // Rows: v value at 0, at 1, v slope at 0, at 1; each (u value 0, 1, slope 0, 1).
  const int rowOf[4] = {0, 1, 2, 3};
  for (int c = 0; c < 3; ++c) {
    const double* g = h + 16 * c;
    const double G[4][4] = {
        {g[0], g[1], g[2], g[3]}, {g[4], g[5], g[6], g[7]}, {g[8], g[9], g[10], g[11]}, {g[12], g[13], g[14], g[15]}};
    double sum = 0.0;
    for (int r = 0; r < 4; ++r)
      for (int q = 0; q < 4; ++q) sum += bt[rowOf[r]] * bs[q] * G[r][q];
    p[c] = sum;
  }
}

TEST(PsGridBicubic, BilinearSheetIsReproducedExactly) {
  // z = x y over a 4 x 3 grid of [-1, 2] x [0, 1]: straight grid lines of
  // even chords and a constant twist, free tangents.
  auto f = [](double u, double v, double* p, double* du, double* dv) {
    const double x = -1 + 3 * u, y = v;
    p[0] = x, p[1] = y, p[2] = x * y;
    du[0] = du[1] = du[2] = dv[0] = dv[1] = dv[2] = 0;
  };
  Grid g = sample(4, 3, f, PS_GRID_FREE);
  const auto blob = fit(g, 0);
  EXPECT_EQ(blob[0], 1003);
  EXPECT_EQ(blob[27], 5);
  EXPECT_EQ(blob[1], SgmGridSurfaceWords(4, 3));
  for (int k = 1; k <= 6; ++k)
    for (double s : {0.0, 0.3, 0.5, 0.9})
      for (double t : {0.0, 0.25, 0.7, 1.0}) {
        double p[3];
        hermitePoint(blob.data(), k, s, t, p);
        const int col = (k - 1) % 3, row = (k - 1) / 3;
        const double x = -1 + col + s, y = 0.5 * (row + t);
        EXPECT_NEAR(p[0], x, 1e-6);
        EXPECT_NEAR(p[1], y, 1e-6);
        EXPECT_NEAR(p[2], x * y, 1e-6);
      }
  // Grid-line parameters: even chords.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(GeomBlobReal(blob.data(), 30 + i), i / 3.0, 1e-6);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(GeomBlobReal(blob.data(), 34 + j), j / 2.0, 1e-6);
}

TEST(PsGridBicubic, BilinearSheetThroughTheSurfaceDispatcher) {
  // The same sheet evaluated as a surface: point and first derivatives by
  // the normalised parameters are those of (-1 + 3u, v, (-1 + 3u) v), the
  // normal their cross product.
  auto f = [](double u, double v, double* p, double* du, double* dv) {
    const double x = -1 + 3 * u, y = v;
    p[0] = x, p[1] = y, p[2] = x * y;
    du[0] = du[1] = du[2] = dv[0] = dv[1] = dv[2] = 0;
  };
  Grid g = sample(4, 3, f, PS_GRID_FREE);
  const auto blob = fit(g, 0);
  for (double u : {0.0, 0.1, 0.5, 0.77, 1.0})
    for (double v : {0.0, 0.3, 0.5, 1.0}) {
      double r[21];
      int st = -1;
      SrfevlDbl(blob.data(), u, v, 2, r, &st);
      ASSERT_EQ(st, 0);
      const double x = -1 + 3 * u;
      const double want[4][3] = {{x, v, x * v}, {-3 * v, -3 * x, 3}, {3, 0, 3 * v}, {0, 1, x}};
      for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[3 * k + c], want[k][c], 2e-5) << k << " at " << u << ", " << v;
      // Second derivatives: Suu = Svv = 0.
      for (int c = 12; c < 18; ++c) EXPECT_NEAR(r[c], 0.0, 2e-4);
    }
}

TEST(PsGridBicubic, CylinderWithGivenTangentsStaysOnTheCylinder) {
  // Radius 2, 13 lines around (30 degrees a span), 3 along: a cubic span of
  // 30 degrees leaves a circle of radius R by at most about 4e-7 R.
  const double R = 2.0;
  auto f = [R](double u, double v, double* p, double* du, double* dv) {
    const double a = 2 * kPi * u;
    p[0] = R * std::cos(a), p[1] = R * std::sin(a), p[2] = 5 * v;
    du[0] = -2 * kPi * R * std::sin(a), du[1] = 2 * kPi * R * std::cos(a), du[2] = 0;
    dv[0] = 0, dv[1] = 0, dv[2] = 5;
  };
  Grid g = sample(13, 3, f, PS_GRID_GIVEN);
  const auto blob = fit(g);
  double worst = 0.0;
  for (int k = 1; k <= 24; ++k)
    for (int is = 0; is <= 10; ++is)
      for (int it = 0; it <= 4; ++it) {
        double p[3];
        hermitePoint(blob.data(), k, is / 10.0, it / 4.0, p);
        worst = std::max(worst, std::fabs(std::hypot(p[0], p[1]) - R));
        const int row = (k - 1) / 12;
        EXPECT_NEAR(p[2], 2.5 * (row + it / 4.0), 1e-5);
      }
  EXPECT_LT(worst, 5e-6);
}

TEST(PsGridBicubic, TorusFitAgreesWithOpenCascadeWithinCubicError) {
  // A quarter of a torus (R 3, r 1), 9 x 9 lines with the exact derivative
  // directions; every dense point of the fit lies on the library's torus.
  const double big = 3.0, small = 1.0;
  auto f = [&](double u, double v, double* p, double* du, double* dv) {
    const double a = kPi / 2 * u, b = kPi / 2 * v;
    const double rho = big + small * std::cos(b);
    p[0] = rho * std::cos(a), p[1] = rho * std::sin(a), p[2] = small * std::sin(b);
    du[0] = -rho * std::sin(a), du[1] = rho * std::cos(a), du[2] = 0;
    dv[0] = -small * std::sin(b) * std::cos(a), dv[1] = -small * std::sin(b) * std::sin(a), dv[2] = small * std::cos(b);
  };
  Grid g = sample(9, 9, f, PS_GRID_GIVEN);
  const auto blob = fit(g);
  Handle(Geom_ToroidalSurface) torus = new Geom_ToroidalSurface(gp_Ax3(gp::XOY()), big, small);
  double worst = 0.0;
  for (int k = 1; k <= 64; k += 3)
    for (double s : {0.1, 0.5, 0.85})
      for (double t : {0.2, 0.5, 0.95}) {
        double p[3];
        hermitePoint(blob.data(), k, s, t, p);
        GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p[0], p[1], p[2]), torus);
        ASSERT_GT(proj.NbPoints(), 0);
        worst = std::max(worst, proj.LowerDistance());
      }
  // 11.25-degree spans: the cubic error of the circles is below 1e-8; the
  // estimated twists dominate.
  EXPECT_LT(worst, 5e-5);
}

TEST(PsGridBicubic, GridLimits) {
  struct Case {
    int nu, nv, status;
  };
  for (const Case& c : {Case{5001, 2, 0}, Case{2, 5001, 0}, Case{102, 52, 1}, Case{1, 5, 1}, Case{5, 1, 1},
                        Case{5002, 2, 1}, Case{72, 72, 1}, Case{71, 71, 0}, Case{2, 2, 0}}) {
    Grid g = sample(
        std::max(c.nu, 1), std::max(c.nv, 1),
        [](double u, double v, double* p, double* du, double* dv) {
          p[0] = u, p[1] = v, p[2] = 0;
          du[0] = du[1] = du[2] = dv[0] = dv[1] = dv[2] = 0;
        },
        PS_GRID_FREE);
    std::vector<int32_t> blob(c.status == 0 ? static_cast<size_t>(SgmGridSurfaceWords(c.nu, c.nv)) : 4, 0);
    EXPECT_EQ(SgmGridSurfaceFit(0, 52054, c.nu, c.nv, g.pts.data(), blob.data(), g.tans.data(), g.flags.data()),
              c.status)
        << c.nu << " x " << c.nv;
    if (c.status != 0) {
      EXPECT_EQ(blob[0], 0);
    }
  }
}

TEST(PsGridBicubic, FlagTwoUsesOneTangentForBothDirections) {
  // A flat 3 x 3 grid; the middle point's u flag is 2 with the direction
  // (1, 1, 0): its v-span tangents follow that direction too and the
  // caller's v flag of the point is cleared.
  auto f = [](double u, double v, double* p, double* du, double* dv) {
    p[0] = u, p[1] = v, p[2] = 0;
    du[0] = 1, du[1] = 0, du[2] = 0, dv[0] = 0, dv[1] = 1, dv[2] = 0;
  };
  Grid g = sample(3, 3, f, PS_GRID_GIVEN);
  g.flags[2 * 4] = PS_GRID_BOTH;
  g.tans[6 * 4] = 1, g.tans[6 * 4 + 1] = 1, g.tans[6 * 4 + 2] = 0;
  const auto blob = fit(g);
  EXPECT_EQ(g.flags[2 * 4], PS_GRID_BOTH);
  EXPECT_EQ(g.flags[2 * 4 + 1], PS_GRID_FREE);
  // Patch 1 (lower left) has the middle point as its upper right corner:
  // P11 = (0.5, 0.5), its u and v tangents there both along (1, 1).
  double h[48];
  ASSERT_EQ(BiCubicSfLdp(0, blob.data(), 1, h), 0);
  const double pu11[2] = {h[7], h[16 + 7]}, pv11[2] = {h[13], h[16 + 13]};
  EXPECT_NEAR(h[5], 0.5, 1e-12);
  EXPECT_NEAR(h[16 + 5], 0.5, 1e-12);
  EXPECT_GT(pu11[0], 0.0);
  EXPECT_NEAR(pu11[0], pu11[1], 1e-6);
  EXPECT_GT(pv11[0], 0.0);
  EXPECT_NEAR(pv11[0], pv11[1], 1e-6);
  // Other points keep their own directions: P10 of patch 1 has Pv along y.
  EXPECT_NEAR(h[9], 0.0, 1e-7);
  EXPECT_GT(h[16 + 9], 0.0);
}

TEST(PsGridBicubic, OnePatchTwoLineCorrectionAndItsBezierNet) {
  // A 2 x 2 grid of a warped quad: one patch; the two-line correction makes
  // the twists of its lower corners equal and those of its left corners
  // equal, so all four agree.
  Grid g{2,
         2,
         {0, 0, 0, 2, 0, 0.5, 0, 1, 0.25, 2.5, 1.5, -0.5},
         std::vector<double>(24, 0.0),
         std::vector<int16_t>(8, PS_GRID_FREE)};
  const auto blob = fit(g, 0);
  double h[48];
  ASSERT_EQ(BiCubicSfLdp(0, blob.data(), 1, h), 0);
  for (int c = 0; c < 3; ++c) {
    const double* q = h + 16 * c;
    EXPECT_NEAR(q[10], q[11], 1e-6);
    EXPECT_NEAR(q[10], q[14], 1e-6);
    EXPECT_NEAR(q[10], q[15], 1e-6);
  }
  // The bilinear quad is reproduced: its twist is P11 - P10 - P01 + P00.
  EXPECT_NEAR(h[16 * 2 + 10], -0.5 - 0.25 - 0.5 + 0.0, 1e-6);

  std::vector<int32_t> bs(static_cast<size_t>(SgmBicubicBSplineWords(blob.data())), 0);
  ASSERT_EQ(SgmBicubicToBSpline(52054, blob.data(), bs.data()), 0);
  // Data: 4 x 4 control points of order 4, non-rational; the net is the
  // patch's Bezier form, so the B-spline equals the Hermite patch.
  EXPECT_EQ(bs[28], 4);
  EXPECT_EQ(bs[29], 4);
  EXPECT_EQ(bs[30], 4);
  EXPECT_EQ(bs[31], 4);
  EXPECT_EQ(bs[32], 0);
  EXPECT_EQ(std::memcmp(bs.data() + 27, "Dbl ", 4), 0);
  for (double s : {0.0, 0.2, 0.6, 1.0})
    for (double t : {0.0, 0.45, 0.8}) {
      double p[3], out[21];
      int st = -1;
      hermitePoint(blob.data(), 1, s, t, p);
      facerefit::SPLINE_SURFACE_EVAL_DBL(bs.data(), s, t, 0, out, &st);
      ASSERT_EQ(st, 0);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], p[c], 1e-12) << s << " " << t;
    }
}

TEST(PsGridBicubic, BSplineFormOfManyPatchesEqualsTheHermitePatches) {
  const double R = 2.0;
  auto f = [R](double u, double v, double* p, double* du, double* dv) {
    const double a = kPi * u;
    p[0] = R * std::cos(a), p[1] = R * std::sin(a), p[2] = 3 * v * v;
    du[0] = -R * std::sin(a), du[1] = R * std::cos(a), du[2] = 0;
    dv[0] = 0, dv[1] = 0, dv[2] = 6 * v;
  };
  Grid g = sample(7, 4, f, PS_GRID_GIVEN);
  const auto blob = fit(g);
  std::vector<int32_t> bs(static_cast<size_t>(SgmBicubicBSplineWords(blob.data())), 0);
  ASSERT_EQ(SgmBicubicToBSpline(52054, blob.data(), bs.data()), 0);
  EXPECT_EQ(bs[28], 3 * 7 - 2);
  EXPECT_EQ(bs[29], 3 * 4 - 2);
  // Spans of the B-spline are the patches: global (u, v) = ((i + s) / 6,
  // (r + t) / 3).
  for (int k = 1; k <= 18; ++k)
    for (double s : {0.1, 0.5, 0.9})
      for (double t : {0.15, 0.6}) {
        const int i = (k - 1) % 6, r = (k - 1) / 6;
        double p[3], out[21];
        int st = -1;
        hermitePoint(blob.data(), k, s, t, p);
        facerefit::SPLINE_SURFACE_EVAL_DBL(bs.data(), (i + s) / 6.0, (r + t) / 3.0, 0, out, &st);
        ASSERT_EQ(st, 0);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], p[c], 1e-9) << k;
      }
}

TEST(PsGridBicubic, ConversionRefusesOtherBlobs) {
  std::vector<int32_t> other(40, 0), out(8, 0);
  other[0] = 1013, other[5] = 28;
  EXPECT_EQ(SgmBicubicToBSpline(52054, other.data(), out.data()), 2);
  other[0] = 1003, other[27] = 4;
  EXPECT_EQ(SgmBicubicToBSpline(52054, other.data(), out.data()), 1);
  EXPECT_EQ(SgmBicubicBSplineWords(other.data()), 0);
}

}  // namespace
}  // namespace psgridbicubic_test
