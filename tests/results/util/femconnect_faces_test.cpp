// Face neighbours, free and distinct faces and free and distinct edges of
// small solid meshes, checked against the faces and edges worked out by hand
// from the coordinates of each element.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "results/util/femconnect.h"
#include "results/util/femindex.h"
#include "tests/db/fem/node/femtest.h"

namespace {

constexpr int kHex8 = 45, kHex20 = 46, kTet4 = 47, kWedge6 = 48, kPyramid5 = 49, kQuad4 = 4;

// Edges of a hexahedron with bottom corners 1-4 and top corners 5-8 (1-based),
// and its faces as edge lists: bottom, top, y = 0, x = 1, y = 1, x = 0.
const int kHexFacesByEdges[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 10, 5, 9, 2, 11, 6, 10, 3, 12, 7, 11, 4, 9, 8, 12};

class FemConnectFacesTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    FEMIndexFree();
    FEMConnectFree();
    ASSERT_EQ(femtest::makeHex8Topology(kHex8, "HEX8N"), 0);
    // Twenty nodes: the mid-side node of edge e is node 9 + e.
    const int hex20Edges[] = {1, 9,  2, 2, 10, 3, 3, 11, 4, 4, 12, 1, 5, 13, 6, 6, 14, 7,
                              7, 15, 8, 8, 16, 5, 1, 17, 5, 2, 18, 6, 3, 19, 7, 4, 20, 8};
    const int leading[] = {4, 4, 4, 4, 4, 4};
    ASSERT_EQ(DbFCreateElemTopology(kHex20, "HEX20N", 3, 2, 20, 8, 1, 0, 0, 12, 6, 4, 0, 0, 3, 8, 20, hex20Edges,
                                    leading, kHexFacesByEdges, nullptr, nullptr),
              0);
    const int tetEdges[] = {1, 2, 2, 3, 3, 1, 1, 4, 2, 4, 3, 4};
    const int tetFaces[] = {1, 2, 3, 1, 5, 4, 2, 6, 5, 3, 4, 6};
    const int tetLeading[] = {3, 3, 3, 3};
    ASSERT_EQ(DbFCreateElemTopology(kTet4, "TET4N", 3, 1, 4, 4, 0, 0, 0, 6, 4, 3, 0, 0, 3, 5, 14, tetEdges, tetLeading,
                                    tetFaces, nullptr, nullptr),
              0);
    const int wedgeEdges[] = {1, 2, 2, 3, 3, 1, 4, 5, 5, 6, 6, 4, 1, 4, 2, 5, 3, 6};
    const int wedgeFaces[] = {1, 2, 3, 0, 4, 5, 6, 0, 1, 8, 4, 7, 2, 9, 5, 8, 3, 7, 6, 9};
    const int wedgeLeading[] = {3, 3, 4, 4, 4};
    ASSERT_EQ(DbFCreateElemTopology(kWedge6, "WEDGE6N", 3, 1, 6, 6, 0, 0, 0, 9, 5, 4, 0, 0, 3, 7, 26, wedgeEdges,
                                    wedgeLeading, wedgeFaces, nullptr, nullptr),
              0);
    ASSERT_EQ(DbFCreateElemTopology(kPyramid5, "PYR5N", 3, 1, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 3, 6, 5, nullptr, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
  }
  void TearDown() override {
    FEMConnectFree();
    FEMIndexFree();
    DbElemTopCacheReset();
    FemSession::TearDown();
  }

  // Node at (x, y, z) in half units on a lattice of 9 x 5 x 5 points; made
  // on first use. `copy` makes a second node at the same place.
  int node(int x, int y, int z, int copy = 0) {
    const int id = 1 + x + 9 * y + 45 * z + 1000 * copy;
    if (made_.insert({id, true}).second) {
      const int frame = 0;
      const double at[3] = {0.5 * x, 0.5 * y, 0.5 * z};
      int dup = 0, nodeId = id;
      EXPECT_EQ(DbCreateNodes(1, &frame, &frame, at, 0, &nodeId, &dup), 0);
    }
    return id;
  }
  // Corners of the unit cell at (i, j, k): bottom counter-clockwise, then top.
  std::vector<int> hexCorners(int i, int j, int k) {
    std::vector<int> n;
    for (int z = 0; z < 2; ++z)
      for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
        n.push_back(node(2 * (i + dx), 2 * (j + dy), 2 * (k + z)));
    return n;
  }
  // A twenty-node cell: its corners, then the mid-side nodes of its edges in
  // the order of the topology; the mid-side nodes of the x = i side are
  // copies when `ownSide` is set.
  std::vector<int> hex20Nodes(int i, int j, int k, bool ownSide) {
    std::vector<int> n = hexCorners(i, j, k);
    const int ends[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                             {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    const int cx[8] = {0, 1, 1, 0, 0, 1, 1, 0}, cy[8] = {0, 0, 1, 1, 0, 0, 1, 1}, cz[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (const auto& e : ends) {
      const int x = 2 * i + cx[e[0]] + cx[e[1]], y = 2 * j + cy[e[0]] + cy[e[1]], z = 2 * k + cz[e[0]] + cz[e[1]];
      const bool onSide = cx[e[0]] == 0 && cx[e[1]] == 0;
      n.push_back(node(x, y, z, ownSide && onSide ? 1 : 0));
    }
    return n;
  }
  void elem(int id, int topology, const std::vector<int>& nodes) {
    int elemId = id, conflict = 0;
    const int zero = 0;
    ASSERT_EQ(DbFCreateElems(1, static_cast<int>(nodes.size()), &topology, &zero, &zero, nodes.data(), -1, &elemId,
                             &conflict),
              0);
  }
  static int neighbour(int elemId, int face) {
    int id = 0;
    FEMConnectGetFaceNeighbor(FEMIndexElemPosition(elemId), face, &id);
    return id;
  }

  std::map<int, bool> made_;
};

// Two hexahedra side by side: the x = 1 side of the first (local face 3) and
// the x = 0 side of the second (local face 5) face each other; the ten other
// faces are free.
TEST_F(FemConnectFacesTest, TwoHexahedraShareOneFace) {
  elem(10, kHex8, hexCorners(0, 0, 0));
  elem(20, kHex8, hexCorners(1, 0, 0));
  ASSERT_EQ(FEMConnectBuild(), 0);
  for (int face = 0; face < 6; ++face) {
    EXPECT_EQ(neighbour(10, face), face == 3 ? 20 : -1) << face;
    EXPECT_EQ(neighbour(20, face), face == 5 ? 10 : -1) << face;
  }
  const uint8_t both[2] = {1, 1}, second[2] = {0, 1};
  uint8_t faces[2] = {9, 9};
  ASSERT_EQ(FEMConnectFreeFaces(both, faces), 0);
  EXPECT_EQ(faces[0], 0x37);  // all but face 3
  EXPECT_EQ(faces[1], 0x1F);  // all but face 5
  ASSERT_EQ(FEMConnectDistinctFaces(both, faces), 0);
  EXPECT_EQ(faces[0], 0x3F);
  EXPECT_EQ(faces[1], 0x1F);
  ASSERT_EQ(FEMConnectFreeFaces(second, faces), 0);
  EXPECT_EQ(faces[0], 0);
  EXPECT_EQ(faces[1], 0x3F);
  // By ids: one packed byte per element found.
  const int ids[] = {5, 10, 20, 30};
  uint8_t packed[4] = {9, 9, 9, 9};
  ASSERT_EQ(FEMConnectFreeFacesOfIds(4, ids, packed), 0);
  EXPECT_EQ(packed[0], 0x37);
  EXPECT_EQ(packed[1], 0x1F);
  EXPECT_EQ(packed[2], 9);
  ASSERT_EQ(FEMConnectFreeFacesOfIds(1, ids + 2, packed), 0);
  EXPECT_EQ(packed[0], 0x3F);
}

// The topology faces of the hexahedron (bottom, top, y = 0, x = 1, y = 1,
// x = 0) are local faces 2, 4, 0, 3, 1 and 5.
TEST_F(FemConnectFacesTest, TopologyFacesMapToLocalFaces) {
  elem(10, kHex8, hexCorners(0, 0, 0));
  ASSERT_EQ(FEMConnectBuild(), 0);
  const int expected[6] = {2, 4, 0, 3, 1, 5};
  for (int f = 0; f < 6; ++f) EXPECT_EQ(FEMConnectLocalFace(0, f), expected[f]) << f;
  EXPECT_EQ(FEMConnectLocalFace(0, 6), -1);
  EXPECT_EQ(FEMConnectLocalFace(1, 0), -1);
}

// A tetrahedron, a second one on its face (1,2,3), a hexahedron beside it and
// a wedge on the x = 1 side of the hexahedron: the faces pair up as the shape
// tables name them.
TEST_F(FemConnectFacesTest, TetrahedraAndWedgeMeetByTheirTables) {
  const int a0 = node(0, 0, 4), a1 = node(2, 0, 4), a2 = node(0, 2, 4), a3 = node(0, 0, 6), b = node(2, 2, 6);
  elem(1, kTet4, {a0, a1, a2, a3});
  elem(2, kTet4, {a1, a2, a3, b});
  const std::vector<int> h = hexCorners(0, 0, 0);
  elem(3, kHex8, h);
  // Wedge corners 1, 0, 4, 3 on hexahedron corners 1, 2, 5, 6; 2 and 5 beyond.
  const int w2 = node(4, 1, 0), w5 = node(4, 1, 2);
  elem(4, kWedge6, {h[2], h[1], w2, h[6], h[5], w5});
  ASSERT_EQ(FEMConnectBuild(), 0);
  for (int face = 0; face < 4; ++face) {
    EXPECT_EQ(neighbour(1, face), face == 2 ? 2 : -1) << face;
    EXPECT_EQ(neighbour(2, face), face == 0 ? 1 : -1) << face;
  }
  for (int face = 0; face < 6; ++face) EXPECT_EQ(neighbour(3, face), face == 3 ? 4 : -1) << face;
  for (int face = 0; face < 5; ++face) EXPECT_EQ(neighbour(4, face), face == 2 ? 3 : -1) << face;
}

// Higher-order faces match only on the same mid-side nodes; a linear and a
// higher-order element sharing four corners do not match.
TEST_F(FemConnectFacesTest, MidSideNodesDecideHigherOrderMatches) {
  elem(10, kHex8, hexCorners(0, 0, 0));
  elem(20, kHex20, hex20Nodes(1, 0, 0, false));
  elem(30, kHex20, hex20Nodes(2, 0, 0, false));
  elem(40, kHex20, hex20Nodes(1, 1, 0, false));
  ASSERT_EQ(FEMConnectBuild(), 0);
  EXPECT_EQ(neighbour(10, 3), -1);
  EXPECT_EQ(neighbour(20, 5), -1);
  EXPECT_EQ(neighbour(20, 3), 30);
  EXPECT_EQ(neighbour(30, 5), 20);
  EXPECT_EQ(neighbour(20, 1), 40);
  EXPECT_EQ(neighbour(40, 0), 20);
}

// A cell whose shared side has mid-side nodes of its own (same corners, other
// mid-side nodes) is not joined.
TEST_F(FemConnectFacesTest, OwnMidSideNodesOnTheSharedSide) {
  elem(20, kHex20, hex20Nodes(1, 0, 0, false));
  elem(30, kHex20, hex20Nodes(2, 0, 0, true));
  ASSERT_EQ(FEMConnectBuild(), 0);
  EXPECT_EQ(neighbour(20, 3), -1);
  EXPECT_EQ(neighbour(30, 5), -1);
}

// A shell on a hexahedron face takes no part: both stay free. A pyramid has
// no faces or edges.
TEST_F(FemConnectFacesTest, ShellsAndPyramidsTakeNoPart) {
  const std::vector<int> h = hexCorners(0, 0, 0);
  elem(10, kHex8, h);
  elem(20, kQuad4, {h[1], h[5], h[6], h[2]});
  elem(30, kPyramid5, {h[4], h[5], h[6], h[7], node(1, 1, 4)});
  ASSERT_EQ(FEMConnectBuild(), 0);
  EXPECT_EQ(neighbour(10, 3), -1);
  EXPECT_EQ(neighbour(20, 0), -1);
  EXPECT_EQ(neighbour(10, 4), -1);
  const uint8_t all[3] = {1, 1, 1};
  uint8_t faces[3] = {};
  ASSERT_EQ(FEMConnectFreeFaces(all, faces), 0);
  EXPECT_EQ(faces[0], 0x3F);
  EXPECT_EQ(faces[1], 1);
  EXPECT_EQ(faces[2], 0);
  const uint8_t pyramidFaces[3] = {0, 0, 0xFF};
  uint16_t edges[3] = {7, 7, 7};
  ASSERT_EQ(FEMConnectFreeEdges(pyramidFaces, 1, edges), 0);
  EXPECT_EQ(edges[2], 0);
  ASSERT_EQ(FEMConnectDistinctEdges(pyramidFaces, 1, edges), 0);
  EXPECT_EQ(edges[2], 0);
  // The shell's four edges are the hexahedron's edges 1, 10, 5 and 9.
  const uint8_t both[3] = {0x08, 1, 0};
  ASSERT_EQ(FEMConnectFreeEdges(both, 2, edges), 0);
  EXPECT_EQ(edges[0], 0);
  EXPECT_EQ(edges[1], 0);
  ASSERT_EQ(FEMConnectDistinctEdges(both, 2, edges), 0);
  EXPECT_EQ(edges[0], (1 << 1) | (1 << 10) | (1 << 5) | (1 << 9));
  EXPECT_EQ(edges[1], 0);
}

// All faces of one hexahedron: 12 edges, each once. The free faces of two
// hexahedra sharing a face: the 16 edges off the shared face, 8 on each.
TEST_F(FemConnectFacesTest, FreeAndDistinctEdgesOfFaceSets) {
  elem(10, kHex8, hexCorners(0, 0, 0));
  ASSERT_EQ(FEMConnectBuild(), 0);
  uint8_t faces[2] = {0x3F, 0};
  uint16_t edges[2] = {};
  ASSERT_EQ(FEMConnectFreeEdges(faces, 1, edges), 0);
  EXPECT_EQ(edges[0], 0x0FFF);
  ASSERT_EQ(FEMConnectDistinctEdges(faces, 1, edges), 0);
  EXPECT_EQ(edges[0], 0x0FFF);
  ASSERT_EQ(FEMConnectFreeEdges(faces, 0, edges), 0);
  EXPECT_EQ(edges[0], 0);

  elem(20, kHex8, hexCorners(1, 0, 0));
  FEMIndexMarkModified(0);
  ASSERT_EQ(FEMConnectBuild(), 0);
  const uint8_t both[2] = {1, 1};
  ASSERT_EQ(FEMConnectFreeFaces(both, faces), 0);
  ASSERT_EQ(FEMConnectFreeEdges(faces, 2, edges), 0);
  const int onShared0 = (1 << 1) | (1 << 10) | (1 << 5) | (1 << 9);  // face 3 of the first
  const int onShared1 = (1 << 3) | (1 << 8) | (1 << 7) | (1 << 11);  // face 5 of the second
  EXPECT_EQ(edges[0], 0x0FFF & ~onShared0);
  EXPECT_EQ(edges[1], 0x0FFF & ~onShared1);
  ASSERT_EQ(FEMConnectDistinctEdges(faces, 2, edges), 0);
  EXPECT_EQ(edges[0], 0x0FFF);
  EXPECT_EQ(edges[1], 0x0FFF & ~onShared1);
  int first = 0, second = 0;
  FEMConnectEdgeNodes(1, 8, &first, &second);
  EXPECT_EQ(first, FEMIndexNodePosition(node(2, 0, 0)));
  EXPECT_EQ(second, FEMIndexNodePosition(node(2, 2, 0)));
  FEMConnectEdgeNodes(1, 12, &first, &second);
  EXPECT_EQ(first, -1);
}

// Higher-order edges cancel only on the same interior nodes.
TEST_F(FemConnectFacesTest, HigherOrderEdgesCompareInteriorNodes) {
  elem(20, kHex20, hex20Nodes(1, 0, 0, false));
  elem(30, kHex20, hex20Nodes(2, 0, 0, true));
  ASSERT_EQ(FEMConnectBuild(), 0);
  const uint8_t faces[2] = {0x08, 0x20};  // 20's x = 1 side, 30's x = 0 side
  uint16_t edges[2] = {};
  ASSERT_EQ(FEMConnectFreeEdges(faces, 2, edges), 0);
  EXPECT_EQ(edges[0], (1 << 1) | (1 << 10) | (1 << 5) | (1 << 9));
  EXPECT_EQ(edges[1], (1 << 3) | (1 << 8) | (1 << 7) | (1 << 11));
}

// The cache follows the index generation.
TEST_F(FemConnectFacesTest, CacheFollowsTheIndexGeneration) {
  elem(10, kHex8, hexCorners(0, 0, 0));
  EXPECT_EQ(FEMConnectGetGeneration(), 0);
  ASSERT_EQ(FEMConnectBuild(), 0);
  const int generation = FEMIndexGet()->generation;
  EXPECT_EQ(FEMConnectGetGeneration(), generation);
  EXPECT_EQ(FEMConnectIsStale(generation), 0);
  EXPECT_EQ(FEMConnectIsStale(generation + 1), 1);
  FEMIndexMarkModified(2);
  EXPECT_EQ(FEMConnectGetGeneration(), 0);
  EXPECT_EQ(FEMConnectIsStale(generation), 1);
  FEMConnectMarkCurrent();
  EXPECT_EQ(FEMConnectIsStale(generation), 0);
  FEMIndexMarkModified(0);
  EXPECT_EQ(FEMConnectIsStale(generation), 1);
  ASSERT_EQ(FEMConnectBuild(), 0);
  EXPECT_EQ(FEMConnectGetGeneration(), generation + 1);
  FEMConnectFree();
  EXPECT_EQ(FEMConnectGetGeneration(), 0);
  int id = 0;
  EXPECT_EQ(FEMConnectGetFaceNeighbor(0, 0, &id), -1);
}

}  // namespace
