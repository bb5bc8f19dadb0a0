/*
 * Runs CZepFEM over small models put in the process-wide stores and checks what its steps leave
 * there and write to the streams. The tests build sets, elements, fields and loads, call one or
 * two processing steps or insertIntoDatabase, then look at the stores and at the text from mlg()
 * or err(). The steps change the objects in place: they split sets, derive mid eccentricities,
 * renumber entities and turn uniform fields into plain values. Pointers taken before a call are
 * therefore still used to check its result.
 */
#include "trans/krv7zep/deckmodel/zepfem.h"

#include "reverse_fixture.h"
#include "trans/krv7zep/deckmodel/zep_prop_set.h"

namespace {

using revtest::ReverseTest;

// A property set in the store with elements of the given ELTYAD values
// (element ids from firstElement on, element type 15, two nodes each).
CZepPropSet* makeSet(int id, const char* name, int genericType, const std::vector<int>& eltyads, int firstElement) {
  auto* set = new CZepPropSet(id, 1, genericType, 0, 0, 0, 0, 0);
  set->setName(name);
  propertySetStore().insert(set);
  int eid = firstElement;
  for (int eltyad : eltyads) {
    // Node ids derive from the element id, so elements share no nodes: element 10 gets 101 and
    // 102.
    const int nodes[2] = {eid * 10 + 1, eid * 10 + 2};
    auto* e = new GTraC::Element(eid, 2, 2, nodes);
    e->setEltyad(eltyad);
    e->setElementType(15);
    elementStore().insert(e);
    set->insert(e);
    // Membership is held on both sides, in the set's list and in the element's pointer, so both
    // are set.
    e->setPropertySet(set);
    ++eid;
  }
  return set;
}

TEST_F(ReverseTest, SameEltyadIsNotSplitEvenWhenOne) {
  CZepFEM fem;
  makeSet(1, "rods", 2, {1, 1}, 1);
  fem.processPropertySets();
  // Both elements have ELTYAD 1. A split needs differing values, so the set stays whole although
  // its elements are reported as non-structural.
  EXPECT_EQ(propertySetStore().entries(), 1);
  const std::string text = mlg();
  EXPECT_NE(text.find("1D Element [1] is non-structural.\n1D Element [2] is non-structural.\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("contains elements"), std::string::npos) << text;
  EXPECT_EQ(text.find("Additional property sets"), std::string::npos);
}

TEST_F(ReverseTest, EltyadTwoAndThreeSplitLeavesAnEmptyCloneNotInserted) {
  CZepFEM fem;
  PropertySet* set = makeSet(4, "beams", 20, {2, 3}, 10);
  fem.processPropertySets();
  // Values 2 and 3 differ, so set 4 is split, but neither is 1 and no element moves. The clone
  // takes id 5, stays empty and is marked incomplete, while the original keeps both elements.
  ASSERT_EQ(propertySetStore().entries(), 2);
  PropertySet* clone = propertySetStore().find(5);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->name().std(), "beams.ns");
  EXPECT_EQ(clone->entries(), 0);
  EXPECT_TRUE(clone->incomplete());
  EXPECT_EQ(set->entries(), 2);
  EXPECT_EQ(elementStore().find(10)->propertySet(), set);
  const std::string text = mlg();
  EXPECT_NE(text.find("Property set beams contains elements that have different ELTYAD values.\n"
                      "  -> splitting to beams and beams.ns\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" Additional property sets created to elements with different ELTYADD but "
                      "same GEONO. \n"),
            std::string::npos);
}

TEST_F(ReverseTest, EltyadOneElementsMoveToTheClone) {
  CZepFEM fem;
  // Elements 20, 21 and 22 get ELTYAD 0, 1 and 0, so only 21 moves to the clone, which takes id 8.
  PropertySet* set = makeSet(7, "mixed", 2, {0, 1, 0}, 20);
  fem.processPropertySets();
  PropertySet* clone = propertySetStore().find(8);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(set->entries(), 2);
  ASSERT_EQ(clone->entries(), 1);
  EXPECT_EQ(clone->at(0)->id(), 21);
  EXPECT_EQ(elementStore().find(21)->propertySet(), clone);
  EXPECT_FALSE(set->incomplete() && set->entries() > 0);
  EXPECT_NE(mlg().find("1D Element [21] is non-structural.\n"), std::string::npos);
  // ELTYAD text of each set's first element.
  PropertyWord w;
  // The original now starts with element 20, whose ELTYAD 0 gives "No"; the clone starts with
  // element 21, whose ELTYAD 1 gives "Yes".
  ASSERT_TRUE(set->getWord(7614, w));
  EXPECT_EQ(w.name().std(), "No");
  ASSERT_TRUE(clone->getWord(7614, w));
  EXPECT_EQ(w.name().std(), "Yes");
}

TEST_F(ReverseTest, SplitSetNames) {
  const std::string name28(28, 'a');
  const std::string name29(29, 'b');
  EXPECT_EQ(CZepFEM::splitSetName(name28, 3), name28 + ".ns");
  // The suffix takes three characters, so 28 become 31 and still fit. A name of 29 would become
  // 32, and the fallback name built from the id is used instead.
  EXPECT_EQ(CZepFEM::splitSetName(name28, 3).size(), 31u);
  EXPECT_EQ(CZepFEM::splitSetName(name29, 12), "splitSet_alt.12");
  EXPECT_EQ(CZepFEM::splitSetName("", 1), ".ns");

  CZepFEM fem;
  makeSet(12, name29.c_str(), 2, {2, 3}, 30);
  fem.processPropertySets();
  ASSERT_NE(propertySetStore().find(13), nullptr);
  // The clone has id 13, but its fallback name carries the id of the set it was split from, 12.
  EXPECT_EQ(propertySetStore().find(13)->name().std(), "splitSet_alt.12");
}

TEST_F(ReverseTest, BarSetsBecomeBeamsWithMidEccentricity) {
  CZepFEM fem;
  PropertySet* set = makeSet(3, "bars", 20, {0}, 40);
  set->setVectorWord(2081, 2, Vector(0, 0, 2));
  set->setVectorWord(2082, 2, Vector(0, 2, 4));
  fem.processPropertySets();
  // The set was made with generic type 20 and comes out as 13, with its options filled in.
  EXPECT_EQ(set->genericElemType(), 13);
  EXPECT_EQ(set->dofOption(), 20);
  EXPECT_EQ(set->condensationOption(), 42);
  PropertyWord w;
  ASSERT_TRUE(set->getWord(7613, w));
  // The mid vector is the mean of the two ends: (0, 0, 2) and (0, 2, 4) give (0, 1, 3).
  EXPECT_EQ(w.vectorValue().x(), 0.0f);
  EXPECT_EQ(w.vectorValue().y(), 1.0f);
  EXPECT_EQ(w.vectorValue().z(), 3.0f);
  EXPECT_NE(mlg().find("Property Set : 3, Field for mid eccentricity created based on end and start "
                       "eccentricity values.\n"),
            std::string::npos);
}

// Start and end eccentricity fields over node pairs give a mid field at the third node of the
// first three-node element of the set (in set order) whose end nodes are the pair, either way
// round; a pair without such an element gives no point.
TEST_F(ReverseTest, MidEccentricityFieldGoesToTheMiddleNodeOfTheBarWithThoseEnds) {
  CZepFEM fem;
  auto* set = new CZepPropSet(3, 1, 13, 0, 0, 0, 0, 0);
  set->setName("beams");
  propertySetStore().insert(set);
  const int bars[][4] = {
      // element id, end, end, middle
      {1, 12, 13, 99},  // the sum of the ends of (11, 14), another difference
      {2, 21, 22, 23}, {3, 32, 31, 33}, {4, 41, 42, 43}, {5, 42, 41, 44},  // the ends of element 4, later in the set
  };
  for (const auto& b : bars) {
    const int nodes[3] = {b[1], b[2], b[3]};
    auto* e = new GTraC::Element(b[0], 2, 3, nodes);
    e->setElementType(15);
    elementStore().insert(e);
    set->insert(e);
    e->setPropertySet(set);
  }
  {  // a two-node bar does not count
    // This bar has the ends of the pair (51, 52) but no third node to put a value on.
    const int nodes[2] = {51, 52};
    auto* e = new GTraC::Element(6, 2, 2, nodes);
    elementStore().insert(e);
    set->insert(e);
    e->setPropertySet(set);
  }
  struct Pair {
    int a, b;
    float start, end;
  };
  // A field keeps its points in node id order: both lists ascend, so the pairs stay together.
  const Pair pairs[] = {{11, 14, 1, 1}, {21, 22, 1, 3}, {31, 32, 2, 6}, {42, 41, 0, 8}, {51, 52, 1, 1}, {61, 62, 1, 1}};
  auto* f1 = new GTraC::Field(1);
  auto* f2 = new GTraC::Field(2);
  for (GTraC::Field* f : {f1, f2}) {
    f->setDimensions(123, 3);
    fieldStore().insert(f);
  }
  // The two fields are matched by position: the fourth pair puts its start value at node 42 and
  // its end value at node 41.
  for (const Pair& p : pairs) {
    const float v1[3] = {0, 0, p.start}, v2[3] = {0, 0, p.end};
    f1->addFieldPoint(p.a, v1);
    f2->addFieldPoint(p.b, v2);
  }
  PropertyWord start(2081, 2, Vector(0, 0, 0)), end(2082, 2, Vector(0, 0, 0));
  start.setField(f1);
  end.setField(f2);
  set->setWord(start);
  set->setWord(end);

  fem.processPropertySets();
  PropertyWord w;
  ASSERT_TRUE(set->getWord(7613, w));
  const GTraC::Field* mid = w.field();
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(mid->name().std(), "eccn_field_mid_3");
  // Pair (21, 22) gives node 23 the mean of 1 and 3, which is 2. Pair (31, 32) finds element 3
  // with its ends reversed and gives node 33 the value 4. Pair (42, 41) takes node 43 from element
  // 4, not 44 from element 5, with the mean of 0 and 8. Pairs (11, 14), (51, 52) and (61, 62) have
  // no three-node element and give nothing.
  EXPECT_EQ(mid->entityIds(), (std::vector<int>{23, 33, 43}));
  EXPECT_EQ(mid->values(), (std::vector<float>{0, 0, 2, 0, 0, 4, 0, 0, 4}));
}

TEST_F(ReverseTest, OneFieldOneValueEccentricityLeavesTheSet) {
  CZepFEM fem;
  PropertySet* set = makeSet(3, "bars", 13, {0}, 40);
  auto* f = new GTraC::Field(1);
  f->setDimensions(124, 3);
  fieldStore().insert(f);
  PropertyWord start(2081, 2, Vector(0, 0, 1));
  start.setField(f);
  set->setWord(start);
  set->setVectorWord(2082, 2, Vector(0, 0, 4));
  fem.processPropertySets();
  PropertyWord w;
  // The start is a field and the end a single vector, so no mid word is derived and no message is
  // written.
  EXPECT_FALSE(set->getWord(7613, w));
  EXPECT_EQ(mlg().find("mid eccentricity"), std::string::npos);
}

TEST_F(ReverseTest, UniformFieldsOfPropertyWordsBecomeValues) {
  CZepFEM fem;
  PropertySet* set = makeSet(2, "shell", 51, {0, 0}, 50);
  auto* thick = new GTraC::Field(1);
  thick->setName("thick");
  thick->setDimensions(124, 1);
  thick->addValue(50, 0.25f);
  thick->addValue(51, 0.25f);
  thick->pointsToArrays();
  fieldStore().insert(thick);
  auto* varying = new GTraC::Field(2);
  varying->setName("varying");
  varying->setDimensions(124, 1);
  varying->addValue(50, 1.0f);
  varying->addValue(51, 2.0f);
  varying->pointsToArrays();
  fieldStore().insert(varying);
  PropertyWord w1(1080, 1, 0.0f);
  w1.setField(thick);
  set->setWord(w1);
  PropertyWord w2(1071, 1, 0.0f);
  w2.setField(varying);
  set->setWord(w2);

  fem.processPropertySets();
  PropertyWord w;
  ASSERT_TRUE(set->getWord(1080, w));
  // Both points hold 0.25, so the word drops its field and takes that number in place of the 0.0
  // it was made with.
  EXPECT_EQ(w.field(), nullptr);
  EXPECT_EQ(w.dataType(), 1);
  EXPECT_EQ(w.realValue(), 0.25f);
  ASSERT_TRUE(set->getWord(1071, w));
  EXPECT_EQ(w.field(), varying);
  // The whole text is compared, which also shows that the varying field causes no warning.
  EXPECT_EQ(err(),
            "WARNING: Replacing field [thick] in propset [shell] with value: " + zepstream::formatReal(0.25) + "\n");
}

TEST_F(ReverseTest, NodesAndElementsTakeTheirExternalNumbers) {
  CZepFEM fem;
  const int nodes[2] = {1, 2};
  // Building an element also puts its nodes in the node store, which the find calls below rely on.
  auto* e1 = new GTraC::Element(1, 2, 2, nodes);
  auto* e2 = new GTraC::Element(2, 2, 2, nodes);
  e2->setExternalNumber(50);
  elementStore().insert(e1);
  elementStore().insert(e2);
  nodeStore().find(1)->setExternalNumber(101);
  // An external number of 0 counts as none, so this node gets the next number after the largest
  // one given: 101 leads to 102. Element 1 is numbered the same way, 51 after 50.
  nodeStore().find(2)->setExternalNumber(0);
  auto* nodeField = new GTraC::Field(1);
  nodeField->setDimensions(123, 1);
  nodeField->addValue(1, 5.0f);
  nodeField->addValue(2, 6.0f);
  nodeField->pointsToArrays();
  fieldStore().insert(nodeField);
  auto* elemField = new GTraC::Field(2);
  elemField->setDimensions(124, 1);
  elemField->addValue(1, 7.0f);
  elemField->pointsToArrays();
  fieldStore().insert(elemField);

  fem.processNodes();
  fem.processElements();

  EXPECT_EQ(nodeStore().find(101), e1->node(0));
  EXPECT_EQ(nodeStore().find(102), e1->node(1));
  EXPECT_EQ(nodeStore().find(1), nullptr);
  EXPECT_EQ(nodeField->entityIds(), (std::vector<int>{101, 102}));
  // A field holds entity ids in its arrays and in its points, and both must follow the
  // renumbering.
  EXPECT_EQ(nodeField->point(0)->entityId(), 101);
  EXPECT_EQ(e1->id(), 51);
  EXPECT_EQ(e2->id(), 50);
  EXPECT_EQ(elementStore().find(51), e1);
  // The store is in id order again: element 50 now comes before 51, although it was inserted
  // second.
  EXPECT_EQ(elementStore().at(0), e2);
  EXPECT_EQ(elemField->entityIds(), (std::vector<int>{51}));
}

TEST_F(ReverseTest, LbcFieldsWithoutPointsGoAndUniformFieldsBecomeValues) {
  CZepFEM fem;
  auto* empty = new GTraC::Field(1);
  empty->setDimensions(123, 1);
  fieldStore().insert(empty);
  auto* uniform = new GTraC::Field(2);
  uniform->setName("press");
  uniform->setDimensions(123, 3);
  const float v[3] = {1.0f, 2.0f, 3.0f};
  uniform->addFieldPoint(5, v);
  uniform->addFieldPoint(6, v);
  uniform->pointsToArrays();
  fieldStore().insert(uniform);
  auto* lbc = new GTraC::Lbc(1);
  lbc->setName("load1");
  lbc->setVariable(LoadVariable(1, empty, nullptr));
  lbc->setVariable(LoadVariable(2, uniform, nullptr));
  lbcStore().insert(lbc);

  fem.processLbcs();
  // The variable whose field has no points is removed, so the uniform one moves to index 0.
  ASSERT_EQ(lbc->numVariables(), 1);
  EXPECT_TRUE(empty->incomplete());
  const LoadVariable& var = lbc->variable(0);
  EXPECT_EQ(var.type(), LoadVariable::REAL_VAL);
  EXPECT_EQ(var.field(), nullptr);
  EXPECT_EQ(var.vector(2), 3.0f);
  // Once its value is in the variable the field is no longer needed, and it is marked incomplete
  // like the empty one.
  EXPECT_TRUE(uniform->incomplete());
  EXPECT_EQ(mlg(), "WARNING: Replacing field [press] used by variable 1\n in LBC [load1] with value: \n< " +
                       zepstream::formatReal(1.0) + ", " + zepstream::formatReal(2.0) + ", " +
                       zepstream::formatReal(3.0) + ">\n");
}

TEST_F(ReverseTest, UnnamedLoadCaseIsNamedByItsIdAndFramesKeepTheirIds) {
  CZepFEM fem;
  auto* unnamed = new GTraC::LoadCase(7);
  auto* named = new GTraC::LoadCase(8);
  named->setName("gravity");
  loadCaseStore().insert(unnamed);
  loadCaseStore().insert(named);
  const float origin[3] = {0, 0, 0};
  auto* frame = new GTraC::CoordFrame(100, 1, origin, nullptr);
  coordFrameStore().insert(frame);
  fem.insertIntoDatabase();
  // The id is padded with zeros to four digits, so 7 gives 0007.
  EXPECT_EQ(unnamed->name().std(), "LoadCase_0007");
  EXPECT_EQ(named->name().std(), "gravity");
  EXPECT_EQ(frame->id(), 100);
  const std::string text = mlg();
  EXPECT_NE(text.find(" Load Cases ...\n"), std::string::npos) << text;
  // The frame keeps id 100, so no renumbering is announced.
  EXPECT_EQ(text.find("Renumbering coordinate frames"), std::string::npos) << text;
}

}  // namespace
