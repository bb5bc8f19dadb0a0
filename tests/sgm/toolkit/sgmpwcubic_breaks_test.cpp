// Curves of more than 400 samples with many joints refitted as piecewise
// cubics. Parabolic bumps of 60 to 120 spans with C0 joints (some 2,400
// samples): every joint lies on the refitted curve, and the refitted curve
// lies on the source by the modelling library's projection onto it, within
// a few fit tolerances. A degree-1 zigzag of 450 to
// 900 corners needs more than the result's room and is refused.
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/math/pwcfit.h"
#include "sgm/toolkit/sgmpwcubic.h"
#include "sgm/toolkit/sgmtkreport.h"
#include "tests/sgm/sgmocct.h"
#include "tests/sgm/toolkit/toolkitjointed.h"

namespace {

using tktest::Jointed;
using tktest::jointed;
using tktest::zigzag;

// Parabolic bumps of order 3 over x in [0, 32], all to the same side, so
// that each joint turns by 22 to 62 degrees, each span needing some 25
// samples.
Jointed bumps(std::mt19937& g, int spans) {
  std::uniform_real_distribution<double> rise(0.1, 0.3), jitter(0.5, 1.0);
  std::vector<double> xs(static_cast<size_t>(spans) + 1, 0.0);
  double run = 0.0;
  for (int i = 1; i <= spans; ++i) xs[static_cast<size_t>(i)] = run += jitter(g);
  std::vector<sgmocct::Pt> pts;
  std::vector<double> knots = {0.0, 0.0, 0.0};
  std::vector<sgmocct::Pt> joints;
  for (int i = 0; i <= spans; ++i) {
    const double x = 32.0 * xs[static_cast<size_t>(i)] / run;
    if (i > 0) {
      const double x0 = 32.0 * xs[static_cast<size_t>(i) - 1] / run;
      pts.push_back({0.5 * (x0 + x), rise(g) * (x - x0), 0.0});
    }
    pts.push_back({x, 0.0, 0.0});
    if (i > 0 && i < spans) {
      joints.push_back(pts.back());
      knots.insert(knots.end(), 2, static_cast<double>(static_cast<float>(xs[static_cast<size_t>(i)] / run)));
    }
  }
  knots.insert(knots.end(), {1.0, 1.0, 1.0});
  Jointed z = jointed(3, knots, pts);
  z.corners = joints;
  return z;
}

}  // namespace

TEST(SgmPwCubicBreaks, EveryJointOfACurveOfManySamplesIsKept) {
  const float fitTol = 0.001f;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 g(seed);
    const int corners = std::uniform_int_distribution<int>(60, 120)(g);
    const Jointed z = bumps(g, corners);
    {
      // More than 400 samples at the sampling tolerance.
      const float t0 = 0, t1 = 1, tol = 0.01f * SgmToolkitGeoTol();
      const int room = 100000;
      std::vector<float> pts(3 * room), tans(3 * room);
      int n = 0;
      GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &tol, z.blob.data(), &room, pts.data(), tans.data(), &n);
      EXPECT_GT(n, 400) << "seed " << seed;
    }
    std::vector<int32_t> out(PwcFitBlobWords(400), 0);
    int status = -1;
    CURVE_SPAN_POINTS(z.blob.data(), &fitTol, out.data(), &status);
    ASSERT_EQ(status, 0) << "seed " << seed;
    ASSERT_EQ(out[0], 101) << "seed " << seed;

    // The refitted curve, densely: on the source, and through every corner.
    const int dense = 200 * corners;
    std::vector<std::array<double, 3>> fit;
    double worstOff = 0.0;
    for (int i = 0; i <= dense; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(dense);
      const int order = 0;
      float p[12];
      int st = 0;
      SGM_CURVE_EVALUATE(out.data(), &t, &order, p, &st);
      ASSERT_NE(st, 1);
      fit.push_back({p[0], p[1], p[2]});
      if (i % 50 != 0) continue;
      GeomAPI_ProjectPointOnCurve onSource(gp_Pnt(p[0], p[1], p[2]), z.occ);
      ASSERT_GT(onSource.NbPoints(), 0);
      worstOff = std::max(worstOff, onSource.LowerDistance());
    }
    // The fit keeps its tolerance at the samples; between a C0 joint and
    // its neighbours its cubics reach a few times that.
    EXPECT_LT(worstOff, 3.0 * fitTol) << "seed " << seed << ": refitted curve off the source";
    double worstCorner = 0.0;
    size_t from = 0;
    for (const sgmocct::Pt& c : z.corners) {
      // The corners run in x order, as does the refitted curve.
      double best = 1e30;
      size_t at = from;
      for (size_t j = from; j < fit.size(); ++j) {
        const double d = std::hypot(fit[j][0] - c.x, fit[j][1] - c.y, fit[j][2] - c.z);
        if (d < best) best = d, at = j;
        if (fit[j][0] > c.x + 1.0) break;
      }
      from = at;
      worstCorner = std::max(worstCorner, best);
    }
    EXPECT_LT(worstCorner, 4.0 * fitTol) << "seed " << seed << ": " << corners << " corners, a corner cut off";
  }
}

TEST(SgmPwCubicBreaks, AFitBeyondTheResultsRoomIsRefused) {
  // Each corner of a zigzag is a break of the fit: more than 400 corners
  // need more than the result's room.
  const float fitTol = 0.001f;
  for (unsigned seed = 1; seed <= 3; ++seed) {
    std::mt19937 g(seed);
    const Jointed z = zigzag(g, std::uniform_int_distribution<int>(450, 900)(g));
    std::vector<int32_t> out(PwcFitBlobWords(400), 0);
    int status = -1;
    CURVE_SPAN_POINTS(z.blob.data(), &fitTol, out.data(), &status);
    EXPECT_EQ(status, 2) << "seed " << seed;
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), static_cast<long>(out.size())) << "seed " << seed;
  }
}
