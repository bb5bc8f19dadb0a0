// Crossings of random B-spline curves with random B-spline surfaces against
// the modelling library's curve/surface intersection of the same geometry:
// every crossing found lies within the tolerance of both the curve and the
// surface, and the library's crossings are found.
#include <gtest/gtest.h>

#include <GeomAPI_IntCS.hxx>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "sgm/intersect/curvesurface.h"
#include "tests/sgm/ixcurvesurface.h"

namespace {

TEST(IntersectCurveSurfaceOcct, RandomSplineCrossingsLieOnBothWithinTheTolerance) {
  const float tol = 1e-5f;
  for (unsigned seed : {31u, 32u, 33u}) {
    std::mt19937 g(seed);
    for (int s = 0; s < 3; ++s) {
      const ixrand::Surface surface = ixrand::surface(g, 20, 1.2, 2);
      for (int c = 0; c < 20; ++c) {
        const ixrand::Curve curve = ixcs::crossingCurve(g);
        const std::string what =
            "seed " + std::to_string(seed) + " surface " + std::to_string(s) + " curve " + std::to_string(c);
        const int room = 20;
        int count = 0;
        std::vector<float> hits(3 * room);
        std::vector<int> tangent(room);
        INTERSECT_CURVE_SURFACE(curve.blob.data(), surface.blob.data(), &tol, &room, &count, hits.data(),
                                tangent.data());
        ASSERT_GE(count, 0) << what;
        ASSERT_LE(count, room) << what;
        for (int k = 0; k < count; ++k) {
          const double t = hits[3 * k], u = hits[3 * k + 1], v = hits[3 * k + 2];
          // The curve's point and the surface's lie within the tolerance of
          // each other, so each within it of the other's geometry; beyond it
          // only by what single-precision parameters can express where the
          // derivatives are long (knots 0.001 apart).
          gp_Pnt pc, ps;
          gp_Vec ct, su, sv;
          curve.occ->D1(t, pc, ct);
          surface.occ->D1(u, v, ps, su, sv);
          const double ulp = std::ldexp(1.0, -24);
          const double rounding = ulp * (ct.Magnitude() + su.Magnitude() + sv.Magnitude());
          EXPECT_LE(pc.Distance(ps), tol + rounding) << what << " crossing " << k << " t " << t;
          EXPECT_LE(pc.Distance(ps), 3 * tol) << what << " crossing " << k << " t " << t;
        }
        // Every transversal crossing of the library's is among ours.
        GeomAPI_IntCS ref(curve.occ, surface.occ);
        ASSERT_TRUE(ref.IsDone()) << what;
        for (int i = 1; i <= ref.NbPoints(); ++i) {
          double u = 0, v = 0, w = 0;
          ref.Parameters(i, u, v, w);
          gp_Pnt p;
          gp_Vec d1, su, sv;
          curve.occ->D1(w, p, d1);
          surface.occ->D1(u, v, p, su, sv);
          const gp_Vec n = su.Crossed(sv);
          if (std::fabs(n.Dot(d1)) < 0.05 * n.Magnitude() * d1.Magnitude()) continue;
          bool found = false;
          for (int k = 0; k < count; ++k) found = found || std::fabs(hits[3 * k] - w) < 1e-4;
          EXPECT_TRUE(found) << what << " library crossing at t " << w;
        }
      }
    }
  }
}

}  // namespace
