// The pick-list extraction of the element-property library through the
// list processor's own evaluation.
#include "lp/eval/lpepservice.h"

#include <gtest/gtest.h>

#include "db/fem/coord/dbcoord.h"
#include "elementprops/create/EpExtractPointXYZList.h"
#include "elementprops/create/EpExtractVectorCoord.h"
#include "lp/eval/lphandle.h"
#include "tests/lp/lptestmodel.h"

namespace {

// Checks that the vector and point extractors turn pick-list text into floats, with the service
// registered on top of the test model before each test. A vector may name its coordinate frame
// inside or after the angle brackets, and both kinds may be written without brackets. After each
// test the handle table must hold no list, so an extractor that fails to release one is caught
// even when its numbers are right.
class LpEpService : public lptest::LpModel {
 protected:
  void SetUp() override {
    lptest::LpModel::SetUp();
    LpRegisterElementPropsService();
  }
  void TearDown() override {
    // Handles count up from LP_HANDLE_FIRST, so both loop bounds are shifted by it.
    for (int h = LP_HANDLE_FIRST; h < LP_HANDLE_FIRST + LpHandleTableLength(); ++h)
      EXPECT_EQ(LpHandleTableGet(h), nullptr) << h;  // every list released
    lptest::LpModel::TearDown();
  }
};

TEST_F(LpEpService, VectorsWithAndWithoutFrames) {
  int label = 5, next = 0;
  const float origin[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
  struct Case {
    const char* text;
    float v[3];
    int frame;
  } cases[] = {
      {"<1 2 3>", {1, 2, 3}, 0},
      {"<1 2 3> Coord 5", {1, 2, 3}, 5},
      {"<0 0 -1 Coord 5>", {0, 0, -1}, 5},
      {"4 5 6", {4, 5, 6}, 0},
  };
  for (const Case& c : cases) {
    float v[3] = {};
    // No case expects -1, so a call that leaves the frame unwritten fails even where 0 is
    // expected.
    int frame = -1;
    ASSERT_EQ(EpExtractVectorCoord(c.text, v, &frame), 0) << c.text;
    EXPECT_EQ(frame, c.frame) << c.text;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(v[k], c.v[k]) << c.text;
  }
  float v[3];
  int frame = -1;
  EXPECT_NE(EpExtractVectorCoord("<1 2", v, &frame), 0);
}

TEST_F(LpEpService, PointsAndOtherLists) {
  for (const char* text : {"[4 5 6]", "4 5 6"}) {
    float xyz[3] = {};
    ASSERT_EQ(EpExtractPointXYZList(text, xyz), 0) << text;
    EXPECT_EQ(xyz[0], 4.0f);
    EXPECT_EQ(xyz[1], 5.0f);
    EXPECT_EQ(xyz[2], 6.0f);
  }
  float untouched[3] = {9, 9, 9};
  // Angle brackets make a vector, which is refused as a point before the first component is
  // written.
  const int st = EpExtractPointXYZList("<1 0 0>", untouched);
  EXPECT_NE(st, 0);
  EXPECT_NE(st, 4);
  EXPECT_EQ(untouched[0], 9.0f);
}

}  // namespace
