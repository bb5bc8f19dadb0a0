// Node and element queries: ids, lists, groups and property regions.
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Gives each test four nodes and two elements whose ids are deliberately out of order, so a query
// that returned creation order instead of ascending ids would fail. Only node 3 has a nonzero
// reference id and only node 9 a nonzero analysis id.
class FemQueries : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    int ids[4] = {7, 3, 9, 5};
    const int ref[4] = {0, 2, 0, 0};
    const int an[4] = {0, 0, 4, 0};
    const float xyz[12] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    int existing = 0;
    ASSERT_EQ(DbFCreateNodes(4, ref, an, xyz, 0, ids, &existing), 0);
    int eids[2] = {20, 12};
    const int topo[2] = {4, 4};
    const int zeros[2] = {0, 0};
    const int conn[8] = {7, 3, 9, 5, 3, 9, 5, 7};
    ASSERT_EQ(DbFCreateElems(2, 4, topo, zeros, zeros, conn, 0, eids, &existing), 0);
  }
};

}  // namespace

TEST_F(FemQueries, NodeIdsAndLists) {
  int ids[6] = {0, 0, 0, 0, 0, 0};
  // Room for three of the four ids: the lowest three come back sorted, and the fourth slot must
  // stay 0.
  ASSERT_EQ(DbFGetNodeIds(3, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{3, 5, 7, 0}));
  const int ask[3] = {3, 99, 9};
  int ref[3], an[3];
  float xyz[9];
  // One missing id sets the status, yet the ids around it are still answered. The arrays start
  // uninitialised, so the zeros checked for node 99 must be written by the call.
  EXPECT_EQ(DbFGetNodes(3, ask, ref, an, xyz), DB_STS_NODE_NOT_FOUND);
  EXPECT_EQ(ref[0], 2);
  EXPECT_EQ(an[2], 4);
  EXPECT_EQ(xyz[2], 3.0f);
  EXPECT_EQ(xyz[3] + xyz[4] + xyz[5], 0.0f);
  EXPECT_EQ(xyz[8], 6.0f);
}

TEST_F(FemQueries, GroupMembers) {
  int count = -1;
  ASSERT_EQ(DbFCountNodesInGroup(1, &count), 0);
  EXPECT_EQ(count, 4);
  ASSERT_EQ(DbFCountNodesInGroup(2, &count), 0);
  EXPECT_EQ(count, 0);
  int ids[4] = {0, 0, 0, 0};
  // A limit of 2 on a group of four nodes; ids[2] shows nothing is written past it.
  ASSERT_EQ(DbFGetAllNodeIdsInGroup(2, 1, ids), 0);
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(ids[1], 5);
  EXPECT_EQ(ids[2], 0);
  ASSERT_EQ(DbFCountElemsInGroup(1, &count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(DbFGetElemIdsInGroup(4, 1, ids), 0);
  EXPECT_EQ(ids[0], 12);
  EXPECT_EQ(ids[1], 20);
}

TEST_F(FemQueries, ElementIdsTopologiesAndNodes) {
  int ids[3] = {0, 0, 0};
  ASSERT_EQ(DbFGetElemIds(1, ids), 0);
  EXPECT_EQ(ids[0], 12);
  EXPECT_EQ(ids[1], 0);
  const int ask[3] = {20, 99, 12};
  int codes[3];
  EXPECT_EQ(DbFGetElemEtop(3, ask, codes), 13000021);
  EXPECT_EQ(codes[0], 4);
  EXPECT_EQ(codes[1], 0);
  int nodes[15];
  for (int& n : nodes) n = -1;
  // Rows are five wide for four-node elements, so the last column is padded with 0. Unlike the
  // topology and region queries, this one returns 0 despite missing element 99.
  ASSERT_EQ(DbFGetNodesForElems(3, 5, ask, nodes), 0);
  EXPECT_EQ(std::vector<int>(nodes, nodes + 5), (std::vector<int>{7, 3, 9, 5, 0}));
  EXPECT_EQ(nodes[5], -1);  // a missing element leaves its row
  EXPECT_EQ(std::vector<int>(nodes + 10, nodes + 15), (std::vector<int>{3, 9, 5, 7, 0}));
  int regions[3] = {9, 9, 9};
  EXPECT_EQ(DbFGetElemPropRegions(3, ask, regions), 13000021);
  EXPECT_EQ(regions[0], 0);
  EXPECT_EQ(regions[1], -1);
  EXPECT_EQ(regions[2], 0);
}
