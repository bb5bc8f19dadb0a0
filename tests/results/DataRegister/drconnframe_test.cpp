// Connector frames (kind 16) of fasteners in the model database, worked by
// hand from their location, end grid A and patch A.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fem/connector/fastener.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drregutil.h"
#include "results/util/femindex.h"
#include "tests/fem/connector/conntest.h"

namespace {

class DrConnFrameTest : public conntest::ConnSession {
 protected:
  void SetUp() override {
    ConnSession::SetUp();
    makeMesh(2, 0.0, 1, 1);      // nodes 1-9 at (i, j, 0), node 1 + i + 3 j
    makeMesh(2, 1.0, 101, 101);  // nodes 101-109 at (i, j, 1)
    FEMIndexFree();
    DrCoordSystemsClear();
    ASSERT_EQ(FEMIndexValidate(), 0);
  }
  void TearDown() override {
    DrCoordSystemsClear();
    FEMIndexFree();
    ConnSession::TearDown();
  }
  static void expectRows(const float* m, const std::vector<double>& want) {
    ASSERT_NE(m, nullptr);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(m[k], want[static_cast<size_t>(k)], 1e-6) << "entry " << k;
  }
};

TEST_F(DrConnFrameTest, FastenersOfBothFormsGiveTheirFrameThroughTheElementSystem) {
  // PROP: location (0.5, 0.5, 0.5) by coordinates, end grid A node 1 at the
  // origin, patch A grids 1, 2, 5, 4 (four corners), patch B 101, 102, 105,
  // 104. x = (1, 1, 1) / sqrt 3; the least aligned global axis is x (first
  // on ties): y = unit ((1, 0, 0) - x / sqrt 3) = (2, -1, -1) / sqrt 6; z = x
  // cross y = (0, 1, -1) / sqrt 2.
  const double location[3] = {0.5, 0.5, 0.5};
  int listA[31] = {1, 1, 2, 5, 4}, listB[31] = {2, 101, 102, 105, 104};
  KdbRef<Connector> ref;
  StavrikCFAST_PROP prop(ref, 40, 3, 0, location, 1, 101, listA, listB);
  int record[2] = {};
  ASSERT_EQ(DbConnectorCreateAndGetId(prop, record), 0);
  // ELEM: location grid 105 at (1, 1, 1), end grid A node 5 at (1, 1, 0),
  // patch A element 1 with grids 1, 2, 5 (three corners): x = (0, 0, 1), y =
  // (1, 0, 0), z = (0, 1, 0).
  int elemA[31] = {1, 1, 2, 5}, elemB[31] = {101};
  StavrikCFAST_ELEM elem(ref, 41, 1, 105, nullptr, 5, 105, elemA, elemB);
  ASSERT_EQ(elem.create(), 0);

  DbConnectorDefn d;
  ASSERT_EQ(DbConnectorGetDefn(40, &d), 0);
  EXPECT_STREQ(d.format, "PROP");
  EXPECT_EQ(d.patchGridCounts[0], 4);
  EXPECT_EQ(d.endGrids[0], 1);
  int type = 0;
  ASSERT_EQ(DbConnectorGetType(41, &type), 0);
  EXPECT_EQ(type, 20);

  const int e = FEMIndexElemPosition(1);
  ASSERT_GE(e, 0);
  const double r3 = 1 / std::sqrt(3.0), r6 = 1 / std::sqrt(6.0), r2 = 1 / std::sqrt(2.0);
  int nt = -1;
  DrCoordSystem* s40 = DrGetCoordSystem(40, 16);
  ASSERT_NE(s40, nullptr);
  expectRows(s40->GetMatrix(e, 0, 0, nullptr, &nt), {r3, r3, r3, 2 * r6, -r6, -r6, 0, r2, -r2});
  EXPECT_EQ(nt, 0);
  float m[9];
  ASSERT_EQ(DrConnectorFrame(41, m), 0);
  expectRows(m, {0, 0, 1, 1, 0, 0, 0, 1, 0});
  expectRows(DrGetCoordSystem(41, 16)->GetMatrix(e, 0, 0, nullptr, &nt), {0, 0, 1, 1, 0, 0, 0, 1, 0});
  // Through a result frame type 28 the same system.
  EXPECT_EQ(DrGetResultCoordSystem(41, 28), DrGetCoordSystem(41, 16));
}

TEST_F(DrConnFrameTest, StoredFramesAndFailingSteps) {
  // A connector the model does not hold keeps the frame stored into its
  // system, with an element or without.
  const float stored[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
  DrCoordSystem* solver = DrGetCoordSystem(77, 16);
  DrElemSystemStoreMatrix(solver, stored);
  int nt = -1;
  const int e = FEMIndexElemPosition(1);
  expectRows(solver->GetMatrix(e, 0, 0, nullptr, &nt), {0, 1, 0, 0, 0, 1, 1, 0, 0});
  expectRows(solver->GetMatrix(-1, 0, 0, nullptr, &nt), {0, 1, 0, 0, 0, 1, 1, 0, 0});
  float m[9];
  EXPECT_EQ(DrConnectorFrame(77, m), 13000243);

  // Patch A of two grids: as PROP, the location (0.5, 0.5, 0.5) lands on no
  // element of the two grids (the look-up's -1); as ELEM, the patch
  // elements' regions are read and the two grids give no corners: 4012367.
  // Either way the system gives no matrix for an element.
  const double location[3] = {0.5, 0.5, 0.5};
  int listA[31] = {1, 1, 2}, listB[31] = {};
  KdbRef<Connector> ref;
  StavrikCFAST_PROP prop(ref, 42, 3, 0, location, 1, 0, listA, listB);
  int record[2] = {};
  ASSERT_EQ(DbConnectorCreateAndGetId(prop, record), 0);
  EXPECT_EQ(DrConnectorFrame(42, m), -1);
  EXPECT_EQ(DrGetCoordSystem(42, 16)->GetMatrix(e, 0, 0, nullptr, &nt), nullptr);
  StavrikCFAST_ELEM elem(ref, 43, 1, 105, nullptr, 5, 0, listA, listB);
  ASSERT_EQ(elem.create(), 0);
  EXPECT_EQ(DrConnectorFrame(43, m), DR_STS_DEGENERATE_FRAME);
  EXPECT_EQ(DrGetCoordSystem(43, 16)->GetMatrix(e, 0, 0, nullptr, &nt), nullptr);
}

}  // namespace
