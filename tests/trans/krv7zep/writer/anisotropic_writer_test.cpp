// Anisotropic materials filled from the model and written: the card each
// material gets, the orientation cards and frames made for the elements of
// its property set, the layers of a shell, and the card texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/trans/krv7zep/isolated_store.h"
#include "tests/trans/krv7zep/writer/writer_fixture.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/krv7zep/cards/bntrcoscard.h"
#include "trans/krv7zep/cards/materialcollections.h"
#include "trans/krv7zep/cards/morsmelcard.h"
#include "trans/krv7zep/cards/morsselcard.h"
#include "trans/krv7zep/cards/morssolcard.h"
#include "trans/krv7zep/writer/materialwriter.h"
#include "trans/krv7zep/writer/shelllayerwriter.h"

namespace {

using wtest::f;
using wtest::lines;

class AnisotropicWriterTest : public wtest::WriterTest {
 protected:
  void TearDown() override {
    writtenIdSet().clear();
    clearMTRMEL();
    clearMTRSEL();
    clearMTRSOL();
    clearBNTRCOS();
    WriterTest::TearDown();
  }
  GTraC::Material* material(int id, int category, int option, const char* name, int type = 0) {
    auto* m = new GTraC::Material(id, category, 3, 5, type, name, "");
    if (option != 0) m->addConstModel(GTraC::MatlConstModel(category == 3 ? 3 : 1, option, 0, 0, 0, 0));
    materialStore().insert(m);
    return m;
  }
  // A shell set of `count` unit quads side by side along x, from element id
  // `first`.
  PropertySet* shells(int id, GTraC::Material* m, int first, int count) {
    PropertySet* s = propertySet(id, 35, 1);
    s->setName(("shells" + std::to_string(id)).c_str());
    s->setMaterial(m);
    for (int i = 0; i < count; ++i) {
      const int n = 100 * (first + i);
      node(n + 1, 2.0f + i, 0, 0);
      node(n + 2, 3.0f + i, 0, 0);
      node(n + 3, 3.0f + i, 1, 0);
      node(n + 4, 2.0f + i, 1, 0);
      element(first + i, 4, {n + 1, n + 2, n + 3, n + 4}, s);
    }
    return s;
  }
};

TEST_F(AnisotropicWriterTest, MembraneAngleWordGivesOneMtrmelPerElement) {
  GTraC::Material* m = material(5, 4, 90101, "mem");
  for (auto [word, value] : std::vector<std::pair<int, float>>{{16, 7800.0f}, {75, 11.0f}, {80, 33.0f}, {25, 2e-5f}})
    m->addWord(MaterialWord(word, 0, value));
  PropertySet* set = shells(1, m, 1, 4);
  set->setWord(PropertyWord(20, 1, 30.0f));
  EXPECT_EQ(writeMaterials(fem_, set), 1);
  EXPECT_EQ(numMTRMEL(), 4);
  writeAllMTRMEL(fem_);
  std::string want = wtest::card("TEXT    ", {5.0, 5.0, 1.0, 72.0}) + "\r\n        mem\r\n" +
                     wtest::card("MORSMEL ", {5.0, 1.0, 0.0, 0.0, 7800.0, 11.0, 0.0, 0.0, 0.0, 0.0, 33.0, 0.0, 0.0, 0.0,
                                              0.0, 0.0, static_cast<double>(2e-5f)}) +
                     "\n";
  for (int e = 1; e <= 4; ++e) want += "MTRMEL  " + f(e) + f(30) + "\n";
  EXPECT_EQ(femText(), want);
}

TEST_F(AnisotropicWriterTest, MissingOrientationIsReportedOncePerCard) {
  GTraC::Material* m = material(5, 4, 90102, "mem");
  PropertySet* set = shells(1, m, 1, 1);
  CZepMORSMELCard card;
  testing::internal::CaptureStdout();
  EXPECT_EQ(card.fromMaterial(set, m), 0);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(said,
            "No angle defined on property card [ shells1] for use by material [mem]\n"
            "A direction vector of < 1 0 0 > will be used.  \n"
            "    *** Check that the affected elements are NOT orientated in the y-z plane ***\n");
  EXPECT_EQ(card.field(1), 1.0f);
  EXPECT_EQ(numMTRMEL(), 0);
  EXPECT_EQ(card.fromMaterial(nullptr, m), -1);
  EXPECT_EQ(card.fromMaterial(set, nullptr), -2);
}

// A solid material whose word holds no number (a NaN another program left in the database): the
// card writes 0 in its place and the error file names the card's material and how many values.
TEST_F(AnisotropicWriterTest, ASolidMaterialValueThatIsNotANumberIsNamedAndWrittenAsZero) {
  GTraC::Material* m = material(6, 3, 30, "sol");
  m->addWord(MaterialWord(16, 0, 7850.0f));
  m->addWord(MaterialWord(54, 0, std::nanf("")));
  m->addWord(MaterialWord(55, 0, 3.0f));
  PropertySet* set = shells(1, m, 1, 1);
  CZepMORSSOLCard card;
  testing::internal::CaptureStdout();
  ASSERT_EQ(card.fromMaterial(set, m), 0);
  card.write(fem_);
  testing::internal::GetCapturedStdout();
  const std::vector<std::string> got = lines(femText());
  size_t at = 0;
  while (at < got.size() && got[at].rfind("MORSSOL ", 0) != 0) ++at;
  ASSERT_LT(at, got.size());
  EXPECT_EQ(got[at], "MORSSOL " + f(6) + f(7850) + f(0) + f(3)) << femText();
  EXPECT_EQ(errText(),
            "WARNING - The MORSSOL card of material 6 (sol) holds 1 value that the material does not give: written as "
            "0.\n");
}

TEST_F(AnisotropicWriterTest, SingleShellMaterialIsOneLayerOfTheSetThickness) {
  GTraC::Material* m = material(7, 4, 90103, "shell");
  m->addWord(MaterialWord(16, 0, 2000.0f));
  m->addWord(MaterialWord(54, 0, 1.0f));
  m->addWord(MaterialWord(76, 0, 12.0f));  // membrane D12 only
  PropertySet* set = shells(3, m, 1, 1);
  set->setWord(PropertyWord(1080, 1, 0.01f));
  set->setWord(PropertyWord(20, 2, Vector(1, 0, 0)));
  EXPECT_EQ(writeMaterials(fem_, set), 1);
  EXPECT_EQ(numMTRSEL(), 0);
  std::vector<std::string> want = {wtest::card("TEXT    ", {5, 7, 1, 72}), "        shell",
                                   wtest::card("MORSSEL ", {7, 1, 0, 0}), "        " + f(2000) + f(1) + f(100) + f(0),
                                   "        " + f(1) + f(12) + f(0) + f(0)};
  const std::vector<std::string> got = lines(femText());
  ASSERT_GE(got.size(), 10u);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
  // 21 values after the count: 2 + 4 x 4 + 3.
  EXPECT_EQ(got[got.size() - 2], "        " + f(0) + f(0) + f(0));
  EXPECT_EQ(got.back(), wtest::card("GELTH   ", {3, 0.01f, 0, 0}));
}

TEST_F(AnisotropicWriterTest, CompositeLayersTakePliesAndWarnOnDensity) {
  GTraC::Material* a = material(11, 4, 90103, "plyA");
  a->addWord(MaterialWord(16, 0, 1000.0f));
  a->addWord(MaterialWord(54, 0, 5.0f));
  GTraC::Material* b = material(12, 4, 90103, "plyB");
  b->addWord(MaterialWord(16, 0, 1500.0f));
  GTraC::Material* lam = material(6, 4, 90103, "lam", 1);
  lam->addPly(Ply(a, 0.3f, 0.0f));
  lam->addPly(Ply(b, 0.1f, 45.0f));
  lam->addWord(MaterialWord(40, 0, 2.0f));
  PropertySet* set = shells(2, lam, 1, 2);
  set->setWord(PropertyWord(20, 1, 15.0f));

  EXPECT_EQ(writeMaterials(fem_, set), 1);
  EXPECT_EQ(writtenIdSet().insertIfAbsent(11), false);  // plies not marked
  CZepMORSSELCard card;
  card.fromMaterial(set, lam);
  EXPECT_EQ(card.density(), 1500.0f);
  EXPECT_EQ(card.list(0), (std::vector<float>{75.0f, 25.0f}));
  EXPECT_EQ(card.list(1), (std::vector<float>{0.0f, 45.0f}));
  EXPECT_EQ(card.list(2), (std::vector<float>{5.0f, 0.0f}));
  EXPECT_NEAR(card.totalThickness(), 0.4f, 1e-7f);
  const std::string err = errText();
  const std::string warning = "Warning: non matching densities in composite ";
  EXPECT_NE(err.find(warning + f(6)), std::string::npos) << err;
  // Two fills, one warning each.
  EXPECT_NE(err.find(warning), err.rfind(warning));
  EXPECT_EQ(numMTRSEL(), 4);
}

TEST_F(AnisotropicWriterTest, CylindricalOrientationGivesAnglesAndAxisBlock) {
  const float origin[3] = {0, 0, 0};
  auto* cylinder = new GTraC::CoordFrame(4, 2, origin, nullptr);
  coordFrameStore().insert(cylinder);
  GTraC::Material* m = material(7, 4, 90103, "shell");
  PropertySet* set = shells(3, m, 1, 2);
  set->setWord(PropertyWord(1080, 1, 0.01f));
  set->setWord(PropertyWord(20, 2, Vector(1, 0, 0), cylinder));
  writeMaterials(fem_, set);
  ASSERT_EQ(numMTRSEL(), 2);
  writeAllMTRSEL(fem_);
  const std::vector<std::string> got = lines(femText());
  ASSERT_GE(got.size(), 12u);
  EXPECT_EQ(got[2], wtest::card("TEXT    ", {16, 7, 8, 72}));
  EXPECT_EQ(got[3], "        Axis definition for material used by element & property set:");
  EXPECT_EQ(got[4], "        " + f(1) + f(3) + " shells3");
  EXPECT_EQ(got[5], "        CYLINDRICAL");
  EXPECT_EQ(got[6], "        VECTOR          " + f(1) + f(0) + f(0));
  EXPECT_EQ(got[10].substr(0, 24), "        Z-AXIS          ");
  // The first element's angle is 0; the second turns with the radius.
  const std::string first = "MTRSEL  " + f(1) + f(0) + f(1) + f(0);
  EXPECT_EQ(got[got.size() - 2], first);
  EXPECT_EQ(got.back().substr(0, 24), "MTRSEL  " + f(2));
  EXPECT_NE(got.back(), "MTRSEL  " + f(2) + f(0) + f(1) + f(0));
}

TEST_F(AnisotropicWriterTest, SphericalSolidOrientationMakesOneFramePerElement) {
  const float origin[3] = {0, 0, 0};
  auto* sphere = new GTraC::CoordFrame(3, 3, origin, nullptr);
  coordFrameStore().insert(sphere);
  GTraC::Material* m = material(8, 3, 30, "solid");
  m->addWord(MaterialWord(16, 0, 7000.0f));
  PropertySet* set = propertySet(4, 30);
  set->setName("solids");
  set->setMaterial(m);
  for (int i = 0; i < 3; ++i) {
    const int n = 10 * (i + 1);
    std::vector<int> ids;
    for (int k = 0; k < 8; ++k) {
      node(n + k, 5.0f + (k & 1) + 2.0f * i, 1.0f + ((k >> 1) & 1), 1.0f + (k >> 2));
      ids.push_back(n + k);
    }
    element(20 + i, 8, ids, set);
  }
  set->setWord(PropertyWord(21, 9, sphere));
  testing::internal::CaptureStdout();
  EXPECT_EQ(writeMaterials(fem_, set), 1);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("ID_PROP_ORIENTATION_SYS has type [ 9] "), std::string::npos) << said;
  EXPECT_EQ(numBNTRCOS(), 3);
  EXPECT_EQ(numMTRSOL(), 3);
  for (int id : {4, 5, 6}) {
    const GTraC::CoordFrame* frame = coordFrameStore().find(id);
    ASSERT_NE(frame, nullptr) << id;
    EXPECT_EQ(frame->type(), 1);
  }
  writeAllMTRSOL(fem_);
  const std::vector<std::string> got = lines(femText());
  // The card, then the transformation of the set's orientation right after.
  size_t solidAt = 0;
  while (solidAt < got.size() && got[solidAt].rfind("MORSSOL ", 0) != 0) ++solidAt;
  ASSERT_LT(solidAt + 8, got.size());
  // Coordinate-system number: the first element + 101 + the frames held before.
  EXPECT_EQ(got[solidAt + 7], "        " + f(0) + f(20 + 101 + 1));
  EXPECT_EQ(got[solidAt + 8].substr(0, 8), "BNTRCOS ");
  EXPECT_EQ(got[got.size() - 3], "MTRSOL  " + f(20) + f(4));
  EXPECT_EQ(got.back(), "MTRSOL  " + f(22) + f(6));
}

// A solid set without elements: its material card names a number above the frames' count + 100,100
// that no frame holds, and the transformation card after it carries that number with the global
// axes, never the global frame's 0.
TEST_F(AnisotropicWriterTest, SolidSetWithoutElementsWritesItsAxesCardUnderTheMaterialCardsNumber) {
  const int before = static_cast<int>(coordFrameStore().entries());
  // A frame holding the number the set would take first: the next one is taken.
  const int taken = 101 + before + 1 + 100000;
  coordFrameStore().insert(new GTraC::CoordFrame(taken, 1, nullptr, nullptr));
  GTraC::Material* m = material(8, 3, 30, "solid");
  m->addWord(MaterialWord(16, 0, 7000.0f));
  PropertySet* set = propertySet(4, 30);
  set->setName("nosolids");
  set->setMaterial(m);
  set->setWord(PropertyWord(20, 2, Vector(0, 1, 0)));
  EXPECT_EQ(writeMaterials(fem_, set), 1);
  const std::vector<std::string> got = lines(femText());
  size_t solidAt = 0;
  while (solidAt < got.size() && got[solidAt].rfind("MORSSOL ", 0) != 0) ++solidAt;
  ASSERT_EQ(solidAt + 11, got.size());
  EXPECT_EQ(got[solidAt + 7], "        " + f(0) + f(taken + 1));
  EXPECT_EQ(got[solidAt + 8], "BNTRCOS " + f(taken + 1) + f(1) + f(0) + f(0));
  EXPECT_EQ(got[solidAt + 9], "        " + f(0) + f(1) + f(0) + f(0));
  EXPECT_EQ(got[solidAt + 10], "        " + f(0) + f(1) + f(0) + f(0));
}

TEST_F(AnisotropicWriterTest, OptionCodeChoosesTheTwoDimensionalCard) {
  struct Case {
    int option;
    const char* keyword;  // null: no card
  };
  const Case cases[] = {{90101, "MORSMEL "}, {90102, "MORSMEL "}, {90103, "MORSSEL "}, {44, nullptr}};
  int id = 1;
  std::vector<std::string> expected;
  testing::internal::CaptureStdout();
  for (const Case& c : cases) {
    GTraC::Material* m = material(id, 4, c.option, ("m" + std::to_string(id)).c_str());
    PropertySet* set = shells(id, m, 10 * id, 1);
    set->setWord(PropertyWord(20, 2, Vector(1, 0, 0)));
    set->setWord(PropertyWord(1080, 1, 0.5f));
    EXPECT_EQ(writeMaterials(fem_, set), c.keyword ? 1 : 0) << c.option;
    if (c.keyword) expected.push_back(c.keyword);
    ++id;
  }
  testing::internal::GetCapturedStdout();
  std::vector<std::string> keywords;
  for (const std::string& l : lines(femText()))
    if (l.rfind("MORS", 0) == 0) keywords.push_back(l.substr(0, 8));
  EXPECT_EQ(keywords, expected);
}

// The material number an element reference names is the number of a material card that the
// material's set writes: a laminate written as its plies' cards names its first ply with a card
// of its own; one whose card stands for the whole laminate (a shell laminate, a solid ply, a
// ply of the shell option) names the laminate.
TEST_F(AnisotropicWriterTest, ElementsNameTheFirstMaterialCardOfTheirLaminate) {
  struct PlySpec {
    int category, option;  // option 0 with category 1: a model that no card carries
  };
  struct Case {
    const char* name;
    std::vector<PlySpec> plies;
    int plyCount;  // word 40; -1 for none
    int laminate;  // 1: a laminate, 0: the first ply's material on its own
    int want;      // the material number, by hand: 100 the laminate, 101 on its plies
  };
  const Case cases[] = {
      {"isotropic plies", {{1, 44}, {1, 44}}, 2, 1, 101},
      {"first ply without a card", {{1, 0}, {1, 44}}, 2, 1, 102},
      {"membrane plies", {{4, 90101}, {4, 90102}}, 2, 1, 101},
      {"shell plies", {{4, 90103}, {4, 90103}}, 2, 1, 100},
      {"shell ply before an isotropic one", {{4, 90103}, {1, 44}}, 2, 1, 100},
      {"solid ply", {{3, 90201}}, -1, 1, 100},
      {"isotropic ply after an orthotropic one", {{2, 44}, {1, 44}}, 2, 1, 102},
      {"not a laminate", {{1, 44}}, -1, 0, 101},
  };
  int base = 0, set = 0;
  std::vector<int> wanted;
  for (const Case& c : cases) {
    base += 100;
    ++set;
    std::vector<GTraC::Material*> plies;
    for (size_t i = 0; i < c.plies.size(); ++i) {
      const int id = base + 1 + static_cast<int>(i);
      const std::string name = "m" + std::to_string(id);
      if (c.plies[i].category == 1 && c.plies[i].option == 0) {
        auto* m = new GTraC::Material(id, 1, 1, 1, 0, name.c_str(), "");
        m->addConstModel(GTraC::MatlConstModel(2, 44, 0, 0, 0, 0));
        materialStore().insert(m);
        plies.push_back(m);
      } else {
        plies.push_back(material(id, c.plies[i].category, c.plies[i].option, name.c_str()));
      }
    }
    GTraC::Material* own = plies[0];
    if (c.laminate) {
      own = material(base, 6, 0, ("lam" + std::to_string(base)).c_str(), 1);
      own->copyConstModels(*plies[0]);
      for (GTraC::Material* ply : plies) own->addPly(Ply(ply, 0.1f, 0.0f));
      if (c.plyCount >= 0) own->addWord(MaterialWord(40, 0, static_cast<float>(c.plyCount)));
    }
    const int want = base - 100 + c.want;
    EXPECT_EQ(materialCardNumber(*own), want) << c.name;

    PropertySet* s = shells(set, own, 10 * set, 1);
    writtenIdSet().clear();
    EXPECT_GE(writeMaterials(fem_, s), 1) << c.name;
    wanted.push_back(want);
  }
  // The first material card that each set writes (each case numbers its materials in its own
  // hundred) carries that number.
  std::vector<double> numbers;
  for (const std::string& line : lines(femText()))
    for (const char* keyword : {"MISOSEL ", "MISOPL  ", "MORSMEL ", "MORSSEL ", "MORSSOL "})
      if (line.rfind(keyword, 0) == 0) numbers.push_back(std::strtod(line.c_str() + 8, nullptr));
  for (size_t k = 0; k < wanted.size(); ++k) {
    const double low = 100.0 * double(k + 1);
    double first = 0;
    for (double number : numbers)
      if (first == 0 && number >= low && number < low + 100) first = number;
    EXPECT_EQ(first, wanted[k]) << cases[k].name;
  }
}

// Each stiffener card of a stiffened shell names a material card that the material writer writes
// for the stiffener material: a material on its own names its card; a laminate that is not a
// composite (the stiffener material of several plies in older databases) names its first card,
// as an element reference does; a composite gives stiffener k the card that carries its ply k.
TEST_F(AnisotropicWriterTest, StiffenersNameTheMaterialCardsOfTheirMaterial) {
  ztest::IsolatedStore<GTraC::Field> fields{fieldStore()};
  struct PlySpec {
    int category, option;
  };
  struct Case {
    const char* name;
    std::vector<PlySpec> plies;  // one: the material on its own
    int category;                // of the laminate
    std::vector<int> want;       // per stiffener, by hand: 0 the laminate, k ply k's own
  };
  const Case cases[] = {
      {"isotropic material", {{1, 44}}, 0, {1, 1}},
      {"laminate of isotropic plies", {{1, 44}, {1, 44}}, 1, {1, 1}},
      {"composite of isotropic plies", {{1, 44}, {1, 44}}, 6, {1, 2}},
      {"composite of a shell ply and an isotropic ply", {{4, 90103}, {1, 44}}, 6, {0, 2}},
      {"composite of shell plies", {{4, 90103}, {4, 90103}}, 6, {0, 0}},
      {"composite of membrane plies", {{4, 90101}, {4, 90102}}, 6, {1, 2}},
  };
  GTraC::Material* plate = material(1, 1, 44, "plate");
  int base = 0, set = 0;
  std::vector<std::vector<double>> wanted;
  testing::internal::CaptureStdout();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base += 100;
    ++set;
    std::vector<GTraC::Material*> plies;
    for (size_t i = 0; i < c.plies.size(); ++i) {
      const int id = base + 1 + static_cast<int>(i);
      plies.push_back(material(id, c.plies[i].category, c.plies[i].option, ("m" + std::to_string(id)).c_str()));
    }
    GTraC::Material* stiffener = plies[0];
    if (c.plies.size() > 1) {
      stiffener = material(base, c.category, 0, ("lam" + std::to_string(base)).c_str(), 1);
      stiffener->copyConstModels(*plies[0]);
      for (GTraC::Material* ply : plies) stiffener->addPly(Ply(ply, 0.1f, 0.0f));
      stiffener->addWord(MaterialWord(40, 0, 2.0f));
    }
    PropertySet* s = shells(set, plate, 10 * set, 1);
    s->setFormulationOption(38);
    s->setRealWord(1080, 1, 0.01f);
    s->setObjectWord(7615, 5, stiffener);
    for (const int word : {7702, 7703}) {
      auto* list = new GTraC::Field(1000 * set + word);
      list->setDimensions(124, 1);
      list->addValue(1, 0.2f);
      list->addValue(2, 0.3f);
      fieldStore().insert(list);
      s->setObjectWord(word, -1, list);
    }

    writtenIdSet().clear();
    EXPECT_GE(writeMaterialOfSet(fem_, *s, *stiffener), 1);
    writeShellLayers(fem_, *s);
    std::vector<double> want;
    for (const int k : c.want) want.push_back(base + k);
    wanted.push_back(want);
    if (c.plies.size() > 1 && c.category != 6) {
      EXPECT_EQ(want[0], materialCardNumber(*stiffener));
    }
  }
  testing::internal::GetCapturedStdout();
  // Each case numbers its materials in its own hundred and writes two stiffener cards.
  std::vector<double> cards, named;
  for (const std::string& line : lines(femText())) {
    for (const char* keyword : {"MISOSEL ", "MISOPL  ", "MORSMEL ", "MORSSEL ", "MORSSOL "})
      if (line.rfind(keyword, 0) == 0) cards.push_back(std::strtod(line.c_str() + 8, nullptr));
    if (line.rfind("GSLSTIFF", 0) == 0) named.push_back(std::strtod(line.c_str() + 24, nullptr));
  }
  ASSERT_EQ(named.size(), 2 * wanted.size());
  for (size_t k = 0; k < wanted.size(); ++k) {
    EXPECT_EQ((std::vector<double>{named[2 * k], named[2 * k + 1]}), wanted[k]) << cases[k].name;
    for (const double number : wanted[k])
      EXPECT_NE(std::find(cards.begin(), cards.end(), number), cards.end()) << cases[k].name << ": " << number;
  }
}

}  // namespace
