// Element topology cache: records per dimension, face walks, face
// topologies and face parameter maps, on topologies stored in a database.
#include "fem/elemtopocache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fem/elem/elemtopcache.h"
#include "tests/db/pref/dbmodeltest.h"

namespace {

struct EtcTopology {
  int code;
  const char* name;
  int shape, dimension, nodesPerEdge, nodes, corners, midEdges, midFaces;
  std::vector<int> edges;  // 1-based, nodesPerEdge per edge
  int edgesPerFace, nodesPerFace;
  std::vector<int> directions;  // one per face
  std::vector<int> faces;       // 1-based, edgesPerFace + nodesPerFace per face
  int extraValues;
  std::vector<float> coords;  // dimension values per node
};

const std::vector<int> etcHexEdges = {1, 2, 2, 3, 3, 4, 4, 1, 5, 6, 6, 7, 7, 8, 8, 5, 1, 5, 2, 6, 3, 7, 4, 8};
const std::vector<int> etcHexFaces = {1, 2, 3, 4, 5, 8, 7, 6, 1, 9, 5, 10, 2, 10, 6, 11, 3, 11, 7, 12, 4, 12, 8, 9};
const std::vector<float> etcHexCoords = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};

std::vector<EtcTopology> etcTopologies() {
  std::vector<float> hex20(etcHexCoords);
  hex20.resize(60, 0.5f);
  std::vector<int> hex20Edges;
  for (size_t e = 0; e < 12; ++e) {
    hex20Edges.push_back(etcHexEdges[2 * e]);
    hex20Edges.push_back(static_cast<int>(9 + e));
    hex20Edges.push_back(etcHexEdges[2 * e + 1]);
  }
  std::vector<float> wedge(45, 0.f);
  std::vector<int> hexDbFaces(etcHexFaces);
  hexDbFaces[0] = 4;
  hexDbFaces[1] = 3;
  hexDbFaces[2] = 2;
  hexDbFaces[3] = 1;
  return {
      {1, "Point", 1, 0, 1, 1, 1, 0, 0, {}, 0, 0, {}, {}, 0, {}},
      {2, "Bar2", 2, 1, 2, 2, 2, 0, 0, {1, 2}, 0, 0, {}, {}, 0, {0, 1}},
      {4, "Quad4", 4, 2, 2, 4, 4, 0, 0, {1, 2, 2, 3, 3, 4, 4, 1}, 4, 0, {1}, {1, 2, 3, 4}, 0, {0, 0, 1, 0, 1, 1, 0, 1}},
      // The database edges of the 15-node wedge: 1-7-2, 2-8-3, 3-9-1, 4-13-5, 5-14-6, 6-15-4, 1-10-4, 2-11-5, 3-12-6.
      {25,
       "Wedge15",
       7,
       3,
       3,
       15,
       6,
       1,
       0,
       {1, 7, 2, 2, 8, 3, 3, 9, 1, 4, 13, 5, 5, 14, 6, 6, 15, 4, 1, 10, 4, 2, 11, 5, 3, 12, 6},
       4,
       0,
       {1, -1, -1, -1, -1},
       {2, 3, 1, 0, 4, 6, 5, 0, 1, 7, 4, 8, 2, 8, 5, 9, 3, 9, 6, 7},
       0,
       wedge},
      {28, "Hex8", 8, 3, 2, 8, 8, 0, 0, etcHexEdges, 4, 0, {1, -1, -1, -1, -1, -1}, etcHexFaces, 0, etcHexCoords},
      {20, "Hex20", 8, 3, 3, 20, 8, 1, 0, hex20Edges, 4, 0, {1, -1, -1, -1, -1, -1}, etcHexFaces, 0, hex20},
      // A hexahedron without a fixed face table: the database's faces and directions.
      {99, "HexDb", 8, 3, 2, 8, 8, 0, 0, etcHexEdges, 4, 0, {-1, -1, -1, -1, -1, -1}, hexDbFaces, 0, etcHexCoords},
      // A hexahedron whose nodes carry one extra value.
      {98, "HexExtra", 8, 3, 2, 8, 8, 0, 0, etcHexEdges, 4, 0, {1, -1, -1, -1, -1, -1}, etcHexFaces, 1, etcHexCoords},
      // A solid whose triangular faces have five nodes: no face topology.
      {97,
       "BadFaces",
       5,
       3,
       2,
       4,
       4,
       0,
       0,
       {1, 2, 2, 3, 3, 1, 1, 4, 2, 4, 3, 4},
       3,
       2,
       {1, 1, 1, 1},
       {3, 2, 1, 1, 2, 1, 5, 4, 1, 2, 2, 6, 5, 1, 2, 4, 6, 3, 1, 2},
       0,
       {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
  };
}

class ElemTopoCacheTest : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    DbElemTopCacheReset();
    ElemTopoCacheReset();
    for (const EtcTopology& t : etcTopologies()) {
      const int edgeCount = static_cast<int>(t.edges.size()) / t.nodesPerEdge;
      const int faceCount = static_cast<int>(t.directions.size());
      std::vector<float> extra(static_cast<size_t>(t.nodes) * t.extraValues + 1, 7.f);
      ASSERT_EQ(DbFCreateElemTopology(t.code, t.name, t.dimension, t.nodesPerEdge - 1, t.nodes, t.corners, t.midEdges,
                                      t.midFaces, 0, edgeCount, faceCount, t.edgesPerFace, t.nodesPerFace,
                                      t.extraValues, t.dimension, t.shape, t.code, t.edges.data(), t.directions.data(),
                                      t.faces.data(), extra.data(), t.coords.empty() ? nullptr : t.coords.data()),
                0)
          << t.name;
    }
    ASSERT_EQ(DbCommit(), 0);
  }
  void TearDown() override {
    ElemTopoCacheReset();
    DbElemTopCacheReset();
    ModelDbTest::TearDown();
  }
  static std::vector<int> face(int code, int f) {
    int count = 0;
    const int* list = nullptr;
    EXPECT_EQ(ElemTopoGetFace(code, f, &count, &list), 0);
    return list ? std::vector<int>(list, list + count) : std::vector<int>();
  }
};

TEST_F(ElemTopoCacheTest, WedgeFacesWalkTheFixedTable) {
  ASSERT_EQ(ElemTopoLoad(25), 1);
  EXPECT_EQ(ElemTopoDimensionOf(25), 3);
  EXPECT_EQ(ElemTopoFaceCount(25), 5);
  EXPECT_EQ(ElemTopoEdgeDegree(25), 2);
  EXPECT_EQ(ElemTopoMaxFaceNodes(25), 8);
  EXPECT_EQ(std::string(ElemTopoName(25)), "Wedge15");
  EXPECT_EQ(face(25, 0), (std::vector<int>{1, 2, 0, 7, 8, 6}));
  EXPECT_EQ(ElemTopoFaceEdgeCount(25, 0), 3);
  EXPECT_EQ(ElemTopoFaceTopology(25, 0), 6);
  // Face 3 (1,7,4,8) walked from the end of its first edge: 2, 1, 4, 5.
  EXPECT_EQ(face(25, 2), (std::vector<int>{1, 0, 3, 4, 6, 9, 12, 10}));
  EXPECT_EQ(ElemTopoFaceTopology(25, 2), 8);
  int count = 0;
  const int* row = nullptr;
  ASSERT_EQ(ElemTopoGetEdge(25, 1, &count, &row), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(row, row + 3), (std::vector<int>{1, 7, 2}));
}

TEST_F(ElemTopoCacheTest, OneRecordPerDimension) {
  const int* hex8 = nullptr;
  int count = 0;
  ASSERT_EQ(ElemTopoGetFace(28, 1, &count, &hex8), 0);
  EXPECT_EQ(std::vector<int>(hex8, hex8 + count), (std::vector<int>{5, 4, 7, 6}));
  const int* quad = nullptr;
  ASSERT_EQ(ElemTopoGetFace(4, 0, &count, &quad), 0);
  EXPECT_NE(quad, hex8);
  // The shell did not displace the hexahedron.
  const int* again = nullptr;
  ASSERT_EQ(ElemTopoGetFace(28, 1, &count, &again), 0);
  EXPECT_EQ(again, hex8);
  // A second hexahedron takes the same record.
  const int* hex8First = nullptr;
  ASSERT_EQ(ElemTopoGetFace(28, 0, &count, &hex8First), 0);
  const int* hex20 = nullptr;
  ASSERT_EQ(ElemTopoGetFace(20, 0, &count, &hex20), 0);
  EXPECT_EQ(hex20, hex8First);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(ElemTopoFaceTopology(20, 0), 8);
  EXPECT_EQ(ElemTopoNodeTotal(28), 8);
  EXPECT_EQ(ElemTopoNodeTotal(4), 4);
}

TEST_F(ElemTopoCacheTest, ReverseDirectionAndDimensionChecks) {
  // Fixed table with direction -1 on a side face: 2, 1, 5, 6.
  EXPECT_EQ(face(28, 2), (std::vector<int>{1, 0, 4, 5}));
  // Database face (4,3,2,1) with direction -1: corners in the reverse walk.
  EXPECT_EQ(face(99, 0), (std::vector<int>{0, 3, 2, 1}));
  int count = 0;
  const int* list = nullptr;
  EXPECT_EQ(ElemTopoGetEdge(1, 0, &count, &list), 1);
  EXPECT_EQ(ElemTopoGetFace(2, 0, &count, &list), 1);
  EXPECT_EQ(ElemTopoFaceTopology(2, 0), 0);
  EXPECT_EQ(ElemTopoGetEdge(2, 0, &count, &list), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ElemTopoFaceCount(2), 0);
}

TEST_F(ElemTopoCacheTest, DatabaseFaceRowLookups) {
  // Hex face 1 in the database: edges 1 2 3 4 (0-based 0 1 2 3).
  EXPECT_EQ(ElemTopoFindInFaceRow(28, 0, 2), 3);
  EXPECT_EQ(ElemTopoFindInFaceRow(28, 0, 0), 1);
  EXPECT_EQ(ElemTopoFindInFaceRow(28, 0, 11), 1);
  EXPECT_EQ(ElemTopoTableEntry(28, 3, 2), 8);
  EXPECT_EQ(ElemTopoTableEntry(25, 1, 4), -1);
  EXPECT_EQ(ElemTopoFaceEdgeCount(25, 1), 3);
}

TEST_F(ElemTopoCacheTest, FaceParameterMaps) {
  ElemTopoParamMap maps[3] = {};
  const float pts[8] = {0.25f, 0, 0, 0, 0.75f, 0, 0, 0};
  // Bottom face 1,2,3,4: x = u, y = v, z = 0.
  ASSERT_EQ(ElemTopoFaceParamMaps(28, 1, 0, maps), 0);
  EXPECT_FLOAT_EQ(maps[0](pts, 0), 0.25f);
  EXPECT_FLOAT_EQ(maps[1](pts, 0), 0.75f);
  EXPECT_FLOAT_EQ(maps[2](pts, 0), 0.f);
  // Top face 6,5,8,7: x = 1 - u, y = v, z = 1.
  ASSERT_EQ(ElemTopoFaceParamMaps(28, 1, 1, maps), 0);
  EXPECT_FLOAT_EQ(maps[0](pts, 0), 0.75f);
  EXPECT_FLOAT_EQ(maps[1](pts, 0), 0.75f);
  EXPECT_FLOAT_EQ(maps[2](pts, 0), 1.f);
  // The same key for another topology hands out the maps built before.
  ASSERT_EQ(ElemTopoFaceParamMaps(99, 1, 0, maps), 0);
  EXPECT_FLOAT_EQ(maps[0](pts, 0), 0.25f);
  ASSERT_EQ(ElemTopoFaceParamMaps(99, 2, 0, maps), 0);
  EXPECT_FLOAT_EQ(maps[0](pts, 0), 0.75f);  // bottom of HexDb walked 1, 4, 3, 2: x = v, y = u
  EXPECT_FLOAT_EQ(maps[1](pts, 0), 0.25f);
  EXPECT_EQ(ElemTopoFaceParamMaps(98, 3, 0, maps), 1);
  EXPECT_EQ(ElemTopoFaceParamMaps(4, 3, 0, maps), 1);
}

TEST_F(ElemTopoCacheTest, UnknownTopologiesKeepTheCurrentRecord) {
  ASSERT_EQ(ElemTopoLoad(4), 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ElemTopoLoad(77), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Could not find element topology 77!  Continuing to use topology 4...\n");
  EXPECT_EQ(ElemTopoNodeTotal(77), 4);  // reads the record that stayed current
  int count = 0;
  const int* list = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ElemTopoGetFace(77, 0, &count, &list), 1);
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  EXPECT_EQ(ElemTopoLoad(97), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Could not find topology of face 0 for solid element topology 97!\n");
  // The incomplete record stays cached under its code.
  EXPECT_EQ(ElemTopoLoad(97), 1);
}

}  // namespace
