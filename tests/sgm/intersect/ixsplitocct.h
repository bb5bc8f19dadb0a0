// Helpers of the split tests that compare with the modelling library: a
// frame turned about z, a bicubic sheet of several spans in both forms, a
// face's area at a tight precision, the areas of the library's split of a
// face by an edge, the area of one of our pieces, a cut along a straight
// line of the library's parameters, and the checks of a piece: its
// classifier against a winding count over its loops, and the samples where
// a four-sided piece folds.
#pragma once

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepLib.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt2d.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax3.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ixfixtures.h"
#include "ixocct.h"
#include "ixsplit.h"
#include "tests/geom/geomtestblobs.h"
#include "geom/eval/geocurvespline.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurftrim.h"
#include "tests/geom/trimarea.h"
#include "tests/sgm/ixrandgeom.h"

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
  for (int j = 0; j < kV; ++j)
    for (int i = 0; i < kU; ++i)
      data.insert(data.end(),
                  {geomtest::word(12.0 * i / (kU - 1) + 0.4 * std::sin(1.1 * j)), geomtest::word(10.0 * j / (kV - 1)),
                   geomtest::word(4.0 + 0.9 * std::sin(1.3 * i) * std::cos(0.9 * j) + 0.15 * i)});
  ixrand::Surface s;
  ixrand::build(s, data);
  return {s.blob, s.occ};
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
  if (piece[0] != SGM_SURFACE_FORM_TRIMMED) return ownArea(piece);
  const TrimLoops loops = readTrimLoops(piece);
  for (double gap : loops.gaps) EXPECT_LT(gap, 1e-5);
  const int n = static_cast<int>(loops.segs.size() / 12);
  int total = 0;
  for (int c : loops.segCounts) total += c;
  return std::fabs(trimarea::GreenArea(surface.data()).segments(loops.segs.data(), std::min(n, total)));
}

// The cut: the image of the straight line of the library's parameters from
// a to b, as a cubic of Bezier spans through its points with its tangents
// (the blob) and as the line on the library's surface (the edge).
struct Cut {
  std::vector<int32_t> curve;
  TopoDS_Edge edge;
};

inline Cut lineCut(const Handle(Geom_Surface) & surface, const gp_Pnt2d& a, const gp_Pnt2d& b) {
  constexpr int kSpans = 64;
  std::vector<gp_Pnt> pt(kSpans + 1);
  std::vector<gp_Vec> d(kSpans + 1);
  const gp_Vec2d step(a, b);
  for (int i = 0; i <= kSpans; ++i) {
    const double t = double(i) / kSpans;
    gp_Vec su, sv;
    surface->D1(a.X() + t * step.X(), a.Y() + t * step.Y(), pt[static_cast<size_t>(i)], su, sv);
    d[static_cast<size_t>(i)] = su * step.X() + sv * step.Y();
  }
  const double h = 1.0 / kSpans;
  std::vector<gp_Pnt> poles = {pt[0]};
  for (int i = 0; i < kSpans; ++i) {
    poles.push_back(pt[static_cast<size_t>(i)].Translated(d[static_cast<size_t>(i)] * (h / 3)));
    poles.push_back(pt[static_cast<size_t>(i + 1)].Translated(d[static_cast<size_t>(i + 1)] * (-h / 3)));
  }
  poles.push_back(pt[kSpans]);
  std::vector<int32_t> data = {static_cast<int32_t>(poles.size()), 4, 3, 0};
  std::vector<double> knots = {0, 0, 0, 0};
  for (int i = 1; i < kSpans; ++i) knots.insert(knots.end(), {double(i) / kSpans, double(i) / kSpans});
  knots.insert(knots.end(), {1, 1, 1, 1});
  for (double k : knots) data.push_back(word(k));
  for (const gp_Pnt& q : poles)
    for (double x : {q.X(), q.Y(), q.Z()}) data.push_back(word(x));
  Cut cut;
  cut.curve = geomtest::curveBlob(SGM_CURVE_FORM_NURBS, data);
  const Handle(Geom2d_Line) line = new Geom2d_Line(a, gp_Dir2d(step));
  TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(line, surface, 0.0, step.Magnitude()).Edge();
  BRepLib::BuildCurves3d(edge, 1e-10);
  cut.edge = edge;
  return cut;
}

// The loops of a trimmed piece, as polylines of its unit square.
inline std::vector<std::vector<gp_Pnt2d>> loopPolylines(const int32_t* piece) {
  const TrimLoops loops = readTrimLoops(piece);
  const int h = piece[5];
  float box[4];
  std::memcpy(box, piece + h + 1, sizeof box);
  std::vector<std::vector<gp_Pnt2d>> out;
  for (size_t k = 0; k < loops.segCounts.size(); ++k) {
    std::vector<gp_Pnt2d> poly;
    for (int s = 0; s < loops.segCounts[k]; ++s) {
      const float* g = &loops.segs[12 * static_cast<size_t>(loops.first[k] + s)];
      for (int i = 0; i < 12; ++i) {
        const double t = i / 12.0;
        const double u = trimarea::hermite(g[0], g[1], g[2], g[3], t), v = trimarea::hermite(g[4], g[5], g[6], g[7], t);
        poly.emplace_back((u - box[0]) / (box[1] - box[0]), (v - box[2]) / (box[3] - box[2]));
      }
    }
    out.push_back(poly);
  }
  return out;
}

// The edges of polylines, flattened to (x, y) pairs, that a row of points
// at height y meets: those that straddle it (the only ones a winding count
// at that height counts) and those whose box reaches within `margin` of it
// (the only ones such a point may lie within `margin` of).
struct RowEdges {
  std::vector<std::array<double, 4>> straddling, close;
};

inline RowEdges rowEdges(const std::vector<std::vector<double>>& loops, double y, double margin) {
  RowEdges r;
  for (const auto& l : loops) {
    const size_t n = l.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      const std::array<double, 4> e = {l[2 * i], l[2 * i + 1], l[2 * j], l[2 * j + 1]};
      if ((e[1] <= y) != (e[3] <= y)) r.straddling.push_back(e);
      if (y >= std::min(e[1], e[3]) - margin && y <= std::max(e[1], e[3]) + margin) r.close.push_back(e);
    }
  }
  return r;
}

// A winding count of the point (x, y) about the edges of its row, and
// whether it lies within `margin` of one of them.
inline int winding(const RowEdges& row, double x, double y, double margin, bool* near) {
  int w = 0;
  *near = false;
  const double m2 = margin * margin;
  for (const auto& [ax, ay, bx, by] : row.close) {
    if (x < std::min(ax, bx) - margin || x > std::max(ax, bx) + margin) continue;
    const double abx = bx - ax, aby = by - ay, aqx = x - ax, aqy = y - ay;
    const double ab2 = abx * abx + aby * aby;
    const double t = std::clamp(ab2 > 0 ? (aqx * abx + aqy * aby) / ab2 : 0.0, 0.0, 1.0);
    const double dx = aqx - t * abx, dy = aqy - t * aby;
    if (dx * dx + dy * dy <= m2) {
      *near = true;
      break;
    }
  }
  for (const auto& [ax, ay, bx, by] : row.straddling) {
    const double crossed = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    if (ay <= y) {
      if (crossed > 0) ++w;
    } else if (crossed < 0) {
      --w;
    }
  }
  return w;
}

// A trimmed piece's classifier against its loops over a 120 x 120 grid of
// its square, at points farther than `margin` from a loop: the number that
// disagree.
inline int classifierDisagreements(const int32_t* piece, double margin) {
  std::vector<std::vector<double>> loops;
  for (const auto& l : loopPolylines(piece)) {
    loops.emplace_back();
    for (const gp_Pnt2d& q : l) loops.back().insert(loops.back().end(), {q.X(), q.Y()});
  }
  int bad = 0;
  constexpr int kGrid = 120;
  for (int j = 0; j < kGrid; ++j) {
    double v = (j + 0.5) / kGrid;
    const RowEdges row = rowEdges(loops, v, margin);
    for (int i = 0; i < kGrid; ++i) {
      double u = (i + 0.5) / kGrid;
      bool near = false;
      const bool in = winding(row, u, v, margin, &near) != 0;
      if (near) continue;
      int code = 1;
      IN_OUT_ON_DBL(piece, &u, &v, &code);
      if ((code == 0) != in) ++bad;
    }
  }
  return bad;
}

// A four-sided piece folds where its normal turns against the surface's:
// the number of samples of a 40 x 40 grid where it does, against the
// normal at the sample's foot on the library's surface, whose parameters
// U0 + s dU, V0 + t dV map the piece's base's unit square.
inline int foldedSamples(const int32_t* piece, const Handle(Geom_Surface) & surface, double U0, double dU, double V0,
                         double dV) {
  GeomAPI_ProjectPointOnSurf foot;
  foot.Init(surface, U0 - 0.5 * std::fabs(dU), U0 + 1.5 * std::fabs(dU), V0 - 0.5 * std::fabs(dV),
            V0 + 1.5 * std::fabs(dV));
  int positive = 0, negative = 0;
  constexpr int kGrid = 40;
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j) {
      double r[21] = {};
      int st = -1;
      SrfevlDbl(piece, (i + 0.5) / kGrid, (j + 0.5) / kGrid, 1, r, &st);
      if (st != 0) continue;
      const gp_Vec n = gp_Vec(r[6], r[7], r[8]).Crossed(gp_Vec(r[9], r[10], r[11]));
      foot.Perform(gp_Pnt(r[0], r[1], r[2]));
      if (!foot.IsDone() || foot.NbPoints() < 1) continue;
      double fu = 0, fv = 0;
      foot.LowerDistanceParameters(fu, fv);
      gp_Pnt q;
      gp_Vec su, sv;
      surface->D1(fu, fv, q, su, sv);
      const double s = n.Dot(su.Crossed(sv)) * dU * dV;
      (s >= 0 ? positive : negative)++;
    }
  return std::min(positive, negative);
}

}  // namespace ixtest
