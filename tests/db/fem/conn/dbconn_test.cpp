// Connector records: lookups, the shared id space, walks and counts.
#include "db/fem/conn/dbconn.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Checks connector lookups, walks, counts and membership in groups, and finds connectors from the
// nodes, elements or property sets they join. Connectors are inserted directly as records, and
// connect ties one to an entity through a list that the connector owns, which is the link the
// reverse queries follow. A walk is opened by a start call and advanced by a next call that takes
// no handle, so its position lives outside the caller and has to be run to its end. Results are
// sorted before comparison where the order is not part of the check.
class ConnectorTest : public femtest::FemSession {
 protected:
  // The form is stored as the whole state, so no other state bits are set, and the id doubles as
  // duid. The fields are set between insert and update, which completes the record.
  static void addConnector(int id, int kind, int form = 1) {
    KdbRef<Connector> c;
    ASSERT_TRUE(Connector::insert(c, id).isOk());
    ASSERT_TRUE(c->set_type_id(kind).isOk());
    ASSERT_TRUE(c->set_state(form).isOk());
    ASSERT_TRUE(c->set_duid(id).isOk());
    ASSERT_TRUE(c.update().isOk());
  }
  // An entity list owned by the connector that names the entity.
  static void connect(int connectorId, SimEntity& entity) {
    KdbRef<Connector> c;
    ASSERT_TRUE(Connector::lookup(c, connectorId).isOk());
    InstanceHandle h;
    ASSERT_TRUE(Db::m_current->insert(h, SimEntitiesSet::entity).isOk());
    KdbRef<SimEntitiesSet> list(h);
    // The owner is what makes this a connector's list; the lists named loose in later tests leave
    // it out and are not counted.
    ASSERT_TRUE(list->set_itsOwner(c).isOk());
    ASSERT_TRUE(list->entitySet().insert(static_cast<InstanceHandle&>(entity)).isOk());
    ASSERT_TRUE(list.update().isOk());
    ASSERT_TRUE(entity.entities().insert(list).isOk());
  }
  // Status receives the code that ended the loop, so the caller can tell a normal end of the walk
  // from a failure partway.
  static std::vector<int> walk(int (*start)(), int (*next)(int*), int* status) {
    std::vector<int> ids;
    EXPECT_EQ(start(), 0);
    int id = 0;
    while ((*status = next(&id)) == 0) ids.push_back(id);
    return ids;
  }
};

TEST_F(ConnectorTest, LookupsAndLargestId) {
  int id = -1;
  ASSERT_EQ(DbGetMaxConnectorId(&id), 0);
  // Without connectors the call succeeds and gives 0, not an error.
  EXPECT_EQ(id, 0);
  addConnector(7, DB_CONN_SPOT_WELD);
  addConnector(3, DB_CONN_FASTENER);
  ASSERT_EQ(DbGetMaxConnectorId(&id), 0);
  // Id 7 was added before 3, so this is the largest id and not the latest one.
  EXPECT_EQ(id, 7);
  EXPECT_EQ(DbConnectorExists(7), 1);
  EXPECT_EQ(DbConnectorExists(8), 0);
  KdbRef<Connector> c;
  EXPECT_EQ(DbLookupConnector(c, 3), 0);
  EXPECT_EQ(DbLookupConnector(c, 4), DB_STS_CONN_NOT_FOUND);
  EXPECT_TRUE(DbConnectorOrMpcIdInUse(3));
  EXPECT_FALSE(DbConnectorOrMpcIdInUse(4));
}

TEST_F(ConnectorTest, WalksByKind) {
  int st = 0, id = 0;
  // No walk open: one an earlier test left (a too-small array ends none) is run to its end.
  while (DbGetNextConnectorId(&id) == 0) {
  }
  EXPECT_EQ(DbGetNextConnectorId(&id), DB_STS_CONN_NO_WALK);
  for (int c : {5, 1, 9}) addConnector(c, DB_CONN_SPOT_WELD);
  addConnector(4, DB_CONN_FASTENER);
  struct Case {
    int (*start)();
    int (*next)(int*);
    std::vector<int> ids;
    int (*count)(int*);
  };
  const Case cases[] = {
      {DbGetAllConnectorIds, DbGetNextConnectorId, {1, 4, 5, 9}, DbCountConnectors},
      {DbGetAllSpotWeldIds, DbGetNextSpotWeldId, {1, 5, 9}, DbCountSpotWelds},
      {DbGetAllFastenerIds, DbGetNextFastenerId, {4}, DbCountFasteners},
      {DbGetAllKind30ConnectorIds, DbGetNextKind30ConnectorId, {}, DbCountKind30Connectors},
  };
  // The end-of-walk code is given once and closes the walk, so a further call reports that none is
  // open. The kind without connectors still starts successfully and ends on its first step.
  for (const Case& c : cases) {
    std::vector<int> got = walk(c.start, c.next, &st);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.ids);
    EXPECT_EQ(st, DB_STS_CONN_END_OF_WALK);
    EXPECT_EQ(c.next(&id), DB_STS_CONN_NO_WALK);
    int count = -1;
    ASSERT_EQ(c.count(&count), 0);
    EXPECT_EQ(count, static_cast<int>(c.ids.size()));
  }

  std::vector<int> ids(4, 0);
  ASSERT_EQ(DbGetConnectorIds(4, ids.data()), 0);
  // Compared without sorting: the ids come back ascending although they were added as 5, 1, 9, 4.
  EXPECT_EQ(ids, (std::vector<int>{1, 4, 5, 9}));
  // Room for three ids is not enough for four connectors, and the call says so instead of
  // returning a shortened list as success.
  EXPECT_EQ(DbGetConnectorIds(3, ids.data()), DB_STS_CONN_ARRAY_TOO_SMALL);
}

TEST_F(ConnectorTest, Groups) {
  addConnector(11, DB_CONN_SPOT_WELD);
  addConnector(12, DB_CONN_FASTENER);
  KdbRef<Group> group;
  ASSERT_EQ(DbLookupGroupForConnectors(group, 1), 0);
  KdbRef<Connector> c;
  for (int id : {11, 12}) {
    ASSERT_TRUE(Connector::lookup(c, id).isOk());
    ASSERT_TRUE(group->connectors().insert(c).isOk());
  }
  int count = -1;
  ASSERT_EQ(DbCountConnectorsInGroup(1, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DbCountConnectorsInGroup(99, &count), DB_STS_CONN_GROUP_NOT_FOUND);
  // The count is set to 0 along with the error, so the 2 from the call before does not linger.
  EXPECT_EQ(count, 0);
  int ids[2] = {0, 0};
  ASSERT_EQ(DbGetConnectorIdsInGroup(2, 1, ids), 0);
  std::vector<int> got(ids, ids + 2);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int>{11, 12}));
  EXPECT_EQ(DbGetConnectorIdsInGroup(1, 1, ids), DB_STS_CONN_ARRAY_TOO_SMALL);
  int untouched[1] = {-3};
  // Listing the ids of a missing group succeeds and leaves the array alone, whereas counting them
  // fails. A caller that must tell a missing group from an empty one needs the count.
  EXPECT_EQ(DbGetConnectorIdsInGroup(1, 99, untouched), 0);
  EXPECT_EQ(untouched[0], -3);
}

TEST_F(ConnectorTest, CountsAtNodesAndElements) {
  addConnector(1, DB_CONN_SPOT_WELD);
  addConnector(2, DB_CONN_FASTENER);
  KdbRef<SimNode> node;
  ASSERT_TRUE(SimNode::insert(node, 40).isOk());
  ASSERT_TRUE(node.update().isOk());
  KdbRef<SimElement> elem;
  ASSERT_TRUE(SimElement::insert(elem, 50).isOk());
  ASSERT_TRUE(elem.update().isOk());
  connect(1, *node);
  connect(2, *node);
  connect(2, *elem);
  const int nodes[] = {40, 41}, elems[] = {50};
  int counts[2] = {-1, -1};
  ASSERT_EQ(DbCountConnectorsAtNodes(2, nodes, counts), 0);
  EXPECT_EQ(counts[0], 2);
  // Node 41 has no record, and still gets a count of 0 instead of failing the call for both nodes.
  EXPECT_EQ(counts[1], 0);
  ASSERT_EQ(DbCountConnectorsAtElems(1, elems, counts), 0);
  // The first entry still held 2 from the nodes, so 1 is a fresh result: only connector 2 was
  // joined to the element.
  EXPECT_EQ(counts[0], 1);
}

TEST_F(ConnectorTest, ConnectorsOfNodesAndElementsByRow) {
  for (int id : {1, 2, 3}) addConnector(id, DB_CONN_SPOT_WELD);
  KdbRef<SimNode> n40, n41;
  ASSERT_TRUE(SimNode::insert(n40, 40).isOk());
  ASSERT_TRUE(n40.update().isOk());
  ASSERT_TRUE(SimNode::insert(n41, 41).isOk());
  ASSERT_TRUE(n41.update().isOk());
  KdbRef<SimElement> elem;
  ASSERT_TRUE(SimElement::insert(elem, 50).isOk());
  ASSERT_TRUE(elem.update().isOk());
  connect(1, *n40);
  connect(3, *n40);
  connect(2, *n41);
  connect(1, *n41);
  connect(2, *n41);
  connect(3, *elem);
  // A list not owned by a connector does not count.
  InstanceHandle h;
  ASSERT_TRUE(Db::m_current->insert(h, SimEntitiesSet::entity).isOk());
  KdbRef<SimEntitiesSet> loose(h);
  ASSERT_TRUE(loose->entitySet().insert(static_cast<InstanceHandle&>(*elem)).isOk());
  ASSERT_TRUE(loose.update().isOk());
  ASSERT_TRUE(elem->entities().insert(loose).isOk());

  const int nodes[] = {40, 99, 41};
  int counts[3] = {-1, -1, -1}, ids[3][2];
  // The value -7 marks slots that were not written. The row of the unknown node 99 must still show
  // it, and that row keeps its place, so node 41 is answered in the third row.
  for (auto& row : ids) row[0] = row[1] = -7;
  ASSERT_EQ(DbGetConnectorsOfNodes(3, nodes, 2, counts, &ids[0][0]), 0);
  EXPECT_EQ(counts[0], 2);
  std::vector<int> row0(ids[0], ids[0] + 2);
  std::sort(row0.begin(), row0.end());
  EXPECT_EQ(row0, (std::vector<int>{1, 3}));
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(ids[1][0], -7);
  EXPECT_EQ(counts[2], 2);  // three lists name node 41; the row holds two
  const int elems[] = {50};
  ASSERT_EQ(DbGetConnectorsOfElems(1, elems, 2, counts, &ids[0][0]), 0);
  EXPECT_EQ(counts[0], 1);
  // Element 50 is in two lists, but only the one owned by connector 3 yields an entry.
  EXPECT_EQ(ids[0][0], 3);
}

// The connectors of a property region are the owners of the connector lists
// that name the region's property set; other lists do not count.
TEST_F(ConnectorTest, ConnectorsOfAPropertyRegion) {
  addConnector(4, DB_CONN_SPOT_WELD);
  addConnector(9, DB_CONN_FASTENER);
  KdbRef<PhysPropRegion> region, other;
  ASSERT_TRUE(PhysPropRegion::insert(region, 12).isOk());
  ASSERT_TRUE(region.update().isOk());
  ASSERT_TRUE(PhysPropRegion::insert(other, 13).isOk());
  ASSERT_TRUE(other.update().isOk());
  // A property set is inserted for a region, so both regions are stored first.
  KdbRef<SimPid> pid, otherPid;
  ASSERT_TRUE(SimPid::insert(pid, region).isOk());
  ASSERT_TRUE(pid.update().isOk());
  ASSERT_TRUE(SimPid::insert(otherPid, other).isOk());
  ASSERT_TRUE(otherPid.update().isOk());
  connect(9, *pid);
  connect(4, *pid);
  connect(4, *otherPid);
  InstanceHandle h;
  ASSERT_TRUE(Db::m_current->insert(h, SimEntitiesSet::entity).isOk());
  KdbRef<SimEntitiesSet> loose(h);
  ASSERT_TRUE(loose->entitySet().insert(static_cast<InstanceHandle&>(*pid)).isOk());
  ASSERT_TRUE(loose.update().isOk());
  ASSERT_TRUE(pid->entities().insert(loose).isOk());

  std::vector<int> ids(4, -1);
  // The call takes no capacity, so the array must be large enough beforehand; four slots for two
  // connectors leave room to see an overrun.
  ASSERT_EQ(DbGetConnectorsOfPropRegion(12, ids.data()), 0);
  // Only the two filled slots are sorted. Sorting all four would move the -1 markers to the front
  // and hide where the call stopped writing.
  std::sort(ids.begin(), ids.begin() + 2);
  EXPECT_EQ(ids, (std::vector<int>{4, 9, -1, -1}));
  std::fill(ids.begin(), ids.end(), -1);
  ASSERT_EQ(DbGetConnectorsOfPropRegion(13, ids.data()), 0);
  // Connector 4 belongs to both regions and is found for each, while 9 was joined only to the
  // property set of region 12.
  EXPECT_EQ(ids, (std::vector<int>{4, -1, -1, -1}));
  EXPECT_NE(DbGetConnectorsOfPropRegion(14, ids.data()), 0);
}

TEST_F(ConnectorTest, LatestElemIdSkipsConnectorIds) {
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  const int topologies[] = {4}, types[] = {0}, geometry[] = {0};
  const int nodeIds[] = {1, 2, 5, 4};
  int elemIds[] = {100}, conflict = 0;
  ASSERT_EQ(DbFCreateElems(1, 4, topologies, types, geometry, nodeIds, 1, elemIds, &conflict), 0);
  int id = 0;
  ASSERT_EQ(DbGetLatestElemId(&id), 0);
  EXPECT_EQ(id, 100);
  addConnector(101, DB_CONN_SPOT_WELD);
  ASSERT_EQ(DbGetLatestElemId(&id), 0);
  // Connector 101 raises the result from 100 to 101, as elements and connectors draw on the same
  // ids. A caller that goes on from here with the next number gets 102 and does not collide with
  // the connector.
  EXPECT_EQ(id, 101);
}

}  // namespace
