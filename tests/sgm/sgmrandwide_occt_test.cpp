// Lengths, centroids, inertia, areas and nearest points of the wide seeded
// families (narrow knot spans, C0 joints, unclamped periodic curves, weights
// 0.05 to 20, orders 2 to 10, polylines, surfaces with poles and C0 knot
// lines; points from 1e-7 to 1e5 off the geometry) against the modelling
// library on the same data: Gauss rules on every knot span of its curves and
// surfaces, GeomAPI_ProjectPointOnCurve with the curve's ends and joints.
#include <gtest/gtest.h>

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "geom/eval/geocrvnear.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmwrite.h"
#include "sgm/toolkit/sgmarclength.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "sgmrandgeom.h"

namespace sgmrandwide {

constexpr unsigned kSeeds[] = {71u, 1402u, 90017u, 555555u};

float blobReal(const std::vector<int32_t>& b, int w) {
  float f;
  std::memcpy(&f, &b[static_cast<size_t>(w)], 4);
  return f;
}

// The rule of 24 points on [0, 1].
struct UnitRule {
  std::vector<double> x, w;
  UnitRule() {
    sgmrand::gaussLegendre(24, x, w);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.5 * (1 + x[i]), w[i] *= 0.5;
  }
};

const UnitRule& unitRule() {
  static const UnitRule r;
  return r;
}

// Length, first moments and inertia tensor (Ixx, Ixy, Ixz, Iyy, Iyz, Izz)
// of the library's curve over its domain: the 24-point rule on 2^j equal
// pieces of every knot span, j raised until two counts agree to 1e-13.
struct CurveProps {
  double length = 0, m[3] = {}, t[6] = {};
};

void addCurvePiece(const Handle(Geom_BSplineCurve) & c, double a, double b, int pieces, CurveProps* p) {
  const UnitRule& r = unitRule();
  const double h = (b - a) / pieces;
  for (int q = 0; q < pieces; ++q)
    for (size_t i = 0; i < r.x.size(); ++i) {
      gp_Pnt pt;
      gp_Vec d;
      c->D1(a + h * (q + r.x[i]), pt, d);
      const double f = h * r.w[i] * d.Magnitude(), X = pt.X(), Y = pt.Y(), Z = pt.Z();
      p->length += f;
      p->m[0] += X * f, p->m[1] += Y * f, p->m[2] += Z * f;
      p->t[0] += (Y * Y + Z * Z) * f, p->t[1] -= X * Y * f, p->t[2] -= X * Z * f;
      p->t[3] += (X * X + Z * Z) * f, p->t[4] -= Y * Z * f, p->t[5] += (X * X + Y * Y) * f;
    }
}

CurveProps curveProps(const Handle(Geom_BSplineCurve) & c) {
  CurveProps all;
  const double t0 = c->FirstParameter(), t1 = c->LastParameter();
  for (int s = 1; s < c->NbKnots(); ++s) {
    const double a = std::max(c->Knot(s), t0), b = std::min(c->Knot(s + 1), t1);
    if (!(b > a)) continue;
    CurveProps coarse, fine;
    addCurvePiece(c, a, b, 1, &coarse);
    for (int pieces = 2; pieces <= 4096; pieces *= 2) {
      fine = CurveProps{};
      addCurvePiece(c, a, b, pieces, &fine);
      if (std::fabs(fine.length - coarse.length) <= 1e-13 * std::max(fine.length, 1e-300)) break;
      coarse = fine;
    }
    all.length += fine.length;
    for (int i = 0; i < 3; ++i) all.m[i] += fine.m[i];
    for (int i = 0; i < 6; ++i) all.t[i] += fine.t[i];
  }
  return all;
}

// Kinds (clamped, periodic, polyline), orders 2 to 10, 1 to 30 spans,
// polynomial and rational.
std::vector<sgmrand::Curve> wideCurves(unsigned seed) {
  std::mt19937 g(seed);
  std::vector<sgmrand::Curve> out;
  const int spans[] = {1, 3, 6, 11, 17, 24, 30};
  for (int i = 0; i < 27; ++i) {
    const int kind = i % 3, k = 2 + (i / 3) % 9;
    out.push_back(sgmrand::wideCurve(g, kind, k, spans[i % 7] + (kind == 1 ? k : 0), i % 4 != 0));
  }
  return out;
}

// The double-precision length within 1e-9 and the cached word (through the
// three entries that fill it), the centroid and the inertia within 1e-6.
void checkCurve(const sgmrand::Curve& c, const std::string& at) {
  const CurveProps want = curveProps(c.occ);
  EXPECT_NEAR(SgmCurveLengthBySpans(c.blob.data()), want.length, 1e-9 * want.length) << at;
  std::vector<int32_t> b1 = c.blob, b2 = c.blob, b3 = c.blob;
  float length = 0;
  SgmCalcCurveLength(b1.data(), &length);
  EXPECT_NEAR(length, want.length, 1e-6 * want.length) << at;
  EXPECT_NEAR(SgmCurveLengthFromBlob(b2.data()), want.length, 1e-6 * want.length) << at;
  const float u[3] = {0.0f, 0.37f, 1.0f};
  float s[3] = {};
  int st = -1, n = 3;
  SGM_CURVE_CONVERT_U_TO_S(b3.data(), &n, u, s, &st);
  ASSERT_EQ(st, 0) << at;
  EXPECT_NEAR(blobReal(b3, 20), want.length, 1e-6 * want.length) << at;
  float m[3], mass = 0, cen[3], t[6];
  ASSERT_EQ(SgmCalcCurveCentroid(c.blob.data(), 9, m, &mass, cen), 0) << at;
  EXPECT_NEAR(mass, want.length, 1e-6 * want.length) << at;
  const double scale = std::max({1.0, std::fabs(want.m[0]), std::fabs(want.m[1]), std::fabs(want.m[2])}) / want.length;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(cen[i], want.m[i] / want.length, 1e-6 * scale) << at << " " << i;
  ASSERT_EQ(SgmCalcCurveInertia(c.blob.data(), 1.0f, 9, t), 0) << at;
  const double big = std::max({want.t[0], want.t[3], want.t[5]});
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], want.t[i], 1e-6 * big) << at << " " << i;
}

TEST(SgmRandomWideGeometry, CurveLengthsCentroidsAndInertiaOverEverySpan) {
  for (unsigned seed : kSeeds)
    for (sgmrand::Curve& c : wideCurves(seed)) checkCurve(c, std::to_string(seed) + " " + c.name);
}

// Orders, spans and rationality drawn at random: spans of degree 7 whose
// weights run from 0.05 to 20 (one needs 7,000 evaluations to settle), and
// rational quadratics whose speed peaks so sharply that the 9- and 10-point
// rules agree to 1e-10 while both are 5e-9 off (seeds 8, 20 and 55 of this
// family failed so).
TEST(SgmRandomWideGeometry, CurvesOfAnyOrderUpToTenHoldTheDoubleRule) {
  for (unsigned seed : {8u, 20u, 55u, 4242u}) {
    std::mt19937 g(seed);
    for (int i = 0; i < 60; ++i) {
      const sgmrand::Curve c = sgmrand::wideCurveAnyOrder(g, i % 3);
      checkCurve(c, std::to_string(seed) + " " + std::to_string(i) + " " + c.name);
    }
  }
}

// The degree-1 curve (0,0,z), (1,0,z), (1,1,z), (2,1,z) on knots 0, 0, 0.5,
// 0.5 + g, 1, 1 is 3 long whatever the width g of its middle span.
std::vector<int32_t> stepCurve(double gap, double z) {
  const std::vector<sgmocct::Pt> pts = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {2, 1, z}};
  const sgmocct::SplineCurve c = sgmocct::splineCurve(2, {0, 0, 0.5, sgmrand::fl(0.5 + gap), 1, 1}, pts, {});
  std::vector<int32_t> blob(21, 0);
  blob[0] = 102;
  blob[5] = 22;
  blob[18] = sgmrand::word(0.0f), blob[19] = sgmrand::word(1.0f), blob[20] = sgmrand::word(-1.0f);
  blob.insert(blob.end(), c.data.begin(), c.data.end());
  blob[1] = static_cast<int32_t>(blob.size());
  return blob;
}

class SgmRandomWideWritten : public geomtest::GeomSession {};

// The stored word 20 of written curves: the step curve at gaps from 1.2e-6
// to 0.1 and the wide family, also after a conversion of the written copy.
TEST_F(SgmRandomWideWritten, StoredLengthsOverEverySpan) {
  const auto written = [](std::vector<int32_t> blob, const std::string& at) -> std::vector<int32_t> {
    int label = 0, overwrite = 0, refuseOverwrite = 0, duplicate = 0, refuseDuplicate = 0, st = -1;
    SgmDbWriteCurve(blob.data(), 0.005f, &label, &overwrite, &refuseOverwrite, &duplicate, &refuseDuplicate, &st);
    EXPECT_EQ(st, 0) << at;
    int id = 0;
    EXPECT_EQ(DbGetCurveIdFromLabel(label, &id), 0) << at;
    const int32_t* stored = nullptr;
    if (DbGetCurveBlob(id, &stored) != 0 || stored == nullptr) return {};
    return std::vector<int32_t>(stored, stored + stored[1]);
  };
  double z = 0.0;
  for (double gap : {1.2e-6, 5e-6, 5e-5, 9e-5, 1.01e-4, 1e-3, 0.1}) {
    const std::string at = "gap " + std::to_string(gap);
    // Each at a height of its own: the writer keeps one of equal curves.
    std::vector<int32_t> stored = written(stepCurve(gap, z += 1.0), at);
    ASSERT_FALSE(stored.empty()) << at;
    EXPECT_NEAR(blobReal(stored, 20), 3.0, 3e-6) << at;
    // Converted with the cache cleared: the length is measured again.
    stored[20] = sgmrand::word(-1.0f);
    const float u[2] = {0.25f, 0.75f};
    float s[2] = {};
    int st = -1, n = 2;
    SGM_CURVE_CONVERT_U_TO_S(stored.data(), &n, u, s, &st);
    ASSERT_EQ(st, 0) << at;
    EXPECT_NEAR(blobReal(stored, 20), 3.0, 3e-6) << at;
    // A quarter of the parameter is half of the first side; three quarters lie past both
    // joints (to the conversion's chord tolerance, 0.0005 of the length).
    EXPECT_NEAR(s[0], 0.5 / 3.0, 5e-4) << at;
    EXPECT_NEAR(s[1], 1.0 - 0.25 / (0.5 - gap) / 3.0, 5e-4) << at;
  }
  for (unsigned seed : kSeeds)
    for (sgmrand::Curve& c : wideCurves(seed + 3)) {
      const double want = curveProps(c.occ).length;
      const std::string at = std::to_string(seed) + " " + c.name;
      std::vector<int32_t> stored = written(c.blob, at);
      ASSERT_FALSE(stored.empty()) << at;
      EXPECT_NEAR(blobReal(stored, 20), want, 1e-6 * want) << at;
    }
}

// Area, first moments and inertia of the library's surface: the 24-point
// product rule on every knot rectangle, quartered where the quarters' rules
// differ from the whole's by more than 1e-14 of the area (so that a kink of
// the area element, where the surface's normal vanishes, is closed in on).
struct SurfaceProps {
  double area = 0, m[3] = {}, t[6] = {};
};

SurfaceProps surfaceRule(const Handle(Geom_BSplineSurface) & s, double u0, double u1, double v0, double v1) {
  const UnitRule& r = unitRule();
  SurfaceProps p;
  const double hu = u1 - u0, hv = v1 - v0;
  for (size_t i = 0; i < r.x.size(); ++i)
    for (size_t j = 0; j < r.x.size(); ++j) {
      gp_Pnt q;
      gp_Vec du, dv;
      s->D1(u0 + r.x[i] * hu, v0 + r.x[j] * hv, q, du, dv);
      const double f = hu * hv * r.w[i] * r.w[j] * du.Crossed(dv).Magnitude(), X = q.X(), Y = q.Y(), Z = q.Z();
      p.area += f;
      p.m[0] += X * f, p.m[1] += Y * f, p.m[2] += Z * f;
      p.t[0] += (Y * Y + Z * Z) * f, p.t[1] -= X * Y * f, p.t[2] -= X * Z * f;
      p.t[3] += (X * X + Z * Z) * f, p.t[4] -= Y * Z * f, p.t[5] += (X * X + Y * Y) * f;
    }
  return p;
}

void addSurfacePiece(const Handle(Geom_BSplineSurface) & s, double u0, double u1, double v0, double v1,
                     const SurfaceProps& whole, double tol, int depth, SurfaceProps* all) {
  SurfaceProps q[4], sum;
  for (int k = 0; k < 4; ++k) {
    const double a = k % 2 ? 0.5 * (u0 + u1) : u0, b = k % 2 ? u1 : 0.5 * (u0 + u1);
    const double c = k / 2 ? 0.5 * (v0 + v1) : v0, d = k / 2 ? v1 : 0.5 * (v0 + v1);
    q[k] = surfaceRule(s, a, b, c, d);
    sum.area += q[k].area;
  }
  if (std::fabs(sum.area - whole.area) <= tol || depth == 0) {
    for (const SurfaceProps& p : q) {
      all->area += p.area;
      for (int i = 0; i < 3; ++i) all->m[i] += p.m[i];
      for (int i = 0; i < 6; ++i) all->t[i] += p.t[i];
    }
    return;
  }
  for (int k = 0; k < 4; ++k) {
    const double a = k % 2 ? 0.5 * (u0 + u1) : u0, b = k % 2 ? u1 : 0.5 * (u0 + u1);
    const double c = k / 2 ? 0.5 * (v0 + v1) : v0, d = k / 2 ? v1 : 0.5 * (v0 + v1);
    addSurfacePiece(s, a, b, c, d, q[k], tol, depth - 1, all);
  }
}

SurfaceProps surfaceProps(const Handle(Geom_BSplineSurface) & s, double tol = 1e-14) {
  std::vector<SurfaceProps> rects;
  double estimate = 0.0;
  for (int a = 1; a < s->NbUKnots(); ++a)
    for (int b = 1; b < s->NbVKnots(); ++b) {
      rects.push_back(surfaceRule(s, s->UKnot(a), s->UKnot(a + 1), s->VKnot(b), s->VKnot(b + 1)));
      estimate += rects.back().area;
    }
  SurfaceProps all;
  size_t k = 0;
  for (int a = 1; a < s->NbUKnots(); ++a)
    for (int b = 1; b < s->NbVKnots(); ++b)
      addSurfacePiece(s, s->UKnot(a), s->UKnot(a + 1), s->VKnot(b), s->VKnot(b + 1), rects[k++], tol * estimate, 24,
                      &all);
  return all;
}

// The double-precision area within 1e-9 and the area (also by rules of
// `points` nodes when given), the centroid and the inertia within 1e-6.
void checkSurface(const sgmrand::Surface& s, const SurfaceProps& want, const std::string& at, int points = 0) {
  EXPECT_NEAR(SgmSurfaceAreaBySpans(s.blob.data()), want.area, 1e-9 * want.area) << at;
  for (int n : {10, points}) {
    if (n == 0) continue;
    std::vector<int32_t> blob = s.blob;
    float area = 0;
    SgmCalcSurfaceArea(blob.data(), n, &area);
    EXPECT_NEAR(area, want.area, 1e-6 * want.area) << at << " points " << n;
  }
  float m[3], mass = 0, cen[3], t[6];
  ASSERT_EQ(SgmCalcSurfaceCentroid(s.blob.data(), 9, m, &mass, cen), 0) << at;
  for (int i = 0; i < 3; ++i) {
    const double ci = want.m[i] / want.area;
    EXPECT_NEAR(cen[i], ci, 1e-6 * std::max(1.0, std::fabs(ci))) << at << " " << i;
  }
  ASSERT_EQ(SgmCalcSurfaceInertia(s.blob.data(), 1.0f, 9, t), 0) << at;
  const double big = std::max({want.t[0], want.t[3], want.t[5]});
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], want.t[i], 1e-6 * big) << at << " " << i;
}

TEST(SgmRandomWideGeometry, SurfaceAreasCentroidsAndInertiaOverEverySpan) {
  // Orders u x v, spans u x v, rational, poles.
  const int cfg[][6] = {{4, 4, 5, 4, 1, 0}, {3, 2, 6, 3, 1, 1}, {2, 3, 4, 5, 0, 2},
                        {5, 3, 3, 3, 1, 1}, {3, 4, 4, 2, 0, 0}, {6, 2, 2, 4, 1, 2}};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 5);
    for (const auto& c : cfg) {
      sgmrand::Surface s = sgmrand::wideSurface(g, c[0], c[1], c[2], c[3], c[4] != 0, c[5]);
      checkSurface(s, surfaceProps(s.occ), std::to_string(seed) + " " + s.name);
    }
  }
}

// Orders 2 to 10 drawn at random, and rules of 3 points as well as 10: on
// orders 10 x 5 and 4 x 10 the 9- and 10-point rules agreed while the area
// was 2e-9 off, and the 3-point rule halved rational rectangles of weights
// 0.05 to 20 past its depth (area -1; seed 101 of this family). The
// reference settles each piece to 1e-11 of the area.
TEST(SgmRandomWideOrders, SurfacesOfAnyOrderUpToTenHoldTheDoubleRule) {
  for (unsigned seed : {101u, 404u}) {
    std::mt19937 g(seed + 100);
    for (int i = 0; i < 14; ++i) {
      const sgmrand::Surface s = sgmrand::wideSurfaceAnyOrder(g);
      checkSurface(s, surfaceProps(s.occ, 1e-11), std::to_string(seed) + " " + std::to_string(i) + " " + s.name, 3);
    }
  }
}

// Rational surfaces of weights 0.05 to 20 over knots 1e-3 apart or more
// (no narrow span): an adaptive rule cut off at a fixed depth left the
// double-precision area 1.4e-4 off.
TEST(SgmRandomWideGeometry, WideWeightsOverWideSpans) {
  const int cfg[][4] = {{4, 4, 6, 5}, {3, 3, 8, 8}, {5, 4, 4, 3}, {3, 2, 10, 2}};
  for (unsigned seed : {17u, 18u}) {
    std::mt19937 g(seed);
    for (const auto& c : cfg) {
      const sgmrand::Surface s = sgmrand::wideSurface(g, c[0], c[1], c[2], c[3], true, 0, false);
      checkSurface(s, surfaceProps(s.occ, 1e-12), std::to_string(seed) + " " + s.name, 3);
    }
  }
}

double distance(const double* a, const gp_Pnt& b) {
  return std::sqrt((a[0] - b.X()) * (a[0] - b.X()) + (a[1] - b.Y()) * (a[1] - b.Y()) + (a[2] - b.Z()) * (a[2] - b.Z()));
}

// The distance from q to the library's curve over [a, b]: the nearest of
// 20001 samples, closed in on by golden sections between its neighbours.
double nearestWithin(const Handle(Geom_BSplineCurve) & c, const gp_Pnt& q, double a, double b) {
  const int n = 20000;
  int best = 0;
  for (int k = 1; k <= n; ++k)
    if (c->Value(a + (b - a) * k / n).Distance(q) < c->Value(a + (b - a) * best / n).Distance(q)) best = k;
  double lo = a + (b - a) * std::max(best - 1, 0) / n, hi = a + (b - a) * std::min(best + 1, n) / n;
  const double r = 0.5 * (std::sqrt(5.0) - 1);
  for (int it = 0; it < 120; ++it) {
    const double x1 = hi - r * (hi - lo), x2 = lo + r * (hi - lo);
    if (c->Value(x1).Distance(q) < c->Value(x2).Distance(q))
      hi = x2;
    else
      lo = x1;
  }
  return std::min(c->Value(0.5 * (lo + hi)).Distance(q), c->Value(a + (b - a) * best / n).Distance(q));
}

// Points 1e-7 to 1e5 off the curve (even in the logarithm) and 2e5 off it beside a joint,
// inside a span or beyond an end: the answers of both precisions lie on the
// curve and are never farther than the library's nearest point (its
// projection, the ends and every knot point) by more than 1e-5 (single) or
// 1e-9 of the distance (double).
TEST(SgmRandomWideGeometry, NearestPointsOnCurvesNearJointsAndFarAway) {
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed + 9);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), away(std::log(1e-7), std::log(1e5)), in01(0.0, 1.0);
    for (const sgmrand::Curve& c : wideCurves(seed)) {
      const double t0 = c.occ->FirstParameter(), t1 = c.occ->LastParameter();
      std::vector<double> joints = {t0, t1};
      for (int s = 1; s <= c.occ->NbKnots(); ++s)
        if (c.occ->Knot(s) > t0 && c.occ->Knot(s) < t1) joints.push_back(c.occ->Knot(s));
      for (int i = 0; i < 60; ++i) {
        const int kind = i % 3;
        const double at = kind == 0 ? joints[static_cast<size_t>(g() % joints.size())] : t0 + in01(g) * (t1 - t0);
        gp_Vec dir{unit(g), unit(g), unit(g)};
        if (dir.Magnitude() < 1e-3) dir = gp_Vec(0, 0, 1);
        // Every tenth point beyond 1e5, where no sample of a plain sweep comes within 1e10 squared.
        const gp_Pnt p = c.occ->Value(at).Translated(dir.Normalized() * (i % 10 == 9 ? 2e5 : std::exp(away(g))));
        const float P[3] = {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())};
        const gp_Pnt q(P[0], P[1], P[2]);
        double theirs = HUGE_VAL;
        for (double j : joints) theirs = std::min(theirs, q.Distance(c.occ->Value(j)));
        GeomAPI_ProjectPointOnCurve proj(q, c.occ);
        if (proj.NbPoints() > 0) theirs = std::min(theirs, proj.LowerDistance());
        const std::string where = std::to_string(seed) + " " + c.name + " point " + std::to_string(i) + " (" +
                                  std::to_string(P[0]) + ", " + std::to_string(P[1]) + ", " + std::to_string(P[2]) +
                                  ")";
        float u = -1, near[3];
        SGM_NEAREST_POINT_ON_CURVE(P, c.blob.data(), &u, near);
        const double ours = q.Distance(gp_Pnt(near[0], near[1], near[2]));
        EXPECT_LE(ours, theirs + 1e-5 * std::max(1.0, theirs)) << where;
        ASSERT_TRUE(u >= 0.0f && u <= 1.0f) << where;
        const double Q[3] = {q.X(), q.Y(), q.Z()};
        double t = -1, out[3];
        ASSERT_EQ(CrvNearestParamDbl(Q, c.blob.data(), &t, out), 0) << where;
        // The two evaluators differ by a few 1e-11 on the narrowest spans of high order.
        EXPECT_LE(distance(Q, gp_Pnt(out[0], out[1], out[2])), theirs * (1 + 1e-9) + 5e-11) << where << " t " << t;
        // The single-precision point on the curve: near its point at u, or (where one float step
        // of u spans more of a narrow span than that) near its point at a parameter within a
        // float step of u, or the double-precision answer (checked on the curve below).
        const gp_Pnt onCurve(near[0], near[1], near[2]);
        const double tu = t0 + u * (t1 - t0), step = 1e-7;
        double off = std::min(c.occ->Value(tu).Distance(onCurve), onCurve.Distance(gp_Pnt(out[0], out[1], out[2])));
        for (double j : joints) off = std::min(off, c.occ->Value(j).Distance(onCurve));
        if (off >= 1e-5)
          off = std::min(off, nearestWithin(c.occ, onCurve, std::max(t0, tu - step), std::min(t1, tu + step)));
        EXPECT_LT(off, 1e-5 * std::max(1.0, c.occ->Value(tu).Distance(gp::Origin()))) << where;
        ASSERT_TRUE(t >= 0.0 && t <= 1.0) << where << " t " << t;
        EXPECT_LT(c.occ->Value(t0 + t * (t1 - t0)).Distance(gp_Pnt(out[0], out[1], out[2])), 1e-9) << where;
      }
    }
  }
}

}  // namespace sgmrandwide
