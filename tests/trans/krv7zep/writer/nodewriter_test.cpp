/*
 * Checks the node cards that writeNodes puts on the FEM stream, and the numbers and freedoms it
 * leaves in the node store and in a NodeTable. A test fills the stores, names the analysis set by
 * an ANALYSIS_SET string, makes a table and runs the writer; the text is then compared with cards
 * built here. The nodes must be stored before the table is made, because its capacity is taken
 * from the store's count. Helpers for sorted member ids, nodes per edge and dof options are called
 * directly, without a file.
 */
#include "trans/krv7zep/writer/nodewriter.h"

#include "writer_fixture.h"

#include <algorithm>
#include <span>
#include <vector>

#include "trans/krv7zep/writer/analysisset.h"

namespace {

using wtest::card;

class NodeWriterTest : public wtest::WriterTest {
 protected:
  // GNODE holds both id and number, GCOORD only the number. Node 5 written fourth thus has 5 then
  // 4 on the first card and 4 on the second.
  std::string nodeCard(int id, int number, int count, int code, float x, float y, float z) {
    return card("GNODE   ", {double(id), double(number), double(count), double(code)}) + "\n" +
           card("GCOORD  ", {double(number), x, y, z}) + "\n";
  }
};

// A hexahedron of a solid set and a bar without a set share node 5; node
// 30 belongs to no element.
TEST_F(NodeWriterTest, NodesFollowTheElementsAndTakeTheirOwnFreedoms) {
  // x repeats the id, so coordinates joined to the wrong node would change the text.
  for (int id = 1; id <= 9; ++id) node(id, float(id), 0.5f, -2.0f);
  node(30, 1.0f, 2.0f, 3.0f);
  PropertySet* solid = propertySet(4, 30);
  // The nodes run backwards to tell element order from id order: id 8 must get number 1 and id 1
  // number 8.
  element(1, 8, {8, 7, 6, 5, 4, 3, 2, 1}, solid);
  element(2, 2, {5, 9});
  addString("ANALYSIS_SET", "Analyse Whole Model");

  NodeTable table(nodeStore().entries());
  EXPECT_EQ(writeNodes(fem_, table, 0), 0);

  std::string expected;
  const int order[] = {8, 7, 6, 5, 4, 3, 2, 1};
  for (int k = 0; k < 8; ++k) {
    const int id = order[k];
    const bool shared = id == 5;
    expected += nodeCard(id, k + 1, shared ? 6 : 3, shared ? 123456 : 123, float(id), 0.5f, -2.0f);
  }
  // Element 2 lists 5 and 9, but 5 already has number 4 from the hexahedron, so only 9 is new and
  // takes number 9. Node 30 comes last.
  expected += nodeCard(9, 9, 6, 123456, 9.0f, 0.5f, -2.0f);
  expected += nodeCard(30, 10, 6, 123456, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(femText(), expected);

  for (int id : {1, 5, 8, 9, 30}) {
    EXPECT_EQ(table.number(id), nodeStore().find(id)->altID()) << id;
    EXPECT_GT(table.number(id), 0);
  }
  int count = 0, code = 0;
  table.dofs(5, count, code);
  EXPECT_EQ(count, 3);  // only the solid set's elements give table freedoms
  // Node 9 is used only by the element without a set, so its count is the 6 that a table answers
  // for an unset entry.
  table.dofs(9, count, code);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(errText(), "");
  EXPECT_NE(mlgText().find("Writing whole model\nWriting whole model\n"), std::string::npos);
}

// A node written before is not written again; the nodes written are numbered in the order written
// and the table gives the elements' freedoms to every node they use.
TEST_F(NodeWriterTest, NodeWrittenBeforeIsNotWrittenAgain) {
  for (int id = 1; id <= 4; ++id) node(id, float(id), 0.0f, 0.0f);
  PropertySet* shell = propertySet(2, 35, 1);
  element(10, 3, {3, 2, 1}, shell);
  element(11, 2, {4, 1});
  // A nonzero alternate id marks the node as written. The 7 is not a starting point for the count:
  // the first node written still gets 1.
  nodeStore().find(2)->setAltID(7);
  addString("ANALYSIS_SET", "Analyse Whole Model");

  NodeTable table(nodeStore().entries());
  EXPECT_EQ(writeNodes(fem_, table, 0), 0);
  // Element 10 gives 3, skips 2 and gives 1; element 11 gives 4 and finds 1 already written. Hence
  // the order 3, 1, 4.
  EXPECT_EQ(femText(), nodeCard(3, 1, 6, 123456, 3.0f, 0.0f, 0.0f) + nodeCard(1, 2, 6, 123456, 1.0f, 0.0f, 0.0f) +
                           nodeCard(4, 3, 6, 123456, 4.0f, 0.0f, 0.0f));
  EXPECT_EQ(nodeStore().find(2)->altID(), 7);
  const int numbers[][2] = {{3, 1}, {1, 2}, {4, 3}};
  for (const auto& [id, number] : numbers) EXPECT_EQ(table.number(id), number) << id;
  int count = 0, code = 0;
  table.dofs(2, count, code);
  EXPECT_EQ(count, 6);
  // The code is needed beside the count: an unset entry also answers 6, but with code -1.
  EXPECT_EQ(code, 123456);
}

TEST_F(NodeWriterTest, NamedSetFillsTheTableWithItsNodesOnlyButEveryNodeIsWritten) {
  for (int id = 1; id <= 4; ++id) node(id);
  PropertySet* shell = propertySet(2, 35, 1);
  element(10, 3, {3, 2, 1}, shell);
  auto* group = new GTraC::Group(5, "Part");
  group->addNode(nodeStore().find(2));
  group->addNode(nodeStore().find(1));
  groupStore().insert(group);
  addString("ANALYSIS_SET", "Part");

  NodeTable table(nodeStore().entries());
  writeNodes(fem_, table, 0);
  const std::string text = femText();
  // Four nodes are written, yet the table holds just the two group members. Numbers of the others
  // are found only as alternate ids.
  EXPECT_EQ(table.count(), 2);
  EXPECT_FALSE(table.contains(3));
  // Set nodes of the set's element first, then the rest in element and id order.
  EXPECT_EQ(nodeStore().find(2)->altID(), 1);
  EXPECT_EQ(nodeStore().find(1)->altID(), 2);
  // Node 3 stands first in the element but is not in the group, so members 2 and 1 go before it.
  EXPECT_EQ(nodeStore().find(3)->altID(), 3);
  EXPECT_EQ(nodeStore().find(4)->altID(), 4);
  EXPECT_EQ(table.number(2), 1);
  EXPECT_EQ(table.number(1), 2);
  EXPECT_NE(text.find(card("GNODE   ", {3, 3, 6, 123456})), std::string::npos) << text;
}

// A table that holds the analysis group's member ids stands for the group's own members: the same
// file, numbers and completeness as from a group that holds them, without reading the group's,
// whether the table holds its ids by id or searches them.
TEST_F(NodeWriterTest, AnalysisGroupMembersGivenInTheTableWriteAsTheGroupsOwn) {
  // Id 900 lies far from the rest, so a member list that includes it is too sparse to be held by
  // id.
  const std::vector<int> stored = {1, 2, 3, 4, 5, 6, 7, 900};
  for (int id : stored) node(id, float(id), 0.0f, 1.0f);
  PropertySet* shell = propertySet(2, 35, 1);
  element(10, 3, {3, 2, 1}, shell);
  element(11, 2, {4, 5});
  addString("ANALYSIS_SET", "Part");
  // Id 8 is looked up but not stored, which checks the answer for an unknown id.
  const std::vector<int> looked = {1, 2, 3, 4, 5, 6, 7, 8, 900};

  struct Variant {
    std::vector<int> members;
    bool dense;
    std::vector<bool> inTable;     // of the looked-up ids
    std::vector<bool> incomplete;  // of the stored nodes
  };
  // The incomplete flags are true for exactly the stored nodes outside the member list. For
  // members 5, 1 and 2 those are 3, 4, 6, 7 and 900.
  const std::vector<Variant> variants = {
      {{5, 1, 2},
       true,
       {true, true, false, false, true, false, false, false, false},
       {false, false, true, true, false, true, true, true}},
      {{900, 5, 1, 2},
       false,
       {true, true, false, false, true, false, false, false, true},
       {false, false, true, true, false, true, true, false}},
  };
  struct Written {
    std::string text;
    std::vector<int> numbers, altIds;
    std::vector<bool> incomplete, inTable;
  };
  for (size_t v = 0; v < variants.size(); ++v) {
    const Variant& variant = variants[v];
    auto* group = new GTraC::Group(static_cast<int>(v) + 5, "Part");
    groupStore().insert(group);
    auto run = [&](bool given) {
      for (int id : stored) {
        // Without this reset the second run would find the nodes numbered by the first and take
        // them as written.
        nodeStore().find(id)->setAltID(0);
        nodeStore().find(id)->setIncomplete(false);
      }
      NodeTable table(nodeStore().entries());
      if (given) {
        // A searched table finds ascending ids only, so the members are sorted before they are
        // handed over.
        std::vector<int32_t> sorted(variant.members.begin(), variant.members.end());
        std::sort(sorted.begin(), sorted.end());
        table.addIds(static_cast<int>(sorted.size()), sorted.data());
        EXPECT_EQ(table.isDense(), variant.dense) << v;
      } else {
        for (int id : variant.members) group->addNode(nodeStore().find(id));
      }
      const std::string path = wtest::scratch(std::to_string(v) + (given ? "given" : "group"));
      fem_.close();
      EXPECT_EQ(fem_.open(path.c_str()), 0);
      EXPECT_EQ(writeNodes(fem_, table, 0), 0);
      fem_.close();
      Written w;
      w.text = wtest::slurp(path);
      for (int id : looked) {
        w.numbers.push_back(table.number(id));
        w.inTable.push_back(table.contains(id));
      }
      for (int id : stored) {
        w.altIds.push_back(nodeStore().find(id)->altID());
        w.incomplete.push_back(nodeStore().find(id)->incomplete());
      }
      return w;
    };
    // The run with the table goes first, while the group is still empty; the other run fills it.
    const Written given = run(true);
    EXPECT_EQ(group->numNodes(), 0);
    const Written own = run(false);
    EXPECT_EQ(given.text, own.text) << v;
    EXPECT_EQ(given.numbers, own.numbers) << v;
    // The order written is 2, 1, 4, 5, 3, 6, 7, 900. Member 900 stays last in the second variant,
    // as no element uses it.
    EXPECT_EQ(given.altIds, own.altIds) << v;
    EXPECT_EQ(given.incomplete, own.incomplete) << v;
    EXPECT_EQ(given.inTable, own.inTable) << v;
    EXPECT_EQ(own.inTable, variant.inTable) << v;
    EXPECT_EQ(own.incomplete, variant.incomplete) << v;
    // The set's complete nodes first, then the rest in element and store order.
    EXPECT_EQ(own.altIds, (std::vector<int>{2, 1, 5, 3, 4, 6, 7, 8})) << v;
    // The group stays in the store, so it gives up the name "Part" for the next variant's group to
    // be the one found.
    group->setName("Used");
  }
}

// The analysis group's ids for the numbering tables: the group's own list when it keeps ascending
// ids, else a sorted copy without repeats.
TEST_F(NodeWriterTest, SortedMemberIdsOfTheAnalysisGroup) {
  for (int id : {1, 2, 3, 5, 9}) node(id);
  element(7, 2, {1, 2});
  element(8, 2, {2, 3});
  struct Case {
    bool keepIds;
    std::vector<int> nodes, elements;
    bool own;  // the group's list answered, no copy
  };
  // The list 1, 1 ascends but repeats, so it needs a copy. A group that does not keep ids needs
  // one even for 1, 2, while an empty kept list is answered as it is.
  const std::vector<Case> cases = {
      {true, {3, 5, 9}, {7, 8}, true}, {true, {5, 3, 5}, {8, 7}, false}, {true, {1, 1}, {7, 7}, false},
      {false, {2, 1}, {8, 7}, false},  {false, {1, 2}, {7, 8}, false},   {true, {}, {}, true},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    GTraC::Group group = cases[c].keepIds ? GTraC::Group(1, "g", GTraC::Group::MemberIds{}) : GTraC::Group(1, "g");
    for (int id : cases[c].nodes) group.addNode(nodeStore().find(id));
    for (int id : cases[c].elements) group.addElement(elementStore().find(id));
    for (bool nodes : {true, false}) {
      std::vector<int> expected = nodes ? cases[c].nodes : cases[c].elements;
      std::sort(expected.begin(), expected.end());
      expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
      // The span may point into this vector, so the vector has to outlive it.
      std::vector<int32_t> copy;
      const std::span<const int32_t> ids = writerSortedMemberIds(group, nodes, copy);
      EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), expected) << c << nodes;
      const std::vector<int>& kept = nodes ? group.keptNodeIds() : group.keptElementIds();
      EXPECT_EQ(ids.data() == kept.data() && copy.empty(), cases[c].own) << c << nodes;
    }
  }
}

TEST_F(NodeWriterTest, MissingAnalysisSetIsReportedAndTheWholeModelWritten) {
  node(1);
  NodeTable table(nodeStore().entries());
  writeNodes(fem_, table, 0);
  EXPECT_EQ(errText(), "Could not find specification of ANALYSIS_SET\n - using whole model\n");
  EXPECT_EQ(table.number(1), 1);
}

TEST_F(NodeWriterTest, EdgeNodeCountsAndDofOptions) {
  for (int id = 1; id <= 20; ++id) node(id);
  struct Case {
    int shape;
    int nodes;
    int perEdge;
  };
  // Columns are shape, node count and nodes per edge. A count that does not fit the shape, as 5
  // nodes on shape 4, gives 0, and so does shape 2.
  const Case cases[] = {{3, 3, 2}, {3, 6, 3},  {4, 4, 2}, {4, 8, 3},  {5, 4, 2}, {5, 10, 3},
                        {7, 6, 2}, {7, 15, 3}, {8, 8, 2}, {8, 20, 3}, {4, 5, 0}, {2, 2, 0}};
  int id = 100;
  for (const Case& c : cases) {
    std::vector<int> ids;
    for (int i = 1; i <= c.nodes; ++i) ids.push_back(i);
    EXPECT_EQ(nodesPerEdge(element(id++, c.shape, ids)), c.perEdge) << c.shape << "/" << c.nodes;
  }
  int count = -1, code = -1;
  // The last argument is the dof option: 15 gives 3 freedoms, 20 gives 6 and 7 gives none.
  PropertySet a(1, 27, 0, 0, 0, 0, 0, 15), b(2, 27, 0, 0, 0, 0, 0, 20), c(3, 27, 0, 0, 0, 0, 0, 7);
  dofOptionDofs(&a, count, code);
  // Both results are folded into one number: 3 * 1000000 + 123 = 3000123. Codes stay below a
  // million, so the two cannot mix.
  EXPECT_EQ(count * 1000000 + code, 3000123);
  dofOptionDofs(&b, count, code);
  EXPECT_EQ(count * 1000000 + code, 6123456);
  // The variables still hold 6 and 123456 here, so a call that left them alone would fail.
  dofOptionDofs(&c, count, code);
  EXPECT_EQ(count + code, 0);
}

}  // namespace
