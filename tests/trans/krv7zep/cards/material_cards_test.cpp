// Isotropic plastic material cards: the layout of each model type read into
// materials, their curve fields, and the card written back from them.
#include <gtest/gtest.h>

#include <vector>

#include "tests/trans/krv7zep/cards/cards_fixture.h"
#include "trans/krv7zep/cards/misoplcard.h"

namespace {

using cardtest::CardDeckTest;

// A missing word is reported as a failure but does not stop the test, and the value of a default
// word is then returned.
float wordValue(const GTraC::Material& m, int word) {
  MaterialWord w;
  EXPECT_TRUE(m.getWord(word, w)) << m.name().std() << " word " << word;
  return w.value();
}

TEST_F(CardDeckTest, MisoplModelTypesStoreTheirModelsAndWords) {
  readDeck("misopl.fem");
  ASSERT_EQ(deck_->status(), 0);
  // Reading only fills the deck; the materials and fields looked up below exist after the passes
  // have run.
  passes();
  struct Case {
    int id, model, linearity;
    // Pairs of word id and value. They are compared by position, so a change in the order of
    // storing fails the test even if the values are right.
    std::vector<std::pair<int, float>> words;  // in the order stored
  };
  const std::vector<Case> cases = {
      {4, 11, 4, {{5, 0.3f}, {16, 7850.0f}, {30, 0.02f}, {24, 1.2e-5f}, {90614, 0.0f}}},
      {5,
       105,
       2,
       {{5, 0.2f},
        {16, 2400.0f},
        {30, 0.0f},
        {24, 1e-5f},
        {90605, 30.0f},
        {90606, 0.002f},
        {90607, 35.0f},
        {90608, 3e4f},
        {90609, 2e4f}}},
      {6,
       106,
       2,
       {{5, 0.25f},
        {16, 1000.0f},
        {30, 0.01f},
        {24, 2e-5f},
        {90605, 10.0f},
        {90606, 0.01f},
        {90610, 11.0f},
        {90611, 12.0f},
        {90612, 13.0f},
        {90613, 14.0f}}},
  };
  for (const Case& c : cases) {
    GTraC::Material* m = materialStore().find(c.id);
    ASSERT_NE(m, nullptr) << c.id;
    EXPECT_EQ(m->name().std(), "misopl_" + std::to_string(c.id));
    EXPECT_EQ(m->category(), 1);
    EXPECT_EQ(m->linearity(), c.linearity);
    EXPECT_NE(m->materialType(), 1);
    // This and the word count below are fatal checks because the code after them indexes into the
    // models and words.
    ASSERT_EQ(m->numConstModels(), 1);
    EXPECT_EQ(m->constModel(0).id(), c.model);
    EXPECT_EQ(m->constModel(0).option(1), 44);
    ASSERT_EQ(m->numWords(), static_cast<int>(c.words.size())) << c.id;
    for (size_t i = 0; i < c.words.size(); ++i) {
      EXPECT_EQ(m->wordAt(static_cast<int>(i)).id(), c.words[i].first) << c.id;
      // Word 90614 refers to a curve field and has no plain number, so the 0 in the table is not
      // compared. The field is checked after the loop.
      if (c.words[i].first != 90614) {
        EXPECT_FLOAT_EQ(wordValue(*m, c.words[i].first), c.words[i].second);
      }
    }
  }
  // Type 9 has no constitutive model: no material, and a warning.
  EXPECT_EQ(materialStore().find(7), nullptr);
  // The warning is the only trace of the skipped card, so its full text is checked.
  EXPECT_NE(storeOut_.find("MISOPL material 7 has model type 9, not 1 to 6: not stored"), std::string::npos);

  // The curve of material 4: a table of strain against stress.
  MaterialWord curveWord;
  ASSERT_TRUE(materialStore().find(4)->getWord(90614, curveWord));
  const GTraC::Field* curve = curveWord.field();
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->name().std(), "stress_strain_MISOPL_4");
  ASSERT_EQ(curve->numPoints(), 5);
  // Point i holds strain 0.001 * (i + 1) as x and stress 100 * (i + 1) as value, so the last of
  // the five is 0.005 against 500.
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(curve->point(i)->x(), 0.001f * (i + 1));
    EXPECT_FLOAT_EQ(curve->point(i)->value(), 100.0f * (i + 1));
  }
}

// With fields 1 and 5 present the curve gets 6, one above the largest id, and the gap from 2 to 4
// is not filled.
TEST_F(CardDeckTest, MisoplCurveFieldTakesAFreeId) {
  fieldStore().insert(new GTraC::Field(1));
  fieldStore().insert(new GTraC::Field(5));
  readDeck("misopl.fem");
  passes();
  MaterialWord curveWord;
  ASSERT_TRUE(materialStore().find(4)->getWord(90614, curveWord));
  ASSERT_NE(curveWord.field(), nullptr);
  EXPECT_EQ(curveWord.field()->id(), 6);
  // The field that held id 5 must not have been replaced by the curve.
  EXPECT_NE(fieldStore().find(5)->name().std(), "stress_strain_MISOPL_4");
}

// Declares 32 points, two more than a card keeps. The surplus is dropped without an error, as the
// status stays 0.
TEST_F(CardDeckTest, MisoplCurveBeyondThirtyPointsKeepsThirty) {
  std::string deck =
      "MISOPL    1.00000000E+00  1.00000000E+00  3.00000000E-01  1.00000000E+00\n"
      "          0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
      "          3.20000000E+01";
  // 64 values: three on the count line, then lines of four.
  int written = 3;
  for (int c = 0; c < 64; ++c) {
    char field[17];
    std::snprintf(field, sizeof field, "%16.8E", static_cast<double>(c + 1));
    if (written == 3 && c == 3) written = 0;
    // The count line has room for values 0 to 2 beside the count. A new line with eight blank
    // columns then starts at index 3, 7, 11 and so on, and the last line holds the single value
    // left over.
    if (c >= 3 && (c - 3) % 4 == 0) deck += "\n        ";
    deck += field;
  }
  deck += "\nIEND      0.00000000E+00\n";
  readDeckText("long.fem", deck);
  ASSERT_EQ(deck_->status(), 0);
  auto* c = card<CZepMISOPLCard>("MISOPL  ");
  EXPECT_EQ(c->numPoints(), 30);
  // Values run 1, 2, 3 and on, with stress before strain in each pair, so point i has stress 2i +
  // 1 and strain 2i + 2. For i = 29 that is 59 and 60, which shows that the first thirty points
  // are the ones kept.
  EXPECT_EQ(c->sig(29), 59.0f);
  EXPECT_EQ(c->eps(29), 60.0f);
}

}  // namespace
