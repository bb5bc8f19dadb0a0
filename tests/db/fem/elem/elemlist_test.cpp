// Element queries over lists, geometry, nodes and groups, and the group walks.
#include <algorithm>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbfatal.h"
#include "db/util/dbrel.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Nodes 1..9 on a 3 x 3 grid; quads 1 (1 2 5 4) and 2 (2 3 6 5) on
// surface 7; bar 5 (1 2) on curve 3; quads in group 1, the bar in group 2.
class ElemListTest : public femtest::FemSession {
 protected:
  // The bar topology and the grid nodes come first, because the elements made after them name
  // both.
  void SetUp() override {
    femtest::FemSession::SetUp();
    ASSERT_EQ(femtest::makeBar2Topology(), 0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    create({1, 2}, 4, 4, {1, 2, 5, 4, 2, 3, 6, 5}, 3, 7, 1);
    create({5}, 2, 2, {1, 2}, 2, 3, 2);
  }
  // Gives every id in the call the same topology, type, geometry and group. The node list is read
  // as one row of maxNodes slots per element, so eight nodes at a width of 4 make two quads.
  static void create(std::vector<int> ids, int maxNodes, int topology, std::vector<int> nodes, int type, int geometry,
                     int group) {
    const int n = static_cast<int>(ids.size());
    std::vector<int> tops(n, topology), types(n, type), geoms(n, geometry);
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(n, maxNodes, tops.data(), types.data(), geoms.data(), nodes.data(), group, ids.data(),
                             &conflict),
              0);
  }
};

TEST_F(ElemListTest, ListsWithMissingElements) {
  const int ids[] = {1, 99, 5};
  int out[3] = {-1, -1, -1};
  // The missing element 99 sets the status but does not stop the call: its slot becomes 0, and bar
  // 5 after it still gets its shape 1.
  EXPECT_EQ(DbFGetElemShapeForId(3, ids, out), DB_STS_ETOP_NOT_FOUND);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{4, 0, 1}));
  EXPECT_EQ(DbFCheckElemIds(3, ids, out), 13000021);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{1, 0, 1}));
  const int fresh[] = {98, 99};
  EXPECT_EQ(DbFCheckElemIdsFree(2, fresh, out), 0);
  // The opposite check: ids 1 and 5 are in use, so the list is refused, while 98 and 99 above
  // pass.
  EXPECT_EQ(DbFCheckElemIdsFree(3, ids, out), 13000106);
  EXPECT_EQ(DbFElemExists(2), 1);
  EXPECT_EQ(DbFElemExists(3), 0);
  int max = 0;
  // Element 99 is passed over without an error, and the answer is the larger of 4 and 2.
  ASSERT_EQ(DbFGetElemsMaxNodes(3, ids, &max), 0);
  EXPECT_EQ(max, 4);

  // Four node slots for each of three elements make 12. Here a missing element is no error: its
  // code, geometry and node row are all 0. The bar has topology code 2, though its shape above was
  // 1.
  int codes[3], types[3], geoms[3], nodes[12];
  ASSERT_EQ(DbFGetElems(3, 4, ids, codes, types, geoms, nodes), 0);
  EXPECT_EQ(std::vector<int>(codes, codes + 3), (std::vector<int>{4, 0, 2}));
  EXPECT_EQ(std::vector<int>(geoms, geoms + 3), (std::vector<int>{7, 0, 3}));
  EXPECT_EQ(std::vector<int>(nodes, nodes + 12), (std::vector<int>{1, 2, 5, 4, 0, 0, 0, 0, 1, 2, 0, 0}));

  // Each element has eight corner slots here, so index 17 is 2 * 8 + 1, the second node of bar 5.
  // It is filled even though the status reports the missing 99 before it.
  int corners[24] = {};
  EXPECT_EQ(DbFGetElemCornerNodes(3, ids, corners), 13000021);
  EXPECT_EQ(corners[3], 4);
  EXPECT_EQ(corners[17], 2);

  // The caller puts the id in word 0 and the call fills in the rest: nodes from word 3 with 0
  // after the last, geometry 7 in word 68 and its type 3 in word 69.
  int record[70] = {2};
  ASSERT_EQ(DbFGetElemRecord(record), 0);
  EXPECT_EQ(record[1], 4);
  EXPECT_EQ(record[2], 4);
  EXPECT_EQ(std::vector<int>(record + 3, record + 8), (std::vector<int>{2, 3, 6, 5, 0}));
  EXPECT_EQ(record[67], 4);
  EXPECT_EQ(record[68], 7);
  EXPECT_EQ(record[69], 3);
  record[0] = 99;
  EXPECT_EQ(DbFGetElemRecord(record), 13000021);
  int count = -1;
  // A missing element still writes the count, turning -1 into 0, so a caller that loops over the
  // count reads no nodes.
  EXPECT_EQ(DbFGetElemNodes(99, &count, nodes), 13000021);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(DbFGetElemNodes(5, &count, nodes), 0);
  EXPECT_EQ(count, 2);
}

// The ids of every element: asked for more than there are, the rest hold none; asked for as many
// as their stored count, a walk of their index that gives another number is damage, fewer or more.
TEST_F(ElemListTest, ElementIdsBeyondTheWalkAreNoneOrDamage) {
  // The filler -7 shows that the three slots past the last element are written as 0 and not left
  // alone.
  std::vector<int> ids(6, -7);
  ASSERT_EQ(DbFGetElemIds(6, ids.data()), 0);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 5, 0, 0, 0}));
  // Fewer than the stored count of 3 is an ordinary request and gives the first two ids.
  ASSERT_EQ(DbFGetElemIds(2, ids.data()), 0);
  EXPECT_EQ(ids[1], 2);
  Relation* rel = dbRel(DB_REL_ELEMENT);
  const int32_t kept = rel->recordCount;
  // With three real elements the stored counts tried are 4, 7, 2 and 1. Each call asks for exactly
  // the stored count, which is what makes a differing walk damage.
  for (int32_t stored : {kept + 1, kept + 4, kept - 1, 1}) {
    rel->recordCount = stored;
    std::vector<int> room(static_cast<std::size_t>(stored) + 1);
    EXPECT_THROW(DbFGetElemIds(stored, room.data()), DbFatalError) << stored;
  }
  // The true count has to go back before the last call, which asks for it and now succeeds.
  rel->recordCount = kept;
  ASSERT_EQ(DbFGetElemIds(kept, ids.data()), 0);
}

TEST_F(ElemListTest, Geometry) {
  int ids[2] = {0, 0}, count = 0;
  // Surface 7 holds two elements and there is room for one, so the call is refused; with room for
  // two it gives both.
  EXPECT_EQ(DbFGetElemsOnGeometry(3, 7, 1, ids), 13000093);
  ASSERT_EQ(DbFGetElemsOnGeometry(3, 7, 2, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + 2), (std::vector<int>{1, 2}));
  // A surface that carries no elements is reported by a status, not by an empty result.
  EXPECT_EQ(DbFGetElemsOnGeometry(3, 8, 2, ids), DB_STS_ETOP_NOT_FOUND);
  ASSERT_EQ(DbFCountElemsForGeometry(2, 3, &count), 0);
  EXPECT_EQ(count, 1);
  int codes[4];
  // Both quads on the surface have topology 4, and a code is listed once however many elements
  // share it.
  ASSERT_EQ(DbFGetElemTopsOnGeometry(3, 7, &count, codes), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(codes[0], 4);
}

TEST_F(ElemListTest, ElementsUsingNodes) {
  // Node 2 is used by 1, 2 and 5; node 9 by none.
  const int nodes[] = {2, 9, 4};
  int counts[3] = {-1, -1, -1}, elems[6] = {}, positions[6] = {};
  // Each node has a row of two slots. Node 2 has three users, so its count stops at 2 and the
  // status says so, but the later nodes are still answered: index 4 starts the row of node 4.
  EXPECT_EQ(DbFGetElemsUsingNodes(3, nodes, 2, counts, elems), 13000096);
  EXPECT_EQ(std::vector<int>(counts, counts + 3), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(elems[4], 1);
  int wide[9] = {};
  // Positions count from 1: node 2 is second in quad 1 (1 2 5 4), first in quad 2 (2 3 6 5) and
  // second in bar 5 (1 2).
  ASSERT_EQ(DbFGetElemsUsingNodesWithPos(1, nodes, 3, counts, wide, positions), 0);
  EXPECT_EQ(std::vector<int>(wide, wide + 3), (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(std::vector<int>(positions, positions + 3), (std::vector<int>{2, 1, 2}));

  struct Case {
    int flags;
    std::vector<int> elems;
  };
  // Quad 1 uses both node 2 and node 4 yet is listed once. Flag 4 drops bar 5, the one element
  // that is not on geometry 7 of type 3.
  const Case cases[] = {{0, {1, 2, 5}}, {1, {}}, {2, {1, 2, 5}}, {4, {1, 2}}};
  for (const Case& c : cases) {
    int count = -1, out[4] = {}, tops[4] = {};
    ASSERT_EQ(DbFGetElemsUsingNodesFiltered(3, nodes, 4, c.flags | 8, 3, 7, &count, out, tops), 0) << c.flags;
    EXPECT_EQ(std::vector<int>(out, out + count), c.elems) << c.flags;
  }
  int count = 0, out[2];
  // Three elements match and there is room for two, which is refused.
  EXPECT_EQ(DbFGetElemsUsingNodesFiltered(3, nodes, 2, 0, 0, 0, &count, out, nullptr), 13000096);
}

TEST_F(ElemListTest, GroupsAndWalks) {
  int value = -1;
  ASSERT_EQ(DbFCountElemsInGroupOfShape(1, 4, &value), 0);
  EXPECT_EQ(value, 2);
  ASSERT_EQ(DbFCountElemsInGroupAboveShape(2, 0, &value), 0);
  EXPECT_EQ(value, 1);
  // Both elements of group 1 have shape 4, so none is at or below 3.
  ASSERT_EQ(DbFGroupHasElemAtOrBelowShape(1, 3, &value), 0);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(DbCount2DElemsInGroup(1, &value), 0);
  EXPECT_EQ(value, 2);
  ASSERT_EQ(DbFGetGroupElemsMaxNodes(2, &value), 0);
  EXPECT_EQ(value, 2);
  int ids[2] = {0, 0};
  // Both quads lie above shape 3, but one id is asked for. The list just stops there with status
  // 0, and the second slot keeps its 0.
  ASSERT_EQ(DbFGetElemIdsInGroupAboveShape(1, 1, 3, ids), 0);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 0);

  int id = 0, corners = 0, nodes[8];
  float xyz[24];
  // No walk has been started yet, so there is nothing to step.
  EXPECT_EQ(DbNextGroup2DElemNodes(&id, nodes, &corners), 13000085);
  // The coordinate and node calls step the same walk: the first takes quad 1 and the second goes
  // on with quad 2.
  ASSERT_EQ(DbInitGroup2DElemXyzWalk(1), 0);
  ASSERT_EQ(DbNextGroup2DElemXyz(&id, xyz, &corners), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(corners, 4);
  EXPECT_EQ(std::vector<float>(xyz, xyz + 12), (std::vector<float>{0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}));
  ASSERT_EQ(DbNextGroup2DElemNodes(&id, nodes, &corners), 0);
  EXPECT_EQ(std::vector<int>(nodes, nodes + 4), (std::vector<int>{2, 3, 6, 5}));
  // The end is reported once and closes the walk, so the next step gives the same status as a walk
  // never started.
  EXPECT_EQ(DbNextGroup2DElemNodes(&id, nodes, &corners), 13000117);
  EXPECT_EQ(DbNextGroup2DElemNodes(&id, nodes, &corners), 13000085);

  ASSERT_EQ(DbInitGroupShapeElemWalk(2, 1), 0);
  int count = 0;
  ASSERT_EQ(DbNextGroupShapeElemXyz(&id, xyz, &count), 0);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(count, 2);
  // Coordinates are packed three to a node, so index 3 is the x of the bar's second node, grid
  // node 2.
  EXPECT_EQ(xyz[3], 2.0f);
  EXPECT_EQ(DbNextGroupShapeElemXyz(&id, xyz, &count), 13000117);

  int record[70];
  ASSERT_EQ(DbInitGroupElemWalk(2), 0);
  ASSERT_EQ(DbNextGroupElemRecord(record), 0);
  EXPECT_EQ(record[0], 5);
  EXPECT_EQ(DbNextGroupElemRecord(record), 13000117);
}

}  // namespace
