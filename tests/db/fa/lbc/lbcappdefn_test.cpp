// Application region definitions of LBC types.
#include <string>
#include <vector>

#include "db/fa/lbc/lbcappdefn.h"
#include "db/util/dbstatus.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// Reads the application region definitions of an LBC type through the open-then-next walk and
// checks how new definitions get their ids. The walk is a state shared by the two calls: opening
// it starts from the first definition, each next call steps on, and the step past the last one
// reports 13000117 and closes it. This helper runs a walk from opening to end, so it leaves none
// open for the test that follows with its own calls.
std::vector<std::pair<int, std::string>> walk(int type) {
  std::vector<std::pair<int, std::string>> out;
  EXPECT_EQ(DbFGetAllApplGeoRegionDefns(type), 0);
  int id = 0;
  char label[64];
  int st;
  while ((st = DbFGetNextApplGeoRegionDefn(&id, label)) == 0) out.emplace_back(id, label);
  EXPECT_EQ(st, 13000117);
  return out;
}

TEST_F(LbcDbTest, NextDefinitionFollowsLargestId) {
  addType(700, "Empty", {});
  // The ids 1 and 3 leave a hole at 2. The next definition gets 3 + 1 = 4 and the hole stays.
  addType(701, "Gap", {1, 3});
  EXPECT_EQ(DbCreateAppRegionDefn(700, "first"), 0);
  EXPECT_EQ(DbCreateAppRegionDefn(701, "after gap"), 0);
  EXPECT_EQ(walk(700), (std::vector<std::pair<int, std::string>>{{1, "first"}}));
  EXPECT_EQ(walk(701), (std::vector<std::pair<int, std::string>>{
                           {1, "Application Region"}, {3, "Application Region"}, {4, "after gap"}}));

  const int before = ApplicationRegion::getCount();
  EXPECT_EQ(DbCreateAppRegionDefn(4242, "none"), 0) << "an unknown type is only an alert";
  // The call returns 0 for an unknown type, so a caller learns of it through DbLastSqlCode, and no
  // definition is added.
  EXPECT_EQ(DbLastSqlCode, 100);
  EXPECT_EQ(ApplicationRegion::getCount(), before);
}

TEST_F(LbcDbTest, DefinitionByIdRefusesTakenId) {
  EXPECT_EQ(DbCreateLbcAppRegionDefn(lbctest::kTypeForce, "second", 2), 0);
  EXPECT_EQ(DbCreateLbcAppRegionDefn(lbctest::kTypeForce, "again", 2), 13000004);
  const auto defs = walk(lbctest::kTypeForce);
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(defs[1].second, "second");
}

// A walk left open ends with its database: after a reopen, no walk is open.
TEST_F(LbcDbTest, ADefinitionWalkEndsWithItsDatabase) {
  ASSERT_EQ(DbFGetAllApplGeoRegionDefns(lbctest::kTypeTwoRegion), 0);
  int id = 0;
  char label[64];
  ASSERT_EQ(DbFGetNextApplGeoRegionDefn(&id, label), 0);
  DbCloseDatabase();
  ASSERT_EQ(open(path_), 0);
  // 13000085 means that no walk is open, unlike 13000117, which marks the end of an open one.
  EXPECT_EQ(DbFGetNextApplGeoRegionDefn(&id, label), 13000085);
  const auto defs = walk(lbctest::kTypeTwoRegion);
  ASSERT_FALSE(defs.empty());
  EXPECT_EQ(defs[0].first, 1);
}

TEST_F(LbcDbTest, DefinitionWalkProtocolAndRegionCount) {
  int id = 0;
  char label[64];
  EXPECT_EQ(DbFGetNextApplGeoRegionDefn(&id, label), 13000085);
  walk(lbctest::kTypeTwoRegion);
  // The walk before ran to its end, which closed it, so one more step finds no walk.
  EXPECT_EQ(DbFGetNextApplGeoRegionDefn(&id, label), 13000085);
  // Opening a walk for an unknown type succeeds, and the walk ends at its first step.
  EXPECT_TRUE(walk(4242).empty());
  // Reopening in the middle starts again.
  EXPECT_EQ(DbFGetAllApplGeoRegionDefns(lbctest::kTypeTwoRegion), 0);
  ASSERT_EQ(DbFGetNextApplGeoRegionDefn(&id, label), 0);
  EXPECT_EQ(DbFGetAllApplGeoRegionDefns(lbctest::kTypeTwoRegion), 0);
  ASSERT_EQ(DbFGetNextApplGeoRegionDefn(&id, label), 0);
  EXPECT_EQ(id, 1);

  KdbRef<LbcType> type;
  ASSERT_TRUE(LbcType::lookup(type, lbctest::kTypeTwoRegion).isOk());
  // The count is read from the type's own record, so setting it there to 2 is enough for the
  // query.
  type->set_numAppRegions(2);
  int count = -1;
  EXPECT_EQ(DbGetNumAppRegions(lbctest::kTypeTwoRegion, &count), 0);
  EXPECT_EQ(count, 2);
  // Set back to -1 to show that a failed query leaves the caller's count untouched.
  count = -1;
  EXPECT_EQ(DbGetNumAppRegions(4242, &count), 13000101);
  EXPECT_EQ(count, -1);
}

}  // namespace
