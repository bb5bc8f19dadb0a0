// A forward run writes a shell thickness given by a discrete field: a field
// over nodes gives each shell the mean of its nodes' values, or one GELTH per
// node when the property word asks for nodal values; a field over elements
// gives each shell its own value. A field the run cannot evaluate for a shell
// stops the run with a message instead of a thickness of 0.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/pp/propvalue.h"
#include "db/util/dbsession.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace e2efieldthickness {

class E2EFieldThickness : public dbtest::SessionTest {
 protected:
  // The loads model (a hexahedron, the quadrilateral 21 on nodes 2, 9, 10, 3
  // and the triangle 22 on nodes 9, 11, 10) read into a new database.
  std::string reverse(const std::string& name) {
    dir_ = e2eTmp() + "/e2e_field_thickness_" + name;
    mkdir(dir_.c_str(), 0755);
    const std::string db = e2eNewDatabase("e2e_field_thickness_" + name + "/model.db");
    if (db.empty()) return db;
    const std::string deck = dir_ + "/model.fem";
    {
      std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/loads_model.fem", std::ios::binary);
      std::ofstream(deck, std::ios::binary) << in.rdbuf();
    }
    RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
    EXPECT_EQ(r.status, 0) << r.out;
    return r.status == 0 ? db : std::string();
  }

  // Points the shells' thickness word at the field; data type -1 asks for a
  // value per element, -7 for values per node.
  void thicknessFromField(int field, int dataType) {
    std::vector<int> regions;
    ASSERT_EQ(DbMemInitAllPropValues(), 0);
    while (const DbPhysPropValueRecord* v = DbMemNextPropValue())
      if (v->physPropId == 1080) regions.push_back(v->regionId);
    ASSERT_EQ(regions.size(), 1u) << "one shell property set";
    ASSERT_EQ(DbDeletePhysPropValue(regions[0], 1080), 0);
    const float none[3] = {0.0f, 0.0f, 0.0f};
    ASSERT_EQ(DbCreatePhysPropValue(regions[0], 1080, 0, dataType, 0, none, "", 0, 0, field), 0);
  }

  RunResult forward() { return e2eRun({KRV7ZEP_EXE, "-d", dir_ + "/model.db", "-j", "model_model"}); }

  // Element id -> the thickness values of its GELTH cards, in the order of its
  // GELREF1 geometry numbers.
  std::map<int, std::vector<double>> thicknesses() {
    const std::vector<E2ECard> cards = e2eCards(e2eSlurp(dir_ + "/Reader_JobT1.FEM"));
    std::map<int, int> elementOf;
    std::map<int, std::vector<int>> geometryOf;
    std::map<int, double> gelth;
    for (const E2ECard& c : cards) {
      if (c.keyword == "GELMNT1") elementOf[int(c.values[1])] = int(c.values[0]);
      if (c.keyword == "GELREF1" && c.values.size() >= 9) {
        std::vector<int>& g = geometryOf[int(c.values[0])];
        if (c.values[8] > 0) g.push_back(int(c.values[8]));
        for (size_t i = 12; c.values[8] == -1 && i < c.values.size(); ++i) g.push_back(int(c.values[i]));
      }
      if (c.keyword == "GELTH" && c.values.size() >= 2) gelth[int(c.values[0])] = c.values[1];
    }
    std::map<int, std::vector<double>> out;
    for (const auto& [number, id] : elementOf)
      for (int g : geometryOf[number]) out[id].push_back(gelth.count(g) ? gelth[g] : -1.0);
    return out;
  }

  std::string dir_;
};

// Node values 0.01 + 0.001 x node id, given out of id order.
const std::vector<int> nodeIds{110, 102, 111, 103, 109, 101, 104, 105, 106, 107, 108};
double nodeThickness(int id) { return 0.01 + 0.001 * id; }

TEST_F(E2EFieldThickness, NodeFieldGivesEachShellTheMeanOfItsNodes) {
  const std::string db = reverse("node_mean");
  ASSERT_FALSE(db.empty());
  ASSERT_EQ(open(db), 0);
  std::vector<double> values;
  for (int id : nodeIds) values.push_back(nodeThickness(id));
  ASSERT_EQ(DbFCreateFieldDFemNode("ThicknessAtNodes", static_cast<int>(nodeIds.size()), nodeIds.data(), values.data()),
            0);
  int field = 0;
  ASSERT_EQ(DbFGetFieldId("ThicknessAtNodes", &field), 0);
  thicknessFromField(field, -1);
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  RunResult r = forward();
  ASSERT_EQ(r.status, 0) << r.out;
  std::map<int, std::vector<double>> t = thicknesses();
  ASSERT_EQ(t[21].size(), 1u);
  ASSERT_EQ(t[22].size(), 1u);
  EXPECT_NEAR(t[21][0], 0.01 + 0.001 * (102 + 109 + 110 + 103) / 4.0, 1e-7);
  EXPECT_NEAR(t[22][0], 0.01 + 0.001 * (109 + 111 + 110) / 3.0, 1e-7);
}

TEST_F(E2EFieldThickness, NodeFieldGivesEachShellNodeItsOwnValue) {
  const std::string db = reverse("node_values");
  ASSERT_FALSE(db.empty());
  ASSERT_EQ(open(db), 0);
  std::vector<double> values;
  for (int id : nodeIds) values.push_back(nodeThickness(id));
  ASSERT_EQ(DbFCreateFieldDFemNode("ThicknessAtNodes", static_cast<int>(nodeIds.size()), nodeIds.data(), values.data()),
            0);
  int field = 0;
  ASSERT_EQ(DbFGetFieldId("ThicknessAtNodes", &field), 0);
  thicknessFromField(field, -7);
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  RunResult r = forward();
  ASSERT_EQ(r.status, 0) << r.out;
  std::map<int, std::vector<double>> t = thicknesses();
  ASSERT_EQ(t[21].size(), 4u);
  ASSERT_EQ(t[22].size(), 3u);
  const int quad[4] = {102, 109, 110, 103}, tri[3] = {109, 111, 110};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(t[21][i], nodeThickness(quad[i]), 1e-7) << i;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[22][i], nodeThickness(tri[i]), 1e-7) << i;
}

// An element field: 0.02 on the quadrilateral, 0.03 on the triangle, given in that order
// reversed; the hexahedron has no value and no thickness word.
TEST_F(E2EFieldThickness, ElementFieldGivesEachShellItsOwnValue) {
  const std::string db = reverse("element_values");
  ASSERT_FALSE(db.empty());
  ASSERT_EQ(open(db), 0);
  const int elements[2] = {22, 21}, none[2] = {0, 0};
  const float values[2] = {0.03f, 0.02f};
  int field = 0;
  ASSERT_EQ(DbFCreateFieldDFemElem(&field, "ThicknessOfElements", DB_FIELD_SPATIAL, 0, DB_FIELD_ENTITY_ELEMENT, 2,
                                   elements, none, none, none, values),
            0);
  thicknessFromField(field, -1);
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  RunResult r = forward();
  ASSERT_EQ(r.status, 0) << r.out;
  std::map<int, std::vector<double>> t = thicknesses();
  ASSERT_EQ(t[21].size(), 1u);
  ASSERT_EQ(t[22].size(), 1u);
  EXPECT_NEAR(t[21][0], 0.02, 1e-8);
  EXPECT_NEAR(t[22][0], 0.03, 1e-8);
}

// A field over a group's results that has no results to give: the run says which field it
// could not evaluate and ends with a failure, writing no thickness of 0.
TEST_F(E2EFieldThickness, FieldThatCannotBeEvaluatedStopsTheRunWithItsName) {
  const std::string db = reverse("unevaluable");
  ASSERT_FALSE(db.empty());
  ASSERT_EQ(open(db), 0);
  int field = 0;
  ASSERT_EQ(DbFCreateField(&field, "ThicknessFromResults", DB_FIELD_SPATIAL, 0, -1, -1, 1, 0, -1, DB_FIELD_DEFN_FEM, 3,
                           1, 2, 3, 1, 0, 0, "", "", "", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  thicknessFromField(field, -1);
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  RunResult r = forward();
  EXPECT_NE(r.status, 0) << r.out;
  const std::string said = r.out + e2eSlurp(dir_ + "/Reader_JobT1.FEM.err");
  EXPECT_NE(said.find("Unable to evaluate field : ThicknessFromResults"), std::string::npos) << said;
  for (const auto& [id, values] : thicknesses())
    for (double v : values) EXPECT_NE(v, 0.0) << "element " << id;
}

}  // namespace e2efieldthickness
#endif
