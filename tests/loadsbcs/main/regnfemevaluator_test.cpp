/*
 * Checks how the FEM evaluator turns the stored items of a load's region into arrays of
 * topologies, ids and sub-ids. Each test stores one region on a small quad grid, builds an
 * evaluator for that load and region, and fetches into arrays whose size goes in through the
 * count, which comes back as the number written. The leading flag of a fetch is 0 for all items
 * and 1 for those without a stored FEM row. Failures arrive as exceptions that carry a status.
 */
#include <gtest/gtest.h>

#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcrecords.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "loadsbcs/main/LbcEntity.h"
#include "regions/eval/RegnFemEvaluator.h"
#include "regions/eval/RegnLbcRegions.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

// Fixture with four quads on nodes 1 to 9, each of topology 4. No geometry is needed, since the
// regions here name elements, nodes and element faces directly.
class RegnFemEvaluatorDb : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    LbcRegisterRegionSource();
    DbElemTopCacheReset();
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    std::vector<int> ids = {1, 2, 3, 4}, tops(4, 4), zero(4, 0);
    std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(4, 4, tops.data(), zero.data(), zero.data(), nodes.data(), -1, ids.data(), &conflict), 0);
    ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "GEO_NODAL", "FEM_NODAL"), 0);
  }
  void TearDown() override {
    RegnSetLbcRegionsFactory(nullptr);
    DbElemTopCacheReset();
    LbcDbTest::TearDown();
  }
  // The three lists run in parallel and must have equal lengths, because the number of items is
  // taken from the types only.
  int lbcWith(const char* name, int type, int category, std::vector<int> types, std::vector<int> ids,
              std::vector<int> subIds) {
    const int lbc = makeLbc(name, type, category);
    EXPECT_EQ(
        DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(types.size()), types.data(), ids.data(), subIds.data()),
        0);
    return lbc;
  }
  // Marks one entity of region 1 as already evaluated by storing a FEM row for it. The method
  // returns nothing, as the fatal assertion in it requires.
  void storeFemRow(int lbc, int type, int id, int subId) {
    DbLbcFemRegionRecord row{};
    // A running number gives each row of a test its own id.
    row.femRegionId = ++femRows_;
    row.lbcId = lbc;
    row.entityType = type;
    row.entityId = id;
    row.entitySubId = static_cast<std::uint16_t>(subId);
    row.appRegionId = 1;
    ASSERT_EQ(DbCreateLbcFemRegionFromRecord(&row), 0);
  }
  int femRows_ = 0;
};

TEST_F(RegnFemEvaluatorDb, ElementItemsWithTheirTopologies) {
  const int lbc = lbcWith("elems", lbctest::kTypeForce, 1, {124, 124, 124}, {3, 1, 4}, {0, 0, 0});
  RegnFemEvaluator eval(RegnAppRegion(lbc, 1));
  EXPECT_EQ(eval.getCount(), 3);
  EXPECT_EQ(eval.hasTopologies(), 1);
  EXPECT_EQ(eval.getMaxNodesPerEntity(), 0);
  // The sub-ids start at -1, so the zeros expected below prove that they were written.
  int n = 3, tops[3] = {}, ids[3] = {}, subIds[3] = {-1, -1, -1};
  eval.getEntities(0, &n, tops, ids, subIds, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(n, 3);
  // With the flag 0 the items keep their stored order 3, 1, 4.
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{3, 1, 4}));
  EXPECT_EQ(std::vector<int>(subIds, subIds + 3), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(std::vector<int>(tops, tops + 3), (std::vector<int>{4, 4, 4}));
  RegnIntList elems, nodes;
  eval.appendElementIds(elems);
  eval.appendElementNodes(nodes);
  EXPECT_EQ(elems.getCount(), 3);
  // Three quads with four nodes each give 12 entries. Shared nodes are not merged: node 5 lies in
  // elements 3, 1 and 4 and is listed three times.
  ASSERT_EQ(nodes.getCount(), 12);
  EXPECT_EQ(nodes.getItems()[0], 4);  // element 3 first: 4 5 8 7
  RegnIntList none;
  // The region has no node items, so nothing is appended and the list stays empty.
  eval.appendNodeIds(none);
  EXPECT_EQ(none.getCount(), 0);
}

TEST_F(RegnFemEvaluatorDb, NodeItemsLeaveTheTopologiesAlone) {
  const int lbc = lbcWith("nodes", lbctest::kTypeForce, 1, {123, 123}, {6, 2}, {0, 0});
  RegnFemEvaluator eval{RegnAppRegion(lbc, 1)};
  // The -5 is a marker. Nodes have no topology, so the fetch leaves this array as the caller
  // filled it.
  int n = 2, tops[2] = {-5, -5}, ids[2], subIds[2];
  eval.getFemEntities(0, &n, tops, ids, subIds);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(tops[0], -5);
  EXPECT_EQ(ids[0], 6);
  apptest::FormCapture forms;
  // Room for one where the region has two items; the fetch throws instead of cutting the result
  // short.
  n = 1;
  try {
    eval.getFemEntities(0, &n, tops, ids, subIds);
    // Reached only when nothing was thrown; without it a missing exception would let the test
    // pass.
    ADD_FAILURE() << "no throw";
  } catch (const AppException& e) {
    EXPECT_EQ(e.getStatus(), 67001014);
  }
  // The failed fetch leaves the caller's count as it was.
  EXPECT_EQ(n, 1);
}

TEST_F(RegnFemEvaluatorDb, UnevaluatedOnlyLeavesOutStoredEntities) {
  // The items are the pairs 4/1, 2/3 and 2/1 of element and face. Face 3 of element 2 is stored
  // below, so 2/1 and 4/1 remain.
  const int lbc = lbcWith("faces", lbctest::kTypeForce, 1, {153, 153, 153}, {4, 2, 2}, {1, 3, 1});
  storeFemRow(lbc, 153, 2, 3);
  // An entity counts as stored only if its sub-id matches too, so this row must not hide face 1 of
  // element 4.
  storeFemRow(lbc, 153, 4, 2);  // another face of element 4
  RegnFemEvaluator eval{RegnAppRegion(lbc, 1)};
  int n = 3, tops[3], ids[3], subIds[3];
  eval.getFemEntities(1, &n, tops, ids, subIds);
  ASSERT_EQ(n, 2);
  // The remaining entities come in rising order, 2 before 4, although element 4 was stored first
  // in the region.
  EXPECT_EQ(std::vector<int>(ids, ids + 2), (std::vector<int>{2, 4}));
  EXPECT_EQ(std::vector<int>(subIds, subIds + 2), (std::vector<int>{1, 1}));
  storeFemRow(lbc, 153, 2, 1);
  storeFemRow(lbc, 153, 4, 1);
  // The last fetch lowered the count to 2, so the array size has to be set again.
  n = 3;
  eval.getFemEntities(1, &n, tops, ids, subIds);
  // When every item has its row, the result is an empty list and not an error.
  EXPECT_EQ(n, 0);
}

TEST_F(RegnFemEvaluatorDb, MissingElementFailsWithTheTopologyStatus) {
  // The grid has elements 1 to 4 only. Storing the region with element 77 succeeds; the gap shows
  // first when the fetch needs the element's topology.
  const int lbc = lbcWith("gone", lbctest::kTypeForce, 1, {124}, {77}, {0});
  RegnFemEvaluator eval{RegnAppRegion(lbc, 1)};
  int n = 1, tops[1], ids[1], subIds[1];
  apptest::FormCapture forms;
  // Keeps the output of the expected failure out of the test log; the captured text is dropped
  // below.
  testing::internal::CaptureStderr();
  try {
    eval.getFemEntities(0, &n, tops, ids, subIds);
    ADD_FAILURE() << "no throw";
  } catch (const AppException& e) {
    EXPECT_EQ(e.getStatus(), 67001029);
  }
  testing::internal::GetCapturedStderr();
}

}  // namespace
