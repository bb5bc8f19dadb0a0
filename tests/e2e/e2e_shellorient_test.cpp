// A stiffened shell plate in the XY plane whose material axes are not along the global X axis:
// read from a deck, written out, read back into a new database and written again, the property
// set keeps its orientation vector, and the second file's transformation and element reference
// cards equal the first's.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "db/fa/pp/propvalue.h"
#include "db/util/dbsession.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace e2eshellorient {

struct OrientCase {
  const char* name;
  double x, y;  // the orientation vector (x, y, 0)
};

void PrintTo(const OrientCase& c, std::ostream* os) { *os << c.name << " (" << c.x << ", " << c.y << ", 0)"; }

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
// seen from +z) of a shell with one plate and one stiffener (number 50), oriented by
// transformation 9 whose axes are those of the case.
std::string orientDeck(const OrientCase& c) {
  std::string s = e2eCard("IDENT", {1, 1, 1});
  for (int j = 0, n = 1; j < 4; ++j)
    for (int i = 0; i < 5; ++i, ++n) s += e2eCard("GCOORD", {double(n), double(i), double(j), 0});
  for (int j = 0, e = 1; j < 3; ++j)
    for (int i = 0; i < 4; ++i, ++e) {
      const double a = j * 5 + i + 1;
      s += e2eCard("GELMNT1", {100.0 + e, double(e), 24, 0, a, a + 1, a + 6, a + 5});
    }
  for (int e = 1; e <= 12; ++e) s += e2eCard("GELREF1", {double(e), 3, 0, 0, 0, 0, 0, 0, 50, 0, 0, 9});
  std::vector<double> bntrcos = {9};
  for (double m : orientColumns(orientRows(c))) bntrcos.push_back(m);
  bntrcos.insert(bntrcos.end(), {0, 0});
  s += e2eCard("BNTRCOS", bntrcos);
  s += e2eCard("GSLAYER", {50, 2, 1, 2});
  s += e2eCard("GSLPLATE", {1, 3, 1.2, 1, 0, 1, 12, 0});
  s += e2eCard("GSLSTIFF", {2, 4, 1.2, 1, 20, 1, 30, 7, 90});
  s += e2eCard("GELTH", {12, 0.01, 5});
  s += e2eCard("GSEPSPEC", {7, 0, 1, 0, 0.6});
  s += e2eCard("GECC", {20, 1, 0.05});
  s += e2eCard("GBARM", {30, 0.2, 0.02, 0.02, 1, 1});
  s += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0});
  s += e2eCard("MISOSEL", {4, 7.0e10, 0.33, 2700, 0, 0});
  return s + e2eCard("IEND", {0, 0, 0, 0});
}

// The BNTRCOS and GELREF1 cards of a written file, in file order.
std::vector<E2ECard> orientCards(const std::string& text) {
  std::vector<E2ECard> out;
  for (const E2ECard& c : e2eCards(text))
    if (c.keyword == "BNTRCOS" || c.keyword == "GELREF1") out.push_back(c);
  return out;
}

class E2EShellOrientation : public dbtest::SessionTest, public ::testing::WithParamInterface<OrientCase> {
 protected:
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
  void expectVector(const std::vector<std::vector<float>>& got, const OrientCase& c, const std::string& where) {
    ASSERT_EQ(got.size(), 1u) << where << ": one set with an orientation vector";
    EXPECT_NEAR(got[0][0], c.x, 1e-6) << where;
    EXPECT_NEAR(got[0][1], c.y, 1e-6) << where;
    EXPECT_NEAR(got[0][2], 0.0, 1e-6) << where;
  }
};

TEST_P(E2EShellOrientation, OrientationVectorAndItsCardsComeBackWhole) {
  const OrientCase& c = GetParam();
  const std::string name = std::string("e2e_shellorient_") + c.name;
  const std::string dir = e2eTmp() + "/" + name;
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "/back").c_str(), 0755);
  const std::string db = e2eNewDatabase(name + "/so.db");
  const std::string back = e2eNewDatabase(name + "/back/so.db");
  ASSERT_FALSE(db.empty());
  ASSERT_FALSE(back.empty());
  const std::string deck = dir + "/so.fem";
  std::ofstream(deck) << orientDeck(c);
  const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(rev.status, 0) << rev.out;
  expectVector(storedVectors(db), c, "read from the deck");

  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "so_so"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::string first = e2eSlurp(dir + "/Reader_JobT1.FEM");
  const std::vector<E2ECard> firstCards = orientCards(first);

  // Every shell names one transformation, whose card holds the case's axes.
  std::vector<double> numbers;
  for (const E2ECard& card : firstCards)
    if (card.keyword == "GELREF1" && card.values.size() >= 12) numbers.push_back(card.values[11]);
  ASSERT_EQ(numbers.size(), 12u);
  for (double number : numbers) EXPECT_EQ(number, numbers[0]);
  ASSERT_NE(numbers[0], 0);
  const std::vector<double> want = orientColumns(orientRows(c));
  int written = 0;
  for (const E2ECard& card : firstCards) {
    if (card.keyword != "BNTRCOS" || card.values.empty() || card.values[0] != numbers[0]) continue;
    ++written;
    ASSERT_EQ(card.values.size(), 12u);
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(card.values[i + 1], want[i], 1e-7) << "M, column by column, " << i;
  }
  EXPECT_EQ(written, 1);

  // Read back into a new database, the set keeps its vector; written again, the transformation
  // and element reference cards are the first file's, value by value.
  const std::string again = dir + "/back/so.fem";
  std::ofstream(again) << first;
  const RunResult rev2 = e2eRun({KRV7ZEP_EXE, "-d", back, "-i", again});
  ASSERT_EQ(rev2.status, 0) << rev2.out;
  expectVector(storedVectors(back), c, "read back");
  const RunResult fwd2 = e2eRun({KRV7ZEP_EXE, "-d", back, "-j", "so_so"});
  ASSERT_EQ(fwd2.status, 0) << fwd2.out;
  const std::vector<E2ECard> secondCards = orientCards(e2eSlurp(dir + "/back/Reader_JobT1.FEM"));
  ASSERT_EQ(secondCards.size(), firstCards.size());
  for (size_t k = 0; k < firstCards.size(); ++k) {
    EXPECT_EQ(secondCards[k].keyword, firstCards[k].keyword) << k;
    EXPECT_EQ(secondCards[k].values, firstCards[k].values) << k << " " << firstCards[k].keyword;
  }
}

INSTANTIATE_TEST_SUITE_P(InThePlane, E2EShellOrientation,
                         ::testing::Values(OrientCase{"global_y", 0.0, 1.0},
                                           OrientCase{"thirty_degrees", std::cos(M_PI / 6), std::sin(M_PI / 6)}),
                         [](const ::testing::TestParamInfo<OrientCase>& info) { return std::string(info.param.name); });

}  // namespace e2eshellorient
#endif
