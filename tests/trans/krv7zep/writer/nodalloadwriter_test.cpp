// Loads at nodes: displacements become BNDISPL and BNBCD contributions,
// forces BNLOAD cards, condition codes BNBCD contributions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/trans/krv7zep/writer/writer_fixture.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/krv7zep/cards/loadcollections.h"
#include "trans/krv7zep/writer/nodalloadwriter.h"
#include "trans/krv7zep/writer/numbering.h"

namespace {

// Passes nodal loads to the displacement, force and condition-code writers and compares the stream
// with expected cards. Forces are written at once, while displacements and codes are gathered in
// global collections and appear only when these are written out. The collections outlive a test,
// so they are cleared around each test and between the cases of a table. A NaN marks a component
// that is not given, as opposed to a zero, which is a value.
const float N = std::nanf("");

std::string bndisplText(int llc, int node, int count, std::vector<double> v) {
  // All six values are read, so v must have six entries even for a node with three dofs.
  return wtest::card("BNDISPL ", {static_cast<double>(llc), 1.0, 0.0, 0.0, static_cast<double>(node),
                                  static_cast<double>(count), v[0], v[1], v[2], v[3], v[4], v[5]}) +
         "\n";
}

std::string bnbcdText(int node, int count, std::vector<double> c) {
  return wtest::card("BNBCD   ",
                     {static_cast<double>(node), static_cast<double>(count), c[0], c[1], c[2], c[3], c[4], c[5]}) +
         "\n";
}

class NodalLoadWriterTest : public wtest::WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    clearBNDISPL();
    clearBNBCD();
  }
  void TearDown() override {
    clearBNDISPL();
    clearBNBCD();
    WriterTest::TearDown();
  }
  GTraC::Node* fnode(int id, int dofs) {
    GTraC::Node* n = node(id, 1, 2, 3);
    // The offset makes the card number differ from the node id, so 101 in an expected card shows
    // that the alternate id was used for node 1.
    n->setAltID(id + 100);
    n->dofCode();
    if (dofs == 3) n->reduceDofs(3, 123);
    return n;
  }
  // A nodal LBC with constant vectors (an empty vector: no variable).
  GTraC::Lbc* lbc(int id, int type, std::vector<float> v1, std::vector<float> v2, std::vector<int> nodes) {
    auto* l = new GTraC::Lbc(id);
    l->setApplicRegion(type, 1, 1, 0, 0);
    if (!v1.empty()) l->setVariable(LoadVariable(1, LoadVariable::REAL_VAL, v1.data(), 1, 0));
    if (!v2.empty()) l->setVariable(LoadVariable(2, LoadVariable::REAL_VAL, v2.data(), 1, 0));
    for (int n : nodes) l->addEntity(1, new LoadEntity(123, n, 0, 0));
    lbcStore().insert(l);
    return l;
  }
  std::string collections() {
    // Codes are written before displacements, so expected texts must name BNBCD first.
    writeAllBNBCD(fem_);
    writeAllBNDISPL(fem_);
    return femText();
  }
  NodeTable nodeTable_{0};
  ElementTable elementTable_{0};
  GTraC::LoadCase loadCase_{1};
};

TEST_F(NodalLoadWriterTest, DisplacementsGiveValuesAndCodes) {
  struct Case {
    std::vector<float> t, r;
    int dofs;
    float scale;
    std::string expected;
  };
  // A zero gives code 1, another value code 2 and a missing component code 0. In the last case 0.5
  // is scaled by 2 to 1, and the NaN becomes 0 on the displacement card.
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 0}, 6, 1, bnbcdText(101, 6, {1, 1, 1, 1, 1, 1})},
      {{0, 0, 0}, {}, 6, 1, bnbcdText(101, 6, {1, 1, 1, 0, 0, 0})},  // BNDISPL of zeros writes nothing
      {{0.5f, N, 0}, {}, 3, 2, bnbcdText(101, 3, {2, 0, 1, 0, 0, 0}) + bndisplText(1, 101, 3, {1, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    ztest::IsolatedStore<GTraC::Node> nodes{nodeStore()};
    ztest::IsolatedStore<GTraC::Lbc> lbcs{lbcStore()};
    ASSERT_EQ(fem_.open(femPath_.c_str()), 0);
    fnode(1, c.dofs);
    writeDisplacements(fem_, *lbc(1, 6, c.t, c.r, {1}), loadCase_, 1, nodeTable_, elementTable_, c.scale);
    EXPECT_EQ(collections(), c.expected) << c.dofs << " " << c.t[0];
    clearBNDISPL();
    clearBNBCD();
  }
}

TEST_F(NodalLoadWriterTest, DisplacementContributionsAddUpOrGiveWayByPriority) {
  const float a[6] = {1, N, 2, N, N, N}, b[6] = {10, 20, N, N, N, N}, p[6] = {N, 5, N, N, N, N};
  // The result is 0 for the first contribution to a load case and node, and 1 once an entry
  // exists, even when the new values change nothing.
  EXPECT_EQ(addBNDISPL(1, 7, 3, a, 0), 0);
  EXPECT_EQ(addBNDISPL(1, 7, 3, b, 0), 1);  // 11, 20, 2
  EXPECT_EQ(addBNDISPL(1, 7, 3, p, 4), 1);  // a priority against none: no change
  EXPECT_EQ(addBNDISPL(2, 7, 3, p, 4), 0);
  // The winning contribution has no second component, so the 5 already there stays.
  EXPECT_EQ(addBNDISPL(2, 7, 3, a, 2), 1);  // the smaller number wins: 1, 5, 2
  // The 5 came with priority 4, which 3 would beat, but it stays: the entry as a whole now has
  // priority 2.
  EXPECT_EQ(addBNDISPL(2, 7, 3, b, 3), 1);  // 3 does not beat 2
  writeAllBNDISPL(fem_);
  EXPECT_EQ(femText(), bndisplText(1, 7, 3, {11, 20, 2, 0, 0, 0}) + bndisplText(2, 7, 3, {1, 5, 2, 0, 0, 0}));
}

TEST_F(NodalLoadWriterTest, ForcesAreOneCardPerNode) {
  fnode(1, 3);
  fnode(2, 6);
  writeNodalForces(fem_, *lbc(1, 7, {1, 2, 3}, {}, {1, 2}), 4, nodeTable_, elementTable_, 2.0f);
  // Forces 1, 2, 3 are doubled by the scale. Without a second vector the moments are 0, and the
  // dof count, 3 or 6, follows the node.
  const std::string expected = wtest::card("BNLOAD  ", {4, 1, 0, 0, 101, 3, 2, 4, 6, 0, 0, 0}) + "\n" +
                               wtest::card("BNLOAD  ", {4, 1, 0, 0, 102, 6, 2, 4, 6, 0, 0, 0}) + "\n";
  EXPECT_EQ(femText(), expected);
}

TEST_F(NodalLoadWriterTest, ConditionCodesBelowFive) {
  struct Case {
    std::vector<float> t, r;
    std::string expected;
  };
  // Code 7 is not below five and is dropped. Only zeros are left beside it, so no card is written
  // at all.
  const std::vector<Case> cases = {
      {{4, 4, 4}, {0, 0, 0}, bnbcdText(101, 6, {4, 4, 4, 0, 0, 0}) + bnbcdText(102, 3, {4, 4, 4, 0, 0, 0})},
      {{7, 0, 0}, {}, ""},
  };
  for (const Case& c : cases) {
    ztest::IsolatedStore<GTraC::Node> nodes{nodeStore()};
    ztest::IsolatedStore<GTraC::Lbc> lbcs{lbcStore()};
    ASSERT_EQ(fem_.open(femPath_.c_str()), 0);
    fnode(1, 6);
    fnode(2, 3);
    writeFixityCodes(fem_, *lbc(1, 1038, c.t, c.r, {1, 2}), 1, nodeTable_, elementTable_, 1.0f);
    EXPECT_EQ(collections(), c.expected) << c.t[0];
    clearBNBCD();
  }
}

}  // namespace
