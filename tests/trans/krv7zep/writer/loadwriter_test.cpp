// Load writers: pressures, inertial loads, nodal accelerations, element
// temperatures and the load section with its collected cards.
#include "tests/trans/krv7zep/writer/load_fixture.h"

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/param_set.h"
#include "trans/krv7zep/writer/inertiawriter.h"
#include "trans/krv7zep/writer/loadwriter.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/numbering.h"
#include "trans/krv7zep/writer/pressurewriter.h"
#include "trans/krv7zep/conventions/zepra_elements.h"
#include "trans/krv7zep/writer/temperaturewriter.h"

namespace {

using loadtest::f;
using loadtest::LoadWriterTest;

// Lines after the first of a card have 8 blanks where the card name would be.
const std::string B8(8, ' ');

// One line of a card with its newline, so expected cards can be joined and compared with the whole
// file.
std::string line(const char* key, double a, double b, double c, double d) {
  return std::string(key) + loadtest::f(a) + loadtest::f(b) + loadtest::f(c) + loadtest::f(d) + "\n";
}

// A unit square as element 10 and a triangle on three of its nodes as element 11. Loads name these
// ids, while the cards show the numbers 7 and 8.
class PressureTest : public LoadWriterTest {
 protected:
  void SetUp() override {
    node(1, 0, 0, 0, 1);
    node(2, 1, 0, 0, 2);
    node(3, 1, 1, 0, 3);
    node(4, 0, 1, 0, 4);
    element(10, 4, {1, 2, 3, 4}, 7);
    element(11, 3, {1, 2, 3}, 8);
  }
};

// Variable 1 is written first, negated and with side 3; variable 2 keeps its sign and has side 1.
// The second line of a card has the element number, its 4 nodes and the side, the third one value
// per node.
TEST_F(PressureTest, ShellFaceTopPressureIsNegatedWithSideThreeAndBottomKeepsSideOne) {
  GTraC::Lbc* p = lbc(1, 8, 2, 2, "press");
  real(p, 1, 2.0f);
  real(p, 2, 2.0f);
  p->addEntity(1, new LoadEntity(124, 10, 0, 0));
  NodeTable nt(1);
  ElementTable et(1);
  writeSurfacePressureLoads(fem_, *p, 3, nt, et, 1.0f);
  EXPECT_EQ(output(), line("BEUSLO  ", 3, 1, 0, 0) + line(B8.c_str(), 7, 4, 0, 3) + line(B8.c_str(), -2, -2, -2, -2) +
                          line("BEUSLO  ", 3, 1, 0, 0) + line(B8.c_str(), 7, 4, 0, 1) + line(B8.c_str(), 2, 2, 2, 2));
}

// 1.5 times the LBC's own scale 2 times the factor 1.5 passed in gives 4.5. Three nodes leave one
// place on the line, which is filled with 0.
TEST_F(PressureTest, TriangleFaceEndsThirdLineWithZeroAndScaleMultiplies) {
  GTraC::Lbc* p = lbc(1, 8, 2, 2, "press");
  real(p, 2, 1.5f);
  p->setScale(2.0f);
  p->addEntity(1, new LoadEntity(124, 11, 0, 0));
  NodeTable nt(1);
  ElementTable et(1);
  writeSurfacePressureLoads(fem_, *p, 1, nt, et, 1.5f);
  EXPECT_EQ(output(), line("BEUSLO  ", 1, 1, 0, 0) + line(B8.c_str(), 8, 3, 0, 1) + line(B8.c_str(), 4.5, 4.5, 4.5, 0));
}

TEST_F(PressureTest, NoPressureVariableWritesNothing) {
  GTraC::Lbc* p = lbc(1, 8, 2, 2, "press");
  // Variable 5 is neither of the two pressures, so the entity gets no card.
  real(p, 5, 1.0f);
  p->addEntity(1, new LoadEntity(124, 10, 0, 0));
  NodeTable nt(1);
  ElementTable et(1);
  writeSurfacePressureLoads(fem_, *p, 1, nt, et, 1.0f);
  EXPECT_EQ(output(), "");
}

TEST_F(PressureTest, EdgeLoadOfFourNodeShellHasSixValues) {
  GTraC::Lbc* l = lbc(1, 1046, 2, 2, "edge");
  const float force[3] = {1, 2, 3};
  // The force is repeated for both nodes of the edge, giving 6 values behind a leading 0: 0 1 2 3,
  // then 1 2 3 and a filling 0. This call takes a finished force and applies no scale.
  writeEdgeLineLoad(fem_, 2, *l, elementStore().find(10), 7, 1, 1, force);
  EXPECT_EQ(output(), line("BELLO2  ", 2, 1, 0, 0) + line(B8.c_str(), 7, 6, 0, 1) + line(B8.c_str(), 0, 1, 2, 3) +
                          line(B8.c_str(), 1, 2, 3, 0));
}

// Variable 1 gives the card with 1 in its second field, the force, and variable 2 the one with 3,
// the moment. Each loaded edge gets its force card and then its moment card before the next
// element follows.
TEST_F(PressureTest, ElementForcesOnEdgesWriteForceAndMomentCardsOfTwoDimensionalElementsOnly) {
  GTraC::Lbc* l = lbc(1, 1046, 2, 2, "edge");
  real(l, 1, 1, 2, 3, true);
  real(l, 2, 0, 0, 4, true);
  // The scale 2 times the factor 0.5 is 1, so the cards show the values as entered.
  l->setScale(2.0f);
  l->addEntity(1, new LoadEntity(154, 10, 1, 0));
  l->addEntity(1, new LoadEntity(124, 11, 0, 0));  // no edge: no card
  element(12, 4, {1, 2, 3, 4}, 9, false);          // no property set: its shape makes it a shell
  l->addEntity(1, new LoadEntity(154, 12, 1, 0));
  writeElementForceLoads(fem_, *l, 5, 0.5f);
  // The edge number is asked from zepraLineNumber, which wants the entity's position, so the
  // entity is searched by kind and element. Element 12 has the same shape, nodes and edge, hence
  // the same number.
  float edge = 0.0f;
  for (int j = 0; j < l->numEntities(0); ++j)
    if (l->entityAt(0, j)->kind() == 154 && l->entityAt(0, j)->elementId() == 10) edge = zepraLineNumber(*l, j);
  // If the entity were not found, edge would stay 0 and the comparison would use a number that
  // means nothing.
  ASSERT_GT(edge, 0.0f);
  EXPECT_EQ(output(),
            line("BELLO2  ", 5, 1, 0, 0) + line(B8.c_str(), 7, 6, 0, edge) + line(B8.c_str(), 0, 1, 2, 3) +
                line(B8.c_str(), 1, 2, 3, 0) + line("BELLO2  ", 5, 3, 0, 0) + line(B8.c_str(), 7, 6, 0, edge) +
                line(B8.c_str(), 0, 0, 0, 4) + line(B8.c_str(), 0, 0, 4, 0) + line("BELLO2  ", 5, 1, 0, 0) +
                line(B8.c_str(), 9, 6, 0, edge) + line(B8.c_str(), 0, 1, 2, 3) + line(B8.c_str(), 1, 2, 3, 0) +
                line("BELLO2  ", 5, 3, 0, 0) + line(B8.c_str(), 9, 6, 0, edge) + line(B8.c_str(), 0, 0, 0, 4) +
                line(B8.c_str(), 0, 0, 4, 0));
}

// A moment variable that is present but zero adds no card: the name stands at the start of the
// text and nowhere after it.
TEST_F(PressureTest, ZeroMomentWritesOnlyTheForceCard) {
  GTraC::Lbc* l = lbc(1, 1046, 2, 2, "edge");
  real(l, 1, 1, 0, 0, true);
  real(l, 2, 0, 0, 0, true);
  l->addEntity(1, new LoadEntity(154, 10, 2, 0));
  writeElementForceLoads(fem_, *l, 1, 1.0f);
  const std::string text = output();
  EXPECT_EQ(text.find("BELLO2  "), 0u) << text;
  EXPECT_EQ(text.find("BELLO2  ", 1), std::string::npos) << text;
}

class InertiaTest : public LoadWriterTest {
 protected:
  // The six components follow eight leading values, translation first and rotation last, and two
  // zeros fill the fourth line. BRIGAC and BRIGVE share this layout and differ in the name.
  std::string brig(const char* key, const float v[6]) {
    return line(key, 1, 0, 0, 0) + line(B8.c_str(), 0, 0, 0, 0) + line(B8.c_str(), v[0], v[1], v[2], v[3]) +
           line(B8.c_str(), v[4], v[5], 0, 0);
  }
};

// Variable 1 alone gives the acceleration card. The absent velocity is reported as a warning and
// the result is still 0.
TEST_F(InertiaTest, TranslationalAccelerationWritesBrigacOnly) {
  GTraC::Lbc* l = lbc(1, 10, 1, 0, "grav");
  real(l, 1, 0, 0, -9.81f, true);
  testing::internal::CaptureStdout();
  EXPECT_EQ(writeInertialLoads(fem_, *l, 1, 1.0f), 0);
  std::string log = testing::internal::GetCapturedStdout();
  const float a[6] = {0, 0, -9.81f, 0, 0, 0};
  EXPECT_EQ(output(), brig("BRIGAC  ", a));
  EXPECT_NE(log.find("Writing BRIGAC entries for load case [grav]"), std::string::npos);
  EXPECT_NE(log.find("WARNING inertial load has no velocity data supplied. Velocity component of LBC [grav]"),
            std::string::npos);
}

// Velocity is scaled linearly: 10 times 2 is 20, in the last component, the rotation about z.
// Compare the nodal accelerations, where the scale enters squared.
TEST_F(InertiaTest, ScaledRotationalVelocityGivesBrigveAndAccelerationWarning) {
  GTraC::Lbc* l = lbc(1, 10, 1, 0, "spin");
  real(l, 2, 0, 0, 10, true);
  testing::internal::CaptureStdout();
  EXPECT_EQ(writeInertialLoads(fem_, *l, 1, 2.0f), 0);
  std::string log = testing::internal::GetCapturedStdout();
  const float w[6] = {0, 0, 0, 0, 0, 20};
  EXPECT_EQ(output(), brig("BRIGVE  ", w));
  EXPECT_NE(log.find("WARNING inertial load has no acceleration data supplied."), std::string::npos);
}

class AccelerationTest : public LoadWriterTest {};

// Node 1 lies at x = 1 and turns at 1 about z. With scale 2 the acceleration is -(2 x 2) x 1 = -4,
// and the second call for case 2 adds another -4 to give -8. Case 1 with scale 1 gives -1. Node 2
// lies on the axis and gets zeros, but still a card.
TEST_F(AccelerationTest, CentripetalPartGrowsWithSquareOfScaleAndCardsMergeAndSort) {
  GTraC::Node* n1 = node(1, 1, 0, 0, 5);
  node(2, 0, 0, 0, 2);
  // The solid gives its nodes three degrees of freedom, which is the 3 on the second line of the
  // cards. Repeating the two nodes is enough to connect them.
  element(10, 8, {1, 2, 1, 2, 1, 2, 1, 2}, 1);  // solid: three dofs
  ASSERT_EQ(n1->numDofs(), 3);
  GTraC::Lbc* l = lbc(1, 10001, 1, 0, "acc");
  real(l, 2, 0, 0, 1, true);
  l->addEntity(1, new LoadEntity(123, 1, 0, 0));
  l->addEntity(1, new LoadEntity(123, 2, 0, 0));
  NodeTable nt(1);
  testing::internal::CaptureStdout();
  writeNodalAccelerations(fem_, *l, 2, nt, 2.0f);
  writeNodalAccelerations(fem_, *l, 2, nt, 2.0f);  // same node and case: added
  writeNodalAccelerations(fem_, *l, 1, nt, 1.0f);
  GTraC::Lbc* empty = lbc(2, 10001, 1, 0, "none");
  // An LBC without entities returns -1, leaves a message and adds no card, so the number of cards
  // below stays 4.
  EXPECT_EQ(writeNodalAccelerations(fem_, *empty, 1, nt, 1.0f), -1);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Writing        2 BNACCLO entries for load case [acc]"), std::string::npos);
  EXPECT_NE(log.find("Ignoring BNACCLO entries for load case [none] : empty application region."), std::string::npos);
  // Three calls with two nodes make six entries; the repeated ones for case 2 are merged, which
  // leaves four.
  ASSERT_EQ(numBNACCLO(), 4);
  writeAllBNACCLO(fem_);
  std::string card11 = line("BNACCLO ", 1, 0, 0, 0) + line(B8.c_str(), 2, 3, 0, 0) + line(B8.c_str(), 0, 0, 0, 0);
  std::string card15 = line("BNACCLO ", 1, 0, 0, 0) + line(B8.c_str(), 5, 3, -1, 0) + line(B8.c_str(), 0, 0, 0, 0);
  std::string card25 = line("BNACCLO ", 2, 0, 0, 0) + line(B8.c_str(), 5, 3, -8, 0) + line(B8.c_str(), 0, 0, 0, 0);
  std::string card22 = line("BNACCLO ", 2, 0, 0, 0) + line(B8.c_str(), 2, 3, 0, 0) + line(B8.c_str(), 0, 0, 0, 0);
  // Sorted by load case and then by node number. Node id 1 has number 5 and id 2 has number 2, so
  // the order differs from that of insertion.
  EXPECT_EQ(output(), card11 + card15 + card22 + card25);
}

// Two four-node elements side by side, sharing nodes 2 and 3. Temperatures are collected first and
// reach the file through writeAllBEISTE, or through writeLoads for a whole section.
class TemperatureTest : public LoadWriterTest {
 protected:
  void SetUp() override {
    node(1, 0, 0, 0, 1);
    node(2, 1, 0, 0, 2);
    node(3, 1, 1, 0, 3);
    node(4, 0, 1, 0, 4);
    node(5, 2, 0, 0, 5);
    node(6, 2, 1, 0, 6);
    element(10, 4, {1, 2, 3, 4}, 1);
    element(11, 4, {2, 5, 6, 3}, 2);
    lc_ = new GTraC::LoadCase(1);
    loadCaseStore().insert(lc_);
  }
  GTraC::LoadCase* lc_ = nullptr;
  NodeTable nt_{1};
  ElementTable et_{1};
};

// Variable 1 is the top at 20 and variable 2 the bottom at 10. The card has two blocks of four
// node values, the 10s before the 20s, and the first value shares the line with element number and
// node count.
TEST_F(TemperatureTest, ElementTopAndBottomGiveTwoBlocksBottomFirst) {
  GTraC::Lbc* t = lbc(1, 9, 2, 2, "temp");
  real(t, 1, 20.0f);
  real(t, 2, 10.0f);
  t->addEntity(1, new LoadEntity(124, 10, 0, 0));
  lc_->addLbc(t, 0, 1.0f);
  writeElementTemperatureLoads(fem_, *lc_, *t, 1, nt_, et_, 1.0f);
  writeAllBEISTE(fem_);
  EXPECT_EQ(output(), line("BEISTE  ", 1, 2, 0, 2) + line(B8.c_str(), 1, 4, 0, 10) + line(B8.c_str(), 10, 10, 10, 20) +
                          line(B8.c_str(), 20, 20, 20, 0));
}

// A load on a node is turned into element cards: both elements that contain node 2 get one, with
// 50 at that node's place in the element's own order and 0 at the others.
TEST_F(TemperatureTest, NodeTemperatureReachesEveryElementAtTheNode) {
  GTraC::Lbc* t = lbc(1, 9, 1, 0, "nodetemp");
  real(t, 1, 50.0f);
  t->addEntity(1, new LoadEntity(123, 2, 0, 0));
  lc_->addLbc(t, 0, 1.0f);
  writeElementTemperatureLoads(fem_, *lc_, *t, 1, nt_, et_, 1.0f);
  writeAllBEISTE(fem_);
  // Node 2 is the second node of element 10 and the first of element 11.
  EXPECT_EQ(output(), line("BEISTE  ", 1, 1, 0, 2) + line(B8.c_str(), 1, 4, 0, 0) + line(B8.c_str(), 50, 0, 0, 0) +
                          line("BEISTE  ", 1, 1, 0, 2) + line(B8.c_str(), 2, 4, 0, 50) + line(B8.c_str(), 0, 0, 0, 0));
}

TEST_F(TemperatureTest, PrioritiesDecideAndEqualZeroPrioritiesAdd) {
  GTraC::Lbc* a = lbc(1, 9, 2, 2, "a");
  GTraC::Lbc* b = lbc(2, 9, 2, 2, "b");
  real(a, 1, 20.0f);
  real(b, 1, 5.0f);
  a->addEntity(1, new LoadEntity(124, 10, 0, 0));
  b->addEntity(1, new LoadEntity(124, 10, 0, 0));
  // The smaller number wins: b with priority 1 replaces a with priority 2, so case 1 has 5 and not
  // 20 or 25.
  lc_->addLbc(a, 2, 1.0f);
  lc_->addLbc(b, 1, 1.0f);
  writeElementTemperatureLoads(fem_, *lc_, *a, 1, nt_, et_, 1.0f);
  writeElementTemperatureLoads(fem_, *lc_, *b, 1, nt_, et_, 1.0f);
  // Without priorities the two add up, in another load case.
  lc_->addLbc(a, 0, 1.0f);
  lc_->addLbc(b, 0, 1.0f);
  // With priority 0 for both, case 2 gives 20 + 5 = 25. The entries are kept apart by load-case
  // number, so the 5 of case 1 is untouched.
  writeElementTemperatureLoads(fem_, *lc_, *a, 2, nt_, et_, 1.0f);
  writeElementTemperatureLoads(fem_, *lc_, *b, 2, nt_, et_, 1.0f);
  writeAllBEISTE(fem_);
  EXPECT_EQ(output(), line("BEISTE  ", 1, 1, 0, 1) + line(B8.c_str(), 1, 4, 0, 5) + line("BEISTE  ", 2, 1, 0, 1) +
                          line(B8.c_str(), 1, 4, 0, 25));
}

// Pressure cards go to the file while the LBCs are walked, temperatures are collected and follow
// afterwards. That is why BEUSLO comes first although the temperature was added to the load case
// before it.
TEST_F(TemperatureTest, DefaultLoadCaseSectionWritesImmediateCardsThenCollections) {
  lc_->setName("Default");
  lc_->setScale(2.0f);
  GTraC::Lbc* t = lbc(1, 9, 2, 2, "temp");
  real(t, 1, 20.0f);
  t->addEntity(1, new LoadEntity(124, 11, 0, 0));
  GTraC::Lbc* p = lbc(2, 8, 2, 2, "press");
  real(p, 2, 1.0f);
  p->addEntity(1, new LoadEntity(124, 10, 0, 0));
  GTraC::Lbc* other = lbc(3, 1040, 2, 2, "skipped");
  // The factors multiply with the load case's scale 2: the temperature becomes 20 x 2 x 1 = 40 and
  // the pressure 1 x 2 x 3 = 6. Type 1040 gives no card, just a line in the log.
  lc_->addLbc(t, 0, 1.0f);
  lc_->addLbc(p, 0, 3.0f);
  lc_->addLbc(other, 0, 1.0f);
  const float codes[6] = {3, 3, 3, 0, 0, 0};
  // Stands for a card collected before the load section; writeLoads must put it out after the
  // temperatures.
  addBNBCD(4, 6, codes);
  testing::internal::CaptureStdout();
  writeLoads(fem_, nt_, et_, 0);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find(" ... found no load combinations - using default loadcase only."), std::string::npos);
  EXPECT_NE(log.find(" ... default loadcase contains        3 LBCs."), std::string::npos);
  EXPECT_NE(log.find(" ... lbc skipped is type     1040"), std::string::npos);
  EXPECT_EQ(output(), line("BEUSLO  ", 1, 1, 0, 0) + line(B8.c_str(), 1, 4, 0, 1) + line(B8.c_str(), 6, 6, 6, 6) +
                          line("BEISTE  ", 1, 1, 0, 1) + line(B8.c_str(), 2, 4, 0, 40) + line("BNBCD   ", 4, 6, 3, 3) +
                          line(B8.c_str(), 3, 0, 0, 0));
  // Writing empties the collections, so a later section does not repeat these cards.
  EXPECT_EQ(numBEISTE(), 0);
  EXPECT_EQ(numBNBCD(), 0);
}

// Combinations: each factor of combination i writes its load case's LBCs under load-case
// number i, scaled by factor x load case scale x the LBC's scale in the load case. A factor
// whose load case was not read is reported and passed over; the loads collected before and
// after it are still written.
TEST_F(TemperatureTest, CombinationsScaleEachFactorAndPassOverAMissingLoadCase) {
  ztest::IsolatedStore<GTraC::ParamSet> paramSets{paramSetStore()};
  auto* params = new GTraC::ParamSet(1);
  paramSetStore().insert(params);
  // The combinations are looked up in the current parameter set, so inserting it into the store is
  // not enough.
  paramSetStore().setCurrent(params);
  // Integer entries have type 1 and their value last, text entries type 4 and their value before
  // it.
  const auto integer = [params](const char* name, int v) {
    params->addEntry(GTraC::ParamSetEntry(name, 1, 0.0f, "", v));
  };
  const auto text = [params](const char* name, const char* v) {
    params->addEntry(GTraC::ParamSetEntry(name, 4, 0.0f, v, 0));
  };
  integer("NUM_LOAD_COMBINATIONS", 2);
  integer("NUM_LOAD_FACTORS_1", 1);
  text("LOAD_FACTOR_1_1", "0.5 LC1");
  integer("NUM_LOAD_FACTORS_2", 2);
  // A factor's text is the number, a blank and the load case's name. The missing one comes first,
  // to show that the factor after it is still read.
  text("LOAD_FACTOR_2_1", "1.0 Missing");
  text("LOAD_FACTOR_2_2", "1.0 LC1");
  lc_->setName("LC1");
  lc_->setScale(2.0f);
  GTraC::Lbc* t = lbc(1, 9, 2, 2, "temp");
  real(t, 1, 20.0f);
  t->addEntity(1, new LoadEntity(124, 11, 0, 0));
  lc_->addLbc(t, 0, 3.0f);
  const std::string errPath = path_ + ".err";
  // The error stream is shared by the writers, so it gets a file of its own here; without echo its
  // message stays out of the captured log.
  EXPECT_EQ(errorStream.open(errPath.c_str()), 0);
  errorStream.setEcho(0);
  testing::internal::CaptureStdout();
  writeLoads(fem_, nt_, et_, 0);
  const std::string log = testing::internal::GetCapturedStdout();
  // Closed before the file is read, so that the message is in it.
  errorStream.close();
  // The set belongs to this test, so it must not stay current once the isolated store is gone.
  paramSetStore().setCurrent(nullptr);
  EXPECT_NE(log.find(" ... found        2 load combinations..."), std::string::npos) << log;
  EXPECT_EQ(loadtest::fileText(errPath), "Failed to find Missing\n");
  // 20 x 0.5 x 2 x 3 under number 1, 20 x 1 x 2 x 3 under number 2.
  EXPECT_EQ(output(), line("BEISTE  ", 1, 1, 0, 1) + line(B8.c_str(), 2, 4, 0, 60) + line("BEISTE  ", 2, 1, 0, 1) +
                          line(B8.c_str(), 2, 4, 0, 120));
  EXPECT_EQ(numBEISTE(), 0);
}

}  // namespace
