// Nearest points of surfaces and curves against the modelling library's
// projections of the same geometry, for 10,000 points each: points put at
// a known offset along the normal of a known foot, so that the foot is
// also known in closed form.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax3.hxx>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmsurface.h"
#include "sgmocct.h"
#include "sgmtestblobs.h"

namespace {

using sgmocct::word;

struct SurfaceCase {
  std::string name;
  std::vector<int32_t> blob;
  Handle(Geom_Surface) occ;
  double u0, u1, v0, v1;  // the library's parameters of the blob's unit square
  double maxOffset;       // below the smallest radius of curvature
};

std::vector<SurfaceCase> surfaceCases() {
  std::vector<SurfaceCase> cases;
  const std::vector<double> uk = {0, 0, 0, 0, 0.3, 0.55, 1, 1, 1, 1}, vk = {0, 0, 0, 0.4, 1, 1, 1};
  const sgmocct::SplineSurface bs = sgmocct::splineSurface(4, 3, uk, vk, 6, 4, false);
  cases.push_back({"bspline", sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, bs.data),
                   Handle(Geom_Surface)(bs.occ), 0, 1, 0, 1, 0.3});
  const sgmocct::SplineSurface rb = sgmocct::splineSurface(4, 3, uk, vk, 6, 4, true);
  cases.push_back({"bspline-rational", sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, rb.data),
                   Handle(Geom_Surface)(rb.occ), 0, 1, 0, 1, 0.3});
  // A quarter of a torus, R = 3, r = 1: both angles over [0, pi/2].
  const double q = static_cast<float>(M_PI / 2);
  cases.push_back(
      {"torus",
       sgmtest::surfaceBlob(SGM_SURFACE_FORM_TORUS, 1, 1, {word(3), word(1), word(0), word(q), word(0), word(q)}),
       new Geom_ToroidalSurface(gp_Ax3(gp::XOY()), 3, 1), 0, q, 0, q, 0.6});
  // A sphere band of radius 2 over [0, 3] x [-1, 1] radians.
  std::vector<int32_t> sphere = sgmtest::surfaceBlob(SGM_SURFACE_FORM_SPHERE, 3, 1, {word(2)});
  sphere[20] = word(-1);
  cases.push_back({"sphere", sphere, new Geom_SphericalSurface(gp_Ax3(gp::XOY()), 2), 0, 3, -1, 1, 1.2});
  return cases;
}

TEST(SgmNearestOcct, SurfacesAgreeWithTheLibraryOn10000Points) {
  std::mt19937 rng(55);
  std::uniform_real_distribution<double> unit(0.05, 0.95), sign(-1.0, 1.0);
  for (const SurfaceCase& c : surfaceCases()) {
    int agreeing = 0;
    double worstDistance = 0, worstFoot = 0;
    // The library's sampling of the surface is made once for its points.
    GeomAPI_ProjectPointOnSurf proj;
    proj.Init(c.occ, c.u0, c.u1, c.v0, c.v1);
    for (int i = 0; i < 2500; ++i) {
      const double a = unit(rng), b = unit(rng);
      gp_Pnt foot;
      gp_Vec du, dv;
      c.occ->D1(c.u0 + a * (c.u1 - c.u0), c.v0 + b * (c.v1 - c.v0), foot, du, dv);
      const gp_Vec n = du.Crossed(dv).Normalized();
      const double off = c.maxOffset * sign(rng);
      const gp_Pnt p = foot.Translated(off * n);
      const double point[3] = {p.X(), p.Y(), p.Z()};
      double u = -1, v = -1, r[12] = {};
      MDPTSF_KERNEL_E10(point, c.blob.data(), &u, &v, r);
      const double ours = gp_Pnt(r[0], r[1], r[2]).Distance(p);
      proj.Perform(p);
      ASSERT_GT(proj.NbPoints(), 0) << c.name;
      const double theirs = proj.LowerDistance();
      // Same distance as the library and as the closed-form foot.
      worstDistance = std::max(worstDistance, std::fabs(ours - theirs));
      EXPECT_NEAR(ours, theirs, 1e-6) << c.name << " point " << i;
      EXPECT_NEAR(ours, std::fabs(off), 1e-6) << c.name << " point " << i;
      // The same foot, or an equally near one.
      const double dFoot = gp_Pnt(r[0], r[1], r[2]).Distance(proj.NearestPoint());
      worstFoot = std::max(worstFoot, dFoot);
      if (dFoot <= 1e-3) ++agreeing;
      // The result is the evaluation at the returned parameters.
      double e[21] = {};
      int st = 0;
      SrfevlDbl(c.blob.data(), u, v, 1, e, &st);
      EXPECT_NEAR(e[0], r[0], 1e-12);
    }
    EXPECT_EQ(agreeing, 2500) << c.name << ": worst distance difference " << worstDistance << ", worst foot "
                              << worstFoot;
  }
}

// The nearest distance from a point to the library's surface over its box: the
// least of its interior projection, its projections onto the four boundary
// curves and the four corners. The library's samplings of the surface and
// of the curves are made once for the case's points.
struct LibraryNearest {
  explicit LibraryNearest(const SurfaceCase& c) : c(c) {
    proj.Init(c.occ, c.u0, c.u1, c.v0, c.v1);
    const double us[2] = {c.u0, c.u1}, vs[2] = {c.v0, c.v1};
    for (int k = 0; k < 2; ++k) {
      edges[2 * k].Init(c.occ->UIso(us[k]), c.v0, c.v1);
      edges[2 * k + 1].Init(c.occ->VIso(vs[k]), c.u0, c.u1);
    }
  }
  double operator()(const gp_Pnt& p) {
    double best = 1e300;
    proj.Perform(p);
    if (proj.NbPoints() > 0) best = proj.LowerDistance();
    for (GeomAPI_ProjectPointOnCurve& e : edges) {
      e.Perform(p);
      if (e.NbPoints() > 0) best = std::min(best, e.LowerDistance());
    }
    const double us[2] = {c.u0, c.u1}, vs[2] = {c.v0, c.v1};
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j) best = std::min(best, c.occ->Value(us[k], vs[j]).Distance(p));
    return best;
  }
  const SurfaceCase& c;
  GeomAPI_ProjectPointOnSurf proj;
  GeomAPI_ProjectPointOnCurve edges[4];
};

TEST(SgmNearestOcct, FeetOnEdgesAndCornersAgreeWithTheLibrary) {
  // Points around the surface, near (within half its size) and far (ten
  // times its size) from it, most of them with their feet on an edge or a
  // corner.
  std::mt19937 rng(81);
  std::uniform_real_distribution<double> near(-0.5, 1.5), far(-10.0, 11.0), off(-1.0, 1.0);
  for (const SurfaceCase& c : surfaceCases()) {
    if (c.name == "sphere") continue;  // closed in u over its band
    gp_Pnt lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j <= 10; ++j) {
        const gp_Pnt q = c.occ->Value(c.u0 + i * (c.u1 - c.u0) / 10, c.v0 + j * (c.v1 - c.v0) / 10);
        lo.SetCoord(std::min(lo.X(), q.X()), std::min(lo.Y(), q.Y()), std::min(lo.Z(), q.Z()));
        hi.SetCoord(std::max(hi.X(), q.X()), std::max(hi.Y(), q.Y()), std::max(hi.Z(), q.Z()));
      }
    LibraryNearest libraryNearest(c);
    int worse = 0;
    double worst = 0;
    for (int i = 0; i < 400; ++i) {
      auto& dist = i < 300 ? near : far;
      const gp_Pnt p{lo.X() + dist(rng) * (hi.X() - lo.X()), lo.Y() + dist(rng) * (hi.Y() - lo.Y()),
                     lo.Z() + off(rng) * (1 + hi.Z() - lo.Z())};
      const double point[3] = {p.X(), p.Y(), p.Z()};
      double u = -1, v = -1, r[12] = {};
      MDPTSF_KERNEL_E10(point, c.blob.data(), &u, &v, r);
      const double ours = gp_Pnt(r[0], r[1], r[2]).Distance(p), theirs = libraryNearest(p);
      EXPECT_GE(ours, theirs - 1e-6 * (1 + theirs)) << c.name << " point " << i;
      if (ours > theirs + 1e-6 * (1 + theirs)) ++worse, worst = std::max(worst, (ours - theirs) / theirs);
    }
    EXPECT_EQ(worse, 0) << c.name << ": worst relative excess " << worst;
  }
}

TEST(SgmNearestOcct, CurvesAgreeWithTheLibraryOn10000Points) {
  const std::vector<sgmocct::Pt> pts = {{0, 0, 0},    {1, 2, 0.5},    {2.5, 2.25, -1}, {4, 0.5, 0.25},
                                        {5, -1, 1.5}, {6.5, 0.75, 2}, {7, 2, 1}};
  const std::vector<double> knots = {0, 0, 0, 0, 0.25, 0.375, 0.75, 1, 1, 1, 1};
  const std::vector<double> weights = {1, 0.5, 2, 1.25, 0.75, 1.5, 1};
  std::mt19937 rng(56);
  std::uniform_real_distribution<double> unit(0.02, 0.98), sign(-1.0, 1.0);
  for (bool rational : {false, true}) {
    const sgmocct::SplineCurve sc = sgmocct::splineCurve(4, knots, pts, rational ? weights : std::vector<double>{});
    std::vector<int32_t> blob(21, 0);
    blob[0] = 102;
    blob[5] = SGM_CURVE_HEADER_LENGTH;
    blob[18] = word(0), blob[19] = word(1), blob[20] = word(-1);
    blob.insert(blob.end(), sc.data.begin(), sc.data.end());
    blob[1] = static_cast<int32_t>(blob.size());
    for (int i = 0; i < 5000; ++i) {
      // A point off the curve by 0.05 in a direction normal to it.
      gp_Pnt c;
      gp_Vec d1;
      sc.occ->D1(unit(rng), c, d1);
      gp_Vec side = d1.Crossed(gp_Vec{sign(rng), sign(rng), sign(rng)});
      if (side.Magnitude() < 1e-6) continue;
      const gp_Pnt p = c.Translated(0.05 * side.Normalized());
      const float point[3] = {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())};
      float t = 0, near[3] = {};
      SGM_NEAREST_POINT_ON_CURVE(point, blob.data(), &t, near);
      const gp_Pnt pf(point[0], point[1], point[2]);
      GeomAPI_ProjectPointOnCurve proj(pf, sc.occ, 0, 1);
      double theirs = std::min(pf.Distance(sc.occ->Value(0)), pf.Distance(sc.occ->Value(1)));
      if (proj.NbPoints() > 0) theirs = std::min(theirs, proj.LowerDistance());
      const double ours = gp_Pnt(near[0], near[1], near[2]).Distance(pf);
      // Single precision: as near as the library's, to the float grain.
      EXPECT_NEAR(ours, theirs, 2e-5) << "rational " << rational << " point " << i;
      EXPECT_LT(gp_Pnt(near[0], near[1], near[2]).Distance(sc.occ->Value(t)), 1e-5);
    }
  }
}

TEST(SgmNearestOcct, CurveEntriesFromSamplesAndNextToTheEnds) {
  const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  const std::vector<int32_t> line = sgmtest::lineBlob(a, b);
  // The caller's 101 samples give the same parameter as the curve's own.
  float params[101], samples[606];
  for (int k = 0; k < 101; ++k) {
    params[k] = static_cast<float>(k) * 0.01f;
    float r[12] = {};
    int st = 0;
    const int order = 1;
    SGM_CURVE_EVALUATE(line.data(), &params[k], &order, r, &st);
    for (int c = 0; c < 6; ++c) samples[6 * k + c] = r[c];
  }
  for (const float x : {-2.0f, 0.3f, 3.337f, 9.99f, 12.0f}) {
    const float p[3] = {x, 1.5f, -0.5f};
    float t0 = -1, t1 = -1, t2 = -1, n0[3], n1[3], n2[3];
    const int count = 101;
    SGM_NEAREST_POINT_ON_CURVE(p, line.data(), &t0, n0);
    SGM_MDPTCV_XLST(p, line.data(), &count, params, samples, &t1, n1);
    SGM_NEAREST_POINT_ON_CURVE_AEA(p, line.data(), &t2, n2);
    const float want = std::clamp(x / 10.0f, 0.0f, 1.0f);
    EXPECT_NEAR(t0, want, 1e-5) << x;
    EXPECT_FLOAT_EQ(t1, t0) << x;
    EXPECT_NEAR(t2, want, 1e-5) << x;
    EXPECT_NEAR(n1[0], 10 * want, 1e-4) << x;
  }
  // A wrong sample count samples the curve itself.
  const float p[3] = {4.0f, 1.0f, 0.0f};
  const int bad = 7;
  float t = -1, n[3];
  SGM_MDPTCV_XLST(p, line.data(), &bad, params, samples, &t, n);
  EXPECT_NEAR(t, 0.4f, 1e-5);
  const float far[3] = {1e20f, 0, 0};
  float distance = 0, rate = 1;
  SAMPLE_RECORD_DISTANCE(nullptr, far, samples, &distance, &rate);
  EXPECT_EQ(distance, 1e10f);
  EXPECT_EQ(rate, 0.0f);
}

}  // namespace
