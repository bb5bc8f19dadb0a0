// The database session drives the solid-modelling kernel through its
// listeners: started at open, marked at commit, rolled back at undo, stopped
// at close.
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmps.h"
#include "tests/db/util/dbtestutil.h"

namespace {

class DbSessionKernelTest : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    path_ = dbtest::scratchPath("kernel.db");
    dbtest::createModelDb(path_);
  }
  std::string path_;
};

int newPoint(double x) {
  const double xyz[3] = {x, 0.0, 0.0};
  int point = 0;
  EXPECT_EQ(PK_POINT_create(xyz, &point), 0);
  return point;
}

bool alive(int tag) {
  int cls = 0;
  return PK_ENTITY_ask_class(tag, &cls) == 0;
}

TEST_F(DbSessionKernelTest, OpenCommitUndoCloseStartMarkRollBackAndStopTheKernel) {
  ASSERT_EQ(SkSessionStarted(), 0);
  ASSERT_EQ(open(path_), 0);
  EXPECT_EQ(SkSessionStarted(), 1);
  EXPECT_EQ(SkInterfaceParameter(2), 0);
  EXPECT_EQ(SkInterfaceParameter(6), 2);
  // The open's roll-in commits once: the kernel has a mark.
  EXPECT_EQ(SgmPsHasRollbackMark(), 1);

  const int kept = newPoint(1.0);
  ASSERT_EQ(DbCommit(), 0);
  EXPECT_EQ(SgmPsHasRollbackMark(), 1);
  const int dropped = newPoint(2.0);
  ASSERT_EQ(dbUndo(), 0);
  // Undo brings the kernel back to the commit: the later point is gone.
  EXPECT_TRUE(alive(kept));
  EXPECT_FALSE(alive(dropped));
  EXPECT_EQ(SgmPsHasRollbackMark(), 0);
  // A second undo without a commit leaves the kernel as it is.
  const int afterUndo = newPoint(3.0);
  ASSERT_EQ(dbUndo(), 0);
  EXPECT_TRUE(alive(afterUndo));

  ASSERT_EQ(DbCloseDatabase(), 0);
  EXPECT_EQ(SkSessionStarted(), 0);
  EXPECT_EQ(SgmPsHasRollbackMark(), 0);
}

}  // namespace
