// Decks whose elements carry axes or constraints of their own, read into a new database, written,
// and the written file read and written once more: solids whose material axes follow a
// cylindrical frame, one rotated solid among others of its material, a grounded spring in a
// rotated frame, and a constraint of type 51 whose dependent nodes each hang on one independent
// node. The written cards are checked value by value against values worked by hand from the deck,
// and the second file against the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

struct LaRun {
  std::string dir;
  RunResult reverse, forward;
  std::string written, err, rej;
};

// The deck read into a new database of its own directory and the job written back.
LaRun laRun(const std::string& name, const std::string& deck) {
  LaRun r;
  r.dir = e2eTmp() + "/e2e_la_" + name;
  std::filesystem::remove_all(r.dir);
  std::filesystem::create_directories(r.dir);
  const std::string db = e2eNewDatabase("e2e_la_" + name + "/" + name + ".db");
  std::ofstream(r.dir + "/" + name + ".fem", std::ios::binary) << deck;
  r.reverse = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", name + ".fem"}, {}, r.dir);
  r.forward = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", name + "_" + name}, {}, r.dir);
  r.written = e2eSlurp(r.dir + "/Reader_JobT1.FEM");
  r.err = e2eSlurp(r.dir + "/Reader_JobT1.FEM.err");
  r.rej = e2eSlurp(r.dir + "/" + name + ".fem.rej");
  return r;
}

void laExpectClean(const LaRun& r) {
  ASSERT_EQ(r.reverse.status, 0) << r.reverse.out;
  ASSERT_EQ(r.forward.status, 0) << r.forward.out;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
}

std::vector<E2ECard> laOf(const std::vector<E2ECard>& cards, const std::string& keyword) {
  std::vector<E2ECard> out;
  for (const E2ECard& c : cards)
    if (c.keyword == keyword) out.push_back(c);
  return out;
}

// The cards of a written file without its DATE card (date, host and user).
std::vector<E2ECard> laCardsWithoutDate(const std::string& text) {
  std::vector<E2ECard> cards = e2eCards(text);
  cards.erase(std::remove_if(cards.begin(), cards.end(), [](const E2ECard& c) { return c.keyword == "DATE"; }),
              cards.end());
  return cards;
}

// Every card of the second file equals the first file's card at its place.
void laExpectSameFile(const std::string& first, const std::string& second) {
  const std::vector<E2ECard> a = laCardsWithoutDate(first), b = laCardsWithoutDate(second);
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(b[k].keyword, a[k].keyword) << k;
    EXPECT_EQ(b[k].values, a[k].values) << k << " " << a[k].keyword;
  }
}

// Written element number of each deck element, by the external id that both files carry.
std::map<double, double> laWrittenElements(const std::vector<E2ECard>& deck, const std::vector<E2ECard>& written) {
  std::map<double, double> byExternal, out;
  for (const E2ECard& c : laOf(written, "GELMNT1")) byExternal[c.values[0]] = c.values[1];
  for (const E2ECard& c : laOf(deck, "GELMNT1"))
    if (byExternal.count(c.values[0])) out[c.values[1]] = byExternal.at(c.values[0]);
  return out;
}

// The nine matrix values of a transformation card, column by column, from the rows of the axes.
std::vector<double> laColumns(const double rows[3][3]) {
  std::vector<double> out;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) out.push_back(rows[i][j]);
  return out;
}

std::map<double, std::vector<double>> laTransformations(const std::vector<E2ECard>& cards) {
  std::map<double, std::vector<double>> out;
  for (const E2ECard& c : laOf(cards, "BNTRCOS")) {
    EXPECT_GE(c.values.size(), 10u);
    if (c.values.size() >= 10) out[c.values[0]] = {c.values.begin() + 1, c.values.begin() + 10};
  }
  return out;
}

void laExpectMatrix(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), 9u) << what;
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " term " << i;
}

std::string laTextCard(double type, double subtype, double records, double chars) {
  char line[96];
  std::snprintf(line, sizeof line, "TEXT    %16.8E%16.8E%16.8E%16.8E\n", type, subtype, records, chars);
  return line;
}

// Three eight-node solids of anisotropic material 5 round the z axis at 0, 90 and 180 degrees,
// each spanning radii 5 to 6, a width of 1 across and heights 0 to 1, so that its centroid lies
// at radius 5.5 on its angle. The material names transformation 9 (the global axes); a TEXT block
// of type 16 on element 1 gives the material a cylindrical frame about the z axis.
std::string laCylindricalSolidsDeck() {
  std::string s = e2eCard("IDENT", {1, 1, 1});
  std::vector<std::vector<double>> elements;
  int n = 0;
  const int angles[3] = {0, 90, 180};
  for (int angle : angles) {
    const double a = angle * std::numbers::pi / 180, c = std::round(std::cos(a)), sn = std::round(std::sin(a));
    std::vector<double> ids;
    const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (const auto& p : corners) {
      const double r = 5 + p[0], t = p[1] - 0.5;
      s += e2eCard("GCOORD", {double(++n), r * c - t * sn, r * sn + t * c, p[2]});
      ids.push_back(n);
    }
    elements.push_back(ids);
  }
  for (size_t e = 0; e < elements.size(); ++e) {
    std::vector<double> v = {201.0 + double(e), 1.0 + double(e), 21, 0};
    v.insert(v.end(), elements[e].begin(), elements[e].end());
    s += e2eCard("GELMNT1", v);
  }
  for (int e = 1; e <= 3; ++e) s += e2eCard("GELREF1", {double(e), 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  std::vector<double> morssol(30, 0.0);
  morssol[0] = 5;
  morssol[1] = 7850;
  for (size_t i = 0; i < 21; ++i) morssol[2 + i] = 1e9 * double(i + 1);
  morssol[29] = 9;
  s += e2eCard("MORSSOL", morssol);
  s += e2eCard("BNTRCOS", {9, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0});
  s += laTextCard(16, 5, 8, 72);
  s += "        Axis definition for material used by elem & property set:\n";
  s += "          1.00000000E+00  9.99000000E+02 SOLID\n";
  s += "        CYLINDRICAL\n";
  s += "        VECTOR            0.00000000E+00  0.00000000E+00  0.00000000E+00\n";
  s += "        ORIGIN            0.00000000E+00  0.00000000E+00  0.00000000E+00\n";
  s += "        R-AXIS            1.00000000E+00  0.00000000E+00  0.00000000E+00\n";
  s += "        T-AXIS            0.00000000E+00  1.00000000E+00  0.00000000E+00\n";
  s += "        Z-AXIS            0.00000000E+00  0.00000000E+00  1.00000000E+00\n";
  return s + e2eCard("IEND", {0, 0, 0, 0});
}

// Each solid gets a material orientation card naming a transformation of its own, whose axes are
// the cylindrical frame's at its centroid: radial (cos a, sin a, 0), tangential (-sin a, cos a,
// 0) and z. No transformation card is all zeros and the run reports no error.
TEST(E2ELocalAxesTrip, SolidsInACylindricalMaterialFrameGetTheirOwnAxesEach) {
  const std::string deck = laCylindricalSolidsDeck();
  const LaRun r = laRun("cylindrical_solids", deck);
  laExpectClean(r);
  EXPECT_EQ(r.err.find("aligned with normal"), std::string::npos) << r.err;
  const std::vector<E2ECard> written = e2eCards(r.written);
  const std::map<double, double> element = laWrittenElements(e2eCards(deck), written);
  const std::map<double, std::vector<double>> transformation = laTransformations(written);
  for (const auto& [number, matrix] : transformation)
    EXPECT_TRUE(std::any_of(matrix.begin(), matrix.end(), [](double v) { return v != 0; }))
        << "transformation " << number << " is all zeros";

  const std::vector<E2ECard> orientation = laOf(written, "MTRSOL");
  ASSERT_EQ(orientation.size(), 3u);
  std::map<double, double> frameOf;
  for (const E2ECard& c : orientation) frameOf[c.values[0]] = c.values[1];
  const double axes[3][3][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  for (int e = 1; e <= 3; ++e) {
    SCOPED_TRACE("element " + std::to_string(e));
    ASSERT_TRUE(frameOf.count(element.at(e)));
    const double frame = frameOf.at(element.at(e));
    ASSERT_TRUE(transformation.count(frame)) << "no transformation card " << frame;
    laExpectMatrix(transformation.at(frame), laColumns(axes[e - 1]), "element axes");
  }
  // The three frames are distinct, and the material's own card names a transformation that the
  // file holds.
  EXPECT_EQ(std::set<double>({frameOf.at(element.at(1)), frameOf.at(element.at(2)), frameOf.at(element.at(3))}).size(),
            3u);
  const std::vector<E2ECard> material = laOf(written, "MORSSOL");
  ASSERT_EQ(material.size(), 1u);
  ASSERT_EQ(material[0].values.size(), 30u);
  EXPECT_TRUE(transformation.count(material[0].values[29])) << material[0].values[29];
  EXPECT_NE(r.written.find("        CYLINDRICAL\n"), std::string::npos);
}

// The written file read again gives the same cards, but for the numbers of the transformations,
// which count on from the frames the database holds: the numbers are compared by the order in
// which the transformation cards appear.
TEST(E2ELocalAxesTrip, SolidsInACylindricalMaterialFrameComeBackFromTheWrittenFile) {
  const LaRun first = laRun("cylindrical_solids_1", laCylindricalSolidsDeck());
  laExpectClean(first);
  const LaRun second = laRun("cylindrical_solids_2", first.written);
  laExpectClean(second);
  const std::vector<E2ECard> a = laCardsWithoutDate(first.written), b = laCardsWithoutDate(second.written);
  ASSERT_EQ(a.size(), b.size());
  std::map<double, double> number;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].keyword == "BNTRCOS" && b[k].keyword == "BNTRCOS") number[b[k].values[0]] = a[k].values[0];
  const auto renumbered = [&number](double v) { return number.count(v) ? number.at(v) : v; };
  for (size_t k = 0; k < a.size(); ++k) {
    std::vector<double> v = b[k].values;
    if (b[k].keyword == "BNTRCOS" && !v.empty()) v[0] = renumbered(v[0]);
    if (b[k].keyword == "MTRSOL" && v.size() > 1) v[1] = renumbered(v[1]);
    if (b[k].keyword == "GELREF1" && v.size() > 11) v[11] = renumbered(v[11]);
    if (b[k].keyword == "MORSSOL" && v.size() > 29) v[29] = renumbered(v[29]);
    EXPECT_EQ(b[k].keyword, a[k].keyword) << k;
    EXPECT_EQ(v, a[k].values) << k << " " << a[k].keyword;
  }
}

// Six eight-node solids in a row (nodes on the grid x = 0..6, y and z = 0..1) of isotropic
// material 3; only the fourth names transformation 7, whose axes are x = (2, 2, 1) / 3,
// y = (-2, 1, 2) / 3 and z = (1, -2, 2) / 3.
std::string laOneRotatedSolidDeck() {
  std::string s = e2eCard("IDENT", {1, 1, 1});
  const auto node = [](int i, int j, int k) { return double(1 + i + 7 * j + 14 * k); };
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 7; ++i) s += e2eCard("GCOORD", {node(i, j, k), double(i), double(j), double(k)});
  for (int e = 0; e < 6; ++e)
    s += e2eCard("GELMNT1", {301.0 + e, 1.0 + e, 21, 0, node(e, 0, 0), node(e + 1, 0, 0), node(e + 1, 1, 0),
                             node(e, 1, 0), node(e, 0, 1), node(e + 1, 0, 1), node(e + 1, 1, 1), node(e, 1, 1)});
  const double t = 1.0 / 3.0;
  const double rows[3][3] = {{2 * t, 2 * t, t}, {-2 * t, t, 2 * t}, {t, -2 * t, 2 * t}};
  std::vector<double> bntrcos = {7};
  for (double m : laColumns(rows)) bntrcos.push_back(m);
  bntrcos.insert(bntrcos.end(), {0, 0});
  s += e2eCard("BNTRCOS", bntrcos);
  for (int e = 1; e <= 6; ++e) s += e2eCard("GELREF1", {double(e), 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, e == 4 ? 7.0 : 0.0});
  s += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
  return s + e2eCard("IEND", {0, 0, 0, 0});
}

// The rotated solid names a transformation holding the deck's axes; the five others name none.
// Read again, the written file gives the same file.
TEST(E2ELocalAxesTrip, OneRotatedSolidAmongSeveralOfItsMaterialKeepsItsOwnAxes) {
  const std::string deck = laOneRotatedSolidDeck();
  const LaRun r = laRun("one_rotated", deck);
  laExpectClean(r);
  const std::vector<E2ECard> written = e2eCards(r.written);
  const std::map<double, double> element = laWrittenElements(e2eCards(deck), written);
  std::map<double, double> transformationOf;
  for (const E2ECard& c : laOf(written, "GELREF1")) {
    ASSERT_EQ(c.values.size(), 12u);
    transformationOf[c.values[0]] = c.values[11];
  }
  ASSERT_EQ(transformationOf.size(), 6u);
  const std::map<double, std::vector<double>> transformation = laTransformations(written);
  const double t = 1.0 / 3.0;
  const double rows[3][3] = {{2 * t, 2 * t, t}, {-2 * t, t, 2 * t}, {t, -2 * t, 2 * t}};
  for (int e = 1; e <= 6; ++e) {
    SCOPED_TRACE("element " + std::to_string(e));
    const double number = transformationOf.at(element.at(e));
    if (e != 4) {
      EXPECT_EQ(number, 0);
      continue;
    }
    ASSERT_NE(number, 0);
    ASSERT_TRUE(transformation.count(number));
    laExpectMatrix(transformation.at(number), laColumns(rows), "rotated solid");
  }
  const LaRun again = laRun("one_rotated_again", r.written);
  laExpectClean(again);
  laExpectSameFile(r.written, again.written);
}

// The names that the TEXT cards of type 5 give the materials of a written file, in file order.
std::vector<std::string> laMaterialNames(const std::string& text) {
  std::vector<std::string> names;
  const std::string head = "TEXT     5.00000000e+000";
  for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
    const size_t line = text.find('\n', at) + 1;
    const size_t end = text.find('\n', line);
    std::string name = text.substr(line, end - line);
    name.erase(0, name.find_first_not_of(' '));
    names.push_back(name);
  }
  return names;
}

// Two eight-node solids side by side (nodes on the grid x = 0..2, y and z = 0..1) of one
// anisotropic material 5, whose transformation 9 is the global axes; the second solid names
// transformation 7 (axes as in the deck above), so the two fall into two solid sets that share
// the material.
std::string laSharedSolidMaterialDeck() {
  std::string s = e2eCard("IDENT", {1, 1, 1});
  const auto node = [](int i, int j, int k) { return double(1 + i + 3 * j + 6 * k); };
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) s += e2eCard("GCOORD", {node(i, j, k), double(i), double(j), double(k)});
  for (int e = 0; e < 2; ++e)
    s += e2eCard("GELMNT1", {301.0 + e, 1.0 + e, 21, 0, node(e, 0, 0), node(e + 1, 0, 0), node(e + 1, 1, 0),
                             node(e, 1, 0), node(e, 0, 1), node(e + 1, 0, 1), node(e + 1, 1, 1), node(e, 1, 1)});
  const double t = 1.0 / 3.0;
  const double rows[3][3] = {{2 * t, 2 * t, t}, {-2 * t, t, 2 * t}, {t, -2 * t, 2 * t}};
  std::vector<double> bntrcos = {7};
  for (double m : laColumns(rows)) bntrcos.push_back(m);
  bntrcos.insert(bntrcos.end(), {0, 0});
  s += e2eCard("BNTRCOS", bntrcos);
  s += e2eCard("GELREF1", {1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  s += e2eCard("GELREF1", {2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7});
  std::vector<double> morssol(30, 0.0);
  morssol[0] = 5;
  morssol[1] = 7850;
  for (size_t i = 0; i < 21; ++i) morssol[2 + i] = 1e9 * double(i + 1);
  morssol[29] = 9;
  s += e2eCard("MORSSOL", morssol);
  s += e2eCard("BNTRCOS", {9, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0});
  return s + e2eCard("IEND", {0, 0, 0, 0});
}

// The material shared by two solid sets is written once for each, under two numbers and two
// names, each card with the deck's density and 21 moduli and a transformation card of the global
// axes, each solid naming its own. Read again, the written file gives the same file, names and
// all.
TEST(E2ELocalAxesTrip, ASolidMaterialSharedByTwoSetsIsWrittenTwiceUnderTwoNames) {
  const std::string deck = laSharedSolidMaterialDeck();
  const LaRun r = laRun("shared_morssol", deck);
  laExpectClean(r);
  EXPECT_NE(r.err.find("Warning: MORSSOL material [       1] is referenced by two property sets, which may have "
                       "conflicting orientations. [       1 &        2]\nA duplicate material will be created.\n"),
            std::string::npos)
      << r.err;
  const std::vector<E2ECard> written = e2eCards(r.written);
  const std::map<double, double> element = laWrittenElements(e2eCards(deck), written);
  std::map<double, double> materialOf;
  for (const E2ECard& c : laOf(written, "GELREF1")) materialOf[c.values[0]] = c.values[1];
  const std::vector<E2ECard> materials = laOf(written, "MORSSOL");
  ASSERT_EQ(materials.size(), 2u);
  const std::map<double, std::vector<double>> transformation = laTransformations(written);
  std::set<double> numbers;
  for (const E2ECard& c : materials) {
    ASSERT_EQ(c.values.size(), 30u);
    numbers.insert(c.values[0]);
    EXPECT_EQ(c.values[1], 7850);
    for (size_t i = 0; i < 21; ++i) EXPECT_NEAR(c.values[2 + i], 1e9 * double(i + 1), 1e9 * double(i + 1) * 1e-7);
    ASSERT_TRUE(transformation.count(c.values[29])) << c.values[29];
    laExpectMatrix(transformation.at(c.values[29]), {1, 0, 0, 0, 1, 0, 0, 0, 1}, "material axes");
  }
  EXPECT_EQ(numbers, std::set<double>({materialOf.at(element.at(1)), materialOf.at(element.at(2))}));
  // The copy, numbered after the database's one material, carries that material's name and its
  // own number.
  const std::vector<std::string> names = laMaterialNames(r.written);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), std::set<std::string>({"morssol_5", "morssol_5_2"}));
  EXPECT_EQ(names.size(), 2u);

  const LaRun again = laRun("shared_morssol_again", r.written);
  laExpectClean(again);
  laExpectSameFile(r.written, again.written);
  EXPECT_EQ(laMaterialNames(again.written), names);
}

// A grounded spring whose element reference names a rotated frame (axes (0, 1, 0), (-1, 0, 0),
// (0, 0, 1)) beside a beam. The spring names a transformation card of its own holding the
// frame's axes, and the frame of its set has a card in the frame section as well. Read again, the
// spring's card becomes its set's frame: the second file holds as many transformation cards, all
// with the frame's axes, the spring naming one of them, and its other cards are the first's.
TEST(E2ELocalAxesTrip, AGroundedSpringInARotatedFrameKeepsItsAxesOnTheSecondTrip) {
  std::string d = e2eCard("IDENT", {1, 1, 1});
  d += e2eCard("GCOORD", {1, 0, 0, 0});
  d += e2eCard("GCOORD", {2, 1, 0, 0});
  d += e2eCard("GELMNT1", {101, 1, 15, 0, 1, 2});
  d += e2eCard("GELMNT1", {102, 2, 18, 0, 2});
  d += e2eCard("GELREF1", {1, 3, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0});
  d += e2eCard("GELREF1", {2, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4});
  d += e2eCard("GPIPE", {11, 0, 0.2, 0.01, 0, 0, 1, 1});
  d += e2eCard("GUNIVEC", {1, 0, 0, 1});
  d += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
  d += e2eCard("MGSPRNG", {8, 3, 1000, 0, 2000, 0, 0, 3000});
  d += e2eCard("BNTRCOS", {4, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0});
  d += e2eCard("IEND", {0, 0, 0, 0});
  const std::vector<double> axes = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  const LaRun first = laRun("spring_frame", d);
  laExpectClean(first);
  const LaRun second = laRun("spring_frame_again", first.written);
  laExpectClean(second);
  size_t cards = 0;
  for (const LaRun* r : {&first, &second}) {
    SCOPED_TRACE(r == &first ? "first file" : "second file");
    const std::vector<E2ECard> written = e2eCards(r->written);
    const std::map<double, double> element = laWrittenElements(e2eCards(d), written);
    double number = 0;
    for (const E2ECard& c : laOf(written, "GELREF1"))
      if (c.values[0] == element.at(2)) number = c.values[11];
    ASSERT_NE(number, 0);
    const std::map<double, std::vector<double>> transformation = laTransformations(written);
    ASSERT_TRUE(transformation.count(number));
    for (const auto& [n, matrix] : transformation) laExpectMatrix(matrix, axes, "card " + std::to_string(n));
    EXPECT_EQ(transformation.size(), 2u);
    if (cards == 0) cards = laOf(written, "BNTRCOS").size();
    EXPECT_EQ(laOf(written, "BNTRCOS").size(), cards);
  }
  std::vector<E2ECard> a = laCardsWithoutDate(first.written), b = laCardsWithoutDate(second.written);
  for (std::vector<E2ECard>* list : {&a, &b})
    list->erase(std::remove_if(list->begin(), list->end(),
                               [](const E2ECard& c) { return c.keyword == "BNTRCOS" || c.keyword == "GELREF1"; }),
                list->end());
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(b[k].keyword, a[k].keyword) << k;
    EXPECT_EQ(b[k].values, a[k].values) << k << " " << a[k].keyword;
  }
}

// Two grounded springs of one spring matrix, the first in the rotated frame 4, the second in the
// global frame: each names a transformation card holding its own axes.
TEST(E2ELocalAxesTrip, GroundedSpringsOfOneMatrixKeepTheirOwnFrames) {
  std::string d = e2eCard("IDENT", {1, 1, 1});
  d += e2eCard("GCOORD", {1, 0, 0, 0});
  d += e2eCard("GCOORD", {2, 1, 0, 0});
  d += e2eCard("GELMNT1", {102, 1, 18, 0, 1});
  d += e2eCard("GELMNT1", {103, 2, 18, 0, 2});
  d += e2eCard("GELREF1", {1, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4});
  d += e2eCard("GELREF1", {2, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  d += e2eCard("MGSPRNG", {8, 3, 1000, 0, 2000, 0, 0, 3000});
  d += e2eCard("BNTRCOS", {4, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0});
  d += e2eCard("IEND", {0, 0, 0, 0});
  const LaRun r = laRun("springs_two_frames", d);
  laExpectClean(r);
  const std::vector<E2ECard> written = e2eCards(r.written);
  const std::map<double, double> element = laWrittenElements(e2eCards(d), written);
  std::map<double, double> transformationOf;
  for (const E2ECard& c : laOf(written, "GELREF1")) transformationOf[c.values[0]] = c.values[11];
  const std::map<double, std::vector<double>> transformation = laTransformations(written);
  const std::vector<double> want[2] = {{0, -1, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
  for (int e = 1; e <= 2; ++e) {
    SCOPED_TRACE("spring " + std::to_string(e));
    const double number = transformationOf.at(element.at(e));
    ASSERT_TRUE(transformation.count(number)) << number;
    laExpectMatrix(transformation.at(number), want[e - 1], "spring axes");
  }
  // The spring matrix is written for each of them.
  for (const E2ECard& c : laOf(written, "MGSPRNG")) {
    ASSERT_GE(c.values.size(), 14u);
    EXPECT_EQ(c.values[2], 1000);
    EXPECT_EQ(c.values[4], 2000);
    EXPECT_EQ(c.values[13], 3000);
  }
}

// Node positions of the constraint deck: a plate of two shells (nodes 1 to 6) and node 7 above
// it, on which nodes 2, 3, 5, 6 and 4 depend.
const double kLaMpcNodes[7][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {0.5, 0.5, 1}};
const int kLaMpcDependents[5] = {2, 3, 5, 6, 4};

// A constraint of type 51 (id 7) declared by a TEXT block of type 12 with five node pairs, then
// one BLDEP card per dependent node with five dof lines: translations 1 to 3 on themselves and
// the rotation terms (1, 5) and (2, 4) with the arm's z component.
std::string laMpcDeck() {
  std::string s = e2eCard("IDENT", {1, 1, 1});
  for (int n = 0; n < 7; ++n)
    s += e2eCard("GCOORD", {n + 1.0, kLaMpcNodes[n][0], kLaMpcNodes[n][1], kLaMpcNodes[n][2]});
  s += e2eCard("GELMNT1", {1001, 1, 24, 0, 1, 2, 3, 4});
  s += e2eCard("GELMNT1", {1002, 2, 24, 0, 2, 5, 6, 3});
  s += e2eCard("GELREF1", {1, 3, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0});
  s += e2eCard("GELREF1", {2, 3, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0});
  s += e2eCard("GELTH", {12, 0.01, 5});
  s += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
  s += laTextCard(12, 7, 4, 68);
  // Type, pairs, dependent nodes, independent nodes; then the pairs' (sub-term, dependent term,
  // independent term) triples, two a line, the last completed with zeros.
  s += "                51         5         5         1         0         0\n";
  s += "                 0         0         0         0         1         0\n";
  s += "                 0         2         0         0         3         0\n";
  s += "                 0         4         0         0         0         0\n";
  for (int d : kLaMpcDependents) {
    const double rz = kLaMpcNodes[d - 1][2] - kLaMpcNodes[6][2];
    s += e2eCard("BLDEP", {double(d), 7, 3, 5, 1, 1, 1, 0, 1, 5, rz, 0, 2, 2, 1, 0, 2, 4, -rz, 0, 3, 3, 1, 0});
  }
  return s + e2eCard("IEND", {0, 0, 0, 0});
}

// Each dependent node gets one card naming node 7 whose fourth field is the number of dof lines
// that follow it: the seven couplings of its translations with the independent node's dofs 1 to
// 5, each with the coefficient of a rigid arm r = (dependent - independent): (1, 5) rz,
// (2, 4) -rz, (3, 4) ry, (3, 5) -rx, 1 on the diagonal. The written file read again keeps every
// line (none rejected) and is written as the same file.
TEST(E2ELocalAxesTrip, AType51ConstraintWithSeveralTermsReadsBackFromTheWrittenFile) {
  const std::string deck = laMpcDeck();
  const LaRun r = laRun("mpc51", deck);
  laExpectClean(r);
  const std::vector<E2ECard> written = e2eCards(r.written);
  // Written node numbers by position.
  std::map<double, int> deckNodeOf;
  for (const E2ECard& c : laOf(written, "GCOORD"))
    for (int n = 0; n < 7; ++n)
      if (c.values[1] == kLaMpcNodes[n][0] && c.values[2] == kLaMpcNodes[n][1] && c.values[3] == kLaMpcNodes[n][2])
        deckNodeOf[c.values[0]] = n + 1;
  ASSERT_EQ(deckNodeOf.size(), 7u);
  const std::vector<E2ECard> cards = laOf(written, "BLDEP");
  ASSERT_EQ(cards.size(), 5u);
  std::set<int> dependents;
  for (const E2ECard& c : cards) {
    ASSERT_GE(c.values.size(), 4u);
    const int d = deckNodeOf.at(c.values[0]);
    SCOPED_TRACE("dependent node " + std::to_string(d));
    dependents.insert(d);
    EXPECT_EQ(deckNodeOf.at(c.values[1]), 7);
    EXPECT_EQ(c.values[2], 3);
    ASSERT_EQ(c.values[3], 7);
    ASSERT_EQ(c.values.size(), 4u + 4u * 7u);
    const double rx = kLaMpcNodes[d - 1][0] - kLaMpcNodes[6][0], ry = kLaMpcNodes[d - 1][1] - kLaMpcNodes[6][1],
                 rz = kLaMpcNodes[d - 1][2] - kLaMpcNodes[6][2];
    const std::map<std::pair<int, int>, double> want = {{{1, 1}, 1}, {{1, 5}, rz}, {{2, 2}, 1},  {{2, 4}, -rz},
                                                        {{3, 3}, 1}, {{3, 4}, ry}, {{3, 5}, -rx}};
    std::map<std::pair<int, int>, double> got;
    for (size_t k = 4; k + 3 < c.values.size(); k += 4) {
      got[{int(c.values[k]), int(c.values[k + 1])}] = c.values[k + 2];
      EXPECT_EQ(c.values[k + 3], 0);
    }
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [dofs, coefficient] : want) {
      ASSERT_TRUE(got.count(dofs)) << dofs.first << "," << dofs.second;
      EXPECT_NEAR(got.at(dofs), coefficient, 1e-6) << dofs.first << "," << dofs.second;
    }
  }
  EXPECT_EQ(dependents, std::set<int>({2, 3, 4, 5, 6}));

  const LaRun again = laRun("mpc51_again", r.written);
  laExpectClean(again);
  EXPECT_NE(again.reverse.out.find("inserting        1 MPCs"), std::string::npos) << again.reverse.out;
  // The rejected-line file holds its heading line alone.
  EXPECT_EQ(std::count(again.rej.begin(), again.rej.end(), '\n'), 1) << again.rej;
  laExpectSameFile(r.written, again.written);
}

}  // namespace
#endif
