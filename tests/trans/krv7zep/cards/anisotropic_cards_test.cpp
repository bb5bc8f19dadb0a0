// Anisotropic material and material orientation cards read from a deck:
// the materials and laminates they store, the orientations they give
// elements, their messages, and the orientation cards written back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/trans/krv7zep/cards/cards_fixture.h"
#include "trans/krv7zep/cards/materialcollections.h"
#include "trans/krv7zep/cards/morsselcard.h"
#include "trans/krv7zep/cards/mtrmelcard.h"
#include "trans/krv7zep/cards/mtrselcard.h"
#include "trans/krv7zep/cards/mtrsolcard.h"

namespace {

using cardtest::CardDeckTest;

using WordList = std::vector<std::pair<int, float>>;

// The material's words in the order stored.
WordList anisoWords(const GTraC::Material& m) {
  WordList out;
  for (int i = 0; i < m.numWords(); ++i) out.emplace_back(m.wordAt(i).id(), m.wordAt(i).value());
  return out;
}

// Words 16 and the 18 per-layer words of a deck layer whose values run
// from base (see the deck): D terms base + 0 ... base + 14, ALPH12 base +
// 0.5, ALPH11 base + 0.25, ALPH22 base + 0.75.
WordList anisoLayerWords(float rho, float base) {
  const int words[15] = {54, 55, 57, 56, 58, 59, 66, 69, 72, 60, 67, 70, 73, 61, 63};
  WordList out = {{16, rho}};
  for (int i = 0; i < 15; ++i) out.emplace_back(words[i], base + static_cast<float>(i));
  out.emplace_back(27, base + 0.5f);
  out.emplace_back(24, base + 0.25f);
  out.emplace_back(25, base + 0.75f);
  return out;
}

TEST_F(CardDeckTest, AnisotropicCardsStoreMaterials) {
  readDeck("anisotropic.fem");
  ASSERT_EQ(deck_->status(), 0);
  passes();

  // Membrane: option 90101 without, 90102 with the PS words.
  GTraC::Material* membrane = materialStore().find(5);
  ASSERT_NE(membrane, nullptr);
  EXPECT_EQ(membrane->name().std(), "morsmel_5");
  EXPECT_EQ(membrane->category(), 4);
  EXPECT_EQ(membrane->linearity(), 3);
  EXPECT_EQ(membrane->directionality(), 5);
  EXPECT_NE(membrane->materialType(), 1);
  ASSERT_EQ(membrane->numConstModels(), 1);
  EXPECT_EQ(membrane->constModel(0).id(), 3);
  EXPECT_EQ(membrane->constModel(0).option(1), 90101);
  EXPECT_EQ(anisoWords(*membrane), (WordList{{16, 7800.0f},
                                             {75, 11.0f},
                                             {76, 12.0f},
                                             {78, 22.0f},
                                             {77, 31.0f},
                                             {79, 32.0f},
                                             {80, 33.0f},
                                             {27, 1.2e-5f},
                                             {24, 2.4e-5f},
                                             {25, 2.5e-5f}}));
  GTraC::Material* plane = materialStore().find(9);
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->constModel(0).option(1), 90102);
  const WordList planeWords = anisoWords(*plane);
  ASSERT_GE(planeWords.size(), 3u);
  EXPECT_EQ(planeWords[1], (std::pair<int, float>{90501, 0.0f}));
  EXPECT_EQ(planeWords[2], (std::pair<int, float>{90502, 1.0f}));
  const Mat_Angle* angle = model_->matAngleStore().find(5);
  ASSERT_NE(angle, nullptr);
  EXPECT_EQ(angle->direction().y(), 1.0f);

  // A three-layer shell: a laminate of three layer materials numbered above
  // every material number, thicknesses from the GELTH of its geometry.
  GTraC::Material* composite = materialStore().find(6);
  ASSERT_NE(composite, nullptr);
  EXPECT_EQ(composite->name().std(), "comp_morssel_6");
  EXPECT_EQ(composite->materialType(), 1);
  EXPECT_EQ(composite->constModel(0).option(1), 90103);
  MaterialWord plies;
  ASSERT_TRUE(composite->getWord(40, plies));
  EXPECT_EQ(plies.value(), 3.0f);
  ASSERT_EQ(composite->numPlies(), 3);
  const float thickness[3] = {0.01f, 0.005f, 0.005f};
  const float angles[3] = {0.0f, 45.0f, -45.0f};
  for (int i = 0; i < 3; ++i) {
    const Ply ply = composite->ply(i);
    ASSERT_NE(ply.material(), nullptr);
    EXPECT_EQ(ply.material()->id(), 10 + i);
    EXPECT_EQ(ply.material()->name().std(), "morssel_6_l_00" + std::to_string(i + 1));
    EXPECT_EQ(ply.material()->constModel(0).option(1), 90103);
    EXPECT_NEAR(ply.thickness(), thickness[i], 1e-7f);
    EXPECT_EQ(ply.angle(), angles[i]);
    EXPECT_EQ(anisoWords(*ply.material()), anisoLayerWords(7850.0f, 100.0f * (i + 1)));
  }

  // One layer: a single material with that layer's words.
  GTraC::Material* single = materialStore().find(7);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->name().std(), "morssel_7");
  EXPECT_EQ(single->numPlies(), 0);
  EXPECT_NE(single->materialType(), 1);
  EXPECT_EQ(anisoWords(*single), anisoLayerWords(2000.0f, 400.0f));

  GTraC::Material* solid = materialStore().find(8);
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->name().std(), "morssol_8");
  EXPECT_EQ(solid->category(), 3);
  EXPECT_EQ(solid->directionality(), 3);
  EXPECT_EQ(solid->constModel(0).id(), 3);
  EXPECT_EQ(solid->constModel(0).option(1), 30);
  const WordList solidWords = anisoWords(*solid);
  ASSERT_EQ(solidWords.size(), 28u);
  EXPECT_EQ(solidWords.front(), (std::pair<int, float>{16, 7000.0f}));
  EXPECT_EQ(solidWords[1], (std::pair<int, float>{54, 1.0f}));
  EXPECT_EQ(solidWords[21], (std::pair<int, float>{65, 21.0f}));
  EXPECT_EQ(solidWords.back(), (std::pair<int, float>{26, 0.6f}));
}

TEST_F(CardDeckTest, OrientationCardsGiveElementsTheirAxes) {
  readDeck("anisotropic.fem");
  ASSERT_EQ(deck_->status(), 0);
  passes();
  struct Case {
    int element, kind;
    float angle;
  };
  // 1: MTRMEL 30; 2: MTRSEL matching the laminate; 3: MTRSEL of one layer
  // against a single material changes nothing; 4: MTRSOL frame 0.
  const Case cases[] = {{1, 1, 30.0f}, {2, 1, 10.0f}, {3, 0, 0.0f}, {4, 9, 0.0f}};
  for (const Case& c : cases) {
    GTraC::Element* e = elementStore().find(c.element);
    ASSERT_NE(e, nullptr) << c.element;
    EXPECT_EQ(e->orientationKind(), c.kind) << c.element;
    if (c.kind == 1) {
      EXPECT_EQ(e->orientationAngle(), c.angle) << c.element;
    }
    ASSERT_NE(e->propertySet(), nullptr);
    EXPECT_EQ(e->propertySet()->needPropSetEveryElem(), c.kind != 0 ? 1 : 0) << c.element;
  }
  GTraC::Element* solid = elementStore().find(4);
  ASSERT_NE(solid->orientationFrame(), nullptr);
  EXPECT_EQ(solid->orientationFrame()->id(), 0);
  EXPECT_EQ(count(CZepMTRSELCard::kKeyword), 2u);
  // The one-layer card is one line; the card after it was read.
  EXPECT_EQ(card<CZepMTRSELCard>(CZepMTRSELCard::kKeyword, 1)->layerAngles(), std::vector<float>{0.0f});
  EXPECT_EQ(count(CZepMTRSOLCard::kKeyword), 1u);
  // The MTRMEL card of line 92 names element 99, which the deck does not define.
  EXPECT_EQ(err(),
            "WARNING - The MTRMEL card of line 92 names element 99, which no card defines: its angle 15 is not "
            "stored.\n");
}

// After the store pass the sets whose elements took their own axes carry
// word 20 as a field of one direction per element, the angle turning the
// set's direction about the element normal.
TEST_F(CardDeckTest, OrientedSetsGetTheirDirectionsAsAField) {
  readDeck("anisotropic.fem");
  ASSERT_EQ(deck_->status(), 0);
  passes();
  model_->processPropertySets();
  model_->processPropertyAngles();
  PropertySet* membrane = elementStore().find(1)->propertySet();
  PropertyWord word;
  ASSERT_TRUE(membrane->getWord(20, word));
  GTraC::Field* field = word.field();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->components(), 3);
  // One point per element of the set: element 1 holds the deck's direction
  // (0, 1, 0) turned by 30 degrees about +z.
  ASSERT_EQ(field->numPoints(), membrane->entries());
  const GTraC::FieldPoint* first = nullptr;
  for (int i = 0; i < field->numPoints(); ++i)
    if (field->point(i)->entityId() == 1) first = field->point(i);
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->value(0), -0.5f, 1e-5f);
  EXPECT_NEAR(first->value(1), std::sqrt(3.0f) / 2, 1e-5f);
  // Calling the step again adds no second field.
  const int fields = static_cast<int>(fieldStore().entries());
  model_->processPropertyAngles();
  EXPECT_EQ(static_cast<int>(fieldStore().entries()), fields);
  // A set without orientation cards keeps its constant direction.
  ASSERT_TRUE(elementStore().find(3)->propertySet()->getWord(20, word));
  EXPECT_EQ(word.field(), nullptr);
}

TEST_F(CardDeckTest, MtrselMismatchesAreReportedAndChangeNothing) {
  std::string deck = cardtest::readText(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/cards/anisotropic.fem");
  const std::string good =
      "MTRSEL    2.00000000E+00  1.00000000E+01  3.00000000E+00  0.00000000E+00\n"
      "          4.50000000E+01 -4.50000000E+01\n";
  const size_t at = deck.find(good);
  ASSERT_NE(at, std::string::npos);
  deck.replace(at, good.size(),
               "MTRSEL    2.00000000E+00  1.00000000E+01  2.00000000E+00  0.00000000E+00\n"
               "          4.50000000E+01\n"
               "MTRSEL    2.00000000E+00  1.00000000E+01  3.00000000E+00  0.00000000E+00\n"
               "          4.50000000E+01  4.50000000E+01\n");
  readDeckText("mismatch.fem", deck);
  ASSERT_EQ(deck_->status(), 0);
  passes();
  EXPECT_EQ(elementStore().find(2)->orientationKind(), 0);
  const std::string text = err();
  const std::string element = zepstream::formatReal(2.0);
  EXPECT_NE(text.find("Mismatched number of layers (2) in MTRMSEL for element " + element +
                      " compared to material comp_morssel_6 (3) "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Mismatched angle for layer 3 in MTRMSEL for element " + element +
                      " compared to material comp_morssel_6"),
            std::string::npos)
      << text;
}

// A MORSSOL card cut short by the next card, or by the end of the deck, is a read error that
// ends the read of the deck, naming the card's line and the line that cut it.
TEST_F(CardDeckTest, MorssolContinuationMustOpenWithBlanks) {
  std::string deck =
      "MORSSOL   8.00000000E+00  7.00000000E+03  1.00000000E+00  2.00000000E+00\n"
      "          3.00000000E+00  4.00000000E+00  5.00000000E+00  6.00000000E+00\n"
      "MORSSOL   7.00000000E+00  8.00000000E+00  9.00000000E+00  1.00000000E+01\n";
  for (int line = 1; line < 7; ++line)
    deck += "          1.00000000E+00  2.00000000E+00  3.00000000E+00  4.00000000E+00\n";
  deck += "          5.00000000E+00  0.00000000E+00\n";
  readDeckText("badsolid.fem", deck);
  EXPECT_NE(deck_->status(), 0);
  EXPECT_NE(err().find("Read error: MORSSOL card at line 1: continuation line 3 (line 3) does not open with 8 blanks"),
            std::string::npos)
      << err();
  // A line of blanks and tab is no continuation either; the deck ending inside the card is named.
  const std::string tabbed =
      "MORSSOL   9.00000000E+00  7.00000000E+03  1.00000000E+00  2.00000000E+00\n"
      "  \t       3.00000000E+00  4.00000000E+00  5.00000000E+00  6.00000000E+00\n";
  readDeckText("tabbed.fem", tabbed);
  EXPECT_NE(deck_->status(), 0);
  EXPECT_NE(err().find("MORSSOL card at line 1: continuation line 2 (line 2) does not open with 8 blanks"),
            std::string::npos)
      << err();
  readDeckText("cut.fem", "MORSSOL   9.00000000E+00  7.00000000E+03  1.00000000E+00  2.00000000E+00\n");
  EXPECT_NE(deck_->status(), 0);
  EXPECT_NE(err().find("Read error: MORSSOL card at line 1: the deck ends before continuation line 2"),
            std::string::npos)
      << err();
}

TEST_F(CardDeckTest, MorsselWithoutThicknessAssociationUsesOne) {
  const std::string deck =
      "MORSSEL   4.00000000E+00  1.00000000E+00  0.00000000E+00  0.00000000E+00\n"
      "          1.00000000E+03  2.00000000E+00  6.00000000E+01  0.00000000E+00\n"
      "          1.00000000E+00  2.00000000E+00  3.00000000E+00  4.00000000E+00\n"
      "          5.00000000E+00  6.00000000E+00  7.00000000E+00  8.00000000E+00\n"
      "          9.00000000E+00  1.00000000E+01  1.10000000E+01  1.20000000E+01\n"
      "          1.30000000E+01  1.40000000E+01  1.50000000E+01  0.00000000E+00\n"
      "          0.00000000E+00  0.00000000E+00  0.00000000E+00  4.00000000E+01\n"
      "          9.00000000E+01\n";
  // The card ends in the second layer: the stored layer takes 0 where the
  // card gave nothing.
  readDeckText("nothick.fem", deck);
  ASSERT_EQ(deck_->status(), 0);
  passes();
  GTraC::Material* composite = materialStore().find(4);
  ASSERT_NE(composite, nullptr);
  ASSERT_EQ(composite->numPlies(), 2);
  EXPECT_NEAR(composite->ply(0).thickness(), 0.6f, 1e-6f);
  EXPECT_NEAR(composite->ply(1).thickness(), 0.4f, 1e-6f);
  EXPECT_EQ(composite->ply(1).angle(), 90.0f);
  MaterialWord d11;
  ASSERT_TRUE(composite->ply(1).material()->getWord(54, d11));
  EXPECT_EQ(d11.value(), 0.0f);
  EXPECT_NE(err().find("Warning: MORSSEL card 4 ends after 26 of its layer values; the missing values are 0"),
            std::string::npos);
}

TEST(MaterialOrientationCards, SetAndWrite) {
  CZepMTRSELCard none;
  EXPECT_EQ(none.set(5, 1.0f, 0, nullptr), -1);
  EXPECT_EQ(none.numLayers(), 1.0f);
  EXPECT_EQ(none.layerAngles(), std::vector<float>{0.0f});
  CZepMTRSELCard five;
  const float angles[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(five.set(7, 30.0f, 5, angles), 0);

  const std::string path = cardtest::scratchDir() + "/mtr_write.fem";
  zepstream out;
  ASSERT_EQ(out.open(path.c_str()), 0);
  five.write(out);
  none.write(out);
  out.close();
  const auto f = [](double v) { return zepstream::formatReal(v); };
  EXPECT_EQ(cardtest::readText(path), "MTRSEL  " + f(7) + f(30) + f(5) + f(1) + "\n        " + f(2) + f(3) + f(4) +
                                          f(5) + "\n" + "MTRSEL  " + f(5) + f(1) + f(1) + f(0) + "\n");
}

TEST(MaterialOrientationCards, CardsTakeTheFileElementNumbers) {
  for (int number : {4, 9, 6}) {
    CZepMTRMELCard c;
    c.set(number, static_cast<float>(number));
    addMTRMEL(c);
  }
  const float angles[2] = {1, 2};
  CZepMTRSELCard shell;
  shell.set(9, 5.0f, 2, angles);
  addMTRSEL(shell);
  // 9 becomes 1, 4 becomes 2; 6 is not numbered and keeps its id.
  numberMaterialOrientationCards([](int id) { return id == 9 ? 1 : id == 4 ? 2 : 0; });
  const std::string path = cardtest::scratchDir() + "/mtr_numbers.fem";
  zepstream out;
  ASSERT_EQ(out.open(path.c_str()), 0);
  writeAllMTRMEL(out);
  writeAllMTRSEL(out);
  out.close();
  clearMTRMEL();
  clearMTRSEL();
  const auto f = [](double v) { return zepstream::formatReal(v); };
  EXPECT_EQ(cardtest::readText(path), "MTRMEL  " + f(1) + f(9) + "\nMTRMEL  " + f(2) + f(4) + "\nMTRMEL  " + f(6) +
                                          f(6) + "\nMTRSEL  " + f(1) + f(5) + f(2) + f(1) + "\n        " + f(2) + "\n");
}

TEST(MaterialOrientationCards, CollectionsWriteByIdKeepingEqualIdsInOrder) {
  for (int number : {7, 3, 5}) {
    CZepMTRMELCard c;
    c.set(number, static_cast<float>(number));
    addMTRMEL(c);
  }
  CZepMTRSOLCard first, second;
  first.set(2, 10);
  second.set(2, 11);
  addMTRSOL(first);
  addMTRSOL(second);
  EXPECT_EQ(numMTRSEL(), 0);

  const std::string path = cardtest::scratchDir() + "/mtr_collections.fem";
  zepstream out;
  ASSERT_EQ(out.open(path.c_str()), 0);
  writeAllMTRMEL(out);
  writeAllMTRSEL(out);
  writeAllMTRSOL(out);
  out.close();
  clearMTRMEL();
  clearMTRSOL();
  EXPECT_EQ(numMTRMEL(), 0);
  EXPECT_EQ(numMTRSOL(), 0);
  const auto f = [](double v) { return zepstream::formatReal(v); };
  EXPECT_EQ(cardtest::readText(path), "MTRMEL  " + f(3) + f(3) + "\nMTRMEL  " + f(5) + f(5) + "\nMTRMEL  " + f(7) +
                                          f(7) + "\nMTRSOL  " + f(2) + f(10) + "\nMTRSOL  " + f(2) + f(11) + "\n");
}

}  // namespace
