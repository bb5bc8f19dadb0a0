// The material section: the card each material gets, the written-id set
// across laminates and property sets, and the MISOSEL/MISOPL card text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/trans/krv7zep/writer/writer_fixture.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/krv7zep/cards/misoplcard.h"
#include "trans/krv7zep/cards/misoselcard.h"
#include "trans/krv7zep/writer/materialwriter.h"

namespace {

using wtest::card;
using wtest::f;
using wtest::lines;

// Drives writeMaterials with one property set at a time and checks the card text, the returned
// count and the messages. The helpers put a material in the store and hang it on a set; writeFor
// then asks the global written-id set whether the material still has to be written. The writer
// enters the plies of a laminate in that same set, so the order in which sets are passed decides
// which call produces a card.
class MaterialWriterTest : public wtest::WriterTest {
 protected:
  void TearDown() override {
    // The tests reuse the same small ids. An id left in the set would make writeFor return 0 in a
    // later test without writing anything.
    writtenIdSet().clear();
    WriterTest::TearDown();
  }
  GTraC::Material* material(int id, int category, int model, const char* name, int type = 0) {
    auto* m = new GTraC::Material(id, category, 1, 1, type, name, "");
    // Model 0 leaves the material without a constitutive model, a state that has its own message.
    if (model != 0) m->addConstModel(GTraC::MatlConstModel(model, 44, 0, 0, 0, 0));
    materialStore().insert(m);
    return m;
  }
  PropertySet* setOf(int id, GTraC::Material* m) {
    PropertySet* s = propertySet(id, 1);
    s->setMaterial(m);
    return s;
  }
  // The driver's rule: a material is written with the first set naming it.
  int writeFor(PropertySet* set) {
    // A true result means the id was already there. The id is entered before the writer runs, so a
    // second set naming the same material gets 0 whether or not the first one produced a card.
    if (writtenIdSet().insertIfAbsent(set->material()->id())) return 0;
    return writeMaterials(fem_, set);
  }
  ztest::IsolatedStore<GTraC::Field> fields_{fieldStore()};
};

// Both cards in the stream's real format.
std::string misoselText(double number, const char* name, std::vector<double> values) {
  // The name follows on a continuation line after eight blanks. The values are indexed directly,
  // so a caller must pass all five.
  return wtest::card("TEXT    ", {5.0, number, 1.0, 72.0}) + "\n        " + name + "\n" +
         wtest::card("MISOSEL ", {number, values[0], values[1], values[2], values[3], values[4]}) + "\n";
}

TEST_F(MaterialWriterTest, ModelIdChoosesTheIsotropicCard) {
  struct Case {
    int model;
    const char* keyword;  // null: no card
  };
  const Case cases[] = {{1, "MISOSEL "},   {3, "MISOPL  "}, {11, "MISOPL  "}, {103, "MISOPL  "},
                        {106, "MISOPL  "}, {2, nullptr},    {44, nullptr}};
  int id = 1;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    // Each case takes a new id; with a repeated one writeFor would treat the material as written
    // and return 0.
    GTraC::Material* m = material(id, 1, c.model, ("iso" + std::to_string(id)).c_str());
    EXPECT_EQ(writeFor(setOf(id, m)), c.keyword ? 1 : 0) << c.model;
    if (c.keyword) expected.push_back(c.keyword);
    ++id;
  }
  // Both keywords start with MISO in the first column, so this filter passes over the TEXT cards
  // and the indented, lower-case names, and keeps the card order.
  std::vector<std::string> keywords;
  for (const std::string& l : lines(femText()))
    if (l.rfind("MISO", 0) == 0) keywords.push_back(l.substr(0, 8));
  EXPECT_EQ(keywords, expected);
}

TEST_F(MaterialWriterTest, MisoselCarriesValuesFallbacksAndNoDamping) {
  GTraC::Material* steel = material(3, 1, 1, "steel");
  // Words 2, 5, 16 and 24 come out as the first, second, third and fifth values of the card. The
  // fourth is expected as 0.
  for (auto [word, value] : std::vector<std::pair<int, float>>{{2, 2.1e11f}, {5, 0.3f}, {16, 7850.0f}, {24, 1.2e-5f}})
    steel->addWord(MaterialWord(word, 0, value));
  auto* poissonField = new GTraC::Field(5);
  fieldStore().insert(poissonField);
  GTraC::Material* fielded = material(4, 1, 1, "fielded");
  // Both words point to field 5, which has no table. The card then carries 0.35 for word 5 and 1.0
  // for word 16, while the words that were never added give 0.
  fielded->addWord(MaterialWord(5, 5, 0.0f));
  fielded->addWord(MaterialWord(16, 5, 0.0f));
  writeFor(setOf(1, steel));
  // Capture starts after the steel set, so the expected output belongs to the second material
  // alone: one line for each of its two field words.
  testing::internal::CaptureStdout();
  writeFor(setOf(2, fielded));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(femText(), misoselText(3, "steel", {2.1e11f, 0.3f, 7850.0f, 0.0, 1.2e-5f}) +
                           misoselText(4, "fielded", {0.0, 0.35f, 1.0, 0.0, 0.0}));
  EXPECT_EQ(out, "Invalid field in material 4\nInvalid field in material 4\n");
}

TEST_F(MaterialWriterTest, MisoplCurveRunsThreeOnTheCountLineThenFour) {
  GTraC::Material* m = material(7, 1, 11, "plastic");
  m->addWord(MaterialWord(5, 0, 0.3f));
  auto* curve = new GTraC::Field(9);
  curve->setTable1D(1, 11, 1, 1);
  // The points are (0.01, 100), (0.02, 200) and (0.03, 300), entered with strain first.
  for (int i = 0; i < 3; ++i) curve->addTableValue(0.01f * (i + 1), 100.0f * (i + 1));
  fieldStore().insert(curve);
  m->addWord(MaterialWord(90614, 9, 0.0f));
  writeFor(setOf(1, m));
  const std::vector<std::string> got = lines(femText());
  // On the card stress comes before strain. The count 3 takes the first place of its line, so the
  // second point is split: 200 ends that line and 0.02 opens the next.
  const std::vector<std::string> want = {card("TEXT    ", {5, 7, 1, 72}),
                                         "        plastic",
                                         card("MISOPL  ", {7, 2, 0.3f, 0}),
                                         "        " + f(0) + f(0) + f(0) + f(0),
                                         "        " + f(3) + f(100) + f(0.01f) + f(200),
                                         "        " + f(0.02f) + f(300) + f(0.03f)};
  EXPECT_EQ(got, want);
}

TEST_F(MaterialWriterTest, MisoplCurveMessages) {
  struct Case {
    int entries;  // -1: a constant curve word
    int pointsWritten;
    const char* message;
  };
  const Case cases[] = {{31, 30, "Only the first 30 entries will be used."},
                        {30, 30, nullptr},
                        {-1, 0, "Error: stress-strain curve must be a field - material [m](1)"}};
  for (const Case& c : cases) {
    // A store for each case lets field 2 be inserted again without meeting the one from the case
    // before.
    ztest::IsolatedStore<GTraC::Field> fields{fieldStore()};
    GTraC::Material m(1, 1, 2, 1, 0, "m", "");
    m.addConstModel(GTraC::MatlConstModel(103));
    if (c.entries >= 0) {
      auto* curve = new GTraC::Field(2);
      curve->setTable1D(1, 11, 1, 1);
      for (int i = 0; i < c.entries; ++i) curve->addTableValue(static_cast<float>(i), 2.0f * i);
      fieldStore().insert(curve);
      m.addWord(MaterialWord(90614, 2, 0.0f));
    } else {
      m.addWord(MaterialWord(90614, 0, 5.0f));
    }
    CZepMISOPLCard cardObject;
    cardObject.fromMaterial(m);
    EXPECT_EQ(cardObject.modelType(), 3);
    EXPECT_EQ(cardObject.numPoints(), c.pointsWritten) << c.entries;
    if (c.entries > 0) {
      // With 31 entries the points are cut to 30, so the last one kept is index 29 with stress 58,
      // the same as for a curve of exactly 30.
      EXPECT_EQ(cardObject.sig(c.pointsWritten - 1), 2.0f * (c.pointsWritten - 1));
    }
  }
  const std::string err = errText();
  EXPECT_NE(err.find("Error: ZEPRA requires that the stress-strain curve must have 30 or less entries."),
            std::string::npos);
  // Equal positions from the front and the back mean that the text does not occur twice. The error
  // text spans all the cases, so a curve of exactly 30 entries must not add the message again.
  EXPECT_EQ(err.find("Only the first 30 entries will be used."), err.rfind("Only the first 30 entries will be used."));
  EXPECT_NE(err.find("Error: stress-strain curve must be a field - material [m](1)"), std::string::npos);
}

TEST_F(MaterialWriterTest, LaminatePliesAreWrittenOncePerRun) {
  GTraC::Material* shared = material(1, 1, 1, "ply");
  GTraC::Material* other = material(2, 1, 1, "ply2");
  GTraC::Material* lam = material(10, 1, 1, "lam", 1);
  lam->addPly(Ply(shared, 1.0f, 0.0f));
  // Repeats the material of the first ply at another angle: three plies, but only two materials to
  // write.
  lam->addPly(Ply(shared, 1.0f, 90.0f));
  lam->addPly(Ply(other, 1.0f, 0.0f));
  lam->addWord(MaterialWord(40, 0, 3.0f));
  GTraC::Material* single = material(11, 1, 1, "single-ply lam", 1);
  single->addPly(Ply(other, 1.0f, 0.0f));
  single->addPly(Ply(shared, 1.0f, 0.0f));
  GTraC::Material* empty = material(12, 1, 1, "empty lam", 1);
  empty->addPly(Ply(shared, 1.0f, 0.0f));
  empty->addWord(MaterialWord(40, 0, 0.0f));

  // The laminate writes materials 1 and 2. Only ids 10, 11 and 12 are entered by writeFor in the
  // first three calls, so the 0 for the shared material shows that the writer itself recorded id
  // 1.
  EXPECT_EQ(writeFor(setOf(1, lam)), 2);
  EXPECT_EQ(writeFor(setOf(2, single)), 0);  // its one ply was written
  EXPECT_EQ(writeFor(setOf(3, empty)), 0);
  EXPECT_EQ(writeFor(setOf(4, shared)), 0);  // written through the laminate
  int cards = 0;
  for (const std::string& l : lines(femText()))
    if (l.rfind("MISOSEL ", 0) == 0) ++cards;
  EXPECT_EQ(cards, 2);
}

TEST_F(MaterialWriterTest, MaterialWithoutModelOrOfUnexpectedCategory) {
  GTraC::Material* bare = material(1, 1, 0, "bare");
  // This one does have a model, the one that gives a MISOSEL card for category 1, so category 2
  // alone keeps it from being written.
  GTraC::Material* ortho = material(2, 2, 1, "ortho");
  testing::internal::CaptureStdout();
  EXPECT_EQ(writeFor(setOf(1, bare)), 0);
  // The missing model is reported on standard output, while the two remaining messages are read
  // from the error text.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Material [bare] has no constitutive model. (material 1)\n");
  EXPECT_EQ(writeFor(setOf(2, ortho)), 0);
  EXPECT_EQ(femText(), "");
  EXPECT_EQ(errText(),
            "Material may be externally defined and was not written. (material 1)\nUnexpected category for material "
            "\n");
}

}  // namespace
