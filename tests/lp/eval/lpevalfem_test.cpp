// Evaluate Location, GeometryDefinition, Label and Id of nodes, elements,
// MPCs and connectors.
#include "lp/eval/lpevalfem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpstore.h"
#include "tests/lp/eval/lptestlist.h"
#include "tests/lp/lptestmodel.h"

namespace {

// Runs pick lists and parsed expressions through the evaluator and compares the resulting
// sublists, attribute by attribute or as whole text. The fixture adds a shell, a twenty-node
// hexahedron and an MPC to the base model, and evaluate() keeps its latest result in store_, where
// the text comparisons read it back. Some tests also call evaluators directly on lists parsed into
// a store of their own, which they clean up themselves. An entity that fails keeps its sublist
// with an Error attribute holding the failed attribute and its status, while the pick list as a
// whole still answers 0.
constexpr int kModeId = 4, kModeLabel = 5, kModeGeometry = 6, kModeLocation = 7;

// Attribute codes of row 6 read back by the tests.
constexpr int kAttrId = 1, kAttrLabel = 2, kAttrClassName = 15, kAttrTopologyId = 16, kAttrDimensionality = 17,
              kAttrFaceNumber = 18, kAttrEdgeNumber = 19, kAttrVertexNumber = 20, kAttrNodeCount = 21,
              kAttrNodeList = 22;

class LpEvalFem : public lptest::LpModel {
 protected:
  void SetUp() override {
    lptest::LpModel::SetUp();
    // A four-node shell with its one face, and a twenty-node hexahedron with
    // six faces of four edges.
    const int quadEdges[] = {1, 2, 2, 3, 3, 4, 4, 1};
    const int quadLeading[] = {1};
    // A face lists edge numbers counted from 1, and an edge lists positions in the element's node
    // list. For element 50 with nodes 1, 2, 5, 4, edge 2 of face 1 is positions 2 and 3, that is
    // nodes 2 and 5.
    const int quadFace[] = {1, 2, 3, 4};
    ASSERT_EQ(DbFCreateElemTopology(91, "TQUAD4", 2, 1, 4, 4, 0, 0, 0, 4, 1, 4, 0, 0, 0, 4, 91, quadEdges, quadLeading,
                                    quadFace, nullptr, nullptr),
              0);
    // Each edge is a triple of end, mid-side and end position, so edge 11 is 7, 19, 8. The middle
    // entry is no vertex: vertex 2 of that edge is position 8.
    const int hexEdges[] = {1, 9,  2, 2, 10, 3, 3, 11, 4, 4, 12, 1, 1, 13, 5, 2, 14, 6,
                            3, 15, 7, 4, 16, 8, 5, 17, 6, 6, 18, 7, 7, 19, 8, 8, 20, 5};
    const int hexLeading[] = {1, 1, 1, 1, 1, 1};
    const int hexFaces[] = {1, 2, 3, 4, 9, 10, 11, 12, 1, 6, 9, 5, 2, 7, 10, 6, 3, 8, 11, 7, 4, 5, 12, 8};
    ASSERT_EQ(DbFCreateElemTopology(92, "THEX20", 3, 2, 20, 8, 1, 0, 0, 12, 6, 4, 0, 0, 0, 8, 92, hexEdges, hexLeading,
                                    hexFaces, nullptr, nullptr),
              0);
    int ids[20], frames[20] = {};
    double xyz[60] = {};
    // Position n of the hexahedron holds node 100 + n, so expected node lists can be read straight
    // off the edge table.
    for (int k = 0; k < 20; ++k) ids[k] = 101 + k, xyz[3 * k] = k;
    int dup = 0;
    ASSERT_EQ(DbCreateNodes(20, frames, frames, xyz, 0, ids, &dup), 0);
    int elemIds[] = {50, 60};
    int tops[] = {91, 92};
    int zeros[2] = {};
    // Both elements share one array with a stride of 20 nodes. The shell fills the first four
    // places of its row and the rest stay zero; the hexahedron starts at index 20.
    int nodes[40] = {1, 2, 5, 4};
    for (int k = 0; k < 20; ++k) nodes[20 + k] = 101 + k;
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(2, 20, tops, zeros, zeros, nodes, 0, elemIds, &conflict), 0);
    // MPC type 1 is stored before MPC 3 is created with it. The tests rely on MPC 3 being present
    // and on 7 and 8 being absent.
    KdbRef<MpcType> type;
    ASSERT_TRUE(MpcType::insert(type, 1).isOk());
    ASSERT_TRUE(type->set_name("type1").isOk());
    ASSERT_TRUE(type.update().isOk());
    ASSERT_EQ(DbCreateMpc(3, 1, 0, 0.0), 0);
  }
  void TearDown() override {
    // Tests that only use a store of their own leave store_ null.
    if (store_) LpEvalCleanup(store_);
    lptest::LpModel::TearDown();
  }
  // The evaluated sublists of a pick list under a mode.
  std::vector<LpNode*> evaluate(const char* text, int mode, int* status = nullptr) {
    if (store_) LpEvalCleanup(store_);
    // Cleared before the evaluation so that a failing LpEval cannot leave the released store
    // behind for TearDown to clean up again.
    store_ = nullptr;
    const int st = LpEval(text, mode, &store_);
    if (status) *status = st;
    std::vector<LpNode*> out;
    for (LpNode* p = store_ ? store_->head : nullptr; p && p->kind == LP_NODE_PAIR; p = p->next)
      out.push_back(static_cast<LpNode*>(p->value));
    return out;
  }
  // A missing attribute reads as an empty string, which is how the tests check that a face, edge
  // or vertex number was not added.
  static std::string value(LpNode* sublist, int attribute) {
    const char* v = LpItemFirstValue(LpItemFind(sublist, attribute));
    return v ? v : "";
  }
  // Reads an attribute whose value is an integer array, such as the node list. A missing attribute
  // or a value of another kind gives an empty vector.
  static std::vector<int> words(LpNode* sublist, int attribute) {
    LpNode* item = LpItemFind(sublist, attribute);
    if (!item || !item->next) return {};
    const auto* atom = static_cast<const LpNode*>(item->next->value);
    if (!atom || atom->type != LP_ATOM_ARRAY) return {};
    const auto* array = static_cast<const LpArrayValue*>(atom->value);
    // The length is kept in bytes, and each word takes four.
    return std::vector<int>(array->words, array->words + array->bytes / 4);
  }
  // The first item of a sublist is its entity name, such as "Element".
  static std::string text(LpNode* sublist) {
    std::string out = LpItemText(static_cast<const LpNode*>(sublist->value));
    return out;
  }
  LpEvalStore* store_ = nullptr;
};

TEST_F(LpEvalFem, ElementsAndTheirFacesEdgesAndVertices) {
  struct Case {
    const char* text;
    std::string id;  // the rewritten number
    // -1 marks a number that must be absent from the sublist.
    int face, edge, vertex;
    int topology, dimensionality;
    std::vector<int> nodes;
  } cases[] = {
      {"Element 50", "50", -1, -1, -1, 91, 2, {1, 2, 5, 4}},
      {"Element 50.1.2", "50", 1, 2, -1, 91, 2, {2, 5}},
      {"Element 50.1.2.1", "50", 1, 2, 1, 91, 2, {2}},
      {"Element 50.1.2.2", "50", 1, 2, 2, 91, 2, {5}},
      // A shell's face number is taken as face 1.
      {"Element 50.9", "50", 9, -1, -1, 91, 2, {1, 2, 5, 4}},
      // Corner nodes shared by two edges are listed once, mid-side nodes always.
      {"Element 60", "60", -1, -1, -1, 92, 3, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
                                               111, 112, 113, 114, 115, 116, 117, 118, 119, 120}},
      {"Element 60.3", "60", 3, -1, -1, 92, 3, {101, 109, 102, 114, 106, 105, 117, 113}},
      {"Element 60.2.3.2", "60", 2, 3, 2, 92, 3, {108}},
  };
  for (const Case& c : cases) {
    const std::vector<LpNode*> got = evaluate(c.text, kModeLocation);
    ASSERT_EQ(got.size(), 1u) << c.text;
    LpNode* s = got[0];
    EXPECT_EQ(text(s), "Element");
    // The dotted label is cut down to the element number, with the other parts moved to attributes
    // of their own: "50.1.2" gives Id 50, FaceNumber 1 and EdgeNumber 2.
    EXPECT_EQ(value(s, kAttrId), c.id) << c.text;
    EXPECT_EQ(value(s, kAttrFaceNumber), c.face == -1 ? "" : std::to_string(c.face)) << c.text;
    EXPECT_EQ(value(s, kAttrEdgeNumber), c.edge == -1 ? "" : std::to_string(c.edge)) << c.text;
    EXPECT_EQ(value(s, kAttrVertexNumber), c.vertex == -1 ? "" : std::to_string(c.vertex)) << c.text;
    EXPECT_EQ(value(s, kAttrClassName), c.topology == 91 ? "TQUAD4" : "THEX20") << c.text;
    EXPECT_EQ(value(s, kAttrTopologyId), std::to_string(c.topology)) << c.text;
    EXPECT_EQ(value(s, kAttrDimensionality), std::to_string(c.dimensionality)) << c.text;
    EXPECT_EQ(value(s, kAttrNodeCount), std::to_string(c.nodes.size())) << c.text;
    // Order matters, as nodes are gathered edge by edge. Face 3 of element 60 has edges 1, 6, 9
    // and 5: edge 1 gives 101, 109, 102, edge 6 adds 114, 106, edge 9 adds 105, 117 and edge 5
    // adds only 113.
    EXPECT_EQ(words(s, kAttrNodeList), c.nodes) << c.text;
  }
}

// Numbers are resolved from face to edge to vertex and stop at the first bad one. The levels
// already resolved stay as attributes, and the Error names the level that failed.
TEST_F(LpEvalFem, SubEntityErrors) {
  struct Case {
    const char* text;
    const char* sublist;
  } cases[] = {
      {"Element 50.1.2.3", "(Element (Label 50) (FaceNumber 1) (EdgeNumber 2) (Error (VertexNumber 14000160)))"},
      {"Element 60.7", "(Element (Label 60) (Error (FaceNumber 14000158)))"},
      {"Element 50.1.5", "(Element (Label 50) (FaceNumber 1) (Error (EdgeNumber 14000159)))"},
      {"Element 5", "(Element (Label 5) (Error (TopologyId 13000021)))"},
  };
  // Location keeps each sublist with its failure as an Error attribute and
  // answers 0.
  for (const Case& c : cases) {
    int status = -1;
    evaluate(c.text, kModeLocation, &status);
    ASSERT_EQ(status, 0) << c.text;
    std::string expect = c.sublist;
    // The table is written for the direct calls below, whose sublists carry a Label. A pick list
    // carries the number as Id, so "(Label 50)" is expected here as "(Id 50)".
    expect.replace(expect.find("Label"), 5, "Id");
    EXPECT_EQ(lptest::sublistTexts(store_), std::vector<std::string>{expect}) << c.text;
  }
  // The evaluator itself on parsed sublists.
  LpEvalStore* store = LpEvalUtil();
  ASSERT_NE(store, nullptr);
  for (const Case& c : cases) {
    LpNode* sublist = nullptr;
    // Skips the eight characters of "Element ", so "Element 60.7" becomes ((Element (Label
    // 60.7))).
    std::string list = std::string("((Element (Label ") + (c.text + 8) + ")))";
    ASSERT_EQ(LpEvalParseText(store, list.c_str(), &sublist), 0);
    LpNode* node = static_cast<LpNode*>(sublist->value);
    // Called directly, the evaluator returns the failure itself as well as recording it in the
    // sublist; the pick list above answered 0 for the same input.
    EXPECT_NE(LpaEvalFiniteElementElement(store, node), 0) << c.text;
    // sublistTexts() starts from the store's head, so the parsed list has to be hung there first.
    store->head = sublist;
    EXPECT_EQ(lptest::sublistTexts(store), std::vector<std::string>{c.sublist}) << c.text;
  }
  LpNode* sublist = nullptr;
  // Element, face, edge and vertex are the four parts a label can have; a fifth is refused.
  ASSERT_EQ(LpEvalParseText(store, "((Element (Label 50.1.2.1.1)))", &sublist), 0);
  EXPECT_EQ(LpaEvalFiniteElementElement(store, static_cast<LpNode*>(sublist->value)), 14000156);
  // A trailing dot with no number after it is accepted as the whole element. The label keeps its
  // dot and no FaceNumber is added.
  ASSERT_EQ(LpEvalParseText(store, "((Element (Label 50.)))", &sublist), 0);
  EXPECT_EQ(LpaEvalFiniteElementElement(store, static_cast<LpNode*>(sublist->value)), 0);
  EXPECT_EQ(value(static_cast<LpNode*>(sublist->value), kAttrLabel), "50.");
  EXPECT_EQ(value(static_cast<LpNode*>(sublist->value), kAttrFaceNumber), "");
  LpEvalCleanup(store);
}

// The verb decides what is added. Location and Label extend a node's sublist, GeometryDefinition
// turns the node into a Point, and Id adds nothing more. An MPC or connector that is found gains
// no attribute, so only the Error on a missing one shows that it was looked up.
TEST_F(LpEvalFem, NodesMpcsAndConnectorsUnderEachVerb) {
  struct Case {
    const char* text;
    int mode;
    std::vector<std::string> sublists;
  } cases[] = {
      {"Node 4", kModeLocation, {"(Node (Id 4) (Location [0.000000 2.000000 0.000000]))"}},
      {"Node 4", kModeGeometry, {"(Point (GeometryDefinition [0.000000 2.000000 0.000000]))"}},
      {"Node 4", kModeLabel, {"(Node (Id 4) (Label 4))"}},
      {"Node 4 Node 44", kModeId, {"(Node (Id 4))", "(Node (Id 44))"}},
      {"Element 2", kModeId, {"(Element (Id 2))"}},
      {"Element 2", kModeGeometry, {"(Element (Id 2) (Error (GeometryDefinition 0)))"}},
      {"MPC 3", kModeLocation, {"(MPC (Id 3))"}},
      {"MPC 3 MPC 8", kModeLabel, {"(MPC (Id 3))", "(MPC (Id 8) (Error (Label 13000142)))"}},
      {"Connector 11 Connector 99",
       kModeLabel,
       {"(Connector (Id 11))", "(Connector (Id 99) (Error (Label 13000243)))"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    int status = -1;
    evaluate(c.text, c.mode, &status);
    EXPECT_EQ(status, 0) << c.text << " mode " << c.mode;
    EXPECT_EQ(lptest::sublistTexts(store_), c.sublists) << c.text << " mode " << c.mode;
  }
}

// The result keeps the order of the pick list, so the untouched Node sublist comes before the new
// Point.
TEST_F(LpEvalFem, GeometryDefinitionKeepsAMissingNodeAndReplacesAnExistingOne) {
  // A node that is not there makes no point: its sublist stays with the
  // read failure and the verb goes on.
  int status = -1;
  evaluate("Node 77 Node 4", kModeGeometry, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(lptest::sublistTexts(store_),
            (std::vector<std::string>{"(Node (Id 77) (Error (GeometryDefinition 13000020)))",
                                      "(Point (GeometryDefinition [0.000000 2.000000 0.000000]))"}));
}

TEST_F(LpEvalFem, LocationKeepsAMissingEntityWithItsErrorAndGoesOn) {
  int status = -1;
  evaluate("MPC 7 Node 4", kModeLocation, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(lptest::sublistTexts(store_),
            (std::vector<std::string>{"(MPC (Id 7) (Error (Location 13000142)))",
                                      "(Node (Id 4) (Location [0.000000 2.000000 0.000000]))"}));
  // The same request again as a parsed expression, which must give the same sublists as the pick
  // list.
  LpEvalStore* store = LpEvalUtil();
  ASSERT_NE(store, nullptr);
  LpNode* expression = nullptr;
  ASSERT_EQ(LpEvalParseText(store, "(Evaluate Location ((MPC (Id 7)) (Node (Id 4))))", &expression), 0);
  // The result goes straight into the store's head, where sublistTexts() finds it.
  EXPECT_EQ(LpEvalExpression(store, expression, &store->head), 0);
  EXPECT_EQ(lptest::sublistTexts(store),
            (std::vector<std::string>{"(MPC (Id 7) (Error (Location 13000142)))",
                                      "(Node (Id 4) (Location [0.000000 2.000000 0.000000]))"}));
  LpEvalCleanup(store);
}

// Covers a sublist that already has the wanted attribute, one that names no node, and one that has
// only a label.
TEST_F(LpEvalFem, DoneTestsAndNotices) {
  LpEvalStore* store = LpEvalUtil();
  ASSERT_NE(store, nullptr);
  LpNode* list = nullptr;
  ASSERT_EQ(LpEvalParseText(store, "((Node (Label 7) (Location 1)) (Node) (Node (Label 7)))", &list), 0);
  auto* located = static_cast<LpNode*>(list->value);
  auto* bare = static_cast<LpNode*>(list->next->value);
  auto* labelled = static_cast<LpNode*>(list->next->next->value);
  // A Location that is already present ends the work at once: the placeholder 1 is still there in
  // the final text.
  EXPECT_EQ(LpaEvalFiniteElementNode(store, located), 0);
  // With neither Id nor Label there is no node to read, so the status is returned and also stored
  // as an Error on Location.
  EXPECT_EQ(LpaEvalFiniteElementNode(store, bare), 14000152);
  // The capture spans both calls below, so the exact match proves that the Id call prints its
  // notice once and the Label call prints nothing.
  testing::internal::CaptureStdout();
  // Takes the number from the Label and adds it as Id 7. The Label call that follows finds its
  // attribute present and leaves the sublist alone.
  EXPECT_EQ(LpaEvalIdNode(store, labelled), 0);
  EXPECT_EQ(LpaEvalLabelNode(store, labelled), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "LpaEvalIdNode is trying to query a node by label: using id instead\n");
  store->head = list;
  EXPECT_EQ(lptest::sublistTexts(store),
            (std::vector<std::string>{"(Node (Label 7) (Location 1))", "(Node (Error (Location 14000152)))",
                                      "(Node (Label 7) (Id 7))"}));
  LpEvalCleanup(store);
}

}  // namespace
