// The surface refit of full walls of a cylinder and a cone and of a whole
// torus pierced by holes at random places about the seam: across it off
// their centres, beside it, and away from it. The result's own classifier
// (IN_OUT_ON_DBL) agrees with a winding count over its loops at every point
// of a 200 x 200 grid of its square farther than the tolerance from a
// loop; its area matches Open CASCADE's face at a tight precision, and the
// points the classifier puts inside (of a 50 x 50 grid) lie on the face.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "geom/build/buildhooks.h"
#include "platform/solidkernel/skimpl.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurftrim.h"
#include "solidtools/pstools/psface2trim.h"
#include "solidtools/pstools/psrefit.h"
#include "tests/geom/trimarea.h"
#include "tests/sgm/intersect/ixsplit.h"
#include "tests/solidtools/pstools/psfaceconv.h"
#include "tests/solidtools/pstools/psrefitfixtures.h"

namespace psrefitseamholes_test {
namespace {

using psrefittest::frameAt;
using psrefittest::Hole;
using psrefittest::pierce;
using psrefittest::radialHole;

// The loops of a trimmed blob as polylines of its loop coordinates.
std::vector<std::vector<std::array<double, 2>>> loopPolylines(const int32_t* blob) {
  const ixtest::TrimLoops loops = ixtest::readTrimLoops(blob);
  std::vector<std::vector<std::array<double, 2>>> out;
  for (size_t k = 0; k < loops.segCounts.size(); ++k) {
    std::vector<std::array<double, 2>> poly;
    for (int s = 0; s < loops.segCounts[k]; ++s) {
      const float* g = &loops.segs[12 * static_cast<size_t>(loops.first[k] + s)];
      for (int i = 0; i < 16; ++i) {
        const double t = i / 16.0;
        poly.push_back({trimarea::hermite(g[0], g[1], g[2], g[3], t), trimarea::hermite(g[4], g[5], g[6], g[7], t)});
      }
    }
    out.push_back(poly);
  }
  return out;
}

// The winding count of points about the polylines, and whether they lie
// within a reach of them: the polylines' edges filed by the rows of a
// grid they cross (the winding count) and by the cells their boxes grown
// by the reach meet (the distance), so that a point looks only at the
// edges near it.
class LoopIndex {
 public:
  LoopIndex(const std::vector<std::vector<std::array<double, 2>>>& loops, double reach) : reach_(reach) {
    lo_[0] = lo_[1] = 1e300;
    hi_[0] = hi_[1] = -1e300;
    for (const auto& l : loops)
      for (size_t i = 0; i < l.size(); ++i) {
        const Edge e{l[i][0], l[i][1], l[(i + 1) % l.size()][0], l[(i + 1) % l.size()][1]};
        edges_.push_back(e);
        lo_[0] = std::min({lo_[0], e.ax - reach, e.bx - reach});
        lo_[1] = std::min({lo_[1], e.ay - reach, e.by - reach});
        hi_[0] = std::max({hi_[0], e.ax + reach, e.bx + reach});
        hi_[1] = std::max({hi_[1], e.ay + reach, e.by + reach});
      }
    rows_.resize(kN);
    cells_.resize(kN * kN);
    for (size_t k = 0; k < edges_.size(); ++k) {
      const Edge& e = edges_[k];
      for (int r = cell(1, std::min(e.ay, e.by)); r <= cell(1, std::max(e.ay, e.by)); ++r) rows_[r].push_back(k);
      const int i0 = cell(0, std::min(e.ax, e.bx) - reach), i1 = cell(0, std::max(e.ax, e.bx) + reach);
      const int j0 = cell(1, std::min(e.ay, e.by) - reach), j1 = cell(1, std::max(e.ay, e.by) + reach);
      for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) cells_[static_cast<size_t>(i) * kN + j].push_back(k);
    }
  }
  // The winding count of (x, y) about the loops.
  int winding(double x, double y) const {
    if (y < lo_[1] || y > hi_[1]) return 0;
    int w = 0;
    for (size_t k : rows_[cell(1, y)]) {
      const Edge& e = edges_[k];
      const double cross = (e.bx - e.ax) * (y - e.ay) - (e.by - e.ay) * (x - e.ax);
      if (e.ay <= y) {
        if (e.by > y && cross > 0) ++w;
      } else if (e.by <= y && cross < 0) {
        --w;
      }
    }
    return w;
  }
  // The distance of (x, y) to the loops where it is within the reach,
  // else a value beyond the reach.
  double distance(double x, double y) const {
    if (x < lo_[0] || x > hi_[0] || y < lo_[1] || y > hi_[1]) return 2 * reach_ + 1;
    double d2 = (2 * reach_ + 1) * (2 * reach_ + 1);
    for (size_t k : cells_[static_cast<size_t>(cell(0, x)) * kN + cell(1, y)]) {
      const Edge& e = edges_[k];
      const double ex = e.bx - e.ax, ey = e.by - e.ay, qx = x - e.ax, qy = y - e.ay;
      const double len2 = ex * ex + ey * ey;
      const double t = len2 > 0 ? std::clamp((qx * ex + qy * ey) / len2, 0.0, 1.0) : 0.0;
      d2 = std::min(d2, (qx - t * ex) * (qx - t * ex) + (qy - t * ey) * (qy - t * ey));
    }
    return std::sqrt(d2);
  }

 private:
  struct Edge {
    double ax, ay, bx, by;
  };
  static constexpr int kN = 256;
  int cell(int axis, double x) const {
    return std::clamp(static_cast<int>((x - lo_[axis]) / (hi_[axis] - lo_[axis]) * kN), 0, kN - 1);
  }
  double reach_;
  double lo_[2], hi_[2];
  std::vector<Edge> edges_;
  std::vector<std::vector<size_t>> rows_, cells_;
};

class PsRefitSeamHoles : public psrefittest::RefitTest {
 protected:
  void refitAndCheck(const std::string& what, const TopoDS_Shape& body, const std::vector<Hole>& holes,
                     const std::function<bool(const TopoDS_Face&)>& pick, int nurbs) {
    SCOPED_TRACE(what);
    SCOPED_TRACE(nurbs ? "B-spline output" : "bicubic output");
    const TopoDS_Shape shape = pierce(body, holes);
    int face = 0;
    TopoDS_Face occFace;
    for (int f : bodyFaces(shape)) {
      const TopoDS_Face tf = TopoDS::Face(sk::find(f)->shape);
      if (pick(tf)) face = f, occFace = tf;
    }
    ASSERT_NE(face, 0);
    GProp_GProps props, before;
    BRepGProp::SurfaceProperties(occFace, props, 1e-10);
    // Every hole took its share of the face away.
    for (TopExp_Explorer e(body, TopAbs_FACE); e.More(); e.Next())
      if (pick(TopoDS::Face(e.Current()))) BRepGProp::SurfaceProperties(e.Current(), before, 1e-10);
    double drilled = 0.0;
    for (const Hole& h : holes) drilled += 0.9 * M_PI * h.r * h.r;
    ASSERT_LT(props.Mass(), before.Mass() - drilled) << "the holes were not drilled";
    const std::vector<int32_t> blob = faceBlob(face);
    constexpr double tol = 1e-4;
    ASSERT_EQ(SurfaceRefit(PS_REFIT_QUIET, blob.data(), 0, nurbs, tol, &held_), 0);
    const int32_t* out = held_;
    ASSERT_EQ(out[0], SGM_SURFACE_FORM_TRIMMED);
    EXPECT_NEAR(trimarea::GreenArea(out).trimmed() / props.Mass(), 1.0, 1e-4);

    // The loops in the result's unit square, and the margin about them
    // that holds every point within the tolerance of a loop on the surface.
    auto loops = loopPolylines(out);
    double c0, d0, c1, d1;
    SgmTrimUvToBox(out, 0, 0, &c0, &d0);
    SgmTrimUvToBox(out, 1, 1, &c1, &d1);
    for (auto& l : loops)
      for (auto& p : l) p = {(p[0] - c0) / (c1 - c0), (p[1] - d0) / (d1 - d0)};
    double slowest = 1e300;
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j <= 10; ++j) {
        double r[21] = {};
        int es = -1;
        SrfevlDbl(out, i / 10.0, j / 10.0, 1, r, &es);
        if (es == 1) continue;
        slowest = std::min({slowest, std::hypot(r[6], r[7], r[8]), std::hypot(r[9], r[10], r[11])});
      }
    ASSERT_GT(slowest, 0.0);
    // The classifier's own band about the loops (5e-5 of the loops' box)
    // counts as on the boundary.
    const double band =
        5e-5 * std::max(std::fabs(c1 - c0), std::fabs(d1 - d0)) / std::min(std::fabs(c1 - c0), std::fabs(d1 - d0));
    const double margin = std::max(tol / slowest, band);
    double fu1 = 0, fu2 = 0, fv1 = 0, fv2 = 0;
    BRepTools::UVBounds(occFace, fu1, fu2, fv1, fv2);
    GeomAPI_ProjectPointOnSurf onSurface;
    onSurface.Init(BRep_Tool::Surface(occFace), fu1, fu2, fv1, fv2);
    const LoopIndex index(loops, margin);
    int disagree = 0, off = 0;
    constexpr int kGrid = 200;
    for (int i = 0; i < kGrid; ++i)
      for (int j = 0; j < kGrid; ++j) {
        double u = (i + 0.5) / kGrid, v = (j + 0.5) / kGrid;
        const double dist = index.distance(u, v);
        if (dist <= margin) continue;
        const bool in = index.winding(u, v) != 0;
        int code = 1;
        IN_OUT_ON_DBL(out, &u, &v, &code);
        if ((code == 0) != in && ++disagree <= 5)
          ADD_FAILURE() << "(" << u << ", " << v << "): classifier " << code << ", loops " << (in ? "in" : "out")
                        << ", " << dist << " from a loop (margin " << margin << ")";
        if (code != 0 || i % 4 != 0 || j % 4 != 0) continue;
        // A point inside lies on the face.
        double r[21] = {};
        int es = -1;
        SrfevlDbl(out, u, v, 0, r, &es);
        ASSERT_EQ(es, 0);
        onSurface.Perform(gp_Pnt(r[0], r[1], r[2]));
        bool on = false;
        if (onSurface.IsDone() && onSurface.NbPoints() > 0 && onSurface.LowerDistance() <= 10 * tol) {
          double fu = 0, fv = 0;
          onSurface.LowerDistanceParameters(fu, fv);
          const TopAbs_State state = BRepClass_FaceClassifier(occFace, gp_Pnt2d(fu, fv), 1e-7).State();
          on = state == TopAbs_IN || state == TopAbs_ON;
        }
        if (!on) {
          // Beside an edge of the face: its distance to the edges decides.
          on = edgeDistance(face, r) <= 10 * tol;
        }
        if (!on && ++off <= 5) ADD_FAILURE() << "(" << u << ", " << v << ") inside the result lies off the face";
      }
    EXPECT_EQ(disagree, 0);
    EXPECT_EQ(off, 0);
  }
};

// The face of the body's own surface: of the type, and for a cylinder of
// radius 6 (the holes' walls are cylinders too).
std::function<bool(const TopoDS_Face&)> kind(GeomAbs_SurfaceType type) {
  return [type](const TopoDS_Face& f) {
    BRepAdaptor_Surface s(f);
    return s.GetType() == type && (type != GeomAbs_Cylinder || std::fabs(s.Cylinder().Radius() - 6.0) < 1e-9);
  };
}

// The holes the user met: on a full cylinder wall of radius 6, a
// hole of radius 1 centred 0.09 rad from the seam, then two such holes.
TEST_F(PsRefitSeamHoles, CylinderHolesAcrossTheSeamOffCentre) {
  const TopoDS_Shape wall = BRepPrimAPI_MakeCylinder(frameAt(0.0), 6, 10).Shape();
  refitAndCheck("one hole 0.09 off the seam", wall, {radialHole(0.09, 5, 1.0)}, kind(GeomAbs_Cylinder), 0);
  refitAndCheck("two holes about the seam", wall, {radialHole(0.09, 3, 1.0), radialHole(-0.12, 7, 1.2)},
                kind(GeomAbs_Cylinder), 1);
}

// Seeded: the seam turned anywhere, holes across it at random offsets from
// their centres, beside it and away from it, on a cylinder each seed, then
// a cone or a torus.
TEST_F(PsRefitSeamHoles, SeededHolesAboutTheSeam) {
  for (unsigned seed : {4u, 15u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double seam = 2 * M_PI * unit(gen);
    // Across the seam off centre, beside it, and anywhere.
    const double r1 = 0.7 + 0.5 * unit(gen), r2 = 0.6 + 0.5 * unit(gen);
    const int s1 = unit(gen) < 0.5 ? -1 : 1;
    const double a1 = seam + s1 * (0.02 + 0.12 * unit(gen));
    const int s2 = unit(gen) < 0.5 ? -1 : 1;
    const double a2 = seam + s2 * (0.22 + 0.1 * unit(gen));
    const double a3 = seam + 1.0 + 4.0 * unit(gen);
    const int nurbs = static_cast<int>(seed % 2);
    refitAndCheck("cylinder", BRepPrimAPI_MakeCylinder(frameAt(seam), 6, 10).Shape(),
                  {radialHole(a1, 2.0 + 1.5 * unit(gen), r1), radialHole(a2, 6.5 + 1.5 * unit(gen), r2),
                   radialHole(a3, 5.0, 0.8)},
                  kind(GeomAbs_Cylinder), nurbs);
    if (seed == 4u)
      refitAndCheck("cone", BRepPrimAPI_MakeCone(frameAt(seam), 6, 3, 10).Shape(),
                    {radialHole(a1, 2.5 + 1.0 * unit(gen), r1), radialHole(a3, 6.5 + 1.0 * unit(gen), r2)},
                    kind(GeomAbs_Cone), 1 - nurbs);
    const double R = 6.0;
    const gp_Pnt tube(R * std::cos(a1), R * std::sin(a1), 0);
    if (seed == 15u)
      refitAndCheck("torus", BRepPrimAPI_MakeTorus(frameAt(seam), R, 2.5).Shape(),
                    {{tube, gp_Dir(0, 0, 1), 0.5 + 0.3 * unit(gen)}}, kind(GeomAbs_Torus), nurbs);
  }
}

}  // namespace
}  // namespace psrefitseamholes_test
