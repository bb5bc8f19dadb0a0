// Beam section cards: read from fixed fields, stored as beam property sets
// with their display sections; GBARM and GBEAMG written.
#include "cards_fixture.h"
#include "trans/gtrac/model/beam.h"
#include "trans/krv7zep/cards/gbarmcard.h"
#include "trans/krv7zep/cards/gbeamgcard.h"
#include "trans/krv7zep/cards/glseccard.h"
#include "trans/krv7zep/cards/glsecrcard.h"
#include "trans/krv7zep/cards/gpipecard.h"

#include <sstream>

namespace {

// Gives the tests short lookups into the property sets and beams made from the deck. The lookups
// return a marker value instead of failing when a set or word is absent, so a test can also check
// for absence.
class SectionCardTest : public cardtest::CardDeckTest {
 protected:
  static float word(int set, int id) {
    PropertyWord w;
    PropertySet* s = propertySetStore().find(set);
    // -999 stands for a missing set as well as a missing word; the check of word 1023 in set 1
    // relies on it.
    if (!s || !s->getWord(id, w)) return -999.0f;
    return w.realValue();
  }
  static std::string text(int set, int id) {
    PropertyWord w;
    PropertySet* s = propertySetStore().find(set);
    if (!s || !s->getWord(id, w)) return "<none>";
    return w.name().data();
  }
  static std::string setName(int set) {
    PropertySet* s = propertySetStore().find(set);
    return s ? s->name().data() : "<none>";
  }
  // The display section hangs on word 39 as an untyped object. The cast to Beam is made only when
  // the raw data type is 11; another type records a failure and gives null, while a missing set or
  // word gives null quietly.
  static Beam* sectionOf(int set) {
    PropertyWord w;
    PropertySet* s = propertySetStore().find(set);
    if (!s || !s->getWord(39, w)) return nullptr;
    EXPECT_EQ(w.rawDataType(), 11);
    return w.rawDataType() == 11 ? static_cast<Beam*>(w.object()) : nullptr;
  }
  static std::vector<float> dims(const Beam* b) {
    std::vector<float> d;
    for (int i = 0; i < b->dimensionCount(); ++i) d.push_back(b->dimension(i));
    return d;
  }
  ztest::IsolatedStore<Beam> beams_{beamStore()};
};

TEST_F(SectionCardTest, StandardSectionsBecomeSetsWithDisplaySections) {
  readDeck("beam_sections.fem");
  ASSERT_EQ(deck_->status(), 0);
  // Only the header in the reject output means that no card of the deck was rejected.
  EXPECT_EQ(rej(), std::string(CZepDeck::kRejectHeader) + "\n");
  EXPECT_EQ(count("GLSEC   "), 2u);
  auto* glsec = card<CZepGLSECCard>("GLSEC   ");
  EXPECT_EQ(glsec->field(CZepGLSECCard::Extra1), 0.0f);
  auto* glsec2 = card<CZepGLSECCard>("GLSEC   ", 1);
  EXPECT_EQ(glsec2->field(CZepGLSECCard::Extra1), 3.0f);
  EXPECT_EQ(glsec2->field(CZepGLSECCard::Extra2), 4.0f);
  EXPECT_STREQ(glsec->orientation(), "Positive");
  EXPECT_STREQ(glsec2->orientation(), "Negative");
  auto* pipe = card<CZepGPIPECard>("GPIPE   ");
  EXPECT_EQ(pipe->field(CZepGPIPECard::OuterDiameter), 50.0f);
  EXPECT_EQ(pipe->field(CZepGPIPECard::Thickness), 10.0f);
  EXPECT_STREQ(card<CZepGLSECRCard>("GLSECR  ")->orientation(), "Positive");
  // The checks above look at the cards as read; the sets, beams and messages below are looked at
  // after the passes.
  passes();

  // One expected property set and its display section. With an empty type the set must exist but
  // carry no beam, and the section name and dimensions are not compared.
  struct Row {
    int geono;
    const char* set;
    const char* type;  // "" for none
    const char* section;
    std::vector<float> dims;
  };
  const Row rows[] = {
      {1, "GIORH_300H_150W.1", "I", "I_h300tw150bw150", {300, 150, 150, 10, 20, 20}},
      {2, "GIORHR_T_200H_100W.2", "T", "T_h200w100", {100, 200, 15, 10}},
      {7, "GUSYI_300H_150W.7", "I", "UI_h300tw150bw10.1", {300, 10.1f, 150, 10, 20, 20}},
      {8, "GUSYI_T_300H_150W.8", "T", "UT_h300h150", {150, 300, 20, 10}},
      {3, "GCHAN_200H_75W.3", "CHAN", "chan_h200w75", {75, 200, 8, 12}},
      {4, "GCHANR200X76.4", "", "", {}},
      {5, "GBOX_400H_200W_15t.5", "BOX1", "box1_h400w200t15", {200, 400, 20, 20, 10, 10}},
      {6, "GPIPE_100D_10t.6", "TUBE", "pipe_od100id80", {50, 40}},
      {10, "GLSEC_100V_60H.10", "L", "L_h100w60", {60, 100, 10, 8}},
      {12, "GLSECR_100V_60H_5r.12", "L", "Lr_h100w60r5", {60, 100, 10, 8}},
      {13, "GBARM_100Hby20W.13", "BAR", "bar_h100w20", {20, 100}},
      {14, "GBARM_100Hby25W.14", "", "", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.geono);
    PropertySet* s = propertySetStore().find(r.geono);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(setName(r.geono), r.set);
    EXPECT_EQ(s->dimensionality(), 1);
    EXPECT_EQ(s->genericElemType(), 20);
    EXPECT_EQ(s->condensationOption(), 37);
    EXPECT_EQ(s->dofOption(), 15);
    Beam* b = sectionOf(r.geono);
    if (!*r.type) {
      EXPECT_EQ(b, nullptr);
      continue;
    }
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->id(), r.geono);
    EXPECT_STREQ(b->typeName().data(), r.type);
    EXPECT_STREQ(b->name().data(), r.section);
    EXPECT_EQ(dims(b), r.dims);
    // The set's word and the beam store must lead to the same object, not to two equal ones.
    EXPECT_EQ(beamStore().find(r.geono), b);
  }
  EXPECT_EQ(propertySetStore().find(3)->geometricOption(), 33);
  EXPECT_EQ(propertySetStore().find(5)->geometricOption(), 12);
  EXPECT_EQ(propertySetStore().find(6)->geometricOption(), 27);
  EXPECT_EQ(propertySetStore().find(10)->geometricOption(), 23);
  EXPECT_EQ(propertySetStore().find(13)->geometricOption(), 30);

  // Property words.
  EXPECT_EQ(word(1, 27), 300.0f);
  EXPECT_EQ(word(1, 1038), 150.0f);
  EXPECT_EQ(word(2, 7608), 5.0f);
  EXPECT_EQ(word(2, 7609), 6.0f);
  EXPECT_EQ(word(7, 7602), 5.0f);
  EXPECT_EQ(word(7, 7603), 6.0f);
  EXPECT_EQ(word(7, 1040), 20.0f);
  EXPECT_EQ(text(3, 7601), "Positive");
  EXPECT_EQ(text(4, 7601), "Negative");
  EXPECT_EQ(word(4, 7607), 5.0f);
  EXPECT_EQ(word(5, 1031), 10.0f);
  EXPECT_EQ(word(5, 29), 200.0f);
  EXPECT_EQ(word(6, 1027), 50.0f);
  EXPECT_EQ(word(6, 22), 10.0f);
  EXPECT_EQ(word(10, 1050), 100.0f);
  EXPECT_EQ(word(12, 7607), 5.0f);
  EXPECT_EQ(word(13, 1047), 20.0f);
  EXPECT_EQ(word(14, 1047), 30.0f);
  EXPECT_EQ(word(14, 1048), 20.0f);

  // GPIPE without a bore: corrected thickness and a warning.
  EXPECT_FLOAT_EQ(word(9, 22), 49.95f);
  // The expected value is written as the subtraction because the comparison is exact: in float, 50
  // - 49.95 is not the same number as 0.05.
  EXPECT_EQ(dims(sectionOf(9))[1], 50.0f - 49.95f);
  // The three outputs are searched as one text, so these checks do not fix which of them a message
  // goes to.
  const std::string log = mlg() + err() + storeOut_;
  EXPECT_NE(log.find("GPIPE(9) - zero internal diameter not permitted - set to 0.050000."), std::string::npos) << log;
  EXPECT_NE(log.find("Storing GUSYI entry [       7] with a symmetric I-section for display purposes.\n"),
            std::string::npos);
  EXPECT_NE(log.find("Storing GUSYI entry [       8] with a symmetric T-section for display purposes.\n"),
            std::string::npos);

  // GBEAMG after GIORH adds its words to that set; alone it makes its own.
  EXPECT_EQ(word(1, 1006), 10000.0f);
  EXPECT_EQ(word(1, 1099), 9.0f);
  EXPECT_EQ(word(1, 1100), 10.0f);
  EXPECT_EQ(word(1, 1023), -999.0f);
  EXPECT_EQ(setName(20), "GBEAM_A1234.5_20");
  EXPECT_EQ(propertySetStore().find(20)->numWords(), 12);
  EXPECT_EQ(propertySetStore().find(20)->geometricOption(), 2);
  EXPECT_EQ(word(20, 1023), 1.0f);
  EXPECT_EQ(word(20, 1026), 7.0f);
  EXPECT_EQ(word(20, 7604), 4.0f);
  EXPECT_EQ(word(20, 32), 7.0f);
  EXPECT_EQ(word(20, 1100), 10.0f);

  // Stiffener section records of the bars: height and mean width.
  GSL_SectStore sects = model_->gslSectStore();
  ASSERT_NE(sects.find(14), nullptr);
  EXPECT_EQ(sects.find(14)->value1(), 100.0f);
  // The mean of the two widths of bar 14: (30 + 20) / 2 = 25.
  EXPECT_EQ(sects.find(14)->value2(), 25.0f);
}

// Derives a general section from a bar of height 100 and width 20, checks its values against the
// rectangle formulas, then checks the text the bar writes for itself.
TEST(SectionCardWrite, BarWritesNoteBarAndGeneralSection) {
  CZepGBARMCard bar;
  ASSERT_EQ(bar.set(5, 100.0f, 20.0f), 0);
  CZepGBEAMGCard g;
  ASSERT_EQ(g.setFromGBARM(bar), 0);
  EXPECT_EQ(g.field(CZepGBEAMGCard::Geono), 5.0f);
  EXPECT_EQ(g.field(CZepGBEAMGCard::Area), 2000.0f);
  // Height cubed times width over 12, about 1666667; the other axis swaps the two and gives about
  // 66667.
  EXPECT_FLOAT_EQ(g.field(CZepGBEAMGCard::InertiaY), 100.0f * 100.0f * 100.0f * 20.0f / 12.0f);
  EXPECT_FLOAT_EQ(g.field(CZepGBEAMGCard::InertiaZ), 20.0f * 20.0f * 20.0f * 100.0f / 12.0f);
  EXPECT_EQ(g.field(CZepGBEAMGCard::ShearCentreZ), 0.0f);
  EXPECT_EQ(g.field(CZepGBEAMGCard::ShearCentreY), 0.0f);
  // r = 20 < a = 100: C = 5.
  const float c = 5.0f;
  // With C = 5 the factor is (1 - 0.126 + 0.0000166) / 3, about 0.29134, so the torsional inertia
  // is about 233071. The modulus divides the factor by 1 - 0.63 / 126 = 0.995, which gives about
  // 11712.
  const float k1 = (1.0f - 0.63f / c + 0.052f / (c * c * c * c * c)) / 3.0f;
  EXPECT_FLOAT_EQ(g.field(CZepGBEAMGCard::TorsionalInertia), k1 * 100.0f * 20.0f * 20.0f * 20.0f);
  EXPECT_FLOAT_EQ(g.field(CZepGBEAMGCard::TorsionalModulus),
                  k1 / (1.0f - 0.63f / (c * c * c + 1.0f)) * 100.0f * 20.0f * 20.0f);
  // Rectangle: shear areas of 2/3 of the area each.
  EXPECT_FLOAT_EQ(g.field(CZepGBEAMGCard::ShearAreaY), 2000.0f * 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(g.field(CZepGBEAMGCard::ShearAreaZ), 2000.0f * 2.0f / 3.0f);

  const std::string path = cardtest::scratchDir() + "/gbarm_write.fem";
  {
    zepstream out;
    ASSERT_EQ(out.open(path.c_str()), 0);
    ASSERT_EQ(bar.write(out), 0);
    out.close();
  }
  const std::string text = cardtest::readText(path);
  std::istringstream lines(text);
  std::vector<std::string> l;
  for (std::string s; std::getline(lines, s);) l.push_back(s);
  // Two lines of TEXT, two of GBARM and four of GBEAMG, all from the one write of the bar.
  ASSERT_EQ(l.size(), 8u) << text;
  EXPECT_EQ(l[0], "TEXT     6.00000000e+000 5.00000000e+000 1.00000000e+000 7.20000000e+001");
  EXPECT_EQ(l[1], "        This section card is referenced by a stiffened shell");
  // The single width given to set is written twice, in the third and fourth fields.
  EXPECT_EQ(l[2], "GBARM    5.00000000e+000 1.00000000e+002 2.00000000e+001 2.00000000e+001");
  EXPECT_EQ(l[3], "         1.00000000e+000 1.00000000e+000 0.00000000e+000 0.00000000e+000");
  // The keyword takes 8 characters and each field 16, so the fourth field starts at 56. Its text
  // is taken from the line itself, which leaves only the first three fields compared; the next
  // check fixes the line's length.
  EXPECT_EQ(l[4], "GBEAMG   5.00000000e+000 0.00000000e+000 2.00000000e+003" + std::string(l[4].substr(56)));
  EXPECT_EQ(l[4].size(), 72u);
  // This is the first inertia from above. Only its leading digits are compared, so float rounding
  // in the later ones does not matter.
  EXPECT_EQ(l[5].substr(0, 17), "         1.666666");
  EXPECT_EQ(l[7].substr(0, 8), "        ");
}

TEST(SectionCardWrite, GeneralSectionWritesSixteenFields) {
  CZepGBEAMGCard g;
  // Each field holds its position counted from 1, so a swapped or dropped field shows in the text.
  // The second is the exception: it is given 2 but is expected to be written as 0.
  for (int f = 0; f < CZepGBEAMGCard::kFieldCount; ++f) g.setField(f, static_cast<float>(f + 1));
  const std::string path = cardtest::scratchDir() + "/gbeamg_write.fem";
  {
    zepstream out;
    ASSERT_EQ(out.open(path.c_str()), 0);
    g.write(out);
    out.close();
  }
  EXPECT_EQ(cardtest::readText(path),
            "GBEAMG   1.00000000e+000 0.00000000e+000 3.00000000e+000 4.00000000e+000\n"
            "         5.00000000e+000 6.00000000e+000 7.00000000e+000 8.00000000e+000\n"
            "         9.00000000e+000 1.00000000e+001 1.10000000e+001 1.20000000e+001\n"
            "         1.30000000e+001 1.40000000e+001 1.50000000e+001 1.60000000e+001\n");
}

}  // namespace
