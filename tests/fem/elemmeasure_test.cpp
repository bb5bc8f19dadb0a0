// Lengths, areas and volumes of elements, faces and edges from their nodes.
#include "fem/elemmeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Builds a small model on the eight corners of one box and checks the measures computed from it
// against values worked out by hand. SetUp stores the topologies under these codes, then the
// nodes, then five elements that share those nodes, since each step refers to ids made before it.
// The tests ask for a measure by kind, element and sub-entity: 124 is a whole element, 153 a face
// and 154 an edge, with faces and edges counted from 1.
constexpr int kMeasureHex = 45, kMeasureTet = 46, kMeasureBar = 47, kMeasureWedge = 48;

class ElemMeasureTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    ASSERT_EQ(femtest::makeHex8Topology(kMeasureHex, "HEX8M"), 0);
    // The tetrahedron and the wedge are stored with zero edges and faces and null tables; they
    // differ in node count and in the shape number, 5 and 7.
    ASSERT_EQ(DbFCreateElemTopology(kMeasureTet, "TET4M", 3, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, nullptr, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(DbFCreateElemTopology(kMeasureWedge, "WEDGE6M", 3, 1, 6, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, nullptr,
                                    nullptr, nullptr, nullptr, nullptr),
              0);
    const int barEdges[] = {1, 2};
    ASSERT_EQ(DbFCreateElemTopology(kMeasureBar, "BAR2M", 1, 1, 2, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, barEdges,
                                    nullptr, nullptr, nullptr, nullptr),
              0);
    // A box 3 x 2 x 4: nodes 1-4 at z = 0, 5-8 at z = 4, counter-clockwise.
    const double xyz[] = {0, 0, 0, 3, 0, 0, 3, 2, 0, 0, 2, 0, 0, 0, 4, 3, 0, 4, 3, 2, 4, 0, 2, 4};
    int ids[8] = {1, 2, 3, 4, 5, 6, 7, 8}, frames[8] = {}, dup = 0;
    ASSERT_EQ(DbCreateNodes(8, frames, frames, xyz, 0, ids, &dup), 0);
    addElement(1, kMeasureHex, {1, 2, 3, 4, 5, 6, 7, 8});
    addElement(2, kMeasureTet, {1, 2, 4, 5});
    addElement(3, 4, {1, 2, 3, 4});
    addElement(4, kMeasureBar, {2, 7});
    addElement(5, kMeasureWedge, {1, 2, 4, 5, 6, 8});
  }
  // ASSERT_EQ needs a function returning void. A failure here leaves only addElement, so SetUp
  // goes on with the next element. The node list's length must match the node count of the
  // topology.
  static void addElement(int id, int topology, const std::vector<int>& nodes) {
    int elemId = id, conflict = 0;
    const int zero = 0;
    ASSERT_EQ(DbFCreateElems(1, static_cast<int>(nodes.size()), &topology, &zero, &zero, nodes.data(), -1, &elemId,
                             &conflict),
              0);
  }
};

TEST_F(ElemMeasureTest, ElementsFacesAndEdges) {
  struct Case {
    int kind, element, sub;
    double measure;
    int dimension;
  };
  const Case cases[] = {
      {124, 1, 0, 24.0, 3},  // the box
      {124, 2, 0, 4.0, 3},   // tetrahedron 3 x 2 x 4 / 6
      {124, 5, 0, 12.0, 3},  // half the box
      {124, 3, 0, 6.0, 2},   // the bottom rectangle
      {124, 4, 0, 5.0, 1},   // bar from (3, 0, 0) to (3, 2, 4): sqrt(20)
      {153, 1, 1, 6.0, 2},   // bottom face, 3 x 2
      {153, 1, 3, 12.0, 2},  // face on y = 0, 3 x 4
      {154, 1, 1, 3.0, 1},   // edge 1-2
      {154, 1, 9, 4.0, 1},   // edge 1-5
  };
  for (const Case& c : cases) {
    // Starting at -1, which no expected measure equals, shows that the call stores its result.
    double measure = -1.0;
    ASSERT_EQ(FemElemMeasure(c.kind, c.element, c.sub, &measure), 0) << c.kind << " " << c.element << "." << c.sub;
    // The bar's length is irrational, so the 5.0 in its row is replaced by sqrt(0 + 2^2 + 4^2),
    // about 4.472, before comparing.
    const double want = c.kind == 124 && c.element == 4 ? std::sqrt(20.0) : c.measure;
    EXPECT_NEAR(measure, want, 1e-9) << c.kind << " " << c.element << "." << c.sub;
    int dimension = -1;
    // The dimension is asked for without a sub-entity: a face gives 2 and an edge 1 through the
    // kind alone, though element 1 is a solid.
    ASSERT_EQ(FemElemMeasureDimension(c.kind, c.element, &dimension), 0);
    EXPECT_EQ(dimension, c.dimension) << c.kind << " " << c.element;
  }
}

TEST_F(ElemMeasureTest, MissingEntitiesAndOtherKinds) {
  double measure = -1.0;
  EXPECT_NE(FemElemMeasure(124, 99, 0, &measure), 0);
  // The failed call overwrites the -1 with exactly 0, so a caller that ignores the status reads a
  // zero measure.
  EXPECT_EQ(measure, 0.0);
  EXPECT_NE(FemElemMeasure(153, 3, 1, &measure), 0) << "a shell topology without faces";
  EXPECT_EQ(FemElemMeasure(123, 1, 0, &measure), FEM_MEASURE_STS_BAD_SHAPE);
  int dimension = -1;
  // Kind 123 is refused by the measure call, yet here it is a valid question with the answer 0 and
  // status 0.
  EXPECT_EQ(FemElemMeasureDimension(123, 1, &dimension), 0);
  EXPECT_EQ(dimension, 0);
}

}  // namespace
