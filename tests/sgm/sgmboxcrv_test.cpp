// Sampled boxes of curves.
#include "sgm/sgmboxcrv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"

namespace {

int32_t boxcrvWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

std::vector<int32_t> boxcrvCurve(int32_t form, std::vector<float> reals) {
  std::vector<int32_t> b(21, 0);
  b[0] = form;
  b[5] = SGM_CURVE_HEADER_LENGTH;
  b[18] = boxcrvWord(0.0f);
  b[19] = boxcrvWord(1.0f);
  b[20] = boxcrvWord(-1.0f);
  for (float f : reals) b.push_back(boxcrvWord(f));
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

using Box = std::vector<float>;

TEST(SgmBoxcrv, WidensTheCallersBoxByTheSampledExtent) {
  const std::vector<int32_t> line = boxcrvCurve(SGM_CURVE_FORM_LINE, {0, 0, 0, 10, 0, 0});
  const float pi = static_cast<float>(std::acos(-1.0));
  // Arc of radius 2 about the origin from 0 to pi: samples reach y = 2.
  const std::vector<int32_t> arc = boxcrvCurve(SGM_CURVE_FORM_ARC, {0, 0, 0, 2, 0, pi});
  struct Case {
    const char* what;
    const std::vector<int32_t>* curve;
    Box start, expect;
  } cases[] = {
      {"line, empty box", &line, {1e36f, 1e36f, 1e36f, -1e36f, -1e36f, -1e36f}, {-0.25f, 0, 0, 10.25f, 0, 0}},
      {"line, box already holding it", &line, {-1, -1, -1, 11, 1, 1}, {-1, -1, -1, 11, 1, 1}},
      {"line, box beside it", &line, {20, 5, 5, 30, 6, 6}, {-0.25f, 0, 0, 30, 6, 6}},
  };
  for (const Case& c : cases) {
    Box box = c.start;
    SGM_BOXCRV(c.curve->data(), box.data());
    EXPECT_EQ(box, c.expect) << c.what;
  }
  // The arc's samples lie on it within the tolerance 0.005 of its chords:
  // x runs from -2 to 2 at its ends, y from 0 to 2 less at most the
  // tolerance; margins of 2.5 % of those extents.
  Box box = {1e36f, 1e36f, 1e36f, -1e36f, -1e36f, -1e36f};
  SgmBoxcrv(arc.data(), box.data());
  EXPECT_NEAR(box[0], -2.1f, 1e-5f);
  EXPECT_NEAR(box[3], 2.1f, 1e-5f);
  EXPECT_NEAR(box[1], -0.05f, 2e-4f);
  EXPECT_GE(box[4], 2.0f + 0.05f - 1.025f * 0.005f);
  EXPECT_LE(box[4], 2.05f + 1e-5f);
}

TEST(SgmBoxcrv, BoxesHoldTheWholeCurveBetweenTheirSamples) {
  // A full circle of radius 1: eleven even parameters miss its top and
  // bottom by 1 - sin 72 degrees, more than the 2.5 % margin. The box
  // holds 3600 points of the circle.
  const float pi = static_cast<float>(std::acos(-1.0));
  const std::vector<int32_t> circle = boxcrvCurve(SGM_CURVE_FORM_ARC, {0, 0, 0, 1, 0, 2 * pi});
  Box box = {1e36f, 1e36f, 1e36f, -1e36f, -1e36f, -1e36f};
  SGM_BOXCRV(circle.data(), box.data());
  for (int i = 0; i < 3600; ++i) {
    const double a = 2 * std::acos(-1.0) * i / 3600;
    const double p[3] = {std::cos(a), std::sin(a), 0.0};
    for (int k = 0; k < 3; ++k) {
      EXPECT_LE(box[k], p[k]) << i;
      EXPECT_GE(box[k + 3], p[k]) << i;
    }
  }
  // The margin is 2.5 % alone: the flat circle keeps a flat box.
  EXPECT_EQ(box[2], 0.0f);
  EXPECT_EQ(box[5], 0.0f);
}

TEST(SgmBoxcrv, CurveWithoutEvaluableSampleLeavesTheBox) {
  const std::vector<int32_t> unknown = boxcrvCurve(99, {0, 0, 0, 1, 1, 1});
  Box box = {1, 2, 3, 4, 5, 6};
  SgmBoxcrv(unknown.data(), box.data());
  EXPECT_EQ(box, (Box{1, 2, 3, 4, 5, 6}));
}

}  // namespace
