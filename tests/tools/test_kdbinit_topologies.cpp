// The element topology catalogue of a new database: every row's counts,
// edge and face tables agree with each other, and the faces of the solids
// are the node sets that element loads name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/kdb/kdb.h"
#include "tools/kdbinit/kdbinit.h"

namespace {

// One catalogue row as plain tables.
struct TopoCatRow {
  int code = 0;
  std::string name;
  int shape = 0, corners = 0, midEdges = 0, midFaces = 0, midBodies = 0, dimension = 0, degenerate = 0;
  int nodesPerEdge = 0, edgesPerFace = 0, nodesPerFace = 0;
  std::vector<int> edges, faces;
  std::vector<float> nodes;

  int edgeCount() const { return static_cast<int>(edges.size()) / nodesPerEdge; }
  int faceCount() const { return static_cast<int>(faces.size()) / (edgesPerFace + nodesPerFace + 1); }
  int nodeCount() const { return faceCount() * midFaces + edgeCount() * midEdges + midBodies + corners; }
  // Entry k of the row of 0-based face f (edges, then interior nodes).
  int faceEntry(int f, int k) const { return faces[faceCount() + f * (edgesPerFace + nodesPerFace) + k]; }
  // The corners of face f in walk order: from the first edge's first node,
  // or from its last node when the face's direction is -1; each edge must
  // start or end where the walk stands. Empty when the walk breaks.
  std::vector<int> walk(int f) const {
    std::vector<int> out;
    int at = 0;
    for (int k = 0; k < edgesPerFace; ++k) {
      const int e = faceEntry(f, k);
      if (e == 0) continue;
      if (e < 1 || e > edgeCount()) return {};
      const int first = edges[(e - 1) * nodesPerEdge], last = edges[e * nodesPerEdge - 1];
      if (out.empty()) at = faces[f] == -1 ? last : first;
      if (first == at) {
        out.push_back(first);
        at = last;
      } else if (last == at) {
        out.push_back(last);
        at = first;
      } else {
        return {};
      }
    }
    if (out.empty() || at != out.front()) return {};
    return out;
  }
};

class KdbinitTopologyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* t = std::getenv("KRV_TEST_TMP");
    dir_ = std::filesystem::path(t ? t : std::filesystem::temp_directory_path().string()) /
           ("kdbinit_topo_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const std::string db = (dir_ / "topo.db").string();
    std::string err;
    ASSERT_EQ(kdbinitCreate(db, kdbinitDefaultDataFile(), err), 0) << err;
    db_ = new Db;
    ASSERT_TRUE(db_->open(db.c_str(), kdbModeReadOnly).isOk());
    KdbIter<ElementTopology> it;
    KdbResult r = ElementTopology::getAll(it);
    KdbRef<ElementTopology> row;
    while (r.isOk() && (r = it.next(row)).isOk()) {
      TopoCatRow t;
      t.code = row->id();
      t.name = row->name().c_str();
      t.shape = row->shape();
      t.corners = row->corners();
      t.midEdges = row->midedges();
      t.midFaces = row->midfaces();
      t.midBodies = row->midbodies();
      t.dimension = row->dimensionality();
      t.degenerate = row->degenTopology()->id();
      t.nodesPerEdge = row->edgeOrder();
      t.edgesPerFace = row->faceEdges();
      t.nodesPerFace = row->faceNodes();
      KdbVarArray<std::int32_t> edges = row->edges(), faces = row->faces();
      KdbVarArray<float> nodes = row->nodes();
      for (int i = 0; i < edges.getSize(); ++i) t.edges.push_back(edges.get(i));
      for (int i = 0; i < faces.getSize(); ++i) t.faces.push_back(faces.get(i));
      for (int i = 0; i < nodes.getSize(); ++i) t.nodes.push_back(nodes.get(i));
      rows_[t.name] = t;
    }
  }
  void TearDown() override {
    if (db_) {
      db_->close();
      delete db_;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
  Db* db_ = nullptr;
  std::map<std::string, TopoCatRow> rows_;
};

TEST_F(KdbinitTopologyTest, CatalogueHoldsEveryTopologyUnderItsCode) {
  const std::map<std::string, int> codes = {
      {"Point", 1}, {"Bar2", 2},   {"Bar3", 33},  {"Tri3", 3},    {"Tri4", 35},   {"Tri6", 6},     {"Tri7", 40},
      {"Tri9", 48}, {"Quad4", 4},  {"Quad5", 34}, {"Quad8", 8},   {"Quad9", 39},  {"Quad12", 49},  {"Tet4", 14},
      {"Tet5", 36}, {"Tet10", 10}, {"Tet11", 41}, {"Wedge6", 26}, {"Wedge7", 37}, {"Wedge15", 25}, {"Wedge16", 42},
      {"Hex8", 28}, {"Hex9", 38},  {"Hex20", 20}, {"Hex21", 43}};
  for (const auto& [name, code] : codes) {
    ASSERT_TRUE(rows_.count(name)) << name;
    EXPECT_EQ(rows_.at(name).code, code) << name;
    EXPECT_EQ(rows_.at(name).degenerate, code) << name;
  }
}

// Counts, tables and natural coordinates agree in every row; every face is a
// closed walk of its edges; no two faces of a solid share their corner set,
// and every edge of a solid lies on exactly two faces.
TEST_F(KdbinitTopologyTest, EveryRowIsConsistent) {
  const std::map<int, int> faceCounts = {{3, 1}, {4, 1}, {5, 4}, {7, 5}, {8, 6}};
  const std::map<int, int> edgeCounts = {{2, 1}, {3, 3}, {4, 4}, {5, 6}, {7, 9}, {8, 12}};
  ASSERT_FALSE(rows_.empty());
  for (const auto& [name, t] : rows_) {
    SCOPED_TRACE(name);
    if (t.dimension == 0) continue;
    ASSERT_EQ(t.nodesPerEdge, t.midEdges + 2);
    ASSERT_EQ(t.edges.size() % t.nodesPerEdge, 0u);
    EXPECT_EQ(t.edgeCount(), edgeCounts.at(t.shape));
    const int nodes = t.nodeCount();
    EXPECT_EQ(static_cast<int>(t.nodes.size()), nodes * t.dimension);
    for (int v : t.edges) EXPECT_TRUE(v >= 1 && v <= nodes) << v;
    // Every mid-edge node belongs to one edge only.
    std::set<int> mids;
    for (int e = 0; e < t.edgeCount(); ++e)
      for (int k = 1; k + 1 < t.nodesPerEdge; ++k) EXPECT_TRUE(mids.insert(t.edges[e * t.nodesPerEdge + k]).second);
    // A mid-edge node lies at its place on the straight edge between its ends.
    for (int e = 0; e < t.edgeCount(); ++e) {
      const int a = t.edges[e * t.nodesPerEdge] - 1, b = t.edges[(e + 1) * t.nodesPerEdge - 1] - 1;
      for (int k = 1; k + 1 < t.nodesPerEdge; ++k) {
        const int m = t.edges[e * t.nodesPerEdge + k] - 1;
        const float s = static_cast<float>(k) / static_cast<float>(t.nodesPerEdge - 1);
        for (int c = 0; c < t.dimension; ++c)
          EXPECT_NEAR(t.nodes[m * t.dimension + c],
                      (1 - s) * t.nodes[a * t.dimension + c] + s * t.nodes[b * t.dimension + c], 1e-6)
              << "edge " << e + 1 << " node " << m + 1;
      }
    }
    if (t.dimension == 1) continue;
    ASSERT_EQ(t.faces.size() % (t.edgesPerFace + t.nodesPerFace + 1), 0u);
    ASSERT_EQ(t.faceCount(), faceCounts.at(t.shape));
    EXPECT_EQ(t.nodesPerFace, t.midFaces);
    std::set<std::set<int>> cornerSets;
    std::map<int, int> facesOfEdge;
    for (int f = 0; f < t.faceCount(); ++f) {
      EXPECT_TRUE(t.faces[f] == 1 || t.faces[f] == -1) << "face " << f + 1;
      const std::vector<int> corners = t.walk(f);
      ASSERT_FALSE(corners.empty()) << "face " << f + 1 << " is no closed walk";
      EXPECT_TRUE(cornerSets.insert(std::set<int>(corners.begin(), corners.end())).second) << "face " << f + 1;
      for (int k = 0; k < t.edgesPerFace; ++k)
        if (t.faceEntry(f, k) != 0) ++facesOfEdge[t.faceEntry(f, k)];
      for (int k = 0; k < t.nodesPerFace; ++k) {
        const int node = t.faceEntry(f, t.edgesPerFace + k);
        EXPECT_TRUE(node > t.corners && node <= nodes && !mids.count(node)) << node;
      }
    }
    if (t.dimension == 3) {
      ASSERT_EQ(static_cast<int>(facesOfEdge.size()), t.edgeCount());
      for (const auto& [edge, count] : facesOfEdge) EXPECT_EQ(count, 2) << "edge " << edge;
    }
  }
}

// The faces and edges of the solids, in walk order, as element loads number
// them: a hexahedron's face 1 is its side at y = 0, 3 its bottom, 5 its top;
// a wedge's faces 1 and 2 are its triangles; a tetrahedron's face 1 is the
// one opposite node 4.
TEST_F(KdbinitTopologyTest, SolidFacesAndEdgesAreTheNumberedOnes) {
  struct Expected {
    const char* name;
    std::vector<std::vector<int>> faces;
    std::vector<std::vector<int>> edges;
  };
  const std::vector<Expected> cases = {
      {"Hex8",
       {{1, 2, 6, 5}, {3, 4, 8, 7}, {2, 1, 4, 3}, {6, 2, 3, 7}, {5, 6, 7, 8}, {1, 5, 8, 4}},
       {{1, 2}, {2, 6}, {5, 6}, {1, 5}, {3, 4}, {3, 7}, {7, 8}, {4, 8}, {4, 1}, {2, 3}, {6, 7}, {8, 5}}},
      {"Hex20",
       {{1, 2, 6, 5}, {3, 4, 8, 7}, {2, 1, 4, 3}, {6, 2, 3, 7}, {5, 6, 7, 8}, {1, 5, 8, 4}},
       {{1, 9, 2},
        {2, 14, 6},
        {5, 17, 6},
        {1, 13, 5},
        {3, 11, 4},
        {3, 15, 7},
        {7, 19, 8},
        {4, 16, 8},
        {4, 12, 1},
        {2, 10, 3},
        {6, 18, 7},
        {8, 20, 5}}},
      {"Wedge6",
       {{1, 3, 2}, {4, 5, 6}, {1, 2, 5, 4}, {3, 1, 4, 6}, {2, 3, 6, 5}},
       {{1, 2}, {3, 1}, {2, 3}, {4, 5}, {6, 4}, {5, 6}, {2, 5}, {1, 4}, {3, 6}}},
      {"Wedge15",
       {{1, 3, 2}, {4, 5, 6}, {1, 2, 5, 4}, {3, 1, 4, 6}, {2, 3, 6, 5}},
       {{1, 7, 2}, {3, 9, 1}, {2, 8, 3}, {4, 13, 5}, {6, 15, 4}, {5, 14, 6}, {2, 11, 5}, {1, 10, 4}, {3, 12, 6}}},
      {"Tet4", {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {1, 4, 3}}, {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}}},
      {"Tet10",
       {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {1, 4, 3}},
       {{1, 5, 2}, {2, 6, 3}, {3, 7, 1}, {1, 8, 4}, {2, 9, 4}, {3, 10, 4}}},
      {"Quad8", {{1, 2, 3, 4}}, {{1, 5, 2}, {2, 6, 3}, {3, 7, 4}, {4, 8, 1}}},
      {"Tri9", {{1, 2, 3}}, {{1, 4, 5, 2}, {2, 6, 7, 3}, {3, 8, 9, 1}}},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(rows_.count(c.name));
    const TopoCatRow& t = rows_.at(c.name);
    ASSERT_EQ(t.faceCount(), static_cast<int>(c.faces.size()));
    for (int f = 0; f < t.faceCount(); ++f) EXPECT_EQ(t.walk(f), c.faces[f]) << "face " << f + 1;
    ASSERT_EQ(t.edgeCount(), static_cast<int>(c.edges.size()));
    for (int e = 0; e < t.edgeCount(); ++e)
      EXPECT_EQ(std::vector<int>(t.edges.begin() + e * t.nodesPerEdge, t.edges.begin() + (e + 1) * t.nodesPerEdge),
                c.edges[e])
          << "edge " << e + 1;
  }
}

}  // namespace
