// Queries of the incongruent-geometry lists against pairs worked by hand.
#include "solidtools/pstools/psincongruent.h"

#include <gtest/gtest.h>

#include "sgm/sgmincongruent.h"
#include "sgm/sgmincongruentshow.h"

namespace psincongruent_test {
namespace {

// Checks the two pair lists, markers in the first and highlights in the second, which live in
// state shared by all calls. Reset starts recording, the add calls append pairs, and the find and
// position queries read them back. That state and the display hooks outlive a test, so the fixture
// clears the lists on both sides of each test and detaches the hooks afterwards.
class Incongruent : public ::testing::Test {
 protected:
  void SetUp() override { SgmIncongruentGeomCleanup(); }
  void TearDown() override {
    SgmIncongruentGeomCleanup();
    SgmIncongruentSetDisplayHooks(nullptr);
  }
};

TEST_F(Incongruent, FindSortsAndPositionsReadFromTheStart) {
  ASSERT_EQ(SgmIncongruentGeomReset(), 0);
  SgmIncongruentGeomAddMarker(2, 17);
  SgmIncongruentGeomAddMarker(2, 5);
  SgmIncongruentGeomAddHighlight(3, 8);
  int total = -1;
  EXPECT_EQ(SgmIncongruentGeomActive(), 1);
  EXPECT_EQ(SgmIncongruentGeomCount(&total), 1);
  EXPECT_EQ(total, 6) << "three pairs, six integers";

  EXPECT_EQ(SgmIncongruentGeomFindInFirst(2, 5), 1);
  const SgmIncongruentGeomState* s = SgmIncongruentGeomGetState();
  // The find reorders the stored list: 17 was added before 5, yet (2, 5) now comes first, which is
  // why position 1 below gives 17.
  EXPECT_EQ(s->first, (std::vector<int>{2, 5, 2, 17})) << "left sorted";
  EXPECT_EQ(s->firstActive, 1);
  EXPECT_EQ(s->firstCount, 4);
  EXPECT_EQ(s->second, (std::vector<int>{3, 8}));
  EXPECT_EQ(SgmIncongruentGeomFindInFirst(3, 5), 0);
  EXPECT_EQ(SgmIncongruentGeomFindInSecond(3, 8), 1);
  EXPECT_EQ(SgmIncongruentGeomFindInSecond(2, 5), 0);

  int a = 0, b = 0;
  EXPECT_EQ(SgmIncongruentGeomFirstAt(1, &a, &b), 1);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 17);
  // Zeroed so that the 2 and 17 below prove the failed read still wrote its outputs; only the
  // result 0 tells that position 2 is past the end.
  a = b = 0;
  EXPECT_EQ(SgmIncongruentGeomFirstAt(2, &a, &b), 0);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 17) << "the last pair read";
  EXPECT_EQ(SgmIncongruentGeomFirstAt(0, &a, &b), 1);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(SgmIncongruentGeomSecondAt(0, &a, &b), 1);
  EXPECT_EQ(b, 8);
}

TEST_F(Incongruent, InactiveStateAnswersNothing) {
  int total = -1, a = 7, b = 7;
  EXPECT_EQ(SgmIncongruentGeomActive(), 0);
  EXPECT_EQ(SgmIncongruentGeomCount(&total), 0);
  EXPECT_EQ(SgmIncongruentGeomFindInFirst(2, 5), 0);
  EXPECT_EQ(SgmIncongruentGeomFindInSecond(3, 5), 0);
  EXPECT_EQ(SgmIncongruentGeomFirstAt(0, &a, &b), 0);
  EXPECT_EQ(SgmIncongruentGeomSecondAt(0, &a, &b), 0);
  // Unlike a read past the end of an active list, an inactive one leaves the outputs alone.
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 7);
  const SgmIncongruentGeomState* s = SgmIncongruentGeomGetState();
  EXPECT_EQ(s->firstActive, 0);
  EXPECT_EQ(s->secondActive, 0);
  // Active but empty: recording, nothing found.
  SgmIncongruentGeomReset();
  EXPECT_EQ(SgmIncongruentGeomCount(&total), 1);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(SgmIncongruentGeomFindInFirst(2, 5), 0);
  EXPECT_EQ(SgmIncongruentGeomGetState()->firstActive, 1);
}

// Namespace scope lets the captureless hook write it; -2 differs from both segment 4 and the -1
// reported for no segment.
int gClosed = -2;
TEST_F(Incongruent, ClearMarkerErasesAShownMarker) {
  SgmIncongruentDisplayHooks hooks{};
  hooks.openSegment = [] { return 4; };
  hooks.closeSegment = [](int segment) { gClosed = segment; };
  SgmIncongruentSetDisplayHooks(&hooks);
  gClosed = -2;
  EXPECT_EQ(SgmIncongruentGeomClearMarker(), 0);
  EXPECT_EQ(gClosed, -2) << "no marker shown: nothing erased";
  int id = 0;
  SgmIncongruentGeomOpenSegment();
  ASSERT_EQ(SgmIncongruentGeomSegment(&id), 1);
  EXPECT_EQ(SgmIncongruentGeomClearMarker(), 0);
  EXPECT_EQ(gClosed, 4);
  EXPECT_EQ(SgmIncongruentGeomSegment(&id), 0);
  EXPECT_EQ(id, -1);
}

}  // namespace
}  // namespace psincongruent_test
