// The load section of a forward run: a model read from a deck, loads and
// their evaluated FE data put into the database through the access functions,
// and the FEM file compared with the expected one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dbparamset.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

constexpr int kLoadsNode = 123, kLoadsElement = 124, kLoadsFace = 153, kLoadsEdge = 154;

struct LoadsEntity {
  int kind, id, sub;
};

class E2ELoads : public dbtest::SessionTest {
 protected:
  // An LBC of the type with constant input values (variable id, vector) and
  // one evaluated FE region per entity; its id. With a field, variable 1 is
  // field-valued and each region holds its evaluated value.
  static int loadsLbc(const char* name, int type, int category, int dim, int frame, float scale,
                      const std::map<int, std::vector<float>>& inputs, const std::vector<LoadsEntity>& entities,
                      int field = 0, const std::vector<float>& evaluated = {}) {
    const int dims[3] = {dim, 0, 0};
    int id = 0;
    EXPECT_EQ(DbCreateLbcNew(name, category, type, dims, 0, frame, scale, nullptr, 0, 0, 0, 0, &id), 0) << name;
    const int none[3] = {0, 0, 0}, region[3] = {1, 0, 0};
    for (const auto& [variable, values] : inputs) {
      const float reals[3] = {values[0], values.size() > 1 ? values[1] : 0.0f, values.size() > 2 ? values[2] : 0.0f};
      EXPECT_EQ(
          DbCreateLbcInputData(id, variable, 3, values.size() > 1 ? 1 : 0, 0, 0, 0, "", reals, none, none, region, 0),
          0)
          << name << " " << variable;
    }
    if (field != 0) {
      const float zero[3] = {0.0f, 0.0f, 0.0f};
      const int fields[3] = {field, 0, 0};
      EXPECT_EQ(DbCreateLbcInputData(id, 1, 7, 0, 0, 1, 0, "", zero, fields, none, region, 0), 0) << name;
    }
    if (!entities.empty()) {
      std::vector<int> kinds, ids, subs;
      for (const LoadsEntity& e : entities) {
        kinds.push_back(e.kind);
        ids.push_back(e.id);
        subs.push_back(e.sub);
      }
      EXPECT_EQ(
          DbCreateBulkLbcAppRegion_new(id, 1, static_cast<int>(entities.size()), kinds.data(), ids.data(), subs.data()),
          0)
          << name;
    }
    for (size_t i = 0; i < entities.size(); ++i) {
      const LoadsEntity& e = entities[i];
      KdbRef<LbcFemRegion> fem;
      EXPECT_EQ(DbCreateLbcFemRegionForEntity(id, e.kind, e.id, e.sub, fem), 0) << name;
      EXPECT_EQ(DbLbcFemRegionSetAttributes(fem, id, 1, 1, 0, 1, 1, 1), 0) << name;
      if (i < evaluated.size()) {
        const float value[3] = {evaluated[i], 0.0f, 0.0f};
        const int noDynamic[3] = {0, 0, 0};
        EXPECT_EQ(DbCreateLbcFemDataRow(id, fem->id(), 1, 3, 0, 0, 0, value, noDynamic), 0) << name;
      }
    }
    EXPECT_EQ(DbLbcSetEvaluated(id, 1), 0) << name;
    return id;
  }

  static void loadsCase(const char* name, float scale, const std::vector<int>& lbcs, const std::vector<float>& scales) {
    const std::vector<int> priorities(lbcs.size(), 0);
    int id = 0;
    ASSERT_EQ(DbCreateLoadCase2(name, scale, 0, name, static_cast<int>(lbcs.size()), lbcs.data(), scales.data(),
                                priorities.data(), "", 0.0f, &id),
              0)
        << name;
  }

  static void loadsParam(int set, const char* name, int type, const char* text, int integer) {
    ASSERT_EQ(DbCreateParamSetEntryF(set, name, type, 0.0, text, integer), 0) << name;
  }

  // Reads the model deck into a new database in its own directory, then adds
  // the loads and the job's load combinations, or without combinations puts
  // the loads of Surface into the active load case; the database's path.
  std::string loadsDatabase(const std::string& name, bool combinations) {
    const std::string dir = e2eTmp() + "/" + name;
    mkdir(dir.c_str(), 0755);
    const std::string db = e2eNewDatabase(name + "/loads.db");
    if (db.empty()) return db;
    const std::string deck = dir + "/model.fem";
    {
      std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/loads_model.fem", std::ios::binary);
      std::ofstream(deck, std::ios::binary) << in.rdbuf();
    }
    RunResult reverse = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
    EXPECT_EQ(reverse.status, 0) << reverse.out;
    if (reverse.status != 0 || open(db) != 0) return std::string();

    // Surface: pressure on two faces of the hexahedron and on both shells (top
    // and bottom), element temperatures on a shell and at two nodes. Body: a
    // rigid-body motion, nodal accelerations (two on node 109, which merge),
    // a uniform temperature of the hexahedron and a line force on a shell edge.
    const int pressFace =
        loadsLbc("PressFace", 8, 2, 3, -1, 2.0f, {{1, {500.0f}}}, {{kLoadsFace, 11, 2}, {kLoadsFace, 11, 5}});
    const int pressShell = loadsLbc("PressShell", 8, 2, 2, -1, 1.0f, {{1, {100.0f}}, {2, {40.0f}}},
                                    {{kLoadsElement, 21, 0}, {kLoadsElement, 22, 0}});
    // A pressure given by an element field, with the values its evaluation stored per element.
    int field = 0;
    {
      const int elements[2] = {21, 22}, zero[2] = {0, 0};
      const float values[2] = {300.0f, 400.0f};
      EXPECT_EQ(DbFCreateFieldDFemElem(&field, "ShellPressure", 0, 0, DB_FIELD_ENTITY_ELEMENT, 2, elements, zero, zero,
                                       zero, values),
                0);
    }
    const int pressField = loadsLbc("PressField", 8, 2, 2, -1, 1.0f, {},
                                    {{kLoadsElement, 21, 0}, {kLoadsElement, 22, 0}}, field, {300.0f, 400.0f});
    const int tempShell =
        loadsLbc("TempShell", 9, 2, 2, -1, 1.0f, {{1, {20.0f}}, {2, {10.0f}}}, {{kLoadsElement, 21, 0}});
    const int tempNode =
        loadsLbc("TempNode", 9, 1, 0, -1, 1.0f, {{1, {50.0f}}}, {{kLoadsNode, 107, 0}, {kLoadsNode, 111, 0}});
    const int inertia = loadsLbc("Inertia", 10, 2, 0, 0, 1.0f,
                                 {{1, {0.0f, 0.0f, -9.81f}}, {2, {0.0f, 0.0f, 3.0f}}, {3, {0.5f, 0.0f, 0.0f}}}, {});
    const int nodeAcc = loadsLbc("NodeAcc", 10001, 1, 0, 0, 1.0f,
                                 {{1, {1.0f, 0.0f, 0.0f}}, {2, {0.0f, 0.0f, 2.0f}}, {3, {0.0f, 0.0f, 1.0f}}},
                                 {{kLoadsNode, 101, 0}, {kLoadsNode, 109, 0}, {kLoadsNode, 111, 0}});
    const int nodeAcc2 = loadsLbc("NodeAcc2", 10001, 1, 0, 0, 1.0f, {{1, {0.0f, 0.0f, -1.0f}}}, {{kLoadsNode, 109, 0}});
    const int tempSolid = loadsLbc("TempSolid", 9, 2, 3, -1, 1.0f, {{1, {30.0f}}}, {{kLoadsElement, 11, 0}});
    // A force and a moment along the first edge of the quadrilateral shell.
    const int edgeForce = loadsLbc("EdgeForce", 1046, 2, 2, -1, 1.0f,
                                   {{1, {0.0f, 10.0f, 0.0f}}, {2, {0.0f, 0.0f, 4.0f}}}, {{kLoadsEdge, 21, 1}});
    const std::vector<int> surface{pressFace, pressShell, pressField, tempShell, tempNode};
    const std::vector<float> surfaceScales{1.0f, 0.5f, 1.0f, 1.0f, 1.0f};
    loadsCase("Surface", 1.0f, surface, surfaceScales);
    loadsCase("Body", 1.0f, {inertia, nodeAcc, nodeAcc2, tempSolid, edgeForce}, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    if (!combinations) {
      char active[256] = "";
      int id = 0;
      EXPECT_EQ(DbFGetActiveLoadCase(active), 0);
      EXPECT_EQ(DbGetLoadCaseId(active, &id), 0);
      const std::vector<int> priorities(surface.size(), 0);
      EXPECT_EQ(DbModifyLoadCase2(id, active, 1.0f, 0, "Default load case", static_cast<int>(surface.size()),
                                  surface.data(), surfaceScales.data(), priorities.data(), "", 0.0f),
                0);
      EXPECT_EQ(DbCommit(), 0);
      EXPECT_EQ(DbCloseDatabase(), 0);
      return db;
    }

    int job = 0;
    EXPECT_EQ(DbGetIdGivenJobNameCode(32, kJob, &job), 0);
    char jobName[256] = "", description[1024] = "";
    int set = 0, status = 0;
    EXPECT_EQ(DbGetJobInfo(32, job, jobName, description, &set, &status), 0);
    loadsParam(set, "NUM_LOAD_COMBINATIONS", 1, "", 2);
    loadsParam(set, "LOAD_COMBINATION_1", 4, "SurfaceComb", 0);
    loadsParam(set, "LOAD_COMBINATION_2", 4, "BodyComb", 0);
    loadsParam(set, "NUM_LOAD_FACTORS_1", 1, "", 1);
    loadsParam(set, "LOAD_FACTOR_1_1", 4, "1.0 Surface", 0);
    loadsParam(set, "NUM_LOAD_FACTORS_2", 1, "", 2);
    loadsParam(set, "LOAD_FACTOR_2_1", 4, "1.5 Body", 0);
    loadsParam(set, "LOAD_FACTOR_2_2", 4, "0.5 Surface", 0);
    EXPECT_EQ(DbCommit(), 0);
    EXPECT_EQ(DbCloseDatabase(), 0);
    return db;
  }

  static constexpr const char* kJob = "loads_model";
};

// The file without the DATE card, whose lines hold the date, the host and the user.
std::string loadsWithoutDate(const std::string& text) {
  std::string out;
  for (const std::string& line : e2eLinesWithoutDate(text)) out += line;
  return out;
}

// The whole text of each load card of load case number 1, in file order.
std::vector<std::string> loadsCasesOne(const std::string& text) {
  std::vector<std::string> out;
  bool keep = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    eol = eol == std::string::npos ? text.size() : eol + 1;
    const std::string line = text.substr(at, eol - at);
    at = eol;
    if (!line.empty() && line[0] != ' ') {
      const std::vector<double> values = e2eNumbers(line);
      keep = line[0] == 'B' && !values.empty() && values[0] == 1;
      if (keep) out.push_back(std::string());
    }
    if (keep) out.back() += line;
  }
  return out;
}

// Combination 1 is the load case Surface; combination 2 is 1.5 x Body + 0.5 x Surface.
TEST_F(E2ELoads, FemFileHoldsTheLoadCardsOfBothCombinations) {
  const std::string db = loadsDatabase("e2e_loads", true);
  ASSERT_FALSE(db.empty());
  RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", kJob},
                       {"ACCOUNT=loads", "COMPUTER=host", "INSTALLATION=site", "USER=tester"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string fem = e2eTmp() + "/e2e_loads/Reader_JobT1.FEM";
  const std::string text = e2eSlurp(fem);
  ASSERT_FALSE(text.empty()) << r.out;
  const std::string expected = e2eSlurp(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/expected/loads.FEM");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(loadsWithoutDate(text), loadsWithoutDate(expected));
  EXPECT_EQ(e2eSlurp(fem + ".err").find("Failed to find"), std::string::npos);

  // Load cards name nodes and elements by the numbers of GNODE and GELMNT1 / GELREF1.
  const std::vector<E2ECard> cards = e2eCards(text);
  std::map<int, int> nodeIdOf, elementIdOf;
  std::map<int, std::vector<int>> nodesOf;  // element number -> node numbers in file order
  std::set<int> referenced;
  for (const E2ECard& c : cards) {
    if (c.keyword == "GNODE") nodeIdOf[int(c.values[1])] = int(c.values[0]);
    if (c.keyword == "GELMNT1") {
      elementIdOf[int(c.values[1])] = int(c.values[0]);
      for (size_t i = 4; i < c.values.size(); ++i)
        if (c.values[i] != 0) nodesOf[int(c.values[1])].push_back(int(c.values[i]));
    }
    if (c.keyword == "GELREF1") referenced.insert(int(c.values[0]));
  }
  std::map<std::string, std::set<std::pair<int, int>>> loaded;  // keyword -> (llc, node or element id)
  for (const E2ECard& c : cards) {
    if (c.keyword == "BEUSLO" || c.keyword == "BEISTE" || c.keyword == "BELLO2") {
      ASSERT_GE(c.values.size(), 5u) << c.keyword;
      const int number = int(c.values[4]);
      ASSERT_TRUE(elementIdOf.count(number)) << c.keyword << " " << number;
      EXPECT_TRUE(referenced.count(number)) << c.keyword << " " << number;
      loaded[c.keyword].insert({int(c.values[0]), elementIdOf[number]});
    } else if (c.keyword == "BNACCLO") {
      ASSERT_GE(c.values.size(), 5u);
      const int number = int(c.values[4]);
      ASSERT_TRUE(nodeIdOf.count(number)) << number;
      loaded[c.keyword].insert({int(c.values[0]), nodeIdOf[number]});
    } else if (c.keyword == "BRIGAC" || c.keyword == "BRIGVE") {
      loaded[c.keyword].insert({int(c.values[0]), 0});
    }
  }
  using Keys = std::set<std::pair<int, int>>;
  const Keys surface{{1, 11}, {1, 21}, {1, 22}, {2, 11}, {2, 21}, {2, 22}};
  EXPECT_EQ(loaded["BEUSLO"], surface);
  EXPECT_EQ(loaded["BEISTE"], surface);
  EXPECT_EQ(loaded["BNACCLO"], (Keys{{2, 101}, {2, 109}, {2, 111}}));
  EXPECT_EQ(loaded["BELLO2"], (Keys{{2, 21}}));
  EXPECT_EQ(loaded["BRIGAC"], (Keys{{2, 0}}));
  EXPECT_EQ(loaded["BRIGVE"], (Keys{{2, 0}}));

  // The nodal temperature 50 of load case 1 stands at the place of nodes 107 and 111
  // in the node lists of their elements.
  std::set<int> heated;
  for (const E2ECard& c : cards) {
    if (c.keyword != "BEISTE" || c.values[0] != 1 || c.values[1] != 1) continue;
    const int number = int(c.values[4]);
    const std::vector<int>& nodes = nodesOf[number];
    ASSERT_EQ(c.values[5], double(nodes.size())) << number;
    for (size_t k = 0; k < nodes.size() && 7 + k < c.values.size(); ++k)
      if (c.values[7 + k] == 50) heated.insert(nodeIdOf[nodes[k]]);
  }
  EXPECT_EQ(heated, (std::set<int>{107, 111}));
  EXPECT_NE(e2eSlurp(fem + ".mlg").find(" ... found        2 load combinations...\n"), std::string::npos);
}

// Without combinations the active load case is written as load case 1: the
// same cards as combination 1, whose only factor is 1.0 x Surface.
TEST_F(E2ELoads, WithoutCombinationsTheActiveLoadCaseIsLoadCaseOne) {
  const std::string db = loadsDatabase("e2e_loads_default", false);
  ASSERT_FALSE(db.empty());
  RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", kJob}, {"ACCOUNT=loads"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string fem = e2eTmp() + "/e2e_loads_default/Reader_JobT1.FEM";
  const std::string text = e2eSlurp(fem);
  const std::vector<std::string> cards = loadsCasesOne(text);
  EXPECT_EQ(cards.size(), 11u);
  EXPECT_EQ(cards, loadsCasesOne(e2eSlurp(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/expected/loads.FEM")));
  EXPECT_EQ(text.find("TDLOAD"), std::string::npos);
  EXPECT_NE(text.find("        CASE LLC            1  = Default\n"), std::string::npos);
  const std::string log = e2eSlurp(fem + ".mlg");
  for (const char* line : {" ... found no load combinations - using default loadcase only.\n",
                           " ... default loadcase contains        5 LBCs.\n", " ... lbc PressFace is type        8\n",
                           " ... lbc TempNode is type        9\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

}  // namespace
#endif
