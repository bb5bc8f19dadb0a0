// Nearest points of both precisions on the wide seeded families where a
// search is easiest to mislead: feet just inside a span beside a joint, a
// knot line or a pole, and points far away, against the foot's own distance
// and the modelling library's projection; polylines against the closed-form
// distance to their legs.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopoDS_Face.hxx>
#include <gp.hxx>
#include <gp_Pnt.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/geocrvnear.h"
#include "nearrandgeom.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmsurface.h"
#include "sgmrandgeom.h"

namespace sgmnearjoint {
namespace {

constexpr unsigned kSeeds[] = {3u, 4096u, 271828u, 99991u};

gp_Pnt rounded(const gp_Pnt& p) {
  return gp_Pnt(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
}

std::array<double, 3> Pw(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }

// The library's nearest distance on the curve: its projection, the ends
// and every knot point (a corner is no extremum the projection gives). A
// projection is judged by the curve's point at its parameter: the distance
// the projection reports comes from an evaluation of its own, which beside
// the steep end of a rational curve of order 10 lies 5e-11 nearer than the
// curve's point at that same parameter.
double libraryCurveDistance(const Handle(Geom_BSplineCurve) & c, const gp_Pnt& q) {
  double d = std::min(q.Distance(c->Value(c->FirstParameter())), q.Distance(c->Value(c->LastParameter())));
  for (double k : nearrand::innerKnots(c)) d = std::min(d, q.Distance(c->Value(k)));
  GeomAPI_ProjectPointOnCurve proj(q, c);
  for (int i = 1; i <= proj.NbPoints(); ++i) d = std::min(d, q.Distance(c->Value(proj.Parameter(i))));
  return d;
}

// Curves of every kind (clamped, periodic, polyline), orders 2 to 10, 1 to
// 40 spans, rational or not; points built on feet 1e-9 to 1e-3 of a span
// inside it beside a joint or an end, and every fifth 1e5 to 2e5 away. Both
// entries answer a point of the curve no farther than the foot and the
// library's nearest point: by 1e-9 of the distance in double precision
// (5e-11 for the two evaluators' rounding), by 1e-5 in single precision on
// the rounded point. Polylines are judged by the exact distance to their
// legs.
TEST(SgmNearestBesideJoints, CurvesOfEveryKindInBothPrecisions) {
  const int spans[] = {1, 2, 4, 7, 13, 24, 40};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), in01(0.0, 1.0);
    for (int i = 0; i < 27; ++i) {
      const int kind = i % 3, k = 2 + static_cast<int>(g() % 9);
      const int n = spans[g() % 7] + (kind == 1 ? k : 0);
      const sgmrand::Curve c = sgmrand::wideCurve(g, kind, k, n, g() % 4 != 0);
      const double t0 = c.occ->FirstParameter(), t1 = c.occ->LastParameter();
      for (int q = 0; q < 30; ++q) {
        nearrand::CurveFoot f = nearrand::footBesideJoint(g, c.occ);
        if (q % 5 == 4) {
          gp_Vec dir{unit(g), unit(g), unit(g)};
          if (dir.Magnitude() < 1e-3) dir = gp_Vec(0, 0, 1);
          f.point = c.occ->Value(f.t).Translated(dir.Normalized() * 1e5 * (1 + in01(g)));
        }
        const std::string where = std::to_string(seed) + " " + c.name + " foot " + std::to_string(f.t) + " off " +
                                  std::to_string(f.point.Distance(c.occ->Value(f.t)));
        const bool line = c.occ->Degree() == 1;
        // Double precision.
        const gp_Pnt& p = f.point;
        const double P[3] = {p.X(), p.Y(), p.Z()};
        double t = -1, out[3];
        ASSERT_EQ(CrvNearestParamDbl(P, c.blob.data(), &t, out), 0) << where;
        ASSERT_TRUE(t >= 0.0 && t <= 1.0) << where;
        const gp_Pnt ours(out[0], out[1], out[2]);
        if (line) {
          EXPECT_LE(p.Distance(ours), nearrand::polylineDistance(c.occ, p) * (1 + 1e-9) + 5e-11) << where;
          EXPECT_LT(nearrand::polylineDistance(c.occ, ours), 5e-11) << where;
        } else {
          const double theirs = std::min(p.Distance(c.occ->Value(f.t)), libraryCurveDistance(c.occ, p));
          EXPECT_LE(p.Distance(ours), theirs * (1 + 1e-9) + 5e-11) << where << " t " << t;
        }
        EXPECT_LT(c.occ->Value(t0 + t * (t1 - t0)).Distance(ours), 1e-9) << where;
        // Single precision, on the point as it takes it.
        const gp_Pnt pf = rounded(p);
        const float Pf[3] = {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())};
        float u = -1, near[3];
        SGM_NEAREST_POINT_ON_CURVE(Pf, c.blob.data(), &u, near);
        ASSERT_TRUE(u >= 0.0f && u <= 1.0f) << where;
        const gp_Pnt oursF(near[0], near[1], near[2]);
        const double theirsF = line ? nearrand::polylineDistance(c.occ, pf)
                                    : std::min(pf.Distance(c.occ->Value(f.t)), libraryCurveDistance(c.occ, pf));
        EXPECT_LE(pf.Distance(oursF), theirsF + 1e-5 * std::max(1.0, theirsF)) << where << " u " << u;
        // The single-precision point is the curve's, rounded: its point at
        // u, or (where one float step of u spans more of a narrow span than
        // that) the double-precision answer for the same point, itself
        // checked on the curve.
        double tf = -1, outF[3];
        ASSERT_EQ(CrvNearestParamDbl(Pw(pf).data(), c.blob.data(), &tf, outF), 0) << where;
        const gp_Pnt onF(outF[0], outF[1], outF[2]);
        EXPECT_LT(c.occ->Value(t0 + tf * (t1 - t0)).Distance(onF), 1e-9) << where;
        const double offF = std::min(oursF.Distance(c.occ->Value(t0 + u * (t1 - t0))), oursF.Distance(onF));
        EXPECT_LT(offF, 1e-6 * std::max(1.0, oursF.Distance(gp::Origin()))) << where;
      }
    }
  }
}

// Surfaces of the wide family of orders up to 10 one way, with narrow spans,
// C0 knot lines and one or two poles; points built on feet 1e-9 to 1e-3 of
// a span inside it beside a knot line or an edge, 1e-7 to 0.1 off along the
// normal, and every sixth 1e5 to 2e5 away. Both entries answer a point of the surface no farther than the
// foot and the library's projection: by 1e-9 of the distance (5e-11 for
// the evaluators' rounding) in double precision, by 1e-5 in single
// precision on the rounded point.
// Closed polylines (random polygons whose first and last points are one
// corner) and points beyond the seam's corner, inside the cone of its two
// legs' normals: the corner is met at both ends of the range, and the
// double-precision answer is the start, the end from which the distance
// falls away. Points beyond the other corners are answered at their knots.
TEST(SgmNearestBesideJoints, TheSeamOfAClosedPolylineIsAnsweredAtItsStart) {
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int shape = 0; shape < 6; ++shape) {
      // A convex polygon of 3 to 8 corners on a circle, anticlockwise.
      const int n = 3 + shape;
      std::vector<double> angles(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) angles[static_cast<size_t>(i)] = 2 * M_PI * (i + 0.2 + 0.6 * u(g)) / n;
      std::vector<sgmocct::Pt> pts;
      for (double a : angles) {
        const double r = 1.5;  // on one circle: convex
        pts.push_back({geomtest::fl(r * std::cos(a)), geomtest::fl(r * std::sin(a)), 0.0});
      }
      pts.push_back(pts.front());
      std::vector<double> knots = {0.0, 0.0};
      for (int i = 1; i < n; ++i) knots.push_back(static_cast<double>(i) / n);
      knots.insert(knots.end(), {1.0, 1.0});
      const sgmocct::SplineCurve c = sgmocct::splineCurve(2, knots, pts, {});
      std::vector<int32_t> blob(21, 0);
      blob[0] = 102;
      blob[5] = 22;
      blob[18] = geomtest::word(0.0f), blob[19] = geomtest::word(1.0f), blob[20] = geomtest::word(-1.0f);
      blob.insert(blob.end(), c.data.begin(), c.data.end());
      blob[1] = static_cast<int32_t>(blob.size());
      for (int corner : {0, 1, n - 1}) {
        // The outward normals of the legs before and after the corner.
        const sgmocct::Pt& p = pts[static_cast<size_t>(corner)];
        const sgmocct::Pt& before = pts[static_cast<size_t>(corner == 0 ? n - 1 : corner - 1)];
        const sgmocct::Pt& after = pts[static_cast<size_t>(corner + 1)];
        const double n1[2] = {p.y - before.y, before.x - p.x}, n2[2] = {after.y - p.y, p.x - after.x};
        for (int k = 0; k < 4; ++k) {
          const double s = 0.05 + 0.9 * u(g), d = 0.01 + 3.0 * u(g);
          const double dx = s * n1[0] / std::hypot(n1[0], n1[1]) + (1 - s) * n2[0] / std::hypot(n2[0], n2[1]);
          const double dy = s * n1[1] / std::hypot(n1[0], n1[1]) + (1 - s) * n2[1] / std::hypot(n2[0], n2[1]);
          const double q[3] = {p.x + d * dx, p.y + d * dy, 0.5 * u(g)};
          double t = -1.0, out[3];
          SCOPED_TRACE("seed " + std::to_string(seed) + " corners " + std::to_string(n) + " corner " +
                       std::to_string(corner));
          EXPECT_EQ(CrvNearestParamDbl(q, blob.data(), &t, out), 0);
          EXPECT_EQ(t, geomtest::fl(knots[static_cast<size_t>(corner + 1)]));
          EXPECT_NEAR(out[0], p.x, 1e-6);
          EXPECT_NEAR(out[1], p.y, 1e-6);
        }
      }
    }
  }
}

TEST(SgmNearestBesideJoints, SurfacesOfHighOrderBesideKnotLinesAndPolesInBothPrecisions) {
  const int cfg[][6] = {{10, 3, 3, 2, 1, 1}, {2, 8, 6, 3, 1, 2}, {7, 6, 2, 2, 0, 0},
                        {3, 3, 8, 6, 1, 2},  {5, 2, 4, 4, 1, 1}, {2, 2, 9, 7, 1, 0}};
  for (unsigned seed : {kSeeds[0], kSeeds[1], kSeeds[2]}) {
    std::mt19937 g(seed + 1);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), in01(0.0, 1.0);
    for (const auto& k : cfg) {
      const sgmrand::Surface s = sgmrand::wideSurface(g, k[0], k[1], k[2], k[3], k[4] != 0, k[5]);
      const TopoDS_Face face = BRepBuilderAPI_MakeFace(s.occ, 1e-9);
      // The library's nearest distance: the foot's and its projection's, or
      // for a far point the distance to the face, edges and poles included.
      const auto library = [&](const gp_Pnt& x, double u, double v, bool far) {
        const double d = x.Distance(s.occ->Value(u, v));
        if (far) return std::min(d, BRepExtrema_DistShapeShape(BRepBuilderAPI_MakeVertex(x), face).Value());
        GeomAPI_ProjectPointOnSurf proj(x, s.occ);
        return proj.NbPoints() > 0 ? std::min(d, proj.LowerDistance()) : d;
      };
      for (int q = 0; q < 18; ++q) {
        nearrand::SurfaceFoot f = nearrand::footBesideKnotLine(g, s.occ);
        // Every sixth point 1e5 to 2e5 away.
        const bool far = q % 6 == 5;
        if (far) {
          gp_Vec dir{unit(g), unit(g), unit(g)};
          if (dir.Magnitude() < 1e-3) dir = gp_Vec(0, 0, 1);
          f.point = s.occ->Value(f.u, f.v).Translated(dir.Normalized() * 1e5 * (1 + in01(g)));
        }
        const std::string where = std::to_string(seed) + " " + s.name + " foot (" + std::to_string(f.u) + ", " +
                                  std::to_string(f.v) + ") off " +
                                  std::to_string(f.point.Distance(s.occ->Value(f.u, f.v)));
        const gp_Pnt& p = f.point;
        const double theirs = library(p, f.u, f.v, far);
        const double P[3] = {p.X(), p.Y(), p.Z()};
        double u = -1, v = -1, r[12] = {};
        MDPTSF_KERNEL_E10(P, s.blob.data(), &u, &v, r);
        const gp_Pnt ours(r[0], r[1], r[2]);
        EXPECT_LE(p.Distance(ours), theirs * (1 + 1e-9) + 5e-11) << where << " at (" << u << ", " << v << ")";
        ASSERT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1) << where;
        EXPECT_LT(s.occ->Value(u, v).Distance(ours), 1e-9) << where;

        const gp_Pnt pf = rounded(p);
        const double theirsF = library(pf, f.u, f.v, far);
        const float Pf[3] = {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())};
        float uf = -1, vf = -1, rf[12] = {};
        SGM_NEAREST_POINT_ON_SURFACE(Pf, s.blob.data(), &uf, &vf, rf);
        const gp_Pnt oursF(rf[0], rf[1], rf[2]);
        EXPECT_LE(pf.Distance(oursF), theirsF + 1e-5 * std::max(1.0, theirsF)) << where;
        ASSERT_TRUE(uf >= 0 && uf <= 1 && vf >= 0 && vf <= 1) << where;
        // The single-precision point is the surface's, rounded: its point at
        // (uf, vf), or the double-precision answer for the same point,
        // itself checked on the surface.
        double ud = -1, vd = -1, rd[12] = {};
        MDPTSF_KERNEL_E10(Pw(pf).data(), s.blob.data(), &ud, &vd, rd);
        const gp_Pnt onF(rd[0], rd[1], rd[2]);
        EXPECT_LT(s.occ->Value(ud, vd).Distance(onF), 1e-9) << where;
        const double offF = std::min(oursF.Distance(s.occ->Value(uf, vf)), oursF.Distance(onF));
        EXPECT_LT(offF, 1e-6 * std::max(1.0, oursF.Distance(gp::Origin()))) << where;
      }
    }
  }
}

}  // namespace
}  // namespace sgmnearjoint
