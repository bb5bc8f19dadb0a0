// Application regions of LBCs and the region iterator.
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/region/appregion.h"
#include "db/fa/region/namedregion.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/memory/mem.h"

namespace {

using lbctest::LbcDbTest;

// Creates regions in bulk and reads them back through the counting, listing and totalling calls,
// so the later checks depend on the two regions stored first: region 1 without entities and region
// 2 with three.
TEST_F(LbcDbTest, BulkRegionCreatedCountedAndRead) {
  const int lbc = makeLbc("l", lbctest::kTypeTwoRegion, 2);
  ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
  // A region with a count of 0 and null arrays is accepted, and creating it is enough to clear the
  // evaluated flag set just before.
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 0, nullptr, nullptr, nullptr), 0);
  int flag = 1;
  DbLbcGetEvaluated(lbc, &flag);
  EXPECT_EQ(flag, 0);

  const int types[3] = {124, 124, 3}, ids[3] = {5, 6, 9}, subs[3] = {0, 0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 2, 3, types, ids, subs), 0);
  // The count is taken after region 2 is stored, so the comparison below sees only what the
  // refused second creation of region 2 did.
  const int lists = AppRegionList::getCount();
  EXPECT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 2, 3, types, ids, subs), 13000263);
  EXPECT_EQ(AppRegionList::getCount(), lists) << "no list is left behind";
  EXPECT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 7, 3, types, ids, subs), 13000213);
  EXPECT_EQ(DbCreateBulkLbcAppRegion_new(99, 1, 3, types, ids, subs), 13000103);

  int regionIds[2], counts[2];
  ASSERT_EQ(DbFCountLbcApplRegionEntity(lbc, regionIds, counts), 0);
  EXPECT_EQ(regionIds[0], 1);
  EXPECT_EQ(regionIds[1], 2);
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1], 3);
  int n = 0, t[3], i[3], s[3], sets[3], orders[3];
  ASSERT_EQ(DbGetBulkLbcAppRegion(lbc, 2, &n, t, i, s, sets, orders), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(i[2], 9);
  EXPECT_EQ(orders[2], 3);
  // Region 2 mixes kinds 124 and 3, so it is neither all geometry nor all FEM. Starting from -1
  // shows that both calls really write 0.
  int allGeo = -1, allFem = -1;
  EXPECT_EQ(DbIsLbcAppRegionAllGeo(lbc, 2, &allGeo), 0);
  EXPECT_EQ(allGeo, 0);
  EXPECT_EQ(DbIsLbcNamedAppRegionAllFem(lbc, 2, &allFem), 0);
  EXPECT_EQ(allFem, 0);
  // The total runs over the regions of the LBC: 0 entities in region 1 plus 3 in region 2.
  int total = 0;
  EXPECT_EQ(DbGetLbcTotalEntityCount(lbc, &total), 0);
  EXPECT_EQ(total, 3);

  const int one = makeLbc("one");
  // A count of 2 takes only the first two entries, both of kind 124, and leaves out the entry of
  // kind 3. That is why allFem[0] is 1 below, unlike the mixed region above.
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(one, 1, 2, types, ids, subs), 0);
  ASSERT_EQ(DbFCountLbcApplRegionEntity(one, regionIds, counts), 0);
  // The arrays still hold 2 and 3 from the first LBC, so the zeros show that the unused second
  // slot is cleared.
  EXPECT_EQ(regionIds[1], 0);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1], 0);
  DbLbcRecord* rec = nullptr;
  ASSERT_EQ(DbGetLbc(one, &rec), 0);
  EXPECT_EQ(rec->allFem[0], 1);
}

// Adding the same entity again returns 0 but stores nothing new: nodes 4, 4 and 5 give a count of
// 2.
TEST_F(LbcDbTest, SingleEntitiesAddedOnce) {
  const int lbc = makeLbc("l");
  ASSERT_EQ(DbCreateLbcAppRegion(lbc, 1, 123, 4, 0), 0);
  ASSERT_EQ(DbCreateLbcAppRegion(lbc, 1, 123, 4, 0), 0);
  ASSERT_EQ(DbCreateLbcAppRegion(lbc, 1, 123, 5, 0), 0);
  int count = 0;
  ASSERT_EQ(DbFCountLbcAppRegionEntities(lbc, 1, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DbCreateLbcAppRegion(0, 1, 123, 4, 0), 13000103);

  // Entities added while the cache is on must be there once it is switched off. The count is
  // therefore read after that call: 2 stored before plus 2 added gives 4.
  DbLbcAppRegionCacheOn();
  ASSERT_EQ(DbCreateLbcAppRegion(lbc, 1, 123, 6, 0), 0);
  ASSERT_EQ(DbCreateLbcAppRegion(lbc, 1, 123, 7, 0), 0);
  DbLbcAppRegionCacheOff();
  ASSERT_EQ(DbFCountLbcAppRegionEntities(lbc, 1, &count), 0);
  EXPECT_EQ(count, 4);
}

// Only region 2 gets entities, so a walk over the LBC has to pass the empty region 1 and start
// with entity 8 of region 2.
TEST_F(LbcDbTest, IteratorWalksRegionsAndSkipsOneEmpty) {
  const int lbc = makeLbc("l", lbctest::kTypeTwoRegion, 2);
  const int types[2] = {123, 123}, ids[2] = {8, 9}, subs[2] = {0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 2, 2, types, ids, subs), 0);
  ASSERT_EQ(mDbInitLbcAppRegionByLbc(lbc), 0);
  std::vector<int> seen;
  for (const DbLbcAppRegionRecord* r = mDbNextLbcAppRegionByLbc(); r; r = mDbNextLbcAppRegionByLbc()) {
    EXPECT_EQ(r->appRegionId, 2);
    EXPECT_EQ(r->regionSet, 1);
    seen.push_back(r->entityId);
  }
  EXPECT_EQ(seen, (std::vector<int>{8, 9}));
  // Asking again after the end still gives null, and the iterator's status tells the end,
  // 13000117, from a failure.
  EXPECT_EQ(mDbNextLbcAppRegionByLbc(), nullptr);
  EXPECT_EQ(mDbGetLbcAppRegionIter()->status(), 13000117);

  // Starting a walk over an LBC without entities succeeds; the end is reported only by the first
  // request for a region.
  const int empty = makeLbc("e", lbctest::kTypeTwoRegion, 2);
  ASSERT_EQ(DbGetAllApplGeoRegions(empty), 0);
  int region, type, id, sub;
  EXPECT_EQ(DbGetNextApplGeoRegion(&region, &type, &id, &sub), 13000117);

  // The search runs the other way here, from an entity to the LBCs that hold it. Node 9 was stored
  // once, so one record comes back and then null.
  ASSERT_EQ(mDbInitLbcAppRegionByEntity(123, 9), 0);
  const DbLbcAppRegionRecord* r = mDbNextLbcAppRegionByEntity();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->lbcId, lbc);
  EXPECT_EQ(r->appRegionId, 2);
  EXPECT_EQ(mDbNextLbcAppRegionByEntity(), nullptr);
  mDbResetLbcAppRegionIter();
}

TEST_F(LbcDbTest, NamedRegionChangeMarksLbcUnevaluated) {
  const int types[1] = {123}, ids[1] = {3}, subs[1] = {0};
  ASSERT_EQ(DbCreateNamedAppRegion("nodes", 123, 0, 1, 1, types, ids, subs), 0);
  const int lbc = makeLbc("l");
  char name[] = "nodes";
  char* names[1] = {name};
  ASSERT_EQ(DbSetLbcAppRegionNamedRegions(lbc, 1, 1, names), 0);
  // The flag is set after the named region is attached, so the 0 read later can only come from
  // changing the named region.
  ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
  const int more[2] = {3, 4}, types2[2] = {123, 123}, subs2[2] = {0, 0};
  ASSERT_EQ(DbModifyNamedAppRegion("nodes", "nodes", 123, 0, 2, 1, types2, more, subs2), 0);
  int flag = 1;
  DbLbcGetEvaluated(lbc, &flag);
  EXPECT_EQ(flag, 0);
  int count = 0;
  // The LBC is not touched after the change, yet its count goes from one node to two, because the
  // region follows the content of the named region.
  ASSERT_EQ(DbFCountLbcAppRegionEntities(lbc, 1, &count), 0);
  EXPECT_EQ(count, 2);
}

}  // namespace
