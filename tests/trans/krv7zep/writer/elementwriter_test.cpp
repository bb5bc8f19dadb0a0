#include "trans/krv7zep/writer/elementwriter.h"

#include <climits>
#include <memory>
#include <string>

#include "trans/gtrac/model/field.h"
#include "trans/krv7zep/cards/bntrcoscard.h"
#include "trans/krv7zep/cards/nodeframes.h"
#include "trans/krv7zep/writer/bcwriter.h"
#include "trans/krv7zep/writer/nodewriter.h"
#include "trans/krv7zep/writer/shelllayerwriter.h"
#include "writer_fixture.h"

namespace {

using wtest::card;
using wtest::lines;

class ElementWriterTest : public wtest::WriterTest {
 protected:
  // Numbers the nodes (their FEM number = the id) and writes the elements.
  std::string write(const char* analysisSet = "") {
    addString("ANALYSIS_SET", analysisSet);
    DbObjectStoreIterator<GTraC::Node> it(nodeStore());
    while (GTraC::Node* n = it()) n->setAltID(n->id());
    table_ = std::make_unique<ElementTable>(elementStore().entries());
    NodeTable nodes(nodeStore().entries());
    int status = 0;
    writeElements(fem_, status, 0, *table_, nodes, 0);
    EXPECT_EQ(status, 1);
    return femText();
  }
  void nodes(int count) {
    for (int id = 1; id <= count; ++id) node(id);
  }
  std::unique_ptr<ElementTable> table_;
};

std::string gelref(double k, double material, double geometry, double pin, double ecc, double trans,
                   std::vector<double> more = {}) {
  std::vector<double> v = {k, material, 0, 0, 0, 0, 0, 0, geometry, pin, ecc, trans};
  v.insert(v.end(), more.begin(), more.end());
  return card("GELREF1 ", v);
}

TEST_F(ElementWriterTest, SetsAreWrittenInIdOrderThenElementsWithoutSet) {
  nodes(8);
  auto* steel = new GTraC::Material(20, 2, 1, 1, 0);
  materialStore().insert(steel);
  PropertySet* three = propertySet(3, 35, 1);
  three->setObjectWord(13, 5, steel);
  PropertySet* seven = propertySet(7, 37);
  element(12, 4, {1, 2, 3, 4}, three);
  element(10, 3, {1, 2, 3}, three);
  element(11, 2, {5, 6}, seven);
  element(13, 3, {6, 7, 8});

  const std::string expected = card("GELMNT1 ", {10, 1, 25, 0, 1, 2, 3, 0}) + "\n" +
                               card("GELMNT1 ", {12, 2, 24, 0, 1, 2, 3, 4}) + "\n" + gelref(1, 20, 3, 0, 0, 0) + "\n" +
                               gelref(2, 20, 3, 0, 0, 0) + "\n" + card("GELMNT1 ", {11, 3, 10, 0, 5, 6, 0, 0}) + "\n" +
                               gelref(3, 21, 7, 0, 0, 0) + "\n" + card("GELMNT1 ", {13, 4, 25, 0}) + "\n        " +
                               wtest::f(6) + wtest::f(7) + wtest::f(8) + wtest::f(0) + "\n" + gelref(4, 0, 8, 0, 0, 0) +
                               "\n" + card("GELTH   ", {8, 0, 0, 0}) + "\n";
  EXPECT_EQ(write(), expected);
  EXPECT_EQ(table_->number(10), 1);
  EXPECT_EQ(table_->number(12), 2);
  EXPECT_EQ(table_->number(11), 3);
  EXPECT_EQ(table_->number(13), 4);
  EXPECT_EQ(elementStore().find(13)->altID(), 4);
}

TEST_F(ElementWriterTest, NodeOrdersOfTheFileTypes) {
  nodes(20);
  PropertySet* solid = propertySet(1, 30);
  PropertySet* beam = propertySet(2, 37);
  std::vector<int> all20, all10;
  for (int i = 1; i <= 20; ++i) all20.push_back(i);
  for (int i = 1; i <= 10; ++i) all10.push_back(i);
  element(1, 8, all20, solid);
  element(2, 5, all10, solid);
  element(3, 2, {1, 2, 3}, beam);
  const auto l = lines(write());
  ASSERT_EQ(l.size(), 21u);
  EXPECT_EQ(l[1], "        " + wtest::f(1) + wtest::f(9) + wtest::f(2) + wtest::f(10));
  EXPECT_EQ(l[5], "        " + wtest::f(7) + wtest::f(19) + wtest::f(8) + wtest::f(20));
  EXPECT_EQ(l[6], card("GELMNT1 ", {2, 2, 31, 0}));
  EXPECT_EQ(l[9], "        " + wtest::f(10) + wtest::f(4) + wtest::f(0) + wtest::f(0));
  EXPECT_EQ(l[16] + "\n" + l[17], card("GELMNT1 ", {3, 3, 22, 0, 1, 3, 2, 0}));
}

TEST_F(ElementWriterTest, FieldThicknessGivesElementOwnGeometryNumbersAndGelthCards) {
  nodes(8);
  auto* perElement = new GTraC::Field(50);
  perElement->setDimensions(124, 1);
  perElement->addValue(1, 0.25f);
  perElement->addValue(2, 0.5f);
  std::unique_ptr<GTraC::Field> owned1(perElement);
  PropertySet* shell = propertySet(9, 35, 1);
  shell->setObjectWord(1080, -1, perElement);
  element(1, 4, {1, 2, 3, 4}, shell);
  element(2, 4, {5, 6, 7, 8}, shell);
  const auto l = lines(write());
  ASSERT_EQ(l.size(), 12u);
  EXPECT_EQ(l[4] + "\n" + l[5] + "\n" + l[6], gelref(1, 1, 11, 0, 0, 0));
  EXPECT_EQ(l[7], card("GELTH   ", {11, 0.25, 0, 0}));
  EXPECT_EQ(l[8] + "\n" + l[9] + "\n" + l[10], gelref(2, 1, 12, 0, 0, 0));
  EXPECT_EQ(l[11], card("GELTH   ", {12, 0.5, 0, 0}));
}

// A set whose orthotropic shell material carries its own thickness (model
// code 90103) keeps its own geometry number despite a field thickness.
TEST_F(ElementWriterTest, FieldThicknessOfAnOrthotropicShellMaterialKeepsTheSetGeometry) {
  nodes(4);
  auto* perElement = new GTraC::Field(52);
  perElement->setDimensions(124, 1);
  perElement->addValue(1, 0.25f);
  std::unique_ptr<GTraC::Field> owned(perElement);
  auto* ortho = new GTraC::Material(30, 4, 1, 5, 0);
  ortho->addConstModel(GTraC::MatlConstModel(1, 90103, 0, 0, 0, 0));
  materialStore().insert(ortho);
  PropertySet* shell = propertySet(9, 35, 1);
  shell->setObjectWord(13, 5, ortho);
  shell->setObjectWord(1080, -1, perElement);
  element(1, 4, {1, 2, 3, 4}, shell);
  const auto l = lines(write());
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[2] + "\n" + l[3] + "\n" + l[4], gelref(1, 30, 9, 0, 0, 0));
  for (const std::string& line : l) EXPECT_NE(line.rfind("GELTH", 0), 0u) << line;
}

TEST_F(ElementWriterTest, NodalThicknessListsOneGeometryNumberPerNode) {
  nodes(8);
  auto* perNode = new GTraC::Field(51);
  perNode->setDimensions(124, 1);
  for (int j = 1; j <= 4; ++j) {
    perNode->addValue(1, 0, 0, j, 1.0f * j);
    perNode->addValue(2, 0, 0, j, 10.0f * j);
  }
  std::unique_ptr<GTraC::Field> owned(perNode);
  PropertySet* shell = propertySet(9, 35, 1);
  shell->setObjectWord(1080, -7, perNode);
  element(1, 4, {1, 2, 3, 4}, shell);
  element(2, 4, {5, 6, 7, 8}, shell);
  const std::string text = write();
  EXPECT_NE(text.find(gelref(1, 1, -1, 0, 0, 0, {11, 12, 13, 14}) + "\n" + card("GELTH   ", {11, 1, 0, 0}) + "\n" +
                      card("GELTH   ", {12, 2, 0, 0}) + "\n" + card("GELTH   ", {13, 3, 0, 0}) + "\n" +
                      card("GELTH   ", {14, 4, 0, 0}) + "\n" + gelref(2, 1, -1, 0, 0, 0, {15, 16, 17, 18})),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(card("GELTH   ", {18, 40, 0, 0})), std::string::npos);
}

TEST_F(ElementWriterTest, BeamEccentricitiesPinsAndAdditionalType) {
  nodes(6);
  // Six earlier elements: the first beam is FEM element 7.
  PropertySet* filler = propertySet(1, 35, 1);
  for (int id = 1; id <= 6; ++id) element(100 + id, 3, {1, 2, 3}, filler);
  PropertySet* beam = propertySet(5, 42);
  beam->setVectorWord(2082, 2, Vector(0.0f, 0.1f, 0.0f));
  beam->setStringWord(7614, 4, "Yes");
  element(20, 2, {4, 5}, beam);
  PropertySet* curved = propertySet(6, 42);
  curved->setVectorWord(2081, 2, Vector(0.0f, 0.1f, 0.0f));
  curved->setVectorWord(2082, 2, Vector(0.0f, 0.1f, 0.0f));
  element(21, 2, {4, 5, 6}, curved);
  auto* pin = new GTraC::Lbc(30);
  pin->setApplicRegion(1045, 1, 2, 1, 0);
  pin->addEntity(1, new LoadEntity(124, 21, 0, 0));
  lbcStore().insert(pin);

  const std::string text = write();
  EXPECT_NE(text.find(card("GELMNT1 ", {20, 7, 15, 1, 4, 5, 0, 0})), std::string::npos) << text;
  EXPECT_NE(text.find(gelref(7, 2, 5, 0, -1, 7, {0, 21, 0, 0})), std::string::npos) << text;
  EXPECT_NE(text.find(gelref(8, 3, 6, 0, -1, 8, {22, 23, 24, 0})), std::string::npos) << text;
  EXPECT_EQ(errText(), "Warning : Pin-dof is defined for 3-noded beam\n");
}

TEST_F(ElementWriterTest, GroundedSpringWithoutFrameGetsTheGlobalFrame) {
  nodes(1);
  PropertySet* spring = propertySet(4, 54, 0, 25);
  element(3, 1, {1}, spring);
  const auto l = lines(write());
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[0], card("GELMNT1 ", {3, 1, 18, 0}));
  EXPECT_EQ(l[2] + "\n" + l[3] + "\n" + l[4], gelref(1, 1, 0, 0, 0, 1));
  EXPECT_EQ(l[5] + "\n" + l[6] + "\n" + l[7], card("BNTRCOS ", {1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(errText(),
            "Warning: The grounded spring on element (KorvinID=3) has no defined frame, will use the global instead\n");
}

// A grounded spring whose frame is cylindrical takes the frame's local
// Cartesian axes at its node (radial, tangential, axial); the node keeps its
// own analysis frame.
TEST_F(ElementWriterTest, GroundedSpringInACylindricalFrameTakesTheLocalAxesAtItsNode) {
  GTraC::Node* n = node(1, 0.0f, 2.0f, 0.0f);
  const GTraC::CoordFrame* own = n->analyFrame();
  const float origin[3] = {0, 0, 0};
  const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  auto* cylinder = new GTraC::CoordFrame(7, 2, origin, axes);
  coordFrameStore().insert(cylinder);
  PropertySet* spring = propertySet(4, 54, 0, 25);
  spring->setObjectWord(21, 9, cylinder);
  element(3, 1, {1}, spring);
  const auto l = lines(write());
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[2] + "\n" + l[3] + "\n" + l[4], gelref(1, 1, 0, 0, 0, 1));
  // Rows (0 1 0), (-1 0 0), (0 0 1), written column by column.
  EXPECT_EQ(l[5] + "\n" + l[6] + "\n" + l[7], card("BNTRCOS ", {1, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(n->analyFrame(), own);
  EXPECT_EQ(errText(), "");
}

// A grounded spring's transformation card takes its FEM number unless the
// frame section writes a frame under that number or an earlier spring card
// holds it; then the number after the largest frame id and every number
// handed out. Frames made later skip the springs' numbers, so every card of
// the file has a number of its own and each spring names its own card.
TEST_F(ElementWriterTest, GroundedSpringCardsTakeNumbersNoFrameCardHolds) {
  GTraC::Node* at = node(1, 0.0f, 2.0f, 0.0f);
  node(2, 5.0f, 0.0f, 0.0f);
  node(3, 0.0f, 0.0f, 1.0f);
  const float origin[3] = {0, 0, 0};
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float turned[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  auto* cylinder = new GTraC::CoordFrame(1, 2, origin, identity);
  auto* cartesian = new GTraC::CoordFrame(2, 1, origin, turned);
  coordFrameStore().insert(cylinder);
  coordFrameStore().insert(cartesian);
  PropertySet* inCylinder = propertySet(4, 54, 0, 25);
  inCylinder->setObjectWord(21, 9, cylinder);
  PropertySet* inCartesian = propertySet(5, 54, 0, 25);
  inCartesian->setObjectWord(21, 9, cartesian);
  PropertySet* global = propertySet(6, 54, 0, 25);
  element(3, 1, {1}, inCylinder);   // FEM number 1: frame 1 is written
  element(5, 1, {2}, inCartesian);  // 2: frame 2 is written
  element(6, 1, {3}, global);       // 3: the first spring's card holds 3
  addString("ANALYSIS_SET", "");
  DbObjectStoreIterator<GTraC::Node> it(nodeStore());
  while (GTraC::Node* n = it()) n->setAltID(n->id());
  ElementTable elements(3);
  NodeTable nodes(3);
  int status = 0;
  writeElements(fem_, status, 0, elements, nodes, 0);
  ASSERT_EQ(writeBoundaryConditions(fem_, nodes, elements), 0);
  const std::string text = femText();
  const auto l = lines(text);
  // Numbers 3, 4 and 5 in order; each card follows its reference card.
  auto block = [&l](size_t from) { return l[from] + "\n" + l[from + 1] + "\n" + l[from + 2]; };
  ASSERT_EQ(l.size(), 30u) << text;
  EXPECT_EQ(block(2), gelref(1, 1, 0, 0, 0, 3));
  EXPECT_EQ(block(5), card("BNTRCOS ", {3, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(block(10), gelref(2, 2, 0, 0, 0, 4));
  EXPECT_EQ(block(13), card("BNTRCOS ", {4, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(block(18), gelref(3, 3, 0, 0, 0, 5));
  EXPECT_EQ(block(21), card("BNTRCOS ", {5, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}));
  // The frame section keeps the frames' own numbers.
  EXPECT_EQ(block(24), card("BNTRCOS ", {1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(block(27), card("BNTRCOS ", {2, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
  // The store holds frames 1, 2 and the spring's local frame 3; the next
  // frame skips 4 and 5, which spring cards hold.
  at->setAnalyFrame(cylinder);
  transformNonCartesian(*at);
  EXPECT_EQ(at->analyFrame()->id(), 6);
}

// A property set's orientation number is reserved the first time it is asked for: the number
// wanted when it is free, else the next one that no frame of the store and no reservation holds;
// the set keeps it whatever a later ask wants, until the numbers of the FEM are cleared.
TEST_F(ElementWriterTest, AnOrientationNumberIsReservedOnceAndKept) {
  const float origin[3] = {0, 0, 0};
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  coordFrameStore().insert(new GTraC::CoordFrame(205, 1, origin, identity));
  reserveTransformationNumber(206);
  EXPECT_EQ(propertyOrientationNumber(1, 204), 204);  // free
  EXPECT_EQ(propertyOrientationNumber(2, 205), 207);  // frame 205, a spring's 206
  EXPECT_EQ(propertyOrientationNumber(1, 300), 204);
  EXPECT_EQ(propertyOrientationNumber(3, 204), 208);  // set 1 holds 204
  EXPECT_EQ(propertyOrientationNumber(2, 1), 207);
  for (int number : {204, 206, 207, 208}) EXPECT_TRUE(transformationNumberReserved(number)) << number;
  EXPECT_EQ(nextFreeFrameNumber(203), 209);
  clearReservedTransformationNumbers();
  EXPECT_EQ(propertyOrientationNumber(1, 300), 300);
}

// A store whose largest set and material ids are the largest int: the numbers handed out above them
// go on past it, worked by hand: the loose geometry number G0 = 2^31 - 1 + 1, the per-element
// geometry numbers R from 2^31 - 1 + 2, and the next material number 2^31 - 1 + 1.
TEST_F(ElementWriterTest, NumbersHandedOutAboveTheLargestIntGoOnPastIt) {
  nodes(8);
  auto* perElement = new GTraC::Field(50);
  perElement->setDimensions(124, 1);
  perElement->addValue(1, 0.25f);
  perElement->addValue(2, 0.5f);
  std::unique_ptr<GTraC::Field> owned(perElement);
  materialStore().insert(new GTraC::Material(INT_MAX, 2, 1, 1, 0));
  PropertySet* shell = propertySet(INT_MAX, 35, 1);
  shell->setObjectWord(1080, -1, perElement);
  element(1, 4, {1, 2, 3, 4}, shell);
  element(2, 4, {5, 6, 7, 8}, shell);
  element(3, 3, {1, 2, 3});
  const double top = INT_MAX;
  const std::string text = write();
  EXPECT_NE(text.find(gelref(1, top + 1, top + 2, 0, 0, 0) + "\n" + card("GELTH   ", {top + 2, 0.25, 0, 0})),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(gelref(2, top + 1, top + 3, 0, 0, 0) + "\n" + card("GELTH   ", {top + 3, 0.5, 0, 0})),
            std::string::npos);
  EXPECT_NE(text.find(gelref(3, 0, top + 1, 0, 0, 0) + "\n" + card("GELTH   ", {top + 1, 0, 0, 0})), std::string::npos);
}

// No transformation number is left above the largest int: asking for one past it is an error,
// never a number that wrapped round; the largest int itself is still handed out.
TEST_F(ElementWriterTest, NoTransformationNumberIsHandedOutPastTheLargestInt) {
  EXPECT_EQ(nextFreeFrameNumber(INT_MAX - 1), INT_MAX);
  EXPECT_ANY_THROW(nextFreeFrameNumber(INT_MAX));
  reserveTransformationNumber(INT_MAX);
  EXPECT_ANY_THROW(nextFreeFrameNumber(INT_MAX - 1));
  clearReservedTransformationNumbers();
  // The orientation number of a set wants its first element's id + 101 + the frame count.
  nodes(3);
  PropertySet* shell = propertySet(4, 35, 38);
  element(INT_MAX - 101, 3, {1, 2, 3}, shell);
  EXPECT_EQ(CZepBNTRCOSCard::orientationNumber(*shell), INT_MAX);
  PropertySet* far = propertySet(5, 35, 38);
  element(INT_MAX - 100, 3, {1, 2, 3}, far);
  EXPECT_ANY_THROW(CZepBNTRCOSCard::orientationNumber(*far));
  clearReservedTransformationNumbers();
}

// The material axes of a stiffened shell set: its elements' reference cards and the axes card that
// the property writer writes afterwards carry one number. The first element's id + 101 + the
// frame count (3 + 101 + 2) is frame 106's, so the axes take 107; the spring's local frame, which
// joins the store between the two writers, does not move them, and the spring's card keeps its
// own number.
TEST_F(ElementWriterTest, ShellAxesTakeOneNumberThatNoFrameOrSpringHolds) {
  node(1, 0.0f, 0.0f, 0.0f);
  node(2, 1.0f, 0.0f, 0.0f);
  node(3, 1.0f, 1.0f, 0.0f);
  node(4, 0.0f, 1.0f, 0.0f);
  node(5, 0.0f, 2.0f, 0.0f);
  const float origin[3] = {0, 0, 0};
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float turned[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  auto* cylinder = new GTraC::CoordFrame(1, 2, origin, identity);
  coordFrameStore().insert(cylinder);
  coordFrameStore().insert(new GTraC::CoordFrame(106, 1, origin, turned));
  PropertySet* shell = propertySet(4, 35, 38, 25);
  shell->setVectorWord(20, 2, Vector(1, 0, 0));
  PropertySet* spring = propertySet(5, 54, 0, 25);
  spring->setObjectWord(21, 9, cylinder);
  element(3, 4, {1, 2, 3, 4}, shell);
  element(4, 4, {1, 2, 3, 4}, shell);
  element(7, 1, {5}, spring);
  addString("ANALYSIS_SET", "");
  DbObjectStoreIterator<GTraC::Node> it(nodeStore());
  while (GTraC::Node* n = it()) n->setAltID(n->id());
  ElementTable elements(3);
  NodeTable nodes(5);
  int status = 0;
  writeElements(fem_, status, 0, elements, nodes, 0);
  EXPECT_EQ(coordFrameStore().entries(), 3);  // the spring's local frame joined
  writeShellLayers(fem_, *shell);
  const std::string text = femText();
  EXPECT_NE(text.find(gelref(1, 1, 4, 0, 0, 107)), std::string::npos) << text;
  EXPECT_NE(text.find(gelref(2, 1, 4, 0, 0, 107)), std::string::npos) << text;
  // The spring at (0, 2, 0): radial (0 1 0), tangential (-1 0 0), axial (0 0 1).
  EXPECT_NE(text.find(gelref(3, 2, 0, 0, 0, 3) + "\n" + card("BNTRCOS ", {3, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0})),
            std::string::npos)
      << text;
  // The shells' normal (0 0 1) and reference vector (1 0 0) give the global axes.
  EXPECT_NE(text.find(card("BNTRCOS ", {107, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}) + "\nGSLAYER "), std::string::npos)
      << text;
  EXPECT_EQ(text.find(card("BNTRCOS ", {106})), std::string::npos) << text;
}

// A transformation card is written column by column; one never filled shows
// its marker on the diagonal.
TEST_F(ElementWriterTest, TransformationCardWritesItsMatrixColumnByColumn) {
  const float origin[3] = {0, 0, 0};
  const float rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  GTraC::CoordFrame frame(5, 1, origin, rows);
  CZepBNTRCOSCard filled;
  ASSERT_EQ(filled.setFromFrame(&frame), 0);
  EXPECT_EQ(filled.setFromFrame(nullptr), -1);
  filled.write(fem_);
  CZepBNTRCOSCard unfilled;
  unfilled.write(fem_);
  const float marker = 1.2345678f;
  EXPECT_EQ(femText(), card("BNTRCOS ", {5, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0}) + "\n" +
                           card("BNTRCOS ", {0, marker, 0, 0, 0, marker, 0, 0, 0, marker, 0, 0}) + "\n");
}

// Sets whose ids interleave are each written in id order; a set's member that the element store
// does not hold is passed over.
TEST_F(ElementWriterTest, InterleavedSetsAndAMemberTheStoreLacks) {
  nodes(4);
  PropertySet* a = propertySet(1, 37);
  PropertySet* b = propertySet(2, 37);
  element(1, 2, {1, 2}, a);
  element(2, 2, {2, 3}, b);
  element(3, 2, {3, 4}, a);
  element(4, 2, {1, 4}, b);
  const int ghostNodes[2] = {1, 3};
  auto ghost = std::make_unique<GTraC::Element>(5, 2, 2, ghostNodes);
  a->insert(ghost.get());
  ghost->setPropertySet(a);
  std::vector<std::string> gelmnt;  // first lines: id, number, type
  for (const std::string& line : lines(write()))
    if (line.rfind("GELMNT1 ", 0) == 0) gelmnt.push_back(line);
  a->remove(ghost.get());
  EXPECT_EQ(gelmnt, (std::vector<std::string>{card("GELMNT1 ", {1, 1, 10, 0}), card("GELMNT1 ", {3, 2, 10, 0}),
                                              card("GELMNT1 ", {2, 3, 10, 0}), card("GELMNT1 ", {4, 4, 10, 0})}));
  EXPECT_EQ(table_->number(3), 2);
  EXPECT_EQ(table_->number(2), 3);
  EXPECT_EQ(ghost->altID(), 0);
}

TEST_F(ElementWriterTest, NamedAnalysisSetFillsTheTableOnlyWithItsElements) {
  nodes(3);
  element(1, 2, {1, 2});
  element(2, 2, {2, 3});
  auto* group = new GTraC::Group(1, "Beams");
  group->addElement(elementStore().find(2));
  groupStore().insert(group);
  write("Beams");
  EXPECT_EQ(table_->count(), 1);
  EXPECT_EQ(table_->number(2), 2);
  EXPECT_EQ(elementStore().find(1)->altID(), 1);
}

// A table that holds ids already holds the analysis group's members: they are neither taken
// from the group nor added again, and they receive their numbers.
TEST_F(ElementWriterTest, ATableHoldingTheGroupsMembersIsKept) {
  nodes(3);
  element(1, 2, {1, 2});
  element(2, 2, {2, 3});
  element(3, 2, {1, 3});
  groupStore().insert(new GTraC::Group(1, "Beams"));
  addString("ANALYSIS_SET", "Beams");
  ElementTable table(elementStore().entries());
  const std::vector<int32_t> members = {1, 3};
  table.addIds(2, members.data());
  NodeTable nodeTable(nodeStore().entries());
  int status = 0;
  writeElements(fem_, status, 0, table, nodeTable, 0);
  EXPECT_EQ(table.count(), 2);
  EXPECT_FALSE(table.contains(2));
  EXPECT_EQ(table.number(1), 1);
  EXPECT_EQ(table.number(3), 3);
  // No word of the group; the elements, which no property set holds, are named.
  EXPECT_EQ(errText(),
            "Warning: 3 elements have no property set (elements 1, 2, 3): their GELREF1 cards name material 0 and no "
            "section (thickness 0 for a shell).\n");
}

}  // namespace
