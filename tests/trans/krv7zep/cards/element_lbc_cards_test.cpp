// Element, gravity and rigid-body load cards read from one deck: the LBCs
// they make, the values at their elements and the cards that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/trans/krv7zep/cards/cards_fixture.h"
#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/krv7zep/cards/beistecard.h"
#include "trans/krv7zep/cards/bnacclocard.h"
#include "trans/krv7zep/cards/brigaccard.h"

namespace {

using cardtest::CardDeckTest;

class ElementLbcCardTest : public CardDeckTest {
 protected:
  void SetUp() override {
    CMessageLog::resetCounts();
    readDeck("element_loads.fem");
    ASSERT_EQ(deck_->status(), 0);
    passes();
  }
  GTraC::Lbc* lbcNamed(const std::string& name) {
    DbObjectStoreIterator<GTraC::Lbc> it(lbcStore());
    while (GTraC::Lbc* l = it())
      if (l->name().std() == name) return l;
    return nullptr;
  }
  // Values of the point (entity, sub ids) of variable v's field; empty when
  // the field has no such point.
  std::vector<float> at(GTraC::Lbc* lbc, int variable, int entity, int sub1 = 0, int sub2 = 0, int sub3 = 0) {
    LoadVariable v;
    if (!lbc->getVariable(variable, v) || !v.field()) return {};
    const GTraC::Field* f = v.field();
    for (int i = 0; i < f->numPoints(); ++i) {
      const auto* p = f->point(i);
      if (p->entityId() != entity || p->subId(1) != sub1 || p->subId(2) != sub2 || p->subId(3) != sub3) continue;
      std::vector<float> out;
      for (int k = 0; k < f->components(); ++k) out.push_back(p->value(k));
      return out;
    }
    return {};
  }
  std::vector<float> vectorOf(GTraC::Lbc* lbc, int variable) {
    LoadVariable v;
    if (!lbc->getVariable(variable, v)) return {};
    return {v.vector(0), v.vector(1), v.vector(2)};
  }
  int pointCount(GTraC::Lbc* lbc, int variable) {
    LoadVariable v;
    return lbc->getVariable(variable, v) && v.field() ? v.field()->numPoints() : -1;
  }
  ztest::IsolatedStore<GTraC::Lbc> lbcs_{lbcStore()};
};

void elementLbcExpectValues(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(got[i])) << what << " [" << i << "] = " << got[i];
    else
      EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " [" << i << "]";
  }
}

TEST_F(ElementLbcCardTest, LbcsOfEveryKindWithTheirTypesAndLoadCases) {
  struct Case {
    const char* name;
    int type, loadCase, entities;
  };
  const std::vector<Case> cases = {
      {"NodalAccel_lc1", 10001, 1, 1},  {"Temperature_lc1_2de", 9, 1, 1}, {"Temperature_lc1_3de", 9, 1, 1},
      {"Temperature_lc2_3de", 9, 2, 1}, {"pinjoint_lc1_1", 1045, 1, 2},   {"pinjoint_lc1_2", 1045, 1, 0},
      {"Gravity_lc1", 1037, 1, 0},      {"Gravity_lc2", 1037, 2, 0},      {"Inertia_lc1_2d", 10, 1, 0},
      {"Inertia_lc2_2d", 10, 2, 0},     {"Pressure_lc1_2d", 8, 1, 1},     {"Pressure_lc1_3df", 8, 1, 1},
      {"Hydro_lc1_2d", 1039, 1, 1},     {"Component_lc1_2d", 1036, 1, 1}, {"Inertial_lc1_2d", 10, 1, 1},
      {"LineLoad_lc1_1d", 1046, 1, 1},  {"Concentrated_lc1", 1041, 1, 1}, {"Distributed_lc1", 1042, 1, 1},
  };
  for (const Case& c : cases) {
    GTraC::Lbc* lbc = lbcNamed(c.name);
    ASSERT_NE(lbc, nullptr) << c.name;
    EXPECT_EQ(lbc->type(), c.type) << c.name;
    EXPECT_EQ(lbc->numEntities(0), c.entities) << c.name;
    GTraC::LoadCase* lc = loadCaseStore().find(c.loadCase);
    ASSERT_NE(lc, nullptr) << c.name;
    bool held = false;
    for (int i = 0; i < lc->numLbcs(); ++i) held = held || lc->lbcAt(i) == lbc;
    EXPECT_TRUE(held) << c.name;
  }
  EXPECT_EQ(lbcStore().entries(), cases.size());
}

TEST_F(ElementLbcCardTest, NodalAccelerationTakesTheRotationalTermAndTheFirstCardStands) {
  GTraC::Lbc* lbc = lbcNamed("NodalAccel_lc1");
  ASSERT_NE(lbc, nullptr);
  elementLbcExpectValues(at(lbc, 1, 2), {0, -2, 0}, "translational");
  elementLbcExpectValues(at(lbc, 3, 2), {0, 0, 2}, "rotational");
  EXPECT_FALSE(card<CZepBNACCLOCard>("BNACCLO ", 2)->store(*model_) == 0);
  EXPECT_NE(storeOut_.find("BNACCLO card of line 50 (load case 1): node 99 is not defined - card ignored."),
            std::string::npos)
      << storeOut_;
  // The second card of node 2 (line 47) is named with its values.
  EXPECT_NE(
      err().find("WARNING - The BNACCLO card of line 47 (load case 1) names node 2, whose acceleration an earlier "
                 "card of its load case gives: its values (5, 5, 5, 5, 5, 5) are not stored."),
      std::string::npos);
}

TEST_F(ElementLbcCardTest, ElementTemperaturesByNodePosition) {
  // The uniform shell card gives all four positions 20; the second card of
  // the element changes nothing.
  GTraC::Lbc* shell = lbcNamed("Temperature_lc1_2de");
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(pointCount(shell, 1), 4);
  for (int p = 1; p <= 4; ++p) elementLbcExpectValues(at(shell, 1, 2, 0, 0, p), {20}, "shell position");
  // The solid card holds temperatures 1 to 8, one per node position.
  GTraC::Lbc* solid = lbcNamed("Temperature_lc1_3de");
  ASSERT_NE(solid, nullptr);
  ASSERT_EQ(pointCount(solid, 1), 8);
  float sum = 0.0f;
  LoadVariable v;
  ASSERT_TRUE(solid->getVariable(1, v));
  for (int i = 0; i < 8; ++i) sum += v.field()->point(i)->value();
  EXPECT_FLOAT_EQ(sum, 36.0f);
  // The card that ends after its third line keeps temperatures 1 to 5.
  const auto* early = card<CZepBEISTECard>("BEISTE  ", 2);
  ASSERT_EQ(early->numStored(), 5);
  EXPECT_EQ(count("BEISTE  "), 5u);
  EXPECT_NE(storeOut_.find("BEISTE card of line 64 (load case 1): element 77 is not defined - card ignored."),
            std::string::npos);
}

// A uniform element temperature declaring 1e9 node values: the element's
// four positions take the value, and nothing is held per declared value.
class HugeUniformTemperatureTest : public ElementLbcCardTest {
 protected:
  void SetUp() override {
    CMessageLog::resetCounts();
    std::string text = cardtest::readText(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/cards/element_loads.fem");
    const std::string line = "          2.00000000E+00  4.00000000E+00  0.00000000E+00  2.00000000E+01";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, line.size(), "          2.00000000E+00  1.00000000E+09  0.00000000E+00  2.00000000E+01");
    readDeckText("element_loads_huge.fem", text);
    ASSERT_EQ(deck_->status(), 0);
    passes();
  }
};

TEST_F(HugeUniformTemperatureTest, TakesTheElementsPositionsOnly) {
  GTraC::Lbc* shell = lbcNamed("Temperature_lc1_2de");
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(pointCount(shell, 1), 4);
  for (int p = 1; p <= 4; ++p) elementLbcExpectValues(at(shell, 1, 2, 0, 0, p), {20}, "shell position");
  const auto* uniform = card<CZepBEISTECard>("BEISTE  ", 0);
  EXPECT_EQ(uniform->numStored(), 1);
}

TEST_F(ElementLbcCardTest, BeamFixationsHoldTheirBeamsAndEnds) {
  GTraC::Lbc* pins = lbcNamed("pinjoint_lc1_1");
  ASSERT_NE(pins, nullptr);
  const float N = std::nanf("");
  elementLbcExpectValues(vectorOf(pins, 1), {0, 0, N}, "variable 1");
  elementLbcExpectValues(vectorOf(pins, 3), {0, 0, 1}, "variable 3");
  elementLbcExpectValues(vectorOf(pins, 2), {0, 0, 0}, "variable 2");
  // Beam 4 has fixation 4 at both ends (its first node counts), beam 5 at
  // its second end.
  ASSERT_EQ(pins->numEntities(1), 2);
  std::vector<int> elements, nodes;
  for (int i = 0; i < 2; ++i) {
    elements.push_back(pins->entityAt(0, i)->element()->id());
    nodes.push_back(pins->entityAt(1, i)->node()->id());
  }
  std::sort(elements.begin(), elements.end());
  std::sort(nodes.begin(), nodes.end());
  EXPECT_EQ(elements, (std::vector<int>{4, 5}));
  EXPECT_EQ(nodes, (std::vector<int>{9, 12}));
  // TRANO below -1: the global frame and TRANO 0.
  GTraC::Lbc* bad = lbcNamed("pinjoint_lc1_2");
  ASSERT_NE(bad, nullptr);
  LoadVariable v;
  ASSERT_TRUE(bad->getVariable(5, v));
  EXPECT_EQ(v.real(), 0.0f);
  EXPECT_NE(storeOut_.find("Bad format entry on card BELFIX: 7\n  TRANO should be >= -1\n  using global coordinate "
                           "system."),
            std::string::npos)
      << storeOut_;
}

TEST_F(ElementLbcCardTest, GravityAndRigidBodyLoads) {
  elementLbcExpectValues(vectorOf(lbcNamed("Gravity_lc1"), 1), {1, 0, -9.81f}, "gravity 1");
  elementLbcExpectValues(vectorOf(lbcNamed("Gravity_lc2"), 1), {0, -1, 0}, "gravity 2");
  EXPECT_NE(storeOut_.find("Two Gravity loads appearing in same load case."), std::string::npos) << storeOut_;
  // The card of option 1 (line 76) is named with its acceleration in the error file.
  const std::string errText = err();
  EXPECT_NE(errText.find("WARNING - The BGRAV card of line 76 (load case 1) has option 1 where the gravity load LBC "
                         "[Gravity_lc1] of its load case has option 0: its acceleration (5, 5, 5) is not stored."),
            std::string::npos)
      << errText;

  GTraC::Lbc* inertia = lbcNamed("Inertia_lc1_2d");
  ASSERT_NE(inertia, nullptr);
  ASSERT_NE(inertia->frame(), nullptr);
  EXPECT_EQ(inertia->frame()->origin().y(), 2.0f);
  // Variables 1 (first card) and 2 (the angular velocity): the second card's
  // acceleration, every component set, would be a second variable 1, which
  // the database refuses; it is dropped with a warning that names the card's
  // line (84 of the deck) and the values.
  ASSERT_EQ(inertia->numVariables(), 2);
  elementLbcExpectValues(vectorOf(inertia, 1), {0, 0, 5}, "acceleration");
  EXPECT_NE(storeOut_.find("WARNING - The BRIGAC card of line 84 (load case 1): the inertial load LBC [Inertia_lc1_2d] "
                           "holds its translational acceleration from an earlier card: the values (1, 1, 7) are not "
                           "stored."),
            std::string::npos)
      << storeOut_;
  elementLbcExpectValues(vectorOf(inertia, 2), {1, 2, 3}, "angular velocity");
  EXPECT_NE(storeOut_.find("BRIGVE entry for load combination 1 does not have the same origin as the BRIGAC in the "
                           "same load comnbination.  Data will not be written to the Inertial Load LBC "
                           "[Inertia_lc1_2d]"),
            std::string::npos)
      << storeOut_;
  // The card with option 1 read its fifth line: the deck went on after it.
  EXPECT_EQ(card<CZepBRIGACCard>("BRIGAC  ", 2)->loadCase(), 2);
  elementLbcExpectValues(vectorOf(lbcNamed("Inertia_lc2_2d"), 1), {1, 0, 0}, "load case 2");
}

TEST_F(ElementLbcCardTest, SurfaceLineAndBeamLoads) {
  // Two side-1 pressures on the shell add up in variable 2.
  GTraC::Lbc* pressure = lbcNamed("Pressure_lc1_2d");
  ASSERT_NE(pressure, nullptr);
  elementLbcExpectValues(at(pressure, 2, 2), {30}, "shell pressure");
  // The hexahedron's side code 100 is face 2.
  GTraC::Lbc* solid = lbcNamed("Pressure_lc1_3df");
  ASSERT_NE(solid, nullptr);
  elementLbcExpectValues(at(solid, 1, 1, 2), {3}, "solid pressure");
  EXPECT_EQ(solid->entityAt(0, 0)->kind(), 153);
  EXPECT_EQ(solid->entityAt(0, 0)->subId(), 2);
  // Hydrostatic pressure on shell side 1 with value 1.
  LoadVariable v;
  ASSERT_TRUE(lbcNamed("Hydro_lc1_2d")->getVariable(1, v));
  EXPECT_EQ(v.real(), -1.0f);
  elementLbcExpectValues(at(lbcNamed("Component_lc1_2d"), 1, 3), {2, 3, 4}, "components");
  elementLbcExpectValues(at(lbcNamed("Inertial_lc1_2d"), 1, 2), {1, 2, 3}, "volume load");
  // Load type 0 is a force; the first card of the beam stands.
  elementLbcExpectValues(at(lbcNamed("LineLoad_lc1_1d"), 1, 4), {0, 0, -2}, "line load");
  // Concentrated: loaded length 5 of 10 from 2 on.
  GTraC::Lbc* concentrated = lbcNamed("Concentrated_lc1");
  elementLbcExpectValues(at(concentrated, 1, 4), {0, 0, -10}, "concentrated force");
  elementLbcExpectValues(at(concentrated, 3, 4), {4.5f}, "position");
  elementLbcExpectValues(at(concentrated, 4, 4), {50}, "width");
  GTraC::Lbc* distributed = lbcNamed("Distributed_lc1");
  elementLbcExpectValues(at(distributed, 1, 5), {1, 2, 3}, "distributed force");
  elementLbcExpectValues(at(distributed, 2, 5), {4, 5, 6}, "second force");
  elementLbcExpectValues(at(distributed, 5, 5), {0.1f}, "first offset");
  elementLbcExpectValues(at(distributed, 6, 5), {0.2f}, "second offset");
  ASSERT_TRUE(distributed->getVariable(7, v));
  EXPECT_EQ(v.real(), 7.0f);
  EXPECT_NE(storeOut_.find("BELOAD1 card of load case 1: unknown load type 9 - card ignored."), std::string::npos);
}

// The first beam load card of an LBC makes every field of its kind in
// variable order, those it does not fill empty.
TEST_F(ElementLbcCardTest, EveryFieldOfABeamLoadIsMadeInVariableOrder) {
  struct Case {
    const char* lbc;
    std::vector<std::string> suffixes;
    std::vector<int> points;  // per variable
  };
  const Case cases[] = {
      {"Concentrated_lc1", {"_force", "_mom", "_pos", "_wid"}, {1, 0, 1, 1}},
      {"Distributed_lc1", {"_f1", "_f2", "_m1", "_m2", "_L1", "_L2"}, {1, 1, 0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lbc);
    GTraC::Lbc* lbc = lbcNamed(c.lbc);
    ASSERT_NE(lbc, nullptr);
    int previousId = 0;
    for (std::size_t k = 0; k < c.suffixes.size(); ++k) {
      LoadVariable v;
      ASSERT_TRUE(lbc->getVariable(static_cast<int>(k) + 1, v)) << k + 1;
      ASSERT_NE(v.field(), nullptr) << k + 1;
      EXPECT_EQ(v.field()->name().std(), std::string(c.lbc) + c.suffixes[k]);
      EXPECT_EQ(v.field()->numPoints(), c.points[k]) << c.suffixes[k];
      EXPECT_GT(v.field()->id(), previousId) << c.suffixes[k];
      previousId = v.field()->id();
    }
  }
}

}  // namespace

namespace {

// The face of a solid that a side code names, shape by shape and node count by node count:
// every row of the table, read through the cards of one deck.
TEST_F(CardDeckTest, SideCodesNameTheFacesOfEverySolid) {
  struct Solid {
    int type, nodes;
    std::vector<int> faces;  // for the codes 1, 10, 100, 1000, 10000, 100000
  };
  const std::vector<Solid> solids = {
      {33, 4, {2, 1, 4, 3, 0, 0}},  {31, 10, {1, 2, 4, 3, 0, 0}}, {32, 6, {2, 1, 3, 4, 5, 0}},
      {30, 15, {2, 1, 3, 4, 5, 0}}, {21, 8, {3, 6, 2, 4, 1, 5}},  {20, 20, {5, 3, 2, 1, 4, 6}},
      {24, 4, {0, 0, 0, 0, 0, 0}},  // a shell has no solid faces
  };
  std::string deck, loads;
  char line[256];
  for (size_t i = 0; i < solids.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    std::snprintf(line, sizeof line, "GELMNT1 %16.8E%16.8E%16.8E%16.8E\n", 100.0 + number, 1.0 * number,
                  1.0 * solids[i].type, 0.0);
    deck += line;
    for (int k = 0; k < solids[i].nodes; ++k) {
      if (k % 4 == 0) deck += "        ";
      std::snprintf(line, sizeof line, "%16.8E", 100.0 * number + k + 1);
      deck += line;
      if (k % 4 == 3 || k + 1 == solids[i].nodes) deck += "\n";
    }
    // Load type 0 stores nothing; the card only names its element.
    std::snprintf(line, sizeof line, "BEUSLO  %16.8E%16.8E%16.8E%16.8E\n        %16.8E%16.8E%16.8E%16.8E\n", 1.0, 0.0,
                  0.0, 0.0, 1.0 * number, 0.0, 0.0, 0.0);
    loads += line;
  }
  readDeckText("solids.fem", deck + loads + "IEND    \n");
  ASSERT_EQ(deck_->status(), 0);
  passes();
  ASSERT_EQ(count("BEUSLO  "), solids.size());
  const int codes[6] = {1, 10, 100, 1000, 10000, 100000};
  for (size_t i = 0; i < solids.size(); ++i) {
    const auto* c = card<CZepElmLbcCard>("BEUSLO  ", i);
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(c->solidFaceNumber(codes[k]), solids[i].faces[static_cast<size_t>(k)])
          << "type " << solids[i].type << " code " << codes[k];
    EXPECT_EQ(c->solidFaceNumber(2), 0) << "not a side code";
  }
}

}  // namespace
