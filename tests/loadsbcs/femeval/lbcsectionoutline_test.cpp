/*
 * Checks the outlines that the section property functions build for cross and tube shapes, and how
 * they pass results back. The fixture installs a recording polygon routine in place of the current
 * one and restores that one afterwards. A property call makes the routine store loops and points
 * in one shared record, which the test then reads, so the record has to be read before the next
 * call replaces it. The double forms are also checked for narrowing to float and for leaving the
 * output alone on failure.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "loadsbcs/femeval/LbcSectionOutline.h"

namespace {

struct LbcSeenPolygon {
  int loops = 0;
  std::vector<int> loopCounts;
  std::vector<float> points;
};

// The routine's signature has no argument for user data, so the record is reached through a static
// object.
LbcSeenPolygon& lbcSeenPolygon() {
  static LbcSeenPolygon seen;
  return seen;
}

int lbcRecordPolygon(int loops, const int* loopCounts, const float* points, int* zeroBlock, float* values) {
  LbcSeenPolygon& seen = lbcSeenPolygon();
  seen.loops = loops;
  seen.loopCounts.assign(loopCounts, loopCounts + loops);
  int total = 0;
  for (int i = 0; i < loops; ++i) total += loopCounts[i];
  seen.points.assign(points, points + 2 * total);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(zeroBlock[k], 0);
  // The values 1 to 30 are distinct, so a caller can tell that each result was copied to its own
  // place.
  for (int k = 0; k < 30; ++k) values[k] = static_cast<float>(k + 1);
  return 0;
}

// Writes a value before failing, which would reveal a caller that copies results without looking
// at the status.
int lbcFailingPolygon(int, const int*, const float*, int*, float* values) {
  values[0] = 99.0f;
  return 7;
}

class LbcSectionOutline : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = LbcSetSectionPolygonRoutine(lbcRecordPolygon); }
  void TearDown() override { LbcSetSectionPolygonRoutine(previous_); }
  LbcSectionPolygonRoutine previous_ = nullptr;
};

TEST_F(LbcSectionOutline, CrossOutlinePoints) {
  const float d1 = 2, d2 = 1, d3 = 4, d4 = 1;
  float values[30];
  ASSERT_EQ(LBC_SECTION_CROSS_PROPS(&d1, &d2, &d3, &d4, values), 0);
  const LbcSeenPolygon& seen = lbcSeenPolygon();
  EXPECT_EQ(seen.loops, 1);
  EXPECT_EQ(seen.loopCounts, std::vector<int>{13});
  EXPECT_EQ(seen.points, (std::vector<float>{-1,   2.5f, 0,    2.5f, 0, 4, 1, 4, 1,    2.5f, 2,    2.5f, 2,
                                             1.5f, 1,    1.5f, 1,    0, 0, 0, 0, 1.5f, -1,   1.5f, -1,   2.5f}));
  EXPECT_EQ(values[29], 30.0f);
}

TEST_F(LbcSectionOutline, TubeLoopsCloseOnTheirFirstPoint) {
  const float ro = 2.0f, ri = 1.5f;
  float values[30];
  ASSERT_EQ(LBC_SECTION_TUBE_PROPS(&ro, &ri, values), 0);
  const LbcSeenPolygon& seen = lbcSeenPolygon();
  EXPECT_EQ(seen.loopCounts, (std::vector<int>{300, 300}));
  EXPECT_EQ(seen.points[0], 2.0f);
  EXPECT_EQ(seen.points[1], 0.0f);
  EXPECT_EQ(seen.points[598], seen.points[0]);
  EXPECT_EQ(seen.points[599], seen.points[1]);
  EXPECT_EQ(seen.points[600], 1.5f);
  // 300 points with the first repeated make 299 steps. Point 149 is at 298/299 of a half turn,
  // just short of the negative x axis.
  EXPECT_NEAR(seen.points[2 * 149], -2.0f * std::cos(3.14159265f / 299.0f), 1e-5f);
  EXPECT_EQ(LBC_SECTION_TUBE_PROPS(&ro, &ri, nullptr), 1);
  EXPECT_EQ(LBC_SECTION_TUBE_PROPS_DBL(nullptr, nullptr, nullptr), 1);
}

TEST_F(LbcSectionOutline, DoubleFormsClampAndCopyOnSuccess) {
  // 1e-40 is below the smallest normal float and is expected to become 0; -1e300 further down is
  // limited to -FLT_MAX.
  const double tiny = 1e-40, d2 = 1, d3 = 4, d4 = 1;
  double values[30];
  ASSERT_EQ(LBC_SECTION_CROSS_PROPS_DBL(&tiny, &d2, &d3, &d4, values), 0);
  EXPECT_EQ(lbcSeenPolygon().points[0], 0.0f);  // a = -D1/2 with D1 made 0
  EXPECT_EQ(values[4], 5.0);
  const double huge = -1e300, ri = 1;
  ASSERT_EQ(LBC_SECTION_TUBE_PROPS_DBL(&huge, &ri, values), 0);
  EXPECT_EQ(lbcSeenPolygon().points[0], -FLT_MAX);
  LbcSetSectionPolygonRoutine(lbcFailingPolygon);
  double untouched[30] = {};
  EXPECT_EQ(LBC_SECTION_CROSS_PROPS_DBL(&d2, &d2, &d3, &d4, untouched), 7);
  EXPECT_EQ(untouched[0], 0.0);
  LbcSetSectionPolygonRoutine(nullptr);
  float zeros[30] = {};
  const float one = 1;
  EXPECT_EQ(LBC_SECTION_TUBE_PROPS(&one, &one, zeros), 0);  // the translator's routine gives no values
  EXPECT_EQ(zeros[0], 0.0f);
}

}  // namespace
