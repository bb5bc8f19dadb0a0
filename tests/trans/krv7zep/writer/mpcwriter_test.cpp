// MPC section: definition and end TEXT cards, BLDEP cards of the MPC kinds,
// fix codes gathered in the BNBCD collection.
#include <memory>

#include "tests/trans/krv7zep/writer/load_fixture.h"

#include "trans/gtrac/model/model_util.h"
#include "trans/krv7zep/common/version.h"
#include "trans/krv7zep/writer/mpcwriter.h"
#include "trans/krv7zep/writer/numbering.h"

namespace {

using loadtest::f;
using loadtest::LoadWriterTest;

// Builds small MPCs between nodes at chosen points and compares the stream with cards worked by
// hand. Some tests call one writer directly; others put MPCs in the store and let writeMpcs
// produce the whole section. BLDEP and TEXT cards go straight to the stream, but fix codes are
// only collected, so a test must call writeAllBNBCD to see them and clearBNBCD before collecting a
// new batch. Nodes carry a second number (11 for node 1), and the cards are expected to show that
// one.
std::string line(const char* key, double a, double b, double c, double d) {
  return std::string(key) + f(a) + f(b) + f(c) + f(d) + "\n";
}
// Fills the eight columns of the keyword on a continuation line.
const std::string B8(8, ' ');

class MpcWriterTest : public LoadWriterTest {
 protected:
  void SetUp() override {
    // Nodes 1 and 3 share the origin, so the arm from either of them to node 2 is (1, 2, 3), and
    // the arm between the two is zero.
    node(1, 0, 0, 0, 11);
    node(2, 1, 2, 3, 12);
    node(3, 0, 0, 0, 13);
  }
  // Gives the MPC one dependent and one independent term, both with coefficient 1. The returned
  // object is already in the store; a test that needs more terms adds them to it.
  GTraC::Mpc* mpc(int id, int type, std::vector<int> dep, std::vector<int> depDofs, std::vector<int> indep,
                  std::vector<int> indepDofs) {
    auto* m = new GTraC::Mpc(id);
    m->define(type);
    m->addDepTerm(
        MpcTerm(1, 1.0f, static_cast<int>(dep.size()), dep.data(), static_cast<int>(depDofs.size()), depDofs.data()));
    m->addIndepTerm(MpcTerm(2, 1.0f, static_cast<int>(indep.size()), indep.data(), static_cast<int>(indepDofs.size()),
                            indepDofs.data()));
    mpcStore().insert(m);
    return m;
  }
  NodeTable nt_{1};
};

TEST_F(MpcWriterTest, DefinitionCardListsTermsAndEndCardCloses) {
  GTraC::Mpc* m = mpc(7, 13, {2}, {1, 2, 3}, {1}, {1, 2, 3, 4, 5, 6});
  writeZkpMpcDefinition(fem_, *m);
  writeZkpMpcEnd(fem_, *m);
  // The third number of a TEXT card counts the lines that follow: nine for the definition, one for
  // the end card. Dof lists are printed as digits, so 1, 2, 3 reads 123.
  std::string expected =
      line("TEXT    ", 131603, 7, 9, 64) + B8 + "Start of definition of ZKP MPC [       7]\n" + B8 +
      "This card defines an ZKP specific MPC, using following BLDEPs\n" + B8 + "Type:         13 Const: " + f(0) + B8 +
      "SubMpcs:       1\n" + B8 + "Num Dependent Terms:           1 Num Independent Terms:        1\n" + B8 +
      " Sub:          1\n" + B8 + "    Dep: Coeff: " + f(1) + "  Dofs:      123 N_node:       1\n" + B8 + "      12\n" +
      B8 + "  Indep: Coeff: " + f(1) + "  Dofs:   123456 N_node:       1\n" + B8 + "      11\n" +
      line("TEXT    ", 131604, 7, 1, 64) + std::string(16, ' ') + "End of definition of ZKP MPC [       7]\n";
  EXPECT_EQ(output(), expected);
}

TEST_F(MpcWriterTest, RigidLinkTermsFollowTheOffsetAndFixCodesGoToBnbcd) {
  // Dependent node 2 at (1, 2, 3) on node 1 at the origin: r = (1, 2, 3).
  GTraC::Mpc* m = mpc(7, 13, {2}, {1, 2, 3}, {1}, {1, 2, 3, 4, 5, 6});
  writeRigidLinkMpc(fem_, *m);
  writeAllBNBCD(fem_);
  // Each translation follows the independent node's translation plus rotation cross r. Dof 1 takes
  // 3 times rotation 5 and -2 times rotation 6, dof 2 takes -3 and 1 of rotations 4 and 6, dof 3
  // takes 2 and -1 of rotations 4 and 5. That makes the nine lines announced in the header. The
  // three dependent dofs get code 3, the rotations 0.
  EXPECT_EQ(output(), line("BLDEP   ", 12, 11, 3, 9) + line(B8.c_str(), 1, 1, 1, 0) + line(B8.c_str(), 1, 5, 3, 0) +
                          line(B8.c_str(), 1, 6, -2, 0) + line(B8.c_str(), 2, 2, 1, 0) + line(B8.c_str(), 2, 4, -3, 0) +
                          line(B8.c_str(), 2, 6, 1, 0) + line(B8.c_str(), 3, 3, 1, 0) + line(B8.c_str(), 3, 4, 2, 0) +
                          line(B8.c_str(), 3, 5, -1, 0) + line("BNBCD   ", 12, 6, 3, 3) + line(B8.c_str(), 3, 0, 0, 0));
}

TEST_F(MpcWriterTest, PairsOfEqualNodesGiveOnlyTheTextCards) {
  mpc(7, 13, {1}, {1, 2, 3}, {1}, {1, 2, 3});
  writeMpcs(fem_, nt_);
  std::string text = output();
  // The newline and the padding are part of the search because the definition text itself mentions
  // BLDEPs.
  EXPECT_EQ(text.find("\nBLDEP   "), std::string::npos);
  EXPECT_NE(text.find("End of definition of ZKP MPC"), std::string::npos);
  EXPECT_EQ(numBNBCD(), 0);
}

TEST_F(MpcWriterTest, RepeatedRbe2PairIsReportedAndAddsNothing) {
  auto* m = new GTraC::Mpc(9);
  m->define(14);
  // Node 2 is listed twice, so the pair with node 1 comes up twice: the first gives the card, the
  // second only the message.
  int dep[2] = {2, 2};
  int dofs[1] = {1};
  int indep[1] = {1};
  m->addDepTerm(MpcTerm(1, 1.0f, 2, dep, 1, dofs));
  m->addIndepTerm(MpcTerm(2, 1.0f, 1, indep, 1, dofs));
  mpcStore().insert(m);
  testing::internal::CaptureStdout();
  writeRbe2Mpc(fem_, *m);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unexpected data in RBE2 MPC.\n");
  // The independent term lists dof 1 alone, yet the couplings to rotations 5 and 6 are expected
  // too. The header therefore has one dependent dof and three lines.
  EXPECT_EQ(output(), line("BLDEP   ", 12, 11, 1, 3) + line(B8.c_str(), 1, 1, 1, 0) + line(B8.c_str(), 1, 5, 3, 0) +
                          line(B8.c_str(), 1, 6, -2, 0));
}

// Type 12 pairs dependent term i with independent term i; type 15 links the first dependent
// node to every independent node with the weight coefficient / (nodes x coefficients). Worked
// by hand with r = (1, 2, 3) from node 1 (and node 3) at the origin to node 2.
TEST_F(MpcWriterTest, PairedAndWeightedRigidLinksTakeTheirOwnPairsAndWeights) {
  GTraC::Mpc* paired = mpc(8, 12, {2}, {1, 2}, {1}, {1, 2, 3, 4, 5, 6});
  int three[1] = {3}, one[1] = {1}, dofs[2] = {1, 2}, all[6] = {1, 2, 3, 4, 5, 6};
  paired->addDepTerm(MpcTerm(3, 1.0f, 1, three, 2, dofs));
  // The second pair joins nodes 3 and 1, which coincide. With a zero arm the rotation couplings
  // vanish and are left out, so its card has two lines where the first pair has six.
  paired->addIndepTerm(MpcTerm(4, 1.0f, 1, one, 6, all));
  writePairedRigidLinkMpc(fem_, *paired);
  writeAllBNBCD(fem_);
  // Drops the codes of nodes 12 and 13, so that the next writeAllBNBCD shows those of the weighted
  // link alone.
  clearBNBCD();
  std::string expected = line("BLDEP   ", 12, 11, 2, 6) + line(B8.c_str(), 1, 1, 1, 0) + line(B8.c_str(), 1, 5, 3, 0) +
                         line(B8.c_str(), 1, 6, -2, 0) + line(B8.c_str(), 2, 2, 1, 0) + line(B8.c_str(), 2, 4, -3, 0) +
                         line(B8.c_str(), 2, 6, 1, 0) + line("BLDEP   ", 13, 11, 2, 2) + line(B8.c_str(), 1, 1, 1, 0) +
                         line(B8.c_str(), 2, 2, 1, 0) + line("BNBCD   ", 12, 6, 3, 3) + line(B8.c_str(), 0, 0, 0, 0) +
                         line("BNBCD   ", 13, 6, 3, 3) + line(B8.c_str(), 0, 0, 0, 0);

  GTraC::Mpc* weighted = mpc(9, 15, {2}, {1}, {1, 3}, {1, 5, 6});
  writeWeightedRigidLinkMpc(fem_, *weighted);
  writeAllBNBCD(fem_);
  // Two independent nodes of coefficient 1: each weighs 1/2.
  for (double b : {11.0, 13.0})
    expected += line("BLDEP   ", 12, b, 1, 3) + line(B8.c_str(), 1, 1, 0.5, 0) + line(B8.c_str(), 1, 5, 1.5, 0) +
                line(B8.c_str(), 1, 6, -1, 0);
  // Node 12 is the dependent node on both BLDEP cards but gets a single code card, with 3 for its
  // one dependent dof.
  expected += line("BNBCD   ", 12, 6, 3, 0) + line(B8.c_str(), 0, 0, 0, 0);
  EXPECT_EQ(output(), expected);
}

TEST_F(MpcWriterTest, TwoNodeInterpolationWeighsByNearnessAndCodesOnlyTheFirst) {
  // This MPC is passed to the writer directly and never enters the store, so the test owns it.
  auto owned = std::make_unique<GTraC::Mpc>(4);
  GTraC::Mpc* m = owned.get();
  m->define(52);
  node(4, 4, 0, 0, 14);
  node(5, 1, 0, 0, 15);
  int dep[1] = {5}, b1[1] = {1}, b2[1] = {4}, dofs[1] = {1};
  m->addDepTerm(MpcTerm(1, 1.0f, 1, dep, 1, dofs));
  m->addIndepTerm(MpcTerm(2, 1.0f, 1, b1, 1, dofs));
  m->addIndepTerm(MpcTerm(3, 1.0f, 1, b2, 1, dofs));
  writeTwoNodeInterpolationMpc(fem_, *m);
  writeAllBNBCD(fem_);
  // Node 5 has no element: six dofs; d1 = 1, d2 = 3.
  std::string out = output();
  // The nearer node weighs more: the first gets d2 / (d1 + d2) = 3/4 and the second d1 / (d1 + d2)
  // = 1/4. The terms list only dof 1, but all six dofs are coupled, each with its own counterpart
  // and without arm terms.
  std::string expected = line("BLDEP   ", 15, 11, 6, 6);
  for (int h = 1; h <= 6; ++h) expected += line(B8.c_str(), h, h, 0.75, 0);
  expected += line("BLDEP   ", 15, 14, 6, 6);
  for (int h = 1; h <= 6; ++h) expected += line(B8.c_str(), h, h, 0.25, 0);
  expected += line("BNBCD   ", 15, 6, 3, 3) + line(B8.c_str(), 3, 3, 3, 3);
  EXPECT_EQ(out, expected);
}

TEST_F(MpcWriterTest, OtherTypesUseTheStructureCardAndTwelveCouplings) {
  mpc(8, 2, {2}, {1, 2, 3, 4, 5, 6}, {1}, {1, 2, 3, 4, 5, 6});
  writeMpcs(fem_, nt_);
  std::string text = output();
  // The first line holds the type, then the numbers of node pairs, dependent nodes and independent
  // nodes. Triples follow two to a line, so one pair leaves its line half unused, and the card
  // counts two lines.
  std::string structure = line("TEXT    ", 12, 8, 2, 68) + B8 +
                          "         2         1         1         1         0         0\n" + B8 +
                          "         0         0         0         0         0         0\n";
  EXPECT_NE(text.find(structure), std::string::npos) << text;
  // Twelve lines: nine for the translations with their arm terms, as for a rigid link, and one for
  // each rotation, which depends only on itself.
  std::string bldep = line("BLDEP   ", 12, 11, 6, 12) + line(B8.c_str(), 1, 1, 1, 0) + line(B8.c_str(), 1, 5, 3, 0) +
                      line(B8.c_str(), 1, 6, -2, 0) + line(B8.c_str(), 2, 2, 1, 0) + line(B8.c_str(), 2, 4, -3, 0) +
                      line(B8.c_str(), 2, 6, 1, 0) + line(B8.c_str(), 3, 3, 1, 0) + line(B8.c_str(), 3, 4, 2, 0) +
                      line(B8.c_str(), 3, 5, -1, 0) + line(B8.c_str(), 4, 4, 1, 0) + line(B8.c_str(), 5, 5, 1, 0) +
                      line(B8.c_str(), 6, 6, 1, 0);
  EXPECT_NE(text.find(bldep), std::string::npos) << text;
  EXPECT_LT(text.find("Start of definition"), text.find(structure));
  EXPECT_LT(text.find(bldep), text.find("End of definition"));
  // The number of collected entries varies with the solver environment, so the test asks for that
  // setting instead of fixing one number.
  EXPECT_EQ(numBNBCD(), readSolverEnvironment() == 0 ? 2 : 1);
}

// Dependent dofs 1 2 3 against independent dofs 4 5 6 1 at arm (1, 2, 3)
// and factor 2: the coupled pairs in dependent-then-independent order,
// with the coefficients of the rigid-link table worked by hand.
TEST_F(MpcWriterTest, DofLinesCountAndWriteTheCoupledPairs) {
  int nodes[1] = {1};
  int depDofs[3] = {1, 2, 3}, indepDofs[4] = {4, 5, 6, 1};
  const MpcTerm dep(1, 1.0f, 1, nodes, 3, depDofs), indep(2, 1.0f, 1, nodes, 4, indepDofs);
  const Vector arm(1.0f, 2.0f, 3.0f);
  // Mode 1 only counts; mode 2 also writes. Three calls are made, but the stream holds the seven
  // lines of the second alone. Of the twelve dof combinations, dof 1 couples with 5, 6 and 1, dof
  // 2 with 4 and 6, and dof 3 with 4 and 5.
  EXPECT_EQ(dofLines(1, fem_, dep, indep, 0, arm, 2.0f), 7);
  EXPECT_EQ(dofLines(2, fem_, dep, indep, 0, arm, 2.0f), 7);
  EXPECT_EQ(dofLines(1, fem_, indep, indep, 0, arm, 2.0f), 6);  // 4-4, 5-5, 6-6, 1-5, 1-6, 1-1
  // Within a dependent dof the lines keep the order of the independent list, 4 5 6 1, so 1-1 comes
  // after 1-5 and 1-6. The factor scales each coefficient: 3 becomes 6 and -2 becomes -4.
  const std::string expected = line(B8.c_str(), 1, 5, 6, 0) + line(B8.c_str(), 1, 6, -4, 0) +
                               line(B8.c_str(), 1, 1, 2, 0) + line(B8.c_str(), 2, 4, -6, 0) +
                               line(B8.c_str(), 2, 6, 2, 0) + line(B8.c_str(), 3, 4, 4, 0) +
                               line(B8.c_str(), 3, 5, -2, 0);
  EXPECT_EQ(output(), expected);
}

// Three dependent nodes on one independent node: three pairs, so the text
// card holds two triple lines, the second completed with a zero triple;
// each dependent node gets its own BLDEP header with its three couplings.
// Terms without a coupled dof pair give only the opening and closing cards.
TEST_F(MpcWriterTest, OddPairCountsCompleteTheLastTripleLineAndUncoupledTermsWriteNothing) {
  node(4, 0, 5, 0, 14);
  // The independent dofs are translations only, so the arms don't show: each of the three nodes
  // gets the same three unit couplings, wherever it lies.
  mpc(9, 3, {2, 3, 4}, {1, 2, 3}, {1}, {1, 2, 3});
  // Rotation 4 does not depend on translation 1, so this MPC has a node pair but no coupled dofs.
  mpc(10, 3, {2}, {4}, {1}, {1});
  writeMpcs(fem_, nt_);
  const std::string text = output();
  const std::string zeros = B8 + "         0         0         0         0         0         0\n";
  const std::string structure = line("TEXT    ", 12, 9, 3, 68) + B8 +
                                "         3         3         3         1         0         0\n" + zeros + zeros;
  EXPECT_NE(text.find(structure), std::string::npos) << text;
  const std::string identity =
      line(B8.c_str(), 1, 1, 1, 0) + line(B8.c_str(), 2, 2, 1, 0) + line(B8.c_str(), 3, 3, 1, 0);
  const std::string bldep = line("BLDEP   ", 12, 11, 3, 3) + identity + line("BLDEP   ", 13, 11, 3, 3) + identity +
                            line("BLDEP   ", 14, 11, 3, 3) + identity;
  EXPECT_NE(text.find(bldep), std::string::npos) << text;
  EXPECT_EQ(text.find(line("TEXT    ", 12, 10, 2, 68)), std::string::npos) << text;
  // Searching from the definition of MPC 10 onwards keeps the BLDEP cards of MPC 9 out of the
  // check.
  const std::size_t start = text.find("ZKP MPC [      10]");
  ASSERT_NE(start, std::string::npos) << text;
  EXPECT_EQ(text.find("\nBLDEP", start), std::string::npos) << text;
}

// One dependent node on two independent nodes (type 51): a BLDEP card for each pair, in the
// order of the text card's triples, naming its own independent node, and with the number of dof
// lines that follow it (three), not the number of pairs, in its fourth field.
TEST_F(MpcWriterTest, EachNodePairGetsACardCountingItsDofLines) {
  mpc(11, 51, {2}, {1, 2, 3}, {1, 3}, {1, 2, 3});
  writeMpcs(fem_, nt_);
  const std::string text = output();
  const std::string structure = line("TEXT    ", 12, 11, 2, 68) + B8 +
                                "        51         2         1         2         0         0\n" + B8 +
                                "         0         0         0         0         0         0\n";
  EXPECT_NE(text.find(structure), std::string::npos) << text;
  const std::string identity =
      line(B8.c_str(), 1, 1, 1, 0) + line(B8.c_str(), 2, 2, 1, 0) + line(B8.c_str(), 3, 3, 1, 0);
  const std::string bldep = line("BLDEP   ", 12, 11, 3, 3) + identity + line("BLDEP   ", 12, 13, 3, 3) + identity;
  EXPECT_NE(text.find(bldep), std::string::npos) << text;
  // Pass 4 returns the dof lines summed over the pairs: two pairs with three lines each.
  EXPECT_EQ(mpcPass(4, fem_, *mpcStore().find(11), nt_, 12), 6);
}

TEST(MpcTermDofCode, DigitsInListOrder) {
  int nodes[1] = {1};
  int dofs[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(mpcTermDofCode(MpcTerm(1, 1.0f, 1, nodes, 6, dofs), 0), 123456);
  // The array still holds six dofs, but a count of 0 gives code 0: the count decides how many are
  // read.
  EXPECT_EQ(mpcTermDofCode(MpcTerm(1, 1.0f, 1, nodes, 0, dofs), 0), 0);
}

}  // namespace
