// IDENT, DATE, TEXT, TDLOAD and IEND.
#include <cstdio>

#include "cards_fixture.h"
#include "trans/krv7zep/cards/datecard.h"
#include "trans/krv7zep/cards/identcard.h"
#include "trans/krv7zep/cards/iendcard.h"
#include "trans/krv7zep/cards/tdloadcard.h"
#include "trans/krv7zep/cards/textcard.h"
#include "trans/krv7zep/deckmodel/zep_prop_set.h"

namespace {

using cardtest::CardDeckTest;

TEST_F(CardDeckTest, TextCardsNameLoadCasesMaterialsAndDeclareMpcs) {
  materialStore().insert(new GTraC::Material(8, 1, 1, 1, 0));
  readDeck("text.fem");
  ASSERT_EQ(deck_->status(), 0);

  EXPECT_EQ(card<CZepIDENTCard>("IDENT   ")->id(), 3);
  EXPECT_EQ(card<CZepIDENTCard>("IDENT   ")->value(2), 0.0f);  // a short line reads 0
  auto* date = card<CZepDATECard>("DATE    ");
  ASSERT_EQ(date->records().size(), 2u);
  EXPECT_EQ(date->records()[1], "TIME:     12:00:00");
  // DATE type 2 leaves its record line to the deck, which rejects it.
  EXPECT_NE(rej().find("][        ]         NOT READ BY DATE\n"), std::string::npos) << rej();

  auto* job = card<CZepTEXTCard>("TEXT    ", 0);
  ASSERT_EQ(job->numRecordsRead(), 3);
  EXPECT_EQ(job->number(1), 3);
  EXPECT_EQ(job->name(1), "Wind");
  EXPECT_EQ(job->text(1), "");
  EXPECT_EQ(job->text(0), "");
  EXPECT_EQ(card<CZepTEXTCard>("TEXT    ", 2)->text(0), "ABCDE");  // cut to 5 characters

  // The MPC declaration: three of the four terms are kept, in order.
  int id = 0, type = 0, index = 0, h4 = 0, scale = 0;
  ASSERT_TRUE(model_->mpcDeclaration().mpcHeader(id, type, index, h4, scale));
  EXPECT_EQ(id, 77);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(scale, 1);
  const int expect[3][3] = {{1, 10, 20}, {1, 11, 21}, {1, 12, 22}};
  for (const auto& t : expect) {
    int a = 0, b = 0, c = 0;
    ASSERT_TRUE(model_->mpcDeclaration().mpcHeader(id, type, index, h4, scale));
    model_->mpcDeclaration().nextMpcTerm(a, b, c);
    EXPECT_EQ(a, t[0]);
    EXPECT_EQ(b, t[1]);
    EXPECT_EQ(c, t[2]);
  }
  EXPECT_FALSE(model_->mpcDeclaration().mpcHeader(id, type, index, h4, scale));

  auto* tdload = card<CZepTDLOADCard>("TDLOAD  ", 0);
  EXPECT_EQ(tdload->name(), "Gravity");
  EXPECT_EQ(tdload->description(), "Self weightof the deck");
  EXPECT_EQ(card<CZepTDLOADCard>("TDLOAD  ", 1)->name(), "");  // no name line: IEND stays a card
  EXPECT_EQ(count("IEND    "), 1u);
  EXPECT_EQ(card<CZepIENDCard>("IEND    ")->id(), 0);

  passes();
  GTraC::LoadCase* gravity = loadCaseStore().find(3);
  ASSERT_NE(gravity, nullptr);
  EXPECT_EQ(gravity->name(), "Gravity");  // TDLOAD is stored after TEXT
  EXPECT_EQ(gravity->description(), "Self weightof the deck");
  ASSERT_NE(loadCaseStore().find(9), nullptr);
  EXPECT_EQ(materialStore().find(8)->name(), "STEEL_S355");

  ASSERT_EQ(clientData_.entries(), 1);
  DbObjectStoreIterator<CData> it(clientData_);
  CData* record = it();
  EXPECT_EQ(record->id(), 1);
  EXPECT_STREQ(record->name(), "db_deck");
  EXPECT_STREQ(record->data(), "Plain job text");
  EXPECT_STREQ(record->typeName(), "Job Name Text Record");
}

TEST_F(CardDeckTest, JobTextWithoutLoadCaseLinesNamesFirstLoadCaseDefault) {
  loadCaseStore().insert(new GTraC::LoadCase(4));
  loadCaseStore().insert(new GTraC::LoadCase(2));
  readDeck("text_default.fem");
  passes();
  EXPECT_EQ(loadCaseStore().find(2)->name(), "Default");
  EXPECT_EQ(loadCaseStore().find(4)->name(), "");
}

TEST_F(CardDeckTest, TextCaseLineNamesLoadCaseWhenNoTdload) {
  // The first TEXT of text.fem names load case 3 "Wind"; without the TDLOAD
  // cards the name stays.
  readDeck("text.fem");
  for (size_t i = 0; i < count("TDLOAD  "); ++i)
    card<CZepTDLOADCard>("TDLOAD  ", i)->set(100 + static_cast<int>(i), "x", "");
  passes();
  ASSERT_NE(loadCaseStore().find(3), nullptr);
  EXPECT_EQ(loadCaseStore().find(3)->name(), "Wind");
}

TEST_F(CardDeckTest, MaterialFrameTextOrientsTheElementSet) {
  readDeck("text_frame.fem");
  ASSERT_EQ(deck_->status(), 0);
  preProcess();
  store();
  auto* set = new CZepPropSet(5, 2, 51, 25, 35, 1, 1, 20);
  set->setVectorWord(20, 2, Vector(1.0f, 0.0f, 0.0f));
  propertySetStore().insert(set);
  set->addElement(1);
  postProcess();

  auto* text = card<CZepTEXTCard>("TEXT    ");
  EXPECT_EQ(text->frameType(), 2);
  EXPECT_EQ(text->frameElement(), 1.0f);
  EXPECT_EQ(coordFrameStore().entries(), 2);
  GTraC::CoordFrame* frame = coordFrameStore().find(1);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->type(), 2);
  EXPECT_EQ(frame->axis(1, 0), -1.0f);
  EXPECT_EQ(frame->axis(0, 1), 1.0f);
  EXPECT_EQ(frame->origin()[2], 3.0f);
  // Another frame kind: the notice, and the default frame type.
  ASSERT_NE(coordFrameStore().find(2), nullptr);
  EXPECT_EQ(coordFrameStore().find(2)->type(), 1);
  EXPECT_NE(mlg().find("Material Coord frame should be CYLINDRICAL or SPHERICAL. \n"), std::string::npos);

  PropertyWord word;
  ASSERT_TRUE(set->getWord(20, word));
  EXPECT_EQ(word.dataType(), 2);
  EXPECT_EQ(word.vectorValue().y(), 1.0f);
  EXPECT_EQ(word.coordFrameRef(), frame);
  // The store-wide angle-field pass leaves the set to its frame.
  EXPECT_EQ(set->orientationFromText(), 1);
  set->setElementOrientation();
  // The reverse run's angle pass, which makes element-wise angle fields, keeps the frame too.
  testing::internal::CaptureStdout();
  model_->processPropertyAngles();
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("Overwriting property word [20]"), std::string::npos);
  ASSERT_TRUE(set->getWord(20, word));
  EXPECT_EQ(word.coordFrameRef(), frame);
  EXPECT_EQ(word.field(), nullptr);
  EXPECT_EQ(propertySetStore().convertAllOrientations(), 0);
  ASSERT_TRUE(set->getWord(20, word));
  EXPECT_EQ(word.field(), nullptr);
}

// A solid set holds its material's vector in word 20 and its orientation system in word 21: the
// cylindrical frame goes to word 21, which the solid material's axes are read from, and word 20
// keeps the material's vector.
TEST_F(CardDeckTest, MaterialFrameTextGivesASolidSetItsOrientationSystem) {
  readDeck("text_frame.fem");
  ASSERT_EQ(deck_->status(), 0);
  preProcess();
  store();
  auto* set = new CZepPropSet(999, 3, 71, 1, 30, 1, 1, 15);
  set->setVectorWord(20, 2, Vector(0.6f, 0.8f, 0.0f));
  set->setIntegerWord(21, 9, 0);
  propertySetStore().insert(set);
  set->addElement(1);
  postProcess();

  GTraC::CoordFrame* frame = coordFrameStore().find(1);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->type(), 2);
  PropertyWord word;
  ASSERT_TRUE(set->getWord(21, word));
  EXPECT_EQ(word.dataType(), 9);
  EXPECT_EQ(word.coordFrameRef(), frame);
  ASSERT_TRUE(set->getWord(20, word));
  EXPECT_EQ(word.coordFrameRef(), nullptr);
  EXPECT_EQ(word.vectorValue().x(), 0.6f);
  EXPECT_EQ(word.vectorValue().y(), 0.8f);
}

// The TDLOAD lines as the writer gives them, and as the reader takes them back.
TEST_F(CardDeckTest, TdloadWritesItsColumnsAndReadsThemBack) {
  const std::string path = cardtest::scratchDir() + "/tdload_written.fem";
  {
    zepstream out;
    ASSERT_EQ(out.open(path.c_str()), 0);
    CZepTDLOADCard named;
    EXPECT_EQ(named.set(12, "  Snow load ", "ignored"), 0);
    EXPECT_EQ(named.nameCode(), 109.0f);
    named.write(out);
    CZepTDLOADCard unnamed;
    unnamed.set(13, "", "");
    EXPECT_EQ(unnamed.nameCode(), 0.0f);
    unnamed.write(out);
    out << "IEND    " << std::endl;
    out.close();
  }
  const std::string r4 = zepstream::formatReal(4.0), r0 = zepstream::formatReal(0.0);
  EXPECT_EQ(r4.size(), 16u);
  const std::string expect = "TDLOAD  " + r4 + zepstream::formatReal(12.0) + zepstream::formatReal(109.0) + r0 +
                             "\n        Snow load\n" + "TDLOAD  " + r4 + zepstream::formatReal(13.0) + r0 + r0 +
                             "\n        \nIEND    \n";
  EXPECT_EQ(cardtest::readText(path), expect);

  // Read back through the deck.
  deckPath_ = path;
  cursor_ = std::make_unique<CZepCursor>(deckPath_.c_str(), 8);
  cursor_->setDeckName(deckPath_.c_str());
  deck_ = std::make_unique<CZepDeck>();
  model_ = std::make_unique<CZepFEM>(groups_, mpcs_, clientData_);
  ::testing::internal::CaptureStdout();
  deck_->read(*cursor_, *model_);
  ::testing::internal::GetCapturedStdout();
  infoStream.setEcho(0);
  errorStream.setEcho(0);
  ASSERT_EQ(count("TDLOAD  "), 2u);
  EXPECT_EQ(card<CZepTDLOADCard>("TDLOAD  ", 0)->name(), "Snow load");
  EXPECT_EQ(card<CZepTDLOADCard>("TDLOAD  ", 0)->id(), 12);
  EXPECT_EQ(card<CZepTDLOADCard>("TDLOAD  ", 1)->name(), "");
  EXPECT_EQ(count("IEND    "), 1u);
}

TEST(ZepTextCards, DefaultsAndKeywords) {
  CZepIDENTCard ident;
  EXPECT_EQ(ident.value(2), 1.0f);
  EXPECT_EQ(ident.id(), 0);
  EXPECT_EQ(CZepTEXTCard().keyword(), "TEXT    ");
  EXPECT_EQ(CZepTDLOADCard().keyword(), "TDLOAD  ");
  EXPECT_EQ(CZepIENDCard().keyword(), "IEND    ");
  EXPECT_EQ(CZepDATECard().id(), 0);
}

}  // namespace
