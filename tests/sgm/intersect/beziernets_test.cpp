// The Bezier nets of random B-spline curves and surfaces of the wide
// families (narrow spans, C0 joints, periodic curves, polylines, poles,
// weights 0.05 to 20) beside the modelling library's points of the same
// geometry: every net gives the library's points of its span or patch, its
// box holds them, and so do the boxes of its halves.
#include "sgm/intersect/beziernets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/geosurface.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/ixrandgeom.h"

namespace {

// Whether the point lies in the box, up to rounding.
bool inBox(const double* lo, const double* hi, const gp_Pnt& p) {
  const double x[3] = {p.X(), p.Y(), p.Z()};
  for (int c = 0; c < 3; ++c) {
    // The slack has a fixed part and a part that grows with the coordinate: 1e-9 at 0, but 2.1e-8
    // at 20. Large coordinates are therefore not failed for ordinary rounding.
    const double slack = 1e-9 * (1.0 + std::fabs(x[c]));
    if (x[c] < lo[c] - slack || x[c] > hi[c] + slack) return false;
  }
  return true;
}

double gap(const double* x, const gp_Pnt& p) {
  return std::sqrt((x[0] - p.X()) * (x[0] - p.X()) + (x[1] - p.Y()) * (x[1] - p.Y()) + (x[2] - p.Z()) * (x[2] - p.Z()));
}

TEST(BezierNets, CurveSpanNetsGiveAndHoldTheLibrarysPoints) {
  // Fixed seeds make the random curves repeat from run to run, so the seed and index in a failure
  // message are enough to find the curve again.
  for (unsigned seed : {41u, 42u, 43u}) {
    std::mt19937 g(seed);
    for (int k = 0; k < 40; ++k) {
      const ixrand::Curve curve = ixrand::wideCurve(g);
      const std::string what = "seed " + std::to_string(seed) + " curve " + std::to_string(k);
      const sgmix::CurveNets cn = sgmix::curveNetsOf(curve.blob.data());
      ASSERT_TRUE(cn.ok) << what;
      ASSERT_FALSE(cn.ta.empty()) << what;
      // The ends are compared exactly, without a tolerance: span limits are fractions of the whole
      // curve, running from 0 to 1.
      EXPECT_EQ(cn.ta.front(), 0.0) << what;
      EXPECT_EQ(cn.tb.back(), 1.0) << what;
      // A span has m control points of four doubles each, so for a cubic the net of span 2 starts
      // at double 2 * 4 * 4 = 32.
      const int p = cn.degree, m = p + 1;
      const double t0 = curve.occ->FirstParameter(), t1 = curve.occ->LastParameter();
      for (size_t s = 0; s < cn.ta.size(); ++s) {
        // Neighbours must share the very same break value. With the exact ends above and the
        // strict order below, this means the spans tile [0, 1] without gap or overlap.
        if (s > 0) {
          EXPECT_EQ(cn.ta[s], cn.tb[s - 1]) << what;
        }
        ASSERT_LT(cn.ta[s], cn.tb[s]) << what;
        const double* net = cn.nets.data() + s * 4 * m;
        double lo[3], hi[3], left[4 * sgmix::kNetMaxOrder], right[4 * sgmix::kNetMaxOrder], llo[3], lhi[3], rlo[3],
            rhi[3];
        ASSERT_TRUE(sgmix::netBox(net, m, lo, hi)) << what;
        // Halving keeps the degree, so both halves are again nets of m points and can be boxed
        // with the same count.
        sgmix::halveCurveNet(net, p, left, right);
        ASSERT_TRUE(sgmix::netBox(left, m, llo, lhi) && sgmix::netBox(right, m, rlo, rhi)) << what;
        // Only points inside the span are sampled, from 1/16 to 15/16. The middle, j = 8, is
        // exactly 0.5 and is tested against the left half.
        for (int j = 1; j < 16; ++j) {
          const double f = j / 16.0;
          // Two mappings are chained: f to a fraction of the curve, then to the library's own
          // range. In span [0.25, 0.5], f = 0.5 gives 0.375, which on a range from 2 to 6 is
          // parameter 3.5.
          const gp_Pnt q = curve.occ->Value(t0 + (cn.ta[s] + f * (cn.tb[s] - cn.ta[s])) * (t1 - t0));
          double x[3];
          ASSERT_TRUE(sgmix::curveNetPoint(net, p, f, x)) << what;
          EXPECT_LE(gap(x, q), 1e-9 * (1.0 + std::fabs(q.X()) + std::fabs(q.Y()) + std::fabs(q.Z())))
              << what << " span " << s << " at " << f;
          EXPECT_TRUE(inBox(lo, hi, q)) << what << " span " << s << " at " << f;
          EXPECT_TRUE(f <= 0.5 ? inBox(llo, lhi, q) : inBox(rlo, rhi, q)) << what << " span " << s << " at " << f;
        }
      }
    }
  }
}

TEST(BezierNets, SurfacePatchNetsGiveAndHoldTheLibrarysPoints) {
  for (unsigned seed : {44u, 45u, 46u}) {
    std::mt19937 g(seed);
    for (int k = 0; k < 6; ++k) {
      const ixrand::Surface surface = ixrand::wideSurface(g);
      const std::string what = "seed " + std::to_string(seed) + " surface " + std::to_string(k);
      const sgmix::SurfaceNets sn = sgmix::surfaceNetsOf(surface.blob.data());
      ASSERT_TRUE(sn.ok) << what;
      const int pu = sn.pu, pv = sn.pv, count = (pu + 1) * (pv + 1);
      // One patch is expected for each rectangle between neighbouring distinct knots: 4 knots in u
      // and 3 in v give 3 * 2 = 6.
      EXPECT_EQ(sn.ua.size(), static_cast<size_t>(surface.occ->NbUKnots() - 1) * (surface.occ->NbVKnots() - 1)) << what;
      double area = 0.0;
      for (size_t q = 0; q < sn.ua.size(); ++q) {
        area += (sn.ub[q] - sn.ua[q]) * (sn.vb[q] - sn.va[q]);
        EXPECT_EQ(sn.exact[q], 1) << what << " patch " << q;
        const double* net = sn.nets.data() + q * 4 * count;
        // Entries 0 and 1 take the halves in u, 2 and 3 those in v. Each half has as many control
        // points as the whole patch.
        std::vector<double> h[4];
        for (auto& x : h) x.resize(static_cast<size_t>(4 * count));
        double lo[3], hi[3], blo[4][3], bhi[4][3];
        ASSERT_TRUE(sgmix::netBox(net, count, lo, hi)) << what;
        sgmix::halvePatchNet(net, pu, pv, true, h[0].data(), h[1].data());
        sgmix::halvePatchNet(net, pu, pv, false, h[2].data(), h[3].data());
        for (int c = 0; c < 4; ++c) ASSERT_TRUE(sgmix::netBox(h[c].data(), count, blo[c], bhi[c])) << what;
        for (int j = 1; j < 8; ++j)
          for (int i = 1; i < 8; ++i) {
            const double fu = i / 8.0, fv = j / 8.0;
            // Unlike the curve test, the patch limits go to the library unscaled, since these
            // surfaces are parametrised over the unit square.
            const gp_Pnt p =
                surface.occ->Value(sn.ua[q] + fu * (sn.ub[q] - sn.ua[q]), sn.va[q] + fv * (sn.vb[q] - sn.va[q]));
            double x[3];
            ASSERT_TRUE(sgmix::patchNetPoint(net, pu, pv, fu, fv, x)) << what;
            EXPECT_LE(gap(x, p), 1e-9 * (1.0 + std::fabs(p.X()) + std::fabs(p.Y()) + std::fabs(p.Z())))
                << what << " patch " << q << " at " << fu << " " << fv;
            EXPECT_TRUE(inBox(lo, hi, p)) << what << " patch " << q;
            EXPECT_TRUE(fu <= 0.5 ? inBox(blo[0], bhi[0], p) : inBox(blo[1], bhi[1], p)) << what << " patch " << q;
            EXPECT_TRUE(fv <= 0.5 ? inBox(blo[2], bhi[2], p) : inBox(blo[3], bhi[3], p)) << what << " patch " << q;
          }
      }
      // The patch rectangles must add up to the unit square, so a lost patch lowers the sum and a
      // repeated one raises it. The tolerance covers only the rounding of the summation.
      EXPECT_NEAR(area, 1.0, 1e-12) << what;
    }
  }
}

// The patches of a surface under every orientation code and a placement
// give the evaluator's points of the blob's (u, v).
TEST(BezierNets, PatchNetsFollowTheOrientationAndThePlacement) {
  std::mt19937 g(47u);
  const ixrand::Surface surface = ixrand::wideSurface(g);
  for (int code = 0; code < 8; ++code) {
    // Each code starts from a fresh copy, so no change carries over to the next.
    std::vector<int32_t> blob = surface.blob;
    blob[4] = code;
    blob[3] = 1;
    // Three rows of a rotation, each followed by its shift: the origin goes to (2, -1, 3). The
    // rows are unit length and mutually perpendicular, so lengths are kept.
    const double m[12] = {0.0, -1.0, 0.0, 2.0, 0.6, 0.0, 0.8, -1.0, -0.8, 0.0, 0.6, 3.0};
    for (int j = 0; j < 12; ++j) blob[static_cast<size_t>(6 + j)] = geomtest::word(m[j]);
    const sgmix::SurfaceNets sn = sgmix::surfaceNetsOf(blob.data());
    ASSERT_TRUE(sn.ok) << code;
    const int count = (sn.pu + 1) * (sn.pv + 1);
    for (size_t q = 0; q < sn.ua.size(); ++q)
      for (double f : {0.2, 0.6, 0.9}) {
        // The fractions in u and v differ, for example 0.2 and 0.8, so that exchanging the two
        // directions would show up as a wrong point.
        const double u = sn.ua[q] + f * (sn.ub[q] - sn.ua[q]), v = sn.va[q] + (1.0 - f) * (sn.vb[q] - sn.va[q]);
        double r[SGM_SURFACE_RESULT_DOUBLES] = {}, x[3];
        int status = 0;
        // The evaluator reads the same changed blob as the nets, so any rounding of the
        // placement's entries affects both sides alike.
        SrfevlDbl(blob.data(), u, v, 0, r, &status);
        ASSERT_NE(status, 1);
        // The fractions are passed as they are, because the nets must already account for the
        // orientation code.
        ASSERT_TRUE(sgmix::patchNetPoint(sn.nets.data() + q * 4 * count, sn.pu, sn.pv, f, 1.0 - f, x));
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(x[c], r[c], 1e-9 * (1.0 + std::fabs(r[c]))) << code << " patch " << q;
      }
  }
}

}  // namespace
