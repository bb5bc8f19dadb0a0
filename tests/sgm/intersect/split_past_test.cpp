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

using ixtest::classifierDisagreements;
using ixtest::Cut;

Cut lineCut(const Patch& p, const gp_Pnt2d& a, const gp_Pnt2d& b) { return ixtest::lineCut(p.occ, a, b); }

int foldedSamples(const int32_t* piece, const Patch& p) {
  return ixtest::foldedSamples(piece, p.occ, p.U0, p.dU, p.V0, p.dV);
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
    out.assign(static_cast<size_t>(SplitFaceOutWords(trimmed.data(), curve.data(), &tol)), 0);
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
    const gp_Pnt2d c{0.3 + 0.4 * unit(gen), 0.3 + 0.4 * unit(gen)};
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
        const float tol = 1e-5f;
        std::vector<int32_t> out(static_cast<size_t>(SplitFaceOutWords(face.data(), curve.data(), &tol)), 0);
        int status = -1;
        SPLIT_FACE_BY_CURVE(face.data(), curve.data(), &tol, out.data(), &status);
        if (f == &holed) {
          EXPECT_EQ(status, 1) << "a cut through a hole";
          EXPECT_EQ(face, holed) << "the face is left as it was";
          continue;
        }
        ASSERT_EQ(status, 0);
        const double whole = trimarea::GreenArea(p.blob.data()).whole();
        EXPECT_NEAR((ixtest::ownArea(out.data()) + ixtest::ownArea(out.data() + out[1])) / whole, 1.0, 1e-6);
      }
    }
  }
}

// A face of a whole cylinder wall over the box [b0, b0 + 0.5] x [0.1, 0.9]
// of its parameters (the loops a period or two on where b0 lies beyond 1),
// less the rectangular holes.
std::vector<int32_t> wallFace(const std::vector<int32_t>& base, double b0,
                              const std::vector<std::array<double, 4>>& holes) {
  std::vector<std::array<float, 4>> loops = {{static_cast<float>(b0), static_cast<float>(b0 + 0.5), 0.1f, 0.9f}};
  for (const auto& h : holes)
    loops.push_back(
        {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2]), static_cast<float>(h[3])});
  return ixtest::trimmed(base, loops, true, loops[0]);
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
          const float tol = 1e-5f;
          std::vector<int32_t> out(static_cast<size_t>(SplitFaceOutWords(face.data(), curve.data(), &tol)), 0);
          int status = -1;
          SPLIT_FACE_BY_CURVE(face.data(), curve.data(), &tol, out.data(), &status);
          if (f == &holed) {
            EXPECT_EQ(status, 1) << "a cut through a hole";
            EXPECT_EQ(face, holed) << "the face is left as it was";
            continue;
          }
          ASSERT_EQ(status, 0);
          EXPECT_NEAR(
              (ixtest::ownArea(out.data()) + ixtest::ownArea(out.data() + out[1])) / ixtest::ownArea(plain.data()), 1.0,
              1e-6);
        }
      }
    }
  }
}

}  // namespace
}  // namespace splitpast_test
