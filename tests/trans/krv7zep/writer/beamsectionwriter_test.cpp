// Beam cross-section cards: dimension cards of each family, the GBEAMG card,
// and the closed-form section properties behind it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/file_bytes.h"
#include "tests/trans/krv7zep/isolated_store.h"
#include "trans/gtrac/model/beam.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/beamsectionwriter.h"

namespace {

std::string bsRead(const std::string& path) { return krvTestFileBytes(path); }

// Output goes to a beamsectionwriter directory under KRV_TEST_TMP, or under /tmp when that
// variable is unset or empty. The results of mkdir are ignored, so an existing directory is
// accepted; mkdir makes one level at a time, so the parent of KRV_TEST_TMP must exist already.
std::string bsDir() {
  const char* env = std::getenv("KRV_TEST_TMP");
  std::string dir = env && *env ? env : "/tmp";
  mkdir(dir.c_str(), 0755);
  dir += "/beamsectionwriter";
  mkdir(dir.c_str(), 0755);
  return dir;
}

// A card of keyword and fields, four to a line.
std::string bsCard(const char* keyword, std::initializer_list<double> fields) {
  std::string s = keyword;
  int i = 0;
  for (double v : fields) {
    // The break comes before a field and not after it, so a card of 8 fields ends after its second
    // line with no empty continuation. A full line is 8 characters of keyword or blanks, four
    // 16-character fields and a newline: the 8 + 64 + 1 = 73 that the tests use as an offset.
    if (i > 0 && i % 4 == 0) s += "\n        ";
    s += zepstream::formatReal(v);
    ++i;
  }
  return s + "\n";
}

const char* const kWarn1D = "Field cannot be used in 1D property word: \n";

// Sends the global errorStream and infoStream to files named after the running test, so a test can
// compare the FEM text and both message files of one writer call. Typical use is addSet, then
// written, then a look at the returned text, err_ and mlg_.
class BeamSectionWriterTest : public ::testing::Test {
 protected:
  BeamSectionWriterTest() {
    base_ = bsDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    openMessages();
  }
  ~BeamSectionWriterTest() override {
    errorStream.close();
    infoStream.close();
  }

  void openMessages() {
    errorStream.open((base_ + ".err").c_str());
    infoStream.open((base_ + ".mlg").c_str());
    infoStream.setEcho(0);
  }

  // The FEM text written for the set; the message files are read into
  // err_ and mlg_ and opened afresh.
  std::string written(const PropertySet& set) {
    const std::string fem = base_ + ".fem";
    {
      zepstream s;
      EXPECT_EQ(s.open(fem.c_str()), 0);
      writeBeamSectionCards(s, set);
      s.close();
    }
    // Both message streams must be closed before they are read back, so that buffered text has
    // reached the files. Because they are then reopened empty, err_ and mlg_ hold the messages of
    // the latest call alone.
    errorStream.close();
    infoStream.close();
    err_ = bsRead(base_ + ".err");
    mlg_ = bsRead(base_ + ".mlg");
    openMessages();
    return bsRead(fem);
  }

  // The geometric argument picks the section family: 2 general, 12 box, 20 I, 23 angle, 27 pipe,
  // 30 bar, 33 channel. The pairs in words are word number and real value; a word left out is
  // simply not set, which is how the tests reach the defaults.
  PropertySet* addSet(int id, int geometric, std::initializer_list<std::pair<int, float>> words = {}) {
    auto* set = new PropertySet(id, 1, 1, geometric, 37, 1, 1, 20);
    set->setIncomplete(false);
    for (const auto& w : words) set->setRealWord(w.first, 1, w.second);
    propertySetStore().insert(set);
    return set;
  }

  Beam* section(const char* type, std::initializer_list<float> dims) {
    std::vector<float> d(dims);
    beams_.emplace_back(900 + static_cast<int>(beams_.size()), type, type, static_cast<int>(d.size()), d.data());
    // The pointer stays valid when more sections are added, since emplace_back on a deque does not
    // move existing elements. A vector would break this.
    return &beams_.back();
  }

  // Makes a field to put where a beam word expects a plain number. Its value 3 must not turn up in
  // a card; the tests expect the word's default instead.
  GTraC::Field* field(int id) {
    auto* f = new GTraC::Field(id);
    f->setDimensions(124, 1);
    f->addValue(1, 3.0f);
    fieldStore().insert(f);
    return f;
  }

  // Members are destroyed in reverse order of declaration, so this one has to stay above sets_.
  std::deque<Beam> beams_;  // outlives the sets that reference them
  ztest::IsolatedStore<PropertySet> sets_{propertySetStore()};
  ztest::IsolatedStore<GTraC::Field> fields_{fieldStore()};
  std::string base_, err_, mlg_;
};

// Expected GBEAMG card for section values v: geometry number, a zero, then 14 properties in file
// order, which makes 16 fields on four lines.
std::string gbeamg(double geono, const BeamSectionValues& v) {
  return bsCard("GBEAMG  ",
                {geono, 0, v.a, v.ix, v.iy, v.iz, v.iyz, v.wx, v.wy, v.wz, v.ay, v.az, v.ey, v.ez, v.sy, v.sz});
}

TEST_F(BeamSectionWriterTest, DimensionCardsByFamily) {
  struct Case {
    const char* name;
    int geometric;
    std::initializer_list<std::pair<int, float>> words;
    std::string card;     // the dimension card
    const char* warning;  // in the error file, or null
  };
  const Case cases[] = {
      {"pipe from words", 27, {{1027, 10}, {22, 1}}, bsCard("GPIPE   ", {11, 18, 20, 1, 1, 1, 0, 0}), nullptr},
      {"box from words",
       12,
       {{27, 200}, {29, 100}, {1031, 8}, {1032, 10}, {1034, 12}, {2097, 0.5f}},
       bsCard("GBOX    ", {11, 200, 8, 12, 10, 100, 0.5, 1}),
       nullptr},
      {"I plain",
       20,
       {{27, 300}, {1042, 8}, {1039, 150}, {1041, 12}, {1038, 160}, {1040, 14}},
       bsCard("GIORH   ", {11, 300, 8, 150, 12, 160, 14, 1, 1, 0, 0, 0}),
       nullptr},
      {"I with a fillet radius",
       20,
       {{27, 300}, {1042, 8}, {1039, 150}, {1041, 12}, {1038, 150}, {1040, 12}, {7609, 2}},
       bsCard("GIORHR  ", {11, 300, 8, 150, 12, 150, 12, 1, 1, 0, 2, 0}),
       nullptr},
      {"I offset with a fillet radius",
       20,
       {{27, 300}, {1042, 8}, {1039, 150}, {1041, 12}, {1038, 150}, {1040, 12}, {7602, 3}, {7608, 1}},
       bsCard("GUSYI   ", {11, 300, 8, 150, 3, 12, 150, 0, 12, 1, 1, 0}),
       "Warning : GUSYI does not support fillet radii\n"},
      {"angle",
       23,
       {{1050, 100}, {1052, 8}, {1049, 80}, {1051, 10}},
       bsCard("GLSEC   ", {11, 100, 8, 80, 10, 1, 1, 0, 0, 0, 0, 0}),
       nullptr},
      {"angle with radius",
       23,
       {{1050, 100}, {1052, 8}, {1049, 80}, {1051, 10}, {7607, 4}},
       bsCard("GLSECR  ", {11, 100, 8, 80, 10, 1, 1, 0, 4, 0, 0, 0}),
       nullptr},
      {"bar",
       30,
       {{27, 50}, {1048, 30}, {1047, 20}, {2098, 2}},
       bsCard("GBARM   ", {11, 50, 30, 20, 1, 2, 0, 0}),
       nullptr},
      {"channel",
       33,
       {{27, 200}, {1042, 6}, {1049, 75}, {1051, 9}},
       bsCard("GCHAN   ", {11, 200, 6, 75, 9, 1, 1, 0, 0, 0, 0, 0}),
       nullptr},
      {"channel with radius",
       33,
       {{27, 200}, {1042, 6}, {1049, 75}, {1051, 9}, {7607, 5}},
       bsCard("GCHANR  ", {11, 200, 6, 75, 9, 1, 1, 0, 0, 5, 0, 0}),
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PropertySet* set = addSet(11, c.geometric, c.words);
    const std::string text = written(*set);
    // An assertion that ends the test, because the checks below measure from the end of this card.
    ASSERT_EQ(text.compare(0, c.card.size(), c.card), 0) << text;
    EXPECT_EQ(text.compare(c.card.size(), 8, "GBEAMG  "), 0) << text;
    // The GBEAMG card is 8 + 16 * 16 + 3 * 8 + 4 = 292 characters: keyword, 16 fields, three blank
    // continuation starts and four newlines. An exact total shows that nothing follows it.
    EXPECT_EQ(text.size(), c.card.size() + 8 + 16 * 16 + 3 * 8 + 4);
    EXPECT_EQ(err_, c.warning ? c.warning : "");
    // The next round adds a set with the same id 11, so this one leaves the store first, and it
    // must leave before the delete or the store would keep a dangling pointer.
    propertySetStore().remove(set);
    delete set;
  }
}

TEST_F(BeamSectionWriterTest, OrientationFlagPlacement) {
  PropertySet* angle = addSet(4, 23, {{1050, 100}, {1052, 8}, {1049, 80}, {1051, 10}});
  angle->setStringWord(7601, 3, "Positive");
  // The angle carries its orientation flag in field 8, the last of the second line; the channel
  // below carries it in field 9, the first of the third line, with field 8 staying 0.
  EXPECT_EQ(written(*angle).substr(0, 8 + 64 + 1 + 8 + 64 + 1), bsCard("GLSEC   ", {4, 100, 8, 80, 10, 1, 1, 1}));

  PropertySet* channel = addSet(5, 33, {{27, 200}, {1042, 6}, {1049, 75}, {1051, 9}});
  channel->setStringWord(7601, 3, "Positive");
  EXPECT_EQ(written(*channel).substr(0, 3 * (8 + 64 + 1)), bsCard("GCHAN   ", {5, 200, 6, 75, 9, 1, 1, 0, 1, 0, 0, 0}));

  PropertySet* negative = addSet(6, 33, {{27, 200}, {1042, 6}, {1049, 75}, {1051, 9}});
  negative->setStringWord(7601, 3, "Negative");
  // Skips two lines of 73 characters and compares the start of the third: eight blanks and field
  // 9, which is 0 for Negative.
  EXPECT_EQ(written(*negative).substr(2 * (8 + 64 + 1), 8 + 16), "        " + zepstream::formatReal(0));
}

TEST_F(BeamSectionWriterTest, SectionObjectDimensions) {
  PropertySet* box = addSet(7, 12);
  // The BOX1 dimensions 100, 200, 10, 12, 8 reach the card in the order 200, 8, 12, 10, 100, so a
  // mix-up of width and height or of the two flange thicknesses would show.
  box->setObjectWord(39, 11, section("BOX1", {100, 200, 10, 12, 8}));
  EXPECT_EQ(written(*box).substr(0, 2 * (8 + 64 + 1)), bsCard("GBOX    ", {7, 200, 8, 12, 10, 100, 1, 1}));

  // A T becomes an I with a vanishing bottom flange.
  PropertySet* tee = addSet(8, 20);
  // Height 50 and web 5 give a bottom flange 1.0001 * 5 wide and 0.0001 * 50 = 0.005 thick. The
  // expected products are taken in float because double products could print other digits.
  tee->setObjectWord(39, 12, section("T", {100, 50, 10, 5}));
  EXPECT_EQ(written(*tee).substr(0, 3 * (8 + 64 + 1)),
            bsCard("GIORH   ", {8, 50, 5, 100, 10, 1.0001f * 5.0f, 0.0001f * 50.0f, 1, 1, 0, 0, 0}));

  // A type the I family does not know: the words are used.
  PropertySet* other = addSet(9, 20, {{27, 300}, {1042, 8}, {1039, 150}, {1041, 12}, {1038, 150}, {1040, 12}});
  other->setObjectWord(39, 11, section("HAT", {1, 2, 3, 4}));
  EXPECT_EQ(written(*other).substr(0, 3 * (8 + 64 + 1)),
            bsCard("GIORH   ", {9, 300, 8, 150, 12, 150, 12, 1, 1, 0, 0, 0}));

  PropertySet* pipe = addSet(10, 27);
  // The PIPE dimensions are radii: 10 and 9 become the diameters 20 and 18.
  pipe->setObjectWord(39, 11, section("PIPE", {10, 9}));
  EXPECT_EQ(written(*pipe).substr(0, 2 * (8 + 64 + 1)), bsCard("GPIPE   ", {10, 18, 20, 1, 1, 1, 0, 0}));
}

TEST_F(BeamSectionWriterTest, FieldValuedWordsWarnAndKeepDefaults) {
  PropertySet* box = addSet(3, 12, {{27, 200}, {29, 100}});
  box->setObjectWord(2097, -1, field(41));
  box->setObjectWord(1031, -1, field(42));
  EXPECT_EQ(written(*box).substr(0, 2 * (8 + 64 + 1)), bsCard("GBOX    ", {3, 200, 0, 0, 0, 100, 1, 1}));
  // One message for each of the two field-valued words. Words 1032 and 1034 are missing altogether
  // and also give 0, but without a message.
  EXPECT_EQ(err_, std::string(kWarn1D) + kWarn1D);
  EXPECT_EQ(mlg_, "");

  // The bar's warnings go to the information file.
  PropertySet* bar = addSet(4, 30, {{27, 10}, {1048, 10}, {1047, 10}});
  bar->setObjectWord(2098, -1, field(43));
  written(*bar);
  EXPECT_EQ(err_, "");
  EXPECT_EQ(mlg_, kWarn1D);

  // A field-valued orientation flag: silent for the angle, reported for the
  // channel.
  PropertySet* angle = addSet(5, 23, {{1050, 100}, {1052, 8}, {1049, 80}, {1051, 10}});
  angle->setObjectWord(7601, -1, field(44));
  written(*angle);
  EXPECT_EQ(err_, "");
  PropertySet* channel = addSet(6, 33, {{27, 200}, {1042, 6}, {1049, 75}, {1051, 9}});
  channel->setObjectWord(7601, -1, field(45));
  written(*channel);
  EXPECT_EQ(err_, kWarn1D);
}

TEST_F(BeamSectionWriterTest, GeneralSectionAndOtherOptions) {
  PropertySet* general = addSet(12, 2, {{1006, 5}});
  EXPECT_EQ(written(*general), bsCard("GBEAMG  ", {12, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // The values count up from 5 in card order, so value n belongs in field n - 2 and a swapped pair
  // of words is visible. The last two fields have no word here and stay 0.
  PropertySet* words = addSet(13, 2,
                              {{1006, 5},
                               {1026, 6},
                               {1023, 7},
                               {1024, 8},
                               {1025, 9},
                               {7604, 10},
                               {7605, 11},
                               {7606, 12},
                               {32, 13},
                               {33, 14},
                               {1099, 15},
                               {1100, 16}});
  EXPECT_EQ(written(*words), bsCard("GBEAMG  ", {13, 0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0}));

  // No words at all: the cards still come, degenerate values as zeros.
  PropertySet* empty = addSet(15, 12);
  EXPECT_EQ(written(*empty), bsCard("GBOX    ", {15, 0, 0, 0, 0, 0, 1, 1}) +
                                 bsCard("GBEAMG  ", {15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Geometric code 5 belongs to no beam family, so nothing is written even though a height word is
  // set.
  PropertySet* none = addSet(14, 5, {{27, 100}});
  EXPECT_EQ(written(*none), "");
}

TEST_F(BeamSectionWriterTest, GeneralSectionModuliFromStressPoints) {
  // s[0], s[1], s[2] and s[4] hold area, iy, iz and ix; coordinate pairs of stress points start at
  // s[6]. Each modulus divides by the largest distance found: for the points (2, 1) and (-3, -4)
  // that is 3 for wy, 4 for wz and sqrt(9 + 16) = 5 for wx.
  float s[28] = {};
  s[0] = 4;
  s[1] = 8;
  s[2] = 6;
  s[4] = 10;
  s[6] = 2;
  s[7] = 1;
  s[8] = -3;
  s[9] = -4;
  s[26] = 0.25f;
  BeamSectionValues v = generalSectionValues(s);
  EXPECT_EQ(v.a, 4.0f);
  EXPECT_EQ(v.iy, 8.0f);
  EXPECT_EQ(v.ix, 10.0f);
  EXPECT_FLOAT_EQ(v.wy, 8.0f / 3.0f);
  EXPECT_FLOAT_EQ(v.wz, 6.0f / 4.0f);
  EXPECT_FLOAT_EQ(v.wx, 10.0f / 5.0f);
  EXPECT_EQ(v.ey, 0.25f);  // no clean-up

  // All stress points lie at the origin, so every distance is 0; the moduli must come out as 0 and
  // not as a division by zero.
  const float zero[28] = {1, 2, 3, 0, 4};
  v = generalSectionValues(zero);
  EXPECT_EQ(v.wx, 0.0f);
  EXPECT_EQ(v.wy, 0.0f);
  EXPECT_EQ(v.wz, 0.0f);
}

// Hollow rectangle: the textbook outer-minus-inner forms and Bredt's torsion
// constant for the mid-line.
TEST_F(BeamSectionWriterTest, BoxAgainstClosedForm) {
  BeamSectionDims d;
  d.ht = 200, d.w = 100, d.tw = 10, d.tt = 10, d.tb = 10;
  const BeamSectionValues v = boxSectionValues(d);
  const double iy = (100.0 * std::pow(200.0, 3) - 80.0 * std::pow(180.0, 3)) / 12;
  const double iz = (200.0 * std::pow(100.0, 3) - 180.0 * std::pow(80.0, 3)) / 12;
  const double am = 190.0 * 90.0;
  // Four times the enclosed mid-line area squared, times the thickness, over the mid-line
  // perimeter: the area is 190 * 90 = 17100 and the perimeter 560. The single thickness is allowed
  // here because all four walls are 10.
  const double bredt = 4 * am * am * 10.0 / (2 * (190.0 + 90.0));
  EXPECT_FLOAT_EQ(v.a, 5600.0f);
  EXPECT_FLOAT_EQ(v.iy, static_cast<float>(iy));
  EXPECT_FLOAT_EQ(v.iz, static_cast<float>(iz));
  EXPECT_FLOAT_EQ(v.ix, static_cast<float>(bredt));
  EXPECT_FLOAT_EQ(v.wy, static_cast<float>(iy / 100));
  EXPECT_FLOAT_EQ(v.wz, v.iz * 2 / 100);
  EXPECT_EQ(v.iyz, 0.0f);
  EXPECT_EQ(v.ey, 0.0f);
  EXPECT_EQ(v.ez, 0.0f);

  // The whole card as the writer puts it after GBOX.
  PropertySet* set = addSet(21, 12, {{27, 200}, {29, 100}, {1031, 10}, {1032, 10}, {1034, 10}});
  const std::string text = written(*set);
  // Compares everything after the two GBOX lines, so the numbers computed from words must match
  // those computed from d, and no text may trail.
  EXPECT_EQ(text.substr(2 * (8 + 64 + 1)), gbeamg(21, v));
}

TEST_F(BeamSectionWriterTest, OtherFamiliesAgainstClosedForm) {
  const double pi = std::acos(-1.0);

  BeamSectionDims pipe;
  pipe.dout = 20, pipe.tp = 1;
  BeamSectionValues v = pipeSectionValues(pipe);
  EXPECT_FLOAT_EQ(v.a, static_cast<float>(19 * pi));
  EXPECT_FLOAT_EQ(v.ix, static_cast<float>(pi * (std::pow(20.0, 4) - std::pow(18.0, 4)) / 32));
  EXPECT_EQ(v.iy, v.ix / 2);
  EXPECT_EQ(v.iz, v.iy);

  BeamSectionDims bar;
  bar.ht = bar.wt = bar.wb = 10;
  v = barSectionValues(bar);
  // For a square of side 10 these are the tabulated torsion coefficients 0.141 * 10^4 and 0.208 *
  // 10^3, not the exact series values.
  EXPECT_EQ(v.ix, 1410.0f);
  EXPECT_EQ(v.wx, 208.0f);
  EXPECT_FLOAT_EQ(v.a, 100.0f);
  EXPECT_FLOAT_EQ(v.iy, 10000.0f / 12);
  EXPECT_FLOAT_EQ(v.iz, 10000.0f / 12);
  EXPECT_EQ(v.ez, 0.0f);

  // Doubly symmetric I: textbook inertia, shear centre at the centroid.
  BeamSectionDims i;
  i.ht = 300, i.tw = 8, i.wt = i.wb = 150, i.tt = i.tb = 12;
  v = iSectionValues(i);
  EXPECT_FLOAT_EQ(v.a, static_cast<float>(2 * 150 * 12 + 276 * 8));
  // The full 150 by 300 rectangle less the voids beside the web, together 150 - 8 = 142 wide and
  // 300 - 2 * 12 = 276 high.
  EXPECT_FLOAT_EQ(v.iy, static_cast<float>((150 * std::pow(300.0, 3) - 142 * std::pow(276.0, 3)) / 12));
  EXPECT_FLOAT_EQ(v.iz, static_cast<float>((2 * 12 * std::pow(150.0, 3) + 276 * std::pow(8.0, 3)) / 12));
  EXPECT_EQ(v.ez, 0.0f);
  EXPECT_EQ(v.ey, 0.0f);
  EXPECT_EQ(v.iyz, 0.0f);

  // Equal-thickness channel: the thin-walled torsion form.
  BeamSectionDims c;
  c.ht = 100, c.w = 50, c.tw = c.tf = 5;
  v = channelSectionValues(c);
  // Two flanges of 50 and a web of 90 between them make 190, less 13 gives 177; times 5^3 / 3 that
  // is 7375.
  EXPECT_FLOAT_EQ(v.ix, static_cast<float>(125.0 * (100 + 90 - 13) / 3));
  EXPECT_FLOAT_EQ(v.wx, v.ix / 5);
  EXPECT_FLOAT_EQ(v.a, 2 * 250.0f + 450.0f);
  c.ko = 1;
  EXPECT_EQ(channelSectionValues(c).ey, -v.ey);

  // Angle: no fillet gives the bare legs; the orientation flag mirrors it.
  BeamSectionDims a;
  a.ht = 100, a.tw = 8, a.w = 80, a.tf = 10;
  const BeamSectionValues neg = angleSectionValues(a);
  // The upright leg counts 100 - 10 = 90 of its height, so the corner is not added twice: 720 +
  // 800 = 1520.
  EXPECT_FLOAT_EQ(neg.a, 90.0f * 8 + 80.0f * 10);
  a.ko = 1;
  const BeamSectionValues pos = angleSectionValues(a);
  // Without this check the sign comparison below would prove nothing, since 0 equals -0.
  EXPECT_NE(neg.iyz, 0.0f);
  EXPECT_EQ(pos.iyz, -neg.iyz);
  EXPECT_EQ(pos.ey, -neg.ey);
  EXPECT_EQ(pos.ez, neg.ez);
}

TEST_F(BeamSectionWriterTest, OffsetIRepeatsAndCentredMatchesSymmetric) {
  BeamSectionDims d;
  d.ht = 300, d.tw = 8, d.wt = 150, d.tt = 12, d.wb = 200, d.tb = 14, d.ot = 40, d.ob = 60;
  PropertySet* one =
      addSet(31, 20, {{27, 300}, {1042, 8}, {1039, 150}, {1041, 12}, {1038, 200}, {1040, 14}, {7602, 40}, {7603, 60}});
  PropertySet* two =
      addSet(32, 20, {{27, 300}, {1042, 8}, {1039, 150}, {1041, 12}, {1038, 200}, {1040, 14}, {7602, 40}, {7603, 60}});
  // Two sets with the same dimensions are written one after the other; a value carried over from
  // the first call would show up in the second card.
  const std::string first = written(*one), second = written(*two);
  const size_t card = 3 * (8 + 64 + 1);
  EXPECT_EQ(first.substr(card), gbeamg(31, offsetISectionValues(d)));
  EXPECT_EQ(second.substr(card), gbeamg(32, offsetISectionValues(d)));

  // Flanges centred on the web (offsets of half the width): the area and
  // inertias of the symmetric form, with no product of inertia.
  d.wb = 150, d.tb = 12, d.ot = 75, d.ob = 75;
  const BeamSectionValues off = offsetISectionValues(d);
  // The same dimensions go through both routines. Area and inertias are compared with a rounding
  // tolerance, as the two may sum in a different order, while the product of inertia has to cancel
  // exactly.
  const BeamSectionValues sym = iSectionValues(d);
  EXPECT_FLOAT_EQ(off.a, sym.a);
  EXPECT_FLOAT_EQ(off.iy, sym.iy);
  EXPECT_FLOAT_EQ(off.iz, sym.iz);
  EXPECT_EQ(off.iyz, 0.0f);
}

}  // namespace
