// Helpers of the split tests that compare with the modelling library: a
// frame turned about z, a bicubic sheet of several spans in both forms, a
// face's area at a tight precision, the areas of the library's split of a
// face by an edge, and the area of one of our pieces.
#pragma once

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax3.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ixfixtures.h"
#include "ixocct.h"
#include "ixsplit.h"
#include "tests/geom/geomtestblobs.h"
#include "sgm/sgmsurface.h"
#include "tests/geom/trimarea.h"

namespace ixtest {

// The frame at the origin about z whose x direction lies at the angle.
inline gp_Ax3 turned(double angle) {
  return gp_Ax3(gp::Origin(), gp::DZ(), gp_Dir(std::cos(angle), std::sin(angle), 0));
}

// A bicubic B-spline sheet of 4 x 3 spans at uneven knots, the same in the
// blob (form 1001) and in the library.
struct Sheet {
  std::vector<int32_t> blob;
  Handle(Geom_BSplineSurface) occ;
};
inline Sheet bumpySheet() {
  constexpr int kU = 7, kV = 6;
  const std::vector<double> uk = {0, 0, 0, 0, 0.2, 0.45, 0.7, 1, 1, 1, 1}, vk = {0, 0, 0, 0, 0.3, 0.65, 1, 1, 1, 1};
  std::vector<int32_t> data = {kU, kV, 4, 4, 0};
  for (double x : uk) data.push_back(geomtest::word(x));
  for (double x : vk) data.push_back(geomtest::word(x));
  TColgp_Array2OfPnt poles(1, kU, 1, kV);
  for (int j = 0; j < kV; ++j)
    for (int i = 0; i < kU; ++i) {
      const gp_Pnt p(ixocct::fl(12.0 * i / (kU - 1) + 0.4 * std::sin(1.1 * j)), ixocct::fl(10.0 * j / (kV - 1)),
                     ixocct::fl(4.0 + 0.9 * std::sin(1.3 * i) * std::cos(0.9 * j) + 0.15 * i));
      data.insert(data.end(), {geomtest::word(p.X()), geomtest::word(p.Y()), geomtest::word(p.Z())});
      poles.SetValue(i + 1, j + 1, p);
    }
  TColStd_Array1OfReal uKnots(1, 5), vKnots(1, 4);
  TColStd_Array1OfInteger uMults(1, 5), vMults(1, 4);
  for (int i = 1; i <= 5; ++i) uKnots(i) = uk[static_cast<size_t>(i + 2)], uMults(i) = i == 1 || i == 5 ? 4 : 1;
  for (int i = 1; i <= 4; ++i) vKnots(i) = vk[static_cast<size_t>(i + 2)], vMults(i) = i == 1 || i == 4 ? 4 : 1;
  return {geomtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, data),
          new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 3, 3)};
}

inline double faceArea(const TopoDS_Shape& f) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(f, props, 1e-10);
  return props.Mass();
}

// The library's pieces of the face split by the edge, smallest first;
// none when the split fails.
inline std::vector<double> libraryPieces(const TopoDS_Face& face, const TopoDS_Edge& edge) {
  BRepAlgoAPI_Splitter splitter;
  TopTools_ListOfShape arguments, tools;
  arguments.Append(face);
  tools.Append(edge);
  splitter.SetArguments(arguments);
  splitter.SetTools(tools);
  splitter.Build();
  std::vector<double> areas;
  if (!splitter.IsDone()) return areas;
  for (TopExp_Explorer e(splitter.Shape(), TopAbs_FACE); e.More(); e.Next()) areas.push_back(faceArea(e.Current()));
  std::sort(areas.begin(), areas.end());
  return areas;
}

// The area of one of our pieces: a trimmed piece by Green's theorem over
// its loops on the cut surface (their gaps checked), any other over its own
// square.
inline double pieceArea(const int32_t* piece, const std::vector<int32_t>& surface) {
  if (piece[0] != SGM_SURFACE_FORM_TRIMMED) return trimarea::GreenArea(piece).whole();
  const TrimLoops loops = readTrimLoops(piece);
  for (double gap : loops.gaps) EXPECT_LT(gap, 1e-5);
  const int n = static_cast<int>(loops.segs.size() / 12);
  int total = 0;
  for (int c : loops.segCounts) total += c;
  return std::fabs(trimarea::GreenArea(surface.data()).segments(loops.segs.data(), std::min(n, total)));
}

}  // namespace ixtest
