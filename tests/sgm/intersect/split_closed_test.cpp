// Faces of closed surfaces (a cylinder, a cone, a torus and a sphere, their
// seams turned anywhere) whose trimming box lies off [0, 1]: the loops kept
// in the surface's parameters a whole period on, as a re-trimmed face keeps
// them. Each face, with three holes (one inside a closed cut, one outside
// it and one across the surface's seam) or none, is split along the cut. Each
// piece's area (Green's theorem over its loops) matches the modelling
// library's split of the same face by the same curve (BRepAlgoAPI_Splitter,
// then the areas at a tight precision), the pieces sum to the face, and
// every hole's centre lies outside both pieces. Seeded over several seeds.
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <ShapeFix_Face.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Elips2d.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "geom/build/trimsurface.h"
#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurvespline.h"
#include "ixfixtures.h"
#include "ixocct.h"
#include "ixsplit.h"
#include "ixsplitocct.h"
#include "sgm/intersect/facesplit.h"
#include "sgm/intersect/surfacesplit.h"
#include "sgm/intersect/trimsplit.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurftrim.h"
#include "tests/geom/trimarea.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace splitclosed_test {
namespace {

// The split fits the cut into the parameter plane within the geometry
// tolerance preference, here tight.
class SplitClosedFaces : public ixtest::NearestHookTest {
 protected:
  void SetUp() override {
    NearestHookTest::SetUp();
    saved_ = GeomEvalGetRefHooks();
    GeomEvalRefHooks refs = saved_;
    refs.geoTolerance = [](float* t) {
      *t = 1e-5f;
      return 0;
    };
    GeomEvalSetRefHooks(refs);
  }
  void TearDown() override {
    GeomEvalSetRefHooks(saved_);
    NearestHookTest::TearDown();
  }
  GeomEvalRefHooks saved_;
};

using ixtest::faceArea;
using ixtest::libraryPieces;
using ixtest::turned;

// A closed surface as our blob and as the library's surface, with the
// linear map of the blob's parameters onto the library's.
struct Closed {
  const char* what;
  std::vector<int32_t> blob;
  Handle(Geom_Surface) occ;
  double U0, dU, V0, dV;
  bool closedV;
  double v0, v1;  // the band of v the face keeps where v is not closed
  // Whole periods taken off on the library's side, which keeps its faces'
  // parameters near its surfaces' own ranges.
  double shiftU = 0.0, shiftV = 0.0;
  gp_Pnt2d occUv(double u, double v) const { return gp_Pnt2d(U0 + (u - shiftU) * dU, V0 + (v - shiftV) * dV); }
};

Closed cylinder(double turn) {
  const ixocct::Surface s = ixocct::cylinder(3.0, turned(turn), 0.0, 2 * M_PI, 0.0, 4.0, true);
  return {"cylinder", s.blob, new Geom_CylindricalSurface(turned(turn), 3.0), 0.0, 2 * M_PI, 0.0, 4.0, false, 0.0, 1.0};
}

Closed cone(double turn) {
  // Radius k z for heights 1 to 5; the library measures v along the
  // generator from the apex.
  constexpr double k = 0.5;
  const ixocct::Surface s = ixocct::cone(k, 1.0, 5.0);
  std::vector<int32_t> blob = s.blob;
  const gp_Ax3 f = turned(turn);
  const std::vector<double> m = ixocct::frameRows(f);
  blob[3] = 1;
  for (int i = 0; i < 12; ++i) blob[6 + i] = ixtest::word(m[static_cast<size_t>(i)]);
  const double angle = std::atan(ixocct::fl(k)), c = std::cos(angle);
  return {"cone", blob, new Geom_ConicalSurface(f, angle, 0.0), 0.0, 2 * M_PI, 1.0 / c, 4.0 / c, false, 0.0, 1.0};
}

Closed torus(double turn, double tubeTurn) {
  const std::vector<double> m = ixocct::frameRows(turned(turn));
  std::vector<int32_t> blob = ixtest::surface(SGM_SURFACE_FORM_TORUS, 0, 1, 0, 1,
                                              {4.0, 1.5, 0, 2 * M_PI, tubeTurn, tubeTurn + 2 * M_PI}, m.data());
  blob[22] = blob[23] = 1;
  return {"torus", blob, new Geom_ToroidalSurface(turned(turn), 4.0, 1.5), 0.0, 2 * M_PI, tubeTurn, 2 * M_PI, true,
          0.0,     1.0};
}

Closed sphere(double turn) {
  const std::vector<double> m = ixocct::frameRows(turned(turn));
  std::vector<int32_t> blob =
      ixtest::surface(SGM_SURFACE_FORM_SPHERE, 0, 2 * M_PI, -M_PI / 2, M_PI / 2, {5.0}, m.data());
  blob[22] = 1;
  return {"sphere", blob, new Geom_SphericalSurface(turned(turn), 5.0), 0.0, 2 * M_PI, -M_PI / 2, M_PI, false,
          0.15,     0.85};
}

// A rectangle [u0, u1] x [v0, v1] of the surface's parameters.
using Rect = std::array<double, 4>;

// The face: the box [b0, b0 + 1] x [c0, c1] less the holes, loops in the
// surface's parameters (a period on where the box lies beyond 1).
std::vector<int32_t> faceBlob(const Closed& s, double b0, double c0, double c1, const std::vector<Rect>& holes,
                              double w = 1.0) {
  auto rect = [](const Rect& r) {
    return std::array<float, 4>{static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]),
                                static_cast<float>(r[3])};
  };
  std::vector<std::array<float, 4>> loops = {rect({b0, b0 + w, c0, c1})};
  for (const Rect& h : holes) loops.push_back(rect(h));
  return ixtest::trimmed(s.blob, loops, true, loops[0]);
}

// The same face in the library: the surface over the box, the holes' sides
// lines of its parameter plane.
TopoDS_Face occFace(const Closed& s, double b0, double c0, double c1, const std::vector<Rect>& holes, double w = 1.0) {
  const gp_Pnt2d lo = s.occUv(b0, c0), hi = s.occUv(b0 + w, c1);
  TopoDS_Face face = BRepBuilderAPI_MakeFace(s.occ, lo.X(), hi.X(), lo.Y(), hi.Y(), 1e-7).Face();
  for (const Rect& h : holes) {
    const gp_Pnt2d c[4] = {s.occUv(h[0], h[2]), s.occUv(h[0], h[3]), s.occUv(h[1], h[3]), s.occUv(h[1], h[2])};
    BRepBuilderAPI_MakeWire wire;
    for (int k = 0; k < 4; ++k) {
      const gp_Pnt2d a = c[k], b = c[(k + 1) % 4];
      const Handle(Geom2d_Line) line = new Geom2d_Line(a, gp_Dir2d(gp_Vec2d(a, b)));
      TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(line, s.occ, 0.0, a.Distance(b)).Edge();
      BRepLib::BuildCurves3d(edge, 1e-9);
      wire.Add(edge);
    }
    face = BRepBuilderAPI_MakeFace(face, wire.Wire()).Face();
  }
  // The library's check sees holes of a face over a period off its
  // surface's own range outside the outer wire until the face is fixed.
  ShapeFix_Face fix(face);
  fix.Perform();
  face = fix.Face();
  EXPECT_TRUE(BRepCheck_Analyzer(face).IsValid());
  return face;
}

// The closed cut: the ellipse about (uc, vc) with half axes ra, rb of the
// surface's parameters, as a cubic of 96 spans through its image (the
// blob) and as the ellipse of the library's parameter plane (the edge).
struct Cut {
  std::vector<int32_t> curve;
  TopoDS_Edge edge;
};

Cut ellipseCut(const Closed& s, double uc, double vc, double ra, double rb) {
  constexpr int kSpans = 96;
  const double h = 2 * M_PI / kSpans;
  std::vector<gp_Pnt> p(kSpans + 1);
  std::vector<gp_Vec> d(kSpans + 1);
  for (int i = 0; i <= kSpans; ++i) {
    const double t = i * h;
    const gp_Pnt2d q = s.occUv(uc + ra * std::cos(t), vc + rb * std::sin(t));
    gp_Vec su, sv;
    s.occ->D1(q.X(), q.Y(), p[static_cast<size_t>(i)], su, sv);
    d[static_cast<size_t>(i)] = su * (-ra * s.dU * std::sin(t)) + sv * (rb * s.dV * std::cos(t));
  }
  // Bezier spans joined with their tangents: poles P0, A0, B0, A1, ..., Pn;
  // inner knots doubled. The poles are rounded as the blob stores them.
  std::vector<gp_Pnt> poles = {p[0]};
  for (int i = 0; i < kSpans; ++i) {
    poles.push_back(p[static_cast<size_t>(i)].Translated(d[static_cast<size_t>(i)] * (h / 3)));
    poles.push_back(p[static_cast<size_t>(i + 1)].Translated(d[static_cast<size_t>(i + 1)] * (-h / 3)));
  }
  poles.push_back(p[kSpans]);
  const int n = static_cast<int>(poles.size());
  std::vector<int32_t> data = {n, 4, 3, 0};
  std::vector<double> knots = {0, 0, 0, 0};
  for (int i = 1; i < kSpans; ++i) knots.insert(knots.end(), {double(i) / kSpans, double(i) / kSpans});
  knots.insert(knots.end(), {1, 1, 1, 1});
  for (double k : knots) data.push_back(ixtest::word(k));
  for (gp_Pnt& q : poles) {
    q = gp_Pnt(ixocct::fl(q.X()), ixocct::fl(q.Y()), ixocct::fl(q.Z()));
    for (double x : {q.X(), q.Y(), q.Z()}) data.push_back(ixtest::word(x));
  }
  Cut cut;
  cut.curve = geomtest::curveBlob(SGM_CURVE_FORM_NURBS, data);
  const gp_Pnt2d c = s.occUv(uc, vc);
  const double ax = ra * s.dU, ay = rb * s.dV;
  const gp_Elips2d e(gp_Ax2d(c, gp_Dir2d(ax >= ay ? 1 : 0, ax >= ay ? 0 : 1)), std::max(ax, ay), std::min(ax, ay));
  TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(Handle(Geom2d_Ellipse)(new Geom2d_Ellipse(e)), s.occ).Edge();
  BRepLib::BuildCurves3d(edge, 1e-9);
  cut.edge = edge;
  return cut;
}

// The classification of (u, v) of the surface's parameters against a
// piece: taken a whole period into the piece's box where a direction is
// closed, then into the piece's own square.
int classify(const int32_t* piece, const Closed& s, double u, double v) {
  const int32_t* d = piece + piece[5] - 1;
  float box[4];
  GeomBlobGetReals(d, 2, box, 4);
  u += std::floor(box[0] - u) + (u + std::floor(box[0] - u) < box[0] ? 1 : 0);
  if (s.closedV) v += std::floor(box[2] - v) + (v + std::floor(box[2] - v) < box[2] ? 1 : 0);
  double fu = (u - box[0]) / (box[1] - box[0]), fv = (v - box[2]) / (box[3] - box[2]);
  if (fu < 0.0 || fu > 1.0 || fv < 0.0 || fv > 1.0) return -20;
  int code = 1;
  IN_OUT_ON_DBL(piece, &fu, &fv, &code);
  return code;
}

// The face on s over [b0, b0 + 1] in u (a whole turn, its seam edges a
// period on) with three holes, split along an ellipse; random sizes and
// places from the generator.
void splitAndCheck(const Closed& s, std::mt19937& gen, bool withHoles, bool faceEntry = false) {
  SCOPED_TRACE(s.what);
  SCOPED_TRACE(withHoles ? "with holes" : "one loop");
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The map onto the library's parameters, checked at a few points.
  for (double u : {0.1, 0.55, 1.3})
    for (double v : {0.2, 0.7}) {
      double r[21] = {};
      int st = -1;
      SrfevlDbl(s.blob.data(), u - std::floor(u), v, 0, r, &st);
      ASSERT_EQ(st, 0);
      const gp_Pnt2d q = s.occUv(u, v);
      ASSERT_LT(s.occ->Value(q.X(), q.Y()).Distance(gp_Pnt(r[0], r[1], r[2])), 1e-5) << u << " " << v;
    }
  const double f0 = unit(gen);
  const double b0 = 0.1 + 0.8 * f0 + (unit(gen) < 0.5 ? 0.0 : -1.0);
  const double seam = std::ceil(b0);  // the surface's seam, inside the box
  // The larger side of the seam holds the cut and one hole.
  const bool before = seam - b0 >= 0.5;
  const double p0 = before ? b0 : seam, L = before ? seam - b0 : b0 + 1 - seam;
  double c0 = s.v0, c1 = s.v1, q0 = c0, Lv = c1 - c0;
  if (s.closedV) {
    const double f1 = unit(gen);
    c0 = 0.1 + 0.8 * f1 + (unit(gen) < 0.5 ? 0.0 : 1.0), c1 = c0 + 1.0;
    const double vs = std::ceil(c0);
    q0 = vs - c0 >= 0.5 ? c0 : vs, Lv = vs - c0 >= 0.5 ? vs - c0 : c0 + 1 - vs;
  }
  const double uc = p0 + (0.38 + 0.04 * unit(gen)) * L, ra = (0.17 + 0.03 * unit(gen)) * L;
  const double vc = q0 + (0.45 + 0.1 * unit(gen)) * Lv, rb = (0.25 + 0.1 * unit(gen)) * Lv;
  std::vector<Rect> holes = {
      {uc - 0.3 * ra, uc + 0.25 * ra, vc - 0.3 * rb, vc + 0.35 * rb},                // inside the cut
      {p0 + 0.72 * L, p0 + 0.84 * L, q0 + 0.3 * Lv, q0 + 0.55 * Lv},                 // beside it
      {seam - 0.02 - 0.02 * unit(gen), seam + 0.03, q0 + 0.2 * Lv, q0 + 0.45 * Lv},  // across the seam
  };
  if (!withHoles) holes.clear();
  std::vector<int32_t> face = faceBlob(s, b0, c0, c1, holes);
  Closed lib = s;
  lib.shiftU = std::floor(b0 + s.U0 / s.dU), lib.shiftV = s.closedV ? std::floor(c0 + s.V0 / s.dV) : 0.0;
  const TopoDS_Face library = occFace(lib, b0, c0, c1, holes);
  const double whole = faceArea(library);
  const Cut cut = ellipseCut(lib, uc, vc, ra, rb);
  const std::vector<double> theirs = libraryPieces(library, cut.edge);
  ASSERT_EQ(theirs.size(), 2u);

  std::vector<int32_t> out(static_cast<size_t>(SplitTrimmedSurfaceOutWords(face.data())), 0);
  int status = -1;
  if (faceEntry) {
    // The general face split, which hands a closed cut inside the face on.
    std::vector<int32_t> curve = cut.curve;
    const float tol = 1e-5f;
    out.assign(static_cast<size_t>(SplitFaceOutWords(face.data(), curve.data(), &tol)), 0);
    SPLIT_FACE_BY_CURVE(face.data(), curve.data(), &tol, out.data(), &status);
  } else {
    SPLIT_TRIMMED_SURFACE_BY_CURVE(face.data(), cut.curve.data(), out.data(), &status);
  }
  ASSERT_EQ(status, 0);
  const int32_t* pieces[2] = {out.data(), out.data() + out[1]};
  std::vector<double> ours;
  for (const int32_t* p : pieces) {
    ASSERT_EQ(p[0], SGM_SURFACE_FORM_TRIMMED);
    ours.push_back(trimarea::GreenArea(p).trimmed());
  }
  std::sort(ours.begin(), ours.end());
  // A face of one loop takes the cut as the curve projection fits it, to a
  // few millionths here; a face with holes takes the split's cut, carried
  // onto the curve.
  const double within = withHoles ? 1e-6 : 1e-5;
  for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(ours[k] / theirs[k], 1.0, within) << "piece " << k;
  EXPECT_NEAR((ours[0] + ours[1]) / whole, 1.0, 1e-6) << "the pieces overlap or leave a gap";
  for (size_t h = 0; h < holes.size(); ++h) {
    const double u = 0.5 * (holes[h][0] + holes[h][1]), v = 0.5 * (holes[h][2] + holes[h][3]);
    for (int k = 0; k < 2; ++k) EXPECT_LT(classify(pieces[k], s, u, v), -10) << "hole " << h << " in piece " << k;
  }
  // A point of each piece away from the cut and the holes lies inside it.
  EXPECT_EQ(classify(pieces[0], s, p0 + 0.08 * L, q0 + 0.8 * Lv), 0);
  EXPECT_EQ(classify(pieces[1], s, uc + 0.6 * ra, vc), 0);
}

TEST_F(SplitClosedFaces, HolesOnBothSidesOfTheCutAndAcrossTheSeam) {
  for (unsigned seed : {7u, 21u, 34u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double turn = 2 * M_PI * unit(gen), tubeTurn = 2 * M_PI * unit(gen);
    for (const Closed& s : {cylinder(turn), cone(turn), torus(turn, tubeTurn), sphere(turn)})
      splitAndCheck(s, gen, true);
  }
}

TEST_F(SplitClosedFaces, OneLoopFaces) {
  std::mt19937 gen(45u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double turn = 2 * M_PI * unit(gen), tubeTurn = 2 * M_PI * unit(gen);
  for (const Closed& s : {cylinder(turn), cone(turn), torus(turn, tubeTurn), sphere(turn)})
    splitAndCheck(s, gen, false);
}

// The same faces through the general face split, whose closed cut inside a
// face of a closed surface is handed to the split above.
TEST_F(SplitClosedFaces, ThroughTheFaceSplit) {
  std::mt19937 gen(9u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double turn = 2 * M_PI * unit(gen), tubeTurn = 2 * M_PI * unit(gen);
  for (const Closed& s : {cylinder(turn), cone(turn), torus(turn, tubeTurn), sphere(turn)})
    splitAndCheck(s, gen, true, true);
}

// Cuts across a seam: the face over [b0, b0 + w] of turns (a whole wall,
// w = 1, or a part of one, its box a period off the base's square or not),
// cut by an ellipse about the face's own seam edge (a whole wall) or the
// base's seam inside the box; with two holes, one inside the cut and one
// away from it, or none. Both entries, against the library's split.
void seamCutAndCheck(const Closed& s, std::mt19937& gen, bool acrossEdge, double w, bool withHoles, bool faceEntry) {
  SCOPED_TRACE(s.what);
  SCOPED_TRACE(acrossEdge ? "across the face's seam edge" : "across the base's seam");
  SCOPED_TRACE(withHoles ? "with holes" : "one loop");
  SCOPED_TRACE(faceEntry ? "face split" : "closed-curve split");
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double shift = std::floor(3.0 * unit(gen)) - 1.0;  // -1, 0 or 1 periods
  double b0 = 0.0, uc = 0.0;
  if (acrossEdge) {
    b0 = 0.1 + 0.8 * unit(gen) + shift, uc = b0;
  } else {
    // The base's seam at least 0.3 inside the box.
    const double into = 0.3 + (w - 0.6) * unit(gen);
    uc = shift + 1.0, b0 = uc - into;
  }
  double c0 = s.v0, c1 = s.v1, vc = 0.5 * (c0 + c1), Lv = c1 - c0;
  if (s.closedV) c0 = 0.1 + 0.8 * unit(gen) + shift, c1 = c0 + 1.0, vc = c0 + 0.5, Lv = 1.0;
  const double ra = 0.08 + 0.04 * unit(gen), rb = (0.25 + 0.1 * unit(gen)) * Lv;
  vc += (unit(gen) - 0.5) * 0.1 * Lv;
  std::vector<Rect> holes;
  if (withHoles) {
    // Inside the cut, on the side of the seam within the box; and halfway
    // round from it.
    const double side = acrossEdge ? 1.0 : (unit(gen) < 0.5 ? -1.0 : 1.0);
    holes.push_back({uc + std::min(side * 0.1, side * 0.6) * ra, uc + std::max(side * 0.1, side * 0.6) * ra,
                     vc - 0.3 * rb, vc + 0.3 * rb});
    double far = uc + 0.3;
    if (!acrossEdge) far = (uc - b0 > b0 + w - uc) ? 0.5 * (b0 + uc - ra) : 0.5 * (uc + ra + b0 + w);
    far -= std::floor(far - b0);
    holes.push_back({far - 0.03, far + 0.03, vc - 0.2 * rb, vc + 0.2 * rb});
  }
  std::vector<int32_t> face = faceBlob(s, b0, c0, c1, holes, w);
  // The library's face of a whole wall has its seam edge halfway round
  // from the cut, which leaves the pieces as they are.
  const double l0 = acrossEdge ? uc - 0.5 : b0;
  std::vector<Rect> libHoles = holes;
  for (Rect& r : libHoles) {
    const double n = std::ceil(l0 - r[0]);
    r[0] += n, r[1] += n;
  }
  Closed lib = s;
  lib.shiftU = std::floor(l0 + s.U0 / s.dU), lib.shiftV = s.closedV ? std::floor(c0 + s.V0 / s.dV) : 0.0;
  const TopoDS_Face library = occFace(lib, l0, c0, c1, libHoles, w);
  const double whole = faceArea(library);
  const Cut cut = ellipseCut(lib, uc, vc, ra, rb);
  const std::vector<double> theirs = libraryPieces(library, cut.edge);
  ASSERT_EQ(theirs.size(), 2u);

  std::vector<int32_t> out;
  int status = -1;
  if (faceEntry) {
    std::vector<int32_t> curve = cut.curve;
    const float tol = 1e-5f;
    out.assign(static_cast<size_t>(SplitFaceOutWords(face.data(), curve.data(), &tol)), 0);
    SPLIT_FACE_BY_CURVE(face.data(), curve.data(), &tol, out.data(), &status);
  } else {
    out.assign(static_cast<size_t>(SplitTrimmedSurfaceOutWords(face.data())), 0);
    SPLIT_TRIMMED_SURFACE_BY_CURVE(face.data(), cut.curve.data(), out.data(), &status);
  }
  ASSERT_EQ(status, 0);
  const int32_t* pieces[2] = {out.data(), out.data() + out[1]};
  std::vector<double> ours;
  for (const int32_t* p : pieces) {
    ASSERT_EQ(p[0], SGM_SURFACE_FORM_TRIMMED);
    ours.push_back(trimarea::GreenArea(p).trimmed());
  }
  std::sort(ours.begin(), ours.end());
  // A cut across a seam becomes a loop of the face as the curve projection
  // fits it, to a few millionths here.
  for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(ours[k] / theirs[k], 1.0, 1e-5) << "piece " << k;
  EXPECT_NEAR((ours[0] + ours[1]) / whole, 1.0, 1e-6) << "the pieces overlap or leave a gap";
  for (size_t h = 0; h < holes.size(); ++h) {
    const double u = 0.5 * (holes[h][0] + holes[h][1]), v = 0.5 * (holes[h][2] + holes[h][3]);
    for (int k = 0; k < 2; ++k) EXPECT_LT(classify(pieces[k], s, u, v), -10) << "hole " << h << " in piece " << k;
  }
}

TEST_F(SplitClosedFaces, CutsAcrossTheSeam) {
  std::mt19937 gen(3u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double turn = 2 * M_PI * unit(gen), tubeTurn = 2 * M_PI * unit(gen);
  // Each surface takes both seams with and without holes; the entries and
  // the walls' widths alternate so that every pairing is met.
  int i = 0;
  for (const Closed& s : {cylinder(turn), cone(turn), torus(turn, tubeTurn), sphere(turn)}) {
    for (int j = 0; j < 4; ++j) {
      const bool acrossEdge = j < 2, withHoles = j % 2 == 1, faceEntry = (i + j) % 2 == 0;
      seamCutAndCheck(s, gen, acrossEdge, acrossEdge || (i + j / 2) % 2 == 0 ? 1.0 : 0.7, withHoles, faceEntry);
    }
    ++i;
  }
}

// A part of a cylinder wall over [b0, b0 + 0.6] of turns, inside the
// base's square or across its seam (the box a period on where it lies
// beyond 1), cut along a generator: the cut's image, found in the face's
// own square, meets the loops in the base's parameters. The two pieces
// against the closed form of their areas.
TEST_F(SplitClosedFaces, PartOfAWallAcrossTheSeamCutAlongAGenerator) {
  constexpr double kR = 3.0, kH = 4.0;
  constexpr double turn = 2.1;
  const Closed s = cylinder(turn);
  for (double b0 : {0.1, 0.7, -0.45}) {
    for (double at : {0.2, 0.45}) {
      SCOPED_TRACE(b0);
      SCOPED_TRACE(at);
      std::vector<int32_t> face = [&] {
        std::vector<float> segs;
        const float u0 = static_cast<float>(b0), u1 = static_cast<float>(b0 + 0.6);
        ixtest::trimLine(segs, u0, 0, u1, 0), ixtest::trimLine(segs, u1, 0, u1, 1);
        ixtest::trimLine(segs, u1, 1, u0, 1), ixtest::trimLine(segs, u0, 1, u0, 0);
        const int n = 1, m = 4;
        const int e[4] = {1, 1, 1, 1};
        int size = 0;
        SGM_TRIMMED_SURFACE_SIZE(s.blob.data(), &n, &m, &m, e, &size);
        std::vector<int32_t> blob(static_cast<size_t>(size) + 4, 0);
        const float v0 = 0, v1 = 1;
        const int origin = 0, flag = 0;
        int flags = 0;
        SGM_BUILD_TRIMMED_SURFACE(s.blob.data(), &n, &m, &m, e, segs.data(), &u0, &u1, &v0, &v1, &origin, &flag,
                                  nullptr, &flags, blob.data());
        blob.resize(static_cast<size_t>(blob[1]));
        return blob;
      }();
      const double u = b0 + at, a = turn + 2 * M_PI * u;
      std::vector<int32_t> line =
          ixtest::line(kR * std::cos(a), kR * std::sin(a), -0.5, kR * std::cos(a), kR * std::sin(a), kH + 0.5);
      const float tol = 1e-4f;
      std::vector<int32_t> out(static_cast<size_t>(SplitFaceOutWords(face.data(), line.data(), &tol)), 0);
      int status = -1;
      SPLIT_FACE_BY_CURVE(face.data(), line.data(), &tol, out.data(), &status);
      ASSERT_EQ(status, 0);
      // A piece of four sides comes as a surface of its own.
      std::vector<double> ours = {ixtest::ownArea(out.data()), ixtest::ownArea(out.data() + out[1])};
      std::sort(ours.begin(), ours.end());
      const double one = 2 * M_PI * kR * kH * at, other = 2 * M_PI * kR * kH * (0.6 - at);
      EXPECT_NEAR(ours[0], std::min(one, other), 1e-5 * one);
      EXPECT_NEAR(ours[1], std::max(one, other), 1e-5 * one);
    }
  }
}

// Open cuts across a seam running past the face's sides: a part of a wall
// over [b0, b0 + 0.5] of turns with the base's seam inside it (the box a
// period off the base's square or not), over the band of v the surface
// keeps (a band of 0.6 turns of a torus), cut along a straight line of the
// surface's parameters that crosses the seam and runs past two opposite
// sides, bottom to top or left to right. Through the face split, against
// the library's split of the same face by the same curve: the pieces match
// its pieces, sum to the face, a four-sided piece never folds and a
// trimmed piece's classifier agrees with a winding count over its loops.
TEST_F(SplitClosedFaces, OpenCutsAcrossTheSeamRunningPastTheSides) {
  constexpr double kW = 0.5, kPast = 0.04;
  for (unsigned seed : {2u, 11u, 23u, 35u, 47u, 59u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double turn = 2 * M_PI * unit(gen), tubeTurn = 2 * M_PI * unit(gen);
    for (const Closed& s : {cylinder(turn), cone(turn), torus(turn, tubeTurn), sphere(turn)}) {
      SCOPED_TRACE(s.what);
      const double shift = std::floor(3.0 * unit(gen)) - 1.0;  // -1, 0 or 1 periods
      const double seam = shift + 1.0, into = 0.15 + (kW - 0.3) * unit(gen), b0 = seam - into;
      double c0 = s.v0, c1 = s.v1;
      if (s.closedV) c0 = 0.1 + 0.8 * unit(gen) + shift, c1 = c0 + 0.6;
      const double H = c1 - c0, room = std::min(into, kW - into);
      for (int across : {0, 1}) {
        SCOPED_TRACE(across ? "left to right" : "bottom to top");
        // Ends past two opposite sides, the line crossing the seam inside.
        double ua, va, ub, vb;
        if (across) {
          ua = b0 - kPast * (0.5 + unit(gen)), ub = b0 + kW + kPast * (0.5 + unit(gen));
          va = c0 + H * (0.2 + 0.6 * unit(gen)), vb = c0 + H * (0.2 + 0.6 * unit(gen));
        } else {
          ua = seam - room * (0.2 + 0.6 * unit(gen)), ub = seam + room * (0.2 + 0.6 * unit(gen));
          va = c0 - kPast * H * (0.5 + unit(gen)), vb = c1 + kPast * H * (0.5 + unit(gen));
        }
        std::vector<int32_t> face = faceBlob(s, b0, c0, c1, {}, kW);
        Closed lib = s;
        lib.shiftU = std::floor(b0 + s.U0 / s.dU), lib.shiftV = s.closedV ? std::floor(c0 + s.V0 / s.dV) : 0.0;
        const TopoDS_Face library = occFace(lib, b0, c0, c1, {}, kW);
        const double whole = faceArea(library);
        const ixtest::Cut cut = ixtest::lineCut(lib.occ, lib.occUv(ua, va), lib.occUv(ub, vb));
        const std::vector<double> theirs = libraryPieces(library, cut.edge);
        ASSERT_EQ(theirs.size(), 2u);
        std::vector<int32_t> curve = cut.curve;
        const float tol = 1e-5f;
        std::vector<int32_t> out(static_cast<size_t>(SplitFaceOutWords(face.data(), curve.data(), &tol)), 0);
        int status = -1;
        SPLIT_FACE_BY_CURVE(face.data(), curve.data(), &tol, out.data(), &status);
        ASSERT_EQ(status, 0);
        const int32_t* pieces[2] = {out.data(), out.data() + out[1]};
        std::vector<double> ours;
        const gp_Pnt2d origin = lib.occUv(0.0, 0.0);
        for (const int32_t* p : pieces) {
          ours.push_back(ixtest::ownArea(p));
          if (p[0] == SGM_SURFACE_FORM_TRIMMED) {
            EXPECT_EQ(ixtest::classifierDisagreements(p, 1e-3), 0) << "the classifier and the loops disagree";
          } else {
            EXPECT_EQ(ixtest::foldedSamples(p, lib.occ, origin.X(), s.dU, origin.Y(), s.dV), 0)
                << "a four-sided piece folds";
          }
        }
        std::sort(ours.begin(), ours.end());
        for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(ours[k] / theirs[k], 1.0, 1e-6) << "piece " << k;
        EXPECT_NEAR((ours[0] + ours[1]) / whole, 1.0, 1e-6) << "the pieces overlap or leave a gap";
      }
    }
  }
}

// The surface split of a whole closed surface takes a cut across its seam
// only when the cut goes round the surface: a straight cut from the bottom
// side to the top across the seam, or a composite of two straight pieces
// down to the bottom side on both sides of the seam (its first piece
// crossing it), is refused with status 1 rather than cut along the seam
// too. Such cuts split a face over a box across the seam (above).
TEST_F(SplitClosedFaces, WholeSurfaceOpenCutsAcrossTheSeamAreRefused) {
  for (unsigned seed : {3u, 14u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double turn = 2 * M_PI * unit(gen);
    for (const Closed& s : {cylinder(turn), cone(turn), sphere(turn)}) {
      SCOPED_TRACE(s.what);
      const double c0 = s.v0, c1 = s.v1, H = c1 - c0;
      const double left = 0.85 + 0.1 * unit(gen), right = 1.05 + 0.1 * unit(gen), peak = 1.0 + 0.02 * unit(gen);
      const ixtest::Cut straight = ixtest::lineCut(s.occ, s.occUv(left, c0 - 0.05 * H), s.occUv(right, c1 + 0.05 * H));
      const ixtest::Cut up = ixtest::lineCut(s.occ, s.occUv(left, c0 - 0.05 * H), s.occUv(peak, c0 + 0.5 * H));
      const ixtest::Cut down = ixtest::lineCut(s.occ, s.occUv(peak, c0 + 0.5 * H), s.occUv(right, c0 - 0.05 * H));
      std::vector<int32_t> surface = s.blob;
      if (c0 > 0.0 || c1 < 1.0) {
        // The sphere over the band of latitudes the faces keep.
        surface[20] = ixtest::word(s.V0 + c0 * s.dV), surface[21] = ixtest::word(s.V0 + c1 * s.dV);
      }
      for (const std::vector<int32_t>& curve : {straight.curve, tktest::composite({up.curve, down.curve})}) {
        std::vector<int32_t> out(static_cast<size_t>(SplitSurfaceOutWords(surface.data())), 0);
        const float tol = 1e-5f;
        int status = -1;
        SPLIT_SURFACE_BY_CURVE(surface.data(), curve.data(), &tol, out.data(), &status);
        EXPECT_EQ(status, 1) << (curve[0] == SGM_CURVE_FORM_COMPOSITE ? "composite" : "single curve");
      }
    }
  }
}

}  // namespace
}  // namespace splitclosed_test
