// Sampled boxes against extents known in closed form: a line, a circle, a
// cubic with a bump, a plane and a cylinder.
#include "sgm/toolkit/sgmboxes.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h57_boxes_test {

using namespace tktest;

void expectBox(const float* got, const std::vector<double>& want, double tol, const char* what) {
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " " << k;
}

TEST(SgmBoxes, CurveBoxesHoldTheCurveWithTheirMargins) {
  float box[6];
  // The tolerance is 0.005 without a model.
  const std::vector<int32_t> l = line(0, 0, 0, 10, 0, 0);
  SGM_BOXCRV2(l.data(), box);
  expectBox(box, {-0.25, -0.005, -0.005, 10.25, 0.005, 0.005}, 1e-6, "line");
  // A full circle of radius 2 about (1, 1): extent [-1, 3] in x and y, flat
  // in z. The samples keep within the tolerance of the circle, so the box
  // holds it with a margin of about 2.5 % of 4.
  const std::vector<int32_t> c = arc(2, 0, 2 * kPi, 1, 1, 5);
  SGM_BOXCRV2(c.data(), box);
  const double extent[6] = {-1, -1, 5, 3, 3, 5};
  for (int k = 0; k < 3; ++k) {
    const double margin = k < 2 ? 0.1 : 0.005;
    EXPECT_LE(box[k], extent[k] - margin + 0.005) << k;
    EXPECT_GE(box[k], extent[k] - margin - 0.005) << k;
    EXPECT_GE(box[3 + k], extent[3 + k] + margin - 0.005) << k;
    EXPECT_LE(box[3 + k], extent[3 + k] + margin + 0.005) << k;
  }
  // A cubic whose middle rises to 1: its box reaches past y = 1 though its
  // ends lie at y = 0.
  const double bump[4][3] = {{0, 0, 0}, {1, 4.0 / 3, 0}, {2, 4.0 / 3, 0}, {3, 0, 0}};
  SGM_BOXCRV2(bezier(bump).data(), box);
  EXPECT_GE(box[4], 1.0);
  EXPECT_LE(box[4], 1.0 + 0.025 + 0.005);
  EXPECT_NEAR(box[0], -0.075, 1e-5);
  // A curve that cannot be evaluated: the empty box.
  std::vector<int32_t> bad = l;
  bad[0] = 99;
  SGM_BOXCRV2(bad.data(), box);
  EXPECT_EQ(box[0], 1e36f);
  EXPECT_EQ(box[3], -1e36f);
}

TEST(SgmBoxes, SurfaceBoxesFromTheirGrid) {
  float box[6];
  // A quarter of the cylinder of radius 2, height 3: x and y in [0, 2].
  const std::vector<int32_t> q = geomtest::surfaceBlob(1014, {word(2)}, kPi / 2, 3);
  SGM_BOXSRF(q.data(), box);
  expectBox(box, {-0.1, -0.1, -0.15, 2.1, 2.1, 3.15}, 1e-5, "quarter cylinder");
  std::vector<int32_t> bad = q;
  bad[0] = 1999;
  SGM_BOXSRF(bad.data(), box);
  expectBox(box, {0, 0, 0, 0, 0, 0}, 0, "bad form");
}

}  // namespace h57_boxes_test
