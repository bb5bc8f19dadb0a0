// Element faces and edges through the topology catalogue of a database made
// by kdbinit: the faces and edges that the reverse run stores for pressures on
// solids name the nodes the deck named, the element topology readers see the
// catalogue's faces, and the forward run writes the pressures back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fem/elem/elemsubnodes.h"
#include "db/fem/elem/elemtopcache.h"
#include "fem/elemtopocache.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

// Deck sides of the pressures: load case k (1-based) loads element 1 (a cube
// of eight nodes) on the side kTopoHexSides[k - 1], and load case 6 + k loads
// element 2 (a wedge of six nodes) on the side kTopoWedgeSides[k - 1]; the
// pressure of load case k is k.
const int kTopoHexSides[] = {1, 10, 100, 1000, 10000, 100000};
const int kTopoWedgeSides[] = {1, 10, 100, 1000, 10000};

// The corner nodes (deck numbers) of each side.
const std::map<int, std::set<int>> kTopoHexSideNodes = {{1, {1, 2, 3, 4}},     {10, {1, 4, 5, 8}},
                                                        {100, {3, 4, 7, 8}},   {1000, {2, 3, 6, 7}},
                                                        {10000, {1, 2, 5, 6}}, {100000, {5, 6, 7, 8}}};
const std::map<int, std::set<int>> kTopoWedgeSideNodes = {
    {1, {12, 13, 14}}, {10, {9, 10, 11}}, {100, {9, 10, 12, 13}}, {1000, {9, 11, 12, 14}}, {10000, {10, 11, 13, 14}}};

std::string topoCard(const std::string& keyword, const std::vector<double>& values) {
  std::ostringstream out;
  out.setf(std::ios::scientific | std::ios::uppercase);
  out.precision(8);
  for (size_t i = 0; i < values.size(); ++i) {
    if (i % 4 == 0) {
      if (i > 0) out << '\n';
      std::string head = i == 0 ? keyword : "";
      head.resize(8, ' ');
      out << head;
    }
    out.width(16);
    out << values[i];
  }
  out << '\n';
  return out.str();
}

std::string topoDeck() {
  std::string deck;
  const double coords[14][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
                                {0, 1, 1}, {3, 0, 0}, {2, 1, 0}, {2, 0, 0}, {3, 0, 1}, {2, 1, 1}, {2, 0, 1}};
  for (int n = 1; n <= 14; ++n)
    deck += topoCard("GCOORD", {double(n), coords[n - 1][0], coords[n - 1][1], coords[n - 1][2]});
  deck += topoCard("GELMNT1", {11, 1, 21, 0, 1, 2, 3, 4, 5, 6, 7, 8});
  deck += topoCard("GELMNT1", {12, 2, 32, 0, 9, 10, 11, 12, 13, 14});
  for (int e = 1; e <= 2; ++e) deck += topoCard("GELREF1", {double(e), 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  deck += topoCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
  for (int n = 1; n <= 14; ++n) deck += topoCard("GNODE", {100.0 + n, double(n), 3, 0});
  for (int k = 1; k <= 6; ++k)
    deck += topoCard("BEUSLO", {double(k), 1, 0, 0, 1, 1, 0, double(kTopoHexSides[k - 1]), double(k), 0, 0, 0});
  for (int k = 1; k <= 5; ++k)
    deck += topoCard("BEUSLO", {6.0 + k, 1, 0, 0, 2, 1, 0, double(kTopoWedgeSides[k - 1]), 6.0 + k, 0, 0, 0});
  deck += topoCard("IEND", {0, 0, 0, 0});
  return deck;
}

class E2ETopoFaces : public dbtest::SessionTest {
 protected:
  // Reads the deck into a new database in its own directory; the database's
  // path, empty on failure.
  std::string reverse(const std::string& name) {
    dir_ = e2eTmp() + "/" + name;
    mkdir(dir_.c_str(), 0755);
    const std::string db = e2eNewDatabase(name + "/el.db");
    if (db.empty()) return db;
    std::ofstream(dir_ + "/el.fem") << topoDeck();
    RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", dir_ + "/el.fem"});
    EXPECT_EQ(r.status, 0) << r.out;
    return r.status == 0 ? db : std::string();
  }
  // The element faces of every pressure LBC: id -> (element, face).
  static std::map<int, std::pair<int, int>> pressureFaces() {
    std::map<int, std::pair<int, int>> out;
    std::vector<int> ids;
    EXPECT_EQ(DbGetAllLbcNames(), 0);
    int id = 0, type = 0;
    char name[64];
    while (DbGetNextLbcName(&id, name, &type) == 0)
      if (type == 8) ids.push_back(id);
    for (int lbc : ids) {
      int n = 8, kinds[8], elems[8], faces[8];
      EXPECT_EQ(DbGetLbcAppRegion(lbc, 1, &n, kinds, elems, faces), 0);
      EXPECT_EQ(n, 1);
      if (n == 1 && kinds[0] == 153) out[lbc] = {elems[0], faces[0]};
    }
    return out;
  }
  // Node ids of a face (or edge) of an element, as a set.
  static std::set<int> subNodes(int elem, int number, bool face) {
    int count = 0, nodes[32], positions[32];
    float natural[96];
    const int st = face ? DbFGetAllFaceNodes(1, &elem, &number, &count, nodes, natural, positions)
                        : DbFGetAllElemEdgeNodes(1, &elem, &number, &count, nodes, natural, positions);
    EXPECT_EQ(st, 0);
    return std::set<int>(nodes, nodes + count);
  }
  static std::set<int> dbNodes(const std::set<int>& deckNodes) {
    std::set<int> out;
    for (int n : deckNodes) out.insert(100 + n);
    return out;
  }
  std::string dir_;
};

TEST_F(E2ETopoFaces, StoredFacesNameTheNodesOfTheDeckSides) {
  const std::string db = reverse("e2e_topo_faces");
  ASSERT_FALSE(db.empty());
  ASSERT_EQ(open(db), 0);
  const auto faces = pressureFaces();
  ASSERT_EQ(faces.size(), 11u);
  // Each element face's nodes through the catalogue; every face of each
  // element once.
  std::set<std::set<int>> hexFaces, wedgeFaces, wantHex, wantWedge;
  for (const auto& [side, nodes] : kTopoHexSideNodes) wantHex.insert(dbNodes(nodes));
  for (const auto& [side, nodes] : kTopoWedgeSideNodes) wantWedge.insert(dbNodes(nodes));
  for (const auto& [lbc, face] : faces) {
    const std::set<int> nodes = subNodes(face.first, face.second, true);
    if (face.first == 11) hexFaces.insert(nodes);
    if (face.first == 12) wedgeFaces.insert(nodes);
  }
  EXPECT_EQ(hexFaces, wantHex);
  EXPECT_EQ(wedgeFaces, wantWedge);
  // The faces the sides name: side 100 of the cube is its face 2, side 1 of
  // the wedge its face 2.
  EXPECT_EQ(subNodes(11, 2, true), dbNodes(kTopoHexSideNodes.at(100)));
  EXPECT_EQ(subNodes(11, 3, true), dbNodes(kTopoHexSideNodes.at(1)));
  EXPECT_EQ(subNodes(12, 2, true), dbNodes(kTopoWedgeSideNodes.at(1)));
  EXPECT_EQ(subNodes(12, 4, true), dbNodes(kTopoWedgeSideNodes.at(1000)));
}

// The edges of the cube and the wedge between their corners, and the faces
// of the catalogue's solids as the element topology cache orders them.
TEST_F(E2ETopoFaces, EdgesAndFacesOfTheCatalogueSolids) {
  const std::string db = reverse("e2e_topo_edges");
  ASSERT_FALSE(db.empty());
  ASSERT_EQ(open(db), 0);
  const std::vector<std::set<int>> hexEdges = {{1, 2}, {2, 6}, {5, 6}, {1, 5}, {3, 4}, {3, 7},
                                               {7, 8}, {4, 8}, {4, 1}, {2, 3}, {6, 7}, {8, 5}};
  for (int e = 1; e <= 12; ++e) EXPECT_EQ(subNodes(11, e, false), dbNodes(hexEdges[e - 1])) << "edge " << e;
  const std::vector<std::set<int>> wedgeEdges = {{9, 10},  {11, 9},  {10, 11}, {12, 13}, {14, 12},
                                                 {13, 14}, {10, 13}, {9, 12},  {11, 14}};
  for (int e = 1; e <= 9; ++e) EXPECT_EQ(subNodes(12, e, false), dbNodes(wedgeEdges[e - 1])) << "edge " << e;

  // The results code's face lists: corners in walk order, then the mid-edge
  // nodes, 0-based; quadrilateral faces of a Hex20 are Quad8 (code 8), the
  // triangles of a Wedge15 Tri6 (code 6).
  DbElemTopCacheReset();
  ElemTopoCacheReset();
  struct FaceCase {
    int code, face;
    std::vector<int> nodes;
    int topology;
  };
  const std::vector<FaceCase> cases = {
      {28, 0, {0, 1, 5, 4}, 4},
      {28, 2, {1, 0, 3, 2}, 4},
      {20, 0, {0, 1, 5, 4, 8, 13, 16, 12}, 8},
      {20, 4, {4, 5, 6, 7, 16, 17, 18, 19}, 8},
      {25, 0, {0, 2, 1, 8, 7, 6}, 6},
      {25, 3, {2, 0, 3, 5, 8, 9, 14, 11}, 8},
  };
  for (const FaceCase& c : cases) {
    int count = 0;
    const int* list = nullptr;
    ASSERT_EQ(ElemTopoGetFace(c.code, c.face, &count, &list), 0) << c.code;
    EXPECT_EQ(std::vector<int>(list, list + count), c.nodes) << c.code << " face " << c.face;
    EXPECT_EQ(ElemTopoFaceTopology(c.code, c.face), c.topology) << c.code << " face " << c.face;
  }
}

TEST_F(E2ETopoFaces, ForwardRunWritesThePressuresOnTheirSides) {
  const std::string db = reverse("e2e_topo_fwd");
  ASSERT_FALSE(db.empty());
  ASSERT_EQ(open(db), 0);
  for (const auto& [lbc, face] : pressureFaces()) {
    KdbRef<LbcFemRegion> fem;
    ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, 153, face.first, face.second, fem), 0);
    ASSERT_EQ(DbLbcFemRegionSetAttributes(fem, lbc, 1, 1, 0, 1, 1, 1), 0);
    ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
  }
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "el_el"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::vector<E2ECard> out = e2eCards(e2eSlurp(dir_ + "/Reader_JobT1.FEM"));
  // Written element number -> deck element number, through GELMNT1.
  std::map<double, int> deckElement;
  for (const E2ECard& c : out)
    if (c.keyword == "GELMNT1") deckElement[c.values[1]] = c.values[0] == 11 ? 1 : 2;
  // (deck element, side, first value) of each BEUSLO card; the value tells
  // the deck's load case.
  std::multiset<std::vector<double>> written, want;
  for (const E2ECard& c : out)
    if (c.keyword == "BEUSLO" && c.values.size() >= 9)
      written.insert({double(deckElement[c.values[4]]), c.values[7], c.values[8]});
  for (int k = 1; k <= 6; ++k) want.insert({1, double(kTopoHexSides[k - 1]), double(k)});
  for (int k = 1; k <= 5; ++k) want.insert({2, double(kTopoWedgeSides[k - 1]), 6.0 + k});
  EXPECT_EQ(written, want);
}

}  // namespace
#endif
