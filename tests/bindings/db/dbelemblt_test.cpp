// Element and element-topology by-reference entries on a model database.
#include "bindings/db/dbelemblt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bindings/db/dbnodeblt.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fem/elem/elemgroupwalk.h"
#include "db/fem/elem/elemsubnodes.h"
#include "db/util/dbfieldval.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/sm/smtestrun.h"

namespace {

// Grid nodes 1..9 with QUAD4 elements 20 (1 2 5 4) and 12 (2 3 6 5) created
// through the entries.
class DbElemEntries : public femtest::FemSession {
 protected:
  // The base session has to be open before the grid nodes go in, and the nodes before the elements
  // that refer to them. ASSERT_EQ stops the set-up at the first failure, and gtest then skips the
  // test body.
  void SetUp() override {
    femtest::FemSession::SetUp();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    // width is the row length of nodes: element 20 takes entries 0 to 3 and element 12 entries 4
    // to 7. The elements are created with group 0, and the walk test finds them in group 1.
    const int n = 2, width = 4, group = 0;
    const int codes[2] = {4, 4}, zeros[2] = {0, 0}, nodes[8] = {1, 2, 5, 4, 2, 3, 6, 5};
    // The larger id comes first, so creation order and id order differ and the tests can tell them
    // apart.
    int ids[2] = {20, 12}, existing = 0;
    ASSERT_EQ(DB_CREATE_ELEMS(&n, &width, codes, zeros, zeros, nodes, &group, ids, &existing), 0);
  }
};

}  // namespace

TEST_F(DbElemEntries, ElementsAndTheirNodes) {
  const int n = 3, width = 4, one = 1, ask[3] = {20, 99, 12};
  int codes[3], types[3], geo[3], nodes[12];
  // The missing id 99 does not change the status here; its slot gets code 0 instead. Node rows
  // keep their fixed width, so the third element asked for starts at 2 * 4 = 8.
  EXPECT_EQ(DB_GET_ELEMS(&n, &width, ask, codes, types, geo, nodes), 0);
  EXPECT_EQ(codes[0], 4);
  EXPECT_EQ(codes[1], 0);
  EXPECT_EQ(std::vector<int>(nodes + 8, nodes + 12), (std::vector<int>{2, 3, 6, 5}));
  int count = 0, elemNodes[8];
  EXPECT_EQ(DB_GET_ELEM_NODES(&ask[0], &count, elemNodes), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(elemNodes[2], 5);
  int etops[3];
  // Unlike DB_GET_ELEMS, this entry reports the missing 99 through its status, yet it still fills
  // the slot after it: etops[2] is the code of element 12.
  EXPECT_EQ(DB_GET_ELEM_ETOP(&n, ask, etops), 13000021);
  EXPECT_EQ(etops[2], 4);
  int id = 0;
  EXPECT_EQ(DB_GET_MIN_ELEM_ID(&id), 0);
  EXPECT_EQ(id, 12);
  EXPECT_EQ(DB_GET_MAX_ELEM_ID(&id), 0);
  EXPECT_EQ(id, 20);
  // The next label is one above the highest id, 20 + 1, not the first gap after 12.
  EXPECT_EQ(DB_GET_NEXT_ELEM_LABEL(&id), 0);
  EXPECT_EQ(id, 21);
  EXPECT_EQ(DB_COUNT_ELEMS(&count), 0);
  EXPECT_EQ(count, 2);
  // A duplicate id names the element that has it.
  const int code = 4, zero = 0, again[4] = {1, 2, 5, 4};
  // Id 12 is taken, so the call must fail and write that id to existing, which starts at 0 to make
  // the write visible.
  int dup = 12, existing = 0;
  EXPECT_EQ(DB_CREATE_ELEMS(&one, &width, &code, &zero, &zero, again, &zero, &dup, &existing), 13000004);
  EXPECT_EQ(existing, 12);
  // ask[1] is 99, an id without an element, and the call still returns 0.
  EXPECT_EQ(DB_GET_ELEM_RECORD_WORD(&ask[1]), 0);
}

TEST_F(DbElemEntries, NodeReferenceCountsAndTopologyCounts) {
  const int one = 1, five = 5, missing = 77;
  int count = -1;
  // Node 5 is a corner of both elements, hence 2.
  EXPECT_EQ(DB_GET_NODE_REF_COUNT(&five, &count), 0);
  EXPECT_EQ(count, 2);
  // A node that does not exist is no error: the status stays 0 and the 2 left by the call before
  // is overwritten with 0.
  EXPECT_EQ(DB_GET_NODE_REF_COUNT(&missing, &count), 0);
  EXPECT_EQ(count, 0);
  const int n = 3, nodes[3] = {1, 5, 9};
  int counts[3], flag = -1, maximum = 0;
  // Node 1 belongs to element 20 alone, node 5 to both and node 9 to neither. The flag comes back
  // 1 for this list, which holds the unreferenced node 9, and 0 below for node 5 alone.
  EXPECT_EQ(DB_GET_NODE_REF_COUNTS(&n, nodes, counts, &flag), 0);
  EXPECT_EQ(std::vector<int>(counts, counts + 3), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(DB_GET_NODE_REF_COUNTS(&one, &five, counts, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(DB_GET_NODES_MAX_REF_COUNT(&n, nodes, &maximum), 0);
  EXPECT_EQ(maximum, 2);
  const int two = 2, codes[2] = {8, 4};
  // Counts follow the order of the codes asked for, so the absent QUAD8 gives the leading 0.
  EXPECT_EQ(DB_COUNT_ELEMS_BY_TOPOLOGY(&two, codes, counts), 0);
  EXPECT_EQ(std::vector<int>(counts, counts + 2), (std::vector<int>{0, 2}));
  const int elems[2] = {12, 99};
  // Element 12 exists and 99 does not; one missing id is enough for the error status.
  EXPECT_EQ(DB_CLEAR_ELEMS_GEOMETRY(&two, elems), 13000021);
}

TEST_F(DbElemEntries, TopologiesByCodeAndByName) {
  const int quad4 = 4, quad8 = 8, none = 0;
  int value = -1;
  EXPECT_EQ(DB_GET_ELEM_TOP_NNODES(&quad8, &value), 0);
  EXPECT_EQ(value, 8);
  // The answer is per edge: a QUAD8 has 8 - 4 = 4 mid-side nodes on 4 edges, so 1.
  EXPECT_EQ(DB_GET_ELEM_TOP_NMIDEDGE(&quad8, &value), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(DB_GET_ELEM_DIMENS(&quad4, &value), 0);
  EXPECT_EQ(value, 2);
  // These three entries share one signature, so a single loop can show that they refuse code 0
  // with the same status.
  for (auto entry : {DB_GET_ELEM_TOP_NEDGES, DB_GET_ELEM_TOP_NFACES, DB_GET_ELEM_TOP_NFACE_NODES})
    EXPECT_EQ(entry(&none, &value), 13000113);
  EXPECT_EQ(DB_GET_ELEM_TOP_NEDGES(&quad8, &value), 0);
  EXPECT_EQ(value, 4);
  char name[8];
  // Names come back blank-padded to the given length with no terminator, so the string has to be
  // built from an explicit length.
  EXPECT_EQ(DB_GET_ELEM_TOP_NAME(&quad4, name, 8), 0);
  EXPECT_EQ(std::string(name, 8), "QUAD4   ");
  // A buffer shorter than the name is no error; the name is cut to its first 3 characters.
  EXPECT_EQ(DB_GET_ELEM_TOP_NAME(&quad4, name, 3), 0);
  EXPECT_EQ(std::string(name, 3), "QUA");
  int code = 0;
  // The trailing blanks of a padded name do not count in the lookup, so eight characters find the
  // same topology as "QUAD8".
  EXPECT_EQ(DB_GET_ELEM_TOP_CODE("QUAD8   ", 8, &code), 0);
  EXPECT_EQ(code, 8);
  EXPECT_EQ(DB_GET_ELEM_TOP_CODE("HEX99", 5, &code), 13000050);
  int shape = 0, nodes = 0;
  EXPECT_EQ(DB_GET_ELEM_TOP_BY_NAME("QUAD4", 5, &code, &shape, &nodes), 0);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(nodes, 4);
  // Code 0 selects by name; the code comes back and the name blank-padded.
  char byName[10] = {'Q', 'U', 'A', 'D', '8', ' ', ' ', ' ', ' ', ' '};
  int dim, order, count, corners, mide, midf, midb, edges, faces, epf, npf, w1, w2, degen;
  int edgeTable[64], faceCodes[16], faceTable[128];
  float table1[128], table2[128];
  // The lookup above left 4 in code, which has to go back to 0 for the name to be used.
  code = 0;
  // Only the name has a length argument. The five tables are passed without sizes, so the caller
  // must make them large enough for the topology.
  EXPECT_EQ(DB_GET_ELEM_TOP_DEF(&code, byName, 10, &dim, &order, &count, &corners, &mide, &midf, &midb, &edges, &faces,
                                &epf, &npf, &w1, &w2, &shape, &degen, edgeTable, faceCodes, faceTable, table1, table2),
            0);
  EXPECT_EQ(code, 8);
  EXPECT_EQ(std::string(byName, 10), "QUAD8     ");
  EXPECT_EQ(count, 8);
  EXPECT_EQ(corners, 4);
  EXPECT_EQ(edges, 4);
}

TEST_F(DbElemEntries, PollsAndNullReals) {
  const int a = 1, b = 2;
  EXPECT_EQ(UTL_CONTINUE_CHECK2(), 1);
  EXPECT_EQ(UTL_CONTINUE_CHECK3(&a, &b), 1);
  EXPECT_EQ(UTL_CONTINUE_CHECK4(), 1);
  // The union gives a float with an exact bit pattern, without a conversion that would change it.
  union {
    int bits;
    float value;
  } null;
  null.bits = 0x7FFFFFFF;  // the pattern UtlIsNullReal answers
  float values[3] = {1.5f, null.value, 2.5f};
  // The entry that does nothing leaves the null real and the polls as they were.
  UtlBindingNoOp();
  // As an IEEE single this pattern is a NaN, which never compares equal to itself, so the bits are
  // compared instead of the values.
  EXPECT_EQ(std::memcmp(&values[1], &null.bits, sizeof null.bits), 0);
  EXPECT_EQ(UTL_CONTINUE_CHECK2(), 1);
  // The count goes in by value here, not by address. Only the null real becomes 0; the ordinary
  // value after it stays 2.5.
  UtlNullRealsToZeroC(3, values);
  EXPECT_EQ(values[1], 0.0f);
  EXPECT_EQ(values[2], 2.5f);
}

// The group walk: one cursor, started by any of the start entries and ended
// by its last element or by DB_GET_ELEM_IDS_IN_GROUP.
TEST_F(DbElemEntries, GroupWalks) {
  const int group = 1, empty = 2, quad = 4, nine = 9;
  int id = 0, count = 0, nodes[8] = {};
  float xyz[24] = {};
  // The cursor is shared, so a walk left open earlier could still be in progress. Ending it first
  // makes the next call answer 13000085, the status for no walk.
  DbFEndGroupElemWalk();
  EXPECT_EQ(DB_NEXT_GROUP_SHELL_ELEM_NODES(&id, nodes, &count), 13000085);
  EXPECT_EQ(DB_INIT_GROUP_ELEM_WALK(&group), 0);
  EXPECT_EQ(DB_NEXT_GROUP_SHELL_ELEM_NODES(&id, nodes, &count), 0);
  // Elements come in ascending id order, so 12 precedes 20 although 20 was created first.
  EXPECT_EQ(id, 12);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::vector<int>(nodes, nodes + 4), (std::vector<int>{2, 3, 6, 5}));
  EXPECT_EQ(DB_NEXT_GROUP_SHELL_ELEM_NODES(&id, nodes, &count), 0);
  EXPECT_EQ(id, 20);
  // The end of a walk is reported once as 13000117. That call also closes the cursor, so a further
  // call gets 13000085.
  EXPECT_EQ(DB_NEXT_GROUP_SHELL_ELEM_NODES(&id, nodes, &count), 13000117);
  EXPECT_EQ(DB_NEXT_GROUP_SHELL_ELEM_NODES(&id, nodes, &count), 13000085);
  EXPECT_EQ(DB_INIT_GROUP_ELEM_WALK2(&group), 0);
  EXPECT_EQ(DB_NEXT_GROUP_SHELL_ELEM_COORDS(&id, xyz, &count), 0);
  // Coordinates are packed three to a node in connectivity order: node 2 at (2, 0, 0), then node 3
  // at (4, 0, 0).
  EXPECT_EQ(std::vector<float>(xyz, xyz + 6), (std::vector<float>{2, 0, 0, 4, 0, 0}));
  // The walk before has given only one of its two elements; a new start simply replaces it.
  // Starting on an empty group succeeds, and the end shows up at the first step.
  EXPECT_EQ(DB_INIT_GROUP_ELEM_WALK(&empty), 0);
  EXPECT_EQ(DB_NEXT_GROUP_SHELL_ELEM_NODES(&id, nodes, &count), 13000117);
  // A shape that no element of the group has behaves like an empty group: the start returns 0 and
  // the first step 13000117.
  EXPECT_EQ(DB_INIT_GROUP_ELEM_WALK_OF_SHAPE(&group, &nine), 0);
  EXPECT_EQ(DB_NEXT_GROUP_ELEM_OF_SHAPE(&id, xyz, &count), 13000117);
  int shape = 0;
  const int twelve = 12;
  // The shape number is read from the topology itself and serves as the filter here and as the
  // bound further down, so a failure must stop the test.
  ASSERT_EQ(DB_GET_ELEM_TOP_SHAPE(&quad, &shape), 0);
  EXPECT_EQ(DB_INIT_GROUP_ELEM_WALK_OF_SHAPE(&group, &shape), 0);
  EXPECT_EQ(DB_NEXT_GROUP_ELEM_OF_SHAPE(&id, xyz, &count), 0);
  EXPECT_EQ(id, 12);
  EXPECT_EQ(count, 4);
  // Node 5 is fourth in 2 3 6 5, so its coordinates start at 3 * 3 = 9 and its y is one further.
  EXPECT_EQ(xyz[9 + 1], 2.0f);  // node 5 at (2, 2, 0)
  // Listing the group's elements ends the walk in progress.
  const int capacity = 4;
  int ids[4] = {};
  EXPECT_EQ(DB_GET_ELEM_IDS_IN_GROUP(&capacity, &group, ids), 0);
  // Element 20 was still to come in this walk, so 13000085 shows that the listing closed the
  // cursor.
  EXPECT_EQ(DB_NEXT_GROUP_ELEM_OF_SHAPE(&id, xyz, &count), 13000085);
  EXPECT_EQ(DB_COUNT_ELEMS_IN_GROUP_BY_DIM(&group, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DB_COUNT_ELEMS_IN_GROUP_BY_DIM(&empty, &count), 0);
  EXPECT_EQ(count, 0);
  int flag = -1;
  // The bound is inclusive: one below the elements' shape finds nothing, the shape itself finds
  // them.
  const int below = shape - 1;
  EXPECT_EQ(DB_GROUP_HAS_ELEMS_UP_TO_SHAPE(&group, &below, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(DB_GROUP_HAS_ELEMS_UP_TO_SHAPE(&group, &shape, &flag), 0);
  EXPECT_EQ(flag, 1);
  const int two = 2, ask[2] = {twelve, 99};
  int corners[16];
  // An element gets 8 slots whatever its corner count: four corners of element 12, then zeros. The
  // missing 99 starts at slot 8 with 0. The array starts uninitialised, so those zeros come from
  // the call.
  EXPECT_EQ(DB_GET_ELEM_CORNER_NODE_IDS(&two, ask, corners), 13000021);
  EXPECT_EQ(std::vector<int>(corners, corners + 8), (std::vector<int>{2, 3, 6, 5, 0, 0, 0, 0}));
  EXPECT_EQ(corners[8], 0);
}

// The property region of an entity: 0 with status 0 when none holds it.
TEST_F(DbElemEntries, PropertyRegionOfAnEntity) {
  // The option catalogue goes in before the region, which is created with element type and option
  // codes.
  catalogtest::insertOptionCatalogue();
  ASSERT_EQ(DbCreatePhysPropRegion(3, "plates", 20, 1, 37, 1, 1, 6), 0);
  ASSERT_EQ(DbAssociateElementToRegion(12, 3), 0);
  const int surface = 3, elementKind = 124, twelve = 12, seven = 7;
  int region = -1;
  // The kind comes first and the id second. region starts at -1, so the 0 is known to be written
  // by the call.
  EXPECT_EQ(DB_GET_PROP_REGION_OF_GEOM(&surface, &seven, &region), 0);
  EXPECT_EQ(region, 0);
  EXPECT_EQ(DB_GET_PROP_REGION_OF_GEOM(&elementKind, &twelve, &region), 0);
  EXPECT_EQ(region, 3);
}

// Nodes of an edge per element, packed; a face number of 0 is refused at
// once; a missing element gets no nodes.
TEST_F(DbElemEntries, EdgeAndFaceNodes) {
  // QUAD8 element 30 on nodes 1 3 9 7 with mid-side nodes 2 6 8 4: edge 2 has
  // the ends 3 and 9 (slots 2 and 3), then its mid-side node 6 (slot 6).
  const int one = 1, width = 8, code = 8, zero = 0, nodes[8] = {1, 3, 9, 7, 2, 6, 8, 4};
  int id = 30, existing = 0;
  ASSERT_EQ(DB_CREATE_ELEMS(&one, &width, &code, &zero, &zero, nodes, &zero, &id, &existing), 0);
  const int n = 2, elems[2] = {30, 99}, edges[2] = {2, 1};
  int counts[2] = {-1, -1}, ids[8] = {}, locals[8] = {};
  float natural[24] = {};
  // One missing element sets the status but does not stop the others: element 30 is answered in
  // full and 99 gets a count of 0.
  EXPECT_EQ(DB_GET_ELEM_EDGE_NODES(&n, elems, edges, counts, ids, natural, locals), 13000021);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{3, 9, 6}));
  // Local positions are 1-based slots of the element's node list, in the same order as the ids.
  EXPECT_EQ(std::vector<int>(locals, locals + 3), (std::vector<int>{2, 3, 6}));
  const int faces[2] = {1, 0};
  // The edge call left 3 here. Still finding -1 afterwards shows that the zero face number is
  // refused before any count is written, even for the element ahead of it, and before the missing
  // 99 is noticed.
  counts[0] = -1;
  EXPECT_EQ(DB_GET_ELEM_FACE_NODES(&n, elems, faces, counts, ids, natural, locals), 13000036);
  EXPECT_EQ(counts[0], -1);
}

// The result rows of an element follow a new node order.
TEST_F(DbElemEntries, CopyElemResultsRemapsTheRowPositions) {
  // QUAD8 element 7: corners 1 3 9 7, mid-sides 2 6 8 4; the new list starts one corner on.
  const int one = 1, width = 8, code = 8, zero = 0, before[8] = {1, 3, 9, 7, 2, 6, 8, 4},
            after[8] = {3, 9, 7, 1, 6, 8, 4, 2};
  int id = 7, existing = 0;
  ASSERT_EQ(DB_CREATE_ELEMS(&one, &width, &code, &zero, &zero, before, &zero, &id, &existing), 0);
  // One value of field 3 on edge 1, node position 1 of the element.
  unsigned char image[24] = {};
  FieldElemRow row{3, 1, 7, 0, 1, 1, 0, 0};
  std::memcpy(image, &row, sizeof row);
  const float value = 1.0f;
  // The value fills bytes 20 to 23, the end of the image, and is copied last so that nothing from
  // the row copy remains there.
  std::memcpy(image + 20, &value, 4);
  ASSERT_EQ(mDbInsertFieldElemRow1(0, image), 0);
  // Old edge 1 joins corners 1 and 3 through node 2. In the new list node 1 is the fourth corner,
  // so that edge closes the loop from slot 4 back to slot 1, and node position 1 becomes 4.
  EXPECT_EQ(DB_COPY_ELEM_RESULTS(&id, before, after), 0);
  // count starts at the length of the arrays and comes back as the rows found. A result of 1 shows
  // that the row was moved, not duplicated.
  int count = 2;
  int32_t methods[2], faces[2], edges[2], positions[2], nodes[2];
  float values[2];
  ASSERT_EQ(mDbGetElemResults(3, 0, &count, 7, methods, faces, edges, positions, nodes, values), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(edges[0], 4);  // nodes 1 2 3 are the new list's fourth edge
  EXPECT_EQ(positions[0], 4);
}

// The script form of the (shape, node count) conversion: integers or reals
// cut to integers in, the code into an integer variable, the table's answer
// as the result; wrong counts and kinds are refused before the lookup.
TEST(Korvin25EtopBuiltin, ShapeAndNodeCountGiveTheCode) {
  SmInit();
  // Another test in the same process may have registered the built-in already, so it is looked up
  // first.
  if (!SmBltFind("fem_get_korvin25_etop")) FemGetKorvin25EtopRegister();
  const char* const globals[] = {"st", "c"};
  // The -7 is a marker: a lookup that finds nothing must leave c as it was.
  const std::string declarations = "INTEGER st, c\nc = -7\n";
  // line is what the script writes, the result and then c. With 4.9 and 8.2 the arguments are cut
  // to 4 and 8 and give the same code as the integers; a pair without a topology gives "1 -7".
  const struct {
    const char* call;
    const char* line;
  } cases[] = {
      {"st = fem_get_korvin25_etop(4, 8, c)", "0 8"},   {"st = fem_get_korvin25_etop(4.9, 8.2, c)", "0 8"},
      {"st = fem_get_korvin25_etop(7, 15, c)", "0 25"}, {"st = fem_get_korvin25_etop(8, 64, c)", "0 57"},
      {"st = fem_get_korvin25_etop(6, 8, c)", "1 -7"},  {"st = fem_get_korvin25_etop(4, 7, c)", "1 -7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bindingtest::runScript(globals, declarations, std::string(c.call) + "\nwrite(st, c)"), c.line) << c.call;
    // A pair that is not in the table is reported through the result only, so no message may be
    // raised for it either.
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.call;
  }
  // text is the part of the message that locates the error: expected and given argument counts for
  // 7000018, the position of the bad argument for 7000019.
  const struct {
    const char* call;
    int code;
    const char* text;
  } refusals[] = {
      {"st = fem_get_korvin25_etop(4, 8)", 7000018, "3 , 2"},
      {"st = fem_get_korvin25_etop(\"x\", 8, c)", 7000019, "1"},
      {"st = fem_get_korvin25_etop(4, \"y\", c)", 7000019, "2"},
      {"st = fem_get_korvin25_etop(4, 8, 2.5)", 7000019, "3"},
  };
  for (const auto& r : refusals) {
    bindingtest::runScript(globals, declarations, r.call);
    EXPECT_EQ(SmMsgFirstCode(), r.code) << r.call;
    EXPECT_NE(std::string(SmMsgFirstText()).find(r.text), std::string::npos) << SmMsgFirstText();
  }
  bindingtest::cleanScript(globals);
}
