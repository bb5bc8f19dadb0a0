// Decks of loads and supports read into a new database and written back by
// the forward run: every load and support card of the deck comes back with
// its values, in the file's own numbering and with the rewrites the writer
// documents, listed per deck.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"
#include "trans/krv7zep/cards/cardtable.h"

#ifdef KDBINIT_EXE
namespace {

// The nodes and 4 x 3 four-node shells of the plate (nodes 1 to 20, row by row; elements 1 to 12,
// external ids 101 to 112), every shell of material 3 and the shell geometry number.
std::string rtPlateMesh(double geono) { return e2ePlateMesh(geono, 0); }

// A plate of 4 x 3 four-node shells (nodes 1 to 20, row by row; elements 1 to 12, external
// ids 101 to 112) of one material and thickness.
std::string rtPlate() {
  std::string s = rtPlateMesh(12);
  s += e2eCard("GELTH", {12, 0.01, 5});
  s += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
  return s;
}

// A frame of four beams over five nodes; with pins, beams 1 and 2 refer to fixations 1 and 2.
std::string rtFrame(bool pinned) {
  std::string s = e2eCard("IDENT", {1, 1, 1});
  const double points[5][3] = {{0, 0, 0}, {0, 0, 3}, {4, 0, 3}, {8, 0, 3}, {8, 0, 0}};
  for (int n = 0; n < 5; ++n) s += e2eCard("GCOORD", {n + 1.0, points[n][0], points[n][1], points[n][2]});
  for (int e = 1; e <= 4; ++e) s += e2eCard("GELMNT1", {200.0 + e, double(e), 15, 0, double(e), e + 1.0});
  for (int e = 1; e <= 4; ++e)
    s += e2eCard("GELREF1", {double(e), 3, 0, 0, 0, 0, 0, 0, 11, pinned && e < 3 ? double(e) : 0, 0, 7});
  s += e2eCard("GIORH", {11, 300, 10, 150, 20, 150, 20, 1, 1});
  s += e2eCard("GUNIVEC", {7, 0, 1, 0});
  s += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
  return s;
}

// Two eight-node bricks side by side (nodes 1 to 12, elements 1 and 2, external ids 301 and
// 302) of one material.
std::string rtBricks() {
  std::string s = e2eCard("IDENT", {1, 1, 1});
  for (int k = 0, n = 1; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i, ++n) s += e2eCard("GCOORD", {double(n), double(i), double(j), double(k)});
  const auto at = [](int i, int j, int k) { return double(k * 6 + j * 3 + i + 1); };
  for (int e = 1; e <= 2; ++e) {
    const int i = e - 1;
    s += e2eCard("GELMNT1", {300.0 + e, double(e), 21, 0, at(i, 0, 0), at(i + 1, 0, 0), at(i + 1, 1, 0), at(i, 1, 0),
                             at(i, 0, 1), at(i + 1, 0, 1), at(i + 1, 1, 1), at(i, 1, 1)});
  }
  for (int e = 1; e <= 2; ++e) s += e2eCard("GELREF1", {double(e), 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  s += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
  return s;
}

const std::string kEnd = e2eCard("IEND", {0, 0, 0, 0});

// How the cards of one keyword compare: where the node or element number stands (-1: none)
// and what the writer does to the card.
enum class RtRef { None, Node, Element };
struct RtKind {
  RtRef ref;
  size_t at;
};
const std::map<std::string, RtKind> kRtKinds = {
    {"BNLOAD", {RtRef::Node, 4}},    {"BNDISPL", {RtRef::Node, 4}},   {"BNACCLO", {RtRef::Node, 4}},
    {"BNBCD", {RtRef::Node, 0}},     {"BEUSLO", {RtRef::Element, 4}}, {"BELOAD1", {RtRef::Element, 4}},
    {"BEISTE", {RtRef::Element, 4}}, {"BELFIX", {RtRef::None, 0}},    {"BRIGAC", {RtRef::None, 0}},
    {"BRIGVE", {RtRef::None, 0}},    {"BGRAV", {RtRef::None, 0}},     {"BEUVLO", {RtRef::Element, 4}},
    {"BELLO2", {RtRef::Element, 4}}};

// The cards of the model (sections, matrices, materials, frames, sets, constraints) compared
// card by card when the deck holds their keyword: whether the card's own number (its first
// value) is the writer's own, and where node numbers stand. The written cards' lines are
// filled up with zeros: trailing zeros are not compared.
struct RtModelKind {
  bool ownNumber;
  std::vector<size_t> nodes;
};
const std::map<std::string, RtModelKind> kRtModelKinds = {
    {"GIORHR", {true, {}}},  {"GUSYI", {true, {}}},     {"GCHAN", {true, {}}},     {"GCHANR", {true, {}}},
    {"GBOX", {true, {}}},    {"GPIPE", {true, {}}},     {"GLSEC", {true, {}}},     {"GLSECR", {true, {}}},
    {"GBEAMG", {true, {}}},  {"GECCEN", {true, {}}},    {"MGMASS", {true, {}}},    {"MGSPRNG", {true, {}}},
    {"MGDAMP", {true, {}}},  {"MISOPL", {true, {}}},    {"MORSSOL", {true, {}}},   {"MORSSEL", {true, {}}},
    {"MORSMEL", {true, {}}}, {"BNTRCOS", {false, {}}},  {"BNDOF", {false, {0}}},   {"BLDEP", {false, {0, 1}}},
    {"GNODE", {false, {1}}}, {"TDSETNAM", {false, {}}}, {"GSETMEMB", {false, {}}}, {"DATE", {false, {}}},
    {"TDLOAD", {false, {}}}, {"BNMASS", {false, {0}}},  {"MTRMEL", {false, {}}},   {"MTRSEL", {false, {}}},
    {"MTRSOL", {false, {}}}};

using RtCards = std::vector<E2ECard>;
// A documented rewrite: turns the deck's load cards into the cards the file holds.
using RtRewrite = std::function<void(RtCards&)>;

// A nodal vector of three values is written with six, the rotations 0.
void rtSixValues(RtCards& cards) {
  for (E2ECard& c : cards)
    if ((c.keyword == "BNLOAD" || c.keyword == "BNDISPL" || c.keyword == "BNACCLO") && c.values[5] == 3) {
      c.values[5] = 6;
      c.values.resize(12, 0.0);
    }
}

// A pressure of one value, on a shell or on the face of a solid, is written at each of the
// face's four nodes; the shell's side 2 is written as side 3.
void rtShellPressureAtNodes(RtCards& cards) {
  for (E2ECard& c : cards) {
    if (c.keyword != "BEUSLO" || c.values[1] != 1 || c.values[5] != 1) continue;
    const double p = c.values[8];
    if (c.values[7] == 2) c.values[7] = 3;
    c.values[5] = 4;
    c.values.resize(8);
    c.values.insert(c.values.end(), 4, p);
  }
}

// A shell pressure load of one load case that loads some shells on side 1 and others on side 2
// (written 1 and 3) is one load of both sides: each of its shells is written with a card for each
// side, pressure 0 on the side the deck does not load. Runs after rtShellPressureAtNodes.
void rtShellPressureOtherSideZero(RtCards& cards) {
  std::map<double, std::set<double>> sidesOf;  // load case -> shell sides loaded
  for (const E2ECard& c : cards)
    if (c.keyword == "BEUSLO" && c.values[1] == 1 && (c.values[7] == 1 || c.values[7] == 3))
      sidesOf[c.values[0]].insert(c.values[7]);
  std::set<std::vector<double>> loaded;  // load case, element, side
  for (const E2ECard& c : cards)
    if (c.keyword == "BEUSLO" && c.values[1] == 1) loaded.insert({c.values[0], c.values[4], c.values[7]});
  RtCards added;
  for (const E2ECard& c : cards) {
    if (c.keyword != "BEUSLO" || c.values[1] != 1 || sidesOf[c.values[0]].size() != 2) continue;
    if (c.values[7] != 1 && c.values[7] != 3) continue;
    const double other = c.values[7] == 1 ? 3 : 1;
    if (!loaded.insert({c.values[0], c.values[4], other}).second) continue;
    E2ECard zero = c;
    zero.values[7] = other;
    std::fill(zero.values.begin() + 8, zero.values.end(), 0.0);
    added.push_back(zero);
  }
  cards.insert(cards.end(), added.begin(), added.end());
}

// A node of solids alone has three degrees of freedom: its support is written with three
// codes (the deck's free rotations dropped).
void rtSolidNodeSupports(RtCards& cards) {
  for (E2ECard& c : cards)
    if (c.keyword == "BNBCD") c.values[1] = 3;
}

// An element temperature card is written with its write form in the fourth field of its first
// line: 1 when every temperature equals the first (the card then holds that one), 2 otherwise,
// its last line filled up with zeros.
void rtTemperatureWriteForm(RtCards& cards) {
  for (E2ECard& c : cards) {
    if (c.keyword != "BEISTE") continue;
    bool uniform = true;
    for (size_t k = 8; k < c.values.size(); ++k) uniform = uniform && c.values[k] == c.values[7];
    c.values[3] = uniform ? 1 : 2;
    c.values.resize(uniform ? 8 : (c.values.size() + 3) / 4 * 4, 0.0);
  }
}

// A prescribed displacement is written with the support of its node: code 2 where the
// displacement is not 0, 1 where it is 0, and 0 for the free rotations.
void rtDisplacementSupports(RtCards& cards) {
  RtCards added;
  for (const E2ECard& c : cards) {
    if (c.keyword != "BNDISPL") continue;
    std::vector<double> codes = {c.values[4], 6};
    for (size_t k = 0; k < 6; ++k) {
      const double v = 6 + k < c.values.size() ? c.values[6 + k] : 0.0;
      codes.push_back(k < size_t(c.values[5]) ? (v != 0 ? 2 : 1) : 0);
    }
    added.push_back({"BNBCD", codes});
  }
  cards.insert(cards.end(), added.begin(), added.end());
}

// A fixation is written under the number twice its LBC's id, with option 1; the number is
// compared through the beams that refer to it.
void rtFixationNumbers(RtCards& cards) {
  for (E2ECard& c : cards)
    if (c.keyword == "BELFIX") {
      c.values[0] = 0;
      c.values[1] = 1;
    }
}

// The second BRIGAC card of a load case that sets accelerations the first one set already is
// dropped with a warning.
void rtSecondRigidBodyCardDropped(RtCards& cards) {
  std::set<double> cases;
  RtCards kept;
  for (const E2ECard& c : cards)
    if (c.keyword != "BRIGAC" || cases.insert(c.values[0]).second) kept.push_back(c);
  cards = kept;
}

// A line load on a two-node beam is written as a distributed beam load (BELOAD1) with the
// same vector at both ends: the fields of the line's nodes become the BELOAD1 header.
void rtBeamLineLoadAsBeamLoad(RtCards& cards) {
  for (E2ECard& c : cards)
    if (c.keyword == "BELLO2") {
      c.keyword = "BELOAD1";
      c.values[5] = 0;
      c.values[6] = 0;
      c.values[7] = 6;
    }
}

// The orientation flag of a channel or angle section is kept as "Positive" (flag 1) or
// "Negative": any other flag comes back 0.
void rtOrientationFlags(RtCards& cards) {
  for (E2ECard& c : cards) {
    const bool channel = c.keyword == "GCHAN" || c.keyword == "GCHANR";
    const bool angle = c.keyword == "GLSEC" || c.keyword == "GLSECR";
    const size_t at = channel ? 8 : angle ? 7 : 0;
    if (at != 0 && at < c.values.size() && c.values[at] != 1) c.values[at] = 0;
  }
}

// A standard section is written with a general section card (GBEAMG) of the same number whose
// properties the writer computes from the dimensions: that card is not in the deck.
void rtComputedSectionProperties(RtCards& cards) {
  static const std::set<std::string> standard = {"GIORH", "GIORHR", "GUSYI", "GCHAN",  "GCHANR",
                                                 "GBOX",  "GPIPE",  "GLSEC", "GLSECR", "GBARM"};
  std::set<double> numbers;
  for (const E2ECard& c : cards)
    if (standard.count(c.keyword)) numbers.insert(c.values[0]);
  std::erase_if(cards, [&](const E2ECard& c) { return c.keyword == "GBEAMG" && numbers.count(c.values[0]); });
}

// A mass, spring or damping matrix is written with six degrees of freedom: the deck's lower
// triangle, column by column, in the first rows and columns of the 6 x 6 one.
void rtMatricesOfSix(RtCards& cards) {
  for (E2ECard& c : cards) {
    if (c.keyword != "MGMASS" && c.keyword != "MGSPRNG" && c.keyword != "MGDAMP") continue;
    const int n = int(c.values[1]);
    std::vector<double> terms(21, 0.0);
    for (int col = 0, k = 2; col < n; ++col)
      for (int row = col; row < n; ++row, ++k) {
        const int at = col * 6 - col * (col - 1) / 2 + (row - col);
        terms[size_t(at)] = size_t(k) < c.values.size() ? c.values[size_t(k)] : 0.0;
      }
    c.values = {c.values[0], 6};
    c.values.insert(c.values.end(), terms.begin(), terms.end());
  }
}

// Lumped masses at a node are read as a one-node mass element whose mass matrix is diagonal:
// the file holds that element and its MGMASS card instead of the BNMASS card.
void rtMassesAsMassElements(RtCards& cards) {
  for (E2ECard& c : cards) {
    if (c.keyword != "BNMASS") continue;
    std::vector<double> values = {0, 6};
    values.resize(23, 0.0);
    const int n = std::min(int(c.values[1]), 6);
    for (int k = 0; k < n; ++k) values[size_t(2 + k * 6 - k * (k - 1) / 2)] = c.values[size_t(2 + k)];
    c = {"MGMASS", values};
  }
}

// A spring to ground (element type 18) is written with a frame card of its own, numbered by
// the element, right after its element and reference cards: that card is not in the deck.
void rtSpringFrames(RtCards& cards) {
  RtCards kept;
  for (size_t k = 0; k < cards.size(); ++k) {
    const bool springFrame = cards[k].keyword == "BNTRCOS" && k >= 2 && cards[k - 1].keyword == "GELREF1" &&
                             cards[k - 2].keyword == "GELMNT1" && cards[k - 2].values.size() > 2 &&
                             cards[k - 2].values[2] == 18;
    if (!springFrame) kept.push_back(cards[k]);
  }
  cards = kept;
}

// The dependent degrees of freedom of a linear dependency (BLDEP: dependent node, independent
// node, then one term of dependent and independent degree of freedom and factor per line) are
// written as support code 3 at the dependent node.
void rtDependentDofCodes(RtCards& cards) {
  std::map<double, std::vector<double>> codes;
  for (const E2ECard& c : cards) {
    if (c.keyword != "BLDEP") continue;
    std::vector<double>& node = codes[c.values[0]];
    node.resize(6, 0.0);
    for (size_t k = 4; k < c.values.size(); k += 4)
      if (c.values[k] >= 1 && c.values[k] <= 6) node[size_t(c.values[k]) - 1] = 3;
  }
  for (const auto& [node, dofs] : codes) {
    std::vector<double> values = {node, 6};
    values.insert(values.end(), dofs.begin(), dofs.end());
    cards.push_back({"BNBCD", values});
  }
}

// The reverse run keeps the loads of every load case of the deck in the job's active load case
// too, which a job without load combinations writes alone, as load case 1.
void rtLoadsOfTheActiveLoadCase(RtCards& cards) {
  for (E2ECard& c : cards)
    if (kRtKinds.count(c.keyword) && c.keyword != "BNBCD" && c.keyword != "BELFIX") c.values[0] = 1;
}

// The file's DATE card is the run's own: type 1 with five records of 72 characters (date,
// programs, computer, user).
void rtRunDate(RtCards& cards) {
  for (E2ECard& c : cards)
    if (c.keyword == "DATE") c.values = {1, 0, 5, 72};
}

// Load-case names go into the job text of the file (TEXT type 2); TDLOAD cards are written for
// load combinations only, and a job without them names its one load case Default.
void rtLoadCaseNamesInJobText(RtCards& cards) {
  std::erase_if(cards, [](const E2ECard& c) { return c.keyword == "TDLOAD"; });
}

// A set's name is stored with "_" and the set number appended: the name code of the written
// TDSETNAM card counts those characters too.
void rtSetNamesNumbered(RtCards& cards) {
  for (E2ECard& c : cards)
    if (c.keyword == "TDSETNAM" && c.values[2] > 100) c.values[2] += 1 + std::to_string(int(c.values[1])).size();
}

// Anisotropic materials are separated by the orientation of their elements: each written
// material card holds the direction of its axes in values 2 to 4, and the orientation cards
// (MTRMEL, MTRSEL, MTRSOL) are made anew per element; the axes and orientation cards are
// compared by the anisotropic end-to-end test, the material values here.
void rtMaterialAxesPerElement(RtCards& cards) {
  std::erase_if(
      cards, [](const E2ECard& c) { return c.keyword == "MTRMEL" || c.keyword == "MTRSEL" || c.keyword == "MTRSOL"; });
  for (E2ECard& c : cards) {
    if (c.keyword == "MORSSEL" || c.keyword == "MORSMEL")
      for (size_t k = 1; k < 4 && k < c.values.size(); ++k) c.values[k] = 0;
    // A solid material names the frame card of its axes in its last field.
    if (c.keyword == "MORSSOL" && c.values.size() > 29) c.values.resize(29);
  }
}

// Nodal temperatures are written as element temperatures (BEISTE) at the nodes of every
// element that holds a loaded node, 0 at its other nodes: the card is compared by
// temperatures at nodes below, not card by card.
struct RtTemperatures {
  std::map<int, double> byDeckNode;
};

struct RtCase {
  const char* name;
  std::string deck;
  std::vector<RtRewrite> rewrites;
  const char* reverseWarning;  // a text the reverse run must print, or null
  // The rewrites that take written cards out of the comparison (cards the writer adds).
  std::vector<RtRewrite> written = {};
  // What the reverse run's error file holds: the messages the Parts give for the deck.
  const char* reverseErr = "";
};

std::string rtStiffenedPlate(double section);

std::vector<RtCase> rtCases() {
  std::vector<RtCase> cases;
  // Constant values: each load and support on one node or element.
  {
    std::string d = rtPlate();
    d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
    d += e2eCard("BNLOAD", {1, 1, 0, 0, 20, 6, 1, 2, 3, 4, 5, 6});
    d += e2eCard("BNTEMP", {1, 1, 0, 0, 18, 1, 80});
    d += e2eCard("BEUSLO", {1, 1, 0, 0, 5, 1, 0, 1, -2000});
    d += e2eCard("BNACCLO", {1, 0, 0, 0, 15, 6, 0, 0, 0, 0, 0, 2});
    d += e2eCard("BNDISPL", {1, 1, 0, 0, 3, 3, 0.25, 0, 0});
    cases.push_back(
        {"plate_constant", d + kEnd, {rtDisplacementSupports, rtSixValues, rtShellPressureAtNodes}, nullptr});
  }
  // Values that vary by node and element (fields), vectors of three and six values, supports
  // that mix fixed and free degrees of freedom, and pressures on both sides of the shell.
  {
    std::string d = rtPlate();
    d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 0, 0, 0});
    d += e2eCard("BNBCD", {2, 6, 1, 0, 1, 0, 1, 0});
    d += e2eCard("BNBCD", {3, 6, 1, 1, 1, 1, 1, 1});
    const int loaded[4] = {16, 17, 18, 19};
    for (int k = 0; k < 4; ++k)
      d += e2eCard("BNLOAD", {1, 1, 0, 0, double(loaded[k]), 3, 10.0 * (k + 1), 20, 30.0 + k});
    d += e2eCard("BNLOAD", {1, 1, 0, 0, 20, 6, 1, 2, 3, 4, 5, 6});
    for (int k = 0; k < 3; ++k) d += e2eCard("BNTEMP", {1, 1, 0, 0, 6.0 + k, 1, 50.0 + k});
    d += e2eCard("BEUSLO", {1, 1, 0, 0, 5, 1, 0, 1, -2000});
    d += e2eCard("BEUSLO", {1, 1, 0, 0, 6, 1, 0, 2, 1500});
    d += e2eCard("BEUSLO", {1, 1, 0, 0, 7, 1, 0, 1, -2500});
    for (int k = 0; k < 2; ++k) d += e2eCard("BNACCLO", {1, 0, 0, 0, 11.0 + k, 6, 0, 0, k + 1.0, 0, 0, 2});
    for (int k = 0; k < 2; ++k) d += e2eCard("BNDISPL", {1, 1, 0, 0, 13.0 + k, 3, 0.5 * (k + 1), 0, 0});
    cases.push_back({"plate_fields",
                     d + kEnd,
                     {rtDisplacementSupports, rtSixValues, rtShellPressureAtNodes, rtShellPressureOtherSideZero},
                     nullptr});
  }
  // Beams: fixations, distributed beam loads that vary by element, nodal forces and supports.
  {
    std::string d = rtFrame(true);
    d += e2eCard("BELFIX", {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    d += e2eCard("BELFIX", {2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0});
    d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
    d += e2eCard("BNBCD", {5, 6, 1, 1, 1, 0, 0, 0});
    d += e2eCard("BNLOAD", {1, 1, 0, 0, 2, 3, 1000, 0, 0});
    d += e2eCard("BNLOAD", {1, 1, 0, 0, 3, 6, 0, 0, -500, 0, 10, 0});
    d += e2eCard("BNLOAD", {1, 1, 0, 0, 4, 3, 0, 0, -700});
    d += e2eCard("BELOAD1", {1, 1, 0, 0, 2, 0, 0, 6, 0, 1, 2, 3, 1, 2, 3, 0});
    d += e2eCard("BELOAD1", {1, 1, 0, 0, 3, 0, 0, 6, 0, 4, 5, 6, 4, 5, 6, 0});
    d += e2eCard("BNTEMP", {1, 1, 0, 0, 2, 1, 20});
    d += e2eCard("BNTEMP", {1, 1, 0, 0, 3, 1, 30});
    cases.push_back({"frame", d + kEnd, {rtSixValues, rtFixationNumbers}, nullptr});
  }
  // Pressures on the faces of solids (side codes 1 to 100000 name the faces): one value on
  // every face, and values that vary by face (a field of the faces).
  {
    std::string d = rtBricks();
    d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 0, 0, 0});
    d += e2eCard("BEUSLO", {1, 1, 0, 0, 1, 1, 0, 100000, 1000});
    d += e2eCard("BEUSLO", {1, 1, 0, 0, 2, 1, 0, 100000, 1000});
    cases.push_back({"solid_faces_constant", d + kEnd, {rtShellPressureAtNodes, rtSolidNodeSupports}, nullptr});
  }
  {
    std::string d = rtBricks();
    d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 0, 0, 0});
    d += e2eCard("BEUSLO", {1, 1, 0, 0, 1, 1, 0, 1, 1000});
    d += e2eCard("BEUSLO", {1, 1, 0, 0, 1, 1, 0, 10, 1500});
    d += e2eCard("BEUSLO", {1, 1, 0, 0, 2, 4, 0, 100, 2000, 2000, 2000, 2000});
    d += e2eCard("BEUSLO", {1, 1, 0, 0, 2, 1, 0, 1000, -500});
    cases.push_back({"solid_faces_fields", d + kEnd, {rtShellPressureAtNodes, rtSolidNodeSupports}, nullptr});
  }
  // Gravity, rigid-body accelerations and angular velocities of one load case.
  {
    std::string d = rtFrame(false);
    d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
    d += e2eCard("BGRAV", {1, 0, 0, 0, 0, 0, -9.81, 0});
    d += e2eCard("BRIGAC", {1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0.1, 0.2, 0.3, 0, 0});
    d += e2eCard("BRIGVE", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 0, 0});
    cases.push_back({"rigid_body_motion", d + kEnd, {}, nullptr});
  }
  // Temperatures at the nodes of shells, element by element: varying, and one value for all.
  {
    std::string d = rtPlate();
    d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
    d += e2eCard("BEISTE", {1, 1, 0, 0, 5, 4, 0, 10, 20, 30, 40});
    d += e2eCard("BEISTE", {1, 1, 0, 0, 6, 4, 0, 15, 25, 35, 45});
    d += e2eCard("BEISTE", {1, 1, 0, 1, 7, 4, 0, 50});
    cases.push_back({"element_temperatures", d + kEnd, {rtTemperatureWriteForm}, nullptr});
  }
  // Two BRIGAC cards of one load case, all accelerations set.
  {
    std::string d = rtFrame(false);
    d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
    d += e2eCard("BRIGAC", {1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0.1, 0.2, 0.3, 0, 0});
    d += e2eCard("BRIGAC", {1, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 0.4, 0.5, 0.6, 0, 0});
    d += e2eCard("BNLOAD", {1, 1, 0, 0, 3, 3, 0, 0, -500});
    // The second card (line 39) is named with the values it drops.
    cases.push_back({"rigid_body",
                     d + kEnd,
                     {rtSixValues, rtSecondRigidBodyCardDropped},
                     "holds its translational acceleration from an earlier card: the values (4, 5, 6) are not stored.",
                     {},
                     "WARNING - The BRIGAC card of line 39 (load case 1): the inertial load LBC [Inertia_lc1_2d] holds "
                     "its translational acceleration from an earlier card: the values (4, 5, 6) are not stored.\n"
                     "WARNING - The BRIGAC card of line 39 (load case 1): the inertial load LBC [Inertia_lc1_2d] holds "
                     "its rotational acceleration from an earlier card: the values (0.4, 0.5, 0.6) are not stored.\n"});
  }
  // A line of beams, one of each standard section kind and one general section, an
  // eccentricity, a support and a line load.
  {
    const std::vector<std::pair<const char*, std::vector<double>>> sections = {
        {"GIORHR", {200, 10, 100, 15, 100.5, 15, 1, 1, 5, 6}},
        {"GUSYI", {300, 10, 150, 5, 20, 101, 6, 20, 1, 1}},
        {"GCHAN", {200, 8, 75, 12, 1, 1, 0, 1}},
        {"GCHANR", {200.5, 8, 75.5, 12, 1, 1, 0, 2, 5}},
        {"GBOX", {400, 10, 20, 20, 200, 1, 1}},
        {"GPIPE", {80, 100, 10, 1, 1}},
        {"GLSEC", {100, 8, 60, 10, 1, 1, 1}},
        {"GLSECR", {100, 8, 60, 10, 1, 1, 1, 5}},
        {"GBEAMG", {0, 1234.5, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
    const int beams = int(sections.size());
    std::string d = e2eCard("IDENT", {1, 1, 1});
    for (int n = 1; n <= beams + 1; ++n) d += e2eCard("GCOORD", {double(n), 2.0 * (n - 1), 0, 0});
    for (int e = 1; e <= beams; ++e) d += e2eCard("GELMNT1", {400.0 + e, double(e), 15, 0, double(e), e + 1.0});
    for (int e = 1; e <= beams; ++e) {
      const double material = e == beams ? 4 : 3;
      if (e == 2)
        d += e2eCard("GELREF1", {double(e), material, 0, 0, 0, 0, 0, 0, 20.0 + e, 0, -1, 7, 5, 0, 0, 0});
      else
        d += e2eCard("GELREF1", {double(e), material, 0, 0, 0, 0, 0, 0, 20.0 + e, 0, 0, 7});
    }
    for (int k = 0; k < beams; ++k) {
      std::vector<double> values = {21.0 + k};
      values.insert(values.end(), sections[size_t(k)].second.begin(), sections[size_t(k)].second.end());
      d += e2eCard(sections[size_t(k)].first, values);
    }
    d += e2eCard("GECCEN", {5, 0.1, 0.2, 0.3});
    d += e2eCard("GUNIVEC", {7, 0, 0, 1});
    d += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
    d += e2eCard("MISOPL", {4, 2, 0.3, 7850, 0.02, 1.2e-5, 0, 0, 3, 100, 0.001, 200, 0.002, 300, 0.003});
    d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
    d += e2eCard("BELLO2", {1, 1, 0, 0, 3, 6, 0, 1, 0, 1, 2, 3, 1, 2, 3, 0});
    cases.push_back({"beam_sections",
                     d + kEnd,
                     {rtBeamLineLoadAsBeamLoad, rtOrientationFlags},
                     nullptr,
                     {rtComputedSectionProperties}});
  }
  // Nodes with their degrees of freedom, a node in a frame of its own, a point mass, a spring
  // and a damper to ground with their matrices, lumped masses at a node, a force and a support.
  {
    std::string d = e2eCard("IDENT", {1, 1, 1});
    for (int n = 1; n <= 5; ++n) {
      d += e2eCard("GNODE", {double(n), double(n), 6, 123456});
      d += e2eCard("GCOORD", {double(n), double(n - 1), 0, 0});
    }
    d += e2eCard("BNTRCOS", {9, 0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0});
    d += e2eCard("BNDOF", {3, 9, 9});
    d += e2eCard("GELMNT1", {501, 1, 15, 0, 1, 2});
    d += e2eCard("GELMNT1", {502, 2, 15, 0, 2, 3});
    d += e2eCard("GELMNT1", {503, 3, 11, 0, 1});
    d += e2eCard("GELMNT1", {504, 4, 18, 0, 3});
    d += e2eCard("GELMNT1", {505, 5, 19, 0, 4});
    for (int e = 1; e <= 2; ++e) d += e2eCard("GELREF1", {double(e), 3, 0, 0, 0, 0, 0, 0, 21, 0, 0, 7});
    d += e2eCard("GELREF1", {3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    d += e2eCard("GELREF1", {4, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    d += e2eCard("GELREF1", {5, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    d += e2eCard("GPIPE", {21, 80, 100, 10, 1, 1});
    d += e2eCard("GUNIVEC", {7, 0, 0, 1});
    d += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
    d += e2eCard("MGMASS", {5, 2, 10, 0, 20});
    d += e2eCard("MGSPRNG", {6, 3, 1000, 0, 0, 2000, 0, 3000});
    d += e2eCard("MGDAMP", {8, 1, 4.5});
    d += e2eCard("BNMASS", {5, 3, 5, 6, 7});
    d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
    d += e2eCard("BNLOAD", {1, 1, 0, 0, 2, 3, 0, 0, -100});
    cases.push_back({"springs_masses",
                     d + kEnd,
                     {rtSixValues, rtMatricesOfSix, rtMassesAsMassElements},
                     nullptr,
                     {rtComputedSectionProperties, rtSpringFrames}});
  }
  // Two shells tied by linear dependencies (an MPC declared by a TEXT type 12 card), a run
  // date, a named set of nodes and elements and a named load case.
  {
    std::string d = e2eSlurp(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/mpc.fem");
    d.erase(d.find("IEND"));
    const size_t ident = d.find('\n') + 1;
    d.insert(ident, e2eCard("DATE", {1, 0, 2, 72}) + "        DATE:     01-Jan-2026\n        USER:     analyst\n");
    d += e2eCard("TDSETNAM", {4, 1, 107, 0}) + "        LEFTSET\n";
    d += e2eCard("GSETMEMB", {7, 1, 1, 1, 0, 1, 2});
    d += e2eCard("GSETMEMB", {6, 1, 1, 2, 0, 1});
    d += e2eCard("TDLOAD", {4, 1, 104, 0}) + "        Wind\n";
    d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
    cases.push_back({"mpc_sets_header",
                     d + kEnd,
                     {rtRunDate, rtLoadCaseNamesInJobText, rtSetNamesNumbered, rtDependentDofCodes},
                     nullptr,
                     {},
                     "FindbyIndexId(), DbGetClientData #1 13000201\n"});
  }
  // Anisotropic membrane, shell and solid materials with their orientation cards, and an
  // isotropic plastic material.
  {
    std::string d = e2eSlurp(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/anisotropic.fem");
    d.erase(d.find("IEND"));
    d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
    cases.push_back({"anisotropic", d + kEnd, {rtMaterialAxesPerElement}, nullptr, {rtMaterialAxesPerElement}});
  }
  // A plate of shells with a ply and a stiffener (its cards compared by the stiffened-shell
  // test below).
  { cases.push_back({"stiffened_shell", rtStiffenedPlate(30), {rtSixValues}, nullptr}); }
  // Isotropic and plastic materials, a general and an I section, a spring to ground, lumped
  // masses, a node in a frame of its own, and loads of two load cases.
  cases.push_back(
      {"materials_loads",
       e2eSlurp(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/materials_loads.fem"),
       {rtDisplacementSupports, rtSixValues, rtMatricesOfSix, rtMassesAsMassElements, rtLoadsOfTheActiveLoadCase},
       nullptr,
       {rtComputedSectionProperties, rtSpringFrames}});
  return cases;
}

struct RtRun {
  std::string dir, db, deckPath;
  RunResult reverse, forward;
  std::string written, err;
};

RtRun rtRun(const std::string& name, const std::string& deck) {
  RtRun r;
  r.dir = e2eTmp() + "/e2e_rt_" + name;
  std::filesystem::remove_all(r.dir);
  std::filesystem::create_directories(r.dir);
  r.db = e2eNewDatabase("e2e_rt_" + name + "/" + name + ".db");
  r.deckPath = r.dir + "/" + name + ".fem";
  std::ofstream(r.deckPath) << deck;
  r.reverse = e2eRun({KRV7ZEP_EXE, "-d", r.db, "-i", name + ".fem"}, {}, r.dir);
  r.forward = e2eRun({KRV7ZEP_EXE, "-d", r.db, "-j", name + "_" + name}, {}, r.dir);
  r.written = e2eSlurp(r.dir + "/Reader_JobT1.FEM");
  r.err = e2eSlurp(r.dir + "/Reader_JobT1.FEM.err");
  return r;
}

// Node and element numbers of the deck in the written file: nodes by their coordinates,
// elements by their external ids.
struct RtNumbers {
  std::map<double, double> node, element;
  RtNumbers(const RtCards& deck, const RtCards& out) {
    std::map<std::vector<double>, double> nodeAt;
    std::map<double, double> elementOf;
    for (const E2ECard& c : out) {
      if (c.keyword == "GCOORD") nodeAt[{c.values[1], c.values[2], c.values[3]}] = c.values[0];
      if (c.keyword == "GELMNT1") elementOf[c.values[0]] = c.values[1];
    }
    for (const E2ECard& c : deck) {
      if (c.keyword == "GCOORD" && nodeAt.count({c.values[1], c.values[2], c.values[3]}))
        node[c.values[0]] = nodeAt.at({c.values[1], c.values[2], c.values[3]});
      if (c.keyword == "GELMNT1" && elementOf.count(c.values[0])) element[c.values[1]] = elementOf.at(c.values[0]);
    }
  }
};

bool rtNear(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) > 1e-6 * std::max(1.0, std::fabs(b[i]))) return false;
  return true;
}

std::string rtText(const std::string& keyword, const std::vector<double>& values) {
  return keyword + " " + ::testing::PrintToString(values);
}

// The cards of a FEM text read field by field, 16 columns each after the 8-column keyword: a
// blank field is 0, a text line ends the card's numbers on that line.
RtCards rtFixedCards(const std::string& text) {
  RtCards cards;
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
    const std::string line = text.substr(at, eol - at);
    at = eol + 1;
    if (line.empty()) continue;
    if (std::isalpha(static_cast<unsigned char>(line[0]))) {
      cards.push_back({line.substr(0, line.find(' ')), {}});
    } else if (cards.empty()) {
      continue;
    }
    for (size_t from = 8; from < line.size(); from += 16) {
      const std::string field = line.substr(from, 16);
      if (field.find_first_not_of(' ') == std::string::npos) {
        cards.back().values.push_back(0.0);
        continue;
      }
      char* end = nullptr;
      const double v = std::strtod(field.c_str(), &end);
      if (end == field.c_str()) break;
      cards.back().values.push_back(v);
    }
  }
  return cards;
}

// A model card as compared: the writer's own number set to 0, node numbers and set members in
// the file's numbering (when `numbers` is given), trailing zeros dropped.
E2ECard rtModelCard(E2ECard c, const RtNumbers* numbers) {
  const auto kind = kRtModelKinds.find(c.keyword);
  if (kind != kRtModelKinds.end()) {
    if (kind->second.ownNumber && !c.values.empty()) c.values[0] = 0;
    if (numbers) {
      const auto mapped = [](const std::map<double, double>& map, double& v) {
        const auto found = map.find(v);
        if (found != map.end()) v = found->second;
      };
      for (size_t k : kind->second.nodes)
        if (k < c.values.size()) mapped(numbers->node, c.values[k]);
      if (c.keyword == "GSETMEMB" && c.values.size() > 4)
        for (size_t k = 5; k < c.values.size(); ++k)
          mapped(c.values[3] == 1 ? numbers->node : numbers->element, c.values[k]);
    }
  }
  while (!c.values.empty() && c.values.back() == 0) c.values.pop_back();
  return c;
}

class E2ERoundTripLoads : public ::testing::TestWithParam<RtCase> {};

TEST_P(E2ERoundTripLoads, EveryLoadAndSupportComesBackWithItsValues) {
  const RtCase& c = GetParam();
  const RtRun r = rtRun(c.name, c.deck);
  ASSERT_EQ(r.reverse.status, 0) << r.reverse.out;
  EXPECT_EQ(e2eSlurp(r.dir + "/" + c.name + ".fem.err"), c.reverseErr);
  EXPECT_EQ(e2eSlurp(r.dir + "/" + c.name + ".fem.rej").find("]        "), std::string::npos)
      << "rejected lines: " << e2eSlurp(r.dir + "/" + c.name + ".fem.rej");
  if (c.reverseWarning) {
    EXPECT_NE(r.reverse.out.find(c.reverseWarning), std::string::npos) << r.reverse.out;
  }
  ASSERT_EQ(r.forward.status, 0) << r.forward.out;
  // The error file holds the run's closing lines only.
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;

  const RtCards deck = e2eCards(c.deck), out = e2eCards(r.written);
  ASSERT_FALSE(out.empty());
  const RtNumbers numbers(deck, out);
  // Every element names a material whose card is written.
  EXPECT_EQ(e2eMaterialsWithoutCard(out), std::vector<double>{}) << "GELREF1 material numbers without a card";

  // The deck's load cards after the rewrites, in the file's numbering; nodal temperatures
  // apart.
  RtCards want;
  std::map<double, double> temperatureAt;  // written node -> temperature
  for (const E2ECard& card : deck) {
    if (card.keyword == "BNTEMP") {
      temperatureAt[numbers.node.at(card.values[4])] = card.values[6];
      continue;
    }
    want.push_back(card);
  }
  for (const RtRewrite& rewrite : c.rewrites) rewrite(want);
  std::erase_if(want, [](const E2ECard& card) { return !kRtKinds.count(card.keyword); });
  for (E2ECard& card : want) {
    const RtKind kind = kRtKinds.at(card.keyword);
    if (kind.ref == RtRef::Node) card.values[kind.at] = numbers.node.at(card.values[kind.at]);
    if (kind.ref == RtRef::Element) card.values[kind.at] = numbers.element.at(card.values[kind.at]);
  }

  RtCards got;
  std::map<double, std::vector<double>> nodesOf;  // written element -> its nodes in card order
  for (const E2ECard& card : out)
    if (card.keyword == "GELMNT1")
      for (size_t k = 4; k < card.values.size(); ++k)
        if (card.values[k] != 0) nodesOf[card.values[1]].push_back(card.values[k]);
  std::map<double, double> temperatureGot;
  for (const E2ECard& card : out) {
    if (!kRtKinds.count(card.keyword)) continue;
    if (card.keyword == "BEISTE" && !temperatureAt.empty()) {
      // Element temperatures at the element's nodes (values 8 on), one per node.
      const std::vector<double>& nodes = nodesOf[card.values[4]];
      ASSERT_EQ(card.values[5], double(nodes.size())) << rtText(card.keyword, card.values);
      for (size_t k = 0; k < nodes.size(); ++k) {
        const double t = card.values[7 + k];
        const auto given = temperatureAt.find(nodes[k]);
        EXPECT_NEAR(t, given == temperatureAt.end() ? 0.0 : given->second, 1e-6)
            << "node " << nodes[k] << " of " << rtText(card.keyword, card.values);
        if (given != temperatureAt.end()) temperatureGot[nodes[k]] = t;
      }
      continue;
    }
    E2ECard g = card;
    if (g.keyword == "BELFIX") g.values[0] = 0;
    got.push_back(g);
  }
  EXPECT_EQ(temperatureGot.size(), temperatureAt.size()) << "nodes whose temperature came back";

  // Card by card, value by value, in any order.
  std::vector<bool> used(got.size(), false);
  for (const E2ECard& w : want) {
    bool found = false;
    for (size_t i = 0; i < got.size() && !found; ++i)
      if (!used[i] && got[i].keyword == w.keyword && rtNear(got[i].values, w.values)) used[i] = found = true;
    EXPECT_TRUE(found) << "missing " << rtText(w.keyword, w.values);
  }
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(used[i]) << "not in the deck " << rtText(got[i].keyword, got[i].values);

  // The model's cards of the kinds the deck holds, card by card and value by value.
  const RtCards fixedDeck = rtFixedCards(c.deck);
  RtCards wantModel, written = rtFixedCards(r.written);
  for (const E2ECard& card : fixedDeck)
    if (kRtModelKinds.count(card.keyword)) wantModel.push_back(card);
  for (const RtRewrite& rewrite : c.rewrites) rewrite(wantModel);
  for (const RtRewrite& rewrite : c.written) rewrite(written);
  std::set<std::string> compared;
  for (E2ECard& card : wantModel) {
    card = rtModelCard(card, &numbers);
    compared.insert(card.keyword);
  }
  RtCards gotModel;
  for (const E2ECard& card : written)
    if (compared.count(card.keyword) && !kRtKinds.count(card.keyword)) gotModel.push_back(rtModelCard(card, nullptr));
  std::vector<bool> usedModel(gotModel.size(), false);
  for (const E2ECard& w : wantModel) {
    if (kRtKinds.count(w.keyword)) continue;
    bool found = false;
    for (size_t i = 0; i < gotModel.size() && !found; ++i)
      if (!usedModel[i] && gotModel[i].keyword == w.keyword && rtNear(gotModel[i].values, w.values))
        usedModel[i] = found = true;
    EXPECT_TRUE(found) << "missing " << rtText(w.keyword, w.values);
  }
  for (size_t i = 0; i < gotModel.size(); ++i)
    EXPECT_TRUE(usedModel[i]) << "not in the deck " << rtText(gotModel[i].keyword, gotModel[i].values);

  // Beams refer to the fixations they referred to in the deck, by the written numbers.
  std::map<double, std::vector<double>> deckFixation, writtenFixation;  // number -> release values
  for (const E2ECard& card : deck)
    if (card.keyword == "BELFIX") deckFixation[card.values[0]] = {card.values.begin() + 4, card.values.end()};
  for (const E2ECard& card : out)
    if (card.keyword == "BELFIX") writtenFixation[card.values[0]] = {card.values.begin() + 4, card.values.end()};
  std::map<double, double> deckFixOf;
  for (const E2ECard& card : deck)
    if (card.keyword == "GELREF1" && card.values[9] != 0) deckFixOf[card.values[0]] = card.values[9];
  for (const E2ECard& card : out) {
    if (card.keyword != "GELREF1") continue;
    for (const auto& [deckElement, fix] : deckFixOf) {
      if (numbers.element.at(deckElement) != card.values[0]) continue;
      ASSERT_GE(card.values.size(), 16u) << rtText(card.keyword, card.values);
      // Option -1 in value 10, the fixation numbers of the two ends on the next line.
      EXPECT_EQ(card.values[9], -1.0);
      const double end1 = card.values[12];
      ASSERT_TRUE(writtenFixation.count(end1)) << rtText(card.keyword, card.values);
      EXPECT_TRUE(rtNear(writtenFixation.at(end1), deckFixation.at(fix))) << rtText(card.keyword, card.values);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Decks, E2ERoundTripLoads, ::testing::ValuesIn(rtCases()),
                         [](const ::testing::TestParamInfo<RtCase>& info) { return std::string(info.param.name); });

// A forward run that leaves out a load of its job writes the rest under a name that says it is
// incomplete and ends with the failed status: here the database is made to lack what the nodal forces' region is
// selected by (as a database whose catalogue lacks a row of an LBC type), so their evaluation fails.
TEST(E2ERoundTripLoadsFailure, AForceLeftOutFailsTheRun) {
  std::string d = rtPlate();
  for (int k = 0; k < 2; ++k) d += e2eCard("BNLOAD", {1, 1, 0, 0, 16.0 + k, 3, 10.0 * (k + 1), 0, 0});
  d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
  const std::string name = "rt_left_out";
  const std::string dir = e2eTmp() + "/e2e_rt_" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string db = e2eNewDatabase("e2e_rt_" + name + "/" + name + ".db");
  ASSERT_FALSE(db.empty());
  std::ofstream(dir + "/" + name + ".fem") << d + kEnd;
  ASSERT_EQ(e2eRun({KRV7ZEP_EXE, "-d", db, "-i", name + ".fem"}, {}, dir).status, 0);
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(handle, "DELETE FROM LbcSelectDatatype WHERE lbcType = 7", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_GT(sqlite3_changes(handle), 0);
  sqlite3_close(handle);
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", name + "_" + name}, {}, dir);
  EXPECT_EQ(fwd.status, 255) << fwd.out;
  const std::string err = e2eSlurp(dir + "/Reader_JobT1.FEM.err");
  EXPECT_NE(err.find("ERROR - LBC Force_lc1 of load case"), std::string::npos) << err;
  // The file lacks a load: it does not take the job's name, and the run says where it is.
  EXPECT_FALSE(std::filesystem::exists(dir + "/Reader_JobT1.FEM"));
  const std::string fem = dir + "/Reader_JobT1.FEM";
  EXPECT_NE(
      err.find("ERROR - The FEM file " + fem + " is not complete: 1 load or support was left out of it. No file " +
               fem + " was made; what the run wrote is in " + fem + ".incomplete."),
      std::string::npos)
      << err;
  EXPECT_EQ(err.find("Completed Translation"), std::string::npos) << err;
  const std::string written = e2eSlurp(dir + "/Reader_JobT1.FEM.incomplete");
  EXPECT_EQ(written.find("BNLOAD"), std::string::npos);
  EXPECT_NE(written.find("BNBCD"), std::string::npos);
  EXPECT_NE(written.find("IEND"), std::string::npos);
}

// A forward run whose field-valued forces have lost their field (its row, or the row's
// reference to it) leaves the forces out and fails, instead of writing them as 0.
TEST(E2ERoundTripLoadsFailure, AForceWhoseFieldIsGoneFailsTheRun) {
  struct Gone {
    const char* name;
    const char* sql;
    const char* status;
    const char* damage;  // a reference left naming no row: the open names it
  };
  const Gone cases[] = {
      {"field_row", "DELETE FROM Field WHERE name = 'Force_lc1_lv1'", "",
       "is damaged: table Field25Lbc row 1 field field names row 1 of Field, which does not exist."},
      {"field_link", "DELETE FROM \"LbcData.field\" WHERE m = (SELECT id FROM Field WHERE name = 'Force_lc1_lv1')",
       "(status 13000127)", nullptr},
  };
  std::string d = rtPlate();
  for (int k = 0; k < 2; ++k) d += e2eCard("BNLOAD", {1, 1, 0, 0, 16.0 + k, 3, 10.0 * (k + 1), 0, 0});
  d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
  for (const Gone& g : cases) {
    SCOPED_TRACE(g.name);
    const std::string name = std::string("rt_gone_") + g.name;
    const std::string dir = e2eTmp() + "/e2e_rt_" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string db = e2eNewDatabase("e2e_rt_" + name + "/" + name + ".db");
    ASSERT_FALSE(db.empty());
    std::ofstream(dir + "/" + name + ".fem") << d + kEnd;
    ASSERT_EQ(e2eRun({KRV7ZEP_EXE, "-d", db, "-i", name + ".fem"}, {}, dir).status, 0);
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle, g.sql, nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(handle), 1);
    sqlite3_close(handle);
    const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", name + "_" + name}, {}, dir);
    if (g.damage) {
      EXPECT_EQ(fwd.status, 1) << fwd.out;
      EXPECT_NE(fwd.out.find(g.damage), std::string::npos) << fwd.out;
      EXPECT_FALSE(std::filesystem::exists(dir + "/Reader_JobT1.FEM"));
      continue;
    }
    EXPECT_EQ(fwd.status, 255) << fwd.out;
    const std::string err = e2eSlurp(dir + "/Reader_JobT1.FEM.err");
    EXPECT_NE(err.find(std::string("ERROR - LBC Force_lc1 of load case Default could not be evaluated onto FE "
                                   "entities ") +
                       g.status),
              std::string::npos)
        << err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/Reader_JobT1.FEM"));
    EXPECT_EQ(err.find("Completed Translation"), std::string::npos) << err;
    const std::string written = e2eSlurp(dir + "/Reader_JobT1.FEM.incomplete");
    EXPECT_EQ(written.find("BNLOAD"), std::string::npos);
    EXPECT_NE(written.find("BNBCD"), std::string::npos);
    EXPECT_NE(written.find("IEND"), std::string::npos);
  }
}

// A read deck in a new database and the forward run's directory and file names.
struct RtFailedRun {
  std::string dir, db, job;
  RunResult reverse;
};

RtFailedRun rtReadOnly(const std::string& name, const std::string& deck) {
  RtFailedRun r;
  r.dir = e2eTmp() + "/e2e_rt_" + name;
  std::filesystem::remove_all(r.dir);
  std::filesystem::create_directories(r.dir);
  r.db = e2eNewDatabase("e2e_rt_" + name + "/" + name + ".db");
  r.job = name + "_" + name;
  std::ofstream(r.dir + "/" + name + ".fem") << deck;
  r.reverse = e2eRun({KRV7ZEP_EXE, "-d", r.db, "-i", name + ".fem"}, {}, r.dir);
  return r;
}

size_t rtCount(const RtCards& cards, const std::string& keyword) {
  return std::count_if(cards.begin(), cards.end(), [&](const E2ECard& c) { return c.keyword == keyword; });
}

// Load vectors on the volume of shells, one element after another, are read into an inertial
// LBC whose accelerations vary by element (a field). The file's inertial cards are rigid-body
// accelerations and velocities, which a field has no place to be evaluated at: the run writes
// the rest, names the load and its load case in its error file and its log, and completes.
std::string rtVolumeLoadsDeck() {
  std::string d = rtPlate();
  d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
  d += e2eCard("BEUVLO", {1, 0, 0, 0, 3, 3, 0, 1.5, -2, 0.5});
  d += e2eCard("BEUVLO", {1, 0, 0, 0, 4, 3, 0, 2.5, -3, 1.5});
  return d + kEnd;
}

TEST(E2ERoundTripLoadsFailure, AVolumeLoadIsNotWrittenAndTheRunCompletesWithAWarning) {
  const RtFailedRun r = rtReadOnly("volume_loads", rtVolumeLoadsDeck());
  ASSERT_FALSE(r.db.empty());
  ASSERT_EQ(r.reverse.status, 0) << r.reverse.out;
  EXPECT_EQ(e2eSlurp(r.dir + "/volume_loads.fem.err"), "");
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", r.db, "-j", r.job}, {}, r.dir);
  EXPECT_EQ(fwd.status, 0) << fwd.out;
  const std::string err = e2eSlurp(r.dir + "/Reader_JobT1.FEM.err");
  EXPECT_NE(err.find("WARNING inertial load uses field for accelerations - no location is supplied to evaluate it so "
                     "accleration component of LBC [Inertial_lc1_2d] in load case [Default] will not be written."),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("Completed Translation of FEM file"), std::string::npos) << err;
  EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;
  // Both acceleration variables are fields: the log names the load as one without acceleration
  // data.
  const std::string log = e2eSlurp(r.dir + "/Reader_JobT1.FEM.mlg");
  EXPECT_NE(log.find("WARNING inertial load has no acceleration data supplied. Accleration component of  LBC "
                     "[Inertial_lc1_2d] in load case [Default] will not be written."),
            std::string::npos)
      << log;
  const RtCards out = e2eCards(e2eSlurp(r.dir + "/Reader_JobT1.FEM"));
  EXPECT_EQ(rtCount(out, "BRIGAC"), 0u);
  EXPECT_EQ(rtCount(out, "BRIGVE"), 0u);
  EXPECT_EQ(rtCount(out, "BNBCD"), 1u);
  EXPECT_EQ(rtCount(out, "IEND"), 1u);
}

// Pressures evaluated onto their elements by a first forward run, whose stored values are then
// all unset or gone (as a database written by another program may hold them): the second run
// writes no pressure card, names the LBC in its error file and fails.
TEST(E2ERoundTripLoadsFailure, AnLbcWhoseValuesAreAllUnsetFailsTheRun) {
  struct Damage {
    const char* name;
    const char* values;  // what the LBC's stored value rows are set to
  };
  // Three unset single-precision reals (all bits but the sign set) for each element; no values.
  for (const Damage& damage : {Damage{"unset_values", "X'FFFFFF7FFFFFFF7FFFFFFF7F'"}, Damage{"null_values", "NULL"}}) {
    SCOPED_TRACE(damage.name);
    std::string d = rtPlate();
    d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
    d += e2eCard("BEUSLO", {1, 1, 0, 0, 5, 1, 0, 1, -2000});
    d += e2eCard("BEUSLO", {1, 1, 0, 0, 6, 1, 0, 1, 1500});
    const RtFailedRun r = rtReadOnly(damage.name, d + kEnd);
    ASSERT_FALSE(r.db.empty());
    ASSERT_EQ(r.reverse.status, 0) << r.reverse.out;
    const RunResult first = e2eRun({KRV7ZEP_EXE, "-d", r.db, "-j", r.job}, {}, r.dir);
    ASSERT_EQ(first.status, 0) << first.out;
    ASSERT_EQ(rtCount(e2eCards(e2eSlurp(r.dir + "/Reader_JobT1.FEM")), "BEUSLO"), 2u);

    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(r.db.c_str(), &handle), SQLITE_OK);
    const std::string update = std::string("UPDATE LbcFemData SET realValue = ") + damage.values +
                               " WHERE lbc = (SELECT id FROM Lbc WHERE name = 'Pressure_lc1_2d')";
    EXPECT_EQ(sqlite3_exec(handle, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(handle), 2);
    sqlite3_close(handle);

    const RunResult second = e2eRun({KRV7ZEP_EXE, "-d", r.db, "-j", r.job}, {}, r.dir);
    EXPECT_EQ(second.status, 255) << second.out;
    const std::string err = e2eSlurp(r.dir + "/Reader_JobT1.FEM.err");
    EXPECT_NE(err.find("ERROR - LBC Pressure_lc1_2d of load case Default has no values on its FE entities; it is not "
                       "written"),
              std::string::npos)
        << err;
    // The job's file of the first run stays; the second run's is kept as incomplete.
    EXPECT_EQ(rtCount(e2eCards(e2eSlurp(r.dir + "/Reader_JobT1.FEM")), "BEUSLO"), 2u);
    const RtCards out = e2eCards(e2eSlurp(r.dir + "/Reader_JobT1.FEM.incomplete"));
    EXPECT_EQ(rtCount(out, "BEUSLO"), 0u);
    EXPECT_EQ(rtCount(out, "BNBCD"), 1u);
    EXPECT_EQ(rtCount(out, "IEND"), 1u);
  }
}

// A plate of 4 x 3 shells stiffened in one direction: shell number 50 of a plate ply (material
// 3, thickness card 12) and a stiffener (material 4, eccentricity card 20, section card 30 or
// a section that no card defines, spacing card 7, angle 90), with a support and a force.
std::string rtStiffenedPlate(double section) {
  std::string s = rtPlateMesh(50) + e2eStiffenedShellCards(section);
  s += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
  s += e2eCard("BNLOAD", {1, 1, 0, 0, 20, 3, 0, 0, -100});
  return s + kEnd;
}

// The one card of a keyword whose first value is the number.
const E2ECard* rtCardNumbered(const RtCards& cards, const std::string& keyword, double number) {
  const E2ECard* found = nullptr;
  for (const E2ECard& c : cards)
    if (c.keyword == keyword && !c.values.empty() && c.values[0] == number) {
      if (found) return nullptr;
      found = &c;
    }
  return found;
}

// The written file numbers the cards of a stiffened shell its own way: the shell by its
// property set, the plate's thickness card by the plate number + 100000, the stiffener's
// eccentricity card by the stiffener number + 10000000, sections and spacings by counters of
// the run; the third value of GSLPLATE and GSLSTIFF is written 1.2, and the stiffener's
// eccentricity card always has option 1. The cards are compared through those numbers.
TEST(E2ERoundTripStiffenedShell, PlyStiffenerSectionSpacingAndMaterialsComeBack) {
  const RtRun r = rtRun("stiffened", rtStiffenedPlate(30));
  ASSERT_EQ(r.reverse.status, 0) << r.reverse.out;
  EXPECT_EQ(e2eSlurp(r.dir + "/stiffened.fem.err"), "");
  ASSERT_EQ(r.forward.status, 0) << r.forward.out;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  const RtCards out = e2eCards(r.written);

  std::map<double, double> materialOf;  // Young's modulus in GPa -> written material number
  for (const E2ECard& c : out)
    if (c.keyword == "MISOSEL") materialOf[std::round(c.values[1] / 1e9)] = c.values[0];
  ASSERT_TRUE(materialOf.count(210)) << "plate material";
  ASSERT_TRUE(materialOf.count(70)) << "stiffener material";
  const E2ECard* stiffMaterial = rtCardNumbered(out, "MISOSEL", materialOf.at(70));
  ASSERT_NE(stiffMaterial, nullptr);
  EXPECT_TRUE(rtNear({stiffMaterial->values.begin(), stiffMaterial->values.begin() + 4},
                     {materialOf.at(70), 7.0e10, 0.33, 2700}));

  const E2ECard* layer = nullptr;
  for (const E2ECard& c : out)
    if (c.keyword == "GSLAYER") layer = &c;
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->values.size() >= 4 ? layer->values[1] : 0.0, 2.0) << rtText(layer->keyword, layer->values);
  const double shell = layer->values[0], plateNo = layer->values[2], stiffNo = layer->values[3];
  for (const E2ECard& c : out) {
    if (c.keyword == "GELREF1") {
      EXPECT_EQ(c.values[8], shell) << rtText(c.keyword, c.values);
    }
  }

  const E2ECard* plate = rtCardNumbered(out, "GSLPLATE", plateNo);
  ASSERT_NE(plate, nullptr);
  EXPECT_TRUE(rtNear(plate->values, {plateNo, materialOf.at(210), 1.2, 1, 0, 1, plateNo + 100000, 0}))
      << rtText(plate->keyword, plate->values);
  const E2ECard* thickness = rtCardNumbered(out, "GELTH", plateNo + 100000);
  ASSERT_NE(thickness, nullptr);
  EXPECT_NEAR(thickness->values[1], 0.01, 1e-8);

  const E2ECard* stiffener = rtCardNumbered(out, "GSLSTIFF", stiffNo);
  ASSERT_NE(stiffener, nullptr);
  ASSERT_EQ(stiffener->values.size(), 9u) << rtText(stiffener->keyword, stiffener->values);
  const double eccentricity = stiffNo + 10000000, section = stiffener->values[6], spacing = stiffener->values[7];
  EXPECT_TRUE(rtNear(stiffener->values, {stiffNo, materialOf.at(70), 1.2, 1, eccentricity, 1, section, spacing, 90}))
      << rtText(stiffener->keyword, stiffener->values);
  const E2ECard* gecc = rtCardNumbered(out, "GECC", eccentricity);
  ASSERT_NE(gecc, nullptr);
  EXPECT_TRUE(rtNear({gecc->values.begin(), gecc->values.begin() + 3}, {eccentricity, 1, 0.05}));
  const E2ECard* bar = rtCardNumbered(out, "GBARM", section);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(rtNear({bar->values.begin(), bar->values.begin() + 6}, {section, 0.2, 0.02, 0.02, 1, 1}))
      << rtText(bar->keyword, bar->values);
  const E2ECard* spacingCard = rtCardNumbered(out, "GSEPSPEC", spacing);
  ASSERT_NE(spacingCard, nullptr);
  EXPECT_TRUE(rtNear({spacingCard->values.begin(), spacingCard->values.begin() + 5}, {spacing, 0, 1, 0, 0.6}));

  // The force and the support of the plate come back.
  const RtNumbers numbers(e2eCards(rtStiffenedPlate(30)), out);
  const E2ECard* force = rtCardNumbered(out, "BNLOAD", 1);
  ASSERT_NE(force, nullptr);
  EXPECT_EQ(force->values[4], numbers.node.at(20));
  EXPECT_NEAR(force->values[8], -100, 1e-6);
}

// A stiffener whose section no card defines loses the stiffener alone: the reverse run says
// which tables it could not make and keeps the rest of the deck, which the forward run
// writes.
TEST(E2ERoundTripStiffenedShell, AStiffenerWithoutItsSectionLeavesTheRest) {
  const RtRun r = rtRun("stiffened_missing", rtStiffenedPlate(31));
  ASSERT_EQ(r.reverse.status, 0) << r.reverse.out;
  EXPECT_NE(r.reverse.out.find("No stiffener values for word 7702 of property set 50 - table not written."),
            std::string::npos)
      << r.reverse.out;
  ASSERT_EQ(r.forward.status, 0) << r.forward.out;
  const RtCards out = e2eCards(r.written);
  std::map<std::string, int> count;
  for (const E2ECard& c : out) ++count[c.keyword];
  EXPECT_EQ(count["GCOORD"], 20);
  EXPECT_EQ(count["GELMNT1"], 12);
  EXPECT_EQ(count["GSLPLATE"], 1);
  EXPECT_EQ(count["GSLSTIFF"], 0);
  EXPECT_EQ(count["BNLOAD"], 1);
  EXPECT_EQ(count["BNBCD"], 1);
  const E2ECard* plate = nullptr;
  for (const E2ECard& c : out)
    if (c.keyword == "GSLPLATE") plate = &c;
  ASSERT_NE(plate, nullptr);
  const E2ECard* thickness = rtCardNumbered(out, "GELTH", plate->values[0] + 100000);
  ASSERT_NE(thickness, nullptr);
  EXPECT_NEAR(thickness->values[1], 0.01, 1e-8);
}

// A plate of 4 x 3 shells (shell number 50) of two plies, material 3 of thickness 0.01 at 0
// degrees and material 4 of thickness 0.02 at 45, with three stiffeners of three other materials:
// material 5 (eccentricity 0.07, a bar 0.3 high, at 90 degrees), material 6 (eccentricity 0.05, a
// bar 0.2 high, at 0 degrees) and material 7 (eccentricity 0.05, a bar 0.2 high, at 90 degrees),
// with a support.
std::string rtTwoPlyStiffenedPlate() {
  std::string s = rtPlateMesh(50);
  s += e2eCard("GSLAYER", {50, 5, 1, 2, 3, 4, 5});
  s += e2eCard("GSLPLATE", {1, 3, 1.2, 1, 0, 1, 12, 0});
  s += e2eCard("GSLPLATE", {2, 4, 1.2, 1, 0, 1, 13, 45});
  s += e2eCard("GSLSTIFF", {3, 5, 1.2, 1, 21, 1, 31, 7, 90});
  s += e2eCard("GSLSTIFF", {4, 6, 1.2, 1, 20, 1, 30, 7, 0});
  s += e2eCard("GSLSTIFF", {5, 7, 1.2, 1, 20, 1, 30, 7, 90});
  s += e2eCard("GELTH", {12, 0.01, 5});
  s += e2eCard("GELTH", {13, 0.02, 5});
  s += e2eCard("GSEPSPEC", {7, 0, 1, 0, 0.6});
  s += e2eCard("GECC", {20, 1, 0.05});
  s += e2eCard("GECC", {21, 1, 0.07});
  s += e2eCard("GBARM", {30, 0.2, 0.02, 0.02, 1, 1});
  s += e2eCard("GBARM", {31, 0.3, 0.03, 0.03, 1, 1});
  s += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0});
  s += e2eCard("MISOSEL", {4, 7.0e10, 0.33, 2700, 0, 0});
  s += e2eCard("MISOSEL", {5, 1.1e11, 0.31, 4500, 0, 0});
  s += e2eCard("MISOSEL", {6, 2.0e11, 0.29, 7800, 0, 0});
  s += e2eCard("MISOSEL", {7, 1.9e11, 0.28, 7700, 0, 0});
  s += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
  return s + kEnd;
}

// The plies and stiffeners of a written file: per GSLPLATE its angle, its material card's
// Young's modulus and its thickness card's thickness; per GSLSTIFF its angle, its eccentricity
// card's eccentricity, its material card's Young's modulus and its bar's height. 0 where a card is
// missing.
std::vector<std::vector<double>> rtLayersOf(const RtCards& cards) {
  std::vector<std::vector<double>> out;
  auto value = [&cards](const std::string& keyword, double number, size_t at) {
    const E2ECard* c = rtCardNumbered(cards, keyword, number);
    return c && c->values.size() > at ? c->values[at] : 0.0;
  };
  for (const E2ECard& c : cards) {
    if (c.keyword == "GSLPLATE" && c.values.size() >= 8)
      out.push_back({c.values[7], value("MISOSEL", c.values[1], 1), value("GELTH", c.values[6], 1)});
    if (c.keyword == "GSLSTIFF" && c.values.size() >= 9)
      out.push_back({c.values[8], value("GECC", c.values[4], 2), value("MISOSEL", c.values[1], 1),
                     value("GBARM", c.values[6], 1)});
  }
  return out;
}

// Each stiffener of a plate of several plies names the card of its own material and keeps its own
// angle, eccentricity and bar, whatever the order of their values, in the written file and in the
// file written again from it: the two plies, then the three stiffeners, with the deck's values;
// every material number of the element references, plies and stiffeners names a card of the file.
TEST(E2ERoundTripStiffenedShell, StiffenersOfThreeMaterialsOnTwoPliesKeepTheirOwnMaterialsAndValues) {
  const RtRun r = rtRun("stiffened_plies", rtTwoPlyStiffenedPlate());
  ASSERT_EQ(r.reverse.status, 0) << r.reverse.out;
  ASSERT_EQ(r.forward.status, 0) << r.forward.out;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  const RtRun back = rtRun("stiffened_plies_back", r.written);
  ASSERT_EQ(back.reverse.status, 0) << back.reverse.out;
  ASSERT_EQ(back.forward.status, 0) << back.forward.out;
  const std::vector<std::vector<double>> want = {
      {0, 2.1e11, 0.01}, {45, 7.0e10, 0.02}, {90, 0.07, 1.1e11, 0.3}, {0, 0.05, 2.0e11, 0.2}, {90, 0.05, 1.9e11, 0.2}};
  for (const RtRun* run : {&r, &back}) {
    SCOPED_TRACE(run == &r ? "first file" : "second file");
    const RtCards out = e2eCards(run->written);
    EXPECT_EQ(e2eMaterialsWithoutCard(out), std::vector<double>{});
    const std::vector<std::vector<double>> got = rtLayersOf(out);
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k)
      for (size_t i = 0; i < want[k].size(); ++i)
        EXPECT_NEAR(got[k][i], want[k][i], 1e-6 * std::max(1.0, want[k][i])) << k << " " << i;
  }
  // Apart from its date, the second file's cards are the first's.
  RtCards first = e2eCards(r.written), second = e2eCards(back.written);
  for (RtCards* cards : {&first, &second})
    cards->erase(std::remove_if(cards->begin(), cards->end(), [](const E2ECard& c) { return c.keyword == "DATE"; }),
                 cards->end());
  ASSERT_EQ(second.size(), first.size());
  for (size_t k = 0; k < first.size(); ++k) {
    EXPECT_EQ(second[k].keyword, first[k].keyword) << k;
    EXPECT_EQ(second[k].values, first[k].values) << k << " " << first[k].keyword;
  }
}

// Two orthotropic shells of a named set (TEXT type 6) whose material axes follow a cylindrical
// frame given by a TEXT type 16 block on the first element: the frame comes back as the
// axis-definition block of the set's MORSMEL card, with the reference vector, the origin and
// the three axes of the deck, and the set keeps it (its orientation word is not overwritten by
// element angles).
TEST(E2ERoundTripMaterialFrame, ACylindricalFrameOnAShellSetComesBack) {
  std::string d = e2eCard("IDENT", {1, 1, 1});
  for (int j = 0, n = 1; j < 2; ++j)
    for (int i = 0; i < 3; ++i, ++n) d += e2eCard("GCOORD", {double(n), double(i), double(j), 0});
  d += "TEXT      6.00000000E+00  2.10000000E+01  1.00000000E+00  7.20000000E+01\n        SHELL\n";
  d += e2eCard("GELMNT1", {1001, 1, 24, 0, 1, 2, 5, 4});
  d += e2eCard("GELMNT1", {1002, 2, 24, 0, 2, 3, 6, 5});
  for (int e = 1; e <= 2; ++e) d += e2eCard("GELREF1", {double(e), 5, 0, 0, 0, 0, 0, 0, 21, 0, 0, 0});
  d += e2eCard("GELTH", {21, 0.01, 5});
  d += e2eCard("MORSMEL", {5, 1, 0, 0, 7800, 11, 12, 22, 31, 32, 33, 0, 0, 1.2e-5, 0, 2.4e-5, 2.5e-5});
  d += "TEXT      1.60000000E+01  5.00000000E+00  8.00000000E+00  7.20000000E+01\n"
       "        Axis definition for material used by element & property set:\n"
       "          1.00000000E+00  0.00000000E+00FRAMENAME       \n"
       "        CYLINDRICAL     \n"
       "        VECTOR            0.00000000E+00  1.00000000E+00  0.00000000E+00\n"
       "        ORIGIN            1.00000000E+00  2.00000000E+00  3.00000000E+00\n"
       "        R-AXIS            0.00000000E+00  1.00000000E+00  0.00000000E+00\n"
       "        T-AXIS           -1.00000000E+00  0.00000000E+00  0.00000000E+00\n"
       "        Z-AXIS            0.00000000E+00  0.00000000E+00  1.00000000E+00\n";
  d += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
  d += kEnd;
  const RtRun r = rtRun("shell_frame", d);
  ASSERT_EQ(r.reverse.status, 0) << r.reverse.out;
  EXPECT_EQ(e2eSlurp(r.dir + "/shell_frame.fem.err"), "");
  EXPECT_EQ(e2eSlurp(r.dir + "/shell_frame.fem.mlg").find("Overwriting property word [20]"), std::string::npos);
  ASSERT_EQ(r.forward.status, 0) << r.forward.out;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;

  // The block's lines after its TEXT card: the title, element and set, kind, then four rows.
  const size_t at = r.written.find("        Axis definition for material used by element & property set:\n");
  ASSERT_NE(at, std::string::npos) << r.written;
  std::vector<std::string> lines;
  for (size_t from = at; lines.size() < 8 && from < r.written.size();) {
    const size_t end = r.written.find('\n', from);
    lines.push_back(r.written.substr(from, end - from));
    from = end + 1;
  }
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_NE(lines[1].find(" SHELL"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "        CYLINDRICAL");
  const struct {
    const char* label;
    double x, y, z;
  } rows[] = {{"VECTOR", 0, 1, 0}, {"ORIGIN", 1, 2, 3}, {"R-AXIS", 0, 1, 0}, {"T-AXIS", -1, 0, 0}, {"Z-AXIS", 0, 0, 1}};
  for (size_t k = 0; k < 5; ++k) {
    const std::string& line = lines[3 + k];
    ASSERT_GE(line.size(), 72u) << line;
    EXPECT_EQ(line.substr(8, 16).find(rows[k].label), 0u) << line;
    EXPECT_NEAR(std::stod(line.substr(24, 16)), rows[k].x, 1e-6) << line;
    EXPECT_NEAR(std::stod(line.substr(40, 16)), rows[k].y, 1e-6) << line;
    EXPECT_NEAR(std::stod(line.substr(56, 16)), rows[k].z, 1e-6) << line;
  }
}

// Every card kind the reverse translation registers is read and written back by a deck of the
// round-trip table: a card kind added to the reader without a deck here fails.
TEST(E2ERoundTripCoverage, EveryCardKindTheReaderRegistersIsInADeckOfTheTable) {
  const std::set<std::string> kinds = {
      "DATE",    "IDENT",    "GCOORD",   "MORSSOL",  "BNTRCOS", "BNDOF",    "GELMNT1",  "MISOSEL", "MISOPL",  "MORSMEL",
      "MORSSEL", "BNDISPL",  "BNLOAD",   "BNTEMP",   "BGRAV",   "BEUSLO",   "BEUVLO",   "BELLO2",  "BELOAD1", "BEISTE",
      "BNACCLO", "GBARM",    "GBOX",     "GCHAN",    "GCHANR",  "GIORH",    "GIORHR",   "GLSEC",   "GLSECR",  "GPIPE",
      "GUSYI",   "GELTH",    "GBEAMG",   "GSEPSPEC", "GSLAYER", "GSLPLATE", "GSLSTIFF", "GECC",    "GELREF1", "GUNIVEC",
      "GECCEN",  "BELFIX",   "MGDAMP",   "MGMASS",   "MGSPRNG", "GNODE",    "MTRMEL",   "MTRSEL",  "MTRSOL",  "TEXT",
      "TDLOAD",  "TDSETNAM", "GSETMEMB", "BLDEP",    "BNBCD",   "BRIGAC",   "BRIGVE",   "BNMASS",  "IEND"};
  std::set<std::string> registered;
  for (int i = 0; i < zepCardTableSize; ++i) {
    std::string keyword = zepCardTable[i].keyword;
    keyword.erase(keyword.find_last_not_of(' ') + 1);
    registered.insert(keyword);
  }
  EXPECT_EQ(registered, kinds);
  std::set<std::string> inDecks;
  for (const RtCase& c : rtCases())
    for (const E2ECard& card : e2eCards(c.deck)) inDecks.insert(card.keyword);
  // The deck of volume loads, which the file has no card for: its values are not written (above).
  for (const E2ECard& card : e2eCards(rtVolumeLoadsDeck())) inDecks.insert(card.keyword);
  for (const std::string& keyword : registered) EXPECT_TRUE(inDecks.count(keyword)) << keyword << " is in no deck";
}

}  // namespace
#endif
