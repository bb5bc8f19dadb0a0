// Writers of gravity, surface tractions, hydrostatic pressures, beam loads,
// line loads and beam pin flags.
#include "tests/trans/krv7zep/writer/load_fixture.h"

#include "trans/krv7zep/writer/beamloadwriter.h"
#include "trans/krv7zep/writer/nodalloadwriter.h"
#include "trans/krv7zep/writer/numbering.h"
#include "trans/krv7zep/writer/pressurewriter.h"

namespace {

using loadtest::LoadWriterTest;

// Blank key for continuation lines, as wide as the eight-character card names. Any other width
// would shift the numbers and break the text comparison.
const std::string kBeamB8(8, ' ');

// Adds the key as given, without padding it, so a caller passes a name already filled to eight
// characters, such as "BGRAV   ". Unused places among the four numbers are passed as zeros.
std::string beamLine(const std::string& key, double a, double b, double c, double d) {
  return key + loadtest::f(a) + loadtest::f(b) + loadtest::f(c) + loadtest::f(d) + "\n";
}

// The shared mesh is a square of side 4 with shell 10, the two-node beam 20 along its lower edge
// and the three-node beam 30 on that same edge. Their last arguments, 7, 21 and 31, are the
// numbers expected in the cards, so they differ from the ids on purpose: a card holding an id
// fails the comparison.
class BeamLoadWriterTest : public LoadWriterTest {
 protected:
  void SetUp() override {
    node(1, 0, 0, 0, 1);
    node(2, 4, 0, 0, 2);
    node(3, 4, 4, 0, 3);
    node(4, 0, 4, 0, 4);
    node(5, 2, 0, 0, 5);
    element(10, 4, {1, 2, 3, 4}, 7);
    beam(20, {1, 2}, 21);
    // The mid node 5, at x = 2, is listed between the two end nodes.
    beam(30, {1, 5, 2}, 31);
  }
  GTraC::Element* beam(int id, std::vector<int> nodeIds, int number) {
    GTraC::Element* e = element(id, 2, std::move(nodeIds), number);
    e->propertySet()->setDimensionality(1);
    return e;
  }
  NodeTable nt_{1};
  ElementTable et_{1};
};

// The first number on the card is the one passed after the LBC, not the LBC id: LBC 1 is written
// as 2 and LBC 2 as 1. Option 1 appears in the fourth place, while option 2 becomes 0.
TEST_F(BeamLoadWriterTest, GravityScalesItsVectorAndKeepsOnlyOptionsZeroAndOne) {
  GTraC::Lbc* g = lbc(1, 1037, 1, 0, "g");
  real(g, 1, 0, 0, -9.81f, true);
  g->setVariable(LoadVariable(2, LoadVariable::INT_VAL, 1, 0, 0));
  writeGravity(fem_, *g, 2, nt_, et_, 2.0f);
  GTraC::Lbc* h = lbc(2, 1037, 1, 0, "h");
  real(h, 1, 1, 0, 0, true);
  h->setVariable(LoadVariable(2, LoadVariable::INT_VAL, 2, 0, 0));
  writeGravity(fem_, *h, 1, nt_, et_, 1.0f);
  EXPECT_EQ(output(), beamLine("BGRAV   ", 2, 0, 0, 1) + beamLine(kBeamB8, 0, 0, -9.81f * 2.0f, 0) +
                          beamLine("BGRAV   ", 1, 0, 0, 0) + beamLine(kBeamB8, 1, 0, 0, 0));
}

// The card number comes from the LBC id, 2 * 3 = 6, and the -1 is real value 5. The second LBC has
// neither values nor entities and adds no text.
TEST_F(BeamLoadWriterTest, PinFlagsWriteOneCardNumberedTwiceTheLbcId) {
  GTraC::Lbc* pins = lbc(3, 1045, 2, 1, "pins");
  real(pins, 3, 0, 0, 1, true);
  real(pins, 5, -1.0f);
  pins->addEntity(1, new LoadEntity(124, 20, 0, 0));
  writeBeamPinFlags(fem_, *pins, 1, nt_, et_, 1.0f);
  GTraC::Lbc* none = lbc(4, 1045, 2, 1, "empty");
  writeBeamPinFlags(fem_, *none, 1, nt_, et_, 1.0f);
  EXPECT_EQ(output(),
            beamLine("BELFIX  ", 6, 1, -1, 0) + beamLine(kBeamB8, 0, 0, 1, 1) + beamLine(kBeamB8, 1, 1, 0, 0));
}

// The band is 1 percent of the beam length 4, so w = 0.04, centred on position 2. It starts at 2 -
// 0.02 = 1.98 and ends 1.98 before the far end. The intensity -10 / 0.04 = -250 keeps the total
// force at -10.
TEST_F(BeamLoadWriterTest, ConcentratedForceIsSpreadOverItsBand) {
  GTraC::Lbc* c = lbc(1, 1041, 2, 1, "conc");
  real(c, 1, 0, -10, 0, true);
  real(c, 3, 2.0f);
  real(c, 4, 1.0f);
  c->addEntity(1, new LoadEntity(124, 20, 0, 0));
  writeConcentratedBeamLoads(fem_, *c, 1, nt_, et_, 1.0f);
  const float w = 1.0f * 4.0f / 100.0f;
  const float l = 2.0f - w / 2.0f;
  const float q = -10.0f / w;
  EXPECT_EQ(output(), beamLine("BELOAD1 ", 1, 2, 0, 0) + beamLine(kBeamB8, 21, l, (4.0f - 2.0f) - w / 2.0f, 6) +
                          beamLine(kBeamB8, 0, 0, q, 0) + beamLine(kBeamB8, 0, q, 0, 0));
}

// With no real value 3 set, the vector (1, 2, 3) is written undivided, once for each of the three
// nodes. After the leading 0 the nine components run on across the line breaks.
TEST_F(BeamLoadWriterTest, ConcentratedForceOnThreeNodeBeamWithoutPositionIsALineLoad) {
  GTraC::Lbc* c = lbc(1, 1041, 2, 1, "conc");
  real(c, 1, 1, 2, 3, true);
  real(c, 4, 0.0f);
  c->addEntity(1, new LoadEntity(124, 30, 0, 0));
  // Console output is captured and dropped, so this test checks the card text alone.
  testing::internal::CaptureStdout();
  writeConcentratedBeamLoads(fem_, *c, 1, nt_, et_, 1.0f);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(output(), beamLine("BELLO2  ", 1, 1, 0, 0) + beamLine(kBeamB8, 31, 9, 0, 0) +
                          beamLine(kBeamB8, 0, 1, 2, 3) + beamLine(kBeamB8, 1, 2, 3, 1) +
                          beamLine(kBeamB8, 2, 3, 0, 0));
}

// The scale 2 turns (1, 2, 3) into (2, 4, 6) at both ends, but real value 5 reaches the header
// unscaled as 0.5. The zeros after 21 are the end distances: the load covers the whole beam.
TEST_F(BeamLoadWriterTest, UniformDistributedLoadWritesTheVectorAtBothEnds) {
  GTraC::Lbc* d = lbc(1, 1042, 2, 1, "dist");
  real(d, 1, 1, 2, 3, true);
  real(d, 5, 0.5f);
  d->addEntity(1, new LoadEntity(124, 20, 0, 0));
  writeDistributedBeamLoads(fem_, *d, 2, nt_, et_, 2.0f);
  EXPECT_EQ(output(), beamLine("BELOAD1 ", 2, 1, 0, 0.5) + beamLine(kBeamB8, 21, 0, 0, 6) +
                          beamLine(kBeamB8, 0, 2, 4, 6) + beamLine(kBeamB8, 2, 4, 6, 0));
}

// Each entity gets its own card, in the order added. The vector is repeated twice for beam 21 and
// three times for beam 31.
TEST_F(BeamLoadWriterTest, LineLoadOnBeamsIsABeload1AndOnThreeNodeBeamsABello2) {
  GTraC::Lbc* l = lbc(1, 1046, 2, 1, "line");
  real(l, 1, 0, 0, -1, true);
  l->addEntity(1, new LoadEntity(124, 20, 0, 0));
  l->addEntity(1, new LoadEntity(124, 30, 0, 0));
  writeElementForceLoads(fem_, *l, 1, 1.0f);
  EXPECT_EQ(output(),
            beamLine("BELOAD1 ", 1, 1, 0, 0) + beamLine(kBeamB8, 21, 0, 0, 6) + beamLine(kBeamB8, 0, 0, 0, -1) +
                beamLine(kBeamB8, 0, 0, -1, 0) + beamLine("BELLO2  ", 1, 1, 0, 0) + beamLine(kBeamB8, 31, 9, 0, 0) +
                beamLine(kBeamB8, 0, 0, 0, -1) + beamLine(kBeamB8, 0, 0, -1, 0) + beamLine(kBeamB8, 0, -1, 0, 0));
}

// The line-load writer of the load section: the force scaled by the given
// scale; a moment alone on a 2-node beam gives no card; a 3-node beam's
// moment is a BELLO2 of load type 3.
TEST_F(BeamLoadWriterTest, LineLoadWriterScalesAndWritesMomentsOnlyOnThreeNodeBeams) {
  // The two 3s in the expected header have different sources: the first is the number passed in,
  // the second the load type. The moment (0, 1, 0) is doubled to (0, 2, 0) at each node.
  GTraC::Lbc* l = lbc(1, 1046, 2, 1, "line");
  real(l, 1, 0, 0, 0, true);
  real(l, 2, 0, 1, 0, true);
  l->addEntity(1, new LoadEntity(124, 20, 0, 0));
  l->addEntity(1, new LoadEntity(124, 30, 0, 0));
  writeLineLoads(fem_, *l, 3, nt_, et_, 2.0f);
  EXPECT_EQ(output(), beamLine("BELLO2  ", 3, 3, 0, 0) + beamLine(kBeamB8, 31, 9, 0, 0) +
                          beamLine(kBeamB8, 0, 0, 2, 0) + beamLine(kBeamB8, 0, 2, 0, 0) +
                          beamLine(kBeamB8, 2, 0, 0, 0));
}

// The 12 after the element number is the count of values, 4 nodes times 3 components, which fill
// the three lines exactly.
TEST_F(BeamLoadWriterTest, SurfaceTractionOnAShellFaceHasTheVectorAtEachNode) {
  GTraC::Lbc* t = lbc(1, 1036, 2, 2, "trac");
  real(t, 1, 1, 0, 0, true);
  t->addEntity(1, new LoadEntity(124, 10, 0, 0));
  writeSurfaceTractions(fem_, *t, 1, nt_, et_, 1.0f);
  EXPECT_EQ(output(), beamLine("BEUSLO  ", 1, 2, 0, 0) + beamLine(kBeamB8, 7, 12, 0, 2) +
                          beamLine(kBeamB8, 1, 0, 0, 1) + beamLine(kBeamB8, 0, 0, 1, 0) +
                          beamLine(kBeamB8, 0, 1, 0, 0));
}

// A solid face takes the side code of its face number (face 3 of an eight-node hexahedron is
// side 1) and the vector at each of its four nodes; a traction LBC without its vector writes
// the same face with zeros.
TEST_F(BeamLoadWriterTest, SurfaceTractionOnASolidFaceHasItsSideCodeWithOrWithoutAVector) {
  // Integer division gives y = 0 for nodes 11 to 14 and y = 1 for 15 to 18, all at z = 1. Nodes
  // such as 11 and 13 coincide, so the expected side rests on the face number in the load entity,
  // not on a true solid shape.
  for (int id = 11; id <= 18; ++id) node(id, static_cast<float>(id % 2), static_cast<float>(id / 15), 1, id);
  element(40, 8, {11, 12, 13, 14, 15, 16, 17, 18}, 41);
  GTraC::Lbc* t = lbc(1, 1036, 2, 3, "trac");
  real(t, 1, 1, 0, 0, true);
  t->addEntity(1, new LoadEntity(153, 40, 3, 0));
  writeSurfaceTractions(fem_, *t, 1, nt_, et_, 1.0f);
  GTraC::Lbc* empty = lbc(2, 1036, 2, 3, "novector");
  empty->addEntity(1, new LoadEntity(153, 40, 3, 0));
  writeSurfaceTractions(fem_, *empty, 1, nt_, et_, 1.0f);
  EXPECT_EQ(output(), beamLine("BEUSLO  ", 1, 2, 0, 0) + beamLine(kBeamB8, 41, 12, 0, 1) +
                          beamLine(kBeamB8, 1, 0, 0, 1) + beamLine(kBeamB8, 0, 0, 1, 0) +
                          beamLine(kBeamB8, 0, 1, 0, 0) + beamLine("BEUSLO  ", 1, 2, 0, 0) +
                          beamLine(kBeamB8, 41, 12, 0, 1) + beamLine(kBeamB8, 0, 0, 0, 0) +
                          beamLine(kBeamB8, 0, 0, 0, 0) + beamLine(kBeamB8, 0, 0, 0, 0));
}

// Pressure 5 gives side 3 with -1, and -5 gives side 1 with 1. Zero goes with the negative case.
// The magnitude does not appear in the card.
TEST_F(BeamLoadWriterTest, HydrostaticPressureSideFollowsTheSign) {
  struct Case {
    float value;
    int side, unit;
  };
  for (const Case& c : std::vector<Case>{{5.0f, 3, -1}, {-5.0f, 1, 1}, {0.0f, 1, 1}}) {
    GTraC::Lbc* h = lbc(static_cast<int>(lbcStore().entries()) + 1, 1039, 2, 2, "hydro");
    real(h, 1, c.value);
    h->addEntity(1, new LoadEntity(124, 10, 0, 0));
    writeHydrostaticPressures(fem_, *h, 1, nt_, et_, 1.0f);
  }
  std::string want;
  // The cards of all three cases gather in one output, so these pairs must stay in the order of
  // the cases above.
  for (const auto& [side, unit] : std::vector<std::pair<int, int>>{{3, -1}, {1, 1}, {1, 1}})
    want += beamLine("BEUSLO  ", 1, 3, 0, 0) + beamLine(kBeamB8, 7, 1, 0, side) + beamLine(kBeamB8, unit, 0, 0, 0);
  EXPECT_EQ(output(), want);
}

}  // namespace
