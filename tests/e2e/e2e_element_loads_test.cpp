// Element, gravity and rigid-body load cards of a deck read into a new
// database (checked through the access functions) and written back by a
// forward run of the job the reverse run made.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lc/dblcquery.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

struct ElementLoadsEntity {
  int kind, id, sub;
  bool operator<(const ElementLoadsEntity& o) const { return std::tie(kind, id, sub) < std::tie(o.kind, o.id, o.sub); }
  bool operator==(const ElementLoadsEntity& o) const { return kind == o.kind && id == o.id && sub == o.sub; }
};

class E2EElementLoads : public dbtest::SessionTest {
 protected:
  // Reads tests/data/krv7zep/element_loads.fem into a new database in its
  // own directory; the database's path, empty on failure.
  std::string reverse(const std::string& name) {
    dir_ = e2eTmp() + "/" + name;
    mkdir(dir_.c_str(), 0755);
    const std::string db = e2eNewDatabase(name + "/el.db");
    if (db.empty()) return db;
    deck_ = dir_ + "/el.fem";
    {
      std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/element_loads.fem", std::ios::binary);
      std::ofstream(deck_, std::ios::binary) << in.rdbuf();
    }
    RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck_});
    EXPECT_EQ(r.status, 0) << r.out;
    return r.status == 0 ? db : std::string();
  }
  // LBC name -> (id, type).
  static std::map<std::string, std::pair<int, int>> lbcs() {
    std::map<std::string, std::pair<int, int>> out;
    EXPECT_EQ(DbGetAllLbcNames(), 0);
    int id = 0, type = 0;
    char name[64];
    while (DbGetNextLbcName(&id, name, &type) == 0) out[name] = {id, type};
    return out;
  }
  static std::vector<ElementLoadsEntity> region(int lbc, int regionId) {
    int n = 64;
    int types[64], ids[64], subs[64];
    EXPECT_EQ(DbGetLbcAppRegion(lbc, regionId, &n, types, ids, subs), 0);
    std::vector<ElementLoadsEntity> out;
    for (int i = 0; i < n; ++i) out.push_back({types[i], ids[i], subs[i]});
    std::sort(out.begin(), out.end());
    return out;
  }
  // Variable id -> its reals (the integer as a real for integer data).
  static std::map<int, std::vector<float>> inputs(int lbc) {
    std::map<int, std::vector<float>> out;
    EXPECT_EQ(DbGetAllLbcInputData(lbc), 0);
    for (;;) {
      int var = 0, type = 0, sv = 0, dyn = 0, eval = 0, integer = 0, node = 0;
      char text[256] = {0};
      float reals[3] = {0, 0, 0};
      int fields[3] = {0, 0, 0}, dynFields[3] = {0, 0, 0}, regions[3] = {0, 0, 0};
      if (DbGetNextLbcInputData(&var, &type, &sv, &dyn, &eval, &integer, text, reals, fields, dynFields, regions,
                                &node) != 0)
        break;
      if (type == 1)
        out[var] = {static_cast<float>(integer)};
      else if (sv != 0)
        out[var] = {reals[0], reals[1], reals[2]};
      else
        out[var] = {reals[0]};
    }
    return out;
  }
  std::string dir_;
  std::string deck_;
};

TEST_F(E2EElementLoads, ReverseRunStoresEveryCardAsAnLbc) {
  const std::string db = reverse("e2e_element_loads");
  ASSERT_FALSE(db.empty());
  ASSERT_EQ(open(db), 0);
  const auto all = lbcs();
  const std::map<std::string, int> types = {
      {"Gravity_lc1", 1037},      {"Pressure_lc1_2d", 8},     {"Pressure_lc1_3df", 8},    {"Component_lc1_2d", 1036},
      {"Hydro_lc1_2d", 1039},     {"LineLoad_lc1_1d", 1046},  {"Concentrated_lc1", 1041}, {"Distributed_lc1", 1042},
      {"Temperature_lc1_2de", 9}, {"Temperature_lc1_3de", 9}, {"NodalAccel_lc1", 10001},  {"pinjoint_lc1_1", 1045},
      {"Inertia_lc1_2d", 10}};
  ASSERT_EQ(all.size(), types.size());
  for (const auto& [name, type] : types) {
    ASSERT_TRUE(all.count(name)) << name;
    EXPECT_EQ(all.at(name).second, type) << name;
  }
  int inCase = 0;
  ASSERT_EQ(DbFCountLBCByLoadCase("LoadCase_0001", &inCase), 0);
  EXPECT_EQ(inCase, static_cast<int>(types.size()));

  // Application regions: faces, edges, beams and their pinned ends. The
  // database keeps nodes and elements under the numbers that GNODE and
  // GELMNT1 gave them (node n is 100 + n, element 1 is 11, 2 is 21, 3 is 22,
  // 4 is 31 and 5 is 32).
  const auto id = [&](const char* name) { return all.at(name).first; };
  using E = ElementLoadsEntity;
  EXPECT_EQ(region(id("Pressure_lc1_3df"), 1), (std::vector<E>{{153, 11, 2}}));
  EXPECT_EQ(region(id("Pressure_lc1_2d"), 1), (std::vector<E>{{124, 21, 0}}));
  EXPECT_EQ(region(id("Component_lc1_2d"), 1), (std::vector<E>{{124, 22, 0}}));
  EXPECT_EQ(region(id("LineLoad_lc1_1d"), 1), (std::vector<E>{{124, 31, 0}}));
  EXPECT_EQ(region(id("NodalAccel_lc1"), 1), (std::vector<E>{{123, 109, 0}}));
  EXPECT_EQ(region(id("Temperature_lc1_3de"), 1), (std::vector<E>{{124, 11, 0}}));
  EXPECT_EQ(region(id("pinjoint_lc1_1"), 1), (std::vector<E>{{124, 31, 0}, {124, 32, 0}}));
  EXPECT_EQ(region(id("pinjoint_lc1_1"), 2), (std::vector<E>{{123, 109, 0}, {123, 112, 0}}));

  // Values: constants as the cards gave them.
  const std::map<int, std::vector<float>> gravity = inputs(id("Gravity_lc1"));
  ASSERT_EQ(gravity.count(1), 1u);
  EXPECT_FLOAT_EQ(gravity.at(1)[2], -9.81f);
  EXPECT_EQ(gravity.at(2), (std::vector<float>{0}));
  EXPECT_EQ(inputs(id("Hydro_lc1_2d")).at(1), (std::vector<float>{-1}));
  const auto inertia = inputs(id("Inertia_lc1_2d"));
  EXPECT_EQ(inertia.at(1), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(inertia.at(2), (std::vector<float>{1, 2, 3}));
  const auto pins = inputs(id("pinjoint_lc1_1"));
  EXPECT_EQ(pins.at(3), (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(pins.at(5), (std::vector<float>{0}));
}

TEST_F(E2EElementLoads, ASecondReadLandsBesideTheFirst) {
  const std::string db = reverse("e2e_element_loads_twice");
  ASSERT_FALSE(db.empty());
  RunResult again = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck_});
  ASSERT_EQ(again.status, 0) << again.out;
  ASSERT_EQ(open(db), 0);
  const auto all = lbcs();
  EXPECT_EQ(all.size(), 26u);
  // The first model's LBCs keep their names and regions.
  ASSERT_TRUE(all.count("pinjoint_lc1_1"));
  EXPECT_EQ(region(all.at("pinjoint_lc1_1").first, 1).size(), 2u);
  ASSERT_TRUE(all.count("Gravity_lc1"));
  EXPECT_FLOAT_EQ(inputs(all.at("Gravity_lc1").first).at(1)[2], -9.81f);
}

TEST_F(E2EElementLoads, ForwardRunWritesTheCardsBack) {
  const std::string db = reverse("e2e_element_loads_fwd");
  ASSERT_FALSE(db.empty());
  // The forward run evaluates the LBCs onto FE entities itself.
  ASSERT_EQ(open(db), 0);
  const int pinId = lbcs().at("pinjoint_lc1_1").first;
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "el_el"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::string err = e2eSlurp(dir_ + "/Reader_JobT1.FEM.err");
  EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;
  const std::vector<E2ECard> out = e2eCards(e2eSlurp(dir_ + "/Reader_JobT1.FEM"));
  ASSERT_FALSE(out.empty());
  std::multiset<std::pair<std::string, std::vector<double>>> written;
  for (const E2ECard& c : out) written.insert({c.keyword, c.values});
  const auto has = [&](const std::string& keyword, const std::vector<double>& values) {
    return written.count({keyword, values}) == 1;
  };
  // The writer numbers elements afresh (by property set); GELMNT1 gives
  // each element's external id and its internal number, on both sides.
  const std::vector<E2ECard> deckCards = e2eCards(e2eSlurp(deck_));
  std::map<double, double> deckExternal, writtenInternal;
  for (const E2ECard& c : deckCards)
    if (c.keyword == "GELMNT1") deckExternal[c.values[1]] = c.values[0];
  for (const E2ECard& c : out)
    if (c.keyword == "GELMNT1") writtenInternal[c.values[0]] = c.values[1];
  const auto written1 = [&](double deckInternal) { return writtenInternal.at(deckExternal.at(deckInternal)); };
  // Nodes alike, through GNODE.
  std::map<double, double> deckNodeExternal, writtenNodeInternal;
  for (const E2ECard& c : deckCards)
    if (c.keyword == "GNODE") deckNodeExternal[c.values[1]] = c.values[0];
  for (const E2ECard& c : out)
    if (c.keyword == "GNODE") writtenNodeInternal[c.values[0]] = c.values[1];
  const auto writtenNode = [&](double deckInternal) {
    return writtenNodeInternal.at(deckNodeExternal.at(deckInternal));
  };
  // Cards that come back as the deck gave them, the element or node number
  // (value 5) in the written numbering.
  for (const E2ECard& c : deckCards) {
    const bool same = c.keyword == "BGRAV" || c.keyword == "BRIGAC" || c.keyword == "BRIGVE" ||
                      c.keyword == "BELOAD1" || (c.keyword == "BEUSLO" && c.values[1] == 3) || c.keyword == "BNACCLO";
    if (!same) continue;
    std::vector<double> want = c.values;
    if (c.keyword == "BELOAD1" || c.keyword == "BEUSLO") want[4] = written1(want[4]);
    if (c.keyword == "BNACCLO") want[4] = writtenNode(want[4]);
    bool found = has(c.keyword, want);
    // Reals of the deck and of the file may differ in their last digit.
    for (const auto& [keyword, values] : written) {
      if (found || keyword != c.keyword || values.size() != want.size()) continue;
      bool near = true;
      for (size_t i = 0; i < want.size(); ++i) near = near && std::abs(values[i] - want[i]) < 1e-5;
      found = near;
    }
    EXPECT_TRUE(found) << c.keyword << " " << ::testing::PrintToString(want);
  }
  // Pressures come back at every node of their face, the fixation under the
  // number 2 x LBC id.
  EXPECT_TRUE(has("BEUSLO", {1, 1, 0, 0, written1(2), 4, 0, 1, 10, 10, 10, 10}));
  EXPECT_TRUE(has("BEUSLO", {1, 1, 0, 0, written1(1), 4, 0, 100, 3, 3, 3, 3}));
  // The shells keep their property set, so the shell's constant temperature
  // and the load by components on the triangle come back too.
  EXPECT_TRUE(has("BEISTE", {1, 1, 0, 1, written1(2), 4, 0, 20}));
  bool components = false;
  for (const E2ECard& c : out)
    components = components || (c.keyword == "BEUSLO" && c.values[1] == 2 && c.values[4] == written1(3));
  EXPECT_TRUE(components) << "BEUSLO by components on element 22";
  EXPECT_TRUE(has("BELFIX", {2.0 * pinId, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
}

}  // namespace
#endif
