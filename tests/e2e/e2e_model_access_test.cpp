// Access functions on a database made by a reverse run: a 2 x 1 plate with a
// free node 7 on top of node 6 that carries a nodal force, and a free node 8,
// is read into a new database. The test then works on it as a host program
// would: derived-results register rows, padded client data, the nodes of an
// element edge, marker entities, a discrete field whose row count follows the
// deletion of node 8, and the equivalencing of node 7 onto node 6, which
// moves the force onto node 6. The database is reopened to check what was
// kept, and a forward run writes the force on node 6.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bindings/db/dbnodeblt.h"
#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/marker.h"
#include "db/fem/elem/elemsubnodes.h"
#include "db/fem/node/dbnode.h"
#include "db/results/userdata/dbclientdata.h"
#include "db/results/vki/dbdataregister.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

// Nodes 1 to 6 of the plate at (0.1 i, 0.1 j), node 7 at node 6, node 8 apart;
// shells 1 and 2; a force (10, 20, 30) on node 7 in load case 1.
std::string accessDeck() {
  std::string d = e2eCard("IDENT", {1, 1, 1});
  d += e2eCard("TEXT", {6, 1, 1, 72}) + "        PLATE\n";
  const double xyz[8][2] = {{0, 0}, {0.1, 0}, {0.2, 0}, {0, 0.1}, {0.1, 0.1}, {0.2, 0.1}, {0.2, 0.1}, {0.5, 0.5}};
  for (int k = 1; k <= 8; ++k) {
    d += e2eCard("GNODE", {double(k), double(k), 6, 123456});
    d += e2eCard("GCOORD", {double(k), xyz[k - 1][0], xyz[k - 1][1], 0});
  }
  d += e2eCard("GELMNT1", {1, 1, 24, 0, 1, 2, 5, 4});
  d += e2eCard("GELMNT1", {2, 2, 24, 0, 2, 3, 6, 5});
  for (int e = 1; e <= 2; ++e) d += e2eCard("GELREF1", {double(e), 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  d += e2eCard("GELTH", {1, 0.01, 5});
  d += e2eCard("MISOSEL", {1, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
  d += e2eCard("BNLOAD", {1, 1, 0, 0, 7, 3, 10, 20, 30});
  return d + e2eCard("IEND", {0, 0, 0, 0});
}

// The nodes of the application regions of every load/BC.
std::map<int, std::vector<int>> lbcNodes() {
  std::map<int, std::vector<int>> out;
  int count = 0;
  EXPECT_EQ(DbFCountLbc(&count), 0);
  std::vector<int> ids(static_cast<size_t>(count));
  if (count > 0) {
    EXPECT_EQ(DbGetAllLbcIds(count, ids.data()), 0);
  }
  for (int id : ids) {
    int n = 0;
    if (DbFCountLbcAppRegionEntities(id, 1, &n) != 0 || n <= 0) continue;
    std::vector<int> types(static_cast<size_t>(n)), entities(static_cast<size_t>(n)), subs(static_cast<size_t>(n));
    EXPECT_EQ(DbGetBulkLbcAppRegion(id, 1, &n, types.data(), entities.data(), subs.data(), nullptr, nullptr), 0);
    for (int i = 0; i < n; ++i)
      if (types[static_cast<size_t>(i)] == 123) out[id].push_back(entities[static_cast<size_t>(i)]);
  }
  return out;
}

int accessFieldRows(int id) {
  int nvar = -1, object = 0, i1 = 0, i2 = 0, i3 = 0;
  char name[32];
  EXPECT_EQ(DbFGetFieldAttributes(id, name, &object, &nvar, &i1, &i2, &i3), 0);
  return nvar;
}

class E2EModelAccess : public dbtest::SessionTest {};

}  // namespace

TEST_F(E2EModelAccess, AccessFunctionsOnAReadModelAndTheForwardRunAfterThem) {
  const std::string dir = e2eTmp() + "/e2e_access";
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_access/acc.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/acc.fem";
  {
    std::FILE* f = std::fopen(deck.c_str(), "w");
    ASSERT_NE(f, nullptr);
    const std::string text = accessDeck();
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    ASSERT_EQ(std::fclose(f), 0);
  }
  const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(rev.status, 0) << rev.out;

  ASSERT_EQ(open(db), 0);
  // The force of the deck lies on node 7.
  std::map<int, std::vector<int>> loads = lbcNodes();
  ASSERT_EQ(loads.size(), 1u);
  const int force = loads.begin()->first;
  EXPECT_EQ(loads[force], (std::vector<int>{7}));

  // Register rows: created, read, moved to another stored address, deleted.
  DbDataRegisterRecord row{4, 2, 3, -1, -1};
  ASSERT_EQ(DbCreateDataRegister(&row), 0);
  DbDataRegisterRecord read{4, 2, 3, 0, 0};
  ASSERT_EQ(DbGetDataRegister(&read), 0);
  EXPECT_EQ(read.pageId, -1);
  const DbDataRegisterRecord moved{4, 2, 3, 12, 34};
  ASSERT_EQ(DbModifyDataRegister(&moved), 0);
  ASSERT_EQ(DbGetDataRegister(&read), 0);
  EXPECT_EQ(read.pageId, 12);
  EXPECT_EQ(read.pageOffset, 34);
  const DbDataRegisterRecord kept{5, 1, 1, 7, 8};
  ASSERT_EQ(DbCreateDataRegister(&kept), 0);
  ASSERT_EQ(DbDeleteDataRegister(&moved), 0);
  EXPECT_EQ(DbGetDataRegister(&read), DB_STS_DATA_REGISTER_NOT_FOUND);

  // Client data with its strings in fixed-width fields.
  int unique = 0, label = 0;
  const int logicals[1] = {1}, integers[2] = {-3, 9};
  const float reals[1] = {2.5f};
  ASSERT_EQ(DbCreateClientDataPadded(&unique, &label, 77, 1, 2, 1, 2, 6, logicals, integers, reals, "ab    cdefgh"), 0);

  // The edge of shell 2 from node 6 to node 3, and none across its diagonal.
  int edge[2] = {0, 0};
  ASSERT_EQ(DbFGetEdgeNodesBetween(6, 3, 2, edge), 0);
  EXPECT_EQ(edge[0], 6);
  EXPECT_EQ(edge[1], 3);
  EXPECT_EQ(DbFGetEdgeNodesBetween(2, 6, 2, edge), DB_STS_NO_EDGE_BETWEEN);

  // A marker on nodes 1 and 6.
  const int types[2] = {123, 123}, entityIds[2] = {1, 6}, vectors[2] = {1, 1}, anchors[2] = {0, 0}, faTypes[2] = {0, 0},
            subs[2] = {0, 0};
  const float locations[6] = {0, 0, 0, 0.2f, 0.1f, 0}, normals[6] = {0, 0, 1, 0, 0, 1};
  int marker = 0;
  ASSERT_EQ(
      DbMarkerCreate("nodes", 0, 0, 2, types, entityIds, locations, normals, vectors, anchors, faTypes, subs, &marker),
      0);

  // A discrete field on nodes 7 and 8; deleting node 8 drops its row.
  int field = 0;
  const int fieldNodes[2] = {7, 8};
  const float fieldValues[2] = {1.5f, 2.5f};
  ASSERT_EQ(DbFCreateFieldDFemStatic(&field, "temp", 0, 0, DB_FIELD_ENTITY_NODE, 2, nullptr, fieldNodes, nullptr,
                                     nullptr, nullptr, nullptr, fieldValues),
            0);
  ASSERT_EQ(accessFieldRows(field), 2);
  const int one = 1, eight = 8;
  ASSERT_EQ(DB_DELETE_NODES(&one, &eight), 0);
  EXPECT_EQ(accessFieldRows(field), 1);

  // Node 7 merges onto node 6: the force and the field row go with it.
  const int removed = 7, retained = 6;
  ASSERT_EQ(DB_EQUIV_NODES(&one, &removed, &retained), 0);
  EXPECT_EQ(lbcNodes()[force], (std::vector<int>{6}));
  int rows = 0;
  ASSERT_EQ(DbCountFieldDFemByEnt(field, 6, &rows), 0);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(accessFieldRows(field), 1);
  DbCloseDatabase();

  // What the session kept.
  ASSERT_EQ(open(db), 0);
  EXPECT_EQ(DbGetDataRegister(&read), DB_STS_DATA_REGISTER_NOT_FOUND);
  DbDataRegisterRecord other{5, 1, 1, 0, 0};
  ASSERT_EQ(DbGetDataRegister(&other), 0);
  EXPECT_EQ(other.pageId, 7);
  EXPECT_EQ(other.pageOffset, 8);
  int gotLogical = 0, gotIntegers[2] = {};
  float gotReal = 0;
  char padded[13] = {};
  ASSERT_EQ(DbGetAllClientDataPadded(unique, 1, 2, 1, 2, 6, &gotLogical, gotIntegers, &gotReal, padded), 0);
  EXPECT_EQ(gotLogical, 1);
  EXPECT_EQ(gotIntegers[0], -3);
  EXPECT_EQ(gotIntegers[1], 9);
  EXPECT_EQ(gotReal, 2.5f);
  EXPECT_STREQ(padded, "ab    cdefgh");
  char markerName[64] = "";
  char* name = markerName;
  short gotTypes[2] = {}, gotSubs[2] = {}, gotFa[2] = {};
  int gotIds[2] = {}, frames[2] = {};
  float gotLocations[6], gotNormals[6];
  char gotVectors[2] = {}, gotAnchors[2] = {};
  ASSERT_EQ(DbGetMarkerEntityArrays(marker, &name, gotTypes, gotIds, gotSubs, gotLocations, gotNormals, gotVectors,
                                    gotFa, gotAnchors, frames),
            0);
  EXPECT_STREQ(markerName, "nodes");
  std::vector<int> markedNodes = {gotIds[0], gotIds[1]};
  std::sort(markedNodes.begin(), markedNodes.end());
  EXPECT_EQ(markedNodes, (std::vector<int>{1, 6}));
  EXPECT_EQ(gotTypes[0], 123);
  EXPECT_EQ(lbcNodes()[force], (std::vector<int>{6}));
  float xyz[3];
  EXPECT_NE(DbFGetNode(7, xyz), 0);
  EXPECT_NE(DbFGetNode(8, xyz), 0);
  DbCloseDatabase();

  // The forward run writes the force on node 6 and neither removed node.
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "acc_acc"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::vector<E2ECard> out = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
  std::map<int, int> idOfNumber;
  for (const E2ECard& c : out)
    if (c.keyword == "GNODE") idOfNumber[int(c.values[1])] = int(c.values[0]);
  EXPECT_EQ(idOfNumber.size(), 6u);
  std::vector<std::vector<double>> forces;
  for (const E2ECard& c : out)
    if (c.keyword == "BNLOAD")
      forces.push_back({double(idOfNumber[int(c.values[4])]), c.values[6], c.values[7], c.values[8]});
  EXPECT_EQ(forces, (std::vector<std::vector<double>>{{6, 10, 20, 30}})) << fwd.out;
}
#endif
