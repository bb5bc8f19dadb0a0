// Nodal load and boundary-condition cards: one LBC per kind and load case,
// values merged by node, load cases made on first use, and bad cards that
// leave the rest of the deck whole.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/trans/krv7zep/cards/cards_fixture.h"
#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/krv7zep/cards/bnloadcard.h"
#include "trans/krv7zep/cards/bntempcard.h"

namespace {

using cardtest::CardDeckTest;

class NodalLbcCardTest : public CardDeckTest {
 protected:
  GTraC::Lbc* lbcNamed(const std::string& name) {
    DbObjectStoreIterator<GTraC::Lbc> it(lbcStore());
    while (GTraC::Lbc* l = it())
      if (l->name().std() == name) return l;
    return nullptr;
  }
  // Values of variable v's field at the node; NaN marks an unset component.
  std::vector<float> at(GTraC::Lbc* lbc, int variable, int node) {
    LoadVariable v;
    EXPECT_TRUE(lbc->getVariable(variable, v));
    const GTraC::Field* f = v.field();
    EXPECT_NE(f, nullptr);
    for (int i = 0; f && i < f->numPoints(); ++i) {
      const auto* p = f->point(i);
      if (p->entityId() != node) continue;
      std::vector<float> out;
      for (int k = 0; k < f->components(); ++k) out.push_back(p->value(k));
      return out;
    }
    return {};
  }
  ztest::IsolatedStore<GTraC::Lbc> lbcs_{lbcStore()};
};

// Component-wise comparison in which NaN equals NaN.
void nodalLbcExpectValues(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(got[i])) << what << " [" << i << "] = " << got[i];
    else
      EXPECT_FLOAT_EQ(got[i], want[i]) << what << " [" << i << "]";
  }
}

TEST_F(NodalLbcCardTest, CardsGatherIntoOneLbcPerKindAndLoadCase) {
  CMessageLog::resetCounts();
  readDeck("nodal_loads.fem");
  ASSERT_EQ(deck_->status(), 0);
  passes();
  const float N = std::nanf("");
  struct Case {
    const char* lbc;
    int type, variable, node;
    std::vector<float> values;
  };
  const std::vector<Case> cases = {
      {"Force_lc1", 7, 1, 1, {11, 22, 33}},  // 10+1, 20+2, 30+3
      {"Force_lc1", 7, 2, 1, {N, N, N}},     // unset moments stay unset
      {"Force_lc2", 7, 2, 2, {4, 5, 6}},
      {"Displacement_Nodal_lc1", 6, 1, 1, {1.0f, 1.0f, N}},
      {"Displacement_Nodal_5_lc1", 6, 2, 3, {4, 5, 6}},
      {"Temperature_Nodal_lc1", 9, 1, 2, {150}},  // the later card stands
      {"Temperature_Nodal_lc4", 9, 1, 1, {11}},
      {"Temperature_Nodal_lc5", 9, 1, 3, {42}},  // read after the bad cards
  };
  for (const Case& c : cases) {
    GTraC::Lbc* lbc = lbcNamed(c.lbc);
    ASSERT_NE(lbc, nullptr) << c.lbc;
    EXPECT_EQ(lbc->type(), c.type) << c.lbc;
    nodalLbcExpectValues(at(lbc, c.variable, c.node), c.values, c.lbc);
  }
  EXPECT_EQ(lbcNamed("Force_lc3"), nullptr);  // both of its cards are bad
  EXPECT_EQ(lbcStore().entries(), 7u);

  // Field names and the displacement frame.
  LoadVariable v;
  ASSERT_TRUE(lbcNamed("Force_lc2")->getVariable(2, v));
  EXPECT_EQ(v.field()->name().std(), "Force_lc2_lv2");
  ASSERT_NE(lbcNamed("Displacement_Nodal_5_lc1")->frame(), nullptr);
  EXPECT_EQ(lbcNamed("Displacement_Nodal_5_lc1")->frame()->id(), 5);
  EXPECT_FALSE(lbcNamed("Temperature_Nodal_lc1")->getVariable(2, v));

  // Each load case, created on first use, holds its LBCs in the order of the
  // store pass (displacements before forces); a node is in a region once.
  for (const auto& [lc, names] : std::vector<std::pair<int, std::vector<std::string>>>{
           {1, {"Displacement_Nodal_lc1", "Displacement_Nodal_5_lc1", "Force_lc1", "Temperature_Nodal_lc1"}},
           {2, {"Force_lc2"}},
           {4, {"Temperature_Nodal_lc4"}}}) {
    GTraC::LoadCase* loadCase = loadCaseStore().find(lc);
    ASSERT_NE(loadCase, nullptr) << lc;
    ASSERT_EQ(loadCase->numLbcs(), static_cast<int>(names.size())) << lc;
    for (int i = 0; i < loadCase->numLbcs(); ++i) EXPECT_EQ(loadCase->lbcAt(i)->name().std(), names[i]);
  }
  EXPECT_EQ(lbcNamed("Force_lc1")->numEntities(0), 1);

  // The complex card: reals on line 2, imaginary parts on line 3.
  const auto* complexCard = card<CZepBNTEMPCard>("BNTEMP  ", 2);
  EXPECT_TRUE(complexCard->isComplex());
  EXPECT_EQ(complexCard->value(1), 12.0f);
  EXPECT_EQ(complexCard->imaginary(0), 13.0f);
  EXPECT_EQ(complexCard->imaginary(1), 14.0f);

  // The card cut short and the card on an undefined node.
  EXPECT_FALSE(card<CZepBNLOADCard>("BNLOAD  ", 3)->complete());
  EXPECT_NE(readOut_.find("BNLOAD card of load case 3 for entity 1 ends before its 6 values - card ignored."),
            std::string::npos)
      << readOut_;
  EXPECT_NE(storeOut_.find("BNLOAD card of line 35 (load case 3): node 9 is not defined - card ignored."),
            std::string::npos)
      << storeOut_;
  EXPECT_EQ(count("BNTEMP  "), 4u);
}

TEST_F(NodalLbcCardTest, LbcNameTakesTheLowestFreeNumber) {
  readDeckText("empty.fem", "IEND      0.00000000E+00\n");
  CZepBNLOADCard c;
  EXPECT_EQ(c.lbcName(*model_, "retained_nd7_").std(), "retained_nd7_1");
  for (const char* name : {"retained_nd7_1", "retained_nd7_3"}) {
    auto* lbc = new GTraC::Lbc(lbcStore().entries());
    lbc->setApplicRegion(1038, 1, 1, 0, 0);
    lbc->setName(name);
    model_->addLbc(lbc);
  }
  EXPECT_EQ(c.lbcName(*model_, "retained_nd7_").std(), "retained_nd7_2");
}

}  // namespace

namespace {

// BNBCD: fixed codes zero the node's displacements in load case 1 and
// correct those of other load cases; retained codes share one LBC by codes
// and frame; a dependent code without an MPC is reported once.
TEST_F(NodalLbcCardTest, ConditionCodesBecomeFixedAndRetainedDofs) {
  readDeck("bnbcd.fem");
  ASSERT_EQ(deck_->status(), 0);
  passes();
  const float N = std::nanf("");
  struct Case {
    const char* lbc;
    int variable, node;
    std::vector<float> values;
  };
  const std::vector<Case> cases = {
      {"Displacement_Nodal_lc1", 1, 7, {0, 0, 0}},
      {"Displacement_Nodal_lc1", 2, 7, {N, N, N}},
      {"Displacement_Nodal_lc3", 1, 7, {0, 0, 0}},  // 1, 2, 3 given, fixed by the codes
      {"Displacement_Nodal_lc3", 2, 7, {N, N, N}},  // 4, 5, 6 given, free by the codes
  };
  for (const Case& c : cases) {
    GTraC::Lbc* lbc = lbcNamed(c.lbc);
    ASSERT_NE(lbc, nullptr) << c.lbc;
    nodalLbcExpectValues(at(lbc, c.variable, c.node), c.values, c.lbc);
  }
  EXPECT_EQ(lbcNamed("Displacement_Nodal_lc1")->numEntities(0), 1);

  // Retained LBCs: nodes 9 and 10 (frame 5) share one, nodes 11 and 12
  // another; six codes 2 are retained too; codes 2 2 2 0 0 0 are dropped.
  struct Retained {
    const char* name;
    std::vector<int> nodes;
    float t, r;
    int frame;
  };
  const std::vector<Retained> retained = {
      {"retained_nd9_1", {9, 10}, 4, 4, 5}, {"retained_nd11_1", {11, 12}, 4, 0, 0}, {"retained_nd13_1", {13}, 2, 2, 0}};
  int count1038 = 0;
  DbObjectStoreIterator<GTraC::Lbc> it(lbcStore());
  while (GTraC::Lbc* l = it()) count1038 += l->type() == 1038;
  EXPECT_EQ(count1038, 3);
  for (const Retained& r : retained) {
    GTraC::Lbc* lbc = lbcNamed(r.name);
    ASSERT_NE(lbc, nullptr) << r.name;
    EXPECT_EQ(lbc->type(), 1038);
    ASSERT_EQ(lbc->numEntities(0), static_cast<int>(r.nodes.size())) << r.name;
    for (size_t i = 0; i < r.nodes.size(); ++i)
      EXPECT_EQ(lbc->entityAt(0, static_cast<int>(i))->node()->id(), r.nodes[i]) << r.name;
    LoadVariable v;
    ASSERT_TRUE(lbc->getVariable(1, v));
    EXPECT_EQ(v.vector(2), r.t) << r.name;
    ASSERT_TRUE(lbc->getVariable(2, v));
    EXPECT_EQ(v.vector(0), r.r) << r.name;
    EXPECT_EQ(lbc->frame()->id(), r.frame) << r.name;
    EXPECT_TRUE(loadCaseStore().find(1)->containsLbc(lbc->id())) << r.name;
  }

  const std::string warning = "**WARNING** BLDEP card missing for node 8 for DOF 1.\n";
  EXPECT_NE(storeOut_.find(warning), std::string::npos) << storeOut_;
  EXPECT_EQ(storeOut_.find(warning), storeOut_.rfind(warning));
  EXPECT_EQ(storeOut_.find("node 99"), std::string::npos);
}

}  // namespace

namespace {

// Dependent codes of nodes that BLDEP cards name need no warning; codes of
// dofs that no MPC names do.
TEST_F(NodalLbcCardTest, DependentCodesAreCheckedAgainstTheMpcs) {
  std::string deck = cardtest::readText(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/cards/bldep.fem");
  deck = deck.substr(0, deck.find("IEND"));
  deck +=
      "BNBCD     2.00000000E+00  6.00000000E+00  3.00000000E+00  3.00000000E+00\n"
      "          3.00000000E+00  3.00000000E+00  3.00000000E+00  3.00000000E+00\n"
      "IEND      0.00000000E+00\n";
  readDeckText("bldep_bnbcd.fem", deck);
  ASSERT_EQ(deck_->status(), 0);
  passes();
  // The BLDEP cards make node 2's dofs 1 to 3 dependent.
  EXPECT_EQ(storeOut_, "**WARNING** BLDEP card missing for node 2 for DOF 4.\n");
}

}  // namespace
