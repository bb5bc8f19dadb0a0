// Connectors in the model entity index: indexed as elements in id order, in
// the bar view of their end nodes, switched to the view of their further nodes.
#include <gtest/gtest.h>

#include <vector>

#include "db/fem/conn/connedit.h"
#include "fem/connector/conndbhooks.h"
#include "results/util/femindex.h"
#include "tests/fem/connector/conntest.h"

namespace {

class FemIndexConnTest : public conntest::ConnSession {
 protected:
  void SetUp() override {
    ConnSession::SetUp();
    FemRegisterConnectorHooks();
    makeMesh(2, 0.0, 1, 1);      // nodes 1-9, elements 1-4
    makeMesh(2, 1.0, 101, 101);  // nodes 101-109, elements 101-104
    FEMIndexFree();
  }
  void TearDown() override {
    FEMIndexFree();
    DbResetConnectorClassHooks();
    ConnSession::TearDown();
  }
};

TEST_F(FemIndexConnTest, ConnectorsInterleaveWithElementsAndSwitchViews) {
  std::vector<int> sideA(DB_CONN_LIST_SIZE, 0), sideB(DB_CONN_LIST_SIZE, 0);
  sideA[0] = 2, sideA[1] = 3, sideA[2] = 4;
  sideB[0] = 102, sideB[1] = 103;
  const double at[3] = {0, 0, 0};
  int id = 50;
  ASSERT_EQ(DbCreateSpotWeld(&id, "r1", 4, 5, at, 1, 101, sideA.data(), sideB.data()), 0);
  ASSERT_EQ(id, 50);
  int refs = 0;
  ASSERT_EQ(DbGetConnectorNodeRefs(50, &refs, nullptr), 0);
  ASSERT_GT(refs, 2);

  ASSERT_EQ(FEMIndexValidate(), 0);
  const FEMIndex* x = FEMIndexGet();
  EXPECT_EQ(x->connectorCount, 1);
  EXPECT_EQ(x->elemCount, 9);
  const std::vector<int> ids(x->elemIds.begin(), x->elemIds.end() - 1);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 50, 101, 102, 103, 104}));
  const int p = FEMIndexElemPosition(50);
  ASSERT_EQ(p, 4);
  EXPECT_EQ(FEMIndexElemPosition(101), 5);
  EXPECT_EQ(FEMIndexHasBars(), 1);
  EXPECT_EQ(FEMIndexHasShells(), 1);
  // The bar view: its end nodes 1 and 101.
  EXPECT_EQ(FEMIndexElemNodeCount(p), 2);
  EXPECT_EQ(x->elemShapes[p], -1);
  EXPECT_EQ(FEMIndexGetElemNodePosition(p, 0), FEMIndexNodePosition(1));
  EXPECT_EQ(FEMIndexGetElemNodePosition(p, 1), FEMIndexNodePosition(101));
  EXPECT_EQ(FEMIndexGetElemNodePosition(p, 2), -1);
  float ends[6];
  ASSERT_EQ(FEMIndexElemNodeCoords(p, 8, ends), 2);
  EXPECT_EQ(ends[5], 1.0f);  // node 101 at (0, 0, 1)
  // The multi-node view: its further nodes as a shape-0 element.
  FEMIndexSetConnectorView(p, 5);
  EXPECT_EQ(FEMIndexElemNodeCount(p), refs - 2);
  EXPECT_EQ(x->elemShapes[p], -3);
  FEMIndexSetConnectorView(p, 5);  // already there: unchanged
  EXPECT_EQ(FEMIndexElemNodeCount(p), refs - 2);
  FEMIndexSetConnectorView(p, 4);
  EXPECT_EQ(FEMIndexElemNodeCount(p), 2);
  EXPECT_EQ(x->elemShapes[p], -1);
  EXPECT_EQ(FEMIndexGetElemNodePosition(p, 1), FEMIndexNodePosition(101));
  FEMIndexSetConnectorView(p, 9);
  FEMIndexResetConnectorViews();
  EXPECT_EQ(FEMIndexElemNodeCount(p), 2);
  // Elements are left alone.
  FEMIndexSetConnectorView(0, 9);
  EXPECT_EQ(FEMIndexElemNodeCount(0), 4);
  EXPECT_EQ(x->elemShapes[0], 1);
  EXPECT_EQ(GmResModelHasEntities(1), 1);
  GmResIdList tops;
  ASSERT_EQ(GmResGetElementTopologies(&tops), 0);
  EXPECT_EQ(std::vector<int>(tops.ids, tops.ids + tops.count), (std::vector<int>{4, 2}));
  GmResFreeIds(tops.ids);
}

TEST_F(FemIndexConnTest, PropertyRegionsAndTheirMaterials) {
  GmResIdList regions;
  ASSERT_EQ(GmResGetPropRegionIds(&regions), 0);
  EXPECT_EQ(std::vector<int>(regions.ids, regions.ids + regions.count), (std::vector<int>{1, 2, 3}));
  GmResFreeIds(regions.ids);
  // No region references a material: the list is the one id 0.
  GmResIdList materials;
  ASSERT_EQ(GmResGetRegionMaterialIds(&materials), 0);
  EXPECT_EQ(std::vector<int>(materials.ids, materials.ids + materials.count), (std::vector<int>{0}));
  GmResFreeIds(materials.ids);
}

}  // namespace
