// Decks as other programs write them, read into a new database and written back: quadratic solid
// faces with pressures that vary by face, pressures on both sides of shells, solids with local
// axes, element temperatures of one and of two sets in one load, shells of six and eight nodes of
// an isotropic material. Every deck is written in the number forms such programs use (nine
// decimals, lower-case and 'D' exponents, whole numbers without a point, fields filling all 16
// columns), with ids near 2^24, and some with CR LF line ends and sequence numbers in columns
// 73-80. The written cards are compared card by card and value by value with the deck's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

// How a deck is laid out: its line ends and whether columns 73-80 hold a sequence number.
struct UdLayout {
  bool crlf = false;
  bool sequence = false;
};

// A number in one of the forms deck writers use; the form goes round with every field written.
std::string udField(double v, int form) {
  char text[64];
  const bool whole = v == std::floor(v) && std::fabs(v) < 1e9;
  switch (form % 5) {
    case 0:  // nine decimals and a three-digit exponent, as "1.234567890E+001"
      std::snprintf(text, sizeof text, std::signbit(v) ? "%.8E" : "%.9E", v);
      break;
    case 1:  // lower-case exponent
      std::snprintf(text, sizeof text, "%.8e", v);
      break;
    case 2:  // Fortran's double-precision exponent
      std::snprintf(text, sizeof text, "%.8E", v);
      for (char* c = text; *c; ++c)
        if (*c == 'E') *c = 'D';
      break;
    case 3:  // whole numbers without a point, others with a fixed point
      if (whole)
        std::snprintf(text, sizeof text, "%.0f", v);
      else
        std::snprintf(text, sizeof text, "%.9g", v);
      break;
    default:  // all 16 columns filled
      std::snprintf(text, sizeof text, std::signbit(v) ? "%.9E" : "%.10E", v);
      break;
  }
  std::string t = text;
  // Three exponent digits for the first form.
  if (form % 5 == 0) {
    const size_t e = t.find_first_of("Ee");
    if (e != std::string::npos && t.size() - e - 2 < 3) t.insert(e + 2, 3 - (t.size() - e - 2), '0');
  }
  if (t.size() < 16) t.insert(0, 16 - t.size(), ' ');
  return t;
}

class UdDeck {
 public:
  explicit UdDeck(UdLayout layout) : layout_(layout) {}

  void card(const std::string& keyword, const std::vector<double>& values) {
    std::string line = keyword;
    line.resize(8, ' ');
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0 && i % 4 == 0) {
        end(line);
        line = std::string(8, ' ');
      }
      line += udField(values[i], form_++);
    }
    end(line);
  }
  const std::string& text() const { return text_; }

 private:
  void end(std::string line) {
    if (layout_.sequence) {
      line.resize(72, ' ');
      char seq[16];
      std::snprintf(seq, sizeof seq, "%08d", ++lines_);
      line += seq;
    }
    text_ += line + (layout_.crlf ? "\r\n" : "\n");
  }

  UdLayout layout_;
  std::string text_;
  int form_ = 0;
  int lines_ = 0;
};

// The cards of a deck or FEM file read field by field: the 8-column keyword, then four fields
// of 16 columns (columns 73 on are not read), continuation lines opening with 8 blanks; a 'D'
// exponent read as 'E', a blank field as 0.
struct UdCard {
  std::string keyword;
  std::vector<double> values;
};

std::vector<UdCard> udCards(const std::string& text) {
  std::vector<UdCard> cards;
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(at, eol - at);
    at = eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] != ' ') {
      cards.push_back({line.substr(0, line.find(' ')), {}});
    } else if (cards.empty()) {
      continue;
    }
    for (size_t from = 8; from < line.size() && from < 72; from += 16) {
      std::string field = line.substr(from, 16);
      if (field.find_first_not_of(' ') == std::string::npos) {
        cards.back().values.push_back(0.0);
        continue;
      }
      for (char& c : field)
        if (c == 'D' || c == 'd') c = 'E';
      char* stop = nullptr;
      const double v = std::strtod(field.c_str(), &stop);
      if (stop == field.c_str()) break;
      cards.back().values.push_back(v);
    }
  }
  return cards;
}

std::vector<UdCard> udOf(const std::vector<UdCard>& cards, const std::string& keyword) {
  std::vector<UdCard> out;
  for (const UdCard& c : cards)
    if (c.keyword == keyword) out.push_back(c);
  return out;
}

// Values equal within single precision, trailing zeros of either not compared.
bool udSame(std::vector<double> a, std::vector<double> b) {
  while (!a.empty() && a.back() == 0) a.pop_back();
  while (!b.empty() && b.back() == 0) b.pop_back();
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) > 2e-7 * std::max(1.0, std::fabs(b[i]))) return false;
  return true;
}

std::string udText(const std::string& keyword, const std::vector<double>& values) {
  return keyword + " " + ::testing::PrintToString(values);
}

// Each wanted card found once among the written cards of its keyword, and no written card of
// those keywords left over.
void udExpectSameCards(const std::vector<UdCard>& want, const std::vector<UdCard>& written,
                       const std::vector<std::string>& keywords) {
  std::vector<UdCard> got;
  for (const std::string& k : keywords)
    for (const UdCard& c : udOf(written, k)) got.push_back(c);
  std::vector<bool> used(got.size(), false);
  for (const UdCard& w : want) {
    bool found = false;
    for (size_t i = 0; i < got.size() && !found; ++i)
      if (!used[i] && got[i].keyword == w.keyword && udSame(got[i].values, w.values)) used[i] = found = true;
    EXPECT_TRUE(found) << "missing " << udText(w.keyword, w.values);
  }
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(used[i]) << "not in the deck " << udText(got[i].keyword, got[i].values);
}

// Ids near 2^24, where a single-precision field still holds every integer.
constexpr double kUdNodeBase = 16777000;
constexpr double kUdElementBase = 16777100;
constexpr double kUdExternalBase = 16777200;

struct UdRun {
  std::string dir;
  RunResult reverse, forward;
  std::vector<UdCard> deck, written;
  std::string err;
  // Deck node number -> written node number (by coordinates); deck element number -> written
  // element number (by external id).
  std::map<double, double> node, element;
};

UdRun udRun(const std::string& name, const std::string& deck) {
  UdRun r;
  r.dir = e2eTmp() + "/e2e_ud_" + name;
  std::filesystem::remove_all(r.dir);
  std::filesystem::create_directories(r.dir);
  const std::string db = e2eNewDatabase("e2e_ud_" + name + "/" + name + ".db");
  std::ofstream(r.dir + "/" + name + ".fem", std::ios::binary) << deck;
  r.reverse = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", name + ".fem"}, {}, r.dir);
  r.forward = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", name + "_" + name}, {}, r.dir);
  r.deck = udCards(deck);
  r.written = udCards(e2eSlurp(r.dir + "/Reader_JobT1.FEM"));
  r.err = e2eSlurp(r.dir + "/Reader_JobT1.FEM.err");
  // Coordinates as the single-precision values that both files give.
  const auto at = [](const UdCard& c) {
    return std::vector<float>{float(c.values[1]), float(c.values[2]), float(c.values[3])};
  };
  std::map<std::vector<float>, double> nodeAt;
  std::map<double, double> elementOf;
  for (const UdCard& c : r.written) {
    if (c.keyword == "GCOORD") nodeAt[at(c)] = c.values[0];
    if (c.keyword == "GELMNT1") elementOf[c.values[0]] = c.values[1];
  }
  for (const UdCard& c : r.deck) {
    if (c.keyword == "GCOORD" && nodeAt.count(at(c))) r.node[c.values[0]] = nodeAt.at(at(c));
    if (c.keyword == "GELMNT1" && elementOf.count(c.values[0])) r.element[c.values[1]] = elementOf.at(c.values[0]);
  }
  return r;
}

void udExpectClean(const UdRun& r) {
  ASSERT_EQ(r.reverse.status, 0) << r.reverse.out;
  ASSERT_EQ(r.forward.status, 0) << r.forward.out;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  EXPECT_EQ(r.forward.out.find("ERROR"), std::string::npos) << r.forward.out;
}

// The deck's element cards in the written numbering: GELMNT1 with its nodes, the element types
// as the deck gives them.
std::vector<UdCard> udElementCardsWritten(const UdRun& r) {
  std::vector<UdCard> want;
  for (UdCard c : udOf(r.deck, "GELMNT1")) {
    c.values[1] = r.element.at(c.values[1]);
    for (size_t k = 4; k < c.values.size(); ++k)
      if (c.values[k] != 0) c.values[k] = r.node.at(c.values[k]);
    want.push_back(c);
  }
  return want;
}

// The nodes of a deck: GCOORD cards numbered from the base near 2^24.
struct UdMesh {
  std::vector<std::vector<double>> points;
  double add(double x, double y, double z) {
    points.push_back({x, y, z});
    return kUdNodeBase + double(points.size());
  }
  void write(UdDeck& d) const {
    for (size_t i = 0; i < points.size(); ++i)
      d.card("GCOORD", {kUdNodeBase + double(i + 1), points[i][0], points[i][1], points[i][2]});
  }
};

// The 20 nodes of a hexahedron with its lower corner at x0, in the file's order: corner, edge
// middle, corner ... round the bottom, the four vertical middles, then round the top.
std::vector<double> udHex20(UdMesh& m, double x0) {
  const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  auto corner = [&](int i) { return m.add(x0 + c[i][0], c[i][1], c[i][2]); };
  auto middle = [&](int i, int j) {
    return m.add(x0 + (c[i][0] + c[j][0]) / 2, (c[i][1] + c[j][1]) / 2, (c[i][2] + c[j][2]) / 2);
  };
  std::vector<double> n;
  for (int k = 0; k < 4; ++k) {
    n.push_back(corner(k));
    n.push_back(middle(k, (k + 1) % 4));
  }
  for (int k = 0; k < 4; ++k) n.push_back(middle(k, k + 4));
  for (int k = 0; k < 4; ++k) {
    n.push_back(corner(4 + k));
    n.push_back(middle(4 + k, 4 + (k + 1) % 4));
  }
  return n;
}

std::vector<double> udHex8(UdMesh& m, double x0) {
  const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::vector<double> n;
  for (const auto& p : c) n.push_back(m.add(x0 + p[0], p[1], p[2]));
  return n;
}

// The 10 nodes of a tetrahedron in the file's order: corner, middle, corner, middle, corner,
// middle round the base, the three middles to the apex, then the apex.
std::vector<double> udTet10(UdMesh& m, double x0) {
  const double c[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  auto corner = [&](int i) { return m.add(x0 + c[i][0], c[i][1], c[i][2]); };
  auto middle = [&](int i, int j) {
    return m.add(x0 + (c[i][0] + c[j][0]) / 2, (c[i][1] + c[j][1]) / 2, (c[i][2] + c[j][2]) / 2);
  };
  std::vector<double> n;
  for (int k = 0; k < 3; ++k) {
    n.push_back(corner(k));
    n.push_back(middle(k, (k + 1) % 3));
  }
  for (int k = 0; k < 3; ++k) n.push_back(middle(k, 3));
  n.push_back(corner(3));
  return n;
}

// A row of four-node shells in the plane z = 0, each 1 x 1, sharing edges.
std::vector<std::vector<double>> udQuads(UdMesh& m, int count) {
  std::vector<double> low, high;
  for (int i = 0; i <= count; ++i) {
    low.push_back(m.add(i, 0, 0));
    high.push_back(m.add(i, 1, 0));
  }
  std::vector<std::vector<double>> quads;
  for (int i = 0; i < count; ++i) quads.push_back({low[i], low[i + 1], high[i + 1], high[i]});
  return quads;
}

void udElement(UdDeck& d, int e, double type, const std::vector<double>& nodes) {
  std::vector<double> v = {kUdExternalBase + e, kUdElementBase + e, type, 0};
  v.insert(v.end(), nodes.begin(), nodes.end());
  d.card("GELMNT1", v);
}

double udE(int e) { return kUdElementBase + e; }

// Material 3: modulus, Poisson's ratio and density, then damping and expansion on the second line.
const std::vector<double> kUdSteel = {3, 2.1e11, 0.3, 7850, 0.02, 1.2e-5};

// Pressures of one value per face on an eight-node hexahedron, a twenty-node hexahedron and a
// ten-node tetrahedron, different on each face: each face comes back as a card with the value at
// each of the face's nodes (4, 8 and 6) and the face's side code.
TEST(E2EUserDecks, FacePressuresOnLinearAndQuadraticSolidsComeBackAtTheFaceNodes) {
  UdDeck d({true, true});
  d.card("IDENT", {1, 1, 1});
  UdMesh m;
  const std::vector<double> hex8 = udHex8(m, 0), hex20 = udHex20(m, 2), tet10 = udTet10(m, 4);
  m.write(d);
  udElement(d, 1, 21, hex8);
  udElement(d, 2, 20, hex20);
  udElement(d, 3, 31, tet10);
  for (int e = 1; e <= 3; ++e) d.card("GELREF1", {udE(e), 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  d.card("MISOSEL", kUdSteel);
  // Element, side code, pressure.
  const double loads[][3] = {{1, 1, 1250.5},  {1, 100000, -730}, {2, 1, 4.5e3},     {2, 100, 1.234567890e4},
                             {2, 100000, 17}, {3, 1, 2.5e-3},    {3, 1000, -333.25}};
  for (const auto& l : loads) d.card("BEUSLO", {1, 1, 0, 0, udE(int(l[0])), 1, 0, l[1], l[2]});
  d.card("IEND", {0, 0, 0, 0});

  const UdRun r = udRun("solid_faces", d.text());
  udExpectClean(r);
  std::vector<UdCard> want;
  for (const auto& l : loads) {
    const int faceNodes = l[0] == 1 ? 4 : l[0] == 2 ? 8 : 6;
    std::vector<double> v = {1, 1, 0, 0, r.element.at(udE(int(l[0]))), double(faceNodes), 0, l[1]};
    v.insert(v.end(), size_t(faceNodes), l[2]);
    want.push_back({"BEUSLO", v});
  }
  udExpectSameCards(want, r.written, {"BEUSLO"});
  udExpectSameCards(udElementCardsWritten(r), r.written, {"GELMNT1"});
}

// Pressures on both sides of shells, on one side of others: every shell of the load comes back
// with a card for each side, the side the deck does not load with pressure 0.
TEST(E2EUserDecks, PressuresOnBothSidesOfShellsComeBackAsOneCardPerShellAndSide) {
  UdDeck d({false, true});
  d.card("IDENT", {1, 1, 1});
  UdMesh m;
  const auto quads = udQuads(m, 3);
  m.write(d);
  for (int e = 1; e <= 3; ++e) udElement(d, e, 24, quads[size_t(e - 1)]);
  for (int e = 1; e <= 3; ++e) d.card("GELREF1", {udE(e), 3, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0});
  d.card("GELTH", {12, 0.01, 5});
  d.card("MISOSEL", kUdSteel);
  // Shell 1 on both sides, shell 2 on side 1, shell 3 on side 2.
  d.card("BEUSLO", {1, 1, 0, 0, udE(1), 1, 0, 1, -2000});
  d.card("BEUSLO", {1, 1, 0, 0, udE(1), 1, 0, 2, 1500});
  d.card("BEUSLO", {1, 1, 0, 0, udE(2), 1, 0, 1, -2500.75});
  d.card("BEUSLO", {1, 1, 0, 0, udE(3), 1, 0, 2, 3.125e2});
  d.card("IEND", {0, 0, 0, 0});

  const UdRun r = udRun("both_sides", d.text());
  udExpectClean(r);
  // Side 1 is written as side 1, side 2 as side 3, each at the shell's four nodes.
  const double side1[3] = {-2000, -2500.75, 0}, side2[3] = {1500, 0, 3.125e2};
  std::vector<UdCard> want;
  for (int e = 1; e <= 3; ++e) {
    const double written = r.element.at(udE(e));
    want.push_back({"BEUSLO", {1, 1, 0, 0, written, 4, 0, 1, side1[e - 1], side1[e - 1], side1[e - 1], side1[e - 1]}});
    want.push_back({"BEUSLO", {1, 1, 0, 0, written, 4, 0, 3, side2[e - 1], side2[e - 1], side2[e - 1], side2[e - 1]}});
  }
  udExpectSameCards(want, r.written, {"BEUSLO"});
}

// Solids whose element reference names a transformation: the written reference names a
// transformation card that holds the deck's matrix; a solid of another material without one
// names none.
TEST(E2EUserDecks, SolidsWithLocalAxesComeBackWithTheirTransformation) {
  UdDeck d({true, false});
  d.card("IDENT", {1, 1, 1});
  UdMesh m;
  const std::vector<double> a = udHex8(m, 0), b = udHex8(m, 2), c = udHex8(m, 4);
  m.write(d);
  // Axes: x' = (0.6, 0.8, 0), y' = (-0.8, 0.6, 0), z' = z; the card holds the matrix column by column.
  const double rows[3][3] = {{0.6, 0.8, 0}, {-0.8, 0.6, 0}, {0, 0, 1}};
  d.card("BNTRCOS", {7, rows[0][0], rows[1][0], rows[2][0], rows[0][1], rows[1][1], rows[2][1], rows[0][2], rows[1][2],
                     rows[2][2], 0, 0});
  udElement(d, 1, 21, a);
  udElement(d, 2, 21, b);
  udElement(d, 3, 21, c);
  d.card("GELREF1", {udE(1), 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7});
  d.card("GELREF1", {udE(2), 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7});
  d.card("GELREF1", {udE(3), 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  d.card("MISOSEL", kUdSteel);
  d.card("MISOSEL", {4, 7.0e10, 0.33, 2700, 0, 2.3e-5});
  d.card("IEND", {0, 0, 0, 0});

  const UdRun r = udRun("solid_axes", d.text());
  udExpectClean(r);
  std::map<double, std::vector<double>> matrixOf;
  for (const UdCard& card : udOf(r.written, "BNTRCOS"))
    matrixOf[card.values[0]] = {card.values.begin() + 1, card.values.begin() + 10};
  std::map<double, double> transformationOf;
  for (const UdCard& card : udOf(r.written, "GELREF1")) transformationOf[card.values[0]] = card.values[11];
  const std::vector<double> deckMatrix = {0.6, -0.8, 0, 0.8, 0.6, 0, 0, 0, 1};
  for (int e = 1; e <= 2; ++e) {
    const double t = transformationOf.at(r.element.at(udE(e)));
    ASSERT_NE(t, 0) << "element " << e;
    ASSERT_TRUE(matrixOf.count(t)) << "no transformation card " << t;
    EXPECT_TRUE(udSame(matrixOf.at(t), deckMatrix)) << udText("BNTRCOS", matrixOf.at(t));
  }
  EXPECT_EQ(transformationOf.at(r.element.at(udE(3))), 0);
}

// Element temperatures of one load case on shells of one set and of two sets, the one-set
// cards both before and after the two-set card: each comes back with its own number of sets
// and its values, the two-set card's sets in the deck's order.
TEST(E2EUserDecks, ElementTemperaturesOfOneAndTwoSetsComeBackWithTheirOwnSets) {
  UdDeck d({true, true});
  d.card("IDENT", {1, 1, 1});
  UdMesh m;
  const auto quads = udQuads(m, 4);
  m.write(d);
  for (int e = 1; e <= 4; ++e) udElement(d, e, 24, quads[size_t(e - 1)]);
  for (int e = 1; e <= 4; ++e) d.card("GELREF1", {udE(e), 3, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0});
  d.card("GELTH", {12, 0.01, 5});
  d.card("MISOSEL", kUdSteel);
  const std::vector<std::vector<double>> cards = {
      {1, 1, 0, 0, udE(1), 4, 0, 10, 20, 30, 40},
      {1, 2, 0, 0, udE(2), 4, 0, 11, 12, 13, 14, 51, 52, 53, 54.5},
      {1, 1, 0, 0, udE(3), 4, 0, 15.25, 25, 35, 45},
      {1, 2, 0, 0, udE(4), 4, 0, -5, -6, -7, -8, 60, 70, 80, 90},
  };
  for (const auto& v : cards) d.card("BEISTE", v);
  d.card("IEND", {0, 0, 0, 0});

  const UdRun r = udRun("temperatures", d.text());
  udExpectClean(r);
  std::vector<UdCard> want;
  for (std::vector<double> v : cards) {
    v[4] = r.element.at(v[4]);
    v[3] = 2;  // the varying write form
    want.push_back({"BEISTE", v});
  }
  udExpectSameCards(want, r.written, {"BEISTE"});
}

// Shells of six and eight nodes whose material is isotropic keep element types 26 and 28, their
// nodes in the file's order, the material's values and the thickness.
TEST(E2EUserDecks, IsotropicShellsOfSixAndEightNodesKeepTheirElementTypes) {
  UdDeck d({false, false});
  d.card("IDENT", {1, 1, 1});
  UdMesh m;
  std::vector<double> tri6, quad8;
  for (const auto& p : std::vector<std::vector<double>>{{0, 0}, {2, 0}, {0, 2}, {1, 0}, {1, 1}, {0, 1}})
    tri6.push_back(m.add(p[0], p[1], 0));
  for (const auto& p : std::vector<std::vector<double>>{{3, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 2}, {4, 2}, {3, 2}, {3, 1}})
    quad8.push_back(m.add(p[0], p[1], 0));
  m.write(d);
  udElement(d, 1, 26, tri6);
  udElement(d, 2, 28, quad8);
  d.card("GELREF1", {udE(1), 3, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0});
  d.card("GELREF1", {udE(2), 3, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0});
  d.card("GELTH", {12, 0.0125, 5});
  d.card("MISOSEL", kUdSteel);
  d.card("IEND", {0, 0, 0, 0});

  const UdRun r = udRun("isotropic_shells", d.text());
  udExpectClean(r);
  udExpectSameCards(udElementCardsWritten(r), r.written, {"GELMNT1"});
  // The material's number is the writer's own; modulus, Poisson's ratio, density and
  // expansion come back (the damping is not kept).
  const std::vector<UdCard> materials = udOf(r.written, "MISOSEL");
  ASSERT_EQ(materials.size(), 1u);
  EXPECT_TRUE(udSame({materials[0].values.begin() + 1, materials[0].values.end()}, {2.1e11, 0.3, 7850, 0, 1.2e-5}))
      << udText("MISOSEL", materials[0].values);
  const std::vector<UdCard> thickness = udOf(r.written, "GELTH");
  ASSERT_EQ(thickness.size(), 1u);
  EXPECT_NEAR(thickness[0].values[1], 0.0125, 1e-9);
}

// Shells of one material with thicknesses that differ from shell to shell and from node to node
// come back with each shell's thickness at each of its nodes.
TEST(E2EUserDecks, ShellThicknessesThatVaryByShellAndNodeComeBackAtEachNode) {
  UdDeck d({true, false});
  d.card("IDENT", {1, 1, 1});
  UdMesh m;
  const std::vector<std::vector<double>> quads = udQuads(m, 3);
  m.write(d);
  for (int e = 0; e < 3; ++e) udElement(d, e + 1, 24, quads[size_t(e)]);
  d.card("GELREF1", {udE(1), 3, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0});
  d.card("GELREF1", {udE(2), 3, 0, 0, 0, 0, 0, 0, 13, 0, 0, 0});
  d.card("GELREF1", {udE(3), 3, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 14, 15, 16, 17});
  d.card("GELTH", {12, 0.0125, 5});
  d.card("GELTH", {13, 0.02, 5});
  d.card("GELTH", {14, 0.011, 5});
  d.card("GELTH", {15, 0.012, 5});
  d.card("GELTH", {16, 0.013, 5});
  d.card("GELTH", {17, 0.014, 5});
  d.card("MISOSEL", kUdSteel);
  d.card("IEND", {0, 0, 0, 0});

  const UdRun r = udRun("varying_thickness", d.text());
  udExpectClean(r);
  udExpectSameCards(udElementCardsWritten(r), r.written, {"GELMNT1"});
  // Each shell refers to thickness cards of its own, one per node in its node order.
  std::map<double, double> thickness;
  for (const UdCard& c : udOf(r.written, "GELTH")) thickness[c.values[0]] = c.values[1];
  const std::map<double, std::vector<double>> want{{udE(1), {0.0125, 0.0125, 0.0125, 0.0125}},
                                                   {udE(2), {0.02, 0.02, 0.02, 0.02}},
                                                   {udE(3), {0.011, 0.012, 0.013, 0.014}}};
  std::map<double, std::vector<double>> got;
  for (const UdCard& c : udOf(r.written, "GELREF1")) {
    ASSERT_GE(c.values.size(), 16u) << udText("GELREF1", c.values);
    EXPECT_EQ(c.values[8], -1) << udText("GELREF1", c.values);
    for (size_t k = 12; k < 16; ++k) {
      ASSERT_TRUE(thickness.count(c.values[k])) << "no GELTH " << c.values[k];
      got[c.values[0]].push_back(thickness.at(c.values[k]));
    }
  }
  for (const auto& [deckElement, values] : want) {
    const double written = r.element.at(deckElement);
    ASSERT_TRUE(got.count(written)) << deckElement;
    EXPECT_TRUE(udSame(got.at(written), values)) << deckElement << " " << ::testing::PrintToString(got.at(written));
  }
  EXPECT_EQ(thickness.size(), 12u);
}

// The nodes of every deck come back at their coordinates as the number forms give them.
TEST(E2EUserDecks, NodesNumberedNear2To24ComeBackAtTheirCoordinates) {
  UdDeck d({true, true});
  d.card("IDENT", {1, 1, 1});
  UdMesh m;
  const std::vector<double> hex = udHex20(m, 0.123456789);
  for (int k = 0; k < 5; ++k) m.add(-1.5e-3 * k, 12345.678 + k, -7.25e5 / (k + 1));
  m.write(d);
  udElement(d, 1, 20, hex);
  d.card("GELREF1", {udE(1), 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  d.card("MISOSEL", kUdSteel);
  d.card("IEND", {0, 0, 0, 0});

  const UdRun r = udRun("node_forms", d.text());
  udExpectClean(r);
  // Every node, those of no element too, at the coordinates the deck's texts give; the deck's
  // values are read by strtod here, independently of the reader.
  std::map<double, std::vector<double>> writtenAt;
  for (const UdCard& c : udOf(r.written, "GCOORD")) writtenAt[c.values[0]] = {c.values.begin() + 1, c.values.end()};
  const std::vector<UdCard> deckNodes = udOf(r.deck, "GCOORD");
  ASSERT_EQ(deckNodes.size(), m.points.size());
  ASSERT_EQ(writtenAt.size(), m.points.size());
  for (const UdCard& c : deckNodes) {
    ASSERT_TRUE(r.node.count(c.values[0])) << "node " << c.values[0] << " not written at its coordinates";
    const std::vector<double>& p = writtenAt.at(r.node.at(c.values[0]));
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(float(p[k]), float(c.values[k + 1])) << "node " << c.values[0] << " coordinate " << k;
      EXPECT_NEAR(c.values[k + 1], m.points[size_t(c.values[0] - kUdNodeBase - 1)][k],
                  1e-8 * std::max(1.0, std::fabs(c.values[k + 1])));
    }
  }
  udExpectSameCards(udElementCardsWritten(r), r.written, {"GELMNT1"});
}

}  // namespace
#endif
