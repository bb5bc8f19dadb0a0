// Removal of MPC records from the in-memory table.
#include "db/fem/mpc/mpcremove.h"

#include "db/fem/mpc/dbmpc.h"
#include "db/util/dbrel.h"
#include "tests/db/fem/node/femtest.h"

namespace mpcremove_test {
namespace {

class MpcRemoveTest : public femtest::FemSession {};

TEST_F(MpcRemoveTest, RemovesOneRecordAndForgetsItsRememberedId) {
  for (int id : {5, 9, 12}) ASSERT_EQ(DbCreateMpc(id, 1, 0, 0.0), 0);
  int count = -1;
  ASSERT_EQ(DbCountMpcs(&count), 0);
  ASSERT_EQ(count, 3);
  // An id not in the table: the look-up's status, nothing changed.
  EXPECT_NE(mDbDeleteMpcRecord(77), 0);
  DbCountMpcs(&count);
  EXPECT_EQ(count, 3);
  // The remembered id stays when another MPC goes.
  dbRel(DB_REL_MPC)->highestId = 12;
  EXPECT_EQ(mDbDeleteMpcRecord(9), 0);
  DbCountMpcs(&count);
  EXPECT_EQ(count, 2);
  EXPECT_NE(mDbFindMpc(9, nullptr), 0);
  EXPECT_EQ(mDbFindMpc(5, nullptr), 0);
  EXPECT_EQ(dbRel(DB_REL_MPC)->highestId, 12);
  EXPECT_EQ(mDbDeleteMpcRecord(12), 0);
  EXPECT_EQ(dbRel(DB_REL_MPC)->highestId, -1);
  DbCountMpcs(&count);
  EXPECT_EQ(count, 1);
  // Removed once: a second removal fails; the id can be created again.
  EXPECT_NE(mDbDeleteMpcRecord(12), 0);
  EXPECT_EQ(DbCreateMpc(12, 1, 0, 0.0), 0);
  int low = 0, high = 0;
  DbGetMinMpcId(&low);
  DbGetMaxMpcIdFromTree(&high);
  EXPECT_EQ(low, 5);
  EXPECT_EQ(high, 12);
}

}  // namespace
}  // namespace mpcremove_test
