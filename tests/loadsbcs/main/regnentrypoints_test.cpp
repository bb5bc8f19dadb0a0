// The cached region evaluators through their plain-function entry points,
// and the region evaluator of any kind.
#include "regions/eval/RegnEntryPoints.h"

#include <gtest/gtest.h>

#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/nodeelemcache.h"
#include "loadsbcs/main/LbcEntity.h"
#include "loadsbcs/util/LbcUtilities.h"
#include "regions/eval/RegnLbcRegions.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

// Fixture with a two by two grid of quads over nodes 1 to 9 and a point that carries two of the
// nodes. The registered region source lets the evaluators read the stored regions of a load.
class RegnEntryPointsDb : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    LbcRegisterRegionSource();
    DbElemTopCacheReset();
    // The elements created below name topology 4, so it has to exist before them.
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    std::vector<int> ids = {1, 2, 3, 4}, tops(4, 4), zero(4, 0);
    // Four nodes per element, in the order of the element ids: element 1 takes 1 2 5 4 and element
    // 4 takes 5 6 9 8. Node 5 belongs to all four.
    std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(4, 4, tops.data(), zero.data(), zero.data(), nodes.data(), -1, ids.data(), &conflict), 0);
    ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "GEO_NODAL", "FEM_NODAL"), 0);
    // A point carrying nodes 2 and 7.
    point_ = geomtest::makePoint(2, 0, 0, 0);
    ASSERT_NE(point_, 0);
    const float at[3] = {0, 0, 0};
    // Node 7 is attached before node 2, so the result 2, 7 expected by the tests cannot come from
    // the order of attachment.
    for (int node : {7, 2}) ASSERT_EQ(mDbReplaceNodeGeometry(node, 1, point_, at), 0);
  }
  // The evaluator caches and the regions factory outlive a test. They are cleared before the base
  // class tears down, so that no result of this load is met by the next test.
  void TearDown() override {
    RegnResetAllEvaluators();
    RegnSetLbcRegionsFactory(nullptr);
    DbElemTopCacheReset();
    LbcDbTest::TearDown();
  }
  // Stores one region with id 1 on a new load. The item count comes from the types alone, so the
  // ids must be as many; every item gets sub-id 0.
  int lbcWith(const char* name, std::vector<int> types, std::vector<int> ids) {
    const int lbc = makeLbc(name);
    const std::vector<int> subIds(types.size(), 0);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method
    // returns the load id.
    EXPECT_EQ(
        DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(types.size()), types.data(), ids.data(), subIds.data()),
        0);
    return lbc;
  }
  int point_ = 0;
};

TEST_F(RegnEntryPointsDb, NodesAreCountedThenFetchedOnce) {
  const int lbc = lbcWith("on_point", {1}, {point_});
  int count = -1;
  ASSERT_EQ(RegnCountNodes(lbc, 1, &count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(RegnCountNodes(lbc, 1, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(RegnGetNodeEvaluator(lbc, 1).getLbcId(), lbc) << "the count leaves the result cached";
  std::vector<int> ids(2, 0);
  ASSERT_EQ(RegnGetNodes(lbc, 1, 0, &count, ids.data()), 0);
  EXPECT_EQ(ids, (std::vector<int>{2, 7}));
  EXPECT_EQ(RegnGetNodeEvaluator(0, 0).getCount(), 0) << "the get empties the cache";

  // The pair used by the database layer.
  ASSERT_EQ(RegnCountNodesIfNodal(lbc, 1, &count), 0);
  EXPECT_EQ(count, 2);
  ids.assign(2, 0);
  // This get takes no load or region: it hands out what the count just before left in the cache,
  // so the two calls must follow each other directly.
  ASSERT_EQ(RegnGetCachedRegionNodes(&count, ids.data()), 0);
  EXPECT_EQ(ids, (std::vector<int>{2, 7}));
  // With an empty cache the status is still 0 and the 5 is overwritten with 0, so a caller has to
  // look at the count and not at the status.
  count = 5;
  EXPECT_EQ(RegnGetCachedRegionNodes(&count, ids.data()), 0);
  EXPECT_EQ(count, 0) << "nothing cached any more";

  // The reset of region evaluation empties every cache.
  ASSERT_EQ(RegnCountNodes(lbc, 1, &count), 0);
  ASSERT_EQ(RegnGetNodeEvaluator(lbc, 1).getCount(), 2);
  EXPECT_EQ(LbcResetRegionEvaluation(), 0);
  EXPECT_EQ(RegnGetNodeEvaluator(0, 0).getLbcId(), 0);
}

TEST_F(RegnEntryPointsDb, TooSmallArraysAndMissingRegions) {
  const int lbc = lbcWith("on_point", {1}, {point_});
  int count = 0;
  ASSERT_EQ(RegnCountNodes(lbc, 1, &count), 0);
  int one = 1, id = 0;
  // The region has two nodes and the array room for one. The failed get empties the cache too, so
  // a new attempt has to start with the count again.
  EXPECT_EQ(RegnGetNodes(lbc, 1, 0, &one, &id), 67001014);
  EXPECT_EQ(RegnGetNodeEvaluator(0, 0).getCount(), 0);
  // A region id that the load has not: every count fails and caches nothing.
  count = 9;
  // Only region 1 was stored. The failing count also sets its output to 0, replacing the 9, so no
  // old number is taken for a result.
  EXPECT_EQ(RegnCountNodes(lbc, 7, &count), 26002146);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(RegnCountElementFaces(lbc, 7, &count), 26002146);
  count = 9;
  EXPECT_EQ(RegnGetCachedRegionNodes(&count, &id), 0);
  EXPECT_EQ(count, 0);
  int value = -1;
  // Load id 0 is answered with a count of 0 and no error.
  EXPECT_EQ(RegnAppRegionCountC(0, 1, &value), 0);
  EXPECT_EQ(value, 0);
}

TEST_F(RegnEntryPointsDb, FemItemsOfARegion) {
  // The ids are stored in falling order, 9 before 4, to tell stored order from sorted order below.
  const int lbc = lbcWith("on_nodes", {123, 123}, {9, 4});
  int count = -1;
  // Node items are no geometric nodal region: they count 0 here.
  ASSERT_EQ(RegnCountNodesIfNodal(lbc, 1, &count), 0);
  EXPECT_EQ(count, 0);
  int value = -1;
  // A region made of FEM items has geometry type 0, while its target type is the type of the items
  // themselves, 123.
  ASSERT_EQ(RegnAppRegionGeoTypeC(lbc, 1, &value), 0);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(RegnAppRegionTargetTypeC(lbc, 1, &value), 0);
  EXPECT_EQ(value, 123);
  ASSERT_EQ(RegnAppRegionCountC(lbc, 1, &value), 0);
  EXPECT_EQ(value, 2);
  ASSERT_EQ(RegnCountFemEntities(lbc, 1, &count), 0);
  ASSERT_EQ(count, 2);
  int tops[2] = {}, ids[2] = {}, subIds[2] = {};
  // The count goes in as the size of the three arrays, so it must still hold the 2 from the count
  // call.
  ASSERT_EQ(RegnGetFemEntities(lbc, 1, 0, &count, tops, ids, subIds), 0);
  // FEM items come back in stored order, 9 then 4, unlike the nodes found through a point.
  EXPECT_EQ(std::vector<int>(ids, ids + 2), (std::vector<int>{9, 4}));
  // Through the evaluator of the region's kind.
  ASSERT_EQ(RegnCountEntitiesC(lbc, 1, &count), 0);
  EXPECT_EQ(count, 2);
}

TEST_F(RegnEntryPointsDb, RegionEvaluatorOfAnyKind) {
  const int elems = lbcWith("on_elements", {124, 124, 124}, {4, 1, 3});
  const RegnEvaluator fem{RegnAppRegion(elems, 1)};
  EXPECT_EQ(fem.getCount(), 3);
  ASSERT_EQ(fem.getElementCount(), 3);
  // Here the element ids are in rising order although they were stored as 4, 1, 3.
  EXPECT_EQ(std::vector<int>(fem.getElementIds(), fem.getElementIds() + 3), (std::vector<int>{1, 3, 4}));
  // A region of elements has no node list, which shows as a null pointer; callers have to test for
  // it before reading.
  EXPECT_EQ(fem.getNodeIds(), nullptr);
  const int onPoint = lbcWith("on_point", {1}, {point_});
  RegnEvaluator nodes{RegnAppRegion(onPoint, 1)};
  ASSERT_EQ(nodes.getNodeCount(), 2);
  EXPECT_EQ(std::vector<int>(nodes.getNodeIds(), nodes.getNodeIds() + 2), (std::vector<int>{2, 7}));
  int count = 2, ids[2] = {}, subIds[2] = {};
  nodes.getEntities(&count, ids, subIds, 0);
  EXPECT_EQ(count, 2);
  const RegnEvaluator copy = nodes;
  // The addresses are compared, not the contents: both objects hand out the very same array.
  EXPECT_EQ(copy.getNodeIds(), nodes.getNodeIds()) << "copies share one evaluator";
  // The reset detaches only the object passed in. The copy keeps the shared evaluator alive and
  // still gives its two nodes.
  RegnEvaluatorFactoryInstance().resetRegionEvaluator(nodes);
  EXPECT_EQ(nodes.getCount(), 0);
  EXPECT_EQ(copy.getNodeCount(), 2);
  const RegnEvaluator empty;
  count = 4;
  // An evaluator without a region sets the count to 0, whatever size was passed in.
  empty.getEntities(&count, ids, subIds, 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
