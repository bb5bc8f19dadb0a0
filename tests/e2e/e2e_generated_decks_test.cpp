// Decks made by a seeded generator over what a user writes: shells, beams and solids on one mesh,
// several load cases holding nodal loads, prescribed displacements with boundary codes, face
// pressures, per-element accelerations on some shells only (uniform or not), temperatures,
// gravity and rigid-body accelerations, and references to nodes, elements and materials that no
// card defines. Each deck goes through the reverse and the forward run and a second trip; the
// written files are held against the deck: no load acts on an element that the deck's load did
// not act on, every per-element acceleration and every displacement that a boundary code drops
// is named in the error file, and the second file holds the first file's cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

struct GdDeck {
  std::string text;
  // Per load case: the external ids of the shells that BEUVLO cards load, and of those that
  // BEUSLO cards load.
  std::map<int, std::set<int>> beuvlo, beuslo;
  std::set<int> tempNodes;  // nodes with a BNTEMP card
  bool wholeModel = false;  // a BRIGAC, BRIGVE or BGRAV card
  // Displacements that a boundary code drops: (node, dof).
  std::set<std::pair<int, int>> dropped;
  std::vector<int> undefinedNodes, undefinedElements;
  // Cards that name what no card defines: keyword, the id and the card's deck line.
  struct Faulty {
    std::string keyword;
    int id, line;
  };
  std::vector<Faulty> faulty;
  std::set<int> beamLoaded;  // beams with a BELOAD1 or BELLO2 card
  std::set<int> frameNodes;  // nodes that a BNDOF card gives frame 5
  int solidFrame = -1;       // the solids' material: -1 isotropic, 0 Cartesian, 1 cylindrical, 2 spherical
  int shells = 0, beams = 0, solids = 0;
};

// A TEXT card's first line.
std::string gdText(double type, double subtype, double records, double chars) {
  char line[96];
  std::snprintf(line, sizeof line, "TEXT    %16.8E%16.8E%16.8E%16.8E\n", type, subtype, records, chars);
  return line;
}

// External ids: shells 100 + k, beams 200 + k, solids 300 + k (internal numbers 1, 2, ...).
GdDeck gdDeck(unsigned seed) {
  std::mt19937 rng(seed);
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto value = [&rng]() { return static_cast<double>(static_cast<int>(rng() % 2001) - 1000) / 100.0; };
  GdDeck d;
  const int nx = 2 + pick(3), ny = 2 + pick(2);
  std::string& s = d.text;
  s = e2eCard("IDENT", {1, 1, 1});
  // The deck line of the next card.
  const auto line = [&s]() { return static_cast<int>(std::count(s.begin(), s.end(), '\n')) + 1; };
  // Nodes of the plate (z = 0) and of the layer above it (z = 1).
  const int layer = (nx + 1) * (ny + 1);
  const auto at = [nx](int i, int j, int k) { return k * 0 + j * (nx + 1) + i + 1; };
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
        s += e2eCard("GCOORD", {double(at(i, j, 0) + k * layer), double(i), double(j), double(k)});
  const int nodes = 2 * layer;
  int internal = 0;
  std::vector<int> shellNumbers, beamNumbers;
  std::map<int, int> externalOf;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = at(i, j, 0), b = at(i + 1, j, 0), c = at(i + 1, j + 1, 0), e = at(i, j + 1, 0);
      ++internal;
      externalOf[internal] = 100 + ++d.shells;
      shellNumbers.push_back(internal);
      s += e2eCard("GELMNT1",
                   {double(externalOf[internal]), double(internal), 24, 0, double(a), double(b), double(c), double(e)});
      if (pick(2) == 0) {
        ++internal;
        externalOf[internal] = 300 + ++d.solids;
        s +=
            e2eCard("GELMNT1", {double(externalOf[internal]), double(internal), 21, 0, double(a), double(b), double(c),
                                double(e), double(a + layer), double(b + layer), double(c + layer), double(e + layer)});
      }
    }
  for (int i = 0; i < nx; ++i) {
    ++internal;
    externalOf[internal] = 200 + ++d.beams;
    beamNumbers.push_back(internal);
    s += e2eCard("GELMNT1", {double(externalOf[internal]), double(internal), 15, 0, double(at(i, 0, 0) + layer),
                             double(at(i + 1, 0, 0) + layer)});
  }
  const bool badMaterial = pick(3) == 0;
  // The solids' material: isotropic, or anisotropic in a Cartesian, cylindrical or spherical frame.
  d.solidFrame = d.solids > 0 ? pick(4) - 1 : -1;
  for (int e = 1; e <= internal; ++e) {
    const int external = externalOf[e];
    const double material = badMaterial && external == 100 + d.shells ? 9 : 3;
    if (external >= 300)
      s += e2eCard("GELREF1", {double(e), d.solidFrame >= 0 ? 4 : material, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    else if (external >= 200)
      s += e2eCard("GELREF1", {double(e), material, 0, 0, 0, 0, 0, 0, 11, 0, 0, 7});
    else
      s += e2eCard("GELREF1", {double(e), material, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  }
  s += e2eCard("GELTH", {1, 0.01 * (1 + pick(5)), 5});
  s += e2eCard("GPIPE", {11, 80, 100, 0, 1, 1});
  s += e2eCard("GUNIVEC", {7, 0, 0, 1});
  s += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0});
  if (d.solidFrame >= 0) {
    std::vector<double> morssol(30, 0.0);
    morssol[0] = 4;
    morssol[1] = 7850;
    for (size_t i = 0; i < 21; ++i) morssol[2 + i] = 1e9 * double(i + 1 + pick(3));
    morssol[29] = 9;
    s += e2eCard("MORSSOL", morssol);
    s += e2eCard("BNTRCOS", {9, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0});
    if (d.solidFrame > 0) {
      s += gdText(16, 4, 8, 72);
      s += "        Axis definition for material used by elem & property set:\n";
      s += "          1.00000000E+00  9.99000000E+02 SOLID\n";
      s += d.solidFrame == 1 ? "        CYLINDRICAL\n" : "        SPHERICAL\n";
      s += "        VECTOR            0.00000000E+00  0.00000000E+00  0.00000000E+00\n";
      s += "        ORIGIN           -1.00000000E+00 -1.00000000E+00  0.00000000E+00\n";
      s += "        R-AXIS            1.00000000E+00  0.00000000E+00  0.00000000E+00\n";
      s += "        T-AXIS            0.00000000E+00  1.00000000E+00  0.00000000E+00\n";
      s += "        Z-AXIS            0.00000000E+00  0.00000000E+00  1.00000000E+00\n";
    }
  }
  // A transformation that some plate nodes take as their frame (a quarter turn about z).
  s += e2eCard("BNTRCOS", {5, 0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0});
  for (int k = 0; k < 1 + pick(3); ++k) {
    const int n = 1 + pick(layer);
    s += e2eCard("BNDOF", {double(n), 5, 5});
    d.frameNodes.insert(n);
  }
  // An MPC: the second top node of the beams follows the first in three translations.
  const int dependent = at(1, 0, 0) + layer, independent = at(0, 0, 0) + layer;
  s += e2eCard("BLDEP", {double(dependent), double(independent), 3, 3, 1, 1, 1, 0, 2, 2, 1, 0, 3, 3, 1, 0});

  const int cases = 2 + pick(2);
  std::map<int, std::map<int, double>> displacement;  // node -> dof -> value (load case 1 .. cases)
  for (int lc = 1; lc <= cases; ++lc) {
    for (int n = 1; n <= nodes; ++n)
      if (pick(4) == 0) {
        if (pick(2) == 0)
          s += e2eCard("BNLOAD", {double(lc), 0, 0, 0, double(n), 3, value(), value(), value()});
        else
          s += e2eCard("BNLOAD",
                       {double(lc), 0, 0, 0, double(n), 6, value(), value(), value(), value(), value(), value()});
      }
    // Per-element accelerations on some shells: one value for all of them, or a value each.
    if (pick(3) != 0) {
      const bool uniform = pick(2) == 0;
      const double ax = value(), ay = value(), az = value();
      for (int e : shellNumbers)
        if (pick(2) == 0 || d.beuvlo[lc].empty()) {
          if (e == shellNumbers.back() && d.beuvlo[lc].size() + 1 == shellNumbers.size()) continue;  // some only
          s += e2eCard("BEUVLO", {double(lc), 0, 0, 0, double(e), 3, 0, uniform ? ax : value(), uniform ? ay : value(),
                                  uniform ? az : value()});
          d.beuvlo[lc].insert(externalOf[e]);
        }
    }
    for (int e : shellNumbers)
      if (pick(3) == 0) {
        s += e2eCard("BEUSLO", {double(lc), 1, 0, 0, double(e), 1, 0, 1, value()});
        d.beuslo[lc].insert(externalOf[e]);
      }
    // Beam loads on some beams: distributed (BELOAD1) or along a line (BELLO2).
    for (int e : beamNumbers)
      if (pick(3) == 0) {
        if (pick(2) == 0)
          s += e2eCard("BELOAD1", {double(lc), 2, 0, 0, double(e), 0, 0, 6, 0, 0, value(), 0, 0, value()});
        else
          s += e2eCard("BELLO2", {double(lc), 0, 0, 0, double(e), 3, 0, 1, 1, value(), value(), value()});
        d.beamLoaded.insert(externalOf[e]);
      }
    if (pick(3) == 0) {
      int n = 1 + pick(nodes);
      if (n == dependent) n = independent;
      const int dof = 1 + pick(3);
      std::vector<double> v = {0, 0, 0};
      v[static_cast<size_t>(dof - 1)] = value();
      if (v[static_cast<size_t>(dof - 1)] == 0) v[static_cast<size_t>(dof - 1)] = 0.5;
      s += e2eCard("BNDISPL", {double(lc), 1, 0, 0, double(n), 3, v[0], v[1], v[2]});
      displacement[n][dof] = v[static_cast<size_t>(dof - 1)];
    }
    if (lc == 1 && pick(3) == 0) {
      const int n = 1 + pick(nodes);
      s += e2eCard("BNTEMP", {double(lc), 1, 0, 0, double(n), 1, 20 + value()});
      d.tempNodes.insert(n);
    }
    if (pick(4) == 0) {
      s += e2eCard("BGRAV", {double(lc), 0, 0, 0, 0, 0, -9.81, 0});
      d.wholeModel = true;
    }
    if (lc == 1 && pick(3) == 0) {
      s += e2eCard("BRIGAC", {double(lc), 0, 0, 0, 0, 0, 0, 0, 0, 0, value(), 0, 0, 0, 0, 0});
      d.wholeModel = true;
    }
    // References that no card defines, of every load card kind in turn: each is an error of the run,
    // and five errors end it, so a deck holds four at most.
    const auto room = [&d]() { return d.faulty.size() < 4; };
    if (pick(3) == 0 && room()) {
      d.undefinedNodes.push_back(900 + lc);
      d.faulty.push_back({"BNLOAD", 900 + lc, line()});
      s += e2eCard("BNLOAD", {double(lc), 0, 0, 0, double(900 + lc), 3, 1, 2, 3});
    }
    if (pick(3) == 0 && room()) {
      d.undefinedElements.push_back(800 + lc);
      d.faulty.push_back({"BEUSLO", 800 + lc, line()});
      s += e2eCard("BEUSLO", {double(lc), 1, 0, 0, double(800 + lc), 1, 0, 1, 5});
    }
    if (pick(3) == 0 && room()) {
      d.faulty.push_back({"BNDISPL", 950 + lc, line()});
      s += e2eCard("BNDISPL", {double(lc), 1, 0, 0, double(950 + lc), 3, 0.5, 0, 0});
    }
    if (pick(3) == 0 && room()) {
      d.faulty.push_back({"BELOAD1", 850 + lc, line()});
      s += e2eCard("BELOAD1", {double(lc), 2, 0, 0, double(850 + lc), 0, 0, 6, 0, 0, 1, 0, 0, 1});
    }
    if (pick(3) == 0 && room()) {
      d.faulty.push_back({"BEUVLO", 870 + lc, line()});
      s += e2eCard("BEUVLO", {double(lc), 0, 0, 0, double(870 + lc), 3, 0, 1, 2, 3});
    }
  }
  // Boundary codes on the displaced nodes: fixed, free or prescribed, dof by dof.
  for (const auto& [n, dofs] : displacement) {
    std::vector<double> codes(6, 2);
    for (int k = 0; k < 6; ++k) codes[static_cast<size_t>(k)] = pick(3);  // 0 free, 1 fixed, 2 prescribed
    // A card of free dofs only sets nothing and leaves the displacements as they are.
    const bool allFree = std::all_of(codes.begin(), codes.end(), [](double c) { return c == 0; });
    for (const auto& [dof, v] : dofs) {
      if (allFree) break;
      const int c = static_cast<int>(codes[static_cast<size_t>(dof - 1)]);
      if (c == 0 || (c == 1 && v != 0)) d.dropped.insert({n, dof});
    }
    std::vector<double> card = {double(n), 6};
    card.insert(card.end(), codes.begin(), codes.end());
    s += e2eCard("BNBCD", card);
  }
  if (pick(2) == 0) {
    d.faulty.push_back({"BNBCD", 990, line()});
    s += e2eCard("BNBCD", {990, 6, 1, 1, 1, 0, 0, 0});
  }
  s += e2eCard("IEND", {0, 0, 0, 0});
  return d;
}

struct GdTrip {
  RunResult reverse, forward;
  std::string reverseErr, forwardErr, written;
};

GdTrip gdTrip(const std::string& name, const std::string& deck) {
  GdTrip t;
  const std::string dir = e2eTmp() + "/e2e_gd_" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string db = e2eNewDatabase("e2e_gd_" + name + "/" + name + ".db");
  std::ofstream(dir + "/" + name + ".fem", std::ios::binary) << deck;
  t.reverse = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", name + ".fem"}, {}, dir);
  t.reverseErr = e2eSlurp(dir + "/" + name + ".fem.err");
  if (t.reverse.status != 0) return t;
  t.forward = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", name + "_" + name}, {}, dir);
  t.forwardErr = e2eSlurp(dir + "/Reader_JobT1.FEM.err");
  t.written = e2eSlurp(dir + "/Reader_JobT1.FEM");
  std::filesystem::remove_all(dir);
  return t;
}

// The external ids of the elements of a written file, by their numbers in it.
std::map<int, int> gdExternal(const std::vector<E2ECard>& cards) {
  std::map<int, int> out;
  for (const E2ECard& c : cards)
    if (c.keyword == "GELMNT1" && c.values.size() >= 2) out[int(c.values[1])] = int(c.values[0]);
  return out;
}

// The ids of "element 7" or "elements 3, 5 and 9" after `from` in the text.
std::set<int> gdNamedIds(const std::string& text) {
  std::set<int> ids;
  std::string digits;
  for (char ch : text + " ") {
    if (ch >= '0' && ch <= '9') {
      digits += ch;
    } else if (!digits.empty()) {
      ids.insert(std::stoi(digits));
      digits.clear();
    }
  }
  return ids;
}

// Per load case, the elements that the error file says an inertial load acts on alone.
std::map<int, std::set<int>> gdWarnedInertial(const std::string& err) {
  std::map<int, std::set<int>> out;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    const std::string head = "WARNING - The inertial load LBC [Inertial_lc";
    if (line.rfind(head, 0) != 0) continue;
    const int lc = std::stoi(line.substr(head.size()));
    const size_t on = line.find(" acts on "), only = line.find(" only,");
    if (on == std::string::npos || only == std::string::npos) continue;
    const std::set<int> ids = gdNamedIds(line.substr(on + 9, only - on - 9));
    out[lc].insert(ids.begin(), ids.end());
  }
  return out;
}

// The card lists as multisets of values per keyword, trailing zeros left out. As the README's
// second-trip list says, load cards of one node, element side or of the whole model add up when
// read back, and a BNBCD card of codes 0 only is not written again: such cards are taken as their
// sum, the codes left out.
std::map<std::string, std::multiset<std::vector<float>>> gdByKeyword(const std::vector<E2ECard>& cards) {
  std::map<std::string, std::multiset<std::vector<float>>> out;
  std::map<std::pair<std::string, std::vector<double>>, std::vector<double>> sums;
  for (const E2ECard& c : cards) {
    const size_t head = c.keyword == "BNLOAD" ? 6 : c.keyword == "BEUSLO" ? 8 : c.keyword == "BGRAV" ? 4 : 0;
    if (head > 0 && c.values.size() >= head) {
      std::vector<double>& sum = sums[{c.keyword, std::vector<double>(c.values.begin(), c.values.begin() + head)}];
      sum.resize(std::max(sum.size(), c.values.size() - head), 0.0);
      for (size_t k = head; k < c.values.size(); ++k) sum[k - head] += c.values[k];
      continue;
    }
    if (c.keyword == "BNBCD" && std::all_of(c.values.begin() + std::min<size_t>(2, c.values.size()), c.values.end(),
                                            [](double v) { return v == 0; }))
      continue;
    std::vector<float> v(c.values.begin(), c.values.end());
    while (!v.empty() && v.back() == 0) v.pop_back();
    out[c.keyword].insert(v);
  }
  for (const auto& [key, sum] : sums) {
    std::vector<float> v(key.second.begin(), key.second.end());
    for (double x : sum) v.push_back(static_cast<float>(std::round(x * 100.0) / 100.0));
    while (!v.empty() && v.back() == 0) v.pop_back();
    out[key.first].insert(v);
  }
  return out;
}

TEST(E2EGeneratedDecks, LoadsStayOnTheirElementsAndEveryDroppedValueIsNamed) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const GdDeck d = gdDeck(seed);
    const std::string name = "gen" + std::to_string(seed);
    const GdTrip first = gdTrip(name, d.text);
    ASSERT_EQ(first.reverse.status, 0) << first.reverse.out;
    ASSERT_EQ(first.forward.status, 0) << first.forward.out;
    const std::vector<E2ECard> out = e2eCards(first.written);
    const std::map<int, int> external = gdExternal(out);

    // Element loads of the file act on elements that the deck's loads of that kind acted on.
    std::set<int> pressed, warmed;
    for (const auto& [lc, ids] : d.beuslo) pressed.insert(ids.begin(), ids.end());
    std::set<int> nodesOfFile;  // file node numbers of the deck's temperatures: by coordinates
    std::map<std::vector<double>, int> deckNodeAt;
    for (const E2ECard& c : e2eCards(d.text))
      if (c.keyword == "GCOORD") deckNodeAt[{c.values[1], c.values[2], c.values[3]}] = int(c.values[0]);
    std::map<int, int> deckNode;
    for (const E2ECard& c : out)
      if (c.keyword == "GCOORD" && deckNodeAt.count({c.values[1], c.values[2], c.values[3]}))
        deckNode[int(c.values[0])] = deckNodeAt[{c.values[1], c.values[2], c.values[3]}];
    std::map<int, std::vector<int>> elementNodes;  // by external id, deck node numbers
    for (const E2ECard& c : out) {
      if (c.keyword != "GELMNT1") continue;
      for (size_t k = 4; k < c.values.size(); ++k) elementNodes[int(c.values[0])].push_back(deckNode[int(c.values[k])]);
    }
    for (const E2ECard& c : out) {
      if (c.keyword == "BEUSLO") {
        ASSERT_GE(c.values.size(), 5u);
        EXPECT_TRUE(pressed.count(external.at(int(c.values[4]))))
            << "pressure on element " << external.at(int(c.values[4]));
      }
      if (c.keyword == "BEISTE") {
        const int e = external.at(int(c.values[4]));
        bool warm = false;
        for (int n : elementNodes[e]) warm = warm || d.tempNodes.count(n);
        EXPECT_TRUE(warm) << "temperature on element " << e;
      }
      EXPECT_NE(c.keyword, "BEUVLO");
      if (c.keyword == "BELOAD1" || c.keyword == "BELLO2") {
        ASSERT_GE(c.values.size(), 5u);
        EXPECT_TRUE(d.beamLoaded.count(external.at(int(c.values[4]))))
            << c.keyword << " on element " << external.at(int(c.values[4]));
      }
      if (c.keyword == "BRIGAC" || c.keyword == "BRIGVE" || c.keyword == "BGRAV") {
        EXPECT_TRUE(d.wholeModel) << c.keyword << " written for a deck without a whole-model load";
      }
    }
    // Every per-element acceleration is named with its elements, load case by load case.
    EXPECT_EQ(gdWarnedInertial(first.forwardErr), d.beuvlo) << first.forwardErr;
    // Every displacement a boundary code drops has its line.
    for (const auto& [node, dof] : d.dropped)
      EXPECT_NE(
          first.reverseErr.find("gives dof " + std::to_string(dof) + " of node " + std::to_string(node) + " the code"),
          std::string::npos)
          << "node " << node << " dof " << dof << "\n"
          << first.reverseErr;
    // Cards naming what no card defines are named by their ids.
    for (int n : d.undefinedNodes)
      EXPECT_NE((first.reverseErr + first.reverse.out).find("node " + std::to_string(n)), std::string::npos) << n;
    for (int e : d.undefinedElements)
      EXPECT_NE((first.reverseErr + first.reverse.out).find("element " + std::to_string(e)), std::string::npos) << e;
    // Each card that names what no card defines has a line of the error file naming its keyword, its
    // line and the id.
    for (const GdDeck::Faulty& f : d.faulty) {
      bool named = false;
      std::istringstream lines(first.reverseErr);
      for (std::string l; std::getline(lines, l) && !named;)
        named = l.find(f.keyword) != std::string::npos &&
                l.find("line " + std::to_string(f.line)) != std::string::npos &&
                l.find(" " + std::to_string(f.id)) != std::string::npos;
      EXPECT_TRUE(named) << f.keyword << " " << f.id << " of line " << f.line << "\n" << first.reverseErr;
    }
    // The nodes' frames: BNDOF cards when the file holds supports, else each node named.
    if (std::none_of(out.begin(), out.end(), [](const E2ECard& c) { return c.keyword == "BNDOF"; })) {
      for (int n : d.frameNodes) {
        EXPECT_NE(first.forwardErr.find("WARNING - Node " + std::to_string(n) + " (node "), std::string::npos)
            << n << "\n"
            << first.forwardErr;
      }
    }
    // The MPC is written.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const E2ECard& c) { return c.keyword == "BLDEP"; }), 1);

    // The second trip: the same cards, but for the inertial cards the README names.
    const GdTrip second = gdTrip(name + "_again", first.written);
    ASSERT_EQ(second.reverse.status, 0) << second.reverse.out;
    ASSERT_EQ(second.forward.status, 0) << second.forward.out;
    auto once = gdByKeyword(out), twice = gdByKeyword(e2eCards(second.written));
    once.erase("DATE");
    twice.erase("DATE");
    // As the README's second-trip list says, the transformation cards of the elements of a solid
    // material in a cylindrical or spherical frame are numbered on from the frames the database
    // holds at each trip.
    if (d.solidFrame > 0)
      for (const char* k : {"BNTRCOS", "MTRSOL", "GELREF1"}) {
        once.erase(k);
        twice.erase(k);
      }
    // The transformation card of a solid material takes another number at each trip.
    if (d.solidFrame >= 0)
      for (const char* k : {"BNTRCOS", "MORSSOL"}) {
        once.erase(k);
        twice.erase(k);
      }
    const size_t brigac = once.count("BRIGAC") ? once.at("BRIGAC").size() : 0;
    if (brigac > 1) {
      // The first of load case 1 stays; each further one is named in the error file.
      EXPECT_EQ(twice.count("BRIGAC") ? twice.at("BRIGAC").size() : 0, 1u);
      size_t named = 0;
      for (size_t at = second.reverseErr.find("WARNING - The BRIGAC card of line "); at != std::string::npos;
           at = second.reverseErr.find("WARNING - The BRIGAC card of line ", at + 1))
        ++named;
      EXPECT_EQ(named, brigac - 1) << second.reverseErr;
      once.erase("BRIGAC");
      twice.erase("BRIGAC");
    }
    EXPECT_EQ(once, twice);
  }
}

// A plate deck with one card that names a node, element or frame that no card defines: each kind
// of card is named in the error file with its keyword, its deck line and the id. A GELMNT1 card on
// such a node refuses the deck; every other card leaves the rest of the deck stored.
TEST(E2EGeneratedDecks, EachCardNamingWhatNoCardDefinesIsNamedWithItsLine) {
  struct Case {
    std::string keyword;
    std::vector<double> values;
    int id, status;
  };
  const std::vector<Case> cases = {
      {"BNLOAD", {1, 0, 0, 0, 97, 3, 1, 2, 3}, 97, 0},
      {"BNDISPL", {1, 1, 0, 0, 97, 3, 0.5, 0, 0}, 97, 0},
      {"BNTEMP", {1, 1, 0, 0, 97, 1, 20}, 97, 0},
      {"BNACCLO", {1, 0, 0, 0, 97, 6, 0, 0, 0, 0, 0, 2}, 97, 0},
      {"BNBCD", {97, 6, 1, 1, 1, 0, 0, 0}, 97, 0},
      {"BEUSLO", {1, 1, 0, 0, 77, 1, 0, 1, 5}, 77, 0},
      {"BEUVLO", {1, 0, 0, 0, 77, 3, 0, 1, 2, 3}, 77, 0},
      {"BEISTE", {1, 1, 0, 1, 77, 4, 0, 20, 20, 20, 20}, 77, 0},
      {"BELOAD1", {1, 2, 0, 0, 77, 0, 0, 6, 0, 0, 1, 0, 0, 1}, 77, 0},
      {"BELLO2", {1, 0, 0, 0, 77, 3, 0, 1, 1, 5, 5, 5}, 77, 0},
      {"BLDEP", {97, 1, 3, 1, 1, 1, 1, 0}, 97, 0},
      {"BNDOF", {2, 99, 99}, 99, 0},
      {"GELREF1", {77, 3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, 77, 0},
      {"MTRMEL", {77, 30}, 77, 0},
      {"MTRSEL", {77, 30}, 77, 0},
      {"GELMNT1", {113, 13, 24, 0, 1, 2, 7, 97}, 97, 255},
  };
  std::string base =
      e2ePlateMesh(1, 0) + e2eCard("GELTH", {1, 0.01, 5}) + e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0});
  const int line = static_cast<int>(std::count(base.begin(), base.end(), '\n')) + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    const GdTrip t = gdTrip("faulty_" + c.keyword, base + e2eCard(c.keyword, c.values) + e2eCard("IEND", {0, 0, 0, 0}));
    EXPECT_EQ(t.reverse.status, c.status) << t.reverse.out;
    bool named = false;
    std::istringstream lines(t.reverseErr);
    for (std::string l; std::getline(lines, l) && !named;)
      named = l.find(c.keyword) != std::string::npos && l.find("line " + std::to_string(line)) != std::string::npos &&
              l.find(" " + std::to_string(c.id)) != std::string::npos;
    EXPECT_TRUE(named) << t.reverseErr;
    if (c.status == 0) {
      EXPECT_EQ(t.forward.status, 0) << t.forward.out;
      EXPECT_EQ(e2eCards(t.written).size() > 12, true);
    }
  }
}

TEST(E2EGeneratedDecks, AUniformAccelerationOnSomeShellsIsNotWrittenForTheWholeModel) {
  // Four of twelve shells with (0, 0, -9); one with (4, 0, 0) in a second load case.
  std::string deck = e2ePlateMesh(1, 0);
  deck += e2eCard("GELTH", {1, 0.01, 5});
  deck += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0});
  for (int e : {2, 3, 6, 7}) deck += e2eCard("BEUVLO", {1, 0, 0, 0, double(e), 3, 0, 0, 0, -9});
  deck += e2eCard("BEUVLO", {2, 0, 0, 0, 11, 3, 0, 4, 0, 0});
  deck += e2eCard("IEND", {0, 0, 0, 0});
  const GdTrip t = gdTrip("uniform", deck);
  ASSERT_EQ(t.reverse.status, 0) << t.reverse.out;
  ASSERT_EQ(t.forward.status, 0) << t.forward.out;
  for (const E2ECard& c : e2eCards(t.written)) {
    EXPECT_NE(c.keyword, "BRIGAC");
    EXPECT_NE(c.keyword, "BRIGVE");
  }
  const std::map<int, std::set<int>> expected = {{1, {102, 103, 106, 107}}, {2, {111}}};
  EXPECT_EQ(gdWarnedInertial(t.forwardErr), expected) << t.forwardErr;
}

TEST(E2EGeneratedDecks, TheForwardFilesOfADatabaseOnALongPathLieBesideIt) {
  // A path of more than 300 characters: the files go beside the database, not above it.
  std::string dir = e2eTmp() + "/e2e_gd_long";
  std::filesystem::remove_all(dir);
  for (int i = 0; i < 6; ++i) dir += "/" + std::string(50, static_cast<char>('a' + i));
  std::filesystem::create_directories(dir);
  ASSERT_GT(dir.size(), 300u);
  const std::string db = dir + "/plate.db";
  ASSERT_EQ(e2eRun({KDBINIT_EXE, db}).status, 0);
  std::string deck = e2ePlateMesh(1, 0) + e2eCard("GELTH", {1, 0.01, 5}) +
                     e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0}) + e2eCard("IEND", {0, 0, 0, 0});
  std::ofstream(dir + "/plate.fem", std::ios::binary) << deck;
  const RunResult reverse = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", dir + "/plate.fem"}, {}, dir);
  ASSERT_EQ(reverse.status, 0) << reverse.out;
  const RunResult forward = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "plate_plate"}, {}, e2eTmp());
  ASSERT_EQ(forward.status, 0) << forward.out;
  for (const char* file : {"/Reader_JobT1.FEM", "/Reader_JobT1.FEM.err", "/Reader_JobT1.FEM.mlg"})
    EXPECT_TRUE(std::filesystem::exists(dir + file)) << file;
  EXPECT_EQ(e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM")).size() > 12, true);
  std::filesystem::remove_all(e2eTmp() + "/e2e_gd_long");
}

}  // namespace
#endif
