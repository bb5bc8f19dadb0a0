// Group membership: adders by type code, bulk addition, clearing, visible
// and hidden moves, rebuilds and walks by record reference.
#include <gtest/gtest.h>

#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "tests/db/fem/group/grouptestutil.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Groups g1..g3 (g1 current), nodes 1..9 (all in g1) and two QUAD4
// elements 1 and 2 (in g1).
class GroupMemberTest : public femtest::FemSession {
 protected:
  // The base SetUp runs first because it opens the session and creates the groups and the topology
  // that the nodes and elements depend on. g1 is current at that point, and everything made here
  // lands in it.
  void SetUp() override {
    femtest::FemSession::SetUp();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    int ids[2] = {1, 2};
    const int topo[2] = {4, 4}, zeros[2] = {0, 0};
    // Four nodes for each element: 1, 2, 5, 4 for the first and 2, 3, 6, 5 for the second, so the
    // two share nodes 2 and 5.
    const int conn[8] = {1, 2, 5, 4, 2, 3, 6, 5};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(2, 4, topo, zeros, zeros, conn, 0, ids, &conflict), 0);
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the node is
  // missing, the test is marked as failed and a zeroed key is returned.
  static RecordKey nodeRef(int id) {
    RecordKey key{};
    EXPECT_EQ(mDbFindNode(id, &key), 0);
    return key;
  }
  // An MPC whose one term names the nodes.
  static void makeMpc(int id, const std::vector<int>& nodes) {
    ASSERT_EQ(DbCreateMpc(id, 1, 0, 0.0), 0);
    // An empty list leaves an MPC with no sub-MPC and no term, which the bulk addition test needs
    // for its failing entry.
    if (nodes.empty()) return;
    int sub = 0, term = 0;
    ASSERT_EQ(DbCreateSubMpc(id, &sub), 0);
    const int dofs[1] = {1};
    ASSERT_EQ(DbCreateMpcTerm(id, sub, 1, static_cast<int>(nodes.size()), 1, 1.0, nodes.data(), dofs, &term), 0);
  }
};

}  // namespace

// The rows run in order against group 2 and depend on each other: the second gets its duplicate
// status only because the first has already added node 4. MPC and connector codes are refused with
// the same status as the unknown code 55, so this adder cannot be used for them.
TEST_F(GroupMemberTest, TranslatorAdderChecksEntitiesAndTypes) {
  struct Case {
    int type, id, status;
  };
  const Case cases[] = {
      {DB_GRP_NODE, 4, 0},
      {DB_GRP_NODE, 4, DB_STS_REL_DUPLICATE},
      {DB_GRP_NODE, 99, 13000020},
      {DB_GRP_ELEMENT, 2, 0},
      {DB_GRP_ELEMENT, 98, 13000041},
      {DB_GRP_MPC, 1, 13000161},
      {DB_GRP_CONNECTOR, 1, 13000161},
      {55, 1, 13000161},
      {DB_GRP_POINT, 12, DB_STS_POINT_NOT_FOUND},
  };
  for (const Case& c : cases) EXPECT_EQ(DbFAddMemberToGroup(c.type, c.id, 1, 2), c.status) << c.type << " " << c.id;
  EXPECT_EQ(grouptest::nodesOf(2), (std::vector<int>{4}));
  EXPECT_EQ(grouptest::elemsOf(2), (std::vector<int>{2}));
}

// This adder checks less than DbFAddMemberToGroup. Point 12 is stored although no such point was
// created, and the unknown type 77 is passed over with status 0. A missing node is still an error,
// because its membership needs the node's record.
TEST_F(GroupMemberTest, EntityAdderByTypeCode) {
  const DbGroupEntity point{DB_GRP_POINT, 12, 3};
  EXPECT_EQ(DbAddEntityToGroup(&point, 3), 0);
  int member = 0, sub = 0;
  ASSERT_EQ(mDbGetFirstPointInGroup(3, &member, &sub), 0);
  EXPECT_EQ(member, 12);
  // The third number of the entity is stored with the membership and comes back as the second
  // output of the walk.
  EXPECT_EQ(sub, 3);
  const DbGroupEntity unknown{77, 1, 1};
  EXPECT_EQ(DbAddEntityToGroup(&unknown, 3), 0);
  const DbGroupEntity node{DB_GRP_NODE, 50, 1};
  EXPECT_EQ(DbAddEntityToGroup(&node, 3), DB_STS_REL_NO_RECORD);
}

// Each failing call has just one thing wrong, first the group 44 and then the MPC 31, so the two
// statuses cannot be confused.
TEST_F(GroupMemberTest, MpcAdderChecksGroupAndMpc) {
  makeMpc(30, {5, 7});
  EXPECT_EQ(DbAddMpcToGroup(30, 44), 13000008);
  EXPECT_EQ(DbAddMpcToGroup(31, 2), 13000142);
  EXPECT_EQ(DbAddMpcToGroup(30, 2), 0);
}

TEST_F(GroupMemberTest, BulkAddBringsMpcNodesFirstAndIgnoresExistingMembers) {
  makeMpc(30, {5, 7});
  ASSERT_EQ(DbFAddMemberToGroup(DB_GRP_NODE, 7, 1, 2), 0);
  // The list holds pairs of type and id, and the count passed with it is the number of pairs: 4
  // here for 8 integers.
  const int pairs[] = {DB_GRP_ELEMENT, 1, DB_GRP_NODE, 7, DB_GRP_MPC, 30, DB_GRP_NODE, 1};
  ASSERT_EQ(DbGroupEntityAdd("g2", 4, pairs), 0);
  // Node 5 comes only from MPC 30 and node 1 from the last pair. Node 7 was a member already and
  // is named twice more without harm. Nodes 2 and 4 of element 1 are absent, so adding an element
  // does not bring its nodes.
  EXPECT_EQ(grouptest::nodesOf(2), (std::vector<int>{1, 5, 7}));
  EXPECT_EQ(grouptest::elemsOf(2), (std::vector<int>{1}));
  int count = 0;
  ASSERT_EQ(DbCountMpcsInGroup(2, &count), 0);
  EXPECT_EQ(count, 1);

  EXPECT_EQ(DbGroupEntityAdd("nosuch", 4, pairs), 13000008);
  // A failure stops the list and keeps what was added before it.
  makeMpc(31, {});
  // MPC 31 has no terms and fails in the middle of the list. Node 2 before it stays in the group
  // and node 3 after it is never reached.
  const int stop[] = {DB_GRP_NODE, 2, DB_GRP_MPC, 31, DB_GRP_NODE, 3};
  EXPECT_EQ(DbGroupEntityAdd("g3", 3, stop), 13000142);
  EXPECT_EQ(grouptest::nodesOf(3), (std::vector<int>{2}));
  ASSERT_EQ(DbCountMpcsInGroup(3, &count), 0);
  EXPECT_EQ(count, 0);
}

// Fills g2 with geometry, an MPC, a node and an element, then clears it by name. Each kind of
// geometry reports its emptiness with its own status, so the kinds are checked one by one.
TEST_F(GroupMemberTest, ClearRemovesEveryKind) {
  EXPECT_EQ(DbClearGroupMembers(3), 0);  // empty group
  const DbGroupEntity members[] = {{DB_GRP_POINT, 1, 1}, {DB_GRP_SURFACE, 4, 1}, {DB_GRP_VECTOR, 2, 1}};
  for (const auto& m : members) ASSERT_EQ(DbAddEntityToGroup(&m, 2), 0);
  makeMpc(30, {5, 7});
  ASSERT_EQ(DbAddMpcToGroup(30, 2), 0);
  ASSERT_EQ(DbFAddMemberToGroup(DB_GRP_NODE, 3, 1, 2), 0);
  ASSERT_EQ(DbFAddMemberToGroup(DB_GRP_ELEMENT, 2, 1, 2), 0);
  ASSERT_EQ(DbClearGroupByName("g2"), 0);
  int member = 0, sub = 0;
  EXPECT_EQ(mDbGetFirstPointInGroup(2, &member, &sub), DB_STS_POINT_NOT_FOUND);
  EXPECT_EQ(mDbGetFirstSurfaceInGroup(2, &member, &sub), DB_STS_SURFACE_NOT_FOUND);
  EXPECT_EQ(mDbGetFirstVectorInGroup(2, &member, &sub), DB_STS_VECTOR_NOT_FOUND);
  int count = -1;
  ASSERT_EQ(DbCountMpcsInGroup(2, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(grouptest::nodesOf(2).empty());
  EXPECT_TRUE(grouptest::elemsOf(2).empty());
  // Other groups keep their members.
  EXPECT_EQ(grouptest::nodesOf(1).size(), 9u);
  // Element 2 was in both groups. It is still counted in g1, so clearing removes memberships and
  // not the entities.
  EXPECT_EQ(grouptest::elemsOf(1).size(), 2u);
}

// A group keeps visible and hidden memberships apart, and hiding a node moves it in every group
// that holds it. Node 5 is in g1 and g3, so the array, indexed by group id, gets a 1 at positions
// 1 and 3. The array must reach up to the largest group id.
TEST_F(GroupMemberTest, NodeMembershipsMoveToHiddenAndBack) {
  ASSERT_EQ(DbFAddMemberToGroup(DB_GRP_NODE, 5, 1, 3), 0);
  unsigned char changed[8] = {};
  ASSERT_EQ(DbSetNodeGroupsVisible(5, nodeRef(5), 0, changed), 0);
  EXPECT_EQ(std::vector<unsigned char>(changed, changed + 5), (std::vector<unsigned char>{0, 1, 0, 1, 0}));
  RecordKey ref{};
  ASSERT_EQ(mDbFirstHiddenGroupNodeRef(3, &ref), 0);
  EXPECT_EQ(ref.page, nodeRef(5).page);
  EXPECT_EQ(ref.offset, nodeRef(5).offset);
  EXPECT_EQ(mDbNextHiddenGroupNodeRef(&ref), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(mDbFirstGroupNodeRef(3, &ref), DB_STS_REL_NO_RECORD);
  // Hiding does not end a membership: the plain listing covers both sides, so g3 still shows node
  // 5 and g1 still has nine nodes.
  EXPECT_EQ(grouptest::nodesOf(3), (std::vector<int>{5}));
  EXPECT_EQ(grouptest::nodesOf(1).size(), 9u);

  // The array of changed groups is optional, and null is accepted when the caller does not need
  // it.
  ASSERT_EQ(DbSetNodeGroupsVisible(5, nodeRef(5), 1, nullptr), 0);
  ASSERT_EQ(mDbFirstGroupNodeRef(3, &ref), 0);
  EXPECT_EQ(mDbFirstHiddenGroupNodeRef(3, &ref), DB_STS_REL_NO_RECORD);
}

TEST_F(GroupMemberTest, RecordReferenceWalksGoInIdOrder) {
  std::vector<int> seen;
  RecordKey ref{};
  for (int st = mDbFirstGroupNodeRef(1, &ref); st == 0; st = mDbNextGroupNodeRef(&ref)) {
    // The walk yields the address of a record, not an id, so the record has to be read to learn
    // which node it is.
    const DbNodeRecord* record = nullptr;
    ASSERT_EQ(dbAddressForRead(ref, &record), 0);
    seen.push_back(record->id);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Asking again after the end gives the same status, so an extra step is harmless.
  EXPECT_EQ(mDbNextGroupNodeRef(&ref), DB_STS_REL_NO_RECORD);
  ASSERT_EQ(mDbFirstGroupElemRef(1, &ref), 0);
  ASSERT_EQ(mDbNextGroupElemRef(&ref), 0);
  EXPECT_EQ(mDbNextGroupElemRef(&ref), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(mDbFirstGroupElemRef(2, &ref), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(mDbFirstGroupMpcRef(1, &ref), DB_STS_REL_NO_RECORD);
}

// Compares each membership with the visible flag in the node's record and moves those on the wrong
// side. Node 8 is in g1 and g2, so only these two are marked. Node 6 in g3 is still visible and
// stays where it is.
TEST_F(GroupMemberTest, RepartitionFollowsTheVisibleFlags) {
  ASSERT_EQ(DbFAddMemberToGroup(DB_GRP_NODE, 8, 1, 2), 0);
  ASSERT_EQ(DbFAddMemberToGroup(DB_GRP_NODE, 6, 1, 3), 0);
  // Another path clears node 8's flag without moving its memberships.
  DbNodeRecord* record = DbGetNodeRecordPtr(8);
  ASSERT_NE(record, nullptr);
  // Written straight into the record, so the flag and the memberships disagree until the
  // repartition below.
  record->visible = 0;
  unsigned char changed[8] = {};
  ASSERT_EQ(DbRepartitionNodeMembers(changed), 0);
  EXPECT_EQ(std::vector<unsigned char>(changed, changed + 4), (std::vector<unsigned char>{0, 1, 1, 0}));
  RecordKey ref{};
  ASSERT_EQ(mDbFirstHiddenGroupNodeRef(2, &ref), 0);
  EXPECT_EQ(ref.offset, nodeRef(8).offset);
  ASSERT_EQ(mDbFirstGroupNodeRef(3, &ref), 0);
  EXPECT_EQ(ref.offset, nodeRef(6).offset);
  EXPECT_EQ(grouptest::nodesOf(1).size(), 9u);
  EXPECT_EQ(grouptest::nodesOf(2), (std::vector<int>{8}));
  // Nothing to move: nothing marked.
  unsigned char again[8] = {};
  // The first pass has settled everything, so a second one finds nothing to do and marks no group.
  ASSERT_EQ(DbRepartitionNodeMembers(again), 0);
  EXPECT_EQ(std::vector<unsigned char>(again, again + 4), (std::vector<unsigned char>(4, 0)));
}

// Changing all elements at once must update two things together: the side on which each membership
// is kept and the visible flag in each element record. The test therefore checks both after each
// call.
TEST_F(GroupMemberTest, AllElementsVisibleExchangesAnEmptyIndex) {
  unsigned char changed[8] = {};
  ASSERT_EQ(DbSetAllElemsVisibility(0, changed), 0);
  EXPECT_EQ(changed[1], 1);
  RecordKey ref{};
  EXPECT_EQ(mDbFirstGroupElemRef(1, &ref), DB_STS_REL_NO_RECORD);
  ASSERT_EQ(mDbFirstHiddenGroupElemRef(1, &ref), 0);
  int flag = -1;
  ASSERT_EQ(mDbGetElemVisible(1, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(grouptest::elemsOf(1), (std::vector<int>{1, 2}));

  // Mixed indexes: every membership moves into the visible one.
  ASSERT_EQ(DbFAddMemberToGroup(DB_GRP_ELEMENT, 2, 1, 2), 0);
  const DbElemRecord* rec = nullptr;
  ASSERT_EQ(mDbGetElement(2, &rec), 0);
  RecordKey e2{};
  ASSERT_EQ(mDbFindElement(2, &e2), 0);
  // Brings element 2 back to the visible side while element 1 stays hidden, so g1 has memberships
  // on both sides when the next call runs.
  ASSERT_EQ(DbSetElemGroupsVisible(2, e2, 1, nullptr), 0);
  unsigned char all[8] = {};
  ASSERT_EQ(DbSetAllElemsVisibility(1, all), 0);
  EXPECT_EQ(all[1], 1);
  // Group 2 is marked although its only member was made visible just above, so a mark from this
  // call does not prove that something moved in that group.
  EXPECT_EQ(all[2], 1);
  EXPECT_EQ(mDbFirstHiddenGroupElemRef(1, &ref), DB_STS_REL_NO_RECORD);
  for (int id : {1, 2}) {
    ASSERT_EQ(mDbGetElemVisible(id, &flag), 0);
    EXPECT_EQ(flag, 1) << id;
  }
  EXPECT_EQ(grouptest::elemsOf(1), (std::vector<int>{1, 2}));
  EXPECT_EQ(grouptest::elemsOf(2), (std::vector<int>{2}));
}

// The division into visible and hidden is stored along with the memberships. Node 9 is hidden
// before the reopen, and afterwards it is still the only hidden node of g1 while the group counts
// nine in total.
TEST_F(GroupMemberTest, MembershipsSurviveReopen) {
  ASSERT_EQ(DbFAddMemberToGroup(DB_GRP_ELEMENT, 2, 1, 3), 0);
  ASSERT_EQ(DbSetNodeGroupsVisible(9, nodeRef(9), 0, nullptr), 0);
  reopen();
  EXPECT_EQ(grouptest::elemsOf(3), (std::vector<int>{2}));
  EXPECT_EQ(grouptest::nodesOf(1).size(), 9u);
  RecordKey ref{};
  ASSERT_EQ(mDbFirstHiddenGroupNodeRef(1, &ref), 0);
  EXPECT_EQ(mDbNextHiddenGroupNodeRef(&ref), DB_STS_REL_NO_RECORD);
}
