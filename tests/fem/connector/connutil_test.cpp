// Connector utilities: elements of grids, nodes at points and the property
// regions of spot welds and fasteners.
#include "fem/connector/util/connutil.h"

#include <gtest/gtest.h>

#include <string>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/pp/physpropregion.h"
#include "tests/fem/connector/conntest.h"

namespace {

// Checks how elements and nodes are found from grids or points, and how the property regions of
// welds and fasteners are written, changed and read back by name. The mesh supplies known ids and
// positions, and the material made in the setup is the one the region calls refer to as "steel".
// Regions 1 to 3 exist before each test starts, which fixes the ids that new regions receive.
class ConnUtilTest : public conntest::ConnSession {
 protected:
  void SetUp() override {
    ConnSession::SetUp();
    makeMesh(2, 0.0, 1, 1);  // nodes 1-9, elements 1-4
    int id = 0;
    ASSERT_EQ(DbFCreateMaterial("steel", "", 1, 1, 1, 0, &id), 0);
    steel_ = id;
  }
  // Creates one quadrilateral under a chosen id and returns the database status, so the caller has
  // to check it. The node order matters, because the grid search compares nodes from the first one
  // on.
  static int quad(int id, int a, int b, int c, int d) {
    const int top = 4, zero = 0, nodes[4] = {a, b, c, d};
    int conflict = 0;
    return DbFCreateElems(1, 4, &top, &zero, &zero, nodes, 1, &id, &conflict);
  }
  int steel_ = 0;
};

TEST_F(ConnUtilTest, ElementFromGrids) {
  ASSERT_EQ(quad(20, 1, 2, 9, 8), 0);
  struct Case {
    std::vector<int> grids;
    int status, element;
  };
  // A list ends at the first 0 or negative entry. On failure the element comes back as 0, not as
  // the -1 set before the call.
  const Case cases[] = {
      {{1, 2, 0}, 0, 1},                             // elements 1 and 20 start 1, 2: the smaller id
      {{1, 2, 9, 0}, 0, 20},                         //
      {{2, 1, 0}, CONN_STS_NO_ELEMENT, 0},           // no element starts 2, 1
      {{5, 4, 0}, CONN_STS_NO_ELEMENT, 0},           // 5 and 4 follow each other, but not from node 1
      {{9, -1}, CONN_STS_NO_ELEMENT, 0},             // node 9 begins no element
      {{2, 3, 6, 5, 7, 0}, CONN_STS_NO_ELEMENT, 0},  // more grids than the element has nodes
  };
  for (const Case& c : cases) {
    int element = -1;
    EXPECT_EQ(FemConnUGetElemFromGrids(c.grids.data(), &element), c.status) << c.grids[0];
    EXPECT_EQ(element, c.element) << c.grids[0];
  }
}

TEST_F(ConnUtilTest, ElementAtAPointOfThePatch) {
  // Nodes 1 to 6 in reverse order cover elements 1 and 2, and x = 1.5 falls in element 2, which
  // spans x from 1 to 2.
  const int patch[7] = {6, 5, 4, 3, 2, 1, 0};
  const float point[3] = {1.5f, 0.5f, 0.2f};
  int element = -1;
  ASSERT_EQ(FemConnUGetElemAtGridPoint(patch, 0, point, 0, &element), 0);
  EXPECT_EQ(element, 2);
  // One element formed by the grids: the answer without a projection.
  const int one[5] = {1, 2, 4, 5, 0};
  // The point lies beyond element 1, which ends at x = 1, so getting 1 shows that its position
  // played no part.
  ASSERT_EQ(FemConnUGetElemAtGridPoint(one, 0, point, 1, &element), 0);
  EXPECT_EQ(element, 1);
  // The location of node 3 (2, 0, 0) lies on element 2 only.
  ASSERT_EQ(FemConnUGetElemAtGridPoint(patch, 3, nullptr, 0, &element), 0);
  EXPECT_EQ(element, 2);
  const float away[3] = {9.f, 9.f, 0.f};
  EXPECT_EQ(FemConnUGetElemAtGridPoint(patch, 0, away, 0, &element), -1);
  EXPECT_EQ(element, 0);
  EXPECT_NE(FemConnUGetElemAtGridPoint(patch, 777, nullptr, 0, &element), 0);
}

TEST_F(ConnUtilTest, NodeAtPoint) {
  // Node 5 is at (1, 1, 0), so an offset of 0.001 is still accepted. The return value is 1 for a
  // hit and 0 for none, not a status.
  const double near[3] = {1.001, 1.0, 0.0};
  int node = -1;
  EXPECT_EQ(FemConnUGetNodeAtPoint(near, &node), 1);
  EXPECT_EQ(node, 5);
  const double far[3] = {1.5, 1.5, 0.0};
  EXPECT_EQ(FemConnUGetNodeAtPoint(far, &node), 0);
  EXPECT_EQ(node, 0);
}

TEST_F(ConnUtilTest, SpotWeldRegionsCreatedChangedAndReadBack) {
  const float reals[3] = {1.5f, 2.f, 3.f};
  const int ints[2] = {7, 0};
  int region = -1;
  ASSERT_EQ(FemConnUCreateConnector("PWELD", "Spot Weld", "steel", reals, 3, ints, "", &region, 0, 0), 0);
  EXPECT_EQ(region, 4);
  char kind[33] = {}, material[33] = {};
  float back[3] = {};
  int intsBack[2] = {};
  int id = 0;
  ASSERT_EQ(FemConnUGetConnector("PWELD", kind, material, back, 3, intsBack, nullptr, &id, 0, 0), 0);
  EXPECT_STREQ(kind, "Spot Weld");
  EXPECT_STREQ(material, "steel");
  EXPECT_EQ(back[0], 1.5f);
  EXPECT_EQ(back[2], 3.f);
  EXPECT_EQ(intsBack[0], 7);
  EXPECT_EQ(id, 4);

  // A weld written with one real cannot take three: words up to 4216 are rewritten first.
  ASSERT_EQ(FemConnUCreateConnectorSimple("ONE", "Spot Weld", nullptr, reals, 1, ints, &region), 0);
  // The change fails as a whole but is not undone: the first real, the integer and the material
  // are already replaced when the missing word is met. The returned region is 0 although the
  // region still exists.
  const float more[3] = {9.f, 8.f, 7.f};
  const int moreInts[1] = {11};
  EXPECT_EQ(FemConnUModifyConnectorSimple("ONE", "Spot Weld", "steel", more, 3, moreInts, &region),
            CONN_STS_MISSING_VALUE);
  EXPECT_EQ(region, 0);
  ASSERT_EQ(FemConnUGetConnectorSimple("ONE", kind, material, back, 3, intsBack, &id), 0);
  EXPECT_EQ(back[0], 9.f);
  EXPECT_EQ(back[1], 0.f);  // missing words read as 0
  EXPECT_EQ(intsBack[0], 11);
  EXPECT_STREQ(material, "steel");

  // An unknown material.
  EXPECT_EQ(FemConnUCreateConnector("BAD", "Spot Weld", "gold", reals, 1, ints, "", &region, 0, 0),
            CONN_STS_MATERIAL_MISSING);
  EXPECT_EQ(region, 0);
}

TEST_F(ConnUtilTest, FastenerRegions) {
  const float reals[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const int ints[2] = {12, 3};
  int region = -1;
  ASSERT_EQ(FemConnUCreateConnector("PFAST", "Fastener", "steel", reals, 8, ints, "None", &region, 0, 0), 0);
  // The material starts as "x" so that the empty string expected below must have been written by
  // the call.
  char kind[33] = {}, material[33] = {"x"}, text[33] = {};
  float back[8] = {};
  int intsBack[2] = {};
  ASSERT_EQ(FemConnUGetConnector("PFAST", kind, material, back, 8, intsBack, text, nullptr, 0, 0), 0);
  EXPECT_STREQ(kind, "Fastener");
  EXPECT_STREQ(material, "");  // "None": no material
  EXPECT_EQ(back[3], 4.f);
  EXPECT_EQ(back[7], 8.f);
  EXPECT_EQ(intsBack[0], 12);  // held as a field reference
  EXPECT_EQ(intsBack[1], 3);
  EXPECT_STREQ(text, "None");
  FemConnFastenerRecord rec{};
  ASSERT_EQ(FemConnUInitConnectorRecord(region, "PFAST", &rec), 0);
  EXPECT_STREQ(rec.name, "PFAST");
  // The vector starts at the second real, so its last entry is reals[3] = 4, while the single real
  // is reals[0] = 1.
  EXPECT_EQ(rec.vector[2], 4.f);
  EXPECT_EQ(rec.real, 1.f);
  EXPECT_EQ(rec.integer1, 12);
  EXPECT_EQ(rec.region, region);

  const float changed[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  // With a text other than "None" the material is stored, where the same name was dropped at
  // creation.
  ASSERT_EQ(FemConnUModifyConnector("PFAST", "Fastener", "steel", changed, 8, ints, "rivet", &region, 0, 0), 0);
  ASSERT_EQ(FemConnUGetConnector("PFAST", nullptr, material, back, 8, nullptr, text, nullptr, 0, 0), 0);
  EXPECT_STREQ(material, "steel");
  EXPECT_EQ(back[6], 70.f);
  EXPECT_STREQ(text, "rivet");

  // Without "None" a material must be named: the region stays, the status is 2017023.
  EXPECT_EQ(FemConnUCreateConnector("PFAST2", "Fastener", "gold", reals, 8, ints, "", &region, 0, 0),
            CONN_STS_FASTENER_MATERIAL);
  EXPECT_EQ(region, 0);
  // The failed call returned region 0, so the lookup by name is what shows that the region was
  // left behind.
  int existing = 0;
  EXPECT_EQ(DbGetRegionIdFromName("PFAST2", &existing), 0);
  // A weld region has no fastener record.
  ASSERT_EQ(FemConnUCreateConnector("W", "Spot Weld", nullptr, reals, 1, ints, "", &region, 0, 0), 0);
  EXPECT_EQ(FemConnUInitConnectorRecord(region, "W", &rec), CONN_STS_MISSING_VALUE);
}

// The first choice is the base name, an underscore and the number; if that is taken, .1, .2 and so
// on are tried.
TEST_F(ConnUtilTest, UniqueRegionNames) {
  char name[64];
  FemConnUUniqueName(5, "PWELD", name);
  EXPECT_STREQ(name, "PWELD_5");
  ASSERT_EQ(DbCreatePhysPropRegion(10, "PWELD_5", 126, 25, 20, 1, 2, 34), 0);
  FemConnUUniqueName(5, "PWELD", name);
  EXPECT_STREQ(name, "PWELD_5.1");
  ASSERT_EQ(DbCreatePhysPropRegion(11, "PWELD_5.1", 126, 25, 20, 1, 2, 34), 0);
  FemConnUUniqueName(5, "PWELD", name);
  EXPECT_STREQ(name, "PWELD_5.2");
  // The next id is one above the highest, 11, so the free ids 4 to 9 are not filled.
  int next = 0;
  ASSERT_EQ(DbGetNextRegionId(&next), 0);
  EXPECT_EQ(next, 12);
}

}  // namespace
