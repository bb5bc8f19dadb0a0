// Nodes of element edges and faces.
#include "db/fem/elem/elemsubnodes.h"

#include <vector>

#include "db/fem/elem/dbelem.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Supplies the hexahedron topology and the nine grid nodes but no elements; each test makes its
// own. The grid is flat, so the hexahedra here matter for their node order and not for their
// volume.
class ElemSubNodesTest : public femtest::FemSession {
 protected:
  static constexpr int kHex = 45;
  void SetUp() override {
    femtest::FemSession::SetUp();
    ASSERT_EQ(femtest::makeHex8Topology(kHex, "HEX8N"), 0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
  }
  // All the elements share one topology and lie on no geometry; nodes holds maxNodes slots for
  // each id.
  static void makeElems(int topology, std::vector<int> ids, std::vector<int> nodes, int maxNodes) {
    const int n = static_cast<int>(ids.size());
    std::vector<int> tops(n, topology), zeros(n, 0);
    int conflict = 0;
    ASSERT_EQ(
        DbFCreateElems(n, maxNodes, tops.data(), zeros.data(), zeros.data(), nodes.data(), 0, ids.data(), &conflict),
        0);
  }
};

TEST_F(ElemSubNodesTest, EdgeAndFaceNodesOfElements) {
  makeElems(kHex, {1}, {1, 2, 5, 4, 3, 6, 9, 8}, 8);
  // Slot 6, the middle of edge 2 between nodes 3 and 9, is left empty on purpose.
  makeElems(8, {2}, {1, 3, 9, 7, 2, 0, 8, 4}, 8);
  const int hex[] = {1}, face2[] = {2};
  int counts[2], ids[32], positions[32];
  float natural[96];
  ASSERT_EQ(DbFGetAllFaceNodes(1, hex, face2, counts, ids, natural, positions), 0);
  ASSERT_EQ(counts[0], 4);
  // Face 2 of the hexahedron is its slots 5 to 8, which hold nodes 3, 6, 9 and 8.
  EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{3, 6, 9, 8}));
  EXPECT_EQ(std::vector<int>(positions, positions + 4), (std::vector<int>{5, 6, 7, 8}));
  // Natural coordinates take three floats a node, so these belong to the second node of the face.
  EXPECT_EQ(std::vector<float>(natural + 3, natural + 6), (std::vector<float>{1, 0, 1}));
  const int zeroFace[] = {0};
  // Faces count from 1. A refused face 0 leaves the count as it was, which the -9 shows.
  counts[0] = -9;
  EXPECT_EQ(DbFGetAllFaceNodes(1, hex, zeroFace, counts, ids, natural, positions), 13000036);
  EXPECT_EQ(counts[0], -9);
  const int both[] = {99, 2}, edges[] = {1, 2};
  ASSERT_EQ(DbFGetAllElemEdgeNodes(2, both, edges, counts, ids, natural, positions), 13000021);
  EXPECT_EQ(counts[0], 0);
  ASSERT_EQ(counts[1], 3);  // corner 3, the missing mid-side node, corner 9
  // Corners come first and the mid-side node last. The missing element 99 takes no room, so these
  // ids start at index 0.
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{3, 9, 0}));
  EXPECT_EQ(std::vector<int>(positions, positions + 3), (std::vector<int>{2, 3, 6}));
}

TEST_F(ElemSubNodesTest, EdgeNodesBetweenTwoNodes) {
  makeElems(kHex, {1}, {1, 2, 5, 4, 3, 6, 9, 8}, 8);
  makeElems(8, {2}, {1, 3, 9, 7, 2, 0, 8, 4}, 8);
  // c is the number of nodes wanted on the edge, and it chooses between elements: 1 to 3 is a
  // QUAD8 edge through node 2 when c is 3, but a plain HEX8 edge when c is 2. Unlike the query by
  // edge number, the nodes come in order along the edge.
  struct Case {
    int a, b, c, status;
    std::vector<int> nodes;
  } cases[] = {
      {1, 3, 3, 0, {1, 2, 3}},            // QUAD8 edge 1 with its mid-side node 2
      {3, 1, 3, 0, {3, 2, 1}},            // the same edge from the other end
      {3, 9, 3, 0, {3, 0, 9}},            // its missing mid-side node gives 0
      {1, 2, 2, 0, {1, 2}},               // HEX8 edge 1
      {1, 9, 3, 13000033, {-1, -1, -1}},  // a diagonal is no edge
      {1, 3, 2, 0, {1, 3}},               // HEX8 edge 9 (slots 1 and 5)
      {1, 9, 2, 13000033, {-1, -1}},      // no edge of two nodes joins 1 and 9
      {4, 4, 3, 0, {-1, -1, -1}},         // the same node: nothing written
      {1, 3, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "-" << c.b << " c=" << c.c);
    // The filler -1 shows which calls write nothing: those that are refused and the one given the
    // same node twice.
    std::vector<int> out(c.nodes.size(), -1);
    EXPECT_EQ(DbFGetEdgeNodesBetween(c.a, c.b, c.c, out.data()), c.status);
    EXPECT_EQ(out, c.nodes);
  }
}

}  // namespace
