// Element property writer: TEXT cards, material numbers, point mass, spring
// and damper matrices, shell thickness, beam orientation and offsets, and
// layered and stiffened shells.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>

#include "tests/file_bytes.h"
#include "tests/trans/krv7zep/isolated_store.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/bntrcoscard.h"
#include "trans/krv7zep/cards/gbarmcard.h"
#include "trans/krv7zep/cards/gbeamgcard.h"
#include "trans/krv7zep/cards/nodeframes.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/eccentricitywriter.h"
#include "trans/krv7zep/writer/masswriter.h"
#include "trans/krv7zep/writer/numbering.h"
#include "trans/krv7zep/writer/orientationwriter.h"
#include "trans/krv7zep/writer/propwriter.h"
#include "trans/krv7zep/writer/shelllayerwriter.h"

namespace {

std::string pwRead(const std::string& path) { return krvTestFileBytes(path); }

// The scratch directory is KRV_TEST_TMP, or /tmp when that is unset or empty. The results of mkdir
// are ignored, since the directories may exist already. Each call makes one level only, so the
// parent of KRV_TEST_TMP must exist.
std::string pwDir() {
  const char* env = std::getenv("KRV_TEST_TMP");
  std::string dir = env && *env ? env : "/tmp";
  mkdir(dir.c_str(), 0755);
  dir += "/propwriter";
  mkdir(dir.c_str(), 0755);
  return dir;
}

// Numbers pass through the stream's own formatReal, so expected and written text share one number
// format, 16 characters a field.
std::string row(const char* lead, std::initializer_list<double> values) {
  std::string s = lead;
  for (double v : values) s += zepstream::formatReal(v);
  return s + "\n";
}

// Fixture that gives each test its own three files, named after the test, and works on the global
// message streams. These are open from construction until written closes them, so a test that
// wants messages from a later call has to reopen them first.
class PropWriterTest : public ::testing::Test {
 protected:
  PropWriterTest() {
    const std::string base = pwDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    femPath_ = base + ".fem";
    errPath_ = base + ".err";
    mlgPath_ = base + ".mlg";
    errorStream.open(errPath_.c_str());
    infoStream.open(mlgPath_.c_str());
    infoStream.setEcho(0);
    // Each test writes one FEM: its transformation numbers are its own.
    clearReservedTransformationNumbers();
  }
  ~PropWriterTest() override {
    clearReservedTransformationNumbers();
    errorStream.close();
    infoStream.close();
  }

  // What write puts on a FEM stream; the message files are closed.
  std::string written(const std::function<void(zepstream&)>& write) {
    {
      // The stream is closed and gone before the file is read, so no card can still be waiting in
      // a buffer.
      zepstream fem;
      EXPECT_EQ(fem.open(femPath_.c_str()), 0);
      write(fem);
      fem.close();
    }
    // Closing first makes err_ and mlg_ hold all messages of the call.
    errorStream.close();
    infoStream.close();
    err_ = pwRead(errPath_);
    mlg_ = pwRead(mlgPath_);
    return pwRead(femPath_);
  }

  PropertySet* addSet(int id, int type, int geometric, int formulation, int lamination = 1, int dof = 20) {
    auto* set = new PropertySet(id, 0, 1, geometric, type, formulation, lamination, dof);
    // writeElementProperties passes over an incomplete set, so the flag is cleared for sets that
    // should give cards.
    set->setIncomplete(false);
    propertySetStore().insert(set);
    return set;
  }

  // fem is the element number that appears on the cards, kept as the alternate id; 0 stands for an
  // element without a number. An n3 of 0 makes a two-noded beam, and the unused third id is not
  // counted.
  GTraC::Element* addBeam(int id, int n1, int n2, int fem, int n3 = 0) {
    const int ids[3] = {n1, n2, n3};
    auto* e = new GTraC::Element(id, 2, n3 ? 3 : 2, ids);
    e->setAltID(fem);
    elementStore().insert(e);
    return e;
  }

  ztest::IsolatedStore<PropertySet> sets_{propertySetStore()};
  ztest::IsolatedStore<GTraC::Element> elements_{elementStore()};
  ztest::IsolatedStore<GTraC::Node> nodes_{nodeStore()};
  ztest::IsolatedStore<GTraC::Material> materials_{materialStore()};
  ztest::IsolatedStore<GTraC::Field> fields_{fieldStore()};
  std::string femPath_, errPath_, mlgPath_, err_, mlg_;
};

// The six lines of a matrix card: material, n, the lower triangle column by
// column, then 0.
std::string matrixCard(const char* keyword, double material, double n, const float m[6][6]) {
  // Material and n take two places, the lower triangle of a 6 x 6 matrix 21 and the closing 0 one:
  // 24 values, or six lines of four.
  double f[24];
  int k = 0;
  f[k++] = material;
  f[k++] = n;
  // The order is (0,0), (1,0) to (5,0), then (1,1) and so on. Entries above the diagonal are not
  // read.
  for (int j = 0; j < 6; ++j)
    for (int i = j; i < 6; ++i) f[k++] = m[i][j];
  f[k++] = 0;
  std::string s;
  for (int l = 0; l < 6; ++l)
    s += row(l == 0 ? keyword : "        ", {f[4 * l], f[4 * l + 1], f[4 * l + 2], f[4 * l + 3]});
  return s;
}

TEST_F(PropWriterTest, PointMatricesByTypeAndFormulation) {
  struct Case {
    int type, geometric, formulation;
    std::initializer_list<std::pair<int, float>> words;
    const char* keyword;                                   // null: no card
    std::initializer_list<std::pair<int, float>> entries;  // (6 * i + j, value), 0-based
  };
  // An entry index is 6 * i + j: 0, 7 and 14 are the first three diagonal places, 35 is the last,
  // and 6 is (1,0), just below the diagonal. For type 54 the geometric value chooses the card: 25
  // a spring, 1 a damper, 7 none.
  const Case cases[] = {
      {18, 1, 21, {{1010, 2.5f}}, "MGMASS  ", {{0, 2.5f}, {7, 2.5f}, {14, 2.5f}}},
      {18, 1, 27, {{1010, 2}, {10, 0.5f}, {4026, 0.25f}}, "MGMASS  ", {{0, 1}, {6, 0.5f}}},
      {18, 1, 17, {{4022, 7}}, "MGMASS  ", {{35, 7}}},
      {18, 1, 19, {{1010, 1}}, nullptr, {}},
      {53, 1, 1, {{23, 1}, {24, 2}, {25, 3}}, "MGMASS  ", {{21, 1}, {28, 2}, {35, 3}}},
      {54, 25, 21, {{35, 1000}}, "MGSPRNG ", {{14, 1000}}},
      {54, 1, 21, {{5, 4}}, "MGDAMP  ", {{14, 4}}},
      {54, 1, 17, {{4003, 9}}, "MGDAMP  ", {{6, 9}}},
      {54, 7, 21, {{35, 1}}, nullptr, {}},
  };
  for (const Case& c : cases) {
    auto* set = addSet(1, c.type, c.geometric, c.formulation);
    for (const auto& w : c.words) set->setRealWord(w.first, 1, w.second);
    // The direction counts from 1, so 3 puts the value of the formulation 21 cases at (2,2), which
    // is index 14.
    if (c.type == 54) set->setIntegerWord(7, 3, 3);
    // Only the card text is judged here, so the message streams, closed by the first case, are not
    // reopened.
    const std::string text = written([&](zepstream& s) {
      if (c.type == 18) writePointMass(s, *set, 11, 6);
      if (c.type == 53) writePointInertia(s, *set, 11, 6);
      if (c.type == 54) writePointSpringDamper(s, *set, 11, 6);
    });
    float m[6][6] = {};
    for (const auto& e : c.entries) m[e.first / 6][e.first % 6] = e.second;
    EXPECT_EQ(text, c.keyword ? matrixCard(c.keyword, 11, 6, m) : "") << c.type << "/" << c.formulation;
    // Every case uses set id 1, so the set has to leave the store before the next one is added.
    propertySetStore().remove(set);
    delete set;
  }
}

TEST_F(PropWriterTest, SpringDofOutsideRangeWritesZeroMatrix) {
  auto* set = addSet(1, 54, 25, 21);
  set->setRealWord(35, 1, 5.0f);
  // Direction 9 lies beyond the six freedoms. The 5.0 is then placed nowhere, but the card is
  // still written, with zeros throughout.
  set->setIntegerWord(7, 3, 9);
  const float zero[6][6] = {};
  EXPECT_EQ(written([&](zepstream& s) { writePointSpringDamper(s, *set, 2, 6); }), matrixCard("MGSPRNG ", 2, 6, zero));
}

TEST_F(PropWriterTest, SetsGetTextCardsMaterialNumbersAndThickness) {
  // Id 12 is the highest material stored, so numbers made up for sets without a material start at
  // 13.
  materialStore().insert(new GTraC::Material(12, 1, 1, 1, 0));
  auto* seven = new GTraC::Material(7, 1, 1, 1, 0);
  materialStore().insert(seven);
  addSet(1, 30, 1, 1)->setRealWord(1, 1, 1.0f);  // solid: passed over
  // A complete set without words still gets its TEXT card with the name, but no mass card and no
  // material number.
  auto* noWords = addSet(2, 18, 1, 21);
  noWords->setName("EMPTY");
  auto* five = addSet(5, 18, 1, 21);
  five->setRealWord(1010, 1, 1.0f);
  // The last argument is dof option 3, which makes n on the card 3 instead of 6.
  auto* six = addSet(6, 18, 1, 21, 1, 3);
  six->setRealWord(1010, 1, 1.0f);
  six->setMaterial(seven);
  auto* nine = addSet(9, 18, 1, 21);
  nine->setRealWord(1010, 1, 1.0f);
  auto* shell = addSet(10, 35, 25, 1);
  shell->setRealWord(1080, 1, 0.5f);
  shell->setIntegerWord(1071, 3, 150);
  // Here the fifth argument is the lamination; 3 makes the shell layered, and its thickness then
  // gets no GELTH card from this writer.
  auto* layered = addSet(11, 35, 25, 1, 3);
  layered->setRealWord(1080, 1, 0.5f);
  auto* byField = addSet(14, 35, 25, 1);
  auto* thickness = new GTraC::Field(50);
  thickness->setDimensions(124, 1);
  fieldStore().insert(thickness);
  // The thickness word holds a field instead of a real. The set keeps its TEXT card but gets no
  // GELTH card.
  byField->setObjectWord(1080, -7, thickness);
  auto* fourPoints = addSet(15, 35, 25, 1);  // as a deck's GELTH card leaves it
  fourPoints->setRealWord(1080, 1, 0.25f);
  fourPoints->setIntegerWord(1071, 1, 4);
  auto* incomplete = addSet(12, 18, 1, 21);
  incomplete->setIncomplete(true);

  ElementTable elements(0);
  NodeTable nodes(0);
  const std::string text = written([&](zepstream& s) { writeElementProperties(s, elements, nodes, 0); });

  EXPECT_EQ(text.find(row("TEXT    ", {6, 1, 1, 72})), std::string::npos);
  EXPECT_EQ(text.find(row("TEXT    ", {6, 12, 1, 72})), std::string::npos);
  EXPECT_NE(text.find(row("TEXT    ", {6, 2, 1, 72}) + "        EMPTY\n" + row("TEXT    ", {6, 5, 1, 72})),
            std::string::npos)
      << text;
  float lumped[6][6] = {};
  lumped[0][0] = lumped[1][1] = lumped[2][2] = 1.0f;
  // Sets 5 and 9 have no material and take 13 and 14. Set 6 uses its own material 7 and uses up no
  // new number.
  EXPECT_NE(text.find(matrixCard("MGMASS  ", 13, 6, lumped)), std::string::npos) << text;
  EXPECT_NE(text.find(matrixCard("MGMASS  ", 7, 3, lumped)), std::string::npos);
  EXPECT_NE(text.find(matrixCard("MGMASS  ", 14, 6, lumped)), std::string::npos);
  // Set 10 stored 150 in word 1071 and has 0 in the third field; set 15 stored 4 and has 4 there.
  EXPECT_NE(text.find(row("GELTH   ", {10, 0.5, 0, 0})), std::string::npos) << text;
  EXPECT_NE(text.find(row("GELTH   ", {15, 0.25, 4, 0})), std::string::npos) << text;
  EXPECT_EQ(text.find("GELTH   " + zepstream::formatReal(11)), std::string::npos);  // layered
  EXPECT_EQ(text.find("GELTH   " + zepstream::formatReal(14)), std::string::npos);  // thickness by field
  EXPECT_NE(text.find(row("TEXT    ", {6, 14, 1, 72})), std::string::npos);
  EXPECT_NE(mlg_.find(" ... "), std::string::npos);
}

TEST_F(PropWriterTest, SharedAnisotropicSolidMaterialIsCopied) {
  auto* aniso = new GTraC::Material(4, 3, 1, 1, 0);
  aniso->setName("ANISO");
  materialStore().insert(aniso);
  PropertySet* s[3];
  for (int i = 0; i < 3; ++i) {
    s[i] = addSet(i + 1, 30, 1, 1);
    s[i]->setMaterial(aniso);
  }
  // The copying writes no cards. It runs inside written only so that its warnings are read into
  // err_.
  written([](zepstream&) { duplicateSharedSolidMaterials(); });
  EXPECT_NE(s[0]->material(), s[1]->material());
  EXPECT_NE(s[1]->material(), s[2]->material());
  EXPECT_NE(s[0]->material(), s[2]->material());
  // The last set keeps the original, since by then no other set shares it.
  EXPECT_EQ(s[2]->material(), aniso);
  // Set 1 takes copies 5 and 6 in turn and keeps the last, set 2 copy 7: each is named by the
  // material's name and its own number.
  EXPECT_EQ(std::string(s[0]->material()->name().data()), "ANISO_6");
  EXPECT_EQ(std::string(s[1]->material()->name().data()), "ANISO_7");
  EXPECT_EQ(std::string(aniso->name().data()), "ANISO");
  size_t warnings = 0;
  // There is one warning for each copy made: two for set 1, one for set 2 and none for set 3.
  for (size_t p = err_.find("Warning: MORSSOL material ["); p != std::string::npos;
       p = err_.find("Warning: MORSSOL material [", p + 1))
    ++warnings;
  EXPECT_EQ(warnings, 3u);
}

TEST_F(PropWriterTest, OrientationVectorsOfBeams) {
  nodeStore().insert(new GTraC::Node(1, 0, 0, 0, 0, 0));
  nodeStore().insert(new GTraC::Node(2, 1, 0, 0, 0, 0));
  // The second word (1, 1, 0) has a part along the beam, which lies on x; taking it out leaves (0,
  // 1, 0). The third lies wholly along the beam, so nothing would be left, and the word is written
  // as given, with length 2.
  struct {
    Vector word;
    Vector u;
    bool aligned;
  } const cases[] = {
      {Vector(0, 0, 1), Vector(0, 0, 1), false},
      {Vector(1, 1, 0), Vector(0, 1, 0), false},
      {Vector(2, 0, 0), Vector(2, 0, 0), true},
  };
  for (const auto& c : cases) {
    auto* set = addSet(3, 42, 2, 1);
    set->setName("BEAMS");
    set->setVectorWord(6, 2, c.word);
    GTraC::Element* e = addBeam(20, 1, 2, 4);
    set->insert(e);
    ElementTable table(0);
    const std::string text = written([&](zepstream& s) { writeBeamOrientations(s, *set, table); });
    // One card only: 8 characters of keyword, four fields of 16 and the line end make 73.
    ASSERT_EQ(text.size(), 8u + 4 * 16 + 1) << text;
    EXPECT_EQ(text.substr(0, 8), "GUNIVEC ");
    const float got[4] = {std::stof(text.substr(8, 16)), std::stof(text.substr(24, 16)), std::stof(text.substr(40, 16)),
                          std::stof(text.substr(56, 16))};
    // The card carries the FEM number 4, not the element id 20.
    EXPECT_EQ(got[0], 4.0f);
    EXPECT_FLOAT_EQ(got[1], c.u.x());
    EXPECT_FLOAT_EQ(got[2], c.u.y());
    EXPECT_FLOAT_EQ(got[3], c.u.z());
    EXPECT_EQ(err_.find("Error: beam orientation vector aligned with element axis:\n") != std::string::npos, c.aligned);
    if (c.aligned) {
      EXPECT_NE(err_.find("] in property set [ BEAMS ] (id:["), std::string::npos) << err_;
      EXPECT_NE(err_.find("\tOriginal orientation vector written to FEM file \n"), std::string::npos);
    }
    // Set and element both leave their stores, as the next case uses ids 3 and 20 again.
    propertySetStore().remove(set);
    delete set;
    elementStore().remove(e);
    delete e;
    // written has closed both streams, so they are opened again for the next case.
    errorStream.open(errPath_.c_str());
    infoStream.open(mlgPath_.c_str());
  }
}

TEST_F(PropWriterTest, UnitVectorRemovesTheAxisComponent) {
  // The axis runs along x. Of (3, 4, 0) the part 3 along it is dropped, and (0, 4, 0) scaled to
  // length one gives u = (0, 1, 0).
  const double p1[3] = {0, 0, 0}, p2[3] = {2, 0, 0}, v[3] = {3, 4, 0};
  double w[3], u[3];
  orientationUnitVector(p1, p2, v, w, u);
  EXPECT_DOUBLE_EQ(u[0], 0.0);
  EXPECT_DOUBLE_EQ(u[1], 1.0);
  EXPECT_DOUBLE_EQ(w[2], 1.0);
  // A vector along the axis leaves nothing to scale. The result has to be exactly zero, not the
  // outcome of a division by zero.
  const double along[3] = {1, 0, 0};
  orientationUnitVector(p1, p2, along, w, u);
  EXPECT_EQ(u[0], 0.0);
  EXPECT_EQ(u[1], 0.0);
  EXPECT_EQ(u[2], 0.0);
}

std::string gecc(double number, double x, double y, double z) { return row("GECCEN  ", {number, x, y, z}); }

TEST_F(PropWriterTest, BeamEccentricities) {
  auto* set = addSet(3, 42, 2, 1);
  set->setVectorWord(2081, 2, Vector(0, 0, 1));
  set->setVectorWord(2082, 2, Vector(0, 0, 3));
  GTraC::Element* three = addBeam(30, 1, 2, 5, 3);
  std::string text = written([&](zepstream& s) { writeBeamEccentricities(s, three, set, nullptr); });
  // A beam owns three eccentricity numbers, from 3 * (5 - 1) + 1 = 13 to 15 for element 5. The two
  // ends come first and the mid node, 14, last. With no word of its own it takes the mean of 1 and
  // 3, which is 2.
  EXPECT_EQ(text, gecc(13, 0, 0, 1) + gecc(15, 0, 0, 3) + gecc(14, 0, 0, 2));
  EXPECT_NE(mlg_.find("Warning: Mid node eccentricity not defined: writing the mean value for element"),
            std::string::npos);

  errorStream.open(errPath_.c_str());
  infoStream.open(mlgPath_.c_str());
  // The mid node offset now exists, but the next beam has no mid node, so it is left out with a
  // warning.
  set->setVectorWord(7613, 2, Vector(1, 0, 0));
  GTraC::Element* two = addBeam(31, 1, 2, 2);
  text = written([&](zepstream& s) {
    writeBeamEccentricities(s, two, set, nullptr);
    // An element with number 0 must add nothing to the text.
    GTraC::Element* unnumbered = addBeam(32, 1, 2, 0);
    writeBeamEccentricities(s, unnumbered, set, nullptr);
  });
  // Element 2 owns the numbers 4 to 6; with two nodes the middle one, 5, is left unused.
  EXPECT_EQ(text, gecc(4, 0, 0, 1) + gecc(6, 0, 0, 3));
  EXPECT_NE(mlg_.find("Warning : Mid node offset was defined for 2-noded beam element "), std::string::npos);
}

// The GBEAMG card the bar section of a stiffener carries.
std::string beamOfBar(double number, float height, float width) {
  // The expected card is made by the card classes themselves. The test therefore proves that the
  // card follows from the right bar, not that the section values on it are right.
  CZepGBARMCard bar;
  bar.set(static_cast<int>(number), height, width);
  CZepGBEAMGCard beam;
  beam.setFromGBARM(bar);
  // The file name is fixed, apart from the test's own FEM file, and each call writes it anew.
  const std::string path = pwDir() + "/gbeamg_of_bar.fem";
  {
    zepstream s;
    EXPECT_EQ(s.open(path.c_str()), 0);
    beam.write(s);
    s.close();
  }
  return pwRead(path);
}

TEST_F(PropWriterTest, StiffenedPlateLayersAndCountersRunOn) {
  auto* steel = new GTraC::Material(3, 1, 1, 1, 0);
  materialStore().insert(steel);
  auto field = [&](int id, std::initializer_list<float> values) {
    auto* f = new GTraC::Field(id);
    f->setDimensions(124, 1);
    // Field values are placed from index 1.
    int k = 1;
    for (float v : values) f->addValue(k++, v);
    fieldStore().insert(f);
    return f;
  };
  auto makeSet = [&](int id) {
    auto* set = addSet(id, 35, 25, 38);
    set->setMaterial(steel);
    set->setRealWord(1080, 1, 2.0f);
    set->setRealWord(7616, 1, 0.5f);
    set->setObjectWord(7615, 5, steel);
    // The words 7702, 7703 and 7704 hold lists: height 10, width 5 and spacings 100 and 200. Both
    // sets share the material but have fields of their own, numbered 11 to 13 and 21 to 23.
    set->setObjectWord(7702, -1, field(id * 10 + 1, {10}));
    set->setObjectWord(7703, -1, field(id * 10 + 2, {5}));
    set->setObjectWord(7704, -1, field(id * 10 + 3, {100, 200}));
    return set;
  };
  PropertySet* first = makeSet(1);
  PropertySet* second = makeSet(2);
  // The counters run on through the whole process, so the expected numbers are taken relative to
  // them. Reading a counter uses up a number, so the first layer written is layer0 + 1.
  const int layer0 = nextLayerNumber();
  const int section0 = nextSectionNumber();
  const int stiffener0 = nextStiffenerNumber();
  const std::string text = written([&](zepstream& s) {
    // The two sets go through different functions, yet the blocks must be alike: for this
    // formulation the layer writer gives the stiffened shell cards.
    writeShellLayers(s, *first);
    writeStiffenedShellCards(s, *second);
  });
  const double l = layer0, c = section0, t = stiffener0;
  std::string expected;
  for (int k = 0; k < 2; ++k) {
    // Each set takes two layer numbers, a for the plate and b for the stiffener, but one section
    // and one stiffener number. The second set thus starts at l + 3.
    const double a = l + 1 + 2 * k, b = a + 1;
    expected += row("GSLAYER ", {static_cast<double>(k + 1), 2, a, b});
    // The thickness card is numbered 100000 above its layer, and the stiffener's eccentricity card
    // 10000000 above its own, so each reference is formed from the layer number alone.
    expected += row("GSLPLATE", {a, 3, 1.2f, 1}) + row("        ", {0, 1, a + 100000, 0}) +
                row("GELTH   ", {a + 100000, 2, 0, 0});
    // Only the first spacing, 100, reaches the card. The 6.5 on the GECC card below equals half
    // the plate's 2, half the height of 10 and the 0.5 of word 7616: 1 + 5 + 0.5.
    expected += row("GSEPSPEC", {c + 1 + k, 0, 1, 0}) + row("        ", {100});
    expected += row("GSLSTIFF", {b, 3, 1.2f, 1}) + row("        ", {b + 10000000, 1, t + 1 + k, c + 1 + k}) +
                row("        ", {0}) + row("GECC    ", {b + 10000000, 1, 6.5, 0});
    expected += row("TEXT    ", {6, t + 1 + k, 1, 72}) +
                "        This section card is referenced by a stiffened shell\n" +
                row("GBARM   ", {t + 1 + k, 10, 5, 5}) + row("        ", {1, 1, 0, 0}) + beamOfBar(t + 1 + k, 10, 5);
  }
  EXPECT_EQ(text, expected);
  // Sets without elements give no axes card.
  EXPECT_NE(err_.find("Propset [] contains no elements - orientation set to: global axes\n"), std::string::npos);
}

TEST_F(PropWriterTest, StiffenerWordsThatAreNotListsAreReported) {
  auto* steel = new GTraC::Material(3, 1, 1, 1, 0);
  materialStore().insert(steel);
  auto* set = addSet(1, 35, 25, 38);
  set->setMaterial(steel);
  set->setRealWord(1080, 1, 1.0f);
  // The height is a single real here, where the writer needs a field with a list of values.
  set->setRealWord(7702, 1, 10.0f);
  const std::string text = written([&](zepstream& s) { writeShellLayers(s, *set); });
  EXPECT_NE(err_.find("Stiffener height must be a real list\n"), std::string::npos);
  // The bad word costs only the stiffener layer; the spacing card is still written.
  EXPECT_EQ(text.find("GSLSTIFF"), std::string::npos);
  EXPECT_NE(text.find("GSEPSPEC"), std::string::npos);
}

// A four-node shell in the plane of the given corners, joined to the set.
GTraC::Element* pwShell(PropertySet& set, int id, const float corners[4][3]) {
  int ids[4];
  for (int i = 0; i < 4; ++i) {
    // Node ids come from the element id, so element 110 gets nodes 1100 to 1103 and shells with
    // different ids share no node.
    ids[i] = id * 10 + i;
    nodeStore().insert(new GTraC::Node(ids[i], corners[i], 0, 0));
  }
  auto* e = new GTraC::Element(id, 4, 4, ids);
  elementStore().insert(e);
  set.insert(e);
  return e;
}

// The normal of the first plane is along z, that of the second along x. The second is the one for
// which a default of global X cannot work.
const float kPwPlaneXY[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const float kPwPlaneYZ[4][3] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};

TEST_F(PropWriterTest, MaterialAxesOfShellSets) {
  struct Case {
    const char* name;
    bool vectorWord;  // else no word 20
    Vector x;
    const float (*plane)[3];
    int result;
    float rows[3][3];
    const char* message;  // expected in the error file; null: none
  };
  const float h = std::sqrt(0.5f);
  // The rows are the material x axis, the normal crossed with it, and the normal. For "skew", (1,
  // 1, 0) scales to (h, h, 0), and z crossed with that is (-h, h, 0). When the word is aligned
  // with the normal, only the first row is filled and the result is still 0; a zero word gives
  // result 1 and no axes.
  const Case cases[] = {
      {"skew", true, Vector(1, 1, 0), kPwPlaneXY, 0, {{h, h, 0}, {-h, h, 0}, {0, 0, 1}}, nullptr},
      {"unset",
       false,
       Vector(),
       kPwPlaneXY,
       0,
       {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
       "Orientation not set for propset [unset] Default used: global X-axis\n"},
      {"wall",
       false,
       Vector(),
       kPwPlaneYZ,
       0,
       {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
       "*** Note: default switched to global Y-axis,\n    [Reason: element normal is along X-axis. ]\n"},
      {"aligned",
       true,
       Vector(0, 0, 2),
       kPwPlaneXY,
       0,
       {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}},
       "Material orientation vector is aligned with normal of element "},
      {"zero", true, Vector(0, 0, 0), kPwPlaneXY, 1, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, nullptr},
  };
  int first = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    first += 10;
    errorStream.open(errPath_.c_str());
    // A set of its own per case: a set keeps the number it was first given.
    auto* set = addSet(first / 10, 35, 25, 1, 3);
    set->setName(c.name);
    if (c.vectorWord) set->setVectorWord(20, 2, c.x);
    // A second shell in the other plane, with a higher id, is there to show that the axes and the
    // number come from shell first alone.
    pwShell(*set, first + 5, kPwPlaneYZ);
    pwShell(*set, first, c.plane);
    CZepBNTRCOSCard card;
    EXPECT_EQ(card.fromPropertyOrientation(*set), c.result);
    // The number is the element id plus 101 plus the count of stored coordinate frames: 110 gives
    // 211 when there are none.
    EXPECT_EQ(card.number(), static_cast<float>(first + 101 + coordFrameStore().entries()));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(card.matrix(i, j), c.rows[i][j], 1e-6f) << i << "," << j;
    errorStream.close();
    err_ = pwRead(errPath_);
    if (c.message) {
      EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    } else {
      EXPECT_EQ(err_.find("Default used"), std::string::npos) << err_;
    }
    propertySetStore().remove(set);
    delete set;
  }
}

TEST_F(PropWriterTest, MaterialAxesWithoutElementsOrFromAField) {
  auto* set = addSet(8, 35, 25, 1, 3);
  set->setName("EMPTY");
  CZepBNTRCOSCard card;
  // A number is set beforehand to show that a set without elements leaves it alone, answers 2 and
  // gives the global axes.
  card.setNumber(12);
  EXPECT_EQ(card.fromPropertyOrientation(*set), 2);
  EXPECT_EQ(card.number(), 12.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(card.matrix(i, j), i == j ? 1.0f : 0.0f);

  auto* f = new GTraC::Field(3);
  fieldStore().insert(f);
  // A field in word 20 cannot give a direction. It is reported, and the default axes are used with
  // result 0, as if the word were not set.
  set->setObjectWord(20, -1, f);
  pwShell(*set, 50, kPwPlaneXY);
  EXPECT_EQ(card.fromPropertyOrientation(*set), 0);
  EXPECT_EQ(card.matrix(0, 0), 1.0f);
  EXPECT_EQ(card.matrix(1, 1), 1.0f);
  // The stream stayed open over both calls, so this one file holds the messages of both.
  errorStream.close();
  err_ = pwRead(errPath_);
  EXPECT_NE(err_.find("Propset [EMPTY] contains no elements - orientation set to: global axes\n"), std::string::npos);
  EXPECT_NE(err_.find("Fields can not be used for orientation\n"), std::string::npos);
}

TEST_F(PropWriterTest, ShellLayersOpenWithTheSetsMaterialAxes) {
  auto* steel = new GTraC::Material(3, 1, 1, 1, 0);
  materialStore().insert(steel);
  auto* set = addSet(9, 35, 25, 38);
  set->setMaterial(steel);
  set->setRealWord(1080, 1, 2.0f);
  set->setVectorWord(20, 2, Vector(0, 3, 0));
  pwShell(*set, 60, kPwPlaneXY);
  // Element 60 gives 60 + 101 = 161, plus any stored coordinate frames.
  const double number = 60 + 101 + coordFrameStore().entries();
  const std::string text = written([&](zepstream& s) { writeShellLayers(s, *set); });
  // The matrix goes out column by column. The rows are x = (0, 1, 0), y = (-1, 0, 0) and z = (0,
  // 0, 1), so the columns (0, -1, 0), (1, 0, 0) and (0, 0, 1) follow the number, and two zeros
  // fill the last line.
  const std::string axes =
      row("BNTRCOS ", {number, 0, -1, 0}) + row("        ", {1, 0, 0, 0}) + row("        ", {0, 1, 0, 0});
  ASSERT_GE(text.size(), axes.size());
  // The axes card has to be the very first text, directly followed by the layer card.
  EXPECT_EQ(text.substr(0, axes.size()), axes);
  EXPECT_EQ(text.substr(axes.size(), 8), "GSLAYER ");
  // No stiffener words were set, so no bar section may appear, although the formulation is that of
  // the stiffened plates above.
  EXPECT_EQ(text.find("GBARM"), std::string::npos);
}

}  // namespace
