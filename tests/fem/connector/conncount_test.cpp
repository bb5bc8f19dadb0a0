// Entity counts of connectors (the groups holding each) and the connectors
// that no group holds.
#include "fem/connector/conncount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "db/fem/conn/connedit.h"
#include "db/util/dbstatus.h"
#include "fem/connector/conndbhooks.h"
#include "tests/fem/connector/conntest.h"

namespace {

using ConnCountIds = std::vector<int>;

// A connector of one kind and form and the groups it is put into.
struct ConnCountCase {
  int kind, form;
  ConnCountIds groups;
};

class ConnCountTest : public conntest::ConnSession {
 protected:
  void SetUp() override {
    ConnSession::SetUp();
    FemRegisterConnectorHooks();
    makeMesh(2, 0.0, 1, 1);      // nodes 1-9, elements 1-4
    makeMesh(2, 1.0, 101, 101);  // nodes 101-109, elements 101-104
  }
  void TearDown() override {
    DbResetConnectorClassHooks();
    ConnSession::TearDown();
  }

  // Creates a connector of the case's kind and form joining the two meshes
  // and adds it to the case's groups; its id.
  static int make(const ConnCountCase& c) {
    // Entry 0 of a side: a grid (spot-weld form 4), a property region
    // (spot-weld forms 1, 6, 7 and fastener form 1) or an element; then grids.
    const bool weld = c.kind == DB_CONN_SPOT_WELD;
    const bool byRegion = weld ? (c.form == 1 || c.form == 6 || c.form == 7) : c.form == 1;
    ConnCountIds a(DB_CONN_LIST_SIZE, 0), b(DB_CONN_LIST_SIZE, 0);
    if (!(weld && c.form == 5)) {
      a[0] = weld && c.form == 4 ? 2 : byRegion ? 2 : 1;
      b[0] = weld && c.form == 4 ? 102 : byRegion ? 3 : 101;
      a[1] = 2;
      b[1] = 102;
    }
    const double xyz[3] = {0.5, 0.5, 0.5};
    const int gs = c.form == 5 ? 0 : 5;
    int id = 0;
    const int st = weld ? DbCreateSpotWeld(&id, "r1", c.form, gs, xyz, 1, 101, a.data(), b.data())
                        : DbCreateFastener(&id, "r1", c.form, gs, xyz, 1, 101, a.data(), b.data());
    EXPECT_EQ(st, 0);
    for (int g : c.groups) EXPECT_EQ(DbAddConnectorToGroup(id, g), 0);
    return id;
  }

  // A connector record of the third kind, which no class serves.
  static void makeKind30(int id) {
    KdbRef<Connector> c;
    ASSERT_TRUE(Connector::insert(c, id).isOk());
    ASSERT_TRUE(c->set_type_id(DB_CONN_KIND_30).isOk());
    ASSERT_TRUE(c.update().isOk());
  }
};

// Every form of both kinds, in none, one or several groups.
const ConnCountCase connCountCases[] = {
    {DB_CONN_SPOT_WELD, 1, {1}}, {DB_CONN_SPOT_WELD, 2, {}},     {DB_CONN_SPOT_WELD, 3, {1, 2, 3}},
    {DB_CONN_SPOT_WELD, 4, {2}}, {DB_CONN_SPOT_WELD, 5, {1, 3}}, {DB_CONN_SPOT_WELD, 6, {}},
    {DB_CONN_SPOT_WELD, 7, {3}}, {DB_CONN_FASTENER, 1, {}},      {DB_CONN_FASTENER, 2, {1, 2}},
};

TEST_F(ConnCountTest, EachConnectorCountsTheGroupsHoldingIt) {
  ConnCountIds ids, expected, empty;
  for (const ConnCountCase& c : connCountCases) {
    ids.push_back(make(c));
    expected.push_back(static_cast<int>(c.groups.size()));
    if (c.groups.empty()) empty.push_back(ids.back());
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(i);
    KdbRef<Connector> c;
    ASSERT_EQ(DbLookupConnector(c, ids[i]), 0);
    int count = -1;
    ASSERT_EQ(DbCountConnectorEntities(c, &count), 0);
    EXPECT_EQ(count, expected[i]);
  }

  // Ids that are no connectors count 0 among the others.
  ConnCountIds asked = ids;
  asked.insert(asked.begin() + 2, 999);
  ConnCountIds want = expected;
  want.insert(want.begin() + 2, 0);
  ConnCountIds counts(asked.size(), -1);
  DbLastSqlCode = -1;
  EXPECT_EQ(DbCountEntitiesOfConnectors(static_cast<int>(asked.size()), asked.data(), counts.data()), 0);
  EXPECT_EQ(counts, want);
  EXPECT_EQ(DbLastSqlCode, 0);

  int n = -1;
  ASSERT_EQ(DbCountEmptyConnectors(&n), 0);
  EXPECT_EQ(n, static_cast<int>(empty.size()));
  ConnCountIds got(ids.size(), 0);
  ASSERT_EQ(DbGetEmptyConnectorIds(static_cast<int>(got.size()), got.data()), 0);
  got.resize(empty.size());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, empty);
  // One slot too few: the walk stops at the connector that does not fit.
  ConnCountIds small(empty.size() - 1, 0);
  EXPECT_EQ(DbGetEmptyConnectorIds(static_cast<int>(small.size()), small.data()), DB_STS_CONN_ARRAY_TOO_SMALL);
  for (int id : small) EXPECT_NE(std::find(empty.begin(), empty.end(), id), empty.end());
}

TEST_F(ConnCountTest, LeavingItsLastGroupMakesAConnectorEmpty) {
  const int weld = make({DB_CONN_SPOT_WELD, 2, {1, 2}});
  const int fastener = make({DB_CONN_FASTENER, 1, {2}});
  int n = -1, id = 0;
  ASSERT_EQ(DbCountEmptyConnectors(&n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(DbGetEmptyConnectorIds(4, &id), DB_STS_CONN_NONE_MATCH);

  ASSERT_EQ(DbSyncConnectorGroupEntities(weld, 2), 0);
  ASSERT_EQ(DbSyncConnectorGroupEntities(fastener, 2), 0);
  int counts[2] = {-1, -1};
  const int ids[2] = {weld, fastener};
  ASSERT_EQ(DbCountEntitiesOfConnectors(2, ids, counts), 0);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 0);
  ASSERT_EQ(DbCountEmptyConnectors(&n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(DbGetEmptyConnectorIds(4, &id), 0);
  EXPECT_EQ(id, fastener);

  // No connectors at all: nothing is empty.
  ASSERT_EQ(DbDeleteConnector(weld), 0);
  ASSERT_EQ(DbDeleteConnector(fastener), 0);
  ASSERT_EQ(DbCountEmptyConnectors(&n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(DbGetEmptyConnectorIds(4, &id), DB_STS_CONN_NONE_MATCH);
}

TEST_F(ConnCountTest, AConnectorWithoutAClassStopsTheWalks) {
  make({DB_CONN_SPOT_WELD, 2, {}});
  makeKind30(77);
  KdbRef<Connector> third;
  ASSERT_EQ(DbLookupConnector(third, 77), 0);
  int count = -1;
  EXPECT_EQ(DbCountConnectorEntities(third, &count), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(count, -1);
  KdbRef<Connector> none;
  EXPECT_EQ(DbCountConnectorEntities(none, &count), DB_STS_CONN_NOT_FOUND);

  // The kind-30 record counts 0 among the others.
  const int ids[2] = {77, 1};
  int counts[2] = {-1, -1};
  EXPECT_EQ(DbCountEntitiesOfConnectors(2, ids, counts), 0);
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1], 0);

  // The walks go in id order: the empty weld (1) is seen before the failure.
  int n = -1;
  EXPECT_EQ(DbCountEmptyConnectors(&n), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(n, 1);
  int id = 0;
  EXPECT_EQ(DbGetEmptyConnectorIds(4, &id), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(id, 1);
}

}  // namespace
