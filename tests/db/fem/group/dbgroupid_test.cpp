/*
 * Checks that group names resolve to ids: case counts, an unknown name writes 0 to the output, and
 * a null output is accepted.
 */
#include "db/fem/group/dbgroupid.h"

#include <gtest/gtest.h>

#include "tests/db/fem/node/femtest.h"

namespace {

class GroupIdTest : public femtest::FemSession {};

TEST_F(GroupIdTest, NamesGiveTheirGroupIdsAndUnknownNamesNotFound) {
  int id = -5;
  EXPECT_EQ(DbFGetGroupId("g2", &id), 0);
  EXPECT_EQ(id, 2);
  id = -5;
  EXPECT_EQ(DbFGetGroupId("G2", &id), 13000008);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(DbFGetGroupId("g3", nullptr), 0);
  EXPECT_EQ(DbFGetGroupId(nullptr, &id), 13000008);
}

}  // namespace
