// Equal-arc division of curves whose spans hold more joints than the
// sampler's first room: degree-1 zigzags of 450 to 900 corners turning by
// 33 to 90 degrees, divided into 1 to 3 pieces. The pieces meet at the
// modelling library's equal-abscissa points of the same curve, and every
// corner lies on its piece.
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_UniformAbscissa.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geom/eval/geocurve.h"
#include "sgm/toolkit/sgmequalarc.h"
#include "tests/sgm/sgmocct.h"
#include "tests/sgm/toolkit/toolkitjointed.h"

namespace {

// Evaluates at order 0, for the position alone. Only status 1 counts as a failure here, so a point
// returned with some other nonzero status is still used.
void eaPoint(const int32_t* blob, float t, double* p) {
  float r[12];
  int st = 0;
  const int order = 0;
  SGM_CURVE_EVALUATE(blob, &t, &order, r, &st);
  ASSERT_NE(st, 1);
  for (int c = 0; c < 3; ++c) p[c] = r[c];
}

}  // namespace

TEST(CurveEqualArcBreaks, ManyJointedCurvesAreDividedAtTheLibrarysAbscissae) {
  const float tol = 0.001f;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 g(seed);
    const int corners = std::uniform_int_distribution<int>(450, 900)(g);
    const int n = std::uniform_int_distribution<int>(1, 3)(g);
    const tktest::Jointed z = tktest::zigzag(g, corners);
    GeomAdaptor_Curve adaptor(z.occ);
    const double total = GCPnts_AbscissaPoint::Length(adaptor);
    // Asks for one point more than there are pieces, as both curve ends count: three pieces need
    // four points.
    GCPnts_UniformAbscissa division(adaptor, n + 1, 1e-9);
    ASSERT_TRUE(division.IsDone());
    ASSERT_EQ(division.NbPoints(), n + 1);

    const int nc = 1, capacity = 2000000;
    std::vector<int> positions(static_cast<size_t>(n) + 1, 0);
    std::vector<int32_t> output(static_cast<size_t>(capacity) + 16, 0);
    int status = -1;
    CURVE_EQUAL_ARC_POINTS_A(&nc, z.blob.data(), &n, &capacity, &tol, positions.data(), output.data(), &status);
    ASSERT_EQ(status, 0) << "seed " << seed;

    std::vector<std::array<double, 3>> dense;
    for (int k = 0; k < n; ++k) {
      // Positions count words from 1, hence the step back to a 0-based offset.
      int32_t* piece = output.data() + positions[static_cast<size_t>(k)] - 1;
      ASSERT_EQ(piece[0], 101);
      double a[3], b[3];
      eaPoint(piece, 0.0f, a);
      eaPoint(piece, 1.0f, b);
      // The library numbers its points from 1, so piece 0 runs from point 1 to point 2.
      const gp_Pnt qa = adaptor.Value(division.Parameter(k + 1)), qb = adaptor.Value(division.Parameter(k + 2));
      EXPECT_LT(std::hypot(a[0] - qa.X(), a[1] - qa.Y(), a[2] - qa.Z()), 1e-5 * total)
          << "seed " << seed << " piece " << k;
      EXPECT_LT(std::hypot(b[0] - qb.X(), b[1] - qb.Y(), b[2] - qb.Z()), 1e-5 * total)
          << "seed " << seed << " piece " << k;
      // About 200 samples per corner whatever n is: 600 corners in 3 pieces give 40000 steps on
      // each piece.
      const int steps = 200 * corners / n;
      for (int i = 0; i <= steps; ++i) {
        double p[3];
        eaPoint(piece, static_cast<float>(i) / static_cast<float>(steps), p);
        dense.push_back({p[0], p[1], p[2]});
      }
    }
    // Corners and samples both follow the curve, so the search for each corner resumes at the
    // sample nearest the last one. Starting over each time would give the same distances but cost
    // far more.
    double worstCorner = 0.0;
    size_t from = 0;
    for (const sgmocct::Pt& c : z.corners) {
      double best = 1e30;
      size_t at = from;
      for (size_t j = from; j < dense.size(); ++j) {
        const double d = std::hypot(dense[j][0] - c.x, dense[j][1] - c.y, dense[j][2] - c.z);
        if (d < best) best = d, at = j;
        // Ends the scan once samples lie more than 1 past the corner in x, which relies on the
        // zigzag advancing in x.
        if (dense[j][0] > c.x + 1.0) break;
      }
      from = at;
      worstCorner = std::max(worstCorner, best);
    }
    // With tol 0.001 a corner may lie at most 0.004 from its nearest sample. Matching end points
    // alone would not reveal a joint dropped inside a piece.
    EXPECT_LT(worstCorner, 4.0 * tol) << "seed " << seed << ": " << corners << " corners, a corner cut off";
  }
}
