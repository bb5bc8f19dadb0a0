// A forward run evaluates a function field through the interpreter: a shell
// thickness given by a field of X gets one GELTH card per element.
#include <gtest/gtest.h>

#include <cstring>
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
namespace {

class E2EFields : public dbtest::SessionTest {};

TEST_F(E2EFields, ShellThicknessOfAFunctionFieldIsEvaluatedPerElement) {
  const std::string dir = e2eTmp() + "/e2e_fields";
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_fields/fields.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/model.fem";
  {
    std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/loads_model.fem", std::ios::binary);
    std::ofstream(deck, std::ios::binary) << in.rdbuf();
  }
  RunResult reverse = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(reverse.status, 0) << reverse.out;

  // The shells' thickness becomes a field of X, evaluated at each element.
  ASSERT_EQ(open(db), 0);
  const char* text = "0.01+0.001*'X";
  int field = 0;
  ASSERT_EQ(DbFCreateField(&field, "ThicknessByX", DB_FIELD_SPATIAL, 0, -1, -1, 1, 0, 0, DB_FIELD_DEFN_FUNCTION, 1, 1,
                           0, 0, static_cast<int>(std::strlen(text)), 0, 0, text, "", "", 0, 0, 0, 0, nullptr, nullptr,
                           nullptr, nullptr),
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
  RunResult forward = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "fields_model"});
  ASSERT_EQ(forward.status, 0) << forward.out;
  const std::vector<E2ECard> cards = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));

  // Element number -> geometry numbers of its GELREF1 card; geometry number -> thickness.
  std::map<int, int> elementOf;  // FEM element number -> element id
  std::map<int, int> geometryOf;
  std::map<int, double> thickness;
  for (const E2ECard& c : cards) {
    if (c.keyword == "GELMNT1") elementOf[int(c.values[1])] = int(c.values[0]);
    if (c.keyword == "GELREF1" && c.values.size() >= 9) geometryOf[int(c.values[0])] = int(c.values[8]);
    if (c.keyword == "GELTH" && c.values.size() >= 2) thickness[int(c.values[0])] = c.values[1];
  }
  // Element 21 (a quadrilateral) has its centre at X = 1.5, element 22 (a
  // triangle) at X = 7/3.
  std::map<int, double> expected{{21, 0.01 + 0.001 * 1.5}, {22, 0.01 + 0.001 * 7.0 / 3.0}};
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

}  // namespace
#endif
