// Centres and radii of curves against closed forms: arcs from their own
// data (placed), circles made of members, the circle of curvature of a
// helix, and straight lines.
#include "sgm/toolkit/sgmarccenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "db/util/dbgeom.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmcurvetestutil.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h57_arccenter_test {

using namespace tktest;

TEST(SgmArcCenter, ArcsAnswerFromTheirOwnDataWithTheirPlacement) {
  // A quarter arc of radius 5 about (1, 2) at height 3, turned a quarter
  // about z and moved by (10, 0, -1): the centre goes to (8, 1, 2).
  const double place[12] = {0, -1, 0, 10, 1, 0, 0, 0, 0, 0, 1, -1};
  const std::vector<int32_t> a = curveBlob(
      SGM_CURVE_FORM_ARC, {word(3), word(1), word(2), word(5), word(0.2), word(0.2 + kPi / 2)}, 0, 1, 0, place);
  float r = 0, p[3], c[3];
  ASSERT_EQ(ARC_CENTER_RADIUS_DBL(a.data(), 0.25f, &r, p, c), SGM_ARC_CENTER_OK);
  EXPECT_NEAR(r, 5.0, 1e-5);
  EXPECT_NEAR(c[0], 8.0, 1e-5);
  EXPECT_NEAR(c[1], 1.0, 1e-5);
  EXPECT_NEAR(c[2], 2.0, 1e-5);
  // The point is the arc's own at t: angle 0.2 + pi / 8 about (1, 2).
  const double ang = 0.2 + kPi / 8, lx = 1 + 5 * std::cos(ang), ly = 2 + 5 * std::sin(ang);
  EXPECT_NEAR(p[0], -ly + 10, 1e-5);
  EXPECT_NEAR(p[1], lx, 1e-5);
  EXPECT_NEAR(p[2], 2.0, 1e-5);
}

TEST(SgmArcCenter, OtherCurvesAnswerFromThreeNearbyPoints) {
  float r = 0, p[3], c[3];
  // A full circle made of two half arcs is closed: at 0.5 its samples are
  // 0.49, 0.5 and 0.51.
  const std::vector<int32_t> circle = composite({arc(2, 0, kPi, 1, 1), arc(2, kPi, 2 * kPi, 1, 1)});
  ASSERT_EQ(ARC_CENTER_RADIUS_DBL(circle.data(), 0.5f, &r, p, c), SGM_ARC_CENTER_OK);
  EXPECT_NEAR(r, 2.0, 1e-4);
  EXPECT_NEAR(c[0], 1.0, 1e-4);
  EXPECT_NEAR(c[1], 1.0, 1e-4);
  EXPECT_NEAR(p[0], -1.0, 1e-5);
  // A helix x = R cos a, y = R sin a, z = k a has the radius of curvature
  // (R^2 + k^2) / R, its centre on the line from the point through the axis.
  const double R = 2, H = 3, k = H / (2 * kPi);
  const std::vector<int32_t> h = helix(R, H, 1);
  for (float t : {0.0f, 0.3f, 1.0f}) {
    ASSERT_EQ(ARC_CENTER_RADIUS_DBL(h.data(), t, &r, p, c), SGM_ARC_CENTER_OK) << t;
    const double rho = (R * R + k * k) / R, a = 2 * kPi * t;
    EXPECT_NEAR(r, rho, 2e-3 * rho) << t;
    EXPECT_NEAR(p[0], R * std::cos(a), 1e-5) << t;
    EXPECT_NEAR(p[2], H * t, 1e-5) << t;
    // Sampled on one side at the ends, the centre moves a little along z.
    EXPECT_NEAR(c[0], (R - rho) * std::cos(a), 0.02) << t;
    EXPECT_NEAR(c[1], (R - rho) * std::sin(a), 0.02) << t;
  }
  // A straight line: code 3.
  const std::vector<int32_t> l = line(0, 0, 0, 2, 4, 6);
  EXPECT_EQ(ARC_CENTER_RADIUS_DBL(l.data(), 0.5f, &r, p, c), SGM_ARC_CENTER_STRAIGHT);
  // A bad form fails.
  std::vector<int32_t> bad = l;
  bad[0] = 99;
  EXPECT_EQ(ARC_CENTER_RADIUS_DBL(bad.data(), 0.5f, &r, p, c), SGM_ARC_CENTER_EVAL_FAILED);
}

class SgmArcCenterStored : public geomtest::GeomSession {};

TEST_F(SgmArcCenterStored, ByIdStraightCurvesGiveRadiusMinusOne) {
  const int32_t arcId = sgmcurvetest::storeGeomBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, arc(4, 0, kPi, 1, 0, 2));
  const int32_t lineId = sgmcurvetest::storeGeomBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, line(0, 0, 0, 2, 4, 6));
  ASSERT_NE(arcId, 0);
  ASSERT_NE(lineId, 0);
  float p[3], c[3] = {7, 7, 7}, r = 0;
  ASSERT_EQ(SgmGetArcCenterRadius(arcId, p, c, &r), 0);
  EXPECT_NEAR(r, 4.0, 1e-5);
  EXPECT_NEAR(c[0], 1.0, 1e-5);
  EXPECT_NEAR(c[2], 2.0, 1e-5);
  EXPECT_NEAR(p[1], 4.0, 1e-5);  // the top of the half circle
  c[0] = c[1] = c[2] = 7;
  ASSERT_EQ(SgmUGetArcCenterRadius(lineId, 0.5f, p, c, &r), 0);
  EXPECT_EQ(r, -1.0f);
  EXPECT_EQ(c[0], 7.0f);
  EXPECT_NEAR(p[1], 2.0, 1e-6);
  // An unknown id: the read's status, nothing written.
  float q[3] = {9, 9, 9};
  r = 9;
  EXPECT_NE(SgmGetArcCenterRadius(lineId + 1000, q, c, &r), 0);
  EXPECT_EQ(q[0], 9.0f);
  EXPECT_EQ(r, 9.0f);
}

}  // namespace h57_arccenter_test
