// Element locations, local axes and angles of orientation vectors.
#include "elementprops/EpElemLoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "db/fem/node/dbnode.h"
#include "tests/db/pref/dbmodeltest.h"
#include "tests/db/util/catalogtest.h"

namespace {

// The tests cover element centres and local axes, the angle of a vector in those axes, and the
// sorting of elements into types. In the database tests nodeTable() stores nodes and returns their
// ids in rows of fixed width; EP_GET_ELEM_LOC turns the rows into centres, axes and first edges,
// and the axes and edge then go into EP_CALC_ELEM_ANGLE. The type test needs no database:
// classification fills a type table that the weight call reads and the lookup call extends.
constexpr float kElemLocPi = 3.14159265f;

// One row of the table test: the input nodes with the expected centre, axes and angle. The angle,
// in radians, is that of vec from the local x axis towards local y.
struct ElemLocCase {
  const char* name;
  // The shape codes in use are 1 point, 2 bar, 3 triangle, 4 quadrilateral, 6 pyramid and 7 wedge.
  // Mid-side nodes do not change the code.
  int shape;
  std::vector<float> nodes;  // node coordinates; a node id 0 where all three are NaN
  std::vector<float> loc;
  std::vector<float> axes;  // x, y, z
  std::vector<float> vec;   // orientation vector
  float angle;
};

class EpElemLocDb : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    catalogtest::insertGroupsAndCurrentViewport(1);
  }
  // Creates the nodes of each element and returns the node table (MAXN rows).
  std::vector<int> nodeTable(const std::vector<std::vector<float>>& elems, int maxn) {
    // Zero means no node, so the unused end of a short row and skipped nodes need no further
    // handling.
    std::vector<int> table(elems.size() * static_cast<size_t>(maxn), 0);
    for (size_t e = 0; e < elems.size(); ++e) {
      const std::vector<float>& xyz = elems[e];
      for (size_t k = 0; k < xyz.size() / 3; ++k) {
        // Testing x alone is enough, as absent nodes have NaN in all three coordinates. The
        // skipped node keeps its column, so later nodes do not move up.
        if (std::isnan(xyz[3 * k])) continue;
        int id = 0, dup = 0, frame = 0;
        EXPECT_EQ(DbFCreateNodes(1, &frame, &frame, &xyz[3 * k], 0, &id, &dup), 0);
        // Element e owns row e: with maxn 8, node 1 of element 2, both counted from 0, goes to
        // entry 17.
        table[e * static_cast<size_t>(maxn) + k] = id;
      }
    }
    return table;
  }
};

TEST_F(EpElemLocDb, TableOfTrianglesQuadrilateralsAndBars) {
  const float nan = std::nanf("");
  // Inverse length of the edge (1, 0, 0.2) of the tilted triangle: 1 / sqrt(1 + 0.04).
  const float r = 1.0f / std::sqrt(1.04f);
  // The part of vec along the local z axis does not count: on the warped quadrilateral the
  // diagonals (1, 1, 0) and (-1, 1, 0) give the normal +z, so (1, 1, 1) measures as (1, 1), 45
  // degrees. For the bar along z the local x is global z and the local y is global x, so (1, 0, 1)
  // has equal parts and is 45 degrees too.
  const std::vector<ElemLocCase> cases = {
      {"flat unit square",
       4,
       {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0},
       {0.5f, 0.5f, 0},
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {1, 1, 0},
       kElemLocPi / 4},
      // Warped: nodes 2 and 4 lifted; the normal comes from the diagonals.
      {"warped quadrilateral",
       4,
       {0, 0, 0, 1, 0, 0.2f, 1, 1, 0, 0, 1, 0.2f},
       {0.5f, 0.5f, 0.1f},
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {1, 1, 1},
       kElemLocPi / 4},
      // Turned about z: edge 1-2 along (1, 1, 0).
      {"rotated quadrilateral",
       4,
       {0, 0, 0, 1, 1, 0, 0, 2, 0, -1, 1, 0},
       {0, 1, 0},
       {0.70710677f, 0.70710677f, 0, -0.70710677f, 0.70710677f, 0, 0, 0, 1},
       {0, 1, 0},
       kElemLocPi / 4},
      {"flat triangle",
       3,
       {0, 0, 0, 2, 0, 0, 0, 2, 0},
       {2.0f / 3, 2.0f / 3, 0},
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {0, 1, 0},
       kElemLocPi / 2},
      {"triangle in the plane x = 0",
       3,
       {0, 0, 0, 0, 1, 0, 0, 0, 1},
       {0, 1.0f / 3, 1.0f / 3},
       {0, 1, 0, 0, 0, 1, 1, 0, 0},
       {0, 1, 1},
       kElemLocPi / 4},
      {"tilted triangle",
       3,
       {0, 0, 0, 1, 0, 0.2f, 0, 1, 0},
       {1.0f / 3, 1.0f / 3, 0.2f / 3},
       {r, 0, 0.2f * r, 0, 1, 0, -0.2f * r, 0, r},
       {-1, 0, 0},
       -kElemLocPi},
      // Mid-side nodes absent: used as a three-node triangle.
      {"six-node triangle without mid-side nodes",
       3,
       {0, 0, 0, 3, 0, 0, 0, 3, 0, nan, nan, nan, nan, nan, nan, nan, nan, nan},
       {1, 1, 0},
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {1, 0, 0},
       0},
      {"eight-node square",
       4,
       {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1, 0, 0, 2, 1, 0, 1, 2, 0, 0, 1, 0},
       {1, 1, 0},
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {0, -1, 0},
       -kElemLocPi / 2},
      {"bar along x", 2, {0, 0, 0, 3, 0, 0}, {1.5f, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 0}, kElemLocPi / 2},
      {"bar along z", 2, {0, 0, 0, 0, 0, 2}, {0, 0, 1}, {0, 0, 1, 1, 0, 0, 0, 1, 0}, {1, 0, 1}, kElemLocPi / 4},
  };
  // Row width of the node table; the eight-node square fills its row completely.
  const int maxn = 8;
  std::vector<std::vector<float>> coords;
  std::vector<int> shapes, counts;
  for (const ElemLocCase& c : cases) {
    coords.push_back(c.nodes);
    shapes.push_back(c.shape);
    // The count includes absent nodes: the six-node triangle passes 6 although only three of its
    // ids are non-zero.
    counts.push_back(static_cast<int>(c.nodes.size() / 3));
  }
  const std::vector<int> nodes = nodeTable(coords, maxn);
  const int n = static_cast<int>(cases.size());
  // Three words of centre, nine of axes and three of first edge for each element, hence the
  // offsets 3 * i and 9 * i below.
  std::vector<float> loc(3 * cases.size()), axes(9 * cases.size()), v12(3 * cases.size());
  ASSERT_EQ(EP_GET_ELEM_LOC(&n, &maxn, nodes.data(), shapes.data(), counts.data(), loc.data(), axes.data(), v12.data()),
            0);
  for (size_t i = 0; i < cases.size(); ++i) {
    const ElemLocCase& c = cases[i];
    SCOPED_TRACE(c.name);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(loc[3 * i + k], c.loc[k], 1e-5);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(axes[9 * i + k], c.axes[k], 1e-5) << "axis word " << k;
    // The first edge is node 2 minus node 1 at full length: (3, 0, 0) for the bar along x.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v12[3 * i + k], c.nodes[3 + k] - c.nodes[k], 1e-6);
    // The angle call takes the vector through a pointer to non-const, so it gets a copy and the
    // table row stays const.
    std::vector<float> vec = c.vec;
    float angle = 99.0f;
    ASSERT_EQ(EP_CALC_ELEM_ANGLE(vec.data(), &axes[9 * i], &c.shape, &v12[3 * i], &angle), 0);
    // -pi and pi are the same direction. The tilted triangle's vector points against local x and
    // may come out as either, so both sides are folded to +pi before comparing.
    EXPECT_NEAR(std::fabs(angle) == kElemLocPi ? kElemLocPi : angle, c.angle == -kElemLocPi ? kElemLocPi : c.angle,
                1e-5);
  }
}

TEST_F(EpElemLocDb, NormalVectorsPyramidsPointsAndEmptyBatches) {
  const int maxn = 5;
  // The second element is a single point: its row holds one id and four zeros.
  const std::vector<int> nodes = nodeTable({{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {4, 5, 6}}, maxn);
  const int n = 2;
  const std::vector<int> shapes = {4, 1}, counts = {4, 1};
  std::vector<float> loc(6), axes(18), v12(6);
  ASSERT_EQ(EP_GET_ELEM_LOC(&n, &maxn, nodes.data(), shapes.data(), counts.data(), loc.data(), axes.data(), v12.data()),
            0);
  // A point's centre is the node itself, found at words 3 to 5 behind the square's centre.
  EXPECT_EQ(std::vector<float>(loc.begin() + 3, loc.end()), (std::vector<float>{4, 5, 6}));
  // The angle starts at 7 and is checked once after the three failing calls, which must all leave
  // it alone.
  float normal[3] = {0, 0, 2}, zero[3] = {0, 0, 0}, angle = 7.0f;
  const int quad = 4, tria = 3;
  EXPECT_EQ(EP_CALC_ELEM_ANGLE(normal, axes.data(), &quad, v12.data(), &angle), -1);
  // Neither the sign nor the length of a normal vector matters, nor whether the shape is a
  // triangle or a quadrilateral: all give -1, as does the zero vector.
  float normal2[3] = {0, 0, -1};
  EXPECT_EQ(EP_CALC_ELEM_ANGLE(normal2, axes.data(), &tria, v12.data(), &angle), -1);
  EXPECT_EQ(EP_CALC_ELEM_ANGLE(zero, axes.data(), &tria, v12.data(), &angle), -1);
  EXPECT_EQ(angle, 7.0f);

  const std::vector<int> pyr = nodeTable({{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5f, 0.5f, 1}}, maxn);
  // Shape 6 with five nodes is refused with a status of its own.
  const int one = 1, pyramid = 6, five = 5;
  EXPECT_EQ(EP_GET_ELEM_LOC(&one, &maxn, pyr.data(), &pyramid, &five, loc.data(), axes.data(), v12.data()),
            EP_STS_NO_SHAPE_FNS);
  const int none = 0;
  // The marker is set only now, after the calls that may write loc, so that it tests the empty
  // batch alone.
  loc[0] = -3.0f;
  EXPECT_EQ(EP_GET_ELEM_LOC(&none, &maxn, pyr.data(), &pyramid, &five, loc.data(), axes.data(), v12.data()), 0);
  EXPECT_EQ(loc[0], -3.0f);
}

TEST(EpElemTypes, TypesByShapeAndUsedNodeCount) {
  // QUAD8, QUAD4, QUAD4 again, and a six-node triangle with its mid-side nodes 0.
  const int n = 4, maxn = 8;
  const std::vector<int> nodes = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 0, 0, 0, 0,
                                  5, 6, 7, 8, 0, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0};
  // The last element has count 6 but only three non-zero ids, and is typed by the ids in use:
  // TRIA3.
  const std::vector<int> shapes = {4, 4, 4, 3}, counts = {8, 4, 4, 6};
  // A type is one entry across tshape, tnused and names, which share an index and must be passed
  // on together.
  std::vector<int> idx(4), tshape(EP_MAX_ELEM_TYPES), tnused(EP_MAX_ELEM_TYPES);
  std::vector<char> names(EP_MAX_ELEM_TYPES * EP_ELEM_TYPE_NAME_LEN);
  int ntypes = -1;
  ASSERT_EQ(EP_CLASSIFY_ELEM_TYPES(&n, &maxn, shapes.data(), counts.data(), nodes.data(), idx.data(), &ntypes,
                                   tshape.data(), tnused.data(), names.data(), EP_ELEM_TYPE_NAME_LEN),
            0);
  EXPECT_EQ(ntypes, 3);
  // Indices into the type table count from 1, in order of first appearance; the two QUAD4 elements
  // share entry 2.
  EXPECT_EQ(idx, (std::vector<int>{1, 2, 2, 3}));
  // Names take seven characters each, padded with blanks and without a terminator, so three types
  // make 21 characters.
  EXPECT_EQ(std::string(names.data(), 21), "QUAD8  QUAD4  TRIA3  ");
  std::vector<float> weights(EP_MAX_TYPE_WEIGHTS * EP_MAX_ELEM_TYPES);
  ASSERT_EQ(EP_CENTRE_SHAPE_WEIGHTS(&ntypes, names.data(), EP_ELEM_TYPE_NAME_LEN, tshape.data(), weights.data()), 0);
  // The weights of a type add up to 1: four corners at -0.25 and four mid-sides at 0.5.
  EXPECT_NEAR(weights[0], -0.25f, 1e-6);  // QUAD8 corner at the centre
  EXPECT_NEAR(weights[4], 0.5f, 1e-6);    // mid-side
  EXPECT_NEAR(weights[EP_MAX_TYPE_WEIGHTS], 0.25f, 1e-6);
  // Each type has its own row of EP_MAX_TYPE_WEIGHTS entries, so the third type starts at twice
  // that.
  EXPECT_NEAR(weights[2 * EP_MAX_TYPE_WEIGHTS], 1.0f / 3, 1e-6);
  // A wedge of 15 nodes is named "WEDGE15"; a type table is full at 20 entries.
  int shape = 7, used = 15, at = 0;
  ASSERT_EQ(EP_ELEM_TYPE_LOOKUP(&ntypes, tshape.data(), tnused.data(), names.data(), EP_ELEM_TYPE_NAME_LEN, &shape,
                                &used, &at),
            0);
  // The unknown type was added as the fourth entry, at character 3 * 7 = 21, and its name fills
  // all seven places.
  EXPECT_EQ(std::string(&names[21], 7), "WEDGE15");
  // Each new node count adds one type, so 16 to 31 take the table from 4 entries to 20. The ASSERT
  // also ends the loop if a lookup fails and ntypes stops growing.
  for (used = 16; ntypes < EP_MAX_ELEM_TYPES; ++used)
    ASSERT_EQ(EP_ELEM_TYPE_LOOKUP(&ntypes, tshape.data(), tnused.data(), names.data(), EP_ELEM_TYPE_NAME_LEN, &shape,
                                  &used, &at),
              0);
  // The loop leaves used at 32, a count not yet in the table, so this lookup needs a 21st entry.
  EXPECT_EQ(EP_ELEM_TYPE_LOOKUP(&ntypes, tshape.data(), tnused.data(), names.data(), EP_ELEM_TYPE_NAME_LEN, &shape,
                                &used, &at),
            EP_STS_TYPE_NAME);
}

}  // namespace
