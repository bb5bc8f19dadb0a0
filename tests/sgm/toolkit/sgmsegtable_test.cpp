// Segment tables brought into the unit square of a range, their boxes
// worked by hand from the Bezier control values.
#include "sgm/toolkit/sgmsegtable.h"

#include <gtest/gtest.h>

#include <vector>

namespace h57_segtable_test {

TEST(SgmSegTable, NormalisedSegmentsKeepTheirShapeInTheUnitSquare) {
  // Over the range [2, 4] x [1, 3]: a straight segment from (2, 1) to (4, 3)
  // and one whose u bulges: u from 3 to 3 with tangents 6 and 0 (control
  // values 3, 5, 3, 3: the bulge reaches u = 5, fraction 1.5).
  std::vector<float> t = {2, 4, 2, 2, 1, 3, 2, 2, 9, 9, 9, 9, 3, 3, 6, 0, 2, 2, 0, 0, 9, 9, 9, 9};
  const float range[4] = {2, 4, 1, 3};
  const int n = 2;
  float box[4];
  SEGMENT_TABLE_NORMALISE(range, &n, t.data(), box);
  const float first[12] = {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1};
  for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(t[k], first[k]) << k;
  EXPECT_FLOAT_EQ(t[12 + 8], 0.5f);
  EXPECT_FLOAT_EQ(t[12 + 9], 1.5f);
  EXPECT_FLOAT_EQ(t[12 + 10], 0.5f);
  EXPECT_FLOAT_EQ(t[12 + 11], 0.5f);
  EXPECT_FLOAT_EQ(box[0], 0.0f);
  EXPECT_FLOAT_EQ(box[1], 1.5f);
  EXPECT_FLOAT_EQ(box[3], 1.0f);
  // No segments: the empty box.
  const int zero = 0;
  SEGMENT_TABLE_NORMALISE(range, &zero, t.data(), box);
  EXPECT_EQ(box[0], 1e9f);
  EXPECT_EQ(box[1], -1e9f);
}

TEST(SgmSegTable, PowerSegmentsBecomeHermiteSegmentsOfTheRange) {
  // x = 2 + 2s, y = 1 + 2s over s in [0, 1] (power coefficients per
  // coordinate from the constant term up), in the range [2, 4] x [1, 3]: the
  // diagonal of the unit square.
  std::vector<float> t = {2, 2, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0};
  const float range[4] = {2, 4, 1, 3}, params[2] = {0, 1};
  const int n = 1;
  float box[4];
  SEGMENT_TABLE_FROM_POWER(nullptr, range, params, &n, t.data(), box);
  EXPECT_NEAR(t[0], 0, 1e-6);
  EXPECT_NEAR(t[1], 1, 1e-6);
  EXPECT_NEAR(t[4], 0, 1e-6);
  EXPECT_NEAR(t[5], 1, 1e-6);
  EXPECT_NEAR(box[0], 0, 1e-6);
  EXPECT_NEAR(box[1], 1, 1e-6);
  EXPECT_NEAR(box[3], 1, 1e-6);
}

}  // namespace h57_segtable_test
