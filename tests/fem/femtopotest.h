// Fixture of the element-library and FEM-field tests: a model database
// holding the standard element topologies with their natural coordinates.
#pragma once

#include <vector>

#include "db/fem/elem/elemtopcache.h"
#include "fem/paramlayout.h"
#include "tests/db/pref/dbmodeltest.h"

namespace femtopotest {

// Provides a database filled with a fixed set of element topologies, so that tests can use their
// codes without building them. The rows are plain data; createTopology turns each into a database
// record, deriving edge and face counts from the shape and the mid-face count. The fixture stores
// all rows, commits them and resets the caches around each test. The edge and face tables are
// zero-filled, so a test may rely on counts and coordinates but not on connectivity.
struct TopologyRow {
  int code;
  const char* name;
  int shape, dimension, degree, nodes, corners, midEdges, midFaces, midBodies;
  std::vector<float> coords;  // dimension values per node
};

// Built on the first call and shared afterwards. Nodes run corners first, then mid-edge nodes:
// Tri6 has corners (1, 0), (0, 1), (0, 0), and its fourth node (0.5, 0.5) lies between the first
// two. A new row needs dimension * nodes coordinates and a shape from 1 to 8.
inline const std::vector<TopologyRow>& standardTopologies() {
  static const std::vector<TopologyRow> rows = {
      {1, "Point", 1, 0, 0, 1, 1, 0, 0, 0, {}},
      {2, "Bar2", 2, 1, 1, 2, 2, 0, 0, 0, {0, 1}},
      {33, "Bar3", 2, 1, 2, 3, 2, 1, 0, 0, {0, 1, 0.5f}},
      {3, "Tri3", 3, 2, 1, 3, 3, 0, 0, 0, {1, 0, 0, 1, 0, 0}},
      {6, "Tri6", 3, 2, 2, 6, 3, 1, 0, 0, {1, 0, 0, 1, 0, 0, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0}},
      {4, "Quad4", 4, 2, 1, 4, 4, 0, 0, 0, {0, 0, 1, 0, 1, 1, 0, 1}},
      {34, "Quad5", 4, 2, 1, 5, 4, 0, 1, 0, {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f}},
      {8, "Quad8", 4, 2, 2, 8, 4, 1, 0, 0, {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0, 1, 0.5f, 0.5f, 1, 0, 0.5f}},
      {14, "Tet4", 5, 3, 1, 4, 4, 0, 0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
      {10, "Tet10", 5, 3, 2, 10, 4, 1, 0, 0, {1, 0,    0,    0,    1, 0,    0,    0, 1, 0, 0,    0, 0.5f, 0.5f, 0,
                                              0, 0.5f, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0, 0, 0.5f, 0, 0,    0,    0.5f}},
      {26, "Wedge6", 7, 3, 1, 6, 6, 0, 0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1}},
      {25, "Wedge15", 7, 3, 2, 15, 6, 1, 0, 0, {1,    0,    0, 0, 1,    0,    0,    0,    0,    1, 0,    1,
                                                0,    1,    1, 0, 0,    1,    0.5f, 0.5f, 0,    0, 0.5f, 0,
                                                0.5f, 0,    0, 1, 0,    0.5f, 0,    1,    0.5f, 0, 0,    0.5f,
                                                0.5f, 0.5f, 1, 0, 0.5f, 1,    0.5f, 0,    1}},
      {28, "Hex8", 8, 3, 1, 8, 8, 0, 0, 0, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1}},
      {20, "Hex20", 8, 3, 2, 20, 8, 1, 0, 0, {0,    0, 0,    1,    0,    0, 1, 1,    0,    0,    1, 0,    0, 0,    1,
                                              1,    0, 1,    1,    1,    1, 0, 1,    1,    0.5f, 0, 0,    1, 0.5f, 0,
                                              0.5f, 1, 0,    0,    0.5f, 0, 0, 0,    0.5f, 1,    0, 0.5f, 1, 1,    0.5f,
                                              0,    1, 0.5f, 0.5f, 0,    1, 1, 0.5f, 1,    0.5f, 1, 1,    0, 0.5f, 1}},
  };
  return rows;
}

// Stores a topology; its node count follows from its edges, faces and
// counts, so edge and face tables of the right size go with it.
inline int createTopology(const TopologyRow& t) {
  // Edge count by shape number, which indexes the array directly. It must fit the node count:
  // Hex20 has shape 8, so 8 corners + 12 edges * 1 mid-edge node = 20.
  const int edgesOf[9] = {0, 0, 1, 3, 4, 6, 0, 9, 12};
  const int edges = edgesOf[t.shape];
  // Only a topology with mid-face nodes gets a face, as in Quad5: 4 corners + 1 face * 1 node = 5.
  // The solids are stored with no faces.
  const int faces = t.midFaces > 0 ? 1 : 0;
  // An edge row has degree + 1 nodes, so Hex20 needs 12 * 3 = 36 entries. The extra one keeps the
  // vector non-empty for Point, which has no edges.
  std::vector<int> edgeTable(static_cast<size_t>(edges) * (t.degree + 1) + 1, 0);
  // One face row takes 4 edges + 5 nodes = 9 entries, so 16 are enough. The same zeros also serve
  // as the direction list.
  std::vector<int> faceTable(16, 0);
  return DbFCreateElemTopology(t.code, t.name, t.dimension, t.degree, t.nodes, t.corners, t.midEdges, t.midFaces,
                               t.midBodies, edges, faces, faces ? 4 : 0, faces ? 5 : 0, 0, t.dimension, t.shape, t.code,
                               edgeTable.data(), faceTable.data(), faceTable.data(), nullptr,
                               t.coords.empty() ? nullptr : t.coords.data());
}

class FemTopoSession : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    DbElemTopCacheReset();
    // A failed assertion leaves SetUp at once, before the commit, and GoogleTest then skips the
    // test body but still runs TearDown.
    for (const TopologyRow& t : standardTopologies()) ASSERT_EQ(createTopology(t), 0) << t.name;
    ASSERT_EQ(DbCommit(), 0);
    FemParamLayoutReset();
  }
  void TearDown() override {
    DbElemTopCacheReset();
    FemParamLayoutReset();
    ModelDbTest::TearDown();
  }
};

}  // namespace femtopotest
