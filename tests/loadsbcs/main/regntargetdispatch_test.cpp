// Region evaluation dispatched by the application region's own target type:
// FEM-only regions through the FEM-entity evaluator, a point's nodes through
// the node evaluator, an unknown target type refused with 26006025; the
// caches released as the entries promise.
#include "regions/eval/RegnTargetDispatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/nodeelemcache.h"
#include "loadsbcs/main/LbcEntity.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/eval/RegnLbcRegions.h"
#include "regions/util/LbcException.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

// A load whose one region maps every geometric item to target type 130.
class OddTargets : public RegnLbcRegions {
 public:
  // Any region id is taken for the first region, so the class fits whatever load the factory is
  // asked for.
  int appRegionIndex(int) const override { return 0; }
  int appRegionEntityCount(int) const override { return 1; }
  // Not all FEM: otherwise the region would go to the FEM evaluator and its target type would not
  // decide.
  int isAppRegionAllFem(int) const override { return 0; }
  int femTypeForGeoType(int, int) const override { return 130; }
};

// Fixture with four quads on nodes 1 to 9 and a point that carries nodes 2 and 7, so that both a
// FEM region and a geometric region can be evaluated.
class RegnTargetDispatch : public lbctest::LbcDbTest {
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
    // Uses topology 4 and the grid nodes, so it has to come after both of them are created.
    ASSERT_EQ(DbFCreateElems(4, 4, tops.data(), zero.data(), zero.data(), nodes.data(), -1, ids.data(), &conflict), 0);
    ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "GEO_NODAL", "FEM_NODAL"), 0);
    point_ = geomtest::makePoint(2, 0, 0, 0);
    ASSERT_NE(point_, 0);
    const float at[3] = {0, 0, 0};
    // Attached in the order 7, 2, while the evaluator is expected to give 2, 7.
    for (int node : {7, 2}) ASSERT_EQ(mDbReplaceNodeGeometry(node, 1, point_, at), 0);
  }
  // Takes out the caches and the factory, both shared by the whole process. One test installs a
  // factory of its own, which must not reach the next test.
  void TearDown() override {
    RegnResetEvaluators();
    RegnSetLbcRegionsFactory(nullptr);
    DbElemTopCacheReset();
    LbcDbTest::TearDown();
  }
  // Stores the items as region 1 of a new load, all with sub-id 0; types and ids must have equal
  // lengths.
  int lbcWith(const char* name, std::vector<int> types, std::vector<int> ids) {
    const int lbc = makeLbc(name);
    const std::vector<int> subIds(types.size(), 0);
    EXPECT_EQ(
        DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(types.size()), types.data(), ids.data(), subIds.data()),
        0);
    return lbc;
  }
  int point_ = 0;
};

TEST_F(RegnTargetDispatch, FemRegionsGoThroughTheFemEvaluator) {
  // Node items: target type 123, yet counted by the FEM-entity evaluator.
  const int lbc = lbcWith("on_nodes", {123, 123}, {9, 4});
  int count = -1;
  ASSERT_EQ(RegnCountTargetEntities(lbc, 1, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(RegnGetFemEvaluator(lbc, 1).getCount(), 2) << "the count leaves the evaluator built";
  // Compares addresses after a cast to the common base: the dispatcher must hand out the cached
  // FEM evaluator itself, not an equal one.
  EXPECT_EQ(&RegnGetTargetEvaluator(lbc, 1), static_cast<RegnEntityEvaluator*>(&RegnGetFemEvaluator(lbc, 1)));
  int tops[2] = {}, ids[2] = {}, subIds[2] = {};
  // The count from the call before goes in as the array size. The five trailing outputs are
  // optional and left out here.
  ASSERT_EQ(RegnGetTargetEntities(lbc, 1, 0, &count, tops, ids, subIds, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  // The FEM evaluator keeps the stored order of the items, 9 then 4.
  EXPECT_EQ(std::vector<int>(ids, ids + 2), (std::vector<int>{9, 4}));
  EXPECT_EQ(RegnGetFemEvaluator(0, 0).getLbcId(), 0) << "the fetch releases the caches";
}

TEST_F(RegnTargetDispatch, PointRegionGoesThroughTheNodeEvaluator) {
  const int lbc = lbcWith("on_point", {1}, {point_});
  int count = -1;
  ASSERT_EQ(RegnCountTargetEntities(lbc, 1, &count), 0);
  EXPECT_EQ(count, 2);
  // The item is of type 1, a point, but its target is nodes, so the dispatcher must return the
  // node evaluator's own object.
  EXPECT_EQ(&RegnGetTargetEvaluator(lbc, 1), static_cast<RegnEntityEvaluator*>(&RegnGetNodeEvaluator(lbc, 1)));
  int tops[2] = {}, ids[2] = {}, subIds[2] = {};
  ASSERT_EQ(RegnGetTargetEntities(lbc, 1, 0, &count, tops, ids, subIds, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::vector<int>(ids, ids + 2), (std::vector<int>{2, 7}));
  // As with the FEM evaluator, the fetch releases the cache, so a further fetch has to evaluate
  // the region again.
  EXPECT_EQ(RegnGetNodeEvaluator(0, 0).getLbcId(), 0);
}

TEST_F(RegnTargetDispatch, UnknownTargetTypeIsRefused) {
  const int lbc = lbcWith("on_point", {1}, {point_});
  // The factory ignores the load id and is swapped only after the region is stored. From here on
  // the point maps to target type 130 instead of to nodes.
  RegnSetLbcRegionsFactory([](int) -> std::unique_ptr<RegnLbcRegions> { return std::make_unique<OddTargets>(); });
  int count = -1;
  // Captures what the refusals print, so that the expected failures do not clutter the log.
  testing::internal::CaptureStdout();
  EXPECT_EQ(RegnCountTargetEntities(lbc, 1, &count), 26006025);
  int ids[2] = {}, subIds[2] = {}, tops[2] = {};
  // The fetch refuses by itself, with the same status, and does not depend on the failed count
  // before it.
  EXPECT_EQ(RegnGetTargetEntities(lbc, 1, 0, &count, tops, ids, subIds, nullptr, nullptr, nullptr, nullptr, nullptr),
            26006025);
  testing::internal::GetCapturedStdout();
  // The count started at -1, so the 0 was written by the refused calls.
  EXPECT_EQ(count, 0);
  // The count and fetch entries turn the refusal into a status, while asking for the evaluator
  // directly lets the exception through.
  EXPECT_THROW(RegnGetTargetEvaluator(lbc, 1), AppException);
  // The refusal names the region's geometry type and its target type: a
  // region on a curve, whose geometry type differs from the region index.
  const int onCurve = lbcWith("on_curve", {2}, {geomtest::makeCurve()});
  int geoType = 0;
  ASSERT_EQ(RegnAppRegionGeoTypeC(onCurve, 1, &geoType), 0);
  ASSERT_EQ(geoType, 2);
  // Caught by hand and not with EXPECT_THROW, because the arguments of the exception are read.
  try {
    (void)RegnGetTargetEvaluator(onCurve, 1);
    ADD_FAILURE() << "no refusal";
  } catch (const LbcException& e) {
    // Fatal, since the next two checks read the arguments at index 0 and 1.
    ASSERT_GE(e.getArguments().getIntegerCount(), 2);
    EXPECT_EQ(e.getArguments().getInteger(0), geoType);
    EXPECT_EQ(e.getArguments().getInteger(1), 130);
  }
}

}  // namespace
