// Pick lists of nodes, elements, MPCs and connectors evaluated against a
// database that the reverse translation of a small deck made: locations,
// labels, ids, and the nodes of elements and of their faces, edges and
// vertices, checked against the deck's own coordinates and connectivity.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lp/eval/lpevalfem.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpstore.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

// Each test runs on a fresh database: SetUp writes the deck, runs the translator on it and opens
// the result, and the tests then evaluate pick lists in two ways. evaluate() sends a whole
// pick-list text through LpEval, while direct() parses one sublist and hands it to a single
// evaluator, so that the error item left in the sublist can be read. The static readers below pull
// text, integers, reals or errors out of a sublist by attribute number. Sublists are pointers into
// the fixture's stores and live only as long as the store does.
constexpr int kModeId = 4, kModeLabel = 5, kModeLocation = 7;
constexpr int kAttrId = 1, kAttrLabel = 2, kAttrLocation = 11, kAttrDimensionality = 17, kAttrFaceNumber = 18,
              kAttrEdgeNumber = 19, kAttrNodeCount = 21, kAttrNodeList = 22;

using Xyz = std::array<double, 3>;

// The deck: two four-node shells 1001 (nodes 1 2 3 4) and 1002 (2 5 6 3) in
// z = 0, an eight-node hexahedron 1003 on the unit cube over z = 1 .. 2
// (nodes 7 to 14), and two MPCs.
const std::map<int, Xyz> kNodes = {{1, {0, 0, 0}},  {2, {1, 0, 0}},  {3, {1, 1, 0}},  {4, {0, 1, 0}}, {5, {2, 0, 0}},
                                   {6, {2, 1, 0}},  {7, {0, 0, 1}},  {8, {1, 0, 1}},  {9, {1, 1, 1}}, {10, {0, 1, 1}},
                                   {11, {0, 0, 2}}, {12, {1, 0, 2}}, {13, {1, 1, 2}}, {14, {0, 1, 2}}};
// Restates by hand the connectivity on the GELMNT1 cards, unlike kNodes, from which the deck is
// generated; a change to those cards has to be made here too.
const std::map<int, std::vector<int>> kElements = {
    {1001, {1, 2, 3, 4}}, {1002, {2, 5, 6, 3}}, {1003, {7, 8, 9, 10, 11, 12, 13, 14}}};

// GELMNT1 gives each element two numbers, such as 1001 and 1. The GELREF1 cards refer to the
// second, the pick lists of the tests to the first.
std::string lpFemDeck() {
  std::string deck = e2eCard("IDENT", {1, 1, 1});
  for (const auto& [id, p] : kNodes) deck += e2eCard("GCOORD", {double(id), p[0], p[1], p[2]});
  deck += e2eCard("GELMNT1", {1001, 1, 24, 0, 1, 2, 3, 4});
  deck += e2eCard("GELMNT1", {1002, 2, 24, 0, 2, 5, 6, 3});
  deck += e2eCard("GELMNT1", {1003, 3, 21, 0, 7, 8, 9, 10, 11, 12, 13, 14});
  // Both shells point at thickness card 12; the hexahedron's card has 0 in that place.
  for (int e : {1, 2}) deck += e2eCard("GELREF1", {double(e), 3, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0});
  deck += e2eCard("GELREF1", {3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  deck += e2eCard("GELTH", {12, 0.01, 5});
  deck += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
  // The two counts after the node numbers match the groups of four values that follow: 3 3 has
  // three groups, and 2 2 on the next card has two.
  deck += e2eCard("BLDEP", {5, 2, 3, 3, 1, 1, 1, 0, 2, 2, 1, 0, 3, 3, 1, 0});
  deck += e2eCard("BLDEP", {6, 3, 2, 2, 1, 1, 1, 0, 2, 2, 1, 0});
  deck += e2eCard("IEND", {0, 0, 0, 0});
  return deck;
}

// Owns the two stores behind the sublists that the tests read. The readers are static because they
// need nothing but the sublist.
class E2ELpFem : public dbtest::SessionTest {
 protected:
  // Runs even when an ASSERT in SetUp failed, so either store may still be null. The stores go
  // before the base class ends the session.
  void TearDown() override {
    if (store_) LpEvalCleanup(store_);
    if (scratch_) LpEvalCleanup(scratch_);
    dbtest::SessionTest::TearDown();
  }
  // Cleaning up the previous store ends the life of the sublists returned by the last call, so
  // copy out what is needed before evaluating again. Callers that pass no status see a failure
  // only through the returned list.
  std::vector<LpNode*> evaluate(const std::string& text, int mode, int* status = nullptr) {
    if (store_) LpEvalCleanup(store_);
    store_ = nullptr;
    const int st = LpEval(text.c_str(), mode, &store_);
    if (status) *status = st;
    std::vector<LpNode*> out;
    // The top-level list is a chain of pair cells, each holding one sublist as its value; a null
    // store gives an empty result.
    for (LpNode* p = store_ ? store_->head : nullptr; p && p->kind == LP_NODE_PAIR; p = p->next)
      out.push_back(static_cast<LpNode*>(p->value));
    return out;
  }
  // One sublist text, such as (Node (Id 7)), through an evaluator.
  LpNode* direct(int (*evaluator)(LpEvalStore*, LpNode*), const std::string& sublist, int* status) {
    // Created on first use and kept until TearDown, so sublists from earlier direct() calls stay
    // valid, unlike those of evaluate().
    if (!scratch_) scratch_ = LpEvalStoreCreate(LP_STORE_BLOCK_SIZE);
    LpNode* list = nullptr;
    // The added parentheses make a list of one sublist, ((Node (Id 7))), whose first value is the
    // sublist itself.
    EXPECT_EQ(LpEvalParseText(scratch_, ("(" + sublist + ")").c_str(), &list), 0) << sublist;
    LpNode* s = static_cast<LpNode*>(list->value);
    *status = evaluator(scratch_, s);
    return s;
  }
  // The number that names the entity: the Id attribute's, else the Label's.
  static std::string name(LpNode* s) {
    const std::string id = value(s, kAttrId);
    return id.empty() ? value(s, kAttrLabel) : id;
  }
  // A missing attribute reads as an empty string, which name() relies on to fall back to the
  // label.
  static std::string value(LpNode* s, int attribute) {
    const char* v = LpItemFirstValue(LpItemFind(s, attribute));
    return v ? v : "";
  }
  // The array sits in an atom in the cell after the attribute's name. Its size is kept in bytes,
  // so 12 bytes are three words; a missing attribute or an atom of another type gives an empty
  // vector, which the size checks in the tests catch.
  static std::vector<int> words(LpNode* s, int attribute) {
    LpNode* item = LpItemFind(s, attribute);
    if (!item || !item->next) return {};
    const auto* atom = static_cast<const LpNode*>(item->next->value);
    if (!atom || atom->type != LP_ATOM_ARRAY) return {};
    const auto* array = static_cast<const LpArrayValue*>(atom->value);
    return std::vector<int>(array->words, array->words + array->bytes / 4);
  }
  static std::vector<float> reals(LpNode* s, int attribute) {
    const std::vector<int> w = words(s, attribute);
    std::vector<float> out(w.size());
    // The bits are copied, not converted: the array holds 32-bit reals that words() has read as
    // integers.
    std::memcpy(out.data(), w.data(), 4 * w.size());
    return out;
  }
  // The (Error (Name code)) of a sublist as "Name code"; empty without one.
  static std::string error(LpNode* s) {
    // Starts after the first cell, which holds the class name. For (Error (Location 13000020)) the
    // inner pair supplies both parts, giving "Location 13000020".
    for (LpNode* p = s->next; p && p->kind == LP_NODE_PAIR; p = p->next) {
      auto* item = static_cast<LpNode*>(p->value);
      const char* name = item && item->kind == LP_NODE_PAIR ? LpItemText(static_cast<LpNode*>(item->value)) : nullptr;
      if (!name || std::string(name) != "Error" || !item->next) continue;
      auto* inner = static_cast<LpNode*>(item->next->value);
      return std::string(LpItemText(static_cast<LpNode*>(inner->value))) + " " + LpItemFirstValue(inner);
    }
    return "";
  }
  static std::string cls(LpNode* s) { return LpItemText(static_cast<const LpNode*>(s->value)); }

  void SetUp() override {
    dbtest::SessionTest::SetUp();
    // The directory has to exist before the database is created inside it.
    const std::string dir = e2eTmp() + "/e2e_lp_fem";
    mkdir(dir.c_str(), 0755);
    const std::string db = e2eNewDatabase("e2e_lp_fem/lp.db");
    ASSERT_FALSE(db.empty());
    const std::string deck = dir + "/lp.fem";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the translator reads it.
    std::ofstream(deck) << lpFemDeck();
    RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
    ASSERT_EQ(rev.status, 0) << rev.out;
    ASSERT_EQ(open(db), 0);
  }
  LpEvalStore* store_ = nullptr;
  LpEvalStore* scratch_ = nullptr;
};

// Ranges read first:last:step and keep the order of the text: 14:7:-3 gives 14, 11 and 8, as the
// next step, 5, would pass 7.
TEST_F(E2ELpFem, NodeRangesGiveTheDeckCoordinates) {
  struct {
    const char* text;
    std::vector<int> ids;
  } cases[] = {
      {"Node 1:5:2", {1, 3, 5}},
      {"Node 14:7:-3", {14, 11, 8}},
      {"Node 2 6 11:13", {2, 6, 11, 12, 13}},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::vector<LpNode*> got = evaluate(c.text, kModeLocation, &status);
    EXPECT_EQ(status, 0) << c.text;
    ASSERT_EQ(got.size(), c.ids.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      const int id = c.ids[i];
      EXPECT_EQ(cls(got[i]), "Node");
      EXPECT_EQ(name(got[i]), std::to_string(id)) << c.text;
      const std::vector<float> xyz = reals(got[i], kAttrLocation);
      ASSERT_EQ(xyz.size(), 3u) << c.text << " " << id;
      // The evaluated coordinates are single precision, so the deck's doubles are narrowed before
      // the comparison.
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(xyz[k], static_cast<float>(kNodes.at(id)[k])) << id;
    }
  }
  // Label and Id of nodes and elements: the label is the id.
  for (const char* text : {"Node 4", "Element 1002"}) {
    std::vector<LpNode*> got = evaluate(text, kModeLabel);
    ASSERT_EQ(got.size(), 1u);
    // The expected label is whatever follows the blank, "1002" for "Element 1002".
    EXPECT_EQ(value(got[0], kAttrLabel), std::string(text).substr(std::string(text).find(' ') + 1)) << text;
    got = evaluate(text, kModeId);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(error(got[0]), "") << text;
  }
  // A node the deck does not hold: the error stays in its sublist.
  int status = 0;
  LpNode* missing = direct(LpaEvalFiniteElementNode, "(Node (Id 99))", &status);
  EXPECT_EQ(status, 13000020);
  EXPECT_EQ(error(missing), "Location 13000020");
}

// Picks go down one level per number: element, face, edge, vertex. The faces collected in the
// first loop are the reference for the edges in the next.
TEST_F(E2ELpFem, ElementsAndTheirFacesEdgesAndVertices) {
  // Whole elements: the deck's connectivity.
  for (const auto& [id, nodes] : kElements) {
    const std::vector<LpNode*> got = evaluate("Element " + std::to_string(id), kModeLocation);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(value(got[0], kAttrDimensionality), id == 1003 ? "3" : "2") << id;
    EXPECT_EQ(value(got[0], kAttrNodeCount), std::to_string(nodes.size())) << id;
    EXPECT_EQ(words(got[0], kAttrNodeList), nodes) << id;
  }
  // The hexahedron's six faces: four of its nodes each, lying in one of the
  // cube's six planes, every plane once.
  std::set<std::pair<int, double>> planes;
  std::vector<std::vector<int>> faces;
  for (int f = 1; f <= 6; ++f) {
    const std::vector<LpNode*> got = evaluate("Element 1003." + std::to_string(f), kModeLocation);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(name(got[0]), "1003");
    EXPECT_EQ(value(got[0], kAttrFaceNumber), std::to_string(f));
    std::vector<int> nodes = words(got[0], kAttrNodeList);
    ASSERT_EQ(nodes.size(), 4u) << f;
    EXPECT_EQ(std::set<int>(nodes.begin(), nodes.end()).size(), 4u) << f;
    // Finds the axis along which all four nodes share a coordinate. Nodes 7, 8, 9 and 10 share z =
    // 1, so that face is recorded as {2, 1}. Four different corners of a cube cannot share two
    // coordinates, so at most one axis fits.
    int fixed = -1;
    for (int k = 0; k < 3; ++k)
      if (std::all_of(nodes.begin(), nodes.end(), [&](int n) { return kNodes.at(n)[k] == kNodes.at(nodes[0])[k]; }))
        fixed = k;
    ASSERT_NE(fixed, -1) << "face " << f << " is not in a plane of the cube";
    // Exact doubles work as set keys here because they come from kNodes, not from the database.
    planes.insert({fixed, kNodes.at(nodes[0])[fixed]});
    faces.push_back(nodes);
  }
  // The set drops duplicates, so six entries from six faces mean that no plane was met twice.
  EXPECT_EQ(planes.size(), 6u);
  // Edges of the faces: two nodes of the face one unit apart along one axis;
  // their vertices: the edge's end nodes.
  for (int f = 1; f <= 6; ++f)
    for (int g = 1; g <= 4; ++g) {
      const std::string e = "Element 1003." + std::to_string(f) + "." + std::to_string(g);
      std::vector<LpNode*> got = evaluate(e, kModeLocation);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(value(got[0], kAttrEdgeNumber), std::to_string(g));
      const std::vector<int> edge = words(got[0], kAttrNodeList);
      ASSERT_EQ(edge.size(), 2u) << e;
      const std::vector<int>& face = faces[f - 1];
      EXPECT_TRUE(std::count(face.begin(), face.end(), edge[0]) && std::count(face.begin(), face.end(), edge[1])) << e;
      const Xyz &a = kNodes.at(edge[0]), &b = kNodes.at(edge[1]);
      // The sum of the coordinate differences tells an edge from a diagonal: nodes 7 and 8 give 1,
      // nodes 7 and 9 give 2.
      EXPECT_DOUBLE_EQ(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]), 1.0) << e;
      for (int v : {1, 2}) {
        got = evaluate(e + "." + std::to_string(v), kModeLocation);
        ASSERT_EQ(got.size(), 1u);
        // Vertex 1 is the first node of the edge's list and vertex 2 the second, so the order
        // matters here.
        EXPECT_EQ(words(got[0], kAttrNodeList), std::vector<int>{edge[v - 1]}) << e << "." << v;
      }
    }
  // The shells' edges: pairs of neighbours in the deck's connectivity.
  for (int g = 1; g <= 4; ++g) {
    const std::vector<LpNode*> got = evaluate("Element 1002.1." + std::to_string(g), kModeLocation);
    ASSERT_EQ(got.size(), 1u);
    std::vector<int> edge = words(got[0], kAttrNodeList);
    ASSERT_EQ(edge.size(), 2u);
    const std::vector<int>& n = kElements.at(1002);
    const auto at = std::find(n.begin(), n.end(), edge[0]) - n.begin();
    // find() gives position 4 for a node outside the element; stopping here keeps the modulo below
    // from hiding that.
    ASSERT_LT(at, 4) << g;
    // Either direction is accepted. For node 2 at position 0 the neighbours are node 5 at 1 and
    // node 3 at (0 + 3) % 4 = 3.
    EXPECT_TRUE(edge[1] == n[(at + 1) % 4] || edge[1] == n[(at + 3) % 4]) << g;
  }
  // Numbers the element cannot have.
  struct {
    const char* text;
    // Attribute name and code as error() joins them; the code alone is also the status expected
    // from the evaluator.
    const char* error;
  } bad[] = {
      {"(Element (Id 1003.7))", "FaceNumber 14000158"},       {"(Element (Id 1003.1.9))", "EdgeNumber 14000159"},
      {"(Element (Id 1003.1.1.3))", "VertexNumber 14000160"}, {"(Element (Id 1003.1.1.1.1))", "TopologyId 14000156"},
      {"(Element (Id 1004))", "TopologyId 13000021"},
  };
  for (const auto& c : bad) {
    int status = 0;
    LpNode* s = direct(LpaEvalFiniteElementElement, c.text, &status);
    EXPECT_EQ(error(s), c.error) << c.text;
    EXPECT_EQ(std::to_string(status), std::string(c.error).substr(std::string(c.error).find(' ') + 1)) << c.text;
  }
}

TEST_F(E2ELpFem, MpcsAndConnectors) {
  // The two BLDEP cards are MPCs 1000 and 1001; the deck has no connector.
  int status = -1;
  std::vector<LpNode*> got = evaluate("MPC 1000 MPC 1001", kModeLocation, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(got.size(), 2u);
  for (LpNode* s : got) EXPECT_EQ(error(s), "");
  struct {
    // The evaluator is part of the case, so location, label and id evaluators share one set of
    // checks.
    int (*evaluator)(LpEvalStore*, LpNode*);
    const char* text;
    // Compared as a prefix: "Location" alone accepts any code, and an empty string stands for
    // success.
    const char* error;
  } cases[] = {
      {LpaEvalLabelMPC, "(MPC (Id 1001))", ""},
      {LpaEvalFiniteElementMPC, "(MPC (Id 1002))", "Location"},
      {LpaEvalFiniteElementConnector, "(Connector (Id 5))", "Location 13000243"},
      {LpaEvalLabelConnector, "(Connector (Id 5))", "Label 13000243"},
      {LpaEvalIdConnector, "(Connector (Label 5))", "Id 13000243"},
      {LpaEvalFiniteElementConnector, "(Connector)", "Location 14000395"},
  };
  for (const auto& c : cases) {
    LpNode* s = direct(c.evaluator, c.text, &status);
    const std::string e = error(s);
    // An empty prefix matches any error text, so the next check is the one that makes the success
    // case demand no error.
    EXPECT_EQ(e.substr(0, std::string(c.error).size()), c.error) << c.text << ": " << e;
    EXPECT_EQ(e.empty(), std::string(c.error).empty()) << c.text << ": " << e;
    // Status and error item have to agree: zero exactly when the sublist carries no error.
    EXPECT_EQ(status == 0, e.empty()) << c.text;
  }
}

}  // namespace
#endif
