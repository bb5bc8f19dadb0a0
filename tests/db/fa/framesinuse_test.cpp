// The coordinate frames in use: of LBCs, nodes and property values.
#include "db/fa/framesinuse.h"

#include <algorithm>
#include <vector>

#include "db/fa/pp/physprop.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/propvalue.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/lm/lm.h"

namespace {

// Collects the coordinate frames that LBCs, nodes and property values refer to into an LM list and
// compares the list's labels with the expected ids. The list type and the list are made for each
// test after the database is set up, and the collecting call adds the frame ids as labels, which a
// walk of the list reads back.
class FramesInUseTest : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    ASSERT_EQ(LM_Init(), 0);
    ASSERT_EQ(LM_RegisterType("frames", 4, 16, 0, &type_), 0);
    ASSERT_EQ(LM_NewList(&list_, type_), 0);
  }
  // The list goes before its type, and both before LM_Exit, in the reverse of the order SetUp made
  // them.
  void TearDown() override {
    LM_KillList(list_);
    LM_RemoveType(type_);
    LM_Exit();
    LbcDbTest::TearDown();
  }
  // The ids of the list, in list order.
  std::vector<int> listed() const {
    std::vector<int> out;
    void* data = nullptr;
    int label = 0;
    // The first seek takes the head itself, and each later one moves one step from the current
    // entry until a nonzero status ends the walk.
    for (int st = LM_Seek(list_, 0, LM_HEAD, LM_MOVE_BOTH, &data, nullptr, &label, nullptr); st == 0;
         st = LM_Seek(list_, 1, LM_CURRENT, LM_MOVE_BOTH, &data, nullptr, &label, nullptr))
      out.push_back(label);
    std::sort(out.begin(), out.end());
    return out;
  }
  int type_ = 0, list_ = 0;
};

TEST_F(FramesInUseTest, EachFrameOnceFromLbcsNodesAndPropertyValues) {
  for (int id : {6, 7, 8, 9}) {
    KdbRef<CoordinateFrame> frame;
    ASSERT_TRUE(CoordinateFrame::insert(frame, id).isOk());
  }
  (void)makeLbc("in frame 4", lbctest::kTypeForce, 1, 4);
  (void)makeLbc("global");  // frame -1: none
  ASSERT_NE(mDbCreateNodeRecord(1), nullptr);
  ASSERT_NE(mDbCreateNodeRecord(2), nullptr);
  ASSERT_EQ(mDbSetNodeAnalysisIds(1, 6, 7), 0);
  ASSERT_EQ(mDbSetNodeAnalysisIds(2, 0, 4), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(1, "a", 20, 1, 37, 1, 1, 6), 0);
  const float reals[3] = {1, 0, 0};
  const char text[32] = "";
  ASSERT_EQ(DbCreatePhysPropValue(1, 6, 0, 9, 8, reals, text, 0, 0, 0), 0);     // a frame id
  ASSERT_EQ(DbCreatePhysPropValue(1, 4101, 0, 2, 0, reals, text, 0, 6, 0), 0);  // a vector in frame 6
  ASSERT_EQ(DbCreatePhysPropValue(1, 4127, 0, 2, 0, reals, text, 0, 0, 0), 0);  // a global vector
  ASSERT_EQ(DbCreatePhysPropValue(1, 1080, 0, 1, 0, reals, text, 0, 9, 0), 0);  // a real: its frame is not a use

  // Frame 4 comes from the LBC and node 2, 6 from node 1 and the vector, 7 from node 1 and 8 from
  // the frame id value. Frame 0 of node 2 is not listed.
  ASSERT_EQ(DbListUsedCoordFrames(list_), 0);
  EXPECT_EQ(listed(), (std::vector<int>{4, 6, 7, 8}));
  ASSERT_EQ(DbListUsedCoordFrames(list_), 0);
  EXPECT_EQ(listed(), (std::vector<int>{4, 6, 7, 8})) << "a second pass adds nothing";
}

}  // namespace
