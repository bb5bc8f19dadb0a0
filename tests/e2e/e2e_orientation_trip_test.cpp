// Material axes that are not along the global X axis, of a stiffened shell plate in the XY plane
// and of a block of anisotropic solids whose material card names its transformation: read from a
// deck, written out, read back into a new database and written again, the property set keeps its
// orientation vector, and the second file's transformation, element reference and material cards
// equal the first's.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "db/fa/pp/propvalue.h"
#include "db/util/dbsession.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace e2eorientationtrip {

struct OrientCase {
  const char* name;
  double x, y;            // the orientation vector (x, y, 0)
  bool stiffened = true;  // a plate and a stiffener, or two plates without stiffeners
};

void PrintTo(const OrientCase& c, std::ostream* os) {
  *os << c.name << " (" << c.x << ", " << c.y << ", 0)" << (c.stiffened ? " stiffened" : " layered");
}

// The plate's normal is +z, so the axes of an orientation vector v = (x, y, 0) are v, then
// n x v = (-y, x, 0), then v x (n x v) = (0, 0, 1).
std::vector<std::vector<double>> orientRows(const OrientCase& c) { return {{c.x, c.y, 0}, {-c.y, c.x, 0}, {0, 0, 1}}; }

// The nine matrix values of a transformation card, column by column.
std::vector<double> orientColumns(const std::vector<std::vector<double>>& rows) {
  std::vector<double> out;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) out.push_back(rows[static_cast<size_t>(i)][static_cast<size_t>(j)]);
  return out;
}

// 4 x 3 four-node shells in the plane z = 0 (nodes 1 to 20, elements 101 to 112, counter-clockwise
// seen from +z) of a shell (number 50) with one plate and one stiffener, or with two plates of two
// materials at 0 and 45 degrees, oriented by transformation 9 whose axes are those of the case.
std::string orientDeck(const OrientCase& c) {
  std::string s = e2ePlateMesh(50, 9);
  std::vector<double> bntrcos = {9};
  for (double m : orientColumns(orientRows(c))) bntrcos.push_back(m);
  bntrcos.insert(bntrcos.end(), {0, 0});
  s += e2eCard("BNTRCOS", bntrcos);
  if (!c.stiffened) {
    s += e2eCard("GSLAYER", {50, 2, 1, 2});
    s += e2eCard("GSLPLATE", {1, 3, 1.2, 1, 0, 1, 12, 0});
    s += e2eCard("GSLPLATE", {2, 4, 1.2, 1, 0, 1, 13, 45});
    s += e2eCard("GELTH", {12, 0.01, 5});
    s += e2eCard("GELTH", {13, 0.02, 5});
    s += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0});
    s += e2eCard("MISOSEL", {4, 7.0e10, 0.33, 2700, 0, 0});
    return s + e2eCard("IEND", {0, 0, 0, 0});
  }
  return s + e2eStiffenedShellCards(30) + e2eCard("IEND", {0, 0, 0, 0});
}

// A block of two eight-node solids (nodes 1 to 12 on the grid x = 0..2, y = 0..1, z = 0..1,
// elements 201 and 202) of the anisotropic solid material 5, whose card names transformation
// `frame`; with `withCard`, the deck holds that transformation, whose rows are x = (2, 2, 1) / 3,
// y = (-2, 1, 2) / 3 and z = x cross y = (1, -2, 2) / 3.
std::string orientSolidDeck(int frame = 9, bool withCard = true, int solids = 2) {
  std::string s = e2eCard("IDENT", {1, 1, 1});
  auto node = [](int i, int j, int k) { return double(1 + i + 3 * j + 6 * k); };
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) s += e2eCard("GCOORD", {node(i, j, k), double(i), double(j), double(k)});
  for (int e = 0; e < solids; ++e)
    s += e2eCard("GELMNT1", {201.0 + e, 1.0 + e, 21, 0, node(e, 0, 0), node(e + 1, 0, 0), node(e + 1, 1, 0),
                             node(e, 1, 0), node(e, 0, 1), node(e + 1, 0, 1), node(e + 1, 1, 1), node(e, 1, 1)});
  for (int e = 1; e <= solids; ++e) s += e2eCard("GELREF1", {double(e), 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  std::vector<double> morssol(30, 0.0);
  morssol[0] = 5;
  morssol[1] = 7850;
  for (size_t i = 0; i < 21; ++i) morssol[2 + i] = 1e9 * double(i + 1);
  morssol[29] = frame;
  s += e2eCard("MORSSOL", morssol);
  if (!withCard) return s + e2eCard("IEND", {0, 0, 0, 0});
  const double t = 1.0 / 3.0;
  std::vector<double> bntrcos = {double(frame)};
  for (double m : orientColumns({{2 * t, 2 * t, t}, {-2 * t, t, 2 * t}, {t, -2 * t, 2 * t}})) bntrcos.push_back(m);
  bntrcos.insert(bntrcos.end(), {0, 0});
  s += e2eCard("BNTRCOS", bntrcos);
  return s + e2eCard("IEND", {0, 0, 0, 0});
}

// The transformation, element reference and anisotropic solid material cards of a written file,
// in file order.
std::vector<E2ECard> orientCards(const std::string& text) {
  std::vector<E2ECard> out;
  for (const E2ECard& c : e2eCards(text))
    if (c.keyword == "BNTRCOS" || c.keyword == "GELREF1" || c.keyword == "MORSSOL") out.push_back(c);
  return out;
}

// The written transformation card numbered `number` holds the axes `rows`.
void orientExpectCard(const std::vector<E2ECard>& cards, double number, const std::vector<std::vector<double>>& rows) {
  const std::vector<double> want = orientColumns(rows);
  int written = 0;
  for (const E2ECard& card : cards) {
    if (card.keyword != "BNTRCOS" || card.values.empty() || card.values[0] != number) continue;
    ++written;
    ASSERT_EQ(card.values.size(), 12u);
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(card.values[i + 1], want[i], 2e-7) << "M, column by column, " << i;
  }
  EXPECT_EQ(written, 1) << "transformation " << number;
}

// The one MORSSOL of a file names a transformation other than 0, and the file's only BNTRCOS is
// that transformation with the default axes.
void orientExpectDefaultAxesOnly(const std::vector<E2ECard>& cards) {
  std::vector<double> numbers;
  for (const E2ECard& card : cards)
    if (card.keyword == "MORSSOL" && card.values.size() == 30) numbers.push_back(card.values[29]);
  ASSERT_EQ(numbers.size(), 1u);
  ASSERT_NE(numbers[0], 0);
  orientExpectCard(cards, numbers[0], {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  int transformations = 0;
  for (const E2ECard& card : cards) transformations += card.keyword == "BNTRCOS";
  EXPECT_EQ(transformations, 1);
}

class E2EOrientationTrip : public dbtest::SessionTest {
 protected:
  // The deck read into a new database and written out (`first`), that file read into another new
  // database and written again (`second`); `read` and `readBack` are the orientation vectors (word
  // 20) of the two databases' property sets.
  void roundTrip(const std::string& name, const std::string& deckText) {
    const std::string dir = e2eTmp() + "/" + name;
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/back").c_str(), 0755);
    const std::string db = e2eNewDatabase(name + "/so.db");
    const std::string back = e2eNewDatabase(name + "/back/so.db");
    ASSERT_FALSE(db.empty());
    ASSERT_FALSE(back.empty());
    const std::string deck = dir + "/so.fem";
    std::ofstream(deck) << deckText;
    const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
    ASSERT_EQ(rev.status, 0) << rev.out;
    reverseOut_ = rev.out;
    read_ = storedVectors(db);
    const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "so_so"});
    ASSERT_EQ(fwd.status, 0) << fwd.out;
    first_ = orientCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
    firstAll_ = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
    firstErrors_ = e2eSlurp(dir + "/Reader_JobT1.FEM.err");

    const std::string again = dir + "/back/so.fem";
    std::ofstream(again) << e2eSlurp(dir + "/Reader_JobT1.FEM");
    const RunResult rev2 = e2eRun({KRV7ZEP_EXE, "-d", back, "-i", again});
    ASSERT_EQ(rev2.status, 0) << rev2.out;
    readBack_ = storedVectors(back);
    const RunResult fwd2 = e2eRun({KRV7ZEP_EXE, "-d", back, "-j", "so_so"});
    ASSERT_EQ(fwd2.status, 0) << fwd2.out;
    second_ = orientCards(e2eSlurp(dir + "/back/Reader_JobT1.FEM"));
    secondAll_ = e2eCards(e2eSlurp(dir + "/back/Reader_JobT1.FEM"));
  }

  // The orientation vectors (word 20) that the database's property sets hold.
  std::vector<std::vector<float>> storedVectors(const std::string& db) {
    std::vector<std::vector<float>> out;
    EXPECT_EQ(open(db), 0);
    EXPECT_EQ(DbMemInitAllPropValues(), 0);
    while (const DbPhysPropValueRecord* v = DbMemNextPropValue())
      if (v->physPropId == 20) out.push_back({v->realValues[0], v->realValues[1], v->realValues[2]});
    EXPECT_EQ(DbCloseDatabase(), 0);
    return out;
  }

  // Both databases hold the one vector `want`, and the second file's cards are the first's.
  void expectWhole(const std::vector<double>& want) {
    for (const auto* got : {&read_, &readBack_}) {
      const char* where = got == &read_ ? "read from the deck" : "read back";
      ASSERT_EQ(got->size(), 1u) << where << ": one set with an orientation vector";
      for (size_t i = 0; i < 3; ++i) EXPECT_NEAR((*got)[0][i], want[i], 1e-6) << where << " " << i;
    }
    for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(readBack_[0][i], read_[0][i]) << i;
    ASSERT_EQ(second_.size(), first_.size());
    for (size_t k = 0; k < first_.size(); ++k) {
      EXPECT_EQ(second_[k].keyword, first_[k].keyword) << k;
      EXPECT_EQ(second_[k].values, first_[k].values) << k << " " << first_[k].keyword;
    }
  }

  std::vector<std::vector<float>> read_, readBack_;
  std::vector<E2ECard> first_, second_;
  std::vector<E2ECard> firstAll_, secondAll_;  // every card of the two files
  std::string reverseOut_, firstErrors_;

  // The set holds the first row of the material card's transformation, and the written material
  // card names the set's axes card: x that vector, y = n x x with n = (0, 0, 1) the normal of the
  // first solid's first face, z = x x y.
  void expectSolidAxes();
};

class E2EShellOrientation : public E2EOrientationTrip, public ::testing::WithParamInterface<OrientCase> {};

TEST_P(E2EShellOrientation, OrientationVectorAndItsCardsComeBackWhole) {
  const OrientCase& c = GetParam();
  roundTrip(std::string("e2e_shellorient_") + c.name, orientDeck(c));
  if (HasFatalFailure()) return;
  expectWhole({c.x, c.y, 0});

  // Every shell names one transformation, whose card holds the case's axes.
  std::vector<double> numbers;
  for (const E2ECard& card : first_)
    if (card.keyword == "GELREF1" && card.values.size() >= 12) numbers.push_back(card.values[11]);
  ASSERT_EQ(numbers.size(), 12u);
  for (double number : numbers) EXPECT_EQ(number, numbers[0]);
  ASSERT_NE(numbers[0], 0);
  orientExpectCard(first_, numbers[0], orientRows(c));

  // Every shell names the material card of the deck's material 3 (Young's modulus 2.1e11), the
  // plate's or the first ply's; the plies name their own, 3 at 0 degrees and 4 (7.0e10) at 45.
  for (const auto* file : {&firstAll_, &secondAll_}) {
    const char* which = file == &firstAll_ ? "first file" : "second file";
    EXPECT_EQ(e2eMaterialsWithoutCard(*file), std::vector<double>{}) << which;
    std::map<double, double> modulusOf;  // material number -> Young's modulus
    for (const E2ECard& card : *file)
      if (card.keyword == "MISOSEL" && card.values.size() >= 2) modulusOf[card.values[0]] = card.values[1];
    auto modulus = [&modulusOf](double number) {
      const auto found = modulusOf.find(number);
      return found == modulusOf.end() ? 0.0 : found->second;
    };
    std::vector<double> otherMaterial;  // elements whose material card is not material 3's
    for (const E2ECard& card : *file) {
      if (card.keyword == "GELREF1" && card.values.size() >= 2 && float(modulus(card.values[1])) != 2.1e11f) {
        otherMaterial.push_back(card.values[0]);
      }
    }
    EXPECT_EQ(otherMaterial, std::vector<double>{}) << which;
    std::vector<std::pair<double, double>> plies;  // angle, Young's modulus
    for (const E2ECard& card : *file)
      if (card.keyword == "GSLPLATE" && card.values.size() >= 8)
        plies.emplace_back(card.values[7], modulus(card.values[1]));
    if (c.stiffened) {
      ASSERT_EQ(plies.size(), 1u) << which;
    } else {
      ASSERT_EQ(plies.size(), 2u) << which;
      EXPECT_EQ(plies[1].first, 45) << which;
      EXPECT_FLOAT_EQ(plies[1].second, 7.0e10f) << which;
    }
    EXPECT_EQ(plies[0].first, 0) << which;
    EXPECT_FLOAT_EQ(plies[0].second, 2.1e11f) << which;
  }
}

// The solids' set takes the first row of the transformation that its material card names as its
// orientation vector. Written out, the material card names the set's axes card: x that vector,
// y = n x x with n = (0, 0, 1) the normal of the first solid's first face, z = x x y.
TEST_F(E2EOrientationTrip, SolidMaterialCardNamesTheSetsAxesAndTheyComeBackWhole) {
  roundTrip("e2e_solidorient", orientSolidDeck());
  if (HasFatalFailure()) return;
  expectSolidAxes();
}

// A set of one solid takes the vector as a set of several does.
TEST_F(E2EOrientationTrip, OneSolidTakesItsMaterialsAxesAndTheyComeBackWhole) {
  roundTrip("e2e_onesolidorient", orientSolidDeck(9, true, 1));
  if (HasFatalFailure()) return;
  expectSolidAxes();
}

void E2EOrientationTrip::expectSolidAxes() {
  expectWhole({2.0 / 3, 2.0 / 3, 1.0 / 3});

  std::vector<double> numbers;
  for (const E2ECard& card : first_)
    if (card.keyword == "MORSSOL" && card.values.size() == 30) numbers.push_back(card.values[29]);
  ASSERT_EQ(numbers.size(), 1u);
  ASSERT_NE(numbers[0], 0);
  const double r = std::sqrt(2.0);
  orientExpectCard(first_, numbers[0],
                   {{2.0 / 3, 2.0 / 3, 1.0 / 3}, {-1 / r, 1 / r, 0}, {-1 / (3 * r), -1 / (3 * r), 4 / (3 * r)}});
}

struct UndefinedFrameCase {
  const char* name;
  int frame;
  bool reported;  // the reverse run reports the frame as missing
};

void PrintTo(const UndefinedFrameCase& c, std::ostream* os) { *os << c.name << " (frame " << c.frame << ")"; }

class E2ESolidFrameWithoutCard : public E2EOrientationTrip, public ::testing::WithParamInterface<UndefinedFrameCase> {};

// The solids' material card names a transformation that no transformation card of the deck
// defines (or the global frame, 0): the set gets no orientation vector, so the material card
// names the default axes, x = (1, 0, 0), y = n x x = (0, 1, 0) with n = (0, 0, 1), z = (0, 0, 1),
// and no transformation card of zeros. Read back, that card gives the set its x axis and the
// second file's cards are the first's.
TEST_P(E2ESolidFrameWithoutCard, SetGetsNoOrientationVectorAndTheDefaultAxesComeBackWhole) {
  const UndefinedFrameCase& c = GetParam();
  roundTrip(std::string("e2e_solidnoframe_") + c.name, orientSolidDeck(c.frame, false));
  if (HasFatalFailure()) return;
  const std::string missing = "BNTRCOS Card missing for coordinate frame id " + std::to_string(c.frame) + ".";
  EXPECT_EQ(reverseOut_.find(missing) != std::string::npos, c.reported) << reverseOut_;
  EXPECT_TRUE(read_.empty()) << "read from the deck: no orientation vector, got " << read_.size();
  EXPECT_EQ(firstErrors_.find("aligned with normal"), std::string::npos) << firstErrors_;

  orientExpectDefaultAxesOnly(first_);
  if (HasFatalFailure()) return;

  ASSERT_EQ(readBack_.size(), 1u) << "read back: the written card's x axis";
  EXPECT_EQ(readBack_[0], (std::vector<float>{1, 0, 0}));
  ASSERT_EQ(second_.size(), first_.size());
  for (size_t k = 0; k < first_.size(); ++k) {
    EXPECT_EQ(second_[k].keyword, first_[k].keyword) << k;
    EXPECT_EQ(second_[k].values, first_[k].values) << k << " " << first_[k].keyword;
  }
}

// The solids' deck with transformation 0 (rows x = (2, 2, 1) / 3, ...), as another program may
// write it, and two four-node shells on the block's top face (elements 203 and 204) of the
// orthotropic membrane material 6 (a named set of thickness 0.01), whose own direction is (0, 1, 0).
std::string orientGlobalFrameDeck() {
  std::string s = orientSolidDeck(0, true);
  s.erase(s.rfind("IEND"));
  auto node = [](int i, int j) { return double(1 + i + 3 * j + 6); };
  s += "TEXT      6.00000000E+00  1.40000000E+01  1.00000000E+00  7.20000000E+01\n        MEMBRANE\n";
  for (int e = 0; e < 2; ++e)
    s += e2eCard("GELMNT1", {203.0 + e, 3.0 + e, 24, 0, node(e, 0), node(e + 1, 0), node(e + 1, 1), node(e, 1)});
  for (int e = 3; e <= 4; ++e) s += e2eCard("GELREF1", {double(e), 6, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0});
  s += e2eCard("GELTH", {14, 0.01, 5});
  s += e2eCard("MORSMEL", {6, 0, 1, 0, 2700, 7e10, 2e10, 5e10, 0, 0, 1.5e10, 0, 0, 0, 0, 0, 0});
  return s + e2eCard("IEND", {0, 0, 0, 0});
}

// A transformation card numbered 0 would redefine the global frame: the reverse run reports that it
// ignores it and inserts no frame. The solids' material card, which names frame 0, gives its set
// no orientation vector, and the membrane material keeps its own direction, so the set of the
// shells holds (0, 1, 0) and the written membrane card carries it. The solids' material card names
// the default axes, x = (1, 0, 0), y = n x x = (0, 1, 0) with n = (0, 0, 1), z = (0, 0, 1). Read
// back, the solids' set takes that x axis and the second file's cards are the first's.
TEST_F(E2EOrientationTrip, ATransformationNumberedZeroChangesNoMaterialsAxes) {
  roundTrip("e2e_globalframecard", orientGlobalFrameDeck());
  if (HasFatalFailure()) return;
  EXPECT_NE(reverseOut_.find("WARNING - BNTRCOS Card for coordinate frame id 0 ignored. Frame 0 is the global frame."),
            std::string::npos)
      << reverseOut_;
  EXPECT_EQ(reverseOut_.find("BNTRCOS Card missing"), std::string::npos) << reverseOut_;
  const std::string info = e2eSlurp(e2eTmp() + "/e2e_globalframecard/so.fem.mlg");
  EXPECT_NE(info.find("inserting 0 frames"), std::string::npos) << info;
  EXPECT_EQ(read_, (std::vector<std::vector<float>>{{0, 1, 0}})) << "read from the deck: the shells' set alone";
  std::vector<std::vector<float>> readBack = readBack_;
  std::sort(readBack.begin(), readBack.end());
  EXPECT_EQ(readBack, (std::vector<std::vector<float>>{{0, 1, 0}, {1, 0, 0}}))
      << "read back: the solids' default x axis";
  EXPECT_EQ(firstErrors_.find("aligned with normal"), std::string::npos) << firstErrors_;
  ASSERT_EQ(second_.size(), first_.size());
  for (size_t k = 0; k < first_.size(); ++k) {
    EXPECT_EQ(second_[k].keyword, first_[k].keyword) << k;
    EXPECT_EQ(second_[k].values, first_[k].values) << k << " " << first_[k].keyword;
  }

  orientExpectDefaultAxesOnly(first_);
  if (HasFatalFailure()) return;

  for (const auto* file : {&firstAll_, &secondAll_}) {
    const char* which = file == &firstAll_ ? "first file" : "second file";
    std::vector<std::vector<double>> membranes;
    for (const E2ECard& card : *file)
      if (card.keyword == "MORSMEL" && card.values.size() >= 4)
        membranes.push_back({card.values.begin() + 1, card.values.begin() + 4});
    EXPECT_EQ(membranes, (std::vector<std::vector<double>>{{0, 1, 0}})) << which;
  }
}

INSTANTIATE_TEST_SUITE_P(NamedByTheMaterial, E2ESolidFrameWithoutCard,
                         ::testing::Values(UndefinedFrameCase{"undefined", 9, true},
                                           UndefinedFrameCase{"global", 0, false}),
                         [](const ::testing::TestParamInfo<UndefinedFrameCase>& info) {
                           return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(InThePlane, E2EShellOrientation,
                         ::testing::Values(OrientCase{"global_y", 0.0, 1.0},
                                           OrientCase{"thirty_degrees", std::cos(std::numbers::pi / 6),
                                                      std::sin(std::numbers::pi / 6)},
                                           OrientCase{"layered_thirty_degrees", std::cos(std::numbers::pi / 6),
                                                      std::sin(std::numbers::pi / 6), false}),
                         [](const ::testing::TestParamInfo<OrientCase>& info) { return std::string(info.param.name); });

}  // namespace e2eorientationtrip
#endif
