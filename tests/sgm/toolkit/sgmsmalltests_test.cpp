// Small geometric tests and constructions against hand-worked answers: the
// plane covering a box, straight and planar curves, segment and polyline
// crossings, and the display constant handed to each display property.
#include "sgm/toolkit/sgmsmalltests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geom/eval/geosurface.h"
#include "platform/kdb/kdb.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h61_smalltests_test {

using namespace tktest;

std::vector<float> surfacePoint(const std::vector<int32_t>& blob, float u, float v) {
  float r[12];
  int st = 0;
  SgmSurfaceEvaluate(blob.data(), u, v, 1, r, &st);
  EXPECT_EQ(st, 0);
  return {r[0], r[1], r[2], r[3], r[4], r[5]};
}

TEST(SgmSmallTests, PlaneOverBoxCoversTheProjectedCorners) {
  struct Case {
    std::string name;
    float plane[4], point[3], box[6];
    float projected[3], farCorner[3], R;
  };
  const float r5 = std::sqrt(5.0f);
  const std::vector<Case> cases = {
      // In the plane, the point at the centre: the first of the equally
      // far corners, (0, 0, 0), gives the first axis.
      {"flat box", {0, 0, 1, 0}, {1, 2, 5}, {0, 0, 0, 2, 4, 0}, {1, 2, 0}, {0, 0, 0}, 1.1f * r5},
      // A solid box seen along z onto z = -1.
      {"solid box", {0, 0, 1, -1}, {1, 2, 7}, {0, 0, 0, 2, 4, 3}, {1, 2, -1}, {0, 0, -1}, 1.1f * r5},
      // Along x onto x = 10: corners (10, y, z); the point off centre.
      {"along x", {1, 0, 0, 10}, {0, 0, 0}, {-1, -1, -2, 1, 3, 2}, {10, 0, 0}, {10, 3, -2}, 1.1f * std::sqrt(13.0f)},
  };
  for (const Case& c : cases) {
    float point[3] = {c.point[0], c.point[1], c.point[2]};
    std::vector<int32_t> blob(64, 0);
    int status = -1;
    PLANE_SURFACE_OVER_BOX(c.plane, point, c.box, blob.data(), &status);
    ASSERT_EQ(status, 0) << c.name;
    EXPECT_EQ(blob[0], SGM_SURFACE_FORM_PLANE) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(point[k], c.projected[k], 1e-5) << c.name;
    const std::vector<float> centre = surfacePoint(blob, 0.5f, 0.5f), far = surfacePoint(blob, 1.0f, 0.5f);
    const std::vector<float> side = surfacePoint(blob, 0.5f, 1.0f);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(centre[k], c.projected[k], 1e-5) << c.name;
      // R along the first axis from the centre, R/1.1 of it reaching the
      // farthest corner.
      EXPECT_NEAR(c.projected[k] + (far[k] - c.projected[k]) / 1.1f, c.farCorner[k], 1e-4) << c.name;
      const double nl = std::hypot(centre[3], centre[4], centre[5]);
      EXPECT_NEAR(std::fabs(centre[3 + k]) / nl, std::fabs(c.plane[k]), 1e-5) << c.name;
    }
    const double sideLen = std::hypot(side[0] - centre[0], side[1] - centre[1], side[2] - centre[2]);
    EXPECT_NEAR(sideLen, c.R, 1e-4) << c.name;
  }
  // A box that is one point at the point: no axis, status 1.
  const float plane[4] = {0, 0, 1, 0}, box[6] = {1, 1, 0, 1, 1, 0};
  float point[3] = {1, 1, 3};
  std::vector<int32_t> blob(64, 0);
  int status = 0;
  PLANE_SURFACE_OVER_BOX(plane, point, box, blob.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(blob[0], 0);
  EXPECT_EQ(point[2], 0.0f);
}

TEST(SgmSmallTests, StraightAndPlanarCurves) {
  struct Case {
    std::string name;
    std::vector<int32_t> curve;
    int straight, planar;
    double normal[3], e;  // the plane (either sense) for curves that are not straight
  };
  const std::vector<Case> cases = {
      {"line", line(1, 2, 3, 4, -2, 7), 1, 1, {0, 0, 0}, 0},
      {"arc", arc(2, 0.3, 2.5, 1, -1, 4), 0, 1, {0, 0, 1}, -4},
      {"helix", helix(1, 3, 1), 0, 0, {0, 0, 0}, 0},
      // A helix rising by less than the tolerance counts as planar.
      {"flat helix", helix(1, 0.001, 1), 0, 1, {0, 0, 1}, 0},
      // A line, then a quarter arc in the plane z = 0 turning off it.
      {"line and arc", composite({line(-2, 0, 0, 0, 0, 0), arc(1, -kPi / 2, 0, 0, 1, 0)}), 0, 1, {0, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    int straight = -1, planar = -1;
    float plane[4] = {7, 7, 7, 7};
    CURVE_LINEAR_PLANAR_TEST(c.curve.data(), &straight, &planar, plane);
    EXPECT_EQ(straight, c.straight) << c.name;
    EXPECT_EQ(planar, c.planar) << c.name;
    if (c.straight == 1) {
      for (float x : plane) EXPECT_EQ(x, 7.0f) << c.name;
    } else if (c.planar == 1) {
      const double sense = plane[0] * c.normal[0] + plane[1] * c.normal[1] + plane[2] * c.normal[2] > 0 ? 1 : -1;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(plane[k], sense * c.normal[k], 1e-3) << c.name;
      EXPECT_NEAR(plane[3], sense * c.e, 1e-3) << c.name;
    }
  }
}

TEST(SgmSmallTests, SegmentCrossesPolyline) {
  const float p0[2] = {0, 0}, p1[2] = {10, 0};
  struct Case {
    std::string name;
    std::vector<float> poly;
    std::vector<float> xs;  // crossing x along the segment
  };
  const std::vector<Case> cases = {
      {"zig-zag", {2, -1, 3, 1, 4, -1, 6, 1}, {2.5f, 3.5f, 5.0f}},
      // Through an interior vertex: both pieces give the fraction 0.5.
      {"vertex", {4, -1, 5, 0, 6, 1}, {5.0f}},
      // Crossings at fractions 0.005 and 0.995 are ignored.
      {"near the ends", {0.05f, -1, 0.05f, 1, 9.95f, 1, 9.95f, -1}, {}},
      {"touching end", {12, -1, 12, 1}, {}},
      {"one point", {5, -1}, {}},
  };
  for (const Case& c : cases) {
    float out[50];
    const int n = static_cast<int>(c.poly.size() / 2);
    const int count = SEGMENT_POLYLINE_CROSSINGS(p0, p1, n, c.poly.data(), out);
    ASSERT_EQ(count, static_cast<int>(c.xs.size())) << c.name;
    for (int k = 0; k < count; ++k) {
      EXPECT_NEAR(out[2 * k], c.xs[k], 1e-5) << c.name;
      EXPECT_NEAR(out[2 * k + 1], 0.0, 1e-6) << c.name;
    }
  }
  // Forty crossings: the first 25 are kept.
  std::vector<float> zig;
  for (int i = 0; i <= 40; ++i) zig.push_back(1 + 0.2f * i), zig.push_back(i % 2 ? 1.0f : -1.0f);
  float out[50];
  EXPECT_EQ(SEGMENT_POLYLINE_CROSSINGS(p0, p1, 41, zig.data(), out), 25);
  EXPECT_NEAR(out[48], 1.1f + 0.2f * 24, 1e-4);
}

class SgmDisplayProps : public femtest::FemSession {};

TEST_F(SgmDisplayProps, EveryPropertyReceivesTheConstant) {
  for (int id : {1, 2, 3}) {
    KdbRef<DisplayProperty> p;
    ASSERT_TRUE(DisplayProperty::insert(p, id).isOk());
    ASSERT_TRUE(p->set_name(("prop" + std::to_string(id)).c_str()).isOk());
    ASSERT_TRUE(p.update().isOk());
  }
  testing::internal::CaptureStdout();
  SgmApplyDisplayProps(0.25f);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string line = "!!!GaDisplayAutosubdivconstSet stub: Stub should never be executed !!!\n";
  int lines = 0;
  for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++lines;
  EXPECT_EQ(lines, 3) << out;
}

}  // namespace h61_smalltests_test
