// Cuts that run past the face: patches of a sphere, a torus, a cylinder, a
// cone and a B-spline sheet cut along curves whose ends lie outside the
// patch (the image of a straight line of the surface's parameters carried
// on past the patch's sides), and the same cuts ending on the sides. Each
// piece is compared with the modelling library's split of the same face by
// the same curve (BRepAlgoAPI_Splitter, then BRepGProp at a tight
// precision); the pieces sum to the face, a four-sided piece never folds
// (its normal keeps the surface's side at every sample) and a trimmed
// piece's classifier agrees with a winding count over its loops at every
// grid point away from them. Seeded over several seeds.
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurvespline.h"
#include "geom/eval/geosurface.h"
#include "ixfixtures.h"
#include "ixocct.h"
#include "ixsplit.h"
#include "ixsplitocct.h"
#include "sgm/intersect/facesplit.h"
#include "sgm/intersect/surfacesplit.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurftrim.h"
#include "tests/geom/trimarea.h"

namespace splitpast_test {
namespace {

class SplitPastTheFace : public ixtest::NearestHookTest {};

using ixtest::faceArea;
using ixtest::libraryPieces;
using ixtest::pieceArea;
using ixtest::turned;

// A patch as our blob and as the library's surface, with the linear map of
// the blob's unit parameters onto the library's, and the box of the
// library's parameters a cut may run through (the surface beyond the
// patch).
struct Patch {
  std::string what;
  std::vector<int32_t> blob;
  Handle(Geom_Surface) occ;
  double U0, dU, V0, dV;
  double lo[2] = {-1e9, -1e9}, hi[2] = {1e9, 1e9};  // the library's parameters a cut may reach
  gp_Pnt2d occUv(double s, double t) const { return gp_Pnt2d(U0 + s * dU, V0 + t * dV); }
};

Patch spherePatch(double turn, double u0, double u1, double v0, double v1) {
  const std::vector<double> m = ixocct::frameRows(turned(turn));
  Patch p{"sphere",
          ixtest::surface(SGM_SURFACE_FORM_SPHERE, u0, u1, v0, v1, {2.0}, m.data()),
          new Geom_SphericalSurface(turned(turn), 2.0),
          u0,
          u1 - u0,
          v0,
          v1 - v0};
  p.lo[1] = -1.45, p.hi[1] = 1.45;
  return p;
}

Patch torusPatch(double turn, double u0, double u1, double v0, double v1) {
  const std::vector<double> m = ixocct::frameRows(turned(turn));
  return {"torus",
          ixtest::surface(SGM_SURFACE_FORM_TORUS, 0, 1, 0, 1, {4.0, 1.5, u0, u1, v0, v1}, m.data()),
          new Geom_ToroidalSurface(turned(turn), 4.0, 1.5),
          u0,
          u1 - u0,
          v0,
          v1 - v0};
}

Patch cylinderPatch(double turn, double u0, double u1, double h0, double h1) {
  const ixocct::Surface s = ixocct::cylinder(3.0, turned(turn), u0, u1, h0, h1, false);
  return {"cylinder", s.blob, new Geom_CylindricalSurface(turned(turn), 3.0), u0, u1 - u0, h0, h1 - h0};
}

Patch conePatch(double turn, double u0, double u1, double h0, double h1) {
  constexpr double k = 0.5;
  const std::vector<double> m = ixocct::frameRows(turned(turn));
  const double angle = std::atan(ixocct::fl(k)), c = std::cos(angle);
  Patch p{"cone",
          ixtest::surface(SGM_SURFACE_FORM_CONE, u0, u1, h0, h1, {k}, m.data()),
          new Geom_ConicalSurface(turned(turn), angle, 0.0),
          u0,
          u1 - u0,
          h0 / c,
          (h1 - h0) / c};
  p.lo[1] = 0.2 / c;  // clear of the apex
  return p;
}

// The bicubic sheet of 4 x 3 spans, the patch [s0, s1] x [t0, t1] of it.
Patch sheetPatch(double s0, double s1, double t0, double t1) {
  const ixtest::Sheet sheet = ixtest::bumpySheet();
  std::vector<int32_t> blob = sheet.blob;
  blob[18] = geomtest::word(s0), blob[19] = geomtest::word(s1), blob[20] = geomtest::word(t0),
  blob[21] = geomtest::word(t1);
  Patch p{"B-spline",
          blob,
          Handle(Geom_Surface)(sheet.occ),
          ixocct::fl(s0),
          ixocct::fl(s1) - ixocct::fl(s0),
          ixocct::fl(t0),
          ixocct::fl(t1) - ixocct::fl(t0)};
  p.lo[0] = p.lo[1] = 0.0, p.hi[0] = p.hi[1] = 1.0;
  return p;
}

TopoDS_Face occFace(const Patch& p) {
  const gp_Pnt2d a = p.occUv(0, 0), b = p.occUv(1, 1);
  return BRepBuilderAPI_MakeFace(p.occ, a.X(), b.X(), a.Y(), b.Y(), 1e-7).Face();
}

// The cut: the image of the straight line of the library's parameters from
// a to b, as a cubic of Bezier spans through its points with its tangents
// (the blob) and as the line on the library's surface (the edge).
struct Cut {
  std::vector<int32_t> curve;
  TopoDS_Edge edge;
};

Cut lineCut(const Patch& p, const gp_Pnt2d& a, const gp_Pnt2d& b) {
  constexpr int kSpans = 64;
  std::vector<gp_Pnt> pt(kSpans + 1);
  std::vector<gp_Vec> d(kSpans + 1);
  const gp_Vec2d step(a, b);
  for (int i = 0; i <= kSpans; ++i) {
    const double t = double(i) / kSpans;
    gp_Vec su, sv;
    p.occ->D1(a.X() + t * step.X(), a.Y() + t * step.Y(), pt[static_cast<size_t>(i)], su, sv);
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
  for (double k : knots) data.push_back(ixtest::word(k));
  for (const gp_Pnt& q : poles)
    for (double x : {q.X(), q.Y(), q.Z()}) data.push_back(ixtest::word(x));
  Cut cut;
  cut.curve = geomtest::curveBlob(SGM_CURVE_FORM_NURBS, data);
  const Handle(Geom2d_Line) line = new Geom2d_Line(a, gp_Dir2d(step));
  TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(line, p.occ, 0.0, step.Magnitude()).Edge();
  BRepLib::BuildCurves3d(edge, 1e-10);
  cut.edge = edge;
  return cut;
}

// The loops of a trimmed piece, as polylines of its unit square.
std::vector<std::vector<gp_Pnt2d>> loopPolylines(const int32_t* piece) {
  const ixtest::TrimLoops loops = ixtest::readTrimLoops(piece);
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

// A winding count of the point (x, y) about the polylines, flattened to
// (x, y) pairs, and whether it lies within `margin` of them.
int winding(const std::vector<std::vector<double>>& loops, double x, double y, double margin, bool* near) {
  int w = 0;
  *near = false;
  const double m2 = margin * margin;
  for (const auto& l : loops) {
    const size_t n = l.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      const double ax = l[2 * i], ay = l[2 * i + 1], bx = l[2 * j], by = l[2 * j + 1];
      const double abx = bx - ax, aby = by - ay, aqx = x - ax, aqy = y - ay;
      if (!*near && x >= std::min(ax, bx) - margin && x <= std::max(ax, bx) + margin &&
          y >= std::min(ay, by) - margin && y <= std::max(ay, by) + margin) {
        const double ab2 = abx * abx + aby * aby;
        const double t = std::clamp(ab2 > 0 ? (aqx * abx + aqy * aby) / ab2 : 0.0, 0.0, 1.0);
        const double dx = aqx - t * abx, dy = aqy - t * aby;
        *near = dx * dx + dy * dy <= m2;
      }
      const double crossed = abx * aqy - aby * aqx;
      if (ay <= y) {
        if (by > y && crossed > 0) ++w;
      } else if (by <= y && crossed < 0) {
        --w;
      }
    }
  }
  return w;
}

// A trimmed piece's classifier against its loops over a 120 x 120 grid of
// its square, at points farther than `margin` from a loop: the number that
// disagree.
int classifierDisagreements(const int32_t* piece, double margin) {
  std::vector<std::vector<double>> loops;
  for (const auto& l : loopPolylines(piece)) {
    loops.emplace_back();
    for (const gp_Pnt2d& q : l) loops.back().insert(loops.back().end(), {q.X(), q.Y()});
  }
  int bad = 0;
  constexpr int kGrid = 120;
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j) {
      double u = (i + 0.5) / kGrid, v = (j + 0.5) / kGrid;
      bool near = false;
      const bool in = winding(loops, u, v, margin, &near) != 0;
      if (near) continue;
      int code = 1;
      IN_OUT_ON_DBL(piece, &u, &v, &code);
      if ((code == 0) != in) ++bad;
    }
  return bad;
}

// A four-sided piece folds where its normal turns against the surface's:
// the number of samples of a 40 x 40 grid where it does, against the
// surface's normal at the sample's foot.
int foldedSamples(const int32_t* piece, const Patch& p) {
  GeomAPI_ProjectPointOnSurf foot;
  foot.Init(p.occ, p.U0 - 0.5 * std::fabs(p.dU), p.U0 + 1.5 * std::fabs(p.dU), p.V0 - 0.5 * std::fabs(p.dV),
            p.V0 + 1.5 * std::fabs(p.dV));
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
      p.occ->D1(fu, fv, q, su, sv);
      const double s = n.Dot(su.Crossed(sv)) * p.dU * p.dV;
      (s >= 0 ? positive : negative)++;
    }
  return std::min(positive, negative);
}

// Splits the patch along the cut from a to b (the library's parameters)
// and checks the pieces.
// The split is the surface split of the patch, or, with `asFace`, the face
// split of the patch trimmed by its own square.
void splitAndCheck(const Patch& p, const gp_Pnt2d& a, const gp_Pnt2d& b, const TopoDS_Face& face, double whole,
                   float tol = 1e-5f, bool asFace = false) {
  const Cut cut = lineCut(p, a, b);
  const std::vector<double> theirs = libraryPieces(face, cut.edge);
  ASSERT_EQ(theirs.size(), 2u);
  std::vector<int32_t> out;
  int status = -1;
  if (asFace) {
    std::vector<int32_t> trimmed = ixtest::trimmed(p.blob, {{0, 1, 0, 1}}), curve = cut.curve;
    out.assign(static_cast<size_t>(SplitFaceOutWords(trimmed.data())), 0);
    SPLIT_FACE_BY_CURVE(trimmed.data(), curve.data(), &tol, out.data(), &status);
  } else {
    out.assign(static_cast<size_t>(SplitSurfaceOutWords(p.blob.data())), 0);
    SPLIT_SURFACE_BY_CURVE(p.blob.data(), cut.curve.data(), &tol, out.data(), &status);
  }
  ASSERT_EQ(status, 0);
  const int32_t* pieces[2] = {out.data(), out.data() + out[1]};
  std::vector<double> ours;
  for (const int32_t* q : pieces) {
    ours.push_back(pieceArea(q, p.blob));
    if (q[0] == SGM_SURFACE_FORM_TRIMMED)
      EXPECT_EQ(classifierDisagreements(q, 1e-3), 0) << "the classifier and the loops disagree";
    else
      EXPECT_EQ(foldedSamples(q, p), 0) << "a four-sided piece folds";
  }
  std::sort(ours.begin(), ours.end());
  for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(ours[k] / theirs[k], 1.0, 1e-6) << "piece " << k;
  EXPECT_NEAR((ours[0] + ours[1]) / whole, 1.0, 1e-6) << "the pieces overlap or leave a gap";
}

// Where the line from c along d leaves the unit square, forwards (the
// smallest positive step to a side).
double exitStep(const gp_Pnt2d& c, const gp_Vec2d& d) {
  double t = 1e300;
  for (int k = 0; k < 2; ++k) {
    const double x = k == 0 ? c.X() : c.Y(), dx = k == 0 ? d.X() : d.Y();
    if (dx > 0) t = std::min(t, (1 - x) / dx);
    if (dx < 0) t = std::min(t, -x / dx);
  }
  return t;
}

// Random lines through the patch, from a point of its middle in a random
// direction, carried past both sides by `past` of the library's parameter
// units (or ending on them where past is 0), kept inside the box the
// surface allows.
void seededCuts(const Patch& p, unsigned seed, double past, bool asFace = false) {
  SCOPED_TRACE(p.what);
  // The map onto the library's parameters, checked at a few points.
  for (double s : {0.1, 0.55, 0.9})
    for (double t : {0.2, 0.7}) {
      double r[21] = {};
      int st = -1;
      SrfevlDbl(p.blob.data(), s, t, 0, r, &st);
      ASSERT_EQ(st, 0);
      const gp_Pnt2d q = p.occUv(s, t);
      ASSERT_LT(p.occ->Value(q.X(), q.Y()).Distance(gp_Pnt(r[0], r[1], r[2])), 1e-5) << s << " " << t;
    }
  const TopoDS_Face face = occFace(p);
  const double whole = faceArea(face);
  ASSERT_NEAR(trimarea::GreenArea(p.blob.data()).whole() / whole, 1.0, 1e-7);
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int done = 0;
  for (int i = 0; i < 6 && done < 3; ++i) {
    SCOPED_TRACE(i);
    const gp_Pnt2d c(0.3 + 0.4 * unit(gen), 0.3 + 0.4 * unit(gen));
    const double angle = 2 * M_PI * unit(gen);
    // The direction in the library's parameters, turned into the unit square.
    const gp_Vec2d dir(std::cos(angle) / std::fabs(p.dU), std::sin(angle) / std::fabs(p.dV));
    const double f = exitStep(c, dir), g = exitStep(c, -dir);
    const double lf = f + past * (0.5 + unit(gen)) / dir.Magnitude();
    const double lg = g + past * (0.5 + unit(gen)) / dir.Magnitude();
    gp_Pnt2d a = p.occUv(c.X() - lg * dir.X(), c.Y() - lg * dir.Y());
    gp_Pnt2d b = p.occUv(c.X() + lf * dir.X(), c.Y() + lf * dir.Y());
    auto inBox = [&p](const gp_Pnt2d& q) {
      return q.X() >= p.lo[0] && q.X() <= p.hi[0] && q.Y() >= p.lo[1] && q.Y() <= p.hi[1];
    };
    if (!inBox(a) || !inBox(b)) continue;
    ++done;
    splitAndCheck(p, a, b, face, whole, 1e-5f, asFace);
  }
  EXPECT_EQ(done, 3);
}

std::vector<Patch> patches(std::mt19937& gen) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double turn = 2 * M_PI * unit(gen);
  return {spherePatch(turn, 0.3, 1.8, -0.6, 0.9), torusPatch(turn, 0.2, 1.6, -1.0, 1.2),
          cylinderPatch(turn, 0.4, 2.2, 0.5, 4.0), conePatch(turn, 0.4, 2.6, 1.0, 4.0),
          sheetPatch(0.12, 0.86, 0.1, 0.9)};
}

TEST_F(SplitPastTheFace, CutsRunningPastThePatch) {
  for (unsigned seed : {3u, 14u, 25u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    for (const Patch& p : patches(gen)) seededCuts(p, seed, 0.04);
  }
}

TEST_F(SplitPastTheFace, CutsEndingOnThePatch) {
  std::mt19937 gen(8u);
  for (const Patch& p : patches(gen)) seededCuts(p, 8u, 0.0);
}

// The same cuts through the face split of each patch trimmed by its own
// square, running past its sides and ending on them.
TEST_F(SplitPastTheFace, FaceCutsRunningPastAndEndingOnTheSquare) {
  for (unsigned seed : {5u, 16u, 27u}) {
    SCOPED_TRACE(seed);
    for (double past : {0.04, 0.0}) {
      SCOPED_TRACE(past);
      std::mt19937 gen(seed);
      for (const Patch& p : patches(gen)) seededCuts(p, seed, past, true);
    }
  }
}

// Latitudes and meridians of a sphere patch run past it, at a coarse
// tolerance and a fine one.
TEST_F(SplitPastTheFace, SphereIsoLinesAtCoarseAndFineTolerances) {
  const Patch p = spherePatch(0.0, 0.3, 1.8, -0.6, 0.9);
  const TopoDS_Face face = occFace(p);
  const double whole = faceArea(face);
  for (float tol : {5e-3f, 1e-5f}) {
    SCOPED_TRACE(tol);
    for (double past : {0.0, 0.04}) {
      SCOPED_TRACE(past);
      splitAndCheck(p, gp_Pnt2d(0.3 - past, 0.2), gp_Pnt2d(1.8 + past, 0.2), face, whole, tol);
      splitAndCheck(p, gp_Pnt2d(1.1, -0.6 - past), gp_Pnt2d(1.1, 0.9 + past), face, whole, tol);
    }
  }
}

// A face whose cut runs through one of its holes is refused (status 1) and
// left as it was; the same cuts of the face without the hole split it, the
// pieces summing to the face. A generator and a helix of a part of a
// cylinder wall, seeded over the hole's place.
TEST_F(SplitPastTheFace, CutThroughAHoleIsRefused) {
  const Patch p = cylinderPatch(0.7, 0.4, 2.2, 0.5, 4.0);
  for (unsigned seed : {2u, 13u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const float hu = static_cast<float>(0.3 + 0.3 * unit(gen)), hv = static_cast<float>(0.3 + 0.3 * unit(gen));
    const std::vector<int32_t> holed = ixtest::trimmed(p.blob, {{0, 1, 0, 1}, {hu, hu + 0.15f, hv, hv + 0.2f}});
    const std::vector<int32_t> plain = ixtest::trimmed(p.blob, {{0, 1, 0, 1}});
    const double through = hu + 0.075;
    const std::pair<gp_Pnt2d, gp_Pnt2d> cuts[] = {
        {p.occUv(through, -0.1), p.occUv(through, 1.1)},               // a generator
        {p.occUv(through - 0.2, -0.1), p.occUv(through + 0.25, 1.1)},  // a helix
    };
    for (const auto& [a, b] : cuts) {
      const Cut cut = lineCut(p, a, b);
      for (const std::vector<int32_t>* f : {&holed, &plain}) {
        std::vector<int32_t> face = *f, curve = cut.curve;
        std::vector<int32_t> out(static_cast<size_t>(SplitFaceOutWords(face.data())), 0);
        const float tol = 1e-5f;
        int status = -1;
        SPLIT_FACE_BY_CURVE(face.data(), curve.data(), &tol, out.data(), &status);
        if (f == &holed) {
          EXPECT_EQ(status, 1) << "a cut through a hole";
          EXPECT_EQ(face, holed) << "the face is left as it was";
          continue;
        }
        ASSERT_EQ(status, 0);
        const double whole = trimarea::GreenArea(p.blob.data()).whole();
        auto area = [](const int32_t* q) {
          return q[0] == SGM_SURFACE_FORM_TRIMMED ? trimarea::GreenArea(q).trimmed() : trimarea::GreenArea(q).whole();
        };
        EXPECT_NEAR((area(out.data()) + area(out.data() + out[1])) / whole, 1.0, 1e-6);
      }
    }
  }
}

// A face of a whole cylinder wall over the box [b0, b0 + 0.5] x [0.1, 0.9]
// of its parameters (the loops a period or two on where b0 lies beyond 1),
// less the rectangular holes.
std::vector<int32_t> wallFace(const std::vector<int32_t>& base, double b0,
                              const std::vector<std::array<double, 4>>& holes) {
  std::vector<float> segs;
  auto rect = [&segs](const std::array<double, 4>& r) {
    const float u0 = static_cast<float>(r[0]), u1 = static_cast<float>(r[1]);
    const float v0 = static_cast<float>(r[2]), v1 = static_cast<float>(r[3]);
    ixtest::trimLine(segs, u0, v0, u1, v0), ixtest::trimLine(segs, u1, v0, u1, v1);
    ixtest::trimLine(segs, u1, v1, u0, v1), ixtest::trimLine(segs, u0, v1, u0, v0);
  };
  rect({b0, b0 + 0.5, 0.1, 0.9});
  for (const auto& h : holes) rect(h);
  const int n = 1 + static_cast<int>(holes.size());
  std::vector<int> m(static_cast<size_t>(n), 4), c(static_cast<size_t>(n), 4), e(static_cast<size_t>(4 * n), 1);
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(base.data(), &n, m.data(), c.data(), e.data(), &size);
  std::vector<int32_t> blob(static_cast<size_t>(size) + 4, 0);
  const float u0 = static_cast<float>(b0), u1 = static_cast<float>(b0 + 0.5), v0 = 0.1f, v1 = 0.9f;
  const int origin = 0, flag = 0;
  std::vector<int> flags(static_cast<size_t>(n), 0);
  SGM_BUILD_TRIMMED_SURFACE(base.data(), &n, m.data(), c.data(), e.data(), segs.data(), &u0, &u1, &v0, &v1, &origin,
                            &flag, nullptr, flags.data(), blob.data());
  blob.resize(static_cast<size_t>(blob[1]));
  return blob;
}

// The same refusal on a face of a closed cylinder whose box lies 0, 1 or 2
// periods off the base's square: a generator or a helix through the hole
// is refused with the face left as it was, while the face without the hole
// splits along the same cut into pieces that sum to it.
TEST_F(SplitPastTheFace, CutThroughAHoleIsRefusedPeriodsOff) {
  const ixocct::Surface wall = ixocct::cylinder(3.0, turned(1.3), 0.0, 2 * M_PI, 0.5, 4.0, true);
  Patch p{"closed cylinder", wall.blob, new Geom_CylindricalSurface(turned(1.3), 3.0), 0.0, 2 * M_PI, 0.5, 3.5};
  for (unsigned seed : {4u, 17u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int periods : {0, 1, 2}) {
      SCOPED_TRACE(periods);
      const double b0 = 0.05 + 0.4 * unit(gen) + periods;
      const double hu = b0 + 0.12 + 0.2 * unit(gen), hv = 0.3 + 0.3 * unit(gen);
      const std::vector<int32_t> holed = wallFace(p.blob, b0, {{hu, hu + 0.06, hv, hv + 0.2}});
      const std::vector<int32_t> plain = wallFace(p.blob, b0, {});
      const double through = hu + 0.03 - periods;  // the library's parameters lie on the base's square
      const std::pair<gp_Pnt2d, gp_Pnt2d> cuts[] = {
          {p.occUv(through, 0.0), p.occUv(through, 1.0)},                // a generator
          {p.occUv(through - 0.06, 0.0), p.occUv(through + 0.06, 1.0)},  // a helix
      };
      for (const auto& [a, b] : cuts) {
        const Cut cut = lineCut(p, a, b);
        for (const std::vector<int32_t>* f : {&holed, &plain}) {
          std::vector<int32_t> face = *f, curve = cut.curve;
          std::vector<int32_t> out(static_cast<size_t>(SplitFaceOutWords(face.data())), 0);
          const float tol = 1e-5f;
          int status = -1;
          SPLIT_FACE_BY_CURVE(face.data(), curve.data(), &tol, out.data(), &status);
          if (f == &holed) {
            EXPECT_EQ(status, 1) << "a cut through a hole";
            EXPECT_EQ(face, holed) << "the face is left as it was";
            continue;
          }
          ASSERT_EQ(status, 0);
          auto area = [](const int32_t* q) {
            return q[0] == SGM_SURFACE_FORM_TRIMMED ? trimarea::GreenArea(q).trimmed() : trimarea::GreenArea(q).whole();
          };
          EXPECT_NEAR((area(out.data()) + area(out.data() + out[1])) / area(plain.data()), 1.0, 1e-6);
        }
      }
    }
  }
}

}  // namespace
}  // namespace splitpast_test
