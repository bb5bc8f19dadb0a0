// Split pieces against the modelling library's split of the same face by
// the same curve: a plane square cut by straight lines from side to side,
// by a half circle standing on a side and by a closed circle inside it,
// and a cylinder cut round by circles about its axis. Each piece's area
// (by its loops in the parameter plane, which map the plane and the
// cylinder's area uniformly) agrees with the library's piece of the same
// size to 1e-6 relative where the cut is straight in the parameter plane.
// A circle across the plane's square is fitted by cubic pieces within the
// split's tolerance; its pieces agree to 1e-4 relative, the area between
// the circle and its fit.
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "ixfixtures.h"
#include "geom/eval/evalrefhooks.h"
#include "ixsplit.h"
#include "sgm/intersect/surfacesplit.h"
#include "sgm/sgmsurface.h"

namespace {

class SplitBesideLibrary : public ixtest::NearestHookTest {};

// Areas of the library's faces after splitting the face by the edge,
// smallest first.
std::vector<double> libraryPieces(const TopoDS_Face& face, const TopoDS_Edge& edge) {
  BRepAlgoAPI_Splitter splitter;
  TopTools_ListOfShape arguments, tools;
  arguments.Append(face);
  tools.Append(edge);
  splitter.SetArguments(arguments);
  splitter.SetTools(tools);
  splitter.Build();
  std::vector<double> areas;
  if (!splitter.IsDone()) return areas;
  for (TopExp_Explorer e(splitter.Shape(), TopAbs_FACE); e.More(); e.Next()) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(TopoDS::Face(e.Current()), props);
    areas.push_back(props.Mass());
  }
  std::sort(areas.begin(), areas.end());
  return areas;
}

// Area of one of our pieces: the surface's own area times the unit
// parameter area its loops enclose (an untrimmed face is the whole of its
// own surface).
double pieceArea(const int32_t* at, double perUnit) {
  if (at[0] != SGM_SURFACE_FORM_TRIMMED) return SgmBlobSurfaceArea(at);
  const ixtest::TrimLoops loops = ixtest::readTrimLoops(at);
  for (double gap : loops.gaps) EXPECT_LT(gap, 1e-4);
  return perUnit * std::accumulate(loops.areas.begin(), loops.areas.end(), 0.0);
}

std::vector<double> ourPieces(const std::vector<int32_t>& surface, const std::vector<int32_t>& curve, double perUnit,
                              float tol = 0.005f) {
  std::vector<int32_t> out(SplitSurfaceOutWords(surface.data()), 0);
  int status = -1;
  SPLIT_SURFACE_BY_CURVE(surface.data(), curve.data(), &tol, out.data(), &status);
  EXPECT_EQ(status, 0);
  if (status != 0) return {};
  std::vector<double> areas = {pieceArea(out.data(), perUnit), pieceArea(out.data() + out[1], perUnit)};
  std::sort(areas.begin(), areas.end());
  return areas;
}

std::vector<int32_t> arcIn(double cx, double cy, double r, double a0, double a1) {
  const double place[12] = {1, 0, 0, cx, 0, 1, 0, cy, 0, 0, 1, 0};
  return geomtest::curveBlob(SGM_CURVE_FORM_ARC,
                             {geomtest::word(0.0), geomtest::word(0.0), geomtest::word(0.0), geomtest::word(r),
                              geomtest::word(a0), geomtest::word(a1)},
                             0.0, 1.0, 0, place);
}

void expectSamePieces(const std::vector<double>& ours, const std::vector<double>& library, const char* what,
                      double relative = 1e-6) {
  ASSERT_EQ(ours.size(), 2u) << what;
  ASSERT_EQ(library.size(), 2u) << what;
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(ours[k], library[k], relative * library[k]) << what << " piece " << k;
  }
}

}  // namespace

TEST_F(SplitBesideLibrary, PlaneSquareCutByLinesAndCircles) {
  const std::vector<int32_t> plane = ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, 4, 0, 4);
  struct Case {
    const char* what;
    std::vector<int32_t> curve;
    TopoDS_Edge edge;
    double relative;
  };
  const Case cases[] = {
      {"side 1 to side 3", ixtest::line(0, 1.5, 0, 4, 1.5, 0),
       BRepBuilderAPI_MakeEdge(gp_Pnt(0, 1.5, 0), gp_Pnt(4, 1.5, 0)), 1e-6},
      {"side 4 to side 2, slanted", ixtest::line(1, 0, 0, 3, 4, 0),
       BRepBuilderAPI_MakeEdge(gp_Pnt(1, 0, 0), gp_Pnt(3, 4, 0)), 1e-6},
      {"corner to corner", ixtest::line(0, 0, 0, 4, 4, 0), BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(4, 4, 0)),
       1e-6},
      {"half circle on side 4", arcIn(2, 0, 1, 0, M_PI),
       BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(2, 0, 0), gp::DZ(), gp::DX()), 1.0), 0, M_PI), 1e-4},
      {"circle inside", arcIn(2.5, 1.5, 1.3, 0, 2 * M_PI),
       BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(2.5, 1.5, 0), gp::DZ(), gp::DX()), 1.3)), 1e-4},
  };
  for (const Case& c : cases)
    expectSamePieces(ourPieces(plane, c.curve, 16.0), libraryPieces(face, c.edge), c.what, c.relative);
}

TEST_F(SplitBesideLibrary, CylinderCutRoundByCircles) {
  std::vector<int32_t> cyl = ixtest::surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 2, {1.0});
  cyl[22] = 1;
  const TopoDS_Face face =
      BRepBuilderAPI_MakeFace(new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), 1.0), 0, 2 * M_PI, 0, 2, 1e-7);
  for (double z : {0.7, 1.3}) {
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, z), gp::DZ(), gp::DX()), 1.0));
    expectSamePieces(ourPieces(cyl, geomtest::arcAboutZBlob(z, 1.0, 0, 2 * M_PI), 4 * M_PI), libraryPieces(face, edge),
                     "circle round the cylinder");
  }
}

// The curve's image in the parameter plane is fitted within the geometry
// tolerance preference: its sampling tolerance is 0.03 of it but never
// below 1e-5, and its parameter tolerance never below 1e-6 of the square
// (4e-6 in length here). With the preference and the split's tolerance at
// 1e-4 the fit is at those floors, and the pieces of a plane cut by half
// circles and by a circle inside it agree with the library's to 5e-6
// relative, twenty times closer than at the default preference.
TEST_F(SplitBesideLibrary, CurvedCutsAtATightGeometryTolerance) {
  const GeomEvalRefHooks saved = GeomEvalGetRefHooks();
  GeomEvalRefHooks refs = saved;
  refs.geoTolerance = [](float* t) {
    *t = 1e-4f;
    return 0;
  };
  GeomEvalSetRefHooks(refs);
  const std::vector<int32_t> plane = ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, 4, 0, 4);
  struct Case {
    const char* what;
    std::vector<int32_t> curve;
    TopoDS_Edge edge;
  };
  const Case cases[] = {
      {"half circle on side 4", arcIn(2, 0, 1, 0, M_PI),
       BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(2, 0, 0), gp::DZ(), gp::DX()), 1.0), 0, M_PI)},
      {"half circle on side 1", arcIn(0, 2.2, 1.7, -M_PI / 2, M_PI / 2),
       BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 2.2, 0), gp::DZ(), gp::DX()), 1.7), -M_PI / 2, M_PI / 2)},
      {"circle inside", arcIn(2.5, 1.5, 1.3, 0, 2 * M_PI),
       BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(2.5, 1.5, 0), gp::DZ(), gp::DX()), 1.3))},
  };
  for (const Case& c : cases)
    expectSamePieces(ourPieces(plane, c.curve, 16.0, 1e-4f), libraryPieces(face, c.edge), c.what, 5e-6);
  GeomEvalSetRefHooks(saved);
}
