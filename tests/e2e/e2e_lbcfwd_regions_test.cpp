// Loads stored on application regions only reach the FEM file through the
// evaluation that the forward run makes: the same cards as loads stored
// with their FE data, and after a field change the new values.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fa/region/namedregion.h"
#include "db/util/dbsession.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/plate_deck.h"

#ifdef KDBINIT_EXE
namespace {

constexpr int kLbcfwdNode = 123, kLbcfwdElement = 124, kLbcfwdEdge = 154;

struct LbcfwdEntity {
  int kind, id, sub;
};

// One LBC of the model: constant inputs (variable -> values) or, with a
// field, variable 1 given by the field; its application region; and, when
// stored evaluated, the entities of its FE regions.
struct LbcfwdLoad {
  const char* name;
  int type, category, dim;
  std::map<int, std::vector<float>> inputs;
  std::vector<LbcfwdEntity> region;
  int field = 0;
  // A named region (a group of the region's entities) that stands for the
  // region in the LBC.
  const char* group = nullptr;
};

class E2ELbcfwdRegions : public dbtest::SessionTest {
 protected:
  // The 3 x 2 plate read into a new database e2eTmp()/dir/plate.db.
  std::string plate(const std::string& dir) {
    dir_ = e2eTmp() + "/" + dir;
    std::string why;
    const std::string db = e2eReadPlateIntoNewDatabase(PlateDeck{3, 2}, dir, "plate", &why);
    EXPECT_FALSE(db.empty()) << why;
    return db;
  }

  // Creates the LBC; with `evaluated` its FE regions are stored as the
  // pre-processor's evaluation leaves constant loads (one per entity of
  // `femEntities`) and it is marked evaluated. Its id.
  static int lbcfwdCreate(const LbcfwdLoad& load, bool evaluated, const std::vector<LbcfwdEntity>& femEntities = {}) {
    const int dims[3] = {load.dim, 0, 0};
    int id = 0;
    EXPECT_EQ(DbCreateLbcNew(load.name, load.category, load.type, dims, 0, -1, 1.0f, nullptr, 0, 0, 0, 0, &id), 0)
        << load.name;
    const int none[3] = {0, 0, 0}, region[3] = {1, 0, 0};
    for (const auto& [variable, v] : load.inputs) {
      const float reals[3] = {v[0], v.size() > 1 ? v[1] : 0.0f, v.size() > 2 ? v[2] : 0.0f};
      EXPECT_EQ(DbCreateLbcInputData(id, variable, 3, v.size() > 1 ? 1 : 0, 0, 0, 0, "", reals, none, none, region, 0),
                0)
          << load.name;
    }
    if (load.field != 0) {
      const float zero[3] = {0.0f, 0.0f, 0.0f};
      const int fields[3] = {load.field, 0, 0};
      EXPECT_EQ(DbCreateLbcInputData(id, 1, 7, 0, 0, 1, 0, "", zero, fields, none, region, 0), 0) << load.name;
    }
    std::vector<int> kinds, ids, subs;
    for (const LbcfwdEntity& e : load.region) {
      kinds.push_back(e.kind);
      ids.push_back(e.id);
      subs.push_back(e.sub);
    }
    if (load.group) {
      EXPECT_EQ(DbCreateNamedAppRegion(load.group, kinds[0], load.dim, static_cast<int>(ids.size()), 1, kinds.data(),
                                       ids.data(), subs.data()),
                0)
          << load.group;
      char* names[1] = {const_cast<char*>(load.group)};
      EXPECT_EQ(DbSetLbcAppRegionNamedRegions(id, 1, 1, names), 0) << load.name;
    } else {
      EXPECT_EQ(
          DbCreateBulkLbcAppRegion_new(id, 1, static_cast<int>(ids.size()), kinds.data(), ids.data(), subs.data()), 0)
          << load.name;
    }
    if (!evaluated) return id;
    for (const LbcfwdEntity& e : femEntities.empty() ? load.region : femEntities) {
      KdbRef<LbcFemRegion> fem;
      EXPECT_EQ(DbCreateLbcFemRegionForEntity(id, e.kind, e.id, e.sub, fem), 0) << load.name;
      EXPECT_EQ(DbLbcFemRegionSetAttributes(fem, id, 1, 1, 0, 1, 1, 1), 0) << load.name;
    }
    EXPECT_EQ(DbLbcSetEvaluated(id, 1), 0) << load.name;
    return id;
  }

  // The LBCs become the active load case; the database is committed and closed.
  static void lbcfwdActivate(const std::vector<int>& lbcs) {
    char active[256] = "";
    int id = 0;
    ASSERT_EQ(DbFGetActiveLoadCase(active), 0);
    ASSERT_EQ(DbGetLoadCaseId(active, &id), 0);
    const std::vector<int> priorities(lbcs.size(), 0);
    const std::vector<float> scales(lbcs.size(), 1.0f);
    ASSERT_EQ(DbModifyLoadCase2(id, active, 1.0f, 0, "Default load case", static_cast<int>(lbcs.size()), lbcs.data(),
                                scales.data(), priorities.data(), "", 0.0f),
              0);
    ASSERT_EQ(DbCommit(), 0);
    ASSERT_EQ(DbCloseDatabase(), 0);
  }

  // The forward run of the plate's job; its load cards (keywords starting
  // with B), element numbers given as the database's element ids.
  // A run that leaves out an LBC it could not evaluate ends with the failed status (255).
  std::vector<E2ECard> forward(const std::string& db, std::string* err = nullptr, int status = 0) {
    const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "plate_plate"}, {}, dir_);
    EXPECT_EQ(r.status, status) << r.out;
    // A failed run's file does not take the job's name: it is kept as incomplete.
    const std::vector<E2ECard> all =
        e2eCards(e2eSlurp(dir_ + "/Reader_JobT1.FEM" + (status == 0 ? "" : ".incomplete")));
    if (err) *err = e2eSlurp(dir_ + "/Reader_JobT1.FEM.err");
    std::map<double, double> elementId;
    for (const E2ECard& c : all)
      if (c.keyword == "GELMNT1" && c.values.size() > 1) elementId[c.values[1]] = c.values[0];
    std::vector<E2ECard> loads;
    for (E2ECard c : all) {
      if (c.keyword.empty() || c.keyword[0] != 'B') continue;
      if ((c.keyword == "BEUSLO" || c.keyword == "BELLO2" || c.keyword == "BEISTE") && c.values.size() > 4)
        c.values[4] = elementId.count(c.values[4]) ? elementId[c.values[4]] : -c.values[4];
      loads.push_back(c);
    }
    return loads;
  }

  static int lbcfwdRegions(int lbc) {
    int count = -1;
    EXPECT_EQ(DbCountLbcFemRegions(lbc, &count), 0);
    return count;
  }

  // The nodal values of the pressure card of each element (element id ->
  // the values after the card's header of eight numbers), written with the
  // sign of a pressure on the shell's top side.
  static std::map<int, std::vector<double>> lbcfwdPressures(const std::vector<E2ECard>& cards) {
    std::map<int, std::vector<double>> out;
    for (const E2ECard& c : cards)
      if (c.keyword == "BEUSLO" && c.values.size() > 8)
        out[static_cast<int>(c.values[4])] = std::vector<double>(c.values.begin() + 8, c.values.end());
    return out;
  }

  std::string dir_;
};

// Nodes, elements, element edges and a group: the cards of loads evaluated
// by the forward run equal those of loads stored evaluated.
TEST_F(E2ELbcfwdRegions, EvaluatedFromTheRegionWritesTheCardsOfStoredFeData) {
  const std::vector<LbcfwdLoad> loads = {
      {"FwdPress", 8, 2, 2, {{1, {250.0f}}}, {{kLbcfwdElement, 1, 0}, {kLbcfwdElement, 2, 0}}},
      {"FwdTemp", 9, 1, 0, {{1, {50.0f}}}, {{kLbcfwdNode, 5, 0}, {kLbcfwdNode, 6, 0}}},
      {"FwdEdge", 1046, 2, 2, {{1, {0.0f, 10.0f, 0.0f}}, {2, {0.0f, 0.0f, 4.0f}}}, {{kLbcfwdEdge, 3, 2}}},
      {"FwdGroup", 8, 2, 2, {{1, {40.0f}}}, {{kLbcfwdElement, 5, 0}, {kLbcfwdElement, 6, 0}}, 0, "FwdGroupShells"},
  };
  std::vector<E2ECard> written[2];
  for (int evaluated = 0; evaluated < 2; ++evaluated) {
    const std::string db = plate(evaluated ? "e2e_lbcfwd_stored" : "e2e_lbcfwd_region");
    ASSERT_FALSE(db.empty());
    ASSERT_EQ(open(db), 0);
    std::vector<int> ids;
    for (const LbcfwdLoad& load : loads) ids.push_back(lbcfwdCreate(load, evaluated == 1));
    lbcfwdActivate(ids);
    std::string err;
    written[evaluated] = forward(db, &err);
    EXPECT_EQ(err.find("could not be evaluated"), std::string::npos) << err;
    if (evaluated == 0) {
      // The evaluation is stored: each LBC holds one FE region per entity.
      ASSERT_EQ(open(db), 0);
      for (size_t i = 0; i < loads.size(); ++i) {
        EXPECT_EQ(lbcfwdRegions(ids[i]), static_cast<int>(loads[i].region.size())) << loads[i].name;
        int flag = 0;
        EXPECT_EQ(DbLbcGetEvaluated(ids[i], &flag), 0);
        EXPECT_EQ(flag, 1) << loads[i].name;
      }
      ASSERT_EQ(DbCloseDatabase(), 0);
    }
  }
  ASSERT_FALSE(written[1].empty());
  ASSERT_EQ(written[0].size(), written[1].size());
  for (size_t i = 0; i < written[0].size(); ++i) {
    EXPECT_EQ(written[0][i].keyword, written[1][i].keyword) << i;
    EXPECT_EQ(written[0][i].values, written[1][i].values) << written[1][i].keyword;
  }
  const std::map<int, std::vector<double>> pressures = lbcfwdPressures(written[0]);
  ASSERT_EQ(pressures.size(), 4u);
  for (const auto& [e, value] : std::map<int, double>{{1, -250.0}, {2, -250.0}, {5, -40.0}, {6, -40.0}}) {
    ASSERT_TRUE(pressures.count(e)) << e;
    EXPECT_EQ(pressures.at(e), std::vector<double>(4, value)) << e;
  }
  int edgeCards = 0;
  for (const E2ECard& c : written[0]) edgeCards += c.keyword == "BELLO2" && c.values.size() > 4 && c.values[4] == 3;
  EXPECT_GT(edgeCards, 0);
}

// Only the unevaluated LBCs of the load case are evaluated; a changed field
// takes its LBCs out of evaluation and the next forward run writes the new
// values.
TEST_F(E2ELbcfwdRegions, FieldChangeReachesTheNextForwardRun) {
  const std::string db = plate("e2e_lbcfwd_field");
  ASSERT_FALSE(db.empty());
  ASSERT_EQ(open(db), 0);
  // A pressure of X, then 400 more everywhere.
  const auto defineField = [](int* id, const char* text, bool create) {
    const int length = static_cast<int>(std::strlen(text));
    return create
               ? DbFCreateField(id, "FwdPressureByX", DB_FIELD_SPATIAL, 0, -1, -1, 1, 0, 0, DB_FIELD_DEFN_FUNCTION, 1,
                                1, 0, 0, length, 0, 0, text, "", "", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)
               : DbFModifyField(*id, "FwdPressureByX", DB_FIELD_SPATIAL, 0, -1, -1, 1, 0, 0, DB_FIELD_DEFN_FUNCTION, 1,
                                1, 0, 0, length, 0, 0, text, "", "", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  };
  int field = 0;
  ASSERT_EQ(defineField(&field, "100+1000*'X", true), 0);
  LbcfwdLoad byField{"FwdFieldPress", 8, 2, 2, {}, {{kLbcfwdElement, 1, 0}}, field};
  // Stored evaluated on element 3 only although its region holds 3 and 4:
  // a second evaluation would add element 4.
  LbcfwdLoad kept{"FwdKept", 8, 2, 2, {{1, {70.0f}}}, {{kLbcfwdElement, 3, 0}, {kLbcfwdElement, 4, 0}}};
  const int fieldLbc = lbcfwdCreate(byField, false);
  const int keptLbc = lbcfwdCreate(kept, true, {{kLbcfwdElement, 3, 0}});
  lbcfwdActivate({fieldLbc, keptLbc});

  std::string err;
  std::map<int, std::vector<double>> first = lbcfwdPressures(forward(db, &err));
  EXPECT_EQ(err.find("could not be evaluated"), std::string::npos) << err;
  EXPECT_EQ(first.count(4), 0u) << "the evaluated LBC is left as it was stored";
  ASSERT_TRUE(first.count(3));
  EXPECT_EQ(first.at(3), std::vector<double>(4, -70.0));
  ASSERT_TRUE(first.count(1));
  ASSERT_EQ(first.at(1).size(), 4u);
  // A shell pressure takes one value per element, at its centre (x = 0.05
  // for element 1).
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(first.at(1)[k], -150.0, 1e-3) << k;

  ASSERT_EQ(open(db), 0);
  EXPECT_EQ(lbcfwdRegions(fieldLbc), 1);
  EXPECT_EQ(lbcfwdRegions(keptLbc), 1);
  ASSERT_EQ(defineField(&field, "500+1000*'X", false), 0);
  EXPECT_EQ(DbTransactionEnd(), 0);
  int flag = -1;
  EXPECT_EQ(DbLbcGetEvaluated(fieldLbc, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(lbcfwdRegions(fieldLbc), 0);
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  const std::map<int, std::vector<double>> second = lbcfwdPressures(forward(db));
  ASSERT_TRUE(second.count(1));
  ASSERT_EQ(second.at(1).size(), 4u);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(second.at(1)[k], -550.0, 1e-3) << k;
  ASSERT_TRUE(second.count(3));
  EXPECT_EQ(second.at(3), std::vector<double>(4, -70.0));
  EXPECT_EQ(second.count(4), 0u);
}

// An LBC whose evaluation fails is named in the .err file with the status
// and writes no card; the others are written.
TEST_F(E2ELbcfwdRegions, FailedEvaluationIsReportedAndWritesNoCard) {
  const std::string db = plate("e2e_lbcfwd_failed");
  ASSERT_FALSE(db.empty());
  ASSERT_EQ(open(db), 0);
  // Element 9 does not exist in the plate.
  LbcfwdLoad broken{"FwdBroken", 8, 2, 2, {{1, {90.0f}}}, {{kLbcfwdElement, 9, 0}}};
  LbcfwdLoad good{"FwdGood", 8, 2, 2, {{1, {20.0f}}}, {{kLbcfwdElement, 5, 0}}};
  const int brokenLbc = lbcfwdCreate(broken, false);
  const int goodLbc = lbcfwdCreate(good, false);
  lbcfwdActivate({brokenLbc, goodLbc});
  std::string err;
  const std::map<int, std::vector<double>> pressures = lbcfwdPressures(forward(db, &err, 255));
  EXPECT_NE(err.find("ERROR - LBC FwdBroken of load case "), std::string::npos) << err;
  EXPECT_NE(err.find("(status "), std::string::npos) << err;
  EXPECT_EQ(err.find("LBC FwdGood"), std::string::npos) << err;
  ASSERT_EQ(pressures.size(), 1u);
  ASSERT_TRUE(pressures.count(5));
  EXPECT_EQ(pressures.at(5), std::vector<double>(4, -20.0));
}

}  // namespace
#endif
