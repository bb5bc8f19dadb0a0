// A deck with materials, a nodal transformation and nodal loads read into a
// database, checked through the access functions; read twice, the second
// model lands beside the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/mp/dbmaterial.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/propvalue.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_materials.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

class E2EMaterialsLoads : public dbtest::SessionTest {
 protected:
  // Reads tests/data/krv7zep/materials_loads.fem `times` times into one new
  // database; the exit status of each run.
  std::vector<int> reverse(const std::string& name, int times, std::string& db) {
    const std::string dir = e2eTmp() + "/" + name;
    mkdir(dir.c_str(), 0755);
    db = e2eNewDatabase(name + "/" + name + ".db");
    if (db.empty()) return {};
    const std::string deck = dir + "/" + name + ".fem";
    {
      std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/materials_loads.fem", std::ios::binary);
      std::ofstream(deck, std::ios::binary) << in.rdbuf();
    }
    std::vector<int> statuses;
    for (int i = 0; i < times; ++i) statuses.push_back(e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck}).status);
    return statuses;
  }
  static std::map<int, float> values(int material) {
    int n = 0;
    EXPECT_EQ(DbGetMaterialPropValueCount(material, &n), 0);
    std::vector<int> words(n), fields(n);
    std::vector<float> v(n);
    if (n > 0) {
      EXPECT_EQ(DbGetMaterialPropValue(material, words.data(), fields.data(), v.data()), 0);
    }
    std::map<int, float> out;
    for (int i = 0; i < n; ++i) out[words[i]] = fields[i] != 0 ? -1.0f : v[i];
    return out;
  }
  static std::map<std::string, int> lbcs() {
    std::map<std::string, int> out;
    EXPECT_EQ(DbGetAllLbcNames(), 0);
    int id = 0, type = 0;
    char name[64];
    while (DbGetNextLbcName(&id, name, &type) == 0) out[name] = type;
    return out;
  }
};

TEST_F(E2EMaterialsLoads, MaterialsAndLoadsOfTheDeckAreInTheDatabase) {
  std::string db;
  ASSERT_EQ(reverse("e2e_matloads", 1, db), std::vector<int>{0});
  ASSERT_EQ(open(db), 0);

  const std::map<std::string, int> mats = e2eMaterialIds();
  ASSERT_EQ(mats.size(), 2u);
  // The deck's MISOSEL card gives no expansion (its third value on line 2
  // is not read).
  ASSERT_TRUE(mats.count("misosel_3"));
  ASSERT_TRUE(mats.count("misopl_4"));
  EXPECT_EQ(values(mats.at("misosel_3")), (std::map<int, float>{{2, 2.1e11f}, {5, 0.3f}, {16, 7850.0f}, {24, 0.0f}}));
  // The plastic material's curve is a field.
  EXPECT_EQ(values(mats.at("misopl_4")),
            (std::map<int, float>{{5, 0.3f}, {16, 7850.0f}, {24, 1.2e-5f}, {30, 0.02f}, {90614, -1.0f}}));

  // Every property region that names a material names one of these.
  int regions = 0;
  ASSERT_EQ(DbFCountRegionIds(&regions), 0);
  std::vector<int> ids(regions);
  ASSERT_EQ(DbFGetAllRegionIds(regions, ids.data()), 0);
  int named = 0;
  for (int region : ids) {
    int material = 0, type = 0, integer = 0, cid = 0, node = 0, field = 0;
    float reals[3];
    char text[32];
    if (DbGetPropValue(region, 13, &material, &type, &integer, reals, text, &cid, &node, &field) != 0) continue;
    ++named;
    bool known = false;
    for (const auto& [name, id] : mats) known = known || id == material;
    EXPECT_TRUE(known) << "region " << region << " material " << material;
  }
  EXPECT_GT(named, 0);

  EXPECT_EQ(lbcs(),
            (std::map<std::string, int>{
                {"Displacement_Nodal_5_lc1", 6}, {"Force_lc1", 7}, {"Force_lc2", 7}, {"Temperature_Nodal_lc1", 9}}));
  for (const auto& [loadCase, count] :
       std::vector<std::pair<std::string, int>>{{"LoadCase_0001", 3}, {"LoadCase_0002", 1}}) {
    int n = 0;
    ASSERT_EQ(DbFCountLBCByLoadCase(loadCase.c_str(), &n), 0) << loadCase;
    EXPECT_EQ(n, count) << loadCase;
  }
}

TEST_F(E2EMaterialsLoads, ASecondReadLandsBesideTheFirst) {
  std::string db;
  ASSERT_EQ(reverse("e2e_matloads_twice", 2, db), (std::vector<int>{0, 0}));
  ASSERT_EQ(open(db), 0);
  const std::map<std::string, int> mats = e2eMaterialIds();
  ASSERT_EQ(mats.size(), 4u);
  // The first model's materials keep their names and values.
  ASSERT_TRUE(mats.count("misosel_3"));
  EXPECT_EQ(values(mats.at("misosel_3")), (std::map<int, float>{{2, 2.1e11f}, {5, 0.3f}, {16, 7850.0f}, {24, 0.0f}}));
  const std::map<std::string, int> all = lbcs();
  EXPECT_EQ(all.size(), 8u);
  for (const char* first : {"Displacement_Nodal_5_lc1", "Force_lc1", "Force_lc2", "Temperature_Nodal_lc1"}) {
    EXPECT_TRUE(all.count(first)) << first;
    int renamed = 0;
    for (const auto& [name, type] : all)
      if (name.rfind(std::string(first) + ".", 0) == 0) ++renamed;
    EXPECT_EQ(renamed, 1) << first;
  }
}

// Each further read takes the next free name: a third read of one deck into one database
// neither fails nor loses a material, property region or LBC.
TEST_F(E2EMaterialsLoads, AThirdReadLandsBesideTheOthers) {
  std::string db;
  ASSERT_EQ(reverse("e2e_matloads_thrice", 3, db), (std::vector<int>{0, 0, 0}));
  ASSERT_EQ(open(db), 0);
  const std::map<std::string, int> mats = e2eMaterialIds();
  EXPECT_EQ(mats.size(), 6u);
  for (const char* name : {"misosel_3", "misosel_3.3", "misosel_3_1.3"}) EXPECT_TRUE(mats.count(name)) << name;
  // Each plastic material's curve word names the curve field stored with it.
  std::set<int> curves;
  for (const char* name : {"misopl_4", "misopl_4.4", "misopl_4_1.4"}) {
    ASSERT_TRUE(mats.count(name)) << name;
    int n = 0;
    ASSERT_EQ(DbGetMaterialPropValueCount(mats.at(name), &n), 0);
    std::vector<int> words(n), fields(n);
    std::vector<float> v(n);
    ASSERT_EQ(DbGetMaterialPropValue(mats.at(name), words.data(), fields.data(), v.data()), 0);
    for (int i = 0; i < n; ++i)
      if (words[i] == 90614) curves.insert(fields[i]);
  }
  EXPECT_EQ(curves.size(), 3u);
  EXPECT_EQ(curves.count(0), 0u);
  EXPECT_EQ(lbcs().size(), 12u);
  int regions = 0;
  ASSERT_EQ(DbFCountRegionIds(&regions), 0);
  DbCloseDatabase();
  std::string once;
  ASSERT_EQ(reverse("e2e_matloads_once", 1, once), std::vector<int>{0});
  ASSERT_EQ(open(once), 0);
  int regionsOnce = 0;
  ASSERT_EQ(DbFCountRegionIds(&regionsOnce), 0);
  EXPECT_GT(regionsOnce, 0);
  EXPECT_EQ(regions, 3 * regionsOnce);
}

// One material number on three cards: every card's material is stored under a name of its own.
TEST_F(E2EMaterialsLoads, OneMaterialNumberOnThreeCardsKeepsEveryMaterial) {
  const std::string dir = e2eTmp() + "/e2e_matloads_samenumber";
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_matloads_samenumber/same.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/same.fem";
  {
    std::ofstream out(deck);
    out << "IDENT     1.00000000E+00  1.00000000E+00  1.00000000E+00\n";
    for (const char* young : {"2.10000000E+11", "7.00000000E+10", "1.10000000E+11"})
      out << "MISOSEL   1.00000000E+00  " << young << "  3.00000000E-01  7.85000000E+03\n"
          << "          0.00000000E+00  1.20000000E-05\n";
    out << "IEND      0.00000000E+00\n";
  }
  ASSERT_EQ(e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck}).status, 0);
  ASSERT_EQ(open(db), 0);
  const std::map<std::string, int> mats = e2eMaterialIds();
  ASSERT_EQ(mats.size(), 3u);
  std::vector<float> youngs;
  for (const auto& [name, id] : mats) youngs.push_back(values(id).at(2));
  std::sort(youngs.begin(), youngs.end());
  EXPECT_EQ(youngs, (std::vector<float>{7.0e10f, 1.1e11f, 2.1e11f}));
}

}  // namespace
#endif

#ifdef KDBINIT_EXE
namespace {

size_t e2eFirst(const std::vector<E2ECard>& cards, const std::string& keyword) {
  for (size_t i = 0; i < cards.size(); ++i)
    if (cards[i].keyword == keyword) return i;
  return cards.size();
}

// Read in and written back (the job is named after the database and the
// deck): the frame card and BNDOF line of the constrained node, then the
// materials, each card with its values. The forward run evaluates the
// LBCs of the reverse run onto FE entities, so the nodal loads and the
// prescribed displacement come back with their values.
TEST_F(E2EMaterialsLoads, WrittenBackInSectionOrderWithTheirValues) {
  std::string db;
  ASSERT_EQ(reverse("e2e_matloads_fwd", 1, db), std::vector<int>{0});
  const std::string dir = e2eTmp() + "/e2e_matloads_fwd";
  const char* const job = "e2e_matloads_fwd_e2e_matloads_fwd";
  ASSERT_EQ(e2eRun({KRV7ZEP_EXE, "-d", db, "-j", job}).status, 0);
  const std::vector<E2ECard> cards = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
  ASSERT_FALSE(cards.empty());
  const std::string err = e2eSlurp(dir + "/Reader_JobT1.FEM.err");
  EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;

  // The FEM number of each node by its coordinates.
  std::map<std::vector<double>, double> nodeAt;
  for (const E2ECard& c : cards)
    if (c.keyword == "GCOORD" && c.values.size() >= 4) nodeAt[{c.values[1], c.values[2], c.values[3]}] = c.values[0];
  const double node4 = nodeAt.at({0, 1, 0});

  struct Expected {
    const char* keyword;
    std::vector<double> values;  // leading values compared
  };
  // Values from the second on (the material numbers are the new
  // database's).
  const std::vector<Expected> expected = {
      {"BNDOF", {5, 5, 0}},
      {"MISOSEL", {2.1e11, 0.3, 7850, 0, 0}},
      {"MISOPL", {2, 0.3, 7850, 0.02, 1.2e-5, 0, 0, 3, 100, 0.001, 200, 0.002, 300, 0.003}},
      {"IEND", {}},
  };
  // The frame card of the BNDOF line stands right before it.
  const size_t bndof = e2eFirst(cards, "BNDOF");
  ASSERT_GT(bndof, 0u);
  ASSERT_LT(bndof, cards.size());
  EXPECT_EQ(cards[bndof - 1].keyword, "BNTRCOS");
  EXPECT_EQ(cards[bndof - 1].values, (std::vector<double>{5, 0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(cards[bndof].values[0], node4);
  // Load and support cards by node: a vector of three values comes back
  // with six, the moments 0.
  const double node1 = nodeAt.at({0, 0, 0});
  const auto card = [&](const std::string& keyword, size_t nodeAt, double node) {
    for (const E2ECard& c : cards)
      if (c.keyword == keyword && c.values.size() > nodeAt && c.values[nodeAt] == node) return c.values;
    return std::vector<double>();
  };
  EXPECT_EQ(card("BNLOAD", 4, node1), (std::vector<double>{1, 1, 0, 0, node1, 6, 10, 20, 30, 0, 0, 0}));
  EXPECT_EQ(card("BNDISPL", 4, node4), (std::vector<double>{1, 1, 0, 0, node4, 6, 0.5, 0, 0, 0, 0, 0}));
  EXPECT_EQ(card("BNBCD", 0, node4), (std::vector<double>{node4, 6, 2, 1, 1, 0, 0, 0}));

  size_t last = 0;
  for (const Expected& e : expected) {
    const size_t at = e2eFirst(cards, e.keyword);
    ASSERT_LT(at, cards.size()) << e.keyword;
    EXPECT_GE(at, last) << e.keyword << " out of section order";
    last = at;
    ASSERT_GE(cards[at].values.size(), e.values.size() + 1) << e.keyword;
    for (size_t i = 0; i < e.values.size(); ++i)
      EXPECT_NEAR(cards[at].values[i + 1], e.values[i], 1e-6 * std::max(1.0, std::fabs(e.values[i])))
          << e.keyword << " [" << i << "]";
  }
}

}  // namespace
#endif
