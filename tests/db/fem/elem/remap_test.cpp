// Field rows of an element follow its faces, edges and node positions when
// its node list is reordered.
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/fa/lbc/lbcequivmap.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbfieldval.h"
#include "tests/db/fem/node/femtest.h"

namespace {

class RemapTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    int top = 8, gtype = 0, gid = 0, id = 7, conflict = 0;
    ASSERT_EQ(DbFCreateElems(1, 8, &top, &gtype, &gid, oldNodes, 0, &id, &conflict), 0);
  }
  void addRow(int32_t sequence, uint8_t edge, uint8_t position) {
    unsigned char image[24] = {};
    FieldElemRow row{3, sequence, 7, 0, edge, position, 0, 0};
    std::memcpy(image, &row, sizeof row);
    const float value = 1.0f;
    std::memcpy(image + 20, &value, 4);
    ASSERT_EQ(mDbInsertFieldElemRow1(0, image), 0);
  }
  // Corners 1 3 9 7, mid-sides 2 6 8 4; the new list starts one corner on.
  int oldNodes[8] = {1, 3, 9, 7, 2, 6, 8, 4};
  int newNodes[8] = {3, 9, 7, 1, 6, 8, 4, 2};
};

TEST_F(RemapTest, PositionsFollowTheNodes) {
  int face = -1, edge = -1, position = -1;
  ASSERT_EQ(DbEquivMapElemPositions(7, oldNodes, newNodes, 0, 1, 1, &face, &edge, &position), 0);
  EXPECT_EQ(face, 0);
  EXPECT_EQ(edge, 4);      // nodes 1 2 3 are the new list's fourth edge
  EXPECT_EQ(position, 4);  // node 1 moved to slot 4
  // Unknown element: outputs equal inputs.
  ASSERT_EQ(DbEquivMapElemPositions(99, oldNodes, newNodes, 2, 3, 5, &face, &edge, &position), 0);
  EXPECT_EQ(face, 2);
  EXPECT_EQ(edge, 3);
  EXPECT_EQ(position, 5);
}

// Every edge, the face and every node position of the eight-node quad, by
// hand from the two lists: new edge e holds the nodes of old edge e + 1.
TEST_F(RemapTest, EveryEdgeFaceAndPositionMaps) {
  const int edges[4] = {4, 1, 2, 3};
  for (int e = 1; e <= 4; ++e) {
    int face = -1, edge = -1, position = -1;
    ASSERT_EQ(DbMapElemPositions(7, oldNodes, newNodes, 1, e, e + 4, &face, &edge, &position), 0);
    EXPECT_EQ(face, 1) << e;
    EXPECT_EQ(edge, edges[e - 1]) << e;
    // Old position p held oldNodes[p - 1]: find it in the new list.
    const int wanted = oldNodes[e + 3];
    EXPECT_EQ(newNodes[position - 1], wanted) << e;
  }
  int face = -1, edge = -1, position = -1;
  ASSERT_EQ(DbMapElemPositions(7, oldNodes, newNodes, 0, 0, 0, &face, &edge, &position), 0);
  EXPECT_EQ(face, 0);
  EXPECT_EQ(edge, 0);
  EXPECT_EQ(position, 0);
}

TEST_F(RemapTest, FieldRowsAreRewrittenOnlyWhereSomethingMoves) {
  addRow(1, 1, 1);
  addRow(2, 0, 0);
  addRow(3, 2, 0);
  ASSERT_EQ(mDbRemapFieldElemRows(7, oldNodes, newNodes), 0);
  int count = 4;
  int32_t methods[4], faces[4], edges[4], positions[4], nodes[4];
  float values[4];
  ASSERT_EQ(mDbGetElemResults(3, 0, &count, 7, methods, faces, edges, positions, nodes, values), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<int32_t>(edges, edges + 3), (std::vector<int32_t>{4, 0, 1}));
  EXPECT_EQ(std::vector<int32_t>(positions, positions + 3), (std::vector<int32_t>{4, 0, 0}));
  EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{1, 1, 1}));
}

TEST_F(RemapTest, ElementEntryRemapsTheRowsOfThatElementOnly) {
  addRow(1, 1, 1);
  int top = 4, gtype = 0, gid = 0, id = 8, conflict = 0;
  const int quad[4] = {1, 3, 9, 7};
  ASSERT_EQ(DbFCreateElems(1, 4, &top, &gtype, &gid, quad, 0, &id, &conflict), 0);
  ASSERT_EQ(DbFUpdateElemResultPositions(8, oldNodes, newNodes), 0);
  int count = 4;
  int32_t methods[4], faces[4], edges[4], positions[4], nodes[4];
  float values[4];
  ASSERT_EQ(mDbGetElemResults(3, 0, &count, 7, methods, faces, edges, positions, nodes, values), 0);
  EXPECT_EQ(edges[0], 1);
  ASSERT_EQ(DbFUpdateElemResultPositions(7, oldNodes, newNodes), 0);
  count = 4;
  ASSERT_EQ(mDbGetElemResults(3, 0, &count, 7, methods, faces, edges, positions, nodes, values), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(edges[0], 4);
  EXPECT_EQ(positions[0], 4);
}

}  // namespace
