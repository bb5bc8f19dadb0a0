// Element face neighbours of the model.
#include "results/util/femconnect.h"

#include <gtest/gtest.h>

#include <vector>

#include "db/fem/elem/dbelem.h"
#include "results/util/femindex.h"
#include "tests/db/fem/node/femtest.h"

namespace {

class FemConnectTest : public femtest::FemSession {
 protected:
  void TearDown() override {
    FEMConnectFree();
    FEMIndexFree();
    FemSession::TearDown();
  }
};

// Two hexahedra side by side on nodes (i, j, k) = 1 + i + 3j + 6k and a
// quadrilateral on the shared face: the neighbour across the shared face is
// the other hexahedron, never the quadrilateral; a new element is seen after
// the next build.
TEST_F(FemConnectTest, NeighboursAcrossSharedFaces) {
  ASSERT_EQ(femtest::makeHex8Topology(45, "HEX8N"), 0);
  std::vector<int> ids, frames;
  std::vector<double> xyz;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) {
        ids.push_back(1 + i + 3 * j + 6 * k);
        frames.push_back(0);
        xyz.insert(xyz.end(), {double(i), double(j), double(k)});
      }
  int dup = 0;
  ASSERT_EQ(DbCreateNodes(12, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup), 0);
  std::vector<int> elems = {10, 20}, tops = {45, 45}, zero = {0, 0};
  std::vector<int> conn = {1, 2, 5, 4, 7, 8, 11, 10, 2, 3, 6, 5, 8, 9, 12, 11};
  int conflict = 0;
  ASSERT_EQ(DbFCreateElems(2, 8, tops.data(), zero.data(), zero.data(), conn.data(), -1, elems.data(), &conflict), 0);
  std::vector<int> quad = {2, 5, 11, 8}, quadId = {30}, quadTop = {4};
  ASSERT_EQ(DbFCreateElems(1, 4, quadTop.data(), zero.data(), zero.data(), quad.data(), -1, quadId.data(), &conflict),
            0);
  ASSERT_EQ(FEMConnectBuild(), 0);
  EXPECT_EQ(FEMConnectElemCount(), 3);
  EXPECT_EQ(FEMConnectGetElemIndex(20), 1);
  EXPECT_EQ(FEMConnectGetElemIndex(15), -1);
  int neighbor = 0;
  // Face 4 of the hexahedron is its x = max side, face 6 its x = 0 side.
  EXPECT_EQ(FEMConnectGetFaceNeighbor(0, 3, &neighbor), 20);
  EXPECT_EQ(neighbor, 20);
  EXPECT_EQ(FEMConnectGetFaceNeighbor(1, 5, &neighbor), 10);
  for (int face = 0; face < 6; ++face) {
    if (face == 3) continue;
    EXPECT_EQ(FEMConnectGetFaceNeighbor(0, face, &neighbor), -1) << face;
    EXPECT_EQ(neighbor, -1);
  }
  EXPECT_EQ(FEMConnectGetFaceNeighbor(3, 0, &neighbor), -1);
  EXPECT_EQ(FEMConnectGetFaceNeighbor(-1, 0, &neighbor), -1);
  // A third hexahedron on top of the first.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      int id = 13 + i + 2 * j;
      const int frame = 0;
      const double at[3] = {double(i), double(j), 2};
      ASSERT_EQ(DbCreateNodes(1, &frame, &frame, at, 0, &id, &dup), 0);
    }
  std::vector<int> top = {7, 8, 11, 10, 13, 14, 16, 15}, topId = {40};
  ASSERT_EQ(DbFCreateElems(1, 8, tops.data(), zero.data(), zero.data(), top.data(), -1, topId.data(), &conflict), 0);
  FEMIndexMarkModified(0);
  ASSERT_EQ(FEMConnectBuild(), 0);
  // Topology faces 2 and 1 (top and bottom) are local faces 4 and 2.
  const int lower = FEMConnectGetElemIndex(10), upper = FEMConnectGetElemIndex(40);
  EXPECT_EQ(FEMConnectGetFaceNeighbor(lower, FEMConnectLocalFace(lower, 1), &neighbor), 40);
  EXPECT_EQ(FEMConnectGetFaceNeighbor(upper, FEMConnectLocalFace(upper, 0), &neighbor), 10);
}

}  // namespace
