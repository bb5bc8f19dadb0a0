// Simulation-entity groups: two-way membership, the orphan rule, array and
// set groups, node owners, release and replacement.
#include "db/util/dbsimentities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/util/dbhandle.h"
#include "tests/db/pref/dbmodeltest.h"

namespace {

// Checks that simulation entities and the groups holding them stay consistent from both sides. The
// helpers build frames, connectors and nodes in the model database; the tests then change groups
// through the DbSimEntities calls and read the outcome back from the group, from the node's owner
// count and by looking the node up again. A node that leaves its last group is deleted, so a null
// result from the lookup helper is often the expected outcome. Array, set and list groups are each
// covered, since they differ in how they remove and replace an entity.
class SimEntitiesTest : public dbmodeltest::ModelDbTest {
 protected:
  static KdbRef<CoordinateFrame> frame(int id) {
    KdbRef<CoordinateFrame> f;
    EXPECT_TRUE(CoordinateFrame::insert(f, id).isOk());
    EXPECT_TRUE(f.update().isOk());
    return f;
  }
  // A connector with one set group at index 0.
  static KdbRef<Connector> connector(int id) {
    KdbRef<Connector> c;
    EXPECT_TRUE(Connector::insert(c, id).isOk());
    // The owner's group array needs a slot before a group can be created at index 0.
    EXPECT_TRUE(c->itsEntities().setSize(1).isOk());
    EXPECT_TRUE(c.update().isOk());
    int result = -1;
    EXPECT_EQ(DbSimEntitiesSet(c, 0, 1).create(result), 0);
    return c;
  }
  static KdbRef<SimNode> node(int id) {
    KdbRef<SimNode> n;
    // A failed lookup gives a null reference, not a test failure, so callers can assert that a
    // node was deleted.
    if (!SimNode::lookup(n, id).isOk()) n.setNull();
    return n;
  }
  static KdbRef<SimNode> newNode(int id) {
    KdbRef<SimNode> n;
    EXPECT_TRUE(SimNode::insert(n, id).isOk());
    EXPECT_TRUE(n.update().isOk());
    return n;
  }
  // Counts the group objects themselves, which tells a deleted group from one that was only
  // emptied.
  static int groupCount() { return SimEntities::getCount(); }
};

TEST_F(SimEntitiesTest, FrameNodesAreLinkedBothWaysAndReportTheirOwner) {
  const KdbRef<CoordinateFrame> f = frame(4);
  newNode(2);  // exists before, the others are created
  const int ids[3] = {1, 2, 3};
  ASSERT_EQ(DbSimEntitiesSetFrameNodes(f, ids), 0);
  int result = -1;
  KdbRefVarArray<SimEntity> arr;
  ASSERT_EQ(DbSimEntitiesGetArr(result, arr, f, 0), 0);
  ASSERT_EQ(arr.getSize(), 3);
  for (int i = 0; i < 3; ++i) {
    const KdbRef<SimNode> n = node(ids[i]);
    ASSERT_FALSE(n.isNull()) << ids[i];
    // The array keeps the order of the ids passed in, so position i must hold node ids[i].
    EXPECT_TRUE(DbHandleSameInstance(arr[i], n));
    int count = -1;
    EXPECT_EQ(DbSimEntitiesCountNodeOwners(ids[i], &count), 0);
    EXPECT_EQ(count, 1);
  }
  int types[2] = {}, owners[2] = {};
  // There is room for two owners but only one exists, so only the first pair is checked; the owner
  // is reported by its own id, 4.
  EXPECT_EQ(DbSimEntitiesGetNodeOwners(1, 2, types, owners), 0);
  EXPECT_EQ(types[0], DB_SIM_OWNER_COORD_FRAME);
  EXPECT_EQ(owners[0], 4);
  int count = -1;
  // An unknown node also sets the count to 0, as the starting value of -1 shows.
  EXPECT_EQ(DbSimEntitiesCountNodeOwners(99, &count), kdbNotFound);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbSimEntitiesGetNodeOwners(99, 2, types, owners), DB_STS_SIM_NO_NODE);
  // The node has one owner, which does not fit into a capacity of 0.
  EXPECT_EQ(DbSimEntitiesGetNodeOwners(1, 0, types, owners), DB_STS_SIM_NODE_OWNERS);
}

TEST_F(SimEntitiesTest, GroupLookupResultsAndArrayGrowth) {
  const KdbRef<CoordinateFrame> bare = frame(1);
  int result = -1, n = -1;
  // A frame that was never given nodes has no group; the status comes back both as the return
  // value and through result.
  EXPECT_EQ(DbSimEntitiesArr(bare, 0, 0).count(result, n), kdbAbsent);
  EXPECT_EQ(result, kdbAbsent);
  const KdbRef<CoordinateFrame> f = frame(2);
  const int ids[3] = {1, 2, 3};
  ASSERT_EQ(DbSimEntitiesSetFrameNodes(f, ids), 0);
  // The frame has a single group, so index 0 is the only valid one.
  EXPECT_EQ(DbSimEntitiesArr(f, 1, 0).count(result, n), kdbIndexRange);
  EXPECT_EQ(DbSimEntitiesArr(f, -1, 0).count(result, n), kdbIndexRange);
  // Position 5 of a 3-entry array grows it to 6.
  ASSERT_EQ(DbSimEntitiesArr(f, 0, 5).add(result, newNode(7)), 0);
  EXPECT_EQ(DbSimEntitiesArr(f, 0, 0).count(result, n), 0);
  // The count covers positions, not entities: nodes at 0 to 2, empty places at 3 and 4, and node 7
  // at 5 make 6.
  EXPECT_EQ(n, 6);
  // Array groups do not remove single entities.
  EXPECT_EQ(DbSimEntitiesArr(f, 0, 0).remove(result, node(1)), kdbNotSupported);
  EXPECT_EQ(DbSimEntitiesArr(f, 0, 0).count(result, n), 0);
  EXPECT_EQ(n, 6);
  EXPECT_FALSE(node(1).isNull());
}

TEST_F(SimEntitiesTest, SetMembershipAndTheOrphanRule) {
  const KdbRef<Connector> c = connector(10);
  const KdbRef<CoordinateFrame> f = frame(1);
  const int ids[3] = {1, 2, 3};
  ASSERT_EQ(DbSimEntitiesSetFrameNodes(f, ids), 0);
  int result = -1, n = -1;
  DbSimEntitiesSet set(c, 0, 0);
  // Node 1 now belongs to both the frame's array and the connector's set, while node 8 belongs to
  // the set alone.
  ASSERT_EQ(set.add(result, node(1)), 0);
  ASSERT_EQ(set.add(result, newNode(8)), 0);
  EXPECT_EQ(set.add(result, node(8)), kdbDuplicate);
  EXPECT_EQ(set.count(result, n), 0);
  EXPECT_EQ(n, 2);

  int types[2] = {}, owners[2] = {};
  // Two owners do not fit into one place, so the call fails instead of returning a partial list.
  EXPECT_EQ(DbSimEntitiesGetNodeOwners(1, 1, types, owners), DB_STS_SIM_NODE_OWNERS);
  ASSERT_EQ(DbSimEntitiesGetNodeOwners(1, 2, types, owners), 0);
  // Compared as sums so that the order in which the owners are reported does not matter; the ids
  // are 1 for the frame and 10 for the connector.
  EXPECT_EQ(types[0] + types[1], DB_SIM_OWNER_COORD_FRAME + DB_SIM_OWNER_CONNECTOR);
  EXPECT_EQ(owners[0] + owners[1], 11);

  // Node 8 leaves its only group and is removed; node 1 is still in the frame.
  EXPECT_EQ(set.remove(result, node(8)), 0);
  EXPECT_TRUE(node(8).isNull());
  EXPECT_EQ(set.remove(result, node(1)), 0);
  EXPECT_FALSE(node(1).isNull());
  int count = -1;
  EXPECT_EQ(DbSimEntitiesCountNodeOwners(1, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(set.count(result, n), 0);
  EXPECT_EQ(n, 0);
}

TEST_F(SimEntitiesTest, ReleaseEmptiesAndDeletesTheGroups) {
  const KdbRef<CoordinateFrame> f = frame(1);
  const int ids[3] = {1, 2, 3};
  ASSERT_EQ(DbSimEntitiesSetFrameNodes(f, ids), 0);
  const KdbRef<Connector> c = connector(10);
  int result = -1;
  ASSERT_EQ(DbSimEntitiesSet(c, 0, 0).add(result, node(3)), 0);
  // Taken once both groups exist, so the later checks do not depend on groups the database may
  // already hold.
  const int before = groupCount();
  ASSERT_EQ(DbSimEntitiesRelease(result, f), 0);
  EXPECT_EQ(groupCount(), before - 1);
  EXPECT_TRUE(node(1).isNull());
  EXPECT_TRUE(node(2).isNull());
  EXPECT_FALSE(node(3).isNull());  // still in the connector's set
  int count = -1;
  EXPECT_EQ(DbSimEntitiesCountNodeOwners(3, &count), 0);
  EXPECT_EQ(count, 1);
  // The connector's set was the last group of node 3, so clearing it deletes the node.
  ASSERT_EQ(DbSimEntitiesClearAll(result, c), 0);
  EXPECT_TRUE(node(3).isNull());
  EXPECT_EQ(groupCount(), before - 1);  // cleared, not deleted
}

TEST_F(SimEntitiesTest, ReplaceEntityTakesItsPlaceInEveryGroup) {
  const KdbRef<CoordinateFrame> f = frame(1);
  const int ids[3] = {1, 2, 3};
  ASSERT_EQ(DbSimEntitiesSetFrameNodes(f, ids), 0);
  const KdbRef<Connector> c = connector(10);
  int result = -1;
  ASSERT_EQ(DbSimEntitiesSet(c, 0, 0).add(result, node(2)), 0);
  const KdbRef<SimNode> repl = newNode(9);
  // Node 2 sits in the frame's array at position 1 and in the connector's set; one call must swap
  // it in both, which gives node 9 two owners.
  ASSERT_EQ(DbSimEntitiesReplaceEntity(result, node(2), &repl), 0);
  EXPECT_TRUE(node(2).isNull());
  KdbRefVarArray<SimEntity> arr;
  ASSERT_EQ(DbSimEntitiesGetArr(result, arr, f, 0), 0);
  EXPECT_TRUE(DbHandleSameInstance(arr[1], repl));
  KdbSet<SimEntity> set;
  ASSERT_EQ(DbSimEntitiesGetSet(result, set, c, 0), 0);
  EXPECT_TRUE(set.contains(repl));
  int count = -1;
  EXPECT_EQ(DbSimEntitiesCountNodeOwners(9, &count), 0);
  EXPECT_EQ(count, 2);
  // Without a replacement the entity just leaves.
  ASSERT_EQ(DbSimEntitiesReplaceEntity(result, node(9), nullptr), 0);
  EXPECT_TRUE(node(9).isNull());
  ASSERT_EQ(DbSimEntitiesGetArr(result, arr, f, 0), 0);
  EXPECT_EQ(arr.getSize(), 3);
  // The place is emptied, not closed up: the array stays at three entries, with node 3 still at
  // position 2.
  EXPECT_TRUE(arr[1].isNull());
}

TEST_F(SimEntitiesTest, DumpOwnerEndsEachGroupWithARule) {
  const KdbRef<CoordinateFrame> f = frame(1);
  const int ids[3] = {1, 2, 3};
  ASSERT_EQ(DbSimEntitiesSetFrameNodes(f, ids), 0);
  int result = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(DbSimEntitiesDumpOwner(result, f), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("SimNode"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 23), "======================\n");
}

TEST_F(SimEntitiesTest, ListGroupsAreReplacedInPlaceAndEmptied) {
  KdbRef<Connector> c;
  ASSERT_TRUE(Connector::insert(c, 5).isOk());
  ASSERT_TRUE(c->itsEntities().setSize(1).isOk());
  ASSERT_TRUE(c.update().isOk());
  InstanceHandle h;
  // The list group is put together by hand: it names its owner, the owner's slot 0 points back to
  // it, and below each node is linked to the list and the list to the node. Membership has to be
  // readable from both ends.
  ASSERT_TRUE(Db::m_current->insert(h, SimEntitiesLst::entity).isOk());
  KdbRef<SimEntitiesLst> lst(h);
  ASSERT_TRUE(lst->set_itsOwner(c).isOk());
  ASSERT_TRUE(lst.update().isOk());
  ASSERT_TRUE(c->itsEntities().set(0, lst).isOk());
  for (int id : {1, 2, 3}) {
    const KdbRef<SimNode> n = newNode(id);
    ASSERT_TRUE(lst->entityLst().insert(n).isOk());
    ASSERT_TRUE(n->entities().insert(lst).isOk());
  }
  int result = -1;
  const KdbRef<SimNode> repl = newNode(9);
  ASSERT_EQ(DbSimEntitiesReplaceEntity(result, node(2), &repl), 0);
  EXPECT_TRUE(node(2).isNull());
  KdbRefList<SimEntity> items;
  ASSERT_EQ(DbSimEntitiesGetLst(result, items, c, 0), 0);
  std::vector<int> order;
  // The iteration must be positioned at the start before the first next(), and it ends at the
  // first result that is not ok.
  ASSERT_TRUE(items.positionStart().isOk());
  InstanceHandle it;
  while (items.next(it).isOk()) order.push_back(KdbRef<SimNode>(it)->id());
  // The replacement takes the place of node 2 in the middle; appending it would give 1, 3, 9.
  EXPECT_EQ(order, (std::vector<int>{1, 9, 3}));
  const int index = 0;
  // Clears just the groups whose indices are listed, here one index, 0. The nodes have no other
  // group and are deleted, while the list object stays with no entries.
  ASSERT_EQ(DbSimEntitiesClearSome(result, c, 1, &index), 0);
  for (int id : {1, 3, 9}) EXPECT_TRUE(node(id).isNull()) << id;
  EXPECT_EQ(lst->entityLst().getCount(), 0);
}

}  // namespace
