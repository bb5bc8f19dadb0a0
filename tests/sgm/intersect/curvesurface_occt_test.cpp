// Crossings of random B-spline curves with random B-spline surfaces against
// the modelling library's curve/surface intersection of the same geometry:
// every crossing found lies within the tolerance of both the curve and the
// surface, and the library's crossings are found.
#include <gtest/gtest.h>

#include <GeomAPI_IntCS.hxx>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "sgm/intersect/curvesurface.h"
#include "tests/sgm/ixcurvesurface.h"

namespace {

// How far the library's points move from those at the stored (t, u, v)
// over two single-precision steps of the parameters either way (the stored
// values lie within one and a half steps of the double-precision
// crossing), sampled densely: the floor below which no stored crossing can
// lie where a narrow span of large weights moves the points far inside one
// step.
double floatStepMove(const ixrand::Curve& curve, const ixrand::Surface& surface, float t, float u, float v) {
  const double t0 = curve.occ->FirstParameter(), t1 = curve.occ->LastParameter();
  const gp_Pnt pc = curve.occ->Value(t0 + t * (t1 - t0)), ps = surface.occ->Value(u, v);
  const auto stretch = [](float x, double* lo, double* hi) {
    *lo = std::max(0.0f, std::nextafter(std::nextafter(x, -1.0f), -1.0f));
    *hi = std::min(1.0f, std::nextafter(std::nextafter(x, 2.0f), 2.0f));
  };
  double ta, tb, ua, ub, va, vb, mc = 0.0, ms = 0.0;
  stretch(t, &ta, &tb), stretch(u, &ua, &ub), stretch(v, &va, &vb);
  const int n = 16;
  for (int i = 0; i <= n; ++i) {
    mc = std::max(mc, curve.occ->Value(t0 + (ta + (tb - ta) * i / n) * (t1 - t0)).Distance(pc));
    for (int j = 0; j <= n; ++j)
      ms = std::max(ms, surface.occ->Value(ua + (ub - ua) * i / n, va + (vb - va) * j / n).Distance(ps));
  }
  return mc + ms;
}

// Crossings of the curve with the surface, checked: each within the
// tolerance of both (beyond it only by what single-precision parameters can
// express where the derivatives are long, or with floatFloor by how far two
// single-precision steps of the parameters move the points), and every
// transversal crossing of the library's among them (with gaps false only
// the latter, with library false only the former). Returns the library's
// transversal crossings missed.
int checkCrossings(const ixrand::Curve& curve, const ixrand::Surface& surface, float tol, const std::string& what,
                   bool gaps = true, bool floatFloor = false, bool library = true) {
  const int room = 100;
  int count = 0;
  std::vector<float> hits(3 * room);
  std::vector<int> tangent(room);
  INTERSECT_CURVE_SURFACE(curve.blob.data(), surface.blob.data(), &tol, &room, &count, hits.data(), tangent.data());
  EXPECT_GE(count, 0) << what;
  // Room for every crossing, so that none is cut off.
  EXPECT_LT(count, room) << what;
  count = std::clamp(count, 0, room);
  for (int k = 0; k < count && gaps; ++k) {
    const double t = hits[3 * k], u = hits[3 * k + 1], v = hits[3 * k + 2];
    gp_Pnt pc, ps;
    gp_Vec ct, su, sv;
    curve.occ->D1(curve.occ->FirstParameter() + t * (curve.occ->LastParameter() - curve.occ->FirstParameter()), pc, ct);
    surface.occ->D1(u, v, ps, su, sv);
    const double ulp = std::ldexp(1.0, -24);
    double rounding = ulp * (ct.Magnitude() + su.Magnitude() + sv.Magnitude());
    if (floatFloor)
      rounding = std::max(rounding, floatStepMove(curve, surface, hits[3 * k], hits[3 * k + 1], hits[3 * k + 2]));
    EXPECT_LE(pc.Distance(ps), tol + rounding) << what << " crossing " << k << " t " << t;
  }
  if (!library) return 0;
  GeomAPI_IntCS ref(curve.occ, surface.occ);
  EXPECT_TRUE(ref.IsDone()) << what;
  if (!ref.IsDone()) return 0;
  int missed = 0;
  for (int i = 1; i <= ref.NbPoints(); ++i) {
    double u = 0, v = 0, w = 0;
    ref.Parameters(i, u, v, w);
    gp_Pnt p, q;
    gp_Vec d1, su, sv;
    curve.occ->D1(w, p, d1);
    surface.occ->D1(u, v, q, su, sv);
    // Crossings of the library's that are not within the tolerance are
    // none to find.
    if (p.Distance(q) > tol) continue;
    const gp_Vec n = su.Crossed(sv);
    if (std::fabs(n.Dot(d1)) < 0.05 * n.Magnitude() * d1.Magnitude()) continue;
    // Those no single-precision parameters can express within the
    // tolerance (a step of u moving the point farther on a narrow span) are
    // found too, at the nearest parameters.
    const double at = (w - curve.occ->FirstParameter()) / (curve.occ->LastParameter() - curve.occ->FirstParameter());
    bool found = false;
    for (int k = 0; k < count; ++k) found = found || std::fabs(hits[3 * k] - at) < 1e-4;
    EXPECT_TRUE(found) << what << " library crossing at t " << at << " u " << u << " v " << v;
    missed += found ? 0 : 1;
  }
  return missed;
}

TEST(IntersectCurveSurfaceOcct, RandomSplineCrossingsLieOnBothWithinTheTolerance) {
  const float tol = 1e-5f;
  for (unsigned seed : {31u, 32u, 33u}) {
    std::mt19937 g(seed);
    for (int s = 0; s < 3; ++s) {
      const ixrand::Surface surface = ixrand::surface(g, 20, 1.2, 2);
      for (int c = 0; c < 20; ++c) {
        const ixrand::Curve curve = ixcs::crossingCurve(g);
        checkCrossings(
            curve, surface, tol,
            "seed " + std::to_string(seed) + " surface " + std::to_string(s) + " curve " + std::to_string(c));
      }
    }
  }
}

// The same over the wide families: surfaces with narrow spans, C0 knot
// lines and poles, curves of orders up to 10 with narrow spans, C0 joints
// and weights 0.05 to 20.
TEST(IntersectCurveSurfaceOcct, WideSplineCrossingsLieOnBothWithinTheTolerance) {
  const float tol = 1e-5f;
  for (unsigned seed : {51u, 52u, 53u, 54u}) {
    std::mt19937 g(seed);
    for (int s = 0; s < 4; ++s) {
      const ixrand::Surface surface = ixrand::wideSurface(g);
      for (int c = 0; c < 15; ++c) {
        const ixrand::Curve curve = ixcs::wideCrossingCurve(g);
        checkCrossings(
            curve, surface, tol,
            "seed " + std::to_string(seed) + " surface " + std::to_string(s) + " curve " + std::to_string(c));
      }
    }
  }
}

// A curve crossing a narrow span (6e-5 wide, of degree 1 across it and
// rational with weights to 20 along it) of a wide surface twice, 0.009
// apart in t: the piece about the second crossing reaches the span's patch
// without straddling its middle's tangent plane, and the full-step starts
// from its samples do not reach the crossing (seed 161, surface 1, curve 9
// of the wide families).
TEST(IntersectCurveSurfaceOcct, APieceReachingANarrowBentPatchFindsItsCrossing) {
  std::mt19937 g(161u);
  for (int s = 0; s < 2; ++s) {
    const ixrand::Surface surface = ixrand::wideSurface(g);
    for (int c = 0; c < 15; ++c) {
      const ixrand::Curve curve = ixcs::wideCrossingCurve(g);
      if (s == 1 && c == 9) {
        EXPECT_EQ(checkCrossings(curve, surface, 1e-5f, "seed 161 surface 1 curve 9"), 0);
      }
    }
  }
}

// Curves of many narrow spans (up to 60 spans, two fifths of them 1.05e-6 to
// 1e-3 wide, C0 joints, orders up to 10, weights 0.05 to 20) across wide
// surfaces with narrow spans, C0 knot lines and poles: no transversal
// crossing of the library's is missed, however deep the pieces about it
// must be halved, and the search ends within its budget; each crossing
// found lies within the tolerance, or within what two single-precision
// steps of its parameters move the points.
TEST(IntersectCurveSurfaceOcct, CurvesOfManyNarrowSpansMissNoCrossing) {
  const float tol = 1e-5f;
  int missed = 0;
  for (unsigned seed : {71u, 72u, 73u, 74u, 75u, 76u, 77u, 78u, 79u, 80u}) {
    std::mt19937 g(seed);
    for (int s = 0; s < 2; ++s) {
      const ixrand::Surface surface = ixrand::wideSurface(g);
      for (int c = 0; c < 5; ++c) {
        const ixrand::Curve curve = ixcs::wideCrossingCurve(g, 60);
        const std::string what =
            "seed " + std::to_string(seed) + " surface " + std::to_string(s) + " curve " + std::to_string(c);
        missed += checkCrossings(curve, surface, tol, what, true, true);
        const int room = 20;
        int n = 0, status = -1;
        std::vector<float> out(3 * room);
        INTERSECT_CURVE_CURVE_L1(curve.blob.data(), surface.blob.data(), &tol, &room, &n, out.data(), &status);
        EXPECT_EQ(status, 0) << what;
      }
    }
  }
  EXPECT_EQ(missed, 0);
}

// Wide curves (clamped, periodic, polylines; narrow spans, C0 joints,
// weights 0.05 to 20) through a random point of a wide surface at a grazing
// angle (1e-4 to 0.3 radians), along its tangent plane there (touching) or
// lying on it (its u and v iso-curves): the search ends within its budget,
// each crossing found lies within the tolerance (or within what two
// single-precision steps of its parameters move the points), and no
// transversal crossing of the library's is missed by a curve that does not
// lie on the surface.
TEST(IntersectCurveSurfaceOcct, GrazingTouchingAndLyingCurvesMissNoCrossing) {
  const float tol = 1e-5f;
  int missed = 0;
  for (unsigned seed : {92u, 93u, 94u}) {
    std::mt19937 g(seed);
    for (int s = 0; s < 3; ++s) {
      const ixrand::Surface surface = ixrand::wideSurface(g);
      for (const ixcs::SurfaceMeeting how :
           {ixcs::SurfaceMeeting::grazing, ixcs::SurfaceMeeting::touch, ixcs::SurfaceMeeting::onSurface})
        for (int c = 0; c < 4; ++c) {
          const ixrand::Curve curve = ixcs::meetingCurve(g, surface, how);
          const std::string what = "seed " + std::to_string(seed) + " surface " + std::to_string(s) + " meeting " +
                                   std::to_string(static_cast<int>(how)) + " curve " + std::to_string(c);
          // A curve on the surface has no transversal crossing: the
          // library's angle test at its points measures only rounding.
          missed += checkCrossings(curve, surface, tol, what, true, true, how != ixcs::SurfaceMeeting::onSurface);
          const int room = 20;
          int n = 0, status = -1;
          std::vector<float> out(3 * room);
          INTERSECT_CURVE_CURVE_L1(curve.blob.data(), surface.blob.data(), &tol, &room, &n, out.data(), &status);
          EXPECT_EQ(status, 0) << what;
        }
    }
  }
  EXPECT_EQ(missed, 0);
}

}  // namespace
