// Material orientation angles, material ids and ply angles of element lists.
#include "elementprops/EpElemAngles.h"
#include "elementprops/EpPlainShims.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/mp/dblaminate.h"
#include "db/fa/mp/dbmaterial.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/propvalue.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// The tests check three queries over element lists: orientation angles, element and material
// pairs, and ply angles. Each builds a small model first: regions, then the frames, materials or
// fields that property words refer to, then elements tied to a region. Word 20 of a region carries
// the orientation, words 13 and 14 carry material references. The queries take counts and ids by
// pointer and fill arrays in radians or ids. Angle arrays start at -9, so an entry that was never
// written shows up.
constexpr float kElemAnglesPi = 3.14159265f;

class EpElemAnglesTest : public fatest::FaDbTest {
 protected:
  void SetUp() override {
    FaDbTest::SetUp();
    catalogtest::insertGroupsAndCurrentViewport(1);
    // Both caches are dropped before the topologies are stored and again in TearDown, so that no
    // entry made for one test's model can answer for the next.
    DbStopElementAssociationCache();
    DbElemTopCacheReset();
    // The topology id equals its node count, 4 here and 3 below. The tests pass these ids to
    // element(), which takes the node count from the coordinates, so the two have to agree.
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    ASSERT_EQ(DbFCreateElemTopology(3, "TRI3", 2, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
  }
  void TearDown() override {
    DbStopElementAssociationCache();
    DbElemTopCacheReset();
    FaDbTest::TearDown();
  }
  // An element of the topology on new nodes at the coordinates, in region
  // `region` (0: none); its id.
  static int element(int topology, const std::vector<float>& xyz, int region) {
    // Three coordinates make a node: the 12 numbers of kUnitSquare give 4 nodes, the 9 of
    // kRightTriangle give 3.
    const int n = static_cast<int>(xyz.size() / 3);
    std::vector<int> nodes(static_cast<size_t>(n), 0), frames(static_cast<size_t>(n), 0);
    int dup = 0;
    // EXPECT is used in the helpers that return a value, because a gtest ASSERT can only stand in
    // a function returning void.
    EXPECT_EQ(DbFCreateNodes(n, frames.data(), frames.data(), xyz.data(), 0, nodes.data(), &dup), 0);
    int id = 0, conflict = 0;
    const int zero = 0;
    EXPECT_EQ(DbFCreateElems(1, n, &topology, &zero, &zero, nodes.data(), -1, &id, &conflict), 0);
    // Region 0 leaves the element without a region, the case in which an angle of 0 is expected.
    // Any other region must already have been created.
    if (region > 0) {
      EXPECT_EQ(DbAssociateElementToRegion(id, region), 0);
    }
    return id;
  }
  // The ASSERT in this helper and in the void helpers below leaves only the helper: the test
  // itself records the failure and runs on.
  static void region(int id) {
    ASSERT_EQ(DbCreatePhysPropRegion(id, ("r" + std::to_string(id)).c_str(), 20, 1, 37, 1, 1, 6), 0);
  }
  // Writes word 20 of the region. The tests use type 1 for an angle in degrees in x, type 2 for a
  // vector whose components are in frame cid, and type 9 for the frame cid itself. A field of
  // angles has type -1 and is written directly by its test, since its id goes in the last
  // argument.
  static void orientation(int region, int type, float x, float y, float z, int cid) {
    const float reals[3] = {x, y, z};
    ASSERT_EQ(DbCreatePhysPropValue(region, 20, 0, type, 0, reals, "", 0, cid, 0), 0);
  }
  // Stores a frame at the origin turned about global z. The axes are listed x, y, z: 30 degrees
  // gives x = (0.866, 0.5, 0) and y = (-0.5, 0.866, 0). Type 1 is rectangular, type 2 cylindrical.
  static int frame(int type, float turnDegrees) {
    const float c = std::cos(turnDegrees * kElemAnglesPi / 180), s = std::sin(turnDegrees * kElemAnglesPi / 180);
    const float origin[3] = {0, 0, 0}, axes[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    int label = 0, next = 0;
    EXPECT_EQ(DbFCreateCoordinateFrame(&label, type, origin, axes, &next), 0);
    return label;
  }
  // Type 0 makes the plain materials; the ply test passes 1 for the one that becomes a laminate.
  static int material(const char* name, int type = 0) {
    int id = 0;
    EXPECT_EQ(DbFCreateMaterial(name, "", 1, 1, 2, type, &id), 0);
    return id;
  }
  // A material reference is a value of type 5 with the material id in the third argument, where
  // orientation() passes 0.
  static void refer(int region, int word, int materialId) {
    const float reals[3] = {0, 0, 0};
    ASSERT_EQ(DbCreatePhysPropValue(region, word, materialId, 5, 0, reals, "", 0, 0, 0), 0);
  }
};

// Both shapes have their first edge along global x and lie in the plane z = 0, so an element angle
// is simply the angle from global x.
const std::vector<float> kUnitSquare = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
const std::vector<float> kRightTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

TEST_F(EpElemAnglesTest, AnglesFromScalarsVectorsAndFrames) {
  for (int r = 1; r <= 6; ++r) region(r);
  orientation(1, 1, 30, 0, 0, 0);  // 30 degrees whatever the shape
  orientation(2, 2, 1, 1, 0, 0);   // vector in global components
  const int rotated = frame(1, 30), cylindrical = frame(2, 0), turned = frame(1, 90);
  orientation(3, 9, 0, 0, 0, rotated);      // x axis of a frame turned 30 degrees
  orientation(4, 9, 0, 0, 0, cylindrical);  // radial direction at the element centre
  orientation(5, 2, 1, 0, 0, cylindrical);  // radial vector at the element's first node
  orientation(6, 2, 1, 0, 0, turned);       // local x of a frame turned 90 degrees
  const int e1 = element(4, kUnitSquare, 1), e2 = element(3, kRightTriangle, 1), e3 = element(4, kUnitSquare, 2),
            e4 = element(3, kRightTriangle, 3), e5 = element(4, kUnitSquare, 4),
            e6 = element(4, {1, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0}, 5), e7 = element(3, kRightTriangle, 6),
            e8 = element(4, kUnitSquare, 0);
  // The list mixes shapes and regions, runs against the order of creation and names e3 twice, so
  // results must land by list position: entries 5 and 8 are both 45 degrees.
  const std::vector<int> elems = {e8, e7, e6, e5, e4, e3, e2, e1, e3};
  // e6 tells first node from centre: its first node (1, 0, 0) has a radial direction along x,
  // hence 0, while its centre (1.5, 0.5) would give about 18 degrees. For e5 the centre (0.5, 0.5)
  // gives 45.
  const std::vector<float> want = {0,
                                   kElemAnglesPi / 2,
                                   0,
                                   kElemAnglesPi / 4,
                                   kElemAnglesPi / 6,
                                   kElemAnglesPi / 4,
                                   30 * EP_DEGRAD,
                                   30 * EP_DEGRAD,
                                   kElemAnglesPi / 4};
  std::vector<float> angles(elems.size(), -9.0f);
  const int n = static_cast<int>(elems.size());
  ASSERT_EQ(EP_GET_ANGLES_FOR_ELEMS(&n, elems.data(), angles.data()), 0);
  for (size_t i = 0; i < elems.size(); ++i) EXPECT_NEAR(angles[i], want[i], 1e-5) << "entry " << i;
}

TEST_F(EpElemAnglesTest, AnglesFromAFieldOfAngles) {
  KdbRef<CoordinateFrame> global;
  ASSERT_TRUE(CoordinateFrame::insert(global, 0).isOk());
  ASSERT_TRUE(global->set_label(0).isOk());
  ASSERT_TRUE(global.update().isOk());
  region(1);
  const int a = element(4, kUnitSquare, 1), b = element(3, kRightTriangle, 1);
  const int elems[2] = {a, b}, zero[2] = {0, 0};
  const float degrees[2] = {45, 90};
  int field = 0;
  ASSERT_EQ(
      DbFCreateFieldDFemElem(&field, "angles", 0, 0, DB_FIELD_ENTITY_ELEMENT, 2, elems, zero, zero, zero, degrees), 0);
  const float reals[3] = {0, 0, 0};
  // Type -1 with the field id last makes the region take its angle from the field, element by
  // element, in degrees.
  ASSERT_EQ(DbCreatePhysPropValue(1, 20, 0, -1, 0, reals, "", 0, 0, field), 0);
  // The list is reversed against the field's order, so b's 90 degrees must come first.
  const std::vector<int> list = {b, a};
  std::vector<float> angles(2, -9.0f);
  const int n = 2;
  ASSERT_EQ(EP_GET_ANGLES_FOR_ELEMS(&n, list.data(), angles.data()), 0);
  EXPECT_NEAR(angles[0], 90 * EP_DEGRAD, 1e-6);
  EXPECT_NEAR(angles[1], 45 * EP_DEGRAD, 1e-6);
}

TEST_F(EpElemAnglesTest, NormalVectorFailsTheWholeListAndEmptyListsWriteNothing) {
  region(1);
  region(2);
  orientation(1, 1, 45, 0, 0, 0);
  // (0, 0, 1) is normal to the flat square and leaves nothing in its plane to measure an angle
  // from.
  orientation(2, 2, 0, 0, 1, 0);
  const std::vector<int> elems = {element(4, kUnitSquare, 1), element(4, kUnitSquare, 2)};
  std::vector<float> angles = {-9.0f, -9.0f};
  const int n = 2, none = 0;
  EXPECT_EQ(EP_GET_ANGLES_FOR_ELEMS(&n, elems.data(), angles.data()), -1);
  // The first element has a good angle of 45 degrees, yet nothing is written once a later one
  // fails.
  EXPECT_EQ(angles[0], -9.0f);
  EXPECT_EQ(EP_GET_ANGLES_FOR_ELEMS(&none, elems.data(), angles.data()), 0);
  EXPECT_EQ(angles[0], -9.0f);
  // The plain-argument form passes the result through.
  EXPECT_EQ(EpGetAnglesForElems(2, elems.data(), angles.data()), -1);
  // With a count of 1 the list ends before the failing element, and the 45 degrees are delivered.
  EXPECT_EQ(EpGetAnglesForElems(1, elems.data(), angles.data()), 0);
  EXPECT_NEAR(angles[0], kElemAnglesPi / 4, 1e-5);
}

TEST_F(EpElemAnglesTest, MaterialPairsGroupedByRegionWithinCapacity) {
  region(1);
  region(2);
  const int a = material("A"), b = material("B"), c = material("C");
  refer(1, 13, a);
  refer(1, 14, b);
  refer(2, 13, c);
  // The element of region 2 is listed first, so the output order below comes from the regions and
  // not from the list.
  const int x = element(4, kUnitSquare, 2), y = element(4, kUnitSquare, 1), z = element(4, kUnitSquare, 1);
  const std::vector<int> elems = {x, y, z};
  std::vector<int> pairs(20, 0);
  int npairs = -1;
  const int n = 3, roomy = 10, tight = 5;
  ASSERT_EQ(EP_GET_MIDS_FOR_ELEMS(&n, elems.data(), &roomy, &npairs, pairs.data()), 0);
  // Two elements with two materials and one element with one: 2 * 2 + 1 = 5 pairs.
  ASSERT_EQ(npairs, 5);
  // Region 1 first: both its elements with a and b, then region 2.
  EXPECT_EQ(pairs[8], x);
  EXPECT_EQ(pairs[9], c);
  // A pair is the element id followed by the material id. The order inside region 1 is left open;
  // only the count of pairs with a is checked, one for each of its two elements.
  int withA = 0;
  for (int k = 0; k < 4; ++k) withA += pairs[2 * k + 1] == a ? 1 : 0;
  EXPECT_EQ(withA, 2);
  // Five places: region 1's four pairs fit, region 2's one does too.
  ASSERT_EQ(EP_GET_MIDS_FOR_ELEMS(&n, elems.data(), &tight, &npairs, pairs.data()), 0);
  // A second element in region 2 raises the need to 4 + 2 = 6 pairs, over the five places. The
  // count then stays at region 1's 4, although one place is still free.
  const int w = element(4, kUnitSquare, 2);
  const std::vector<int> more = {x, y, z, w};
  const int four = 4;
  EXPECT_EQ(EP_GET_MIDS_FOR_ELEMS(&four, more.data(), &tight, &npairs, pairs.data()), -1);
  EXPECT_EQ(npairs, 4);
}

TEST_F(EpElemAnglesTest, PlyAnglesByGlobalPlyOrLayerId) {
  region(1);
  region(2);
  const int lam = material("L", 1), p = material("P");
  // Layers 1, 2 and 3 carry global plies 2, 7 and 9, at 10, 20 and 30 degrees.
  const int components[3] = {p, p, p}, plies[3] = {2, 7, 9};
  const float th[3] = {1, 1, 1}, orient[3] = {10, 20, 30};
  ASSERT_EQ(DbSetCompLamByIdEx(lam, 3, components, th, orient, 1, 0.0f, 1, plies), 0);
  refer(1, 13, lam);
  const int e1 = element(4, kUnitSquare, 1), e2 = element(4, kUnitSquare, 2), e3 = element(4, kUnitSquare, 1);
  const std::vector<int> elems = {e1, e2, e3};
  std::vector<float> angles(3, -9.0f);
  const int n = 3;
  struct PlyCase {
    int ply;
    float degrees;
  };
  // 2: global ply of layer 1 and also layer id 2: the global ply wins.
  for (const PlyCase& c : {PlyCase{2, 10}, PlyCase{7, 20}, PlyCase{3, 30}}) {
    ASSERT_EQ(EP_GET_PLY_ANGLES_FOR_ELEMS(&n, &c.ply, elems.data(), angles.data()), 0) << c.ply;
    EXPECT_NEAR(angles[0], c.degrees * EP_DEGRAD, 1e-6);
    // e2 lies in region 2, which refers to no laminate yet: its angle is 0 and the call still
    // succeeds.
    EXPECT_EQ(angles[1], 0.0f);
    EXPECT_EQ(angles[2], angles[0]);
  }
  // A region of 101 words is refused.
  for (int word = 1; word <= 101; ++word) refer(2, 100 + word, p);
  // Ply 2 succeeded above with the same list, so the failure comes from the words just added to
  // region 2, the region of e2.
  const int ply = 2;
  EXPECT_EQ(EP_GET_PLY_ANGLES_FOR_ELEMS(&n, &ply, elems.data(), angles.data()), -1);
}

}  // namespace
