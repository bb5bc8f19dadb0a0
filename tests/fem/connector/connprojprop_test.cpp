// Two-sided projection of connector end points onto two property regions.
#include "fem/connector/util/connprojprop.h"

#include <gtest/gtest.h>

#include <vector>

#include "db/fa/pp/ppmember.h"
#include "tests/fem/connector/conntest.h"

namespace {

class ConnProjPropTest : public conntest::ConnSession {
 protected:
  void SetUp() override {
    ConnSession::SetUp();
    FemConnUProjectPropRelease();
    makeMesh(2, 0.0, 1, 1);      // side A: elements 1-4 at z = 0
    makeMesh(2, 1.0, 101, 101);  // side B: elements 101-104 at z = 1
    const int a[4] = {1, 2, 3, 4}, b[4] = {101, 102, 103, 104};
    ASSERT_EQ(DbAssociateElementsToRegion(1, a, 4), 0);
    ASSERT_EQ(DbAssociateElementsToRegion(2, b, 4), 0);
  }
  void TearDown() override {
    FemConnUProjectPropRelease();
    ConnSession::TearDown();
  }
  // Fills the side's cache from its region and leaves the record with a
  // projection of the point (its element forgotten).
  static FemConnProjWork sideRecord(int side, int region, const double* point) {
    FemConnProjWork w{};
    w.side = side;
    int list[1] = {region};
    EXPECT_EQ(FemConnUProjectOntoRegion(point, 1, list, &w), 0);
    w.elemId = 0;
    w.nodeCount = 0;
    return w;
  }
};

TEST_F(ConnProjPropTest, EmptyCachesNeedAListText) {
  FemConnProjWork a{}, b{};
  b.side = 1;
  double endA[3] = {0.5, 0.5, 0.1}, endB[3] = {0.5, 0.5, 0.9};
  EXPECT_EQ(FemConnUProjectProp(nullptr, endA, endB, &a, &b), CONN_STS_PROP_NONE);
  // A list text names no elements here: the caches stay empty and nothing is placed.
  a.listText = "Elm 1:4";
  b.listText = "Elm 101:104";
  EXPECT_EQ(FemConnUProjectProp(nullptr, endA, endB, &a, &b), CONN_STS_PROP_NONE);
  EXPECT_EQ(FemConnUProjectPropCached(&a), 0);
  // A region without elements leaves its cache empty.
  FemConnProjWork c{};
  int list[1] = {3};
  EXPECT_NE(FemConnUProjectOntoRegion(endA, 1, list, &c), 0);
  EXPECT_EQ(FemConnUProjectPropCached(&c), 0);
}

TEST_F(ConnProjPropTest, BothSidesFoundCommitsSideA) {
  const double pa[3] = {0.5, 0.5, 0.1}, pb[3] = {0.5, 0.5, 0.9};
  FemConnProjWork a = sideRecord(0, 1, pa), b = sideRecord(1, 2, pb);
  EXPECT_EQ(FemConnUProjectPropCached(&a), 1);
  EXPECT_EQ(FemConnUProjectPropCached(&b), 1);
  double endA[3] = {0.5, 0.5, 0.1}, endB[3] = {1.5, 1.5, 0.9};
  const FemConnProjWork bBefore = b;
  ASSERT_EQ(FemConnUProjectProp(nullptr, endA, endB, &a, &b), 0);
  EXPECT_EQ(a.elemId, 1);
  EXPECT_DOUBLE_EQ(a.projected[2], 0.0);
  EXPECT_EQ(endA[2], 0.1);
  EXPECT_EQ(b.elemId, bBefore.elemId);  // side B stays as passed
  EXPECT_EQ(endB[0], 1.5);
}

TEST_F(ConnProjPropTest, OnlyOneSideFound) {
  const double pa[3] = {0.5, 0.5, 0.1}, pb[3] = {0.5, 0.5, 0.9};
  FemConnProjWork a = sideRecord(0, 1, pa), b = sideRecord(1, 2, pb);
  double endA[3] = {30, 30, 0.1}, endB[3] = {1.5, 0.5, 0.9};
  ASSERT_EQ(FemConnUProjectProp(nullptr, endA, endB, &a, &b), 0);
  EXPECT_EQ(b.elemId, 102);
  EXPECT_EQ(a.elemId, 0);
  EXPECT_EQ(endA[0], 30.0);
  // Neither side: nothing written.
  double farA[3] = {30, 30, 0}, farB[3] = {-30, 0, 1};
  const int before = b.elemId;
  EXPECT_EQ(FemConnUProjectProp(nullptr, farA, farB, &a, &b), CONN_STS_PROP_NONE);
  EXPECT_EQ(b.elemId, before);
  EXPECT_EQ(farA[0], 30.0);
}

TEST_F(ConnProjPropTest, MovedPointIsReported) {
  const double pa[3] = {0.5, 0.5, 0.1}, pb[3] = {0.5, 0.5, 0.9};
  FemConnProjWork a = sideRecord(0, 1, pa), b = sideRecord(1, 2, pb);
  // Below both sheets: both projections lie above the point, which moves to
  // their middle once.
  double endA[3] = {0.5, 0.5, -0.5}, endB[3] = {30, 30, 0.9};
  EXPECT_EQ(FemConnUProjectProp(nullptr, endA, endB, &a, &b), CONN_STS_PROP_MOVED);
  EXPECT_DOUBLE_EQ(endA[2], 0.5);
  EXPECT_EQ(a.elemId, 1);
  int tries = 0;
  double x[3] = {0.5, 0.5, -0.5};
  EXPECT_EQ(FemConnUProjectPropRetry(x, &a, &b, &tries, 1), 1);  // the limit is reached at once
  EXPECT_EQ(tries, 1);
}

TEST_F(ConnProjPropTest, FeatureAngleDisablesElements) {
  const double pa[3] = {0.5, 0.5, 0.1};
  FemConnProjWork a = sideRecord(0, 1, pa);
  FemConnProjWork cleared{};
  cleared.side = 1;
  double x[3] = {0.5, 0.5, 0.1};
  // The other side's normal is 0: 90 degrees, every element is rejected in turn.
  EXPECT_EQ(FemConnUProjectPropSide(x, &a, &cleared), 0);
  FemConnProjWork again{};
  int list[1] = {1};
  EXPECT_EQ(FemConnUProjectOntoRegion(pa, 1, list, &again), -1);
  FemConnUProjectPropRelease();
  EXPECT_EQ(FemConnUProjectOntoRegion(pa, 1, list, &again), 0);
}

TEST_F(ConnProjPropTest, RoutesOfTheElementProjection) {
  FemConnProjWork w{};
  const double p[3] = {0.5, 1.5, 0.5};
  int grids[4] = {4, 5, 8, 7};
  ASSERT_EQ(FemConnUProjectOntoElement(p, 4, grids, 4, &w), 0);
  EXPECT_EQ(w.elemId, 1);
  EXPECT_DOUBLE_EQ(w.projected[1], 1.5);
  // The stored patch is used again whatever grids are named.
  int others[4] = {101, 102, 105, 104};
  ASSERT_EQ(FemConnUProjectOntoElement(p, 4, others, 4, &w), 0);
  EXPECT_DOUBLE_EQ(w.projected[2], 0.0);
  FemConnProjWork none{};
  EXPECT_EQ(FemConnUProjectOntoElement(p, 3, grids, 0, &none), CONN_STS_NO_ELEMENTS_GIVEN);
  EXPECT_EQ(none.projected[1], 1.5);
  // Region form: the side's region is searched.
  FemConnProjWork r{};
  int region[1] = {1};
  ASSERT_EQ(FemConnUProjectOntoElement(p, 1, region, 1, &r), 0);
  EXPECT_EQ(r.elemId, 3);
  EXPECT_EQ(region[0], 1);  // no list text: the list is left alone
}

}  // namespace
