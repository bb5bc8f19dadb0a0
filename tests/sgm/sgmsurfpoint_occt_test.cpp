// Points of B-spline surfaces evaluated alone (order 0) against the
// modelling library's D0 on the same poles, knots and weights, and against
// the point of the first-order evaluation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geom/eval/geosurface.h"
#include "sgmocct.h"
#include "sgmtestblobs.h"

namespace {

TEST(SgmSurfacePointOcct, OrderZeroPointsAgreeWithTheLibrary) {
  const std::vector<double> uk = {0, 0, 0, 0, 0.2, 0.35, 0.6, 1, 1, 1, 1}, vk = {0, 0, 0, 0.5, 1, 1, 1};
  for (bool rational : {false, true}) {
    const sgmocct::SplineSurface s = sgmocct::splineSurface(4, 3, uk, vk, 7, 4, rational);
    const std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, s.data);
    for (int j = 0; j <= 20; ++j)
      for (int i = 0; i <= 20; ++i) {
        const double u = i / 20.0, v = j / 20.0;
        double p0[SGM_SURFACE_RESULT_DOUBLES] = {}, p1[SGM_SURFACE_RESULT_DOUBLES] = {};
        int st0 = -1, st1 = -1;
        SrfevlDbl(blob.data(), u, v, 0, p0, &st0);
        SrfevlDbl(blob.data(), u, v, 1, p1, &st1);
        ASSERT_EQ(st0, 0);
        const gp_Pnt q = s.occ->Value(u, v);
        const std::string at = std::to_string(u) + " " + std::to_string(v) + (rational ? " rational" : "");
        EXPECT_NEAR(p0[0], q.X(), 1e-13) << at;
        EXPECT_NEAR(p0[1], q.Y(), 1e-13) << at;
        EXPECT_NEAR(p0[2], q.Z(), 1e-13) << at;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p0[c], p1[c], 1e-13) << at;
      }
  }
}

}  // namespace
