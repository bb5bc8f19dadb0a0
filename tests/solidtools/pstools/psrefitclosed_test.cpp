// The surface refit of faces of closed surfaces: full walls of a cylinder
// and a cone and a whole torus, pierced by holes beside the seam and across
// it, in both outputs (bicubic and B-spline).
// Each result is checked against Open CASCADE's face of the same body: the
// area of the trimmed result (Green's theorem over its loops) against the
// face's area at a tight precision, every hole's centre classified outside
// the result, and every sample inside the result's loops lying on the face.
#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <BRepTools.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <gp_Pnt2d.hxx>
#include <Geom_Line.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "geom/build/buildhooks.h"
#include "platform/solidkernel/skimpl.h"
#include "sgm/sgmsurface.h"
#include "solidtools/pstools/psface2trim.h"
#include "solidtools/pstools/psrefit.h"
#include "tests/geom/trimarea.h"
#include "tests/solidtools/pstools/psfaceconv.h"
#include "tests/solidtools/pstools/psrefitfixtures.h"

namespace psrefitclosed_test {
namespace {

using psrefittest::frameAt;
using psrefittest::Hole;
using psrefittest::pierce;
using psrefittest::radialHole;

// The point where a hole's axis leaves through the face's surface: the
// nearest intersection ahead of the hole's start.
gp_Pnt axisHit(const Hole& h, const TopoDS_Face& face) {
  GeomAPI_IntCS ix(new Geom_Line(h.centre, h.dir), BRep_Tool::Surface(face));
  gp_Pnt best = h.centre;
  double nearest = 1e300;
  for (int i = 1; ix.IsDone() && i <= ix.NbPoints(); ++i) {
    const double along = gp_Vec(h.centre, ix.Point(i)).Dot(gp_Vec(h.dir));
    if (along > 1e-9 && along < nearest) nearest = along, best = ix.Point(i);
  }
  EXPECT_LT(nearest, 1e299) << "the hole's axis misses the face";
  return best;
}

struct Case {
  const char* what;
  TopoDS_Shape body;
  std::vector<Hole> holes;
  // Picks the curved face.
  std::function<bool(const TopoDS_Face&)> pick;
};

class PsRefitClosed : public psrefittest::RefitTest {
 protected:
  // The parameters of the result nearest to p: a grid search, then Newton
  // steps on the distance.
  static void nearestUv(const int32_t* out, const gp_Pnt& p, double* bu, double* bv) {
    double best = 1e300;
    constexpr int kGrid = 120;
    for (int i = 0; i <= kGrid; ++i)
      for (int j = 0; j <= kGrid; ++j) {
        double r[21] = {};
        int st = -1;
        SrfevlDbl(out, double(i) / kGrid, double(j) / kGrid, 0, r, &st);
        const double d = std::hypot(r[0] - p.X(), r[1] - p.Y(), r[2] - p.Z());
        if (st == 0 && d < best) best = d, *bu = double(i) / kGrid, *bv = double(j) / kGrid;
      }
    for (int it = 0; it < 30; ++it) {
      double r[21] = {};
      int st = -1;
      SrfevlDbl(out, *bu, *bv, 1, r, &st);
      if (st != 0) return;
      const double d[3] = {p.X() - r[0], p.Y() - r[1], p.Z() - r[2]};
      const double *su = r + 6, *sv = r + 9;
      const double a = su[0] * su[0] + su[1] * su[1] + su[2] * su[2], b = su[0] * sv[0] + su[1] * sv[1] + su[2] * sv[2],
                   c = sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2];
      const double pu = su[0] * d[0] + su[1] * d[1] + su[2] * d[2], pv = sv[0] * d[0] + sv[1] * d[1] + sv[2] * d[2];
      const double det = a * c - b * b;
      if (!(det > 0)) return;
      *bu = std::clamp(*bu + (c * pu - b * pv) / det, 0.0, 1.0);
      *bv = std::clamp(*bv + (a * pv - b * pu) / det, 0.0, 1.0);
    }
  }
  void refitAndCheck(const Case& c, int nurbs, double tol) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(nurbs ? "B-spline output" : "bicubic output");
    const TopoDS_Shape shape = pierce(c.body, c.holes);
    const std::vector<int> faces = bodyFaces(shape);
    int face = 0;
    TopoDS_Face occFace;
    for (int f : faces) {
      const TopoDS_Face tf = TopoDS::Face(sk::find(f)->shape);
      if (c.pick(tf)) face = f, occFace = tf;
    }
    ASSERT_NE(face, 0);
    GProp_GProps props;
    BRepGProp::SurfaceProperties(occFace, props, 1e-10);
    const double occArea = props.Mass();
    const std::vector<int32_t> blob = faceBlob(face);
    ASSERT_EQ(SurfaceRefit(PS_REFIT_QUIET, blob.data(), 0, nurbs, tol, &held_), 0);
    const int32_t* out = held_;
    ASSERT_EQ(out[0], SGM_SURFACE_FORM_TRIMMED);
    const int32_t* parent = out + out[5] + out[out[5]] - 2;
    // A trimmed sphere is handed back as it is.
    const bool sphere = BRepAdaptor_Surface(occFace).GetType() == GeomAbs_Sphere;
    EXPECT_EQ(parent[0], sphere  ? SGM_SURFACE_FORM_SPHERE
                         : nurbs ? SGM_SURFACE_FORM_BSPLINE
                                 : SGM_SURFACE_FORM_PATCH_NETWORK);
    EXPECT_NEAR(trimarea::GreenArea(out).trimmed() / occArea, 1.0, 1e-4) << occArea;

    for (const Hole& h : c.holes) {
      const gp_Pnt hit = axisHit(h, occFace);
      double u = 0, v = 0;
      nearestUv(out, hit, &u, &v);
      int code = 0;
      IN_OUT_ON_DBL(out, &u, &v, &code);
      EXPECT_NE(code, 0) << "hole centre (" << hit.X() << ", " << hit.Y() << ", " << hit.Z() << ") at (" << u << ", "
                         << v << ")";
    }
    // Samples inside the loops lie on the face; samples outside them that
    // the library classifies inside its face lie near its boundary.
    // One projector for the face's surface: its sample grid is built once.
    double fu1 = 0, fu2 = 0, fv1 = 0, fv2 = 0;
    BRepTools::UVBounds(occFace, fu1, fu2, fv1, fv2);
    GeomAPI_ProjectPointOnSurf onSurface;
    onSurface.Init(BRep_Tool::Surface(occFace), fu1, fu2, fv1, fv2);
    int inside = 0, off = 0, missed = 0;
    for (double u = 0.0125; u < 1.0; u += 0.025)
      for (double v = 0.0125; v < 1.0; v += 0.025) {
        int code = 1;
        IN_OUT_ON_DBL(out, &u, &v, &code);
        double r[21] = {};
        int es = -1;
        SrfevlDbl(out, u, v, 0, r, &es);
        ASSERT_EQ(es, 0);
        const gp_Pnt p(r[0], r[1], r[2]);
        if (code != 0) {
          GeomAPI_ProjectPointOnSurf foot(p, BRep_Tool::Surface(occFace));
          if (!foot.IsDone() || foot.NbPoints() < 1 || foot.LowerDistance() > 10 * tol) continue;
          double fu = 0, fv = 0;
          foot.LowerDistanceParameters(fu, fv);
          BRepClass_FaceClassifier cls(occFace, gp_Pnt2d(fu, fv), 1e-7);
          if (cls.State() == TopAbs_IN && edgeDistance(face, r) > 50 * tol && ++missed <= 5)
            ADD_FAILURE() << "(" << u << ", " << v << ") lies on the face, outside the result";
          continue;
        }
        ++inside;
        // On the face when its foot on the surface lies within the tolerance
        // and inside the face; else the distance to the bounded face decides.
        onSurface.Perform(p);
        if (onSurface.IsDone() && onSurface.NbPoints() > 0 && onSurface.LowerDistance() <= tol) {
          double fu = 0, fv = 0;
          onSurface.LowerDistanceParameters(fu, fv);
          const TopAbs_State state = BRepClass_FaceClassifier(occFace, gp_Pnt2d(fu, fv), 1e-7).State();
          if (state == TopAbs_IN || state == TopAbs_ON) continue;
        }
        BRepExtrema_DistShapeShape dist(BRepBuilderAPI_MakeVertex(p).Vertex(), occFace);
        if (!(dist.IsDone() && dist.Value() <= tol)) {
          if (++off <= 5)
            ADD_FAILURE() << "(" << u << ", " << v << ") lies " << (dist.IsDone() ? dist.Value() : -1.0)
                          << " off the face";
        }
      }
    EXPECT_EQ(off, 0);
    EXPECT_EQ(missed, 0);
    EXPECT_GT(inside, 400);
  }
};

// Suites of their own, so that each runs as a test process of its own.
using PsRefitClosedSeeded = PsRefitClosed;
using PsRefitBSplineFace = PsRefitClosed;
using PsRefitBSplineSpans = PsRefitClosed;

Case cylinderCase(const char* what, std::vector<Hole> holes, double seam = 0.0) {
  return {what, BRepPrimAPI_MakeCylinder(frameAt(seam), 6, 10).Shape(), std::move(holes), [](const TopoDS_Face& f) {
            BRepAdaptor_Surface s(f);
            return s.GetType() == GeomAbs_Cylinder && std::fabs(s.Cylinder().Radius() - 6.0) < 1e-9;
          }};
}

std::function<bool(const TopoDS_Face&)> kindPicker(GeomAbs_SurfaceType type) {
  return [type](const TopoDS_Face& f) { return BRepAdaptor_Surface(f).GetType() == type; };
}

Hole tiltedHole(const gp_Pnt& centre, double polar, double azimuth, double r) {
  return {centre, gp_Dir(std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar)), r};
}

Case coneCase(const char* what, std::vector<Hole> holes, double seam = 0.0) {
  return {what, BRepPrimAPI_MakeCone(frameAt(seam), 6, 3, 10).Shape(), std::move(holes), kindPicker(GeomAbs_Cone)};
}

constexpr double kTorusR = 6.0, kTorusTube = 2.5;
Case torusCase(const char* what, std::vector<Hole> holes, double seam = 0.0) {
  return {what, BRepPrimAPI_MakeTorus(frameAt(seam), kTorusR, kTorusTube).Shape(), std::move(holes),
          kindPicker(GeomAbs_Torus)};
}
gp_Pnt tubeCentre(double angle) { return gp_Pnt(kTorusR * std::cos(angle), kTorusR * std::sin(angle), 0); }

TEST_F(PsRefitClosed, CylinderWall) {
  const Case cases[] = {
      cylinderCase("one hole", {radialHole(2.0, 5, 1.5)}),
      cylinderCase("two holes, one across the seam", {radialHole(2.0, 4, 1.5), radialHole(0.0, 6, 1.2)}),
      cylinderCase("holes beside the seam", {radialHole(0.3, 3, 1.0), radialHole(-0.35, 7, 1.3)}),
  };
  for (const Case& c : cases)
    for (int nurbs : {0, 1}) refitAndCheck(c, nurbs, 1e-4);
}

TEST_F(PsRefitClosed, ConeWall) {
  const Case cases[] = {
      coneCase("one hole", {radialHole(2.0, 5, 1.2)}),
      coneCase("two holes, one across the seam", {radialHole(4.0, 3, 1.5), radialHole(0.0, 6.5, 1.0)}),
  };
  for (const Case& c : cases)
    for (int nurbs : {0, 1}) refitAndCheck(c, nurbs, 1e-4);
}

TEST_F(PsRefitClosed, Torus) {
  const Case cases[] = {
      torusCase("one hole", {tiltedHole(tubeCentre(2.0), 0.0, 0.0, 1.0)}),
      torusCase("two holes, one across both seams",
                {tiltedHole(tubeCentre(2.5), 0.4, 2.5 + M_PI, 0.8), tiltedHole(tubeCentre(0.0), M_PI / 2, 0.0, 1.0)}),
  };
  for (const Case& c : cases)
    for (int nurbs : {0, 1}) refitAndCheck(c, nurbs, 1e-4);
}

constexpr double kSphereR = 5.0;
Case sphereCase(const char* what, std::vector<Hole> holes, double seam = 0.0) {
  return {what, BRepPrimAPI_MakeSphere(frameAt(seam), kSphereR).Shape(), std::move(holes), kindPicker(GeomAbs_Sphere)};
}
// A hole drilled from the centre out along the direction of longitude
// `lon` and latitude `lat`.
Hole sphereHole(double lon, double lat, double r) {
  return {gp::Origin(), gp_Dir(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)), r};
}

// Sphere faces: the whole sphere pierced beside the seam, across it, near
// a pole and through a pole, and patches of a sphere cut by a box.
TEST_F(PsRefitClosedSeeded, Sphere) {
  const TopoDS_Shape cutter = BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, -6), 7, 7, 12).Shape();
  const Case cases[] = {
      sphereCase("one hole", {sphereHole(2.0, 0.3, 1.5)}),
      sphereCase("one hole across the seam", {sphereHole(0.0, -0.2, 1.5)}),
      sphereCase("two holes, one across the seam, one near a pole",
                 {sphereHole(0.0, 0.1, 1.4), sphereHole(2.5, 1.2, 1.0)}),
      sphereCase("a hole through a pole", {sphereHole(1.0, -M_PI / 2, 1.2)}, 0.7),
      {"patch",
       BRepAlgoAPI_Cut(BRepPrimAPI_MakeSphere(frameAt(0.4), kSphereR).Shape(), cutter).Shape(),
       {sphereHole(3.5, 0.4, 1.0)},
       kindPicker(GeomAbs_Sphere)},
  };
  for (const Case& c : cases)
    for (int nurbs : {0, 1}) refitAndCheck(c, nurbs, 1e-4);
}

// Spheres turned so that the seam lies anywhere, with two holes at random
// places, over fixed seeds: an odd seed puts the first hole on the seam.
TEST_F(PsRefitClosedSeeded, SeededSphereHoles) {
  for (unsigned seed : {5u, 18u, 29u, 40u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double seam = 2 * M_PI * unit(gen);
    const double a1 = seed % 2 ? seam : 2 * M_PI * unit(gen), a2 = a1 + 1.5 + 3.0 * unit(gen);
    const double lat1 = -1.2 + 2.4 * unit(gen), lat2 = -1.2 + 2.4 * unit(gen);
    refitAndCheck(
        sphereCase("sphere", {sphereHole(a1, lat1, 0.8 + 0.8 * unit(gen)), sphereHole(a2, lat2, 0.8 + 0.8 * unit(gen))},
                   seam),
        static_cast<int>(seed % 2), 1e-4);
  }
}

// A slab under a bumpy B-spline surface of 4 x 3 spans, rational where
// `rational` is set, pierced upright by the holes (x, y, radius).
Case bsplineSlabCase(const char* what, const std::vector<std::array<double, 3>>& holes, bool rational) {
  return {what, psrefittest::bsplineSlab(rational), psrefittest::uprightHoles(holes),
          kindPicker(GeomAbs_BSplineSurface)};
}

TEST_F(PsRefitBSplineFace, OneHoleAndTwoRationalHoles) {
  const Case cases[] = {
      bsplineSlabCase("one hole", {{{5.0, 4.5, 1.5}}}, false),
      bsplineSlabCase("two holes, rational", {{{3.5, 3.0, 1.4}}, {{8.5, 6.5, 1.8}}}, true),
  };
  for (const Case& c : cases)
    for (int nurbs : {0, 1}) refitAndCheck(c, nurbs, 1e-4);
}

TEST_F(PsRefitBSplineSpans, TwoHolesAcrossSpanEdges) {
  const Case c = bsplineSlabCase("two holes across span edges", {{{2.4, 3.0, 1.0}}, {{8.4, 6.5, 1.3}}}, false);
  for (int nurbs : {0, 1}) refitAndCheck(c, nurbs, 1e-4);
}

// Bodies turned so that the seam lies anywhere, with two holes at random
// places, over fixed seeds: an odd seed puts the first hole on the seam and
// asks for the B-spline output.
TEST_F(PsRefitClosedSeeded, SeededHoles) {
  const unsigned seeds[] = {10u, 23u, 36u, 47u};
  for (int i = 0; i < 4; ++i) {
    const unsigned seed = seeds[i];
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double seam = 2 * M_PI * unit(gen);
    const double a1 = seed % 2 ? seam : 2 * M_PI * unit(gen), a2 = a1 + 1.5 + 3.0 * unit(gen);
    const double r1 = 0.7 + 0.6 * unit(gen), r2 = 0.7 + 0.6 * unit(gen);
    // The holes' places, drawn in the order the cases below take them.
    double h[8];
    for (double& x : h) x = unit(gen);
    const Case cases[] = {
        cylinderCase("cylinder", {radialHole(a1, 2.0 + 2.5 * h[0], r1), radialHole(a2, 5.5 + 2.5 * h[1], r2)}, seam),
        coneCase("cone", {radialHole(a1, 2.0 + 2.0 * h[2], r1), radialHole(a2, 5.5 + 2.0 * h[3], r2)}, seam),
        torusCase("torus",
                  {tiltedHole(tubeCentre(a1), 0.3 + 2.5 * h[4], a1 + M_PI * h[5], 0.6 * r1),
                   tiltedHole(tubeCentre(a2), 0.3 + 2.5 * h[6], a2 + M_PI * h[7], 0.6 * r2)},
                  seam),
    };
    refitAndCheck(cases[i % 3], static_cast<int>(seed % 2), 1e-4);
  }
}

}  // namespace
}  // namespace psrefitclosed_test
