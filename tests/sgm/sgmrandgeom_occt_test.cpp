// Lengths, centroids, inertia and nearest points of seeded random B-spline
// curves and surfaces against the modelling library on the same data: a
// fine Gauss rule on every knot span of the library's curve,
// BRepExtrema_DistShapeShape (which includes the boundary) for surfaces and
// GeomAPI_ProjectPointOnCurve with the end points for curves.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TopoDS_Face.hxx>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "geom/eval/geocrvnear.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmwrite.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "sgmrandgeom.h"

namespace {

// Checks curve and surface measurements and nearest-point searches on seeded random splines that
// exist in two forms, an integer-word blob for the routines under test and a library object for
// the reference answer. Reference lengths, areas and moments are Gauss sums over the library
// object's derivatives; reference distances come from the library's own searches. One generator
// runs through the shapes in order, so the seed and name in a failure message lead back to the
// case. Word 20 of a curve blob caches the length, which makes the order of calls on one blob
// matter.
constexpr unsigned kSeeds[] = {1001u, 2002u, 3003u};

// Word w holds the bits of a float, not an integer value, so they are copied rather than
// converted. The index is not checked against the blob's size.
float blobReal(const std::vector<int32_t>& b, int w) {
  float f;
  std::memcpy(&f, &b[static_cast<size_t>(w)], 4);
  return f;
}

// Length, first moments and the inertia tensor (Ixx, Ixy, Ixz, Iyy, Iyz,
// Izz) of the library's curve: the 24-point Gauss rule on 16 pieces of
// every knot span.
struct CurveProps {
  // The moments are taken about the origin at unit density and are not divided by the length;
  // callers divide m by length to get the centroid.
  double length = 0, m[3] = {}, t[6] = {};
};

CurveProps curveProps(const Handle(Geom_BSplineCurve) & c) {
  const int ng = 24;
  std::vector<double> x, wt;
  sgmrand::gaussLegendre(ng, x, wt);
  CurveProps p;
  const int pieces = 16;
  // Library knot indices start at 1 and count distinct knots, so NbKnots() - 1 spans are visited
  // and none has zero width. Stopping at the knots keeps each Gauss piece inside one smooth
  // polynomial or rational segment.
  for (int s = 1; s < c->NbKnots(); ++s) {
    const double h = (c->Knot(s + 1) - c->Knot(s)) / pieces;
    for (int q = 0; q < pieces; ++q)
      for (int i = 0; i < ng; ++i) {
        gp_Pnt pt;
        gp_Vec d;
        // The nodes lie in [-1, 1], and q + 0.5 + 0.5 * x moves them into piece q. For a span from
        // 0 to 0.5, h is 0.03125, so q = 1 with x = 0 evaluates at 0.046875.
        c->D1(c->Knot(s) + h * (q + 0.5 + 0.5 * x[static_cast<size_t>(i)]), pt, d);
        // The weights sum to 2, hence the 0.5 * h; the derivative's magnitude turns a parameter
        // step into arc length.
        const double f = 0.5 * h * wt[static_cast<size_t>(i)] * d.Magnitude(), X = pt.X(), Y = pt.Y(), Z = pt.Z();
        p.length += f;
        p.m[0] += X * f, p.m[1] += Y * f, p.m[2] += Z * f;
        // The products of inertia are subtracted because the tensor's off-diagonal terms are the
        // negated integrals of XY, XZ and YZ.
        p.t[0] += (Y * Y + Z * Z) * f, p.t[1] -= X * Y * f, p.t[2] -= X * Z * f;
        p.t[3] += (X * X + Z * Z) * f, p.t[4] -= Y * Z * f, p.t[5] += (X * X + Y * Y) * f;
      }
  }
  return p;
}

// Orders 2 to 5, 1 to 40 spans, polynomial and rational.
std::vector<sgmrand::Curve> curvesOf(unsigned seed) {
  std::mt19937 g(seed);
  std::vector<sgmrand::Curve> out;
  const int spans[] = {1, 2, 5, 9, 14, 20, 30, 40};
  // Order and span count are tied together, since 4 divides 8: order 2 meets only 1 and 14 spans,
  // order 5 only 9 and 40. All curves draw from one generator, so changing an entry changes the
  // curves after it.
  for (int i = 0; i < 16; ++i) out.push_back(sgmrand::randomCurve(g, 2 + i % 4, spans[i % 8], i % 3 != 0));
  return out;
}

TEST(SgmRandomGeometry, CurveLengthsCentroidsAndInertia) {
  for (unsigned seed : kSeeds)
    for (sgmrand::Curve& c : curvesOf(seed)) {
      const CurveProps want = curveProps(c.occ);
      EXPECT_NEAR(SgmCurveLengthBySpans(c.blob.data()), want.length, 1e-9 * want.length) << seed << " " << c.name;
      // This call must come before the check of word 20 below, because it writes the length it
      // returns into the blob.
      float length = 0;
      SgmCalcCurveLength(c.blob.data(), &length);
      EXPECT_NEAR(length, want.length, 1e-6 * want.length) << seed << " " << c.name;
      EXPECT_EQ(blobReal(c.blob, 20), length) << seed << " " << c.name;
      // A negative word marks the length as not yet measured. Without this reset the centroid call
      // could take the length just cached, and its mass would not be an independent result.
      c.blob[20] = sgmrand::word(-1.0f);
      float m[3], mass = 0, cen[3], t[6];
      ASSERT_EQ(SgmCalcCurveCentroid(c.blob.data(), 9, m, &mass, cen), 0) << seed << " " << c.name;
      EXPECT_NEAR(mass, want.length, 1e-6 * want.length) << seed << " " << c.name;
      for (int i = 0; i < 3; ++i) {
        const double ci = want.m[i] / want.length;
        // The tolerance is absolute up to a coordinate of 1 and relative beyond it: 1e-6 for 0.01,
        // 2.5e-5 for 25. A purely relative one would fail on centroids near zero.
        EXPECT_NEAR(cen[i], ci, 1e-6 * std::max(1.0, std::fabs(ci))) << seed << " " << c.name << " " << i;
      }
      SgmCalcCurveInertia(c.blob.data(), 1.0f, 9, t);
      // Off-diagonal terms can cancel to almost nothing, so all six entries are held to the
      // largest diagonal term instead of to their own size.
      const double big = std::max({want.t[0], want.t[3], want.t[5]});
      for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], want.t[i], 1e-6 * big) << seed << " " << c.name << " " << i;
      // A quarter of the range.
      float part = 0;
      SgmCalcCurveLengthRange(c.blob.data(), 0.25f, 0.5f, &part);
      const double wantPart =
          GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(c.occ), static_cast<double>(0.25f), 0.5, 1e-12);
      // The floor of a thousandth of the whole length keeps the allowance above zero when the
      // quarter is very short. With a length of 100 and a part of 0.02, the allowance is 1e-7
      // rather than 2e-8.
      EXPECT_NEAR(part, wantPart, 1e-6 * std::max(wantPart, 1e-3 * want.length)) << seed << " " << c.name;
    }
}

class SgmRandomGeometryWritten : public geomtest::GeomSession {};

TEST_F(SgmRandomGeometryWritten, StoredCurveLengths) {
  for (unsigned seed : kSeeds)
    for (sgmrand::Curve& c : curvesOf(seed)) {
      const double want = curveProps(c.occ).length;
      int label = 0, overwrite = 0, refuseOverwrite = 0, duplicate = 0, refuseDuplicate = 0, st = -1;
      // The status starts at -1, so a writer that left it unset would fail the assertion below.
      // The label it returns leads to the id, and the id to the stored blob.
      SgmDbWriteCurve(c.blob.data(), 0.005f, &label, &overwrite, &refuseOverwrite, &duplicate, &refuseDuplicate, &st);
      ASSERT_EQ(st, 0) << seed << " " << c.name;
      int id = 0;
      ASSERT_EQ(DbGetCurveIdFromLabel(label, &id), 0) << seed << " " << c.name;
      const int32_t* stored = nullptr;
      ASSERT_EQ(DbGetCurveBlob(id, &stored), 0) << seed << " " << c.name;
      float length;
      // The pointer counts 32-bit words, so this is byte 80 of the stored blob, the same word the
      // in-memory test reads.
      std::memcpy(&length, stored + 20, 4);
      EXPECT_NEAR(length, want, 1e-6 * want) << seed << " " << c.name;
    }
}

// Area, centroid and inertia of the library's surface: the 24-point
// product rule on 2 x 2 pieces of every knot rectangle.
struct SurfaceProps {
  double area = 0, m[3] = {}, t[6] = {};
};

SurfaceProps surfaceProps(const Handle(Geom_BSplineSurface) & s) {
  const int ng = 24;
  std::vector<double> x, wt;
  sgmrand::gaussLegendre(ng, x, wt);
  // The rule on [0, 1].
  for (int i = 0; i < ng; ++i)
    x[static_cast<size_t>(i)] = 0.5 * (1 + x[static_cast<size_t>(i)]), wt[static_cast<size_t>(i)] *= 0.5;
  SurfaceProps p;
  const int cells = 2;
  for (int a = 1; a < s->NbUKnots(); ++a)
    for (int b = 1; b < s->NbVKnots(); ++b) {
      const double hu = (s->UKnot(a + 1) - s->UKnot(a)) / cells, hv = (s->VKnot(b + 1) - s->VKnot(b)) / cells;
      for (int cu = 0; cu < cells; ++cu)
        for (int cv = 0; cv < cells; ++cv)
          for (int i = 0; i < ng; ++i)
            for (int j = 0; j < ng; ++j) {
              gp_Pnt q;
              gp_Vec du, dv;
              s->D1(s->UKnot(a) + (cu + x[static_cast<size_t>(i)]) * hu,
                    s->VKnot(b) + (cv + x[static_cast<size_t>(j)]) * hv, q, du, dv);
              // The length of the cross product of the two partial derivatives is the area per
              // unit of parameter area; hu * hv scales the [0, 1] rule to the cell. Each knot
              // rectangle takes 4 x 24 x 24 = 2304 evaluations.
              const double f = hu * hv * wt[static_cast<size_t>(i)] * wt[static_cast<size_t>(j)] *
                               du.Crossed(dv).Magnitude(),
                           X = q.X(), Y = q.Y(), Z = q.Z();
              p.area += f;
              p.m[0] += X * f, p.m[1] += Y * f, p.m[2] += Z * f;
              p.t[0] += (Y * Y + Z * Z) * f, p.t[1] -= X * Y * f, p.t[2] -= X * Z * f;
              p.t[3] += (X * X + Z * Z) * f, p.t[4] -= Y * Z * f, p.t[5] += (X * X + Y * Y) * f;
            }
    }
  return p;
}

TEST(SgmRandomGeometry, SurfaceAreasCentroidsAndInertia) {
  const int cfg[][5] = {{4, 4, 6, 5, 1}, {3, 4, 9, 3, 0}, {2, 5, 2, 12, 1}, {4, 4, 16, 16, 0}, {5, 3, 1, 7, 1}};
  for (unsigned seed : kSeeds) {
    // The rows share one generator, so reordering or inserting a configuration changes the
    // surfaces built after it.
    std::mt19937 g(seed + 11);
    for (const auto& c : cfg) {
      sgmrand::Surface s = sgmrand::randomSurface(g, c[0], c[1], c[2], c[3], c[4] != 0);
      const SurfaceProps want = surfaceProps(s.occ);
      float area = 0;
      SgmCalcSurfaceArea(s.blob.data(), 10, &area);
      EXPECT_NEAR(area, want.area, 1e-6 * want.area) << seed << " " << s.name;
      float m[3], mass = 0, cen[3], t[6];
      ASSERT_EQ(SgmCalcSurfaceCentroid(s.blob.data(), 9, m, &mass, cen), 0) << seed << " " << s.name;
      for (int i = 0; i < 3; ++i) {
        const double ci = want.m[i] / want.area;
        EXPECT_NEAR(cen[i], ci, 1e-6 * std::max(1.0, std::fabs(ci))) << seed << " " << s.name << " " << i;
      }
      ASSERT_EQ(SgmCalcSurfaceInertia(s.blob.data(), 1.0f, 9, t), 0) << seed << " " << s.name;
      const double big = std::max({want.t[0], want.t[3], want.t[5]});
      for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], want.t[i], 1e-6 * big) << seed << " " << s.name << " " << i;
    }
  }
}

double dist(const double* a, const gp_Pnt& b) {
  return std::sqrt((a[0] - b.X()) * (a[0] - b.X()) + (a[1] - b.Y()) * (a[1] - b.Y()) + (a[2] - b.Z()) * (a[2] - b.Z()));
}

// Points with feet inside, beyond an edge or a corner, and far away: never
// farther than the library's nearest point, and no step of 1e-5 inside the
// square is nearer.
TEST(SgmRandomGeometry, NearestPointsOnSurfaces) {
  const int cfg[][5] = {{4, 4, 6, 5, 1},   {3, 4, 9, 3, 0}, {2, 5, 2, 12, 1},
                        {4, 4, 20, 20, 0}, {3, 3, 5, 8, 1}, {5, 2, 1, 1, 1}};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> U(-0.6, 1.6), off(-2, 2), far(-40, 40), in01(0.02, 0.98);
    for (const auto& c : cfg) {
      const sgmrand::Surface s = sgmrand::randomSurface(g, c[0], c[1], c[2], c[3], c[4] != 0);
      const TopoDS_Face face = BRepBuilderAPI_MakeFace(s.occ, 1e-9);
      for (int i = 0; i < 60; ++i) {
        gp_Pnt p;
        const int kind = i % 3;
        if (kind == 0) {
          double uu = U(g), vv = U(g);
          // A pair that falls inside the square is pushed over the u = 0 edge, so this kind has at
          // least one parameter outside. For example (0.4, 0.7) becomes (-0.3, 0.7), whose clamped
          // foot is (0, 0.7).
          if (uu >= 0 && uu <= 1 && vv >= 0 && vv <= 1) uu = -0.3;
          const double cu = std::clamp(uu, 0.0, 1.0), cv = std::clamp(vv, 0.0, 1.0);
          gp_Pnt f;
          gp_Vec su, sv;
          s.occ->D1(cu, cv, f, su, sv);
          // The point leaves the clamped foot along the tangent plane by the parameter excess,
          // then up to 1 along the normal. On a curved surface that foot need not be the nearest
          // point, and the test does not assume it is.
          p = f.Translated(su * (uu - cu) + sv * (vv - cv) + su.Crossed(sv).Normalized() * off(g) * 0.5);
        } else if (kind == 1) {
          // Braces fix the draws in left-to-right order; with parentheses the order would be
          // unspecified and the same seed could give other points.
          p = gp_Pnt{far(g), far(g), far(g)};
        } else {
          gp_Pnt f;
          gp_Vec su, sv;
          const double fu = in01(g), fv = in01(g);
          s.occ->D1(fu, fv, f, su, sv);
          p = f.Translated(su.Crossed(sv).Normalized() * off(g));
        }
        const double theirs = BRepExtrema_DistShapeShape(BRepBuilderAPI_MakeVertex(p), face).Value();
        const double P[3] = {p.X(), p.Y(), p.Z()};
        double u = -1, v = -1, r[12] = {};
        MDPTSF_KERNEL_E10(P, s.blob.data(), &u, &v, r);
        const double ours = dist(P, gp_Pnt(r[0], r[1], r[2]));
        // One-sided on purpose: an answer nearer than the library's passes, since the next checks
        // confirm that it really lies on the surface.
        EXPECT_LE(ours, theirs + 1e-9 * std::max(1.0, theirs))
            << seed << " " << s.name << " kind " << kind << " (" << P[0] << ", " << P[1] << ", " << P[2] << ")";
        // This stops the test before the parameters are used for evaluation, and it also catches a
        // routine that left them at their starting -1.
        ASSERT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1);
        // Ties the returned point to the returned parameters; a point floating off the surface
        // could otherwise win the distance comparison.
        EXPECT_LT(s.occ->Value(u, v).Distance(gp_Pnt(r[0], r[1], r[2])), 1e-9) << seed << " " << s.name;
        for (int a = -1; a <= 1; ++a)
          for (int b = -1; b <= 1; ++b) {
            const double uu = u + 1e-5 * a, vv = v + 1e-5 * b;
            // Steps out of the square are skipped, as a foot on the boundary may have nearer
            // points on the surface's extension. An edge foot keeps five of the eight neighbours,
            // a corner foot three.
            if ((a == 0 && b == 0) || uu < 0 || uu > 1 || vv < 0 || vv > 1) continue;
            EXPECT_GE(s.occ->Value(uu, vv).Distance(p), ours * (1 - 1e-9)) << seed << " " << s.name;
          }
      }
    }
  }
}

// Points beyond the ends, far away and near the curve: the single-precision
// answer never farther than the library's by more than its rounding.
TEST(SgmRandomGeometry, NearestPointsOnCurves) {
  for (unsigned seed : kSeeds) {
    // Points have a generator of their own, so changing how they are drawn leaves the curves from
    // curvesOf unchanged.
    std::mt19937 g(seed + 7);
    std::uniform_real_distribution<double> off(-2, 2), far(-40, 40), in01(0.02, 0.98);
    for (const sgmrand::Curve& c : curvesOf(seed)) {
      for (int i = 0; i < 45; ++i) {
        gp_Pnt p;
        const int kind = i % 3;
        if (kind == 0) {
          // Within this kind i is a multiple of 3, and its parity alternates: 0 gives the end at
          // 1, 3 the end at 0, 6 the end at 1 again.
          const double t = i % 2 ? 0.0 : 1.0;
          gp_Pnt f;
          gp_Vec d1;
          c.occ->D1(t, f, d1);
          // The sign points outward, against the tangent at the start and along it at the finish,
          // so the curve's end is a likely nearest point.
          const double along = (t == 0 ? -1 : 1) * std::fabs(off(g));
          p = f.Translated(d1.Normalized() * along + gp_Vec{0.3 * off(g), 0.3 * off(g), 0.3 * off(g)});
        } else if (kind == 1) {
          p = gp_Pnt{far(g), far(g), far(g)};
        } else {
          p = c.occ->Value(in01(g)).Translated(gp_Vec{off(g), off(g), off(g)});
        }
        const float P[3] = {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())};
        // The reference distance is measured from the point after rounding to float. Near 40 that
        // rounding can move a coordinate by about 2e-6, which would blur the comparison if the two
        // sides used different points.
        const gp_Pnt q(P[0], P[1], P[2]);
        // Projection finds only perpendicular feet, so the ends are added by hand. It may find
        // none, for instance beyond an end, and then LowerDistance must not be called.
        double theirs = std::min(q.Distance(c.occ->Value(0.0)), q.Distance(c.occ->Value(1.0)));
        GeomAPI_ProjectPointOnCurve proj(q, c.occ);
        if (proj.NbPoints() > 0) theirs = std::min(theirs, proj.LowerDistance());
        float u = -1, near[3];
        SGM_NEAREST_POINT_ON_CURVE(P, c.blob.data(), &u, near);
        const double ours = q.Distance(gp_Pnt(near[0], near[1], near[2]));
        EXPECT_LE(ours, theirs + 1e-6 * std::max(1.0, theirs))
            << seed << " " << c.name << " kind " << kind << " (" << P[0] << ", " << P[1] << ", " << P[2] << ")";
        // The double-precision routine on the same point.
        const double Q[3] = {q.X(), q.Y(), q.Z()};
        double t = -1, out[3];
        ASSERT_EQ(CrvNearestParamDbl(Q, c.blob.data(), &t, out), 0);
        EXPECT_LE(dist(Q, gp_Pnt(out[0], out[1], out[2])), theirs + 1e-9 * std::max(1.0, theirs))
            << seed << " " << c.name << " kind " << kind;
        // A small distance alone would not prove the answer, so the point must also match the
        // library's curve at the returned parameter.
        EXPECT_LT(c.occ->Value(t).Distance(gp_Pnt(out[0], out[1], out[2])), 1e-9);
      }
    }
  }
}

}  // namespace
