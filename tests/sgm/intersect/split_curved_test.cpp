// Split pieces of curved faces against the modelling library's split of the
// same face by the same curve (BRepAlgoAPI_Splitter, then the areas of its
// faces at a tight precision): a sphere patch cut along a latitude, a
// meridian and a tilted circle, and a B-spline face of several spans cut
// across them along an iso-u, an iso-v and a tilted plane section. Each
// piece's area (by Green's theorem over its loops on the cut surface, or
// over the whole square of a four-sided piece) matches the library's piece
// of the same rank, and the two pieces' areas sum to the face's: they do
// not overlap.
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_IntSS.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <cmath>
#include <vector>

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurvespline.h"
#include "ixfixtures.h"
#include "ixocct.h"
#include "ixsplit.h"
#include "ixsplitocct.h"
#include "sgm/intersect/surfacesplit.h"
#include "sgm/sgmsurface.h"
#include "tests/geom/trimarea.h"

namespace splitcurved_test {
namespace {

class SplitCurvedBesideLibrary : public ixtest::NearestHookTest {};

using ixtest::faceArea;
using ixtest::libraryPieces;
using ixtest::pieceArea;

std::vector<double> ourPieces(const std::vector<int32_t>& surface, const std::vector<int32_t>& curve, float tol) {
  std::vector<int32_t> out(SplitSurfaceOutWords(surface.data()), 0);
  int status = -1;
  SPLIT_SURFACE_BY_CURVE(surface.data(), curve.data(), &tol, out.data(), &status);
  EXPECT_EQ(status, 0);
  if (status != 0) return {};
  std::vector<double> areas = {pieceArea(out.data(), surface), pieceArea(out.data() + out[1], surface)};

  std::sort(areas.begin(), areas.end());
  return areas;
}

// An arc of radius r about the centre in the plane of the unit vectors x
// and y, angles a0 to a1.
std::vector<int32_t> arcBlob(const gp_Pnt& c, const gp_Dir& x, const gp_Dir& y, double r, double a0, double a1) {
  const gp_Dir z = x.Crossed(y);
  const double place[12] = {x.X(), y.X(), z.X(), c.X(), x.Y(), y.Y(), z.Y(), c.Y(), x.Z(), y.Z(), z.Z(), c.Z()};
  return geomtest::curveBlob(SGM_CURVE_FORM_ARC,
                             {geomtest::word(0.0), geomtest::word(0.0), geomtest::word(0.0), geomtest::word(r),
                              geomtest::word(a0), geomtest::word(a1)},
                             0.0, 1.0, 0, place);
}

struct Cut {
  const char* what;
  std::vector<int32_t> curve;
  TopoDS_Edge edge;
};

// A circle (centre, axes x and y, radius r) as both curves over the angles
// where it lies on the sphere patch: from where it enters the patch to
// where it leaves it.
Cut circleCut(const char* what, const gp_Pnt& c, const gp_Dir& x, const gp_Dir& y, double r, double u0, double u1,
              double v0, double v1) {
  auto insideAt = [&](double a) {
    const gp_Pnt p = c.Translated(gp_Vec(x) * (r * std::cos(a)) + gp_Vec(y) * (r * std::sin(a)));
    const double u = std::atan2(p.Y(), p.X()), v = std::asin(std::clamp(p.Z() / p.Distance(gp::Origin()), -1.0, 1.0));
    return u > u0 && u < u1 && v > v0 && v < v1;
  };
  constexpr int kN = 3600;
  double from = 0.0;  // an angle off the patch
  for (int i = 0; i < kN && insideAt(from); ++i) from = 2 * M_PI * i / kN;
  int first = -1, last = -1;
  for (int i = 0; i < kN; ++i)
    if (insideAt(from + 2 * M_PI * i / kN)) {
      if (first < 0) first = i;
      last = i;
    }
  EXPECT_GT(first, 0) << what;
  for (int i = first; i <= last; ++i) EXPECT_TRUE(insideAt(from + 2 * M_PI * i / kN)) << what << ": one crossing";
  auto edgeOf = [&](double a, double b) {  // bisection to the boundary between a (inside) and b
    for (int i = 0; i < 80; ++i) {
      const double m = 0.5 * (a + b);
      (insideAt(m) ? a : b) = m;
    }
    return 0.5 * (a + b);
  };
  const double a0 = edgeOf(from + 2 * M_PI * first / kN, from + 2 * M_PI * (first - 1) / kN);
  const double a1 = edgeOf(from + 2 * M_PI * last / kN, from + 2 * M_PI * (last + 1) / kN);
  return {what, arcBlob(c, x, y, r, a0, a1), BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(c, x.Crossed(y), x), r), a0, a1)};
}

void expectSamePieces(const std::vector<double>& ours, const std::vector<double>& library, double whole,
                      const char* what, double relative) {
  ASSERT_EQ(ours.size(), 2u) << what;
  ASSERT_EQ(library.size(), 2u) << what;
  for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(ours[k] / library[k], 1.0, relative) << what << " piece " << k;
  EXPECT_NEAR((ours[0] + ours[1]) / whole, 1.0, relative) << what << ": the pieces overlap or leave a gap";
}

TEST_F(SplitCurvedBesideLibrary, SpherePatch) {
  constexpr double R = 2.0, u0 = 0.3, u1 = 1.8, v0 = -0.6, v1 = 0.9;
  const std::vector<int32_t> sphere = ixtest::surface(SGM_SURFACE_FORM_SPHERE, u0, u1, v0, v1, {R});
  const TopoDS_Face face =
      BRepBuilderAPI_MakeFace(new Geom_SphericalSurface(gp_Ax3(gp::XOY()), R), u0, u1, v0, v1, 1e-7);
  const double whole = faceArea(face);
  EXPECT_NEAR(trimarea::GreenArea(sphere.data()).whole() / whole, 1.0, 1e-7);
  const double lat = 0.2, lon = 1.1;
  const gp_Dir tilt(0.3, -0.5, 1.0);
  const double d = 0.8;  // the tilted plane's distance from the centre
  const Cut cuts[] = {
      circleCut("latitude", gp_Pnt(0, 0, R * std::sin(lat)), gp::DX(), gp::DY(), R * std::cos(lat), u0, u1, v0, v1),
      circleCut("meridian", gp::Origin(), gp_Dir(std::cos(lon), std::sin(lon), 0), gp::DZ(), R, u0, u1, v0, v1),
      circleCut("tilted circle", gp::Origin().Translated(gp_Vec(tilt) * d), gp_Dir(gp_Vec(tilt).Crossed(gp::DX())),
                gp_Dir(gp_Vec(tilt).Crossed(gp_Vec(tilt).Crossed(gp::DX()))), std::sqrt(R * R - d * d), u0, u1, v0, v1),
  };
  for (const Cut& c : cuts) {
    const std::vector<double> ours = ourPieces(sphere, c.curve, 1e-5f);
    const std::vector<double> lib = libraryPieces(face, c.edge);
    expectSamePieces(ours, lib, whole, c.what, 1e-6);
  }
}

// The library's B-spline curve as a rational B-spline blob (form 102) over
// [0, 1].
std::vector<int32_t> nurbsCurveBlob(const Handle(Geom_BSplineCurve) & c) {
  const int n = c->NbPoles(), k = c->Degree() + 1;
  const bool rational = c->IsRational();
  std::vector<int32_t> d = {n, k, 3, rational ? 1 : 0};
  TColStd_Array1OfReal flat(1, n + k);
  c->KnotSequence(flat);
  const double a = flat(flat.Lower()), b = flat(flat.Upper());
  for (int i = flat.Lower(); i <= flat.Upper(); ++i) d.push_back(geomtest::word((flat(i) - a) / (b - a)));
  if (rational)
    for (int i = 1; i <= n; ++i) d.push_back(geomtest::word(c->Weight(i)));
  for (int i = 1; i <= n; ++i)
    for (double x : {c->Pole(i).X(), c->Pole(i).Y(), c->Pole(i).Z()}) d.push_back(geomtest::word(x));
  return geomtest::curveBlob(SGM_CURVE_FORM_NURBS, d);
}

Cut curveCut(const char* what, const Handle(Geom_Curve) & curve) {
  Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(curve);
  EXPECT_FALSE(b.IsNull()) << what;
  if (b.IsNull()) return {what, {}, {}};
  return {what, nurbsCurveBlob(b), BRepBuilderAPI_MakeEdge(b)};
}

using ixtest::bumpySheet;
using ixtest::Sheet;

TEST_F(SplitCurvedBesideLibrary, BSplineFaceAcrossSpans) {
  const Sheet sheet = bumpySheet();
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(sheet.occ, 1e-7).Face();
  const double whole = faceArea(face);
  EXPECT_NEAR(trimarea::GreenArea(sheet.blob.data()).whole() / whole, 1.0, 1e-7);
  // A plane through the sheet's middle, tilted across both directions.
  GeomAPI_IntSS section(sheet.occ, new Geom_Plane(gp_Pnt(6, 5, 4.5), gp_Dir(0.8, -0.55, 0.25)), 1e-9);
  ASSERT_TRUE(section.IsDone());
  ASSERT_EQ(section.NbLines(), 1);
  const Cut cuts[] = {
      curveCut("iso-u across the v spans", sheet.occ->UIso(0.37)),
      curveCut("iso-v across the u spans", sheet.occ->VIso(0.58)),
      curveCut("tilted plane section", section.Line(1)),
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.what);
    const std::vector<double> ours = ourPieces(sheet.blob, c.curve, 1e-5f);
    expectSamePieces(ours, libraryPieces(face, c.edge), whole, c.what, 1e-6);
  }
}

// Sections of the sheet by planes at random through its middle, over fixed
// seeds: the pieces never overlap, and each matches the library's to the
// rounding of its 32-bit segment data.
TEST_F(SplitCurvedBesideLibrary, SeededPlaneSections) {
  const Sheet sheet = bumpySheet();
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(sheet.occ, 1e-7).Face();
  const double whole = faceArea(face);
  for (unsigned seed : {5u, 17u, 29u}) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int done = 0;
    for (int i = 0; i < 12 && done < 4; ++i) {
      const gp_Dir n{unit(gen), unit(gen), 0.6 * unit(gen)};
      GeomAPI_IntSS section(sheet.occ, new Geom_Plane(gp_Pnt{6 + 3 * unit(gen), 5 + 3 * unit(gen), 4.5}, n), 1e-9);
      if (!section.IsDone() || section.NbLines() != 1) continue;
      ++done;
      const Cut c = curveCut("plane section", section.Line(1));
      SCOPED_TRACE(testing::Message() << "seed " << seed << " plane " << i);
      expectSamePieces(ourPieces(sheet.blob, c.curve, 1e-5f), libraryPieces(face, c.edge), whole, c.what, 2e-6);
    }
    EXPECT_EQ(done, 4);
  }
}

}  // namespace
}  // namespace splitcurved_test
