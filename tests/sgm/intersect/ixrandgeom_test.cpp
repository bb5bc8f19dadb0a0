// The random geometry of the intersection tests gives the modelling library
// the very data its blobs hold: every pole, weight and knot of the
// library's curves and surfaces is the single-precision value of the blob's
// word, and the two evaluate alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "tests/sgm/ixcurvesurface.h"
#include "tests/sgm/ixrandgeom.h"

namespace {

bool single(double x) { return static_cast<double>(static_cast<float>(x)) == x; }

// The library's curve against the blob: single-precision data where the
// library holds the blob's poles (a stretch of a curve is the library's
// segment of it, with knots inserted), and points at 41 parameters of the
// blob's [0, 1] within 1e-12 of the size (a reversed blob and the
// library's reversed curve run alike).
void checkCurve(const ixrand::Curve& c, const std::string& what) {
  if (c.occ->NbPoles() == static_cast<int>(c.poles.size())) {
    for (int i = 1; i <= c.occ->NbPoles(); ++i) {
      const gp_Pnt p = c.occ->Pole(i);
      EXPECT_TRUE(single(p.X()) && single(p.Y()) && single(p.Z())) << what << " pole " << i;
      EXPECT_TRUE(single(c.occ->Weight(i))) << what << " weight " << i;
    }
    for (int i = 1; i <= c.occ->NbKnots(); ++i) EXPECT_TRUE(single(c.occ->Knot(i))) << what << " knot " << i;
  }
  const double f = c.occ->FirstParameter(), l = c.occ->LastParameter();
  for (int k = 0; k <= 40; ++k) {
    const double t = k / 40.0;
    double r[12] = {};
    int status = 0;
    CrvevlDbl(c.blob.data(), t, 0, r, &status);
    ASSERT_EQ(status, 0) << what;
    const gp_Pnt q = c.occ->Value(f + t * (l - f));
    const double size = 1.0 + std::fabs(q.X()) + std::fabs(q.Y()) + std::fabs(q.Z());
    EXPECT_LE(q.Distance(gp_Pnt(r[0], r[1], r[2])), 1e-12 * size) << what << " at " << t;
  }
}

void checkSurface(const ixrand::Surface& s, const std::string& what) {
  for (int i = 1; i <= s.occ->NbUPoles(); ++i)
    for (int j = 1; j <= s.occ->NbVPoles(); ++j) {
      const gp_Pnt p = s.occ->Pole(i, j);
      EXPECT_TRUE(single(p.X()) && single(p.Y()) && single(p.Z())) << what << " pole " << i << " " << j;
      EXPECT_TRUE(single(s.occ->Weight(i, j))) << what << " weight " << i << " " << j;
    }
  for (int k = 0; k <= 10; ++k)
    for (int m = 0; m <= 10; ++m) {
      const double u = k / 10.0, v = m / 10.0;
      double r[SGM_SURFACE_RESULT_DOUBLES] = {};
      int status = 0;
      SrfevlDbl(s.blob.data(), u, v, 0, r, &status);
      ASSERT_NE(status, 1) << what;
      const gp_Pnt q = s.occ->Value(u, v);
      const double size = 1.0 + std::fabs(q.X()) + std::fabs(q.Y()) + std::fabs(q.Z());
      EXPECT_LE(q.Distance(gp_Pnt(r[0], r[1], r[2])), 1e-12 * size) << what << " at " << u << " " << v;
    }
}

TEST(IntersectRandomGeometry, TheLibrarysCurvesAndSurfacesHoldTheBlobsData) {
  for (unsigned seed : {5u, 6u, 7u}) {
    std::mt19937 g(seed);
    const std::string at = "seed " + std::to_string(seed);
    for (int k = 0; k < 3; ++k) {
      const ixrand::CurvePair p = ixrand::curvePair(g, static_cast<ixrand::Meeting>(k));
      checkCurve(p.a, at + " pair a"), checkCurve(p.b, at + " pair b");
    }
    for (int k = 0; k < 6; ++k) {
      const ixrand::WidePair p = ixrand::widePair(g, static_cast<ixrand::WideMeeting>(k));
      checkCurve(p.a, at + " wide pair a " + std::to_string(k)),
          checkCurve(p.b, at + " wide pair b " + std::to_string(k));
    }
    checkCurve(ixcs::crossingCurve(g), at + " crossing curve");
    checkCurve(ixcs::wideCrossingCurve(g), at + " wide crossing curve");
    checkSurface(ixrand::surface(g), at + " surface");
    checkSurface(ixrand::wideSurface(g), at + " wide surface");
    checkSurface(ixrand::wideSurface(g, 8, true), at + " wall");
  }
}

}  // namespace
