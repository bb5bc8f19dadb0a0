// Node relation and batch node creation.
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "db/fem/node/dbnode.h"
#include "db/fem/group/currentgroup.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/util/dbheap.h"
#include "db/util/dbsession.h"
#include "tests/db/fem/node/femtest.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// The fixture adds two helpers to the session: makeNodes fills the current group with ids 1 to n,
// and groupNodes reads a group back through the membership walk. The tests use them to set a known
// start and then check that creation, hiding, geometry links, deletion and an interrupted batch
// leave records, indexes and the remembered largest id in agreement.
class NodeTest : public femtest::FemSession {
 protected:
  // Nodes 1..n (ids given) at (i, 2i, 3i), no frames, in the current group.
  void makeNodes(int n) {
    std::vector<int> ids(n), frames(n, 0);
    std::vector<double> xyz(3 * n);
    for (int i = 0; i < n; ++i) {
      ids[i] = i + 1;
      xyz[3 * i] = i + 1;
      xyz[3 * i + 1] = 2.0 * (i + 1);
      xyz[3 * i + 2] = 3.0 * (i + 1);
    }
    int dup = 0;
    ASSERT_EQ(DbCreateNodes(n, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup), 0);
  }
  // Returns the group's members in walk order, hidden ones included. It uses EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  std::vector<int> groupNodes(int group) {
    std::vector<int> out;
    DbNodeCursor c;
    EXPECT_EQ(mDbInitGroupNodeIter(&c, group), 0);
    int id;
    while (mDbNextGroupNode(&c, &id) == 0) out.push_back(id);
    return out;
  }
};

// An index's number is its place in this list, and callers reach indexes by number through
// dbRel(...)->index[], so the order is part of the contract.
TEST_F(NodeTest, RelationIndexOrder) {
  const char* names[] = {
      "id", "geometry", "node_group", "group_node", "hidden_group_node", "geo_node_index", "node_analysis_ids"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(dbRelIndexNumber(DB_REL_NODE, names[i]), i);
}

TEST_F(NodeTest, GeneratedIdsFollowTheLargest) {
  makeNodes(10);
  // An id of 0 asks for a generated one, which is written back into the array.
  int ids[3] = {0, 0, 0}, frames[3] = {0, 0, 0}, dup = 0;
  const float xyz[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_EQ(DbFCreateNodes(3, frames, frames, xyz, 0, ids, &dup), 0);
  EXPECT_EQ(ids[0], 11);
  EXPECT_EQ(ids[1], 12);
  EXPECT_EQ(ids[2], 13);
  EXPECT_EQ(dbRel(DB_REL_NODE)->highestId, 13);
  int count = 0, last = 0, pos = 0;
  DbCountNodes(&count);
  DbGetLastNodeId(&last);
  EXPECT_EQ(count, 13);
  EXPECT_EQ(last, 13);
  // The position is 1-based and, after a full batch, stands one past its end: 3 nodes give 4.
  EXPECT_EQ(DbGetCreateNodesPosition(&pos), 0);
  EXPECT_EQ(pos, 4);
  const DbNodeRecord* r = DbGetNodeRecordPtr(12);
  ASSERT_NE(r, nullptr);
  // Node 12 is the second of the batch, so it takes the triple 4, 5, 6.
  EXPECT_EQ(r->x, 4.0);
  EXPECT_EQ(r->z, 6.0);
  EXPECT_EQ(r->visible, 1);
}

TEST_F(NodeTest, GivenIdsAndDuplicates) {
  makeNodes(10);
  struct Case {
    std::vector<int> ids;
    // `position` is the 1-based place of the refused id, or one past the end on success. `created`
    // counts the nodes before it, which stay in the table.
    int status, dup, position, created;
  } cases[] = {
      {{5, 20, 7}, 13000004, 5, 1, 0},
      {{20, 5}, 13000004, 5, 2, 1},
      {{30, 25}, 0, 0, 3, 2},  // 25 lies below the next free id but is free
      {{40, 40}, 13000004, 40, 2, 1},
  };
  // The cases share one database and build on each other: 20 is still free in the second case
  // because the first stopped at 5 before reaching it. In {40, 40} the second id collides with the
  // node just made.
  int total = 10;
  for (const Case& c : cases) {
    std::vector<int> ids = c.ids, frames(ids.size(), 0);
    std::vector<float> xyz(3 * ids.size(), 1.0f);
    int dup = 0, pos = 0, count = 0;
    EXPECT_EQ(
        DbFCreateNodes(static_cast<int>(ids.size()), frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup),
        c.status);
    EXPECT_EQ(dup, c.dup);
    DbGetCreateNodesPosition(&pos);
    EXPECT_EQ(pos, c.position);
    total += c.created;
    DbCountNodes(&count);
    EXPECT_EQ(count, total);
  }
}

TEST_F(NodeTest, NegativeAndOverflowIds) {
  makeNodes(2);
  // The negative id is refused at position 2, with the status also used when ids run out.
  int ids[2] = {3, -4}, frames[2] = {0, 0}, dup = 0, pos = 0;
  const float xyz[6] = {};
  EXPECT_EQ(DbFCreateNodes(2, frames, frames, xyz, 0, ids, &dup), 13000218);
  DbGetCreateNodesPosition(&pos);
  EXPECT_EQ(pos, 2);
  // INT_MAX is accepted as a given id, but nothing can follow it, so both asking for the next id
  // and generating one fail from here on.
  int top[1] = {INT_MAX};
  ASSERT_EQ(DbFCreateNodes(1, frames, frames, xyz, 0, top, &dup), 0);
  int next = 0;
  EXPECT_EQ(DbGetNextNodeId(&next), 13000218);
  EXPECT_EQ(next, -1);
  int gen[1] = {0};
  EXPECT_EQ(DbFCreateNodes(1, frames, frames, xyz, 0, gen, &dup), 13000218);
}

TEST_F(NodeTest, EmptyRelationAndMissingLookups) {
  int next = 0, id = -1;
  EXPECT_EQ(DbGetNextNodeId(&next), 0);
  EXPECT_EQ(next, 1);
  DbGetMaxNodeId(&id);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(DbGetNodeRecordPtr(7), nullptr);
  EXPECT_EQ(mDbFindNode(7, nullptr), 13000213);
  // Frames of an absent node read as 0 with a success status, unlike the record look-up. Starting
  // from 9 shows that the outputs are written.
  int a = 9, r = 9;
  EXPECT_EQ(mDbGetNodeAnalysisIds(7, &a, &r), 0);
  EXPECT_EQ(a + r, 0);
  int flags[2];
  // The two checks take opposite views of the same absent ids: the existence check fails and the
  // free check succeeds.
  const int probe[2] = {7, 8};
  EXPECT_EQ(DbFEntitiesExist(2, probe, flags), 13000020);
  EXPECT_EQ(DbFCheckNodeIdsFree(2, probe, flags), 0);
  int pos = 0;
  DbNodeCursor c;
  mDbInitGroupsOfNode(&c, 7);
  int g;
  EXPECT_EQ(mDbNextGroupOfNode(&c, &g), 13000213);
  (void)pos;
}

TEST_F(NodeTest, GroupResolution) {
  int ids[1] = {0}, frames[1] = {0}, dup = 0;
  const float xyz[3] = {};
  ASSERT_EQ(DbFCreateNodes(1, frames, frames, xyz, 2, ids, &dup), 0);
  EXPECT_EQ(groupNodes(2), std::vector<int>{1});
  EXPECT_TRUE(groupNodes(1).empty());
  // Reset before each call, because the earlier creation wrote its generated id here.
  ids[0] = 0;
  EXPECT_EQ(DbFCreateNodes(1, frames, frames, xyz, 99, ids, &dup), 13000008);
  ids[0] = 0;
  EXPECT_EQ(DbFCreateNodes(1, frames, frames, xyz, -1, ids, &dup), 13000008);
  // Group 0 stands for the active group, so with none set it fails just like the unknown groups 99
  // and -1. The count below shows that no refused call left a node behind.
  setActiveGroupNull();
  ids[0] = 0;
  EXPECT_EQ(DbFCreateNodes(1, frames, frames, xyz, 0, ids, &dup), 13000008);
  int count = 0;
  DbCountNodes(&count);
  EXPECT_EQ(count, 1);
}

TEST_F(NodeTest, ReadingNodesLeavesEveryPageClean) {
  makeNodes(500);
  // The commit gives a baseline of no dirty pages; otherwise the pages written by makeNodes would
  // hide an effect of the reads.
  ASSERT_EQ(DbCommit(), 0);
  auto dirtyPages = [] {
    int dirty = 0;
    for (int32_t i = 0; i < dbPageTable().count; ++i) dirty += dbPageTable().entries[i].dirty != 0;
    return dirty;
  };
  ASSERT_EQ(dirtyPages(), 0);
  std::vector<int> ids(500), reference(500), analysis(500);
  std::vector<float> xyz(3 * 500);
  // Descending ids, so entry i belongs to node 500 - i.
  for (int i = 0; i < 500; ++i) ids[i] = 500 - i;
  ASSERT_EQ(DbFGetNodes(500, ids.data(), reference.data(), analysis.data(), xyz.data()), 0);
  for (int i = 0; i < 500; ++i) {
    EXPECT_EQ(xyz[3 * i], static_cast<float>(500 - i));
    EXPECT_EQ(xyz[3 * i + 2], static_cast<float>(3 * (500 - i)));
  }
  // This look-up gives a read-only address and leaves the page clean, whereas DbGetNodeRecordPtr
  // marks the page as changed even if the caller writes nothing.
  const DbNodeRecord* r = DbReadNodeRecordPtr(250);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->id, 250);
  EXPECT_EQ(r->y, 500.0);
  EXPECT_EQ(DbReadNodeRecordPtr(501), nullptr);
  EXPECT_EQ(dirtyPages(), 0);
  // The write address marks its page.
  ASSERT_NE(DbGetNodeRecordPtr(250), nullptr);
  EXPECT_EQ(dirtyPages(), 1);
}

TEST_F(NodeTest, GroupNodeIdsAreTheGroupsMembersInOneWalk) {
  makeNodes(40);
  int ids[3] = {0, 0, 0}, frames[3] = {0, 0, 0}, dup = 0;
  const float xyz[9] = {};
  ASSERT_EQ(DbFCreateNodes(3, frames, frames, xyz, 2, ids, &dup), 0);
  int current = 0;
  ASSERT_EQ(DbGetCurrentGroupId(&current), 0);
  std::vector<int> first40(40);
  for (int i = 0; i < 40; ++i) first40[i] = i + 1;
  // The two expected lists are only separate if the current group is not group 2.
  ASSERT_NE(current, 2);
  EXPECT_EQ(DbGroupNodeIds(current), first40);
  EXPECT_EQ(DbGroupNodeIds(2), (std::vector<int>{41, 42, 43}));
  EXPECT_EQ(DbGroupNodeIds(2), groupNodes(2));
  // An unknown group gives an empty list rather than an error.
  EXPECT_TRUE(DbGroupNodeIds(99).empty());
}

TEST_F(NodeTest, FramesStoredOnlyWhenSet) {
  int ids[2] = {0, 0}, analysis[2] = {0, 3}, reference[2] = {0, 0}, dup = 0;
  const double xyz[6] = {};
  ASSERT_EQ(DbCreateNodes(2, reference, analysis, xyz, 0, ids, &dup), 0);
  int a = -1, r = -1, nodeId = 0;
  DbNodeCursor c;
  // Node 1 was created with both frames 0 and has no entry, so the walk starts at node 2 and ends
  // after it.
  ASSERT_EQ(mDbFirstNodeAnalysisIds(&c, &nodeId, &a, &r), 0);
  EXPECT_EQ(nodeId, 2);
  EXPECT_EQ(a, 3);
  EXPECT_NE(mDbNextNodeAnalysisIds(&c, &nodeId, &a, &r), 0);
  // Clearing the analysis frame of node 2 removes its entry.
  EXPECT_EQ(mDbUpdateNodeAnalysisIds(2, 1, 0, 0), 0);
  EXPECT_EQ(mDbFirstNodeAnalysisIds(&c, &nodeId, &a, &r), 13000213);
  // Node 1 had no entry until now; setting its reference frame creates one.
  EXPECT_EQ(mDbUpdateNodeAnalysisIds(1, 2, 0, 7), 0);
  EXPECT_EQ(mDbGetNodeAnalysisIds(1, &a, &r), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(r, 7);
}

TEST_F(NodeTest, VisibilityMovesMemberships) {
  makeNodes(4);
  for (int g : {2, 3}) ASSERT_EQ(mDbAddNodeToGroupById(2, g), 0);
  // A second add of the same membership is refused as a duplicate.
  EXPECT_EQ(mDbAddNodeToGroupById(2, 3), 13000004);
  ASSERT_EQ(mDbSetNodeVisible(2, 0), 0);
  BTreeIndex* visible = &dbRel(DB_REL_NODE)->index[DB_NODE_IX_GROUP_NODE];
  BTreeIndex* hidden = &dbRel(DB_REL_NODE)->index[DB_NODE_IX_HIDDEN_GROUP_NODE];
  for (int g : {1, 2, 3}) {
    // Keys are group first, then node. Hiding a node moves its entry for every group it belongs
    // to, so each key must be gone from one index and present in the other.
    const int32_t key[2] = {g, 2};
    EXPECT_EQ(bTreeFetch(visible, key, nullptr), 13000213) << g;
    EXPECT_EQ(bTreeFetch(hidden, key, nullptr), 0) << g;
  }
  // The merged walk still lists the hidden member in id order.
  EXPECT_EQ(groupNodes(1), (std::vector<int>{1, 2, 3, 4}));
  // Hiding an already hidden node succeeds and changes nothing.
  ASSERT_EQ(mDbSetNodeVisible(2, 0), 0);
  int flag = 1;
  mDbGetNodeVisible(2, &flag);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(mDbSetNodeVisible(2, 1), 0);
  const int32_t back[2] = {3, 2};
  EXPECT_EQ(bTreeFetch(visible, back, nullptr), 0);
  DbNodeCursor c;
  mDbInitGroupsOfNode(&c, 2);
  std::vector<int> groups;
  int g;
  while (mDbNextGroupOfNode(&c, &g) == 0) groups.push_back(g);
  EXPECT_EQ(groups, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(mDbRemoveNodeFromAllGroups(2), 0);
  EXPECT_EQ(groupNodes(1), (std::vector<int>{1, 3, 4}));
}

TEST_F(NodeTest, GeometryAssociations) {
  makeNodes(3);
  int type = -1, entity = -1;
  float pos[3] = {9, 9, 9};
  // A node without geometry is not an error here: the status is 0 and the type is 0.
  EXPECT_EQ(mDbGetNodeGeometry(1, &type, &entity, pos), 0);
  EXPECT_EQ(type, 0);
  const float p[3] = {0.25f, 0.5f, 0};
  ASSERT_EQ(mDbReplaceNodeGeometry(1, 3, 40, p), 0);
  ASSERT_EQ(mDbReplaceNodeGeometry(3, 3, 40, p), 0);
  int count = 0;
  EXPECT_EQ(mDbCountNodesForGeometry(3, 40, &count), 0);
  EXPECT_EQ(count, 2);
  // The move changes the geometry type and id but keeps the stored position, as the 0.5 below
  // shows.
  ASSERT_EQ(mDbMoveNodeGeometry(1, 2, 7), 0);
  EXPECT_EQ(mDbGetNodeGeometry(1, &type, &entity, pos), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(entity, 7);
  EXPECT_EQ(pos[1], 0.5f);
  int nodeId = 0;
  RecordKey key;
  // The key carries the place in the index from this call to the next. Node 1 has moved away, so
  // node 3 is the only match.
  EXPECT_EQ(mDbFindNodeByGeometry(3, 40, &nodeId, &key), 0);
  EXPECT_EQ(nodeId, 3);
  EXPECT_EQ(mDbNextNodeByGeometry(&nodeId, &key), 13000213);
  // On success the deletion returns the id of the deleted node, not 0.
  EXPECT_EQ(mDbDeleteNodeRecord(3), 3);
  // No nodes on the geometry is reported through a status of its own, not as a count of 0.
  EXPECT_EQ(mDbCountNodesForGeometry(3, 40, &count), 13000086);
  const int missing[2] = {1, 3};
  // Node 3 is gone, so the call reports a missing id, but node 1 has still been detached, as its
  // failing parameter read shows.
  EXPECT_EQ(DbFUnassocNodesFromGeo(2, missing), 13000021);
  EXPECT_EQ(mDbGetNodeGeometryParams(1, pos), 13000213);
}

TEST_F(NodeTest, DeletingTheLargestForgetsIt) {
  makeNodes(5);
  int next = 0;
  DbGetNextNodeId(&next);
  EXPECT_EQ(mDbDeleteNodeRecord(5), 5);
  // The value -1 means the largest id is not known. The next request finds it again from the
  // remaining nodes, 4, and so hands out 5 once more.
  EXPECT_EQ(dbRel(DB_REL_NODE)->highestId, -1);
  DbGetNextNodeId(&next);
  EXPECT_EQ(next, 5);
  EXPECT_EQ(mDbDeleteNodeRecord(5), 13000213);
}

int nodeStopPolls = 0;
// Returning 0 tells the batch to stop; the counter shows how often it asked.
int nodeStopAtFirstPoll() {
  ++nodeStopPolls;
  return 0;
}

TEST_F(NodeTest, AnInterruptedBatchIsUndone) {
  makeNodes(3);
  int last = 0;
  DbGetLastNodeId(&last);
  ASSERT_EQ(last, 3);
  // Ids 10, 12, ... in the current group, frames on every node.
  const int n = 19500;
  // The batch must be longer than 19000 nodes, or the hook would not be polled at all. Frames of 4
  // on each node give the undo frame entries to remove as well as records and memberships.
  std::vector<int> ids(n), frames(n, 4);
  std::vector<double> xyz(3 * n, 1.0);
  for (int i = 0; i < n; ++i) ids[i] = 10 + 2 * i;
  nodeStopPolls = 0;
  // The earlier hook is put back straight after the call, before any check can leave the test, so
  // later tests are not stopped too.
  const UtlContinueHook previous = UtlSetContinueHook(nodeStopAtFirstPoll);
  int dup = 0;
  const int st = DbCreateNodes(n, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup);
  (void)UtlSetContinueHook(previous);
  EXPECT_EQ(st, 13000095);
  EXPECT_EQ(nodeStopPolls, 1);  // the poll before node 19000
  int count = 0;
  DbCountNodes(&count);
  // From here on each trace of the batch is checked in turn: count, largest id, records, frames
  // and group membership.
  EXPECT_EQ(count, 3);
  DbGetLastNodeId(&last);
  EXPECT_EQ(last, 3);
  EXPECT_EQ(DbGetNodeRecordPtr(10), nullptr);
  EXPECT_EQ(DbGetNodeRecordPtr(10 + 2 * 18999), nullptr);
  int analysis = -1, reference = -1;
  EXPECT_EQ(mDbGetNodeAnalysisIds(10, &analysis, &reference), 0);
  EXPECT_EQ(analysis, 0);
  EXPECT_EQ(reference, 0);
  int group = 0;
  ASSERT_EQ(DbGetCurrentGroupId(&group), 0);
  EXPECT_EQ(groupNodes(group), (std::vector<int>{1, 2, 3}));
}

TEST(NodeConvert, DoubleToFloat) {
  // 1e-40 is below the smallest normal float and becomes 0, while values beyond the float range
  // are held at the largest finite float instead of turning infinite.
  EXPECT_EQ(DbDoubleToFloat(1e-40), 0.0f);
  EXPECT_EQ(DbDoubleToFloat(1e300), 3.4028235e38f);
  EXPECT_EQ(DbDoubleToFloat(-1e300), -3.4028235e38f);
  EXPECT_EQ(DbDoubleToFloat(1.5), 1.5f);
}

}  // namespace

TEST_F(NodeTest, BatchMembershipsMatchOneByOneInsertsInEveryOrder) {
  // Batches append the memberships of ascending ids at the end of "group_node"; ids below a
  // group's largest member, and groups below the largest group, go to their places instead.
  auto create = [](std::vector<int> ids, int group) {
    const int n = static_cast<int>(ids.size());
    std::vector<int> frames(ids.size(), 0);
    std::vector<double> xyz(3 * ids.size(), 1.0);
    int dup = 0;
    return DbCreateNodes(n, frames.data(), frames.data(), xyz.data(), group, ids.data(), &dup);
  };
  std::vector<int> big(4000);
  // Even ids from 10000 to 17998, leaving the odd ones free for later inserts.
  for (int i = 0; i < 4000; ++i) big[static_cast<size_t>(i)] = 10000 + 2 * i;
  // The order of the steps matters. After the large append to group 2 come a lower group, a batch
  // with ids below, between and above existing members, an unsorted batch, and one below
  // everything in its group.
  const std::pair<std::vector<int>, int> steps[] = {
      {big, 2}, {{500, 501, 502}, 1}, {{9999, 10001, 20001}, 2}, {{20003, 20002, 20004}, 3}, {{7, 8}, 2},
  };
  std::vector<int> expected[4];
  for (const auto& [ids, group] : steps) {
    ASSERT_EQ(create(ids, group), 0);
    expected[group].insert(expected[group].end(), ids.begin(), ids.end());
  }
  // One node per call, in three interleaved passes: 30000, 30003 up to 30297, then from 30001,
  // then from 30002. Together they cover 30000 to 30299 once each.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(create({30000 + 3 * (i % 100) + i / 100}, 3), 0);
  for (int i = 0; i < 300; ++i) expected[3].push_back(30000 + i);
  for (int g = 1; g <= 3; ++g) {
    std::sort(expected[g].begin(), expected[g].end());
    EXPECT_EQ(groupNodes(g), expected[g]) << g;
    int count = 0;
    ASSERT_EQ(DbFCountNodesInGroup(g, &count), 0);
    ASSERT_EQ(count, static_cast<int>(expected[g].size())) << g;
    std::vector<int> ids(expected[g].size());
    ASSERT_EQ(DbFGetAllNodeIdsInGroup(count, g, ids.data()), 0);
    EXPECT_EQ(ids, expected[g]) << g;
  }
  // Removing 10002 and then adding 10003 tests an insert in the middle of the group right after a
  // deletion there.
  ASSERT_EQ(mDbRemoveNodeFromGroup(10002, 2), 0);
  ASSERT_EQ(create({10003}, 2), 0);
  expected[2].erase(std::find(expected[2].begin(), expected[2].end(), 10002));
  expected[2].insert(std::lower_bound(expected[2].begin(), expected[2].end(), 10003), 10003);
  EXPECT_EQ(groupNodes(2), expected[2]);
}
