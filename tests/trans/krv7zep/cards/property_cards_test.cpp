// Thickness, mass, spring, damper, eccentricity, orientation and stiffened
// shell cards: reading, storing, and the writer side of the shell cards.
#include "cards_fixture.h"

#include <functional>

#include "trans/krv7zep/cards/bnmasscard.h"
#include "trans/krv7zep/cards/gecccard.h"
#include "trans/krv7zep/cards/gelthcard.h"
#include "trans/krv7zep/cards/gsepspcard.h"
#include "trans/krv7zep/cards/gslayercard.h"
#include "trans/krv7zep/cards/gslplatecard.h"
#include "trans/krv7zep/cards/gslstiffcard.h"
#include "trans/krv7zep/cards/mgdampcard.h"
#include "trans/krv7zep/cards/mgmasscard.h"
#include "trans/krv7zep/cards/mgsprngcard.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "trans/krv7zep/deckmodel/zep_prop_set.h"

namespace {

using cardtest::CardDeckTest;

// The read is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value. A missing word is therefore recorded as a failure and the test runs on with whatever a
// default PropertyWord holds, so a wrong value reported beside "word N" is only a consequence.
float realWord(const PropertySet* set, int id) {
  PropertyWord w;
  EXPECT_TRUE(set->getWord(id, w)) << "word " << id;
  return w.realValue();
}

// Unlike realWord this records no failure, so it suits checks that a word is absent.
bool hasWord(const PropertySet* set, int id) {
  PropertyWord w;
  return set->getWord(id, w);
}

TEST_F(CardDeckTest, GelthMakesSetForMarkedGeonoAndRecordsThickness) {
  // Inserted before the read so that material 3 exists when the passes build the property set,
  // whose material is expected to have that id.
  materialStore().insert(new GTraC::Material(3, 1, 1, 1, 0));
  readDeck("thickness.fem");
  ASSERT_EQ(deck_->status(), 0);
  auto* first = card<CZepGELTHCard>("GELTH   ");
  EXPECT_EQ(first->id(), 12);
  EXPECT_FLOAT_EQ(first->thickness(), 0.01f);
  EXPECT_EQ(first->integrationPoints(), 5.0f);
  preProcess();
  store();

  PropertySet* set = propertySetStore().find(12);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->name(), "DECK_PLATE");  // the TEXT record names it
  EXPECT_EQ(set->condensationOption(), 35);
  EXPECT_EQ(set->laminationOption(), 1);
  EXPECT_EQ(set->dimensionality(), 2);
  EXPECT_FLOAT_EQ(realWord(set, 1080), 0.01f);
  // The card keeps the integration points as a float, 5.0, but the set holds them as an integer
  // word, so this word is read with intValue() and not through realWord.
  PropertyWord points;
  ASSERT_TRUE(set->getWord(1071, points));
  EXPECT_EQ(points.intValue(), 5);
  ASSERT_NE(set->material(), nullptr);
  EXPECT_EQ(set->material()->id(), 3);
  // The shell element joins the GELTH set.
  EXPECT_EQ(elementStore().find(1)->propertySet(), set);

  // Neither used nor marked: no set, only the stiffened-plate thickness.
  EXPECT_EQ(propertySetStore().find(30), nullptr);
  // Thickness records are kept apart from property sets: number 12 has both, while number 30 has a
  // record and no set.
  GSL_ThickStore thick = model_->gslThickStore();
  ASSERT_NE(thick.find(30), nullptr);
  EXPECT_FLOAT_EQ(thick.find(30)->thickness(), 0.25f);
  EXPECT_FLOAT_EQ(thick.find(12)->thickness(), 0.01f);
}

// Without integration points on the card, word 1071 is left out rather than stored as zero. The
// name is put together from the keyword, the thickness with six decimals and the set number:
// GELTH, 0.010000, .12.
TEST_F(CardDeckTest, GelthOnLayeredShellTypeSetsLaminationThree) {
  readDeck("thickness29.fem");
  ASSERT_EQ(deck_->status(), 0);
  passes();
  PropertySet* set = propertySetStore().find(12);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->name(), "GELTH0.010000.12");
  EXPECT_EQ(set->laminationOption(), 3);
  EXPECT_FLOAT_EQ(realWord(set, 1080), 0.01f);
  EXPECT_FALSE(hasWord(set, 1071));  // no integration points given
}

TEST_F(CardDeckTest, MassSpringAndDamperMatrices) {
  readDeck("masses.fem");
  ASSERT_EQ(deck_->status(), 0);
  auto* mass = card<CZepBNMASSCard>("BNMASS  ");
  EXPECT_EQ(mass->massCount(), 3.0f);
  EXPECT_EQ(mass->mass(2), 7.0f);
  auto* spring = card<CZepMGSPRNGCard>("MGSPRNG ");
  // term is indexed from zero, row first, so (3,1) is term[2][0]. With 3 there and 4 at (2,2), the
  // card is seen to run down each column of the lower triangle before it starts the next.
  EXPECT_EQ(spring->matrix().term[2][0], 3.0f);  // (3,1) opens the second line
  EXPECT_EQ(spring->matrix().term[1][1], 4.0f);
  passes();

  // MGDAMP first, into an empty store: id 0; MGSPRNG next: id 1.
  PropertySet* damper = propertySetStore().find(0);
  ASSERT_NE(damper, nullptr);
  EXPECT_EQ(damper->name(), "MGDAMP.0");
  EXPECT_EQ(damper->condensationOption(), 54);
  EXPECT_EQ(damper->geometricOption(), 1);
  EXPECT_FLOAT_EQ(realWord(damper, 4002), 4.5f);

  PropertySet* springSet = propertySetStore().find(1);
  ASSERT_NE(springSet, nullptr);
  EXPECT_EQ(springSet->name(), "MGSPRNG.1");
  EXPECT_EQ(springSet->geometricOption(), 25);
  // The set stores the lower triangle row by row, while the card gives it column by column. The
  // card's 1 to 6 are (1,1), (2,1), (3,1), (2,2), (3,2), (3,3); taken by rows, (2,2) comes before
  // (3,1), which gives 1, 2, 4, 3, 5, 6.
  const float rowOrder[] = {1, 2, 4, 3, 5, 6};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(realWord(springSet, 4002 + k), rowOrder[k]) << k;
  // A symmetric matrix of order three has 3 * 4 / 2 = 6 terms, in words 4002 to 4007, so 4008 must
  // not exist.
  EXPECT_FALSE(hasWord(springSet, 4008));
  EXPECT_EQ(springSet->entries(), 0);

  // BNMASS: element 1 of type 11 on node 5, a mass set of order six.
  EXPECT_EQ(mass->elementNumber(), 1);
  EXPECT_EQ(mass->materialNumber(), 2);
  auto* element = zepElemOf(elementStore().find(1));
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->elementType(), 11);
  EXPECT_EQ(element->materialNumber(), 2);
  PropertySet* massSet = propertySetStore().find(2);
  ASSERT_NE(massSet, nullptr);
  // The set made from a BNMASS card carries the MGMASS name, followed by the set number, which is
  // the next one after the damper's 0 and the spring's 1.
  EXPECT_EQ(massSet->name(), "MGMASS.2");
  EXPECT_EQ(massSet->condensationOption(), 18);
  // Order six gives 6 * 7 / 2 = 21 terms.
  EXPECT_EQ(massSet->numWords(), 22);  // 21 terms and the frame
  for (int k = 0; k < 21; ++k) {
    // In a triangle stored by rows, the diagonal terms stand at k = 0, 2, 5, 9, 14 and 20. The
    // card's three masses 5, 6 and 7 fill the first three; the other diagonal terms and all
    // coupling terms are stored as explicit zeros.
    const float expected = k == 0 ? 5.0f : k == 2 ? 6.0f : k == 5 ? 7.0f : 0.0f;
    EXPECT_EQ(realWord(massSet, 4002 + k), expected) << k;
  }
  EXPECT_NE(massSet->find(1), nullptr);
  PropertyWord frame;
  // The frame word holds a reference, which must be non-null even for frame 0, the global frame.
  ASSERT_TRUE(massSet->getWord(21, frame));
  ASSERT_NE(frame.coordFrameRef(), nullptr);
  EXPECT_EQ(frame.coordFrameRef()->id(), 0);
}

TEST_F(CardDeckTest, BnmassWithNodeZeroStopsTheDeck) {
  readDeck("badmass.fem");
  EXPECT_NE(deck_->status(), 0);
  // No IEND card was gathered, so the read ended at the bad card and did not go on to the end of
  // the deck.
  EXPECT_EQ(count("IEND    "), 0u);
}

// A card that was never read has no matrix to give: store must return 0 and leave the property set
// store empty. The model is built by hand because no deck is read here.
TEST_F(CardDeckTest, UnreadMgmassStoresNothing) {
  CZepMGMASSCard unread;
  CZepFEM model(groups_, mpcs_, clientData_);
  EXPECT_EQ(unread.store(model), 0);
  EXPECT_EQ(propertySetStore().entries(), 0);
  EXPECT_EQ(unread.id(), 0);
}

TEST_F(CardDeckTest, EccentricityAndOrientationReachTheBeamSet) {
  // The beam set stands in the store before the read, so the deck's two elements join this very
  // object and its pointer can be used for the checks after the passes.
  auto* set = new CZepPropSet(5, 1, 20, 2, 42, 1, 1, 20);
  propertySetStore().insert(set);
  materialStore().insert(new GTraC::Material(3, 1, 1, 1, 0));
  readDeck("eccentricity.fem");
  ASSERT_EQ(deck_->status(), 0);
  passes();
  ASSERT_EQ(set->entries(), 2);

  // Each of the two words holds a field of its own with a single point. The point is keyed by
  // element number, not by node: element 10 appears under 2081 and element 11 under 2082.
  struct {
    int word;
    int element;
  } const ends[] = {{2081, 10}, {2082, 11}};
  for (const auto& e : ends) {
    PropertyWord w;
    ASSERT_TRUE(set->getWord(e.word, w)) << e.word;
    ASSERT_NE(w.field(), nullptr);
    ASSERT_EQ(w.field()->numPoints(), 1) << e.word;
    EXPECT_EQ(w.field()->point(0)->entityId(), e.element);
    EXPECT_FLOAT_EQ(w.field()->point(0)->value(2), 0.3f);
  }
  EXPECT_FALSE(hasWord(set, 7613));

  // Here both elements share one field, with a point for each, whereas the eccentricities above
  // are split over two words.
  PropertyWord orient;
  ASSERT_TRUE(set->getWord(6, orient));
  ASSERT_NE(orient.field(), nullptr);
  EXPECT_EQ(orient.field()->numPoints(), 2);
  EXPECT_EQ(set->orientation().z(), 1.0f);
  EXPECT_EQ(set->orientation().x(), 0.0f);  // GUNIVEC 99: nobody uses it
  // The set keeps the eccentricity and transformation numbers of its last element (node-wise 0, 3).
  EXPECT_EQ(set->eccentricityNumber(0), 0);
  EXPECT_EQ(set->eccentricityNumber(1), 3);
  EXPECT_EQ(set->eccentricityNumber(2), 0);
  EXPECT_EQ(set->transformationNumber(), 7);
}

TEST_F(CardDeckTest, StiffenedShellRecordsAndEccentricities) {
  readDeck("stiffened.fem");
  ASSERT_EQ(deck_->status(), 0);
  auto* layer = card<CZepGSLAYERCard>("GSLAYER ");
  EXPECT_EQ(layer->memberCount(), 4.0f);
  // Members are counted from zero, so member(3) is the last of the four.
  EXPECT_EQ(layer->member(3), 1002.0f);
  auto* spacing = card<CZepGSEPSPECCard>("GSEPSPEC");
  EXPECT_EQ(spacing->meanSpacing(), 150.0f);
  auto* second = card<CZepGSLSTIFFCard>("GSLSTIFF", 1);
  EXPECT_EQ(second->meanEccentricity(), 71.0f);
  EXPECT_EQ(second->firstSection(), 6);
  EXPECT_EQ(second->angle(), 15.0f);
  auto* gecc = card<CZepGECCCard>("GECC    ", 1);
  // For this second GECC, value() is 3 while x() is 1, so value() does not simply return the first
  // component. The same 3 turns up below as value1() of stiffener 1002.
  EXPECT_EQ(gecc->value(), 3.0f);
  EXPECT_EQ(gecc->x(), 1.0f);
  preProcess();
  store();

  StiffenedPlateStore plates = model_->stiffenedPlateStore();
  ASSERT_NE(plates.find(5), nullptr);
  ASSERT_EQ(plates.find(5)->numLayers(), 4);
  EXPECT_EQ(plates.find(5)->layerId(2), 1001);

  GSL_PlateStore platesRead = model_->gslPlateStore();
  ASSERT_NE(platesRead.find(1), nullptr);
  EXPECT_EQ(platesRead.find(1)->offset(), 0.0f);
  EXPECT_EQ(platesRead.find(1)->thicknessId(), 100001);
  EXPECT_EQ(platesRead.find(2)->angle(), 45.0f);
  EXPECT_EQ(platesRead.find(2)->eccentricityNumber(), 100002);
  EXPECT_EQ(platesRead.find(2)->offset(), 0.5f);  // its GECC, not its number
  EXPECT_EQ(platesRead.find(2)->materialNumber(), 3);

  GSL_StiffStore stiff = model_->gslStiffStore();
  ASSERT_NE(stiff.find(1001), nullptr);
  // A stiffener's eccentricity number is 10000000 plus its own number, here 1001. The plates above
  // use 100000 as their base, as in 100002 for plate 2.
  EXPECT_EQ(stiff.find(1001)->eccentricityNumber(), 10001001);
  EXPECT_EQ(stiff.find(1001)->value1(), 0.25f);  // from GECC option 1
  EXPECT_EQ(stiff.find(1001)->sectionId(), 1);
  EXPECT_EQ(stiff.find(1001)->spacingId(), 4);
  EXPECT_EQ(stiff.find(1001)->value2(), 30.0f);
  EXPECT_EQ(stiff.find(1002)->value1(), 3.0f);  // GECC option 2: z

  GSL_SpacingStore spacings = model_->gslSpacingStore();
  ASSERT_NE(spacings.find(4), nullptr);
  EXPECT_EQ(spacings.find(4)->spacing(), 100.0f);

  PropertySet* set = propertySetStore().find(5);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->name(), "GSLAYER_5");
  EXPECT_EQ(set->laminationOption(), 3);
  EXPECT_EQ(set->condensationOption(), 35);
}

TEST_F(CardDeckTest, GslayerConvertsAnExistingShellSetInPlace) {
  // The set has number 5, the same as the deck's GSLAYER card, so the card meets a set that
  // already exists. The entry count and the pointer comparison below show that it is changed where
  // it stands, not replaced or doubled.
  auto* shell = new CZepPropSet(5, 2, 51, 25, 35, 1, 1, 20);
  shell->setName("PLATE");
  for (int word : {27, 1047, 1048, 2097, 2098, 1080}) shell->setRealWord(word, 1, 2.0f);
  propertySetStore().insert(shell);
  readDeck("stiffened.fem");
  passes();
  EXPECT_EQ(propertySetStore().entries(), 1);
  EXPECT_EQ(propertySetStore().find(5), shell);
  EXPECT_EQ(shell->name(), "GSLAYER_5");
  EXPECT_EQ(shell->laminationOption(), 3);
  // The bar section words go; the thickness stays.
  PropertyWord w;
  for (int word : {27, 1047, 1048, 2097, 2098}) EXPECT_FALSE(shell->getWord(word, w)) << word;
  EXPECT_TRUE(shell->getWord(1080, w));
}

// Runs the given writer on a scratch file named after the current test and returns the text. A
// second call in the same test would use the same path, so each test writes all its cards in one
// call.
std::string writerText(const std::function<void(zepstream&)>& write) {
  const std::string path =
      cardtest::scratchDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".out";
  {
    zepstream out;
    EXPECT_EQ(out.open(path.c_str()), 0);
    write(out);
    // Closed before the file is read back, so that no text is left waiting in the stream's buffer.
    out.close();
  }
  return cardtest::readText(path);
}

// Builds one expected deck line. The numbers go through zepstream's own formatReal, so the
// comparisons check the order and values of the fields, not the number format itself. Float
// literals such as 1.2f keep their float rounding when widened to double, which a plain 1.2 would
// not have.
std::string line(const char* lead, std::initializer_list<double> values) {
  std::string s = lead;
  for (double v : values) s += zepstream::formatReal(v);
  return s + "\n";
}

TEST(ShellCardWriter, PlateWithoutEccentricityHasNoGecc) {
  const std::string text = writerText([](zepstream& s) {
    CZepGSLPLATECard c;
    // The offset 0.5 is not written: the eccentricity number is 0 and no GECC follows. An offset
    // of 1.5, in the next test, does get one. The thickness card is numbered 100000 plus the plate
    // number, here 100007.
    c.set(7, 3, 0.5f, 2.0f, 45.0f);
    c.write(s);
  });
  EXPECT_EQ(text, line("GSLPLATE", {7, 3, 1.2f, 1}) + line("        ", {0, 1, 100007, 45}) +
                      line("GELTH   ", {100007, 2, 0, 0}));
}

TEST(ShellCardWriter, PlateWithEccentricityWritesGecc) {
  const std::string text = writerText([](zepstream& s) {
    CZepGSLPLATECard c;
    c.set(7, 3, 1.5f, 2.0f, 0.0f);
    c.write(s);
  });
  // The GECC and the GELTH share the number 100007; they do not clash because each keyword has its
  // own numbering.
  EXPECT_EQ(text, line("GSLPLATE", {7, 3, 1.2f, 1}) + line("        ", {100007, 1, 100007, 0}) +
                      line("GECC    ", {100007, 1, 1.5}) + line("GELTH   ", {100007, 2, 0, 0}));
}

TEST(ShellCardWriter, StiffenerSpacingAndLayerCards) {
  const std::string text = writerText([](zepstream& s) {
    CZepGSLSTIFFCard st;
    // Unlike a plate, a stiffener gets its GECC even when the offset is 0. Its number is 10000000
    // + 12, so a plate 12, which would use 100012, cannot take the same one.
    st.set(12, 4, 0.0f, 1001, 2, 30.0f);
    st.write(s);
    CZepGSEPSPECCard sp;
    sp.set(2, 100.0f);
    sp.write(s);
    const int members[] = {1, 2, 3};
    CZepGSLAYERCard l;
    l.set(5, 3, members);
    l.write(s);
  });
  // Each line holds four fields, so the fifth value of GSEPSPEC and of GSLAYER opens a
  // continuation line.
  EXPECT_EQ(text, line("GSLSTIFF", {12, 4, 1.2f, 1}) + line("        ", {10000012, 1, 1001, 2}) +
                      line("        ", {30}) + line("GECC    ", {10000012, 1, 0, 0}) + line("GSEPSPEC", {2, 0, 1, 0}) +
                      line("        ", {100}) + line("GSLAYER ", {5, 3, 1, 2}) + line("        ", {3}));
}

TEST_F(CardDeckTest, WrittenShellCardsReadBack) {
  const std::string text = writerText([](zepstream& s) {
    // The layers are plate 7 and stiffener 12, and the GSLAYER card is written ahead of the cards
    // it names.
    const int members[] = {7, 12};
    CZepGSLAYERCard l;
    l.set(9, 2, members);
    l.write(s);
    CZepGSLPLATECard p;
    p.set(7, 3, 0.0f, 2.0f, 10.0f);
    p.write(s);
    CZepGSEPSPECCard sp;
    sp.set(2, 100.0f);
    sp.write(s);
    CZepGSLSTIFFCard st;
    st.set(12, 4, 6.5f, 1001, 2, 30.0f);
    st.write(s);
    // The card writers do not end the deck, so the IEND card is added by hand.
    s << "IEND    " << 0.0 << "\n";
  });
  deckPath_ = cardtest::scratchDir() + "/roundtrip_shell.fem";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the cursor opens it. Binary mode keeps the line ends exactly as written.
  std::ofstream(deckPath_, std::ios::binary) << text;
  // The fixture's own members are replaced, so that card counts and passes() work on the deck just
  // written.
  cursor_ = std::make_unique<CZepCursor>(deckPath_.c_str(), 8);
  cursor_->setDeckName(deckPath_.c_str());
  deck_ = std::make_unique<CZepDeck>();
  model_ = std::make_unique<CZepFEM>(groups_, mpcs_, clientData_);
  deck_->read(*cursor_, *model_);
  ASSERT_EQ(deck_->status(), 0);
  EXPECT_EQ(count("GELTH   "), 1u);
  EXPECT_EQ(count("GECC    "), 1u);  // the stiffener's only
  passes();

  GSL_PlateStore plates = model_->gslPlateStore();
  ASSERT_NE(plates.find(7), nullptr);
  EXPECT_EQ(plates.find(7)->offset(), 0.0f);
  EXPECT_EQ(plates.find(7)->thicknessId(), 100007);
  EXPECT_EQ(plates.find(7)->angle(), 10.0f);
  GSL_ThickStore thick = model_->gslThickStore();
  ASSERT_NE(thick.find(100007), nullptr);
  EXPECT_EQ(thick.find(100007)->thickness(), 2.0f);
  GSL_StiffStore stiff = model_->gslStiffStore();
  ASSERT_NE(stiff.find(12), nullptr);
  EXPECT_EQ(stiff.find(12)->eccentricityNumber(), 10000012);
  EXPECT_EQ(stiff.find(12)->value1(), 6.5f);
  EXPECT_EQ(stiff.find(12)->sectionId(), 1001);
  EXPECT_EQ(stiff.find(12)->spacingId(), 2);
  StiffenedPlateStore shells = model_->stiffenedPlateStore();
  ASSERT_NE(shells.find(9), nullptr);
  EXPECT_EQ(shells.find(9)->numLayers(), 2);
  EXPECT_EQ(shells.find(9)->layerId(1), 12);
}

}  // namespace

// MISOSEL: an isotropic elastic material with its density, modulus,
// Poisson's ratio and expansion; the damping is not kept.
TEST_F(CardDeckTest, MisoselStoresAnIsotropicMaterial) {
  readDeck("misosel.fem");
  ASSERT_EQ(deck_->status(), 0);
  passes();
  GTraC::Material* m = materialStore().find(3);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->incomplete());
  EXPECT_EQ(m->name().std(), "misosel_3");
  EXPECT_EQ(m->category(), 1);
  ASSERT_EQ(m->numConstModels(), 1);
  EXPECT_EQ(m->constModel(0).option(1), 44);
  // Pairs of word number and value: density, modulus, Poisson's ratio and expansion. Together with
  // the count of exactly four words, the loop shows that nothing else from the card was stored.
  const std::vector<std::pair<int, float>> words = {{16, 7850.0f}, {2, 2.1e11f}, {5, 0.3f}, {24, 1.2e-5f}};
  ASSERT_EQ(m->numWords(), 4);
  for (const auto& [word, value] : words) {
    MaterialWord w;
    ASSERT_TRUE(m->getWord(word, w)) << word;
    EXPECT_FLOAT_EQ(w.value(), value) << word;
  }
  MaterialWord damping;
  EXPECT_FALSE(m->getWord(30, damping));
}
