// A deck of anisotropic membrane, shell and solid materials with their
// element orientation cards: read into a new database (checked through the
// access functions) and written back by the forward translation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "db/fa/mp/dblaminate.h"
#include "db/fa/mp/dbmaterial.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/propvalue.h"
#include "db/fem/coord/dbcoord.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_materials.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

class E2EAnisotropic : public dbtest::SessionTest {
 protected:
  // A new database <name>/<name>.db with tests/data/krv7zep/anisotropic.fem
  // read in as <name>.fem.
  RunResult reverse(const std::string& name) {
    dir_ = e2eTmp() + "/" + name;
    mkdir(dir_.c_str(), 0755);
    db_ = e2eNewDatabase(name + "/" + name + ".db");
    const std::string deck = dir_ + "/" + name + ".fem";
    {
      std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/anisotropic.fem", std::ios::binary);
      std::ofstream(deck, std::ios::binary) << in.rdbuf();
    }
    return e2eRun({KRV7ZEP_EXE, "-d", db_, "-i", deck});
  }
  // Reads the deck again into the database of the last reverse.
  RunResult again(const std::string& name) {
    return e2eRun({KRV7ZEP_EXE, "-d", db_, "-i", dir_ + "/" + name + ".fem"});
  }
  // Plies of a laminate: ids, thicknesses, angles.
  static std::vector<std::vector<float>> plies(int material) {
    char name[64] = {};
    int layers = 0, convention = 0, offsetFlag = 0;
    int ids[8] = {};
    float thickness[8] = {}, angles[8] = {}, offset = 0;
    EXPECT_EQ(
        DbGetCompLamIdsById(material, 8, name, &layers, ids, thickness, angles, &convention, &offset, &offsetFlag), 0);
    std::vector<std::vector<float>> out;
    for (int i = 0; i < layers && i < 8; ++i) out.push_back({static_cast<float>(ids[i]), thickness[i], angles[i]});
    return out;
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
    for (int i = 0; i < n; ++i) out[words[i]] = v[i];
    return out;
  }
  std::string dir_, db_;
};

TEST_F(E2EAnisotropic, ReverseRunStoresMaterialsAndLaminates) {
  const RunResult rev = reverse("e2e_aniso");
  ASSERT_EQ(rev.status, 0) << rev.out;
  ASSERT_EQ(open(db_), 0);
  const std::map<std::string, int> mats = e2eMaterialIds();
  for (const char* name : {"morsmel_5", "comp_morssel_6", "morssel_6_l_001", "morssel_6_l_002", "morssel_6_l_003",
                           "morssel_7", "morssol_8"})
    ASSERT_TRUE(mats.count(name)) << name;
  EXPECT_EQ(mats.size(), 7u);

  const std::map<int, float> membrane = values(mats.at("morsmel_5"));
  EXPECT_EQ(membrane, (std::map<int, float>{{16, 7800.0f},
                                            {75, 11.0f},
                                            {76, 12.0f},
                                            {78, 22.0f},
                                            {77, 31.0f},
                                            {79, 32.0f},
                                            {80, 33.0f},
                                            {27, 1.2e-5f},
                                            {24, 2.4e-5f},
                                            {25, 2.5e-5f}}));
  const std::map<int, float> solid = values(mats.at("morssol_8"));
  EXPECT_EQ(solid.size(), 28u);
  EXPECT_EQ(solid.at(16), 7000.0f);
  EXPECT_EQ(solid.at(65), 21.0f);
  EXPECT_EQ(solid.at(26), 0.6f);
  EXPECT_EQ(values(mats.at("morssel_7")).at(54), 400.0f);

  // The laminate's plies: the layer materials, thickness from the GELTH of
  // the shells' geometry (0.02) times the layer's share.
  char name[64] = {};
  int layers = 0, convention = 0, offsetFlag = 0;
  int ids[3] = {};
  float thickness[3] = {}, angles[3] = {}, offset = 0;
  ASSERT_EQ(DbGetCompLamIdsById(mats.at("comp_morssel_6"), 3, name, &layers, ids, thickness, angles, &convention,
                                &offset, &offsetFlag),
            0);
  ASSERT_EQ(layers, 3);
  const float wantThickness[3] = {0.01f, 0.005f, 0.005f}, wantAngle[3] = {0, 45, -45};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ids[i], mats.at("morssel_6_l_00" + std::to_string(i + 1))) << i;
    EXPECT_NEAR(thickness[i], wantThickness[i], 1e-7f) << i;
    EXPECT_EQ(angles[i], wantAngle[i]) << i;
  }
  EXPECT_EQ(values(mats.at("morssel_6_l_002")).at(54), 200.0f);
  EXPECT_EQ(values(mats.at("comp_morssel_6")).at(40), 3.0f);
}

// A second read lands beside the first: every material of the second model
// under a new name, the first model's laminate and its layers unchanged.
TEST_F(E2EAnisotropic, ASecondReadLandsBesideTheFirst) {
  const RunResult first = reverse("e2e_aniso_twice");
  ASSERT_EQ(first.status, 0) << first.out;
  ASSERT_EQ(open(db_), 0);
  const std::map<std::string, int> before = e2eMaterialIds();
  const std::vector<std::vector<float>> laminate = plies(before.at("comp_morssel_6"));
  const std::map<int, float> layer = values(before.at("morssel_6_l_002"));
  ASSERT_EQ(DbCloseDatabase(), 0);

  const RunResult second = again("e2e_aniso_twice");
  ASSERT_EQ(second.status, 0) << second.out;
  ASSERT_EQ(open(db_), 0);
  const std::map<std::string, int> after = e2eMaterialIds();
  EXPECT_EQ(after.size(), 2 * before.size());
  for (const auto& [name, id] : before) {
    ASSERT_TRUE(after.count(name)) << name;
    EXPECT_EQ(after.at(name), id) << name;
  }
  EXPECT_EQ(plies(after.at("comp_morssel_6")), laminate);
  EXPECT_EQ(values(after.at("morssel_6_l_002")), layer);
  // The second laminate has plies of its own.
  int secondLaminate = 0;
  for (const auto& [name, id] : after)
    if (name.rfind("comp_morssel_6", 0) == 0 && id != before.at("comp_morssel_6")) secondLaminate = id;
  ASSERT_NE(secondLaminate, 0);
  const std::vector<std::vector<float>> other = plies(secondLaminate);
  ASSERT_EQ(other.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NE(other[i][0], laminate[i][0]) << i;
    EXPECT_EQ(other[i][2], laminate[i][2]) << i;
  }
}

// Cards written back for the deck's cards: the material cards with their
// values and the orientation cards of the elements.
TEST_F(E2EAnisotropic, ForwardRunWritesMaterialAndOrientationCards) {
  const RunResult rev = reverse("e2e_aniso_fwd");
  ASSERT_EQ(rev.status, 0) << rev.out;
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db_, "-j", "e2e_aniso_fwd_e2e_aniso_fwd"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::vector<E2ECard> cards = e2eCards(e2eSlurp(dir_ + "/Reader_JobT1.FEM"));
  ASSERT_FALSE(cards.empty());

  // Element FEM number by its deck number (the external number less
  // 1000), material by FEM number.
  std::map<int, int> elementOf, materialOf;
  for (const E2ECard& c : cards)
    if (c.keyword == "GELMNT1" && c.values.size() >= 2)
      elementOf[static_cast<int>(c.values[0]) - 1000] = static_cast<int>(c.values[1]);
  for (const E2ECard& c : cards)
    if (c.keyword == "GELREF1" && c.values.size() >= 2)
      materialOf[static_cast<int>(c.values[0])] = static_cast<int>(c.values[1]);
  std::map<std::string, std::vector<E2ECard>> byKeyword;
  std::vector<std::string> order;
  for (const E2ECard& c : cards) {
    byKeyword[c.keyword].push_back(c);
    order.push_back(c.keyword);
  }
  const auto near = [](const std::vector<double>& got, size_t from, const std::vector<double>& want) {
    if (got.size() < from + want.size()) return false;
    for (size_t i = 0; i < want.size(); ++i)
      if (std::fabs(got[from + i] - want[i]) > 1e-6 * std::max(1.0, std::fabs(want[i]))) return false;
    return true;
  };

  ASSERT_EQ(byKeyword["MORSMEL"].size(), 1u);
  const E2ECard& membrane = byKeyword["MORSMEL"][0];
  EXPECT_TRUE(near(membrane.values, 4, {7800, 11, 12, 22, 31, 32, 33, 0, 0, 1.2e-5, 0, 2.4e-5, 2.5e-5}));

  ASSERT_EQ(byKeyword["MORSSEL"].size(), 2u);
  for (const E2ECard& shell : byKeyword["MORSSEL"]) {
    ASSERT_GE(shell.values.size(), 6u);
    if (shell.values[5] == 3.0) {
      EXPECT_EQ(shell.values[4], 7850.0);
      ASSERT_EQ(shell.values.size(), 6u + 63u);
      for (int layer = 0; layer < 3; ++layer) {
        const size_t at = 6 + 21 * layer;
        EXPECT_NEAR(shell.values[at], layer == 0 ? 50.0 : 25.0, 1e-4) << layer;
        EXPECT_EQ(shell.values[at + 1], layer == 0 ? 0.0 : layer == 1 ? 45.0 : -45.0);
        EXPECT_EQ(shell.values[at + 2], 100.0 * (layer + 1));
        EXPECT_EQ(shell.values[at + 16], 100.0 * (layer + 1) + 14);
      }
    } else {
      EXPECT_EQ(shell.values[5], 1.0);
      EXPECT_EQ(shell.values[4], 2000.0);
      ASSERT_EQ(shell.values.size(), 6u + 21u);
      EXPECT_EQ(shell.values[6], 100.0);
      EXPECT_EQ(shell.values[8], 400.0);
    }
  }

  ASSERT_EQ(byKeyword["MORSSOL"].size(), 1u);
  const E2ECard& solid = byKeyword["MORSSOL"][0];
  std::vector<double> solidValues = {7000};
  for (int i = 1; i <= 21; ++i) solidValues.push_back(i);
  for (double a : {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}) solidValues.push_back(a);
  EXPECT_TRUE(near(solid.values, 1, solidValues));
  const size_t solidAt = std::find(order.begin(), order.end(), "MORSSOL") - order.begin();
  ASSERT_LT(solidAt + 1, order.size());
  EXPECT_EQ(order[solidAt + 1], "BNTRCOS");

  // Each material card's number is the material of its elements' GELREF1.
  EXPECT_EQ(static_cast<int>(membrane.values[0]), materialOf.at(elementOf.at(1)));
  EXPECT_EQ(static_cast<int>(solid.values[0]), materialOf.at(elementOf.at(4)));

  // One orientation card per oriented membrane and shell element, after the
  // material cards; within a set the angles keep their differences.
  std::map<int, double> angle;
  for (const char* keyword : {"MTRMEL", "MTRSEL"})
    for (const E2ECard& c : byKeyword[keyword]) angle[static_cast<int>(c.values[0])] = c.values[1];
  ASSERT_EQ(angle.size(), 4u);
  for (int e : {1, 2, 5, 6}) EXPECT_TRUE(angle.count(elementOf.at(e))) << e;
  EXPECT_NEAR(std::fabs(angle.at(elementOf.at(5)) - angle.at(elementOf.at(1))), 30.0, 1e-3);
  EXPECT_NEAR(std::fabs(angle.at(elementOf.at(6)) - angle.at(elementOf.at(2))), 30.0, 1e-3);
  for (const E2ECard& c : byKeyword["MTRSEL"]) EXPECT_TRUE(near(c.values, 2, {3, 0, 45, -45}));
  const size_t firstOrientation = std::find(order.begin(), order.end(), "MTRMEL") - order.begin();
  EXPECT_GT(firstOrientation, solidAt);
}

// The solid set oriented by a cylindrical system in the database: one
// Cartesian frame per element, written as BNTRCOS and MTRSOL cards after
// the materials, and the axis definition in front of the MORSSOL card.
TEST_F(E2EAnisotropic, CylindricalSolidOrientationWritesMtrsolCards) {
  const RunResult rev = reverse("e2e_aniso_cyl");
  ASSERT_EQ(rev.status, 0) << rev.out;
  ASSERT_EQ(open(db_), 0);
  int regions = 0;
  ASSERT_EQ(DbFCountRegionIds(&regions), 0);
  std::vector<int> ids(static_cast<size_t>(regions));
  ASSERT_EQ(DbFGetAllRegionIds(regions, ids.data()), 0);
  int solidRegion = 0;
  for (int region : ids) {
    char name[64] = {};
    int type = 0, dof = 0, condense = 0, geometric = 0, formulation = 0, lamination = 0;
    ASSERT_EQ(DbFGetPhysPropRegion(region, name, &type, &dof, &condense, &geometric, &formulation, &lamination), 0);
    if (std::string(name).rfind("SOLID", 0) == 0) solidRegion = region;
  }
  ASSERT_NE(solidRegion, 0);
  int label = 0, next = 0;
  const float origin[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, none[3] = {0, 0, 0};
  ASSERT_EQ(DbFCreateCoordinateFrame(&label, 2, origin, axes, &next), 0);
  // The reverse run gave the set the MORSSOL card's coordinate system (the
  // global one); the cylinder takes its place.
  ASSERT_EQ(DbDeletePhysPropValue(solidRegion, 21), 0);
  ASSERT_EQ(DbCreatePhysPropValue(solidRegion, 21, 0, 9, 0, none, "", 0, label, 0), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db_, "-j", "e2e_aniso_cyl_e2e_aniso_cyl"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::string text = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
  EXPECT_NE(text.find("        Axis definition for material used by elem & property set:\n"), std::string::npos);
  EXPECT_NE(text.find("        CYLINDRICAL\n"), std::string::npos);
  const std::vector<E2ECard> cards = e2eCards(text);
  int solidElement = 0;
  for (const E2ECard& c : cards)
    if (c.keyword == "GELMNT1" && c.values.size() >= 2 && c.values[0] == 1004) solidElement = c.values[1];
  ASSERT_NE(solidElement, 0);
  std::vector<E2ECard> mtrsol;
  std::map<int, std::vector<double>> frames;
  for (const E2ECard& c : cards) {
    if (c.keyword == "MTRSOL") mtrsol.push_back(c);
    if (c.keyword == "BNTRCOS" && !c.values.empty()) frames[static_cast<int>(c.values[0])] = c.values;
  }
  ASSERT_EQ(mtrsol.size(), 1u);
  ASSERT_EQ(mtrsol[0].values.size(), 2u);
  EXPECT_EQ(mtrsol[0].values[0], solidElement);
  // The element's frame: the cylinder's radial, tangential and axial
  // directions at its centroid (0.5, 0.5, 1.5), column by column.
  const int frame = static_cast<int>(mtrsol[0].values[1]);
  ASSERT_TRUE(frames.count(frame)) << frame;
  const double r = std::sqrt(0.5);
  const std::vector<double> want = {r, -r, 0, r, r, 0, 0, 0, 1};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(frames[frame][1 + i], want[i], 1e-6) << i;
}

}  // namespace
#endif
