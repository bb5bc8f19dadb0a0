// A stiffened shell plate whose material axes card would take the number of a coordinate frame
// and of a grounded spring's transformation: written out, every transformation card has a number
// of its own, each reference names the card with its own axes, and the file reads back and is
// written again with the same axes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

// The plate's first element (external id 101) and the number of frames in the written model (the
// two node frames and the spring's cylindrical frame) put the shell axes' number at
// 101 + 101 + 3 = 205, the id the reverse run gives the spring's cylindrical frame (one above the
// largest frame, 204). The spring's own number 13 is a node frame's, so its card moves up.
constexpr int kShaxLargestNodeFrame = 204;

std::string shaxCylinder() {
  return "TEXT      1.60000000E+01  0.00000000E+00  8.00000000E+00  7.20000000E+01\n"
         "        UNUSED          \n"
         "          1.30000000E+01  0.00000000E+00SPRINGFRAME     \n"
         "        CYLINDRICAL     \n"
         "        REFVEC            0.00000000E+00  1.00000000E+00  0.00000000E+00\n"
         "        ORIGIN            0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
         "        AXIS1             0.00000000E+00  1.00000000E+00  0.00000000E+00\n"
         "        AXIS2            -1.00000000E+00  0.00000000E+00  0.00000000E+00\n"
         "        AXIS3             0.00000000E+00  0.00000000E+00  1.00000000E+00\n";
}

// 4 x 3 four-node shells in the plane x = 0 (nodes 1 to 20, elements 101 to 112, normal +x) of a
// shell with one plate and one stiffener (number 50), oriented by transformation 9, whose first
// column is the reference vector (0, 0, 1); a grounded spring (element 113) at node 21
// (3, 4, 1) in a cylindrical frame about the z axis; nodes 1 and 2 in frames 13 and 204, with a
// support on node 1.
std::string shaxDeck() {
  std::string s = e2eCard("IDENT", {1, 1, 1});
  for (int j = 0, n = 1; j < 4; ++j)
    for (int i = 0; i < 5; ++i, ++n) s += e2eCard("GCOORD", {double(n), 0, double(i), double(j)});
  s += e2eCard("GCOORD", {21, 3, 4, 1});
  for (int j = 0, e = 1; j < 3; ++j)
    for (int i = 0; i < 4; ++i, ++e) {
      const double a = j * 5 + i + 1;
      s += e2eCard("GELMNT1", {100.0 + e, double(e), 24, 0, a, a + 1, a + 6, a + 5});
    }
  s += e2eCard("GELMNT1", {113, 13, 18, 0, 21});
  for (int e = 1; e <= 12; ++e) s += e2eCard("GELREF1", {double(e), 3, 0, 0, 0, 0, 0, 0, 50, 0, 0, 9});
  s += e2eCard("GELREF1", {13, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  s += e2eCard("BNTRCOS", {9, 0, 0, 1, 0, -1, 0, 1, 0, 0, 0, 0});
  s += e2eCard("BNTRCOS", {13, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0});
  s += e2eCard("BNTRCOS", {kShaxLargestNodeFrame, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0});
  s += e2eCard("BNDOF", {1, 13, 13, 0});
  s += e2eCard("BNDOF", {2, kShaxLargestNodeFrame, kShaxLargestNodeFrame, 0});
  s += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
  s += e2eCard("MGSPRNG", {8, 1, 1000});
  return s + e2eStiffenedShellCards(30) + shaxCylinder() + e2eCard("IEND", {0, 0, 0, 0});
}

// The matrix (column by column) of the transformation card that each element and each node frame
// names, keyed by the element's external id or by "node x,y,z"; every card number is checked to be
// written once.
std::map<std::string, std::vector<double>> shaxAxes(const std::string& text) {
  const std::vector<E2ECard> cards = e2eCards(text);
  std::map<int, std::vector<double>> matrixOf;
  std::map<int, std::string> elementOf, nodeAt;
  for (const E2ECard& c : cards) {
    const std::vector<double>& v = c.values;
    if (c.keyword == "BNTRCOS" && v.size() == 12) {
      const int number = static_cast<int>(v[0]);
      EXPECT_EQ(matrixOf.count(number), 0u) << "transformation " << number << " written twice";
      matrixOf[number] = std::vector<double>(v.begin() + 1, v.begin() + 10);
    }
    if (c.keyword == "GELMNT1" && v.size() > 2)
      elementOf[static_cast<int>(v[1])] = std::to_string(static_cast<int>(v[0]));
    if (c.keyword == "GCOORD" && v.size() == 4) {
      char key[64];
      std::snprintf(key, sizeof key, "node %g,%g,%g", v[1], v[2], v[3]);
      nodeAt[static_cast<int>(v[0])] = key;
    }
  }
  std::map<std::string, std::vector<double>> axes;
  auto named = [&](const std::string& who, double number) {
    EXPECT_NE(number, 0) << who << " names no transformation";
    EXPECT_EQ(matrixOf.count(static_cast<int>(number)), 1u) << who << " names " << number << ", which no card holds";
    axes[who] = matrixOf[static_cast<int>(number)];
  };
  for (const E2ECard& c : cards) {
    const std::vector<double>& v = c.values;
    if (c.keyword == "GELREF1" && v.size() >= 12) named(elementOf[static_cast<int>(v[0])], v[11]);
    if (c.keyword == "BNDOF" && v.size() >= 2) named(nodeAt[static_cast<int>(v[0])], v[1]);
  }
  return axes;
}

void shaxExpectAxes(const std::map<std::string, std::vector<double>>& got, const std::string& where) {
  // Shells: x = (0, 0, 1) from the reference vector, y = n x x = (1, 0, 0) x (0, 0, 1) =
  // (0, -1, 0), z = x x y = (1, 0, 0): rows (0 0 1), (0 -1 0), (1 0 0). The spring at (3, 4, 1)
  // about the z axis: radial (0.6, 0.8, 0), tangential (-0.8, 0.6, 0), axial (0, 0, 1). The node
  // frames as the deck gives them.
  std::map<std::string, std::vector<double>> want = {
      {"113", {0.6, -0.8, 0, 0.8, 0.6, 0, 0, 0, 1}},
      {"node 0,0,0", {0, 0, 1, 1, 0, 0, 0, 1, 0}},
      {"node 0,1,0", {0, 1, 0, 0, 0, 1, 1, 0, 0}},
  };
  for (int e = 101; e <= 112; ++e) want[std::to_string(e)] = {0, 0, 1, 0, -1, 0, 1, 0, 0};
  ASSERT_EQ(got.size(), want.size()) << where;
  for (const auto& [who, matrix] : want) {
    ASSERT_EQ(got.count(who), 1u) << where << ": " << who;
    ASSERT_EQ(got.at(who).size(), 9u) << where << ": " << who;
    for (size_t i = 0; i < 9; ++i)
      EXPECT_NEAR(got.at(who)[i], matrix[i], 1e-6) << where << ": " << who << " [" << i << "]";
  }
}

TEST(E2EShellAxes, ANumberThatFramesAndSpringsHoldIsNotGivenToTheShellAxes) {
  const std::string dir = e2eTmp() + "/e2e_shellaxes";
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "/back").c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_shellaxes/sa.db");
  const std::string back = e2eNewDatabase("e2e_shellaxes/back/sa.db");
  ASSERT_FALSE(db.empty());
  ASSERT_FALSE(back.empty());
  const std::string deck = dir + "/sa.fem";
  std::ofstream(deck) << shaxDeck();
  const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(rev.status, 0) << rev.out;
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "sa_sa"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::string first = e2eSlurp(dir + "/Reader_JobT1.FEM");
  shaxExpectAxes(shaxAxes(first), "written");

  // The shells name one card, written once, with the stiffened shell's cards.
  std::vector<double> shellNumbers;
  for (const E2ECard& c : e2eCards(first))
    if (c.keyword == "GELREF1" && c.values.size() >= 12 && c.values[0] <= 12) shellNumbers.push_back(c.values[11]);
  ASSERT_EQ(shellNumbers.size(), 12u);
  for (double number : shellNumbers) EXPECT_EQ(number, shellNumbers[0]);

  // Read back into a new database: no transformation is refused as a duplicate; written again,
  // every element and node frame has the same axes.
  const std::string again = dir + "/back/sa.fem";
  std::ofstream(again) << first;
  const RunResult rev2 = e2eRun({KRV7ZEP_EXE, "-d", back, "-i", again});
  ASSERT_EQ(rev2.status, 0) << rev2.out;
  const std::string log = rev2.out + e2eSlurp(again + ".err") + e2eSlurp(again + ".mlg");
  EXPECT_EQ(log.find("Duplicate entity id"), std::string::npos) << log;
  const RunResult fwd2 = e2eRun({KRV7ZEP_EXE, "-d", back, "-j", "sa_sa"});
  ASSERT_EQ(fwd2.status, 0) << fwd2.out;
  shaxExpectAxes(shaxAxes(e2eSlurp(dir + "/back/Reader_JobT1.FEM")), "read back and written again");
}

}  // namespace
#endif
