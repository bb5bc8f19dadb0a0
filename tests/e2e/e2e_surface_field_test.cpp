// A forward run evaluates fields over surfaces: a function of a half
// cylinder's first parameter at the foot points of the shells' centres on the
// cylinder, and a field over a surface mesh at the foot points of nodes that
// lie off it; the written GELTH values are those worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/pp/propvalue.h"
#include "db/fem/group/dbgroupid.h"
#include "db/util/dbsession.h"
#include "geom/eval/geosurface.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace e2esurffield {

class E2ESurfaceField : public dbtest::SessionTest {};

int32_t realWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A cylinder of radius 2 about the z axis over a half turn (u = angle / pi)
// and a height of 4 (v = z / 4).
std::vector<int32_t> halfCylinder() {
  std::vector<int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_CYLINDER;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = realWord(1.0f);
  b[19] = realWord(static_cast<float>(std::acos(-1.0))), b[21] = realWord(4.0f);
  b[26] = realWord(-1.0f);
  b.push_back(realWord(2.0f));
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

TEST_F(E2ESurfaceField, ShellThicknessFromAFieldOverACylindersParameters) {
  const std::string dir = e2eTmp() + "/e2e_surface_field";
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_surface_field/surface_field.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/model.fem";
  {
    std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/loads_model.fem", std::ios::binary);
    std::ofstream(deck, std::ios::binary) << in.rdbuf();
  }
  RunResult reverse = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(reverse.status, 0) << reverse.out;

  ASSERT_EQ(open(db), 0);
  const int surface = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, halfCylinder());
  ASSERT_NE(surface, 0);
  // Thickness 0.01 + 0.002 u, u the first parameter (variable C1, code 7)
  // of the cylinder.
  const char* text = "0.01+0.002*'C1";
  int field = 0;
  ASSERT_EQ(DbFCreateField(&field, "ThicknessOverCylinder", DB_FIELD_SPATIAL, 0, 3, surface, 1, 1, 0,
                           DB_FIELD_DEFN_FUNCTION, 1, 7, 0, 0, static_cast<int>(std::strlen(text)), 0, 0, text, "", "",
                           0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  std::vector<int> regions;
  ASSERT_EQ(DbMemInitAllPropValues(), 0);
  while (const DbPhysPropValueRecord* v = DbMemNextPropValue())
    if (v->physPropId == 1080) regions.push_back(v->regionId);
  ASSERT_EQ(regions.size(), 1u) << "one shell property set";
  ASSERT_EQ(DbDeletePhysPropValue(regions[0], 1080), 0);
  const float none[3] = {0.0f, 0.0f, 0.0f};
  ASSERT_EQ(DbCreatePhysPropValue(regions[0], 1080, 0, -1, 0, none, "", 0, 0, field), 0);
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  // The reverse run named its job after the database and the deck.
  RunResult forward = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "surface_field_model"});
  ASSERT_EQ(forward.status, 0) << forward.out;
  const std::vector<E2ECard> cards = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));

  std::map<int, int> elementOf;
  std::map<int, int> geometryOf;
  std::map<int, double> thickness;
  for (const E2ECard& c : cards) {
    if (c.keyword == "GELMNT1") elementOf[int(c.values[1])] = int(c.values[0]);
    if (c.keyword == "GELREF1" && c.values.size() >= 9) geometryOf[int(c.values[0])] = int(c.values[8]);
    if (c.keyword == "GELTH" && c.values.size() >= 2) thickness[int(c.values[0])] = c.values[1];
  }
  // The quadrilateral 21 has its centre at (1.5, 0.5, 0), the triangle 22 at
  // (7/3, 0.5, 0); their foot points on the cylinder lie at the angles of
  // those centres, u = angle / pi.
  const double pi = std::acos(-1.0);
  std::map<int, double> expected{{21, 0.01 + 0.002 * std::atan2(0.5, 1.5) / pi},
                                 {22, 0.01 + 0.002 * std::atan2(0.5, 7.0 / 3.0) / pi}};
  int found = 0;
  for (const auto& [number, id] : elementOf) {
    if (!expected.count(id)) continue;
    ++found;
    ASSERT_TRUE(geometryOf.count(number)) << id;
    const int geometry = geometryOf[number];
    ASSERT_TRUE(thickness.count(geometry)) << "GELTH " << geometry << " of element " << id;
    EXPECT_NEAR(thickness[geometry], expected[id], 1e-6) << id;
  }
  EXPECT_EQ(found, 2);
}

// A field over a surface mesh reaches the shells above it: the surface is two plane
// quadrilaterals at z = 0 whose nodes hold 1 + 2x + 3y (which their shape functions reproduce),
// and the thickness of a quadrilateral at z = 0.5 is that field, per node. Each of its nodes lies
// off the surface, so the evaluation searches each node's foot point on the surface's elements;
// the foot point of (x, y, 0.5) is (x, y, 0), and the written thickness is 1 + 2x + 3y there.
TEST_F(E2ESurfaceField, NodesOffASurfaceMeshTakeTheFieldAtTheirFootPoints) {
  const std::string dir = e2eTmp() + "/e2e_surface_mesh_field";
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_surface_mesh_field/surface_mesh_field.db");
  ASSERT_FALSE(db.empty());
  const double surface[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  const double above[4][2] = {{0.25, 0.25}, {1.75, 0.3}, {1.6, 0.8}, {0.3, 0.7}};
  std::string deck = e2eCard("IDENT", {1, 1, 1});
  for (int i = 0; i < 6; ++i) deck += e2eCard("GCOORD", {double(i + 1), surface[i][0], surface[i][1], 0});
  for (int i = 0; i < 4; ++i) deck += e2eCard("GCOORD", {double(i + 7), above[i][0], above[i][1], 0.5});
  deck += e2eCard("GELMNT1", {1001, 1, 24, 0, 1, 2, 5, 4});
  deck += e2eCard("GELMNT1", {1002, 2, 24, 0, 2, 3, 6, 5});
  deck += e2eCard("GELMNT1", {1003, 3, 24, 0, 7, 8, 9, 10});
  deck += e2eCard("GELREF1", {1, 3, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0});
  deck += e2eCard("GELREF1", {2, 3, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0});
  deck += e2eCard("GELREF1", {3, 4, 0, 0, 0, 0, 0, 0, 13, 0, 0, 0});
  deck += e2eCard("GELTH", {12, 0.01, 5});
  deck += e2eCard("GELTH", {13, 0.02, 5});
  deck += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
  deck += e2eCard("MISOSEL", {4, 7.0e10, 0.33, 2700, 0, 0, 2.3e-5});
  deck += e2eCard("TDSETNAM", {4, 1, 104, 0}) + "        SURF\n";
  deck += e2eCard("GSETMEMB", {7, 1, 1, 2, 0, 1, 2});
  deck += e2eCard("IEND", {0, 0, 0, 0});
  std::ofstream(dir + "/model.fem", std::ios::binary) << deck;
  RunResult reverse = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", dir + "/model.fem"});
  ASSERT_EQ(reverse.status, 0) << reverse.out;

  ASSERT_EQ(open(db), 0);
  int group = 0;
  ASSERT_EQ(DbFGetGroupId("SURF_1", &group), 0);
  const int nodes[6] = {6, 1, 5, 2, 4, 3};  // out of order
  double values[6];
  for (int k = 0; k < 6; ++k) values[k] = 1 + 2 * surface[nodes[k] - 1][0] + 3 * surface[nodes[k] - 1][1];
  ASSERT_EQ(DbFCreateFieldDFemNode("SurfaceNodeValues", 6, nodes, values), 0);
  int nodal = 0;
  ASSERT_EQ(DbFGetFieldId("SurfaceNodeValues", &nodal), 0);
  int field = 0;
  ASSERT_EQ(DbFCreateField(&field, "OverTheSurfaceMesh", DB_FIELD_SPATIAL, 0, -1, -1, 1, 0, -1, DB_FIELD_DEFN_FEM, 3, 1,
                           2, 3, group, nodal, 0, "", "", "", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  // The upper quadrilateral's set is the one of thickness 0.02.
  std::vector<int> regions;
  ASSERT_EQ(DbMemInitAllPropValues(), 0);
  while (const DbPhysPropValueRecord* v = DbMemNextPropValue())
    if (v->physPropId == 1080 && std::fabs(v->realValues[0] - 0.02f) < 1e-6f) regions.push_back(v->regionId);
  ASSERT_EQ(regions.size(), 1u);
  ASSERT_EQ(DbDeletePhysPropValue(regions[0], 1080), 0);
  const float none[3] = {0.0f, 0.0f, 0.0f};
  ASSERT_EQ(DbCreatePhysPropValue(regions[0], 1080, 0, -7, 0, none, "", 0, 0, field), 0);
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  RunResult forward = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "surface_mesh_field_model"}, {}, dir);
  ASSERT_EQ(forward.status, 0) << forward.out;
  const std::vector<E2ECard> cards = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
  std::map<int, int> elementOf;
  std::map<int, std::vector<int>> geometryOf;
  std::map<int, double> thickness;
  for (const E2ECard& c : cards) {
    if (c.keyword == "GELMNT1") elementOf[int(c.values[1])] = int(c.values[0]);
    if (c.keyword == "GELREF1" && c.values.size() >= 16 && c.values[8] == -1)
      for (size_t k = 12; k < 16; ++k) geometryOf[int(c.values[0])].push_back(int(c.values[k]));
    if (c.keyword == "GELTH" && c.values.size() >= 2) thickness[int(c.values[0])] = c.values[1];
  }
  ASSERT_EQ(geometryOf.size(), 1u) << "one element with a thickness per node";
  const auto& [number, geometries] = *geometryOf.begin();
  EXPECT_EQ(elementOf[number], 1003);
  ASSERT_EQ(geometries.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(thickness.count(geometries[size_t(k)])) << k;
    EXPECT_NEAR(thickness[geometries[size_t(k)]], 1 + 2 * above[k][0] + 3 * above[k][1], 2e-5) << "node " << k + 7;
  }
}

}  // namespace e2esurffield
#endif
