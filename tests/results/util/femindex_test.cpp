// The model entity index over small models made through the database.
#include "results/util/femindex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/graphics/vp/dbidlist.h"
#include "db/graphics/vp/dbviewport.h"
#include "results/util/gmresutil.h"
#include "utilities/sys/stubs.h"
#include "db/util/dbheap.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/geom/damagedkey.h"

namespace {

// A fresh model with groups, a current viewport, and QUAD4 (4) and QUAD8 (8)
// topologies, the QUAD8 with the natural coordinates of its nodes.
class FemIndexTest : public imdbtest::ImdbSession {
 protected:
  void SetUp() override {
    ImdbSession::SetUp();
    DbElemTopCacheReset();
    catalogtest::insertGroupsAndCurrentViewport(3);
    const float quad4Nat[] = {0, 0, 1, 0, 1, 1, 0, 1};
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 2, 4, 4, nullptr, nullptr, nullptr,
                                    nullptr, quad4Nat),
              0);
    const int quad8Edges[] = {1, 5, 2, 2, 6, 3, 3, 7, 4, 4, 8, 1};
    const float quad8Nat[] = {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0, 1, 0.5f, 0.5f, 1, 0, 0.5f};
    ASSERT_EQ(DbFCreateElemTopology(8, "QUAD8", 2, 2, 8, 4, 1, 0, 0, 4, 0, 0, 0, 0, 2, 4, 8, quad8Edges, nullptr,
                                    nullptr, nullptr, quad8Nat),
              0);
    FEMIndexFree();
  }
  void TearDown() override {
    FEMIndexFree();
    ImdbSession::TearDown();
  }
  static int makeElems(int topology, int nodesPerElem, std::vector<int> ids, std::vector<int> nodes) {
    const int n = static_cast<int>(ids.size());
    std::vector<int> tops(n, topology), zero(n, 0);
    int conflict = 0;
    return DbFCreateElems(n, nodesPerElem, tops.data(), zero.data(), zero.data(), nodes.data(), -1, ids.data(),
                          &conflict);
  }
};

// The viewports of the model are walked; none has a display record in this
// program, so nothing takes the value and the answer is 0.
TEST_F(FemIndexTest, ViewportsAreNotifiedWithoutADisplayRecord) {
  DbIdList viewports{};
  ASSERT_EQ(DbGetViewportIds(&viewports), 0);
  EXPECT_GE(viewports.count, 1);
  DbIdFree(&viewports);
  void* record = &viewports;
  EXPECT_EQ(ViewportDisplayRecordQuery(1, &record), 0);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(GmResNotifyViewports(7), 0);
}

TEST_F(FemIndexTest, EmptyModelAndNodesWithoutElements) {
  EXPECT_EQ(FEMIndexValidate(), FEM_INDEX_NO_NODES);
  EXPECT_EQ(GmResModelHasEntities(2), 0);
  FEMIndexMarkModified(0);
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  // Still marked from the empty build: the nodes are found.
  ASSERT_EQ(FEMIndexValidate(), FEM_INDEX_NO_ELEMS);
  const FEMIndex* x = FEMIndexGet();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->nodeCount, 9);
  EXPECT_EQ(x->elemCount, 0);
  EXPECT_EQ(x->nodeIds[9], 2147483647);
  EXPECT_EQ(FEMIndexNodePosition(7), 6);
  EXPECT_EQ(FEMIndexNodePosition(10), -1);
  EXPECT_EQ(FEMIndexElemPosition(1), -1);
}

TEST_F(FemIndexTest, PositionsNodesOfElementsAndCoordinates) {
  ASSERT_EQ(femtest::makeGridNodes(), 0);  // node k at ((k-1)%3*2, (k-1)/3*2, 0)
  ASSERT_EQ(makeElems(4, 4, {20}, {1, 2, 5, 4}), 0);
  // A QUAD8 whose four mid-side nodes are absent.
  ASSERT_EQ(makeElems(8, 8, {5}, {2, 3, 6, 5, 0, 0, 0, 0}), 0);
  ASSERT_EQ(FEMIndexValidate(), 0);
  const FEMIndex* x = FEMIndexGet();
  EXPECT_EQ(x->elemCount, 2);
  EXPECT_EQ(x->elemIds[0], 5);
  EXPECT_EQ(x->elemIds[1], 20);
  EXPECT_EQ(x->elemIds[2], 2147483647);
  EXPECT_EQ(FEMIndexElemPosition(20), 1);
  EXPECT_EQ(FEMIndexElemNodeCount(1), 4);
  const int quadNodes[4] = {0, 1, 4, 3};  // positions of nodes 1, 2, 5, 4
  for (int k = 0; k < 4; ++k) EXPECT_EQ(FEMIndexGetElemNodePosition(1, k), quadNodes[k]);
  EXPECT_EQ(FEMIndexGetElemNodePosition(1, 4), -1);
  EXPECT_EQ(FEMIndexGetElemNodePosition(0, 5), -1);  // absent mid-side node
  EXPECT_EQ(FEMIndexGetElemNodePosition(2, 0), -1);
  EXPECT_EQ(FEMIndexHasShells(), 1);
  EXPECT_EQ(FEMIndexHasBars(), 0);
  EXPECT_EQ(FEMIndexHasSolids(), 0);
  EXPECT_EQ(GmResModelHasEntities(2), 1);
  EXPECT_EQ(GmResModelHasEntities(1), 0);
  EXPECT_EQ(GmResModelHasEntities(3), 0);
  EXPECT_EQ(GmResModelHasEntities(7), 0);
  GmResIdList tops;
  ASSERT_EQ(GmResGetElementTopologies(&tops), 0);
  EXPECT_EQ(std::vector<int>(tops.ids, tops.ids + tops.count), (std::vector<int>{8, 4}));
  GmResFreeIds(tops.ids);
  // The QUAD8's eight points: corners (2,0) (4,0) (4,2) (2,2), the mid-side
  // ones completed at the edge midpoints.
  float p[24];
  ASSERT_EQ(FEMIndexElemNodeCoords(0, 8, p), 8);
  const float want[24] = {2, 0, 0, 4, 0, 0, 4, 2, 0, 2, 2, 0, 3, 0, 0, 4, 1, 0, 3, 2, 0, 2, 1, 0};
  for (int k = 0; k < 24; ++k) EXPECT_NEAR(p[k], want[k], 1e-6) << k;
  // The same points read from the element's record.
  const DbElemRecord* record = nullptr;
  ASSERT_EQ(mDbGetElement(5, &record), 0);
  float fromRecord[24];
  ASSERT_EQ(GmResGetElemNodeCoords(record, 8, fromRecord), 8);
  for (int k = 0; k < 24; ++k) EXPECT_NEAR(fromRecord[k], want[k], 1e-6) << k;
  double fromRecordD[24];
  ASSERT_EQ(mDbGetElement(5, &record), 0);
  ASSERT_EQ(GmResGetElemNodeCoordsD(record, 30, fromRecordD), 8);
  EXPECT_EQ(fromRecordD[3], 4.0);
  EXPECT_NEAR(fromRecordD[12], 3.0, 1e-6);
  double d[24];
  ASSERT_EQ(FEMIndexElemNodeCoordsD(0, 3, d), 3);
  EXPECT_EQ(d[6], 4.0);
  EXPECT_EQ(d[7], 2.0);
  EXPECT_EQ(FEMIndexElemNodeCoordsD(1, 8, d), 4);
}

TEST_F(FemIndexTest, RebuildsOnlyWhenMarked) {
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  ASSERT_EQ(makeElems(4, 4, {20, 30}, {1, 2, 5, 4, 2, 3, 6, 5}), 0);
  ASSERT_EQ(FEMIndexValidate(), 0);
  const int generation = FEMIndexGet()->generation;
  ASSERT_EQ(makeElems(4, 4, {10}, {4, 5, 8, 7}), 0);
  EXPECT_EQ(FEMIndexValidate(), 0);
  EXPECT_EQ(FEMIndexGet()->generation, generation);
  EXPECT_EQ(FEMIndexElemPosition(10), -1);
  for (int kind : {2, 5, -1}) {
    FEMIndexMarkModified(kind);
    EXPECT_EQ(FEMIndexValidate(), 0);
    EXPECT_EQ(FEMIndexGet()->generation, generation) << kind;
  }
  FEMIndexMarkModified(0);
  EXPECT_EQ(FEMIndexValidate(), 0);
  EXPECT_EQ(FEMIndexGet()->generation, generation + 1);
  EXPECT_EQ(FEMIndexElemPosition(10), 0);
  EXPECT_EQ(FEMIndexElemPosition(30), 2);
  EXPECT_EQ(FEMIndexGetElemNodePosition(0, 2), 7);  // node 8
  FEMIndexFree();
  EXPECT_EQ(FEMIndexGet(), nullptr);
  EXPECT_EQ(FEMIndexElemPosition(10), -1);
  FEMIndexMarkModified(0);  // no index: nothing
  EXPECT_EQ(FEMIndexGet(), nullptr);
}

// An element whose node-slot address or a node address in its slots was damaged: the index is not
// built and says so, and the element's points are none; with the address put back, the index holds
// the element's nodes again.
TEST_F(FemIndexTest, DamagedNodeAddressesAreReported) {
  ASSERT_EQ(femtest::makeGridNodes(), 0);  // node k at ((k-1)%3*2, (k-1)/3*2, 0)
  ASSERT_EQ(makeElems(4, 4, {20, 30}, {1, 2, 5, 4, 2, 3, 6, 5}), 0);
  const DbElemRecord* record = nullptr;
  ASSERT_EQ(mDbGetElement(30, &record), 0);
  auto* element = const_cast<DbElemRecord*>(record);
  const RecordKey slots = element->nodes;
  RecordKey* refs = nullptr;
  ASSERT_EQ(dbAddressForWrite(slots, &refs), 0);
  const RecordKey firstNode = refs[0];
  const auto expectDamage = [&](const char* what) {
    FEMIndexFree();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int st = FEMIndexValidate();
    float p[12] = {};
    const int points = GmResGetElemNodeCoords(element, 4, p);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << what;
    EXPECT_EQ(points, 0) << what;
    EXPECT_NE(out.find("is damaged: record address ("), std::string::npos) << what << ": " << out;
  };
  for (int seed : {1, 2, 3}) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    for (int kind = 0; kind < damagedkey::kKinds; ++kind) {
      element->nodes = damagedkey::make(slots, kind, rng);
      expectDamage(damagedkey::kindName(kind));
      element->nodes = slots;
      refs[0] = damagedkey::make(firstNode, kind, rng);
      expectDamage(damagedkey::kindName(kind));
      refs[0] = firstNode;
    }
  }
  FEMIndexFree();
  ASSERT_EQ(FEMIndexValidate(), 0);
  const int position = FEMIndexElemPosition(30);
  ASSERT_GE(position, 0);
  const int nodes[4] = {1, 2, 5, 4};  // positions of nodes 2, 3, 6, 5
  for (int k = 0; k < 4; ++k) EXPECT_EQ(FEMIndexGetElemNodePosition(position, k), nodes[k]);
  float p[12] = {};
  ASSERT_EQ(GmResGetElemNodeCoords(element, 4, p), 4);
  const float want[12] = {2, 0, 0, 4, 0, 0, 4, 2, 0, 2, 2, 0};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(p[k], want[k]) << k;
}

}  // namespace
