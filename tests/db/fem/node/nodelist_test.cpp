// Node queries: single nodes, all nodes, group walks, unreferenced and
// ungrouped nodes, and the nodes near a point.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "db/geometry/geomrec.h"
#include "db/util/dbfatal.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/btree/bTreeEngine.h"
#include "db/util/dbrel.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "utilities/memory/mem.h"

namespace {

class NodeListTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    DbFemCacheReset();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
  }
  void TearDown() override {
    DbFemCacheReset();
    femtest::FemSession::TearDown();
  }
  static std::vector<int> closest(double x, double y, double z, double d) {
    const double p[3] = {x, y, z};
    int count = -1, *ids = nullptr;
    EXPECT_EQ(DbFindClosestNodes(p, d, &count, &ids), 0);
    std::vector<int> out(ids, ids + count);
    if (ids) MEM_FREE(7, ids);
    return out;
  }
};

TEST_F(NodeListTest, SingleNodes) {
  ASSERT_EQ(mDbSetNodeAnalysisIds(5, 3, 4), 0);
  const float params[3] = {0.25f, 0.5f, 0};
  RecordKey key;
  ASSERT_EQ(mDbFindNode(5, &key), 0);
  ASSERT_EQ(mDbSetNodeGeometry(5, 3, 12, params, key), 0);
  float xyz[3], p[3];
  double xyzD[3];
  int analysis = 0, reference = 0, type = 0, entity = 0;
  ASSERT_EQ(DbFGetNodeFull(5, &analysis, &reference, xyz, &type, &entity, p), 0);
  EXPECT_EQ(std::vector<float>(xyz, xyz + 3), (std::vector<float>{2, 2, 0}));
  EXPECT_EQ(analysis, 3);
  EXPECT_EQ(reference, 4);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(entity, 12);
  EXPECT_EQ(p[1], 0.5f);
  ASSERT_EQ(DbFGetNodeCoordsVec(5, xyzD, &type, &entity, p), 0);
  EXPECT_EQ(xyzD[0], 2.0);
  DbNodeQueryRecordVec record{9, 0, {}};
  ASSERT_EQ(DbFGetNodeRecordVec(&record), 0);
  EXPECT_EQ(record.xyz[1], 4.0);
  EXPECT_EQ(DbFGetNode(99, xyz), DB_STS_NODE_NOT_FOUND);
  EXPECT_EQ(DbFGetNodeXyz(99, xyzD), DB_STS_NODE_NOT_FOUND);

  const int ids[] = {1, 99, 2};
  int refs[3], frames[3];
  double triples[9];
  EXPECT_EQ(DbFGetNodesVec(3, ids, refs, frames, triples), DB_STS_NODE_NOT_FOUND);
  EXPECT_EQ(std::vector<double>(triples, triples + 9), (std::vector<double>{0, 0, 0, 0, 0, 0, 2, 0, 0}));
}

TEST_F(NodeListTest, AllNodes) {
  std::vector<int> ids(9), refs(9), frames(9);
  std::vector<float> xyz(27);
  EXPECT_EQ(DbFGetAllNodes(9, ids.data(), refs.data(), frames.data(), xyz.data()), 0);
  EXPECT_EQ(DbFGetAllNodes(8, ids.data(), refs.data(), frames.data(), xyz.data()), DB_STS_NODE_NOT_FOUND);
  EXPECT_EQ(ids[7], 8);
  std::vector<double> blocks(6);
  EXPECT_EQ(DbFGetAllNodeCoordsVec(2, ids.data(), blocks.data()), DB_STS_NODE_NOT_FOUND);
  EXPECT_EQ(blocks, (std::vector<double>{0, 2, 0, 0, 0, 0}));
  int count = 4;
  ASSERT_EQ(DbFGetNodeIdsUpTo(&count, ids.data()), 0);
  EXPECT_EQ(count, 4);
  count = 40;
  ASSERT_EQ(DbFGetNodeIdsUpTo(&count, ids.data()), 0);
  EXPECT_EQ(count, 9);
}

// Asked for more nodes than there are, the reads of every node leave none of the rest unset; asked
// for as many as the stored count of nodes, a walk of their index that gives fewer is damage.
TEST_F(NodeListTest, AllNodesBeyondTheWalkAreNoneOrDamage) {
  for (int n : {10, 12}) {
    std::vector<int> ids(static_cast<std::size_t>(n), -7), refs(ids), frames(ids);
    std::vector<float> xyz(3 * ids.size(), -7.0f);
    EXPECT_EQ(DbFGetAllNodes(n, ids.data(), refs.data(), frames.data(), xyz.data()), 0);
    EXPECT_EQ(ids[8], 9);
    for (std::size_t i = 9; i < ids.size(); ++i) {
      EXPECT_EQ(ids[i], 0) << n;
      EXPECT_EQ(refs[i] | frames[i], 0) << n;
      EXPECT_EQ(xyz[3 * i] + xyz[3 * i + 1] + xyz[3 * i + 2], 0.0f) << n;
    }
    std::vector<double> blocks(3 * ids.size(), -7.0);
    EXPECT_EQ(DbFGetAllNodeCoordsVec(n, ids.data(), blocks.data()), 0);
    EXPECT_EQ(blocks[static_cast<std::size_t>(n) + 8], 4.0) << "the y block";
    for (std::size_t i = 9; i < ids.size(); ++i)
      EXPECT_EQ(blocks[i] + blocks[ids.size() + i] + blocks[2 * ids.size() + i], 0.0) << n;
  }
  // The stored count says more nodes than the index walks.
  Relation* rel = dbRel(DB_REL_NODE);
  const int32_t kept = rel->recordCount;
  for (int more : {1, 3}) {
    rel->recordCount = kept + more;
    const std::size_t n = static_cast<std::size_t>(kept + more);
    std::vector<int> ids(n), refs(n), frames(n);
    std::vector<float> xyz(3 * n);
    EXPECT_THROW(DbFGetAllNodes(kept + more, ids.data(), refs.data(), frames.data(), xyz.data()), DbFatalError);
    EXPECT_THROW(DbFGetAllNodeCoords(kept + more, ids.data(), xyz.data()), DbFatalError);
  }
  rel->recordCount = kept;
}

TEST_F(NodeListTest, UnreferencedAndOrphanNodes) {
  // An element on 1 2 5 4; an MPC naming node 9.
  const int tops[] = {4}, nodes[] = {1, 2, 5, 4};
  int elem[] = {1}, conflict = 0;
  ASSERT_EQ(DbFCreateElems(1, 4, tops, nullptr, nullptr, nodes, 0, elem, &conflict), 0);
  KdbRef<MpcType> t;
  ASSERT_TRUE(MpcType::insert(t, 1).isOk());
  ASSERT_TRUE(t.update().isOk());
  ASSERT_EQ(DbCreateMpc(1, 1, 0, 0.0), 0);
  int sub = 0, term = 0;
  ASSERT_EQ(DbCreateSubMpc(1, &sub), 0);
  const int mpcNode[] = {9}, dofs[] = {1};
  ASSERT_EQ(DbCreateMpcTerm(1, sub, 1, 1, 1, 1.0, mpcNode, dofs, &term), 0);

  int count = 0;
  ASSERT_EQ(DbCountUnrefNodes(&count), 0);
  EXPECT_EQ(count, 4);
  std::vector<int> ids(4);
  ASSERT_EQ(DbGetUnreferencedNodeIds(4, &count, ids.data()), 0);
  EXPECT_EQ(ids, (std::vector<int>{3, 6, 7, 8}));
  EXPECT_EQ(DbGetUnreferencedNodeIds(3, &count, ids.data()), 13000048);

  // Node 3 leaves its group, node 7 stays only as a hidden member.
  ASSERT_EQ(mDbRemoveNodeFromAllGroups(3), 0);
  ASSERT_EQ(mDbSetNodeVisible(7, 0), 0);
  ASSERT_EQ(DbGetOrphanNodes(&count), 0);
  EXPECT_EQ(count, 1);
  int orphan = 0;
  ASSERT_EQ(DbGetOrphanNodesCopy(1, &orphan), 0);
  EXPECT_EQ(orphan, 3);
}

TEST_F(NodeListTest, GroupWalk) {
  DbNodeQueryRecord record{};
  EXPECT_EQ(DbGetNextGroupNode(&record), 13000085);
  ASSERT_EQ(DbGetAllGroupNodes(1), 0);
  int n = 0;
  while (DbGetNextGroupNode(&record) == 0) ++n;
  EXPECT_EQ(n, 9);
  EXPECT_EQ(record.id, 9);
  EXPECT_EQ(DbGetNextGroupNode(&record), 13000085);
  std::vector<int> ids(2);
  std::vector<float> blocks(6);
  ASSERT_EQ(DbFGetGroupNodeCoords(2, 1, ids.data(), blocks.data()), 0);
  EXPECT_EQ(blocks, (std::vector<float>{0, 2, 0, 0, 0, 0}));
}

// Asked for more nodes than a group has, the reads of its nodes leave the rest none; a group whose
// member index lost entries that its nodes still name walks fewer than its caller counted: damage.
TEST_F(NodeListTest, GroupNodesBeyondTheWalkAreNoneOrDamage) {
  int count = 0;
  ASSERT_EQ(DbFCountNodesInGroup(1, &count), 0);
  ASSERT_EQ(count, 9);
  for (int n : {10, 13}) {
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<int> ids(size, -7), idsOnly(size, -7);
    std::vector<float> blocks(3 * size, -7.0f);
    EXPECT_EQ(DbFGetGroupNodeCoords(n, 1, ids.data(), blocks.data()), 0);
    EXPECT_EQ(DbFGetAllNodeIdsInGroup(n, 1, idsOnly.data()), 0);
    for (std::size_t i = 0; i < size; ++i) {
      const bool node = i < 9;
      EXPECT_EQ(ids[i], node ? static_cast<int>(i) + 1 : 0) << n;
      EXPECT_EQ(idsOnly[i], node ? static_cast<int>(i) + 1 : 0) << n;
      EXPECT_EQ(blocks[i], node ? static_cast<float>((i % 3) * 2) : 0.0f) << n;
      EXPECT_EQ(blocks[size + i], node ? static_cast<float>((i / 3) * 2) : 0.0f) << n;
      EXPECT_EQ(blocks[2 * size + i], 0.0f) << n;
    }
  }
  BTreeIndex* members = &dbRel(DB_REL_NODE)->index[DB_NODE_IX_GROUP_NODE];
  for (unsigned seed : {41u, 42u, 43u, 44u}) {
    std::mt19937 rng(seed);
    std::vector<int> lost{1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::shuffle(lost.begin(), lost.end(), rng);
    lost.resize(1 + rng() % 3u);
    for (int node : lost) {
      const int32_t key[2] = {1, node};
      ASSERT_EQ(bTreeDelete(members, key), 0);
    }
    const int left = 9 - static_cast<int>(lost.size());
    std::vector<int> ids(9);
    std::vector<double> blocks(27);
    for (int asked : {9, left + 1}) {
      EXPECT_THROW(DbFGetGroupNodeCoordsVec(asked, 1, ids.data(), blocks.data()), DbFatalError) << "seed " << seed;
      EXPECT_THROW(DbFGetAllNodeIdsInGroup(asked, 1, ids.data()), DbFatalError) << "seed " << seed;
    }
    EXPECT_EQ(DbFGetGroupNodeCoordsVec(left, 1, ids.data(), blocks.data()), 0) << "seed " << seed;
    EXPECT_EQ(DbFGetAllNodeIdsInGroup(left, 1, ids.data()), 0) << "seed " << seed;
    for (int node : lost) {
      RecordKey record;
      ASSERT_EQ(mDbFindNode(node, &record), 0);
      const int32_t key[2] = {1, node};
      ASSERT_EQ(bTreeInsert(members, key, &record), 0);
    }
  }
}

TEST_F(NodeListTest, ClosestNodesUseTheIndexAsBuilt) {
  EXPECT_EQ(closest(2, 2, 0, 0), (std::vector<int>{5}));
  // Within 2 of node 5: its four neighbours and itself, in coordinate-sum order.
  EXPECT_EQ(closest(2, 2, 0, 2.0), (std::vector<int>{2, 4, 5, 6, 8}));
  EXPECT_TRUE(closest(10, 10, 10, 1).empty());

  // A moved node is found where it was until the index is rebuilt.
  DbNodeRecord* node = DbGetNodeRecordPtr(1);
  ASSERT_NE(node, nullptr);
  node->x = 100;
  EXPECT_EQ(closest(0, 0, 0, 0.1), (std::vector<int>{1}));
  DbFemCacheReset();
  EXPECT_TRUE(closest(0, 0, 0, 0.1).empty());
  EXPECT_EQ(closest(100, 0, 0, 0.1), (std::vector<int>{1}));
}

}  // namespace

namespace {

// A curve whose end point carries a node: the list takes the boundary, the
// count only the entity and its hard geometry.
TEST_F(NodeListTest, NodesOnGeometry) {
  dbInstallGeometryMethods();
  const int start = geomtest::makePoint(0, 0, 0), end = geomtest::makePoint(2, 0, 0);
  const int curve = geomtest::makeCurve(1);
  ASSERT_EQ(dbGeomListRewrite(1, curve, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY,
                              [&](std::vector<int32_t>& list) {
                                list = {start, end};
                                return true;
                              }),
            0);
  const float params[3] = {0.5f, 0, 0};
  RecordKey key;
  ASSERT_EQ(mDbFindNode(2, &key), 0);
  ASSERT_EQ(mDbSetNodeGeometry(2, 2, curve, params, key), 0);
  ASSERT_EQ(mDbFindNode(3, &key), 0);
  ASSERT_EQ(mDbSetNodeGeometry(3, 1, end, params, key), 0);

  int count = 0;
  ASSERT_EQ(DbFGetNodesForGeoList(2, curve, 0, 0, &count), 0);
  EXPECT_EQ(count, 2);
  std::vector<int> ids(2);
  std::vector<double> xyz(6);
  ASSERT_EQ(DbFGetNodesForGeoVec(2, curve, 0, 0, 2, &count, ids.data(), xyz.data()), 0);
  EXPECT_EQ(ids, (std::vector<int>{2, 3}));
  EXPECT_EQ(xyz[3], 4.0);
  ASSERT_EQ(DbFCountNodesForGeometry(2, curve, &count), 0);
  EXPECT_EQ(count, 1);
  const unsigned char data[16] = {};
  ASSERT_EQ(mDbAddEntityHardGeom(1, curve, 0, end, data), 0);
  ASSERT_EQ(DbFCountNodesForGeometry(2, curve, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DbFCountNodesForGeometry(1, start, &count), 13000086);

  // Filtered by the elements of the curve: only node 2 is used by one.
  const int tops[] = {4}, types[] = {2}, geoms[] = {curve}, nodes[] = {5, 2, 4, 1};
  int elem[] = {1}, conflict = 0;
  ASSERT_EQ(DbFCreateElems(1, 4, tops, types, geoms, nodes, 0, elem, &conflict), 0);
  ASSERT_EQ(DbFGetNodesForGeoList(2, curve, 2, curve, &count), 0);
  EXPECT_EQ(count, 1);
}

// The nodes of a solid take those of every item of its edge list: a swept solid's list, longer than
// its distinct edges, gives the nodes of its last items too (the side edges its sweep traced).
TEST_F(NodeListTest, NodesOfASolidTakeEveryItemOfItsEdgeList) {
  dbInstallGeometryMethods();
  const geomtest::RingBody b = geomtest::ringBody();
  const float params[3] = {0.5f, 0, 0};
  RecordKey key;
  // Node 2 on a base edge, node 3 on a traced circle, node 4 on none of the body.
  ASSERT_EQ(mDbFindNode(2, &key), 0);
  ASSERT_EQ(mDbSetNodeGeometry(2, 2, b.base[1], params, key), 0);
  ASSERT_EQ(mDbFindNode(3, &key), 0);
  ASSERT_EQ(mDbSetNodeGeometry(3, 2, b.ring[2], params, key), 0);
  int count = 0;
  ASSERT_EQ(DbFGetNodesForGeoList(4, b.solid, 0, 0, &count), 0);
  std::vector<int> ids(static_cast<std::size_t>(count));
  std::vector<double> xyz(3 * ids.size());
  ASSERT_EQ(DbFGetNodesForGeoVec(4, b.solid, 0, 0, count, &count, ids.data(), xyz.data()), 0);
  // The base edge is listed twice (as base and as cap), the circle once.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 2), 2);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 3), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 4), 0);
  EXPECT_EQ(count, 3);
}

// The nodes of a curve fill arrays of the room their caller gives: with room for the list or more,
// the listed nodes at the grid's places and nothing past the list; with less, damage and nothing
// written.
TEST_F(NodeListTest, NodesForGeoStayWithinTheirRoom) {
  dbInstallGeometryMethods();
  for (unsigned seed : {21u, 22u, 23u, 24u, 25u}) {
    std::mt19937 rng(seed);
    const int curve = geomtest::makeCurve(1);
    std::vector<int> on{1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::shuffle(on.begin(), on.end(), rng);
    on.resize(1 + rng() % 9u);
    const float params[3] = {0.5f, 0, 0};
    for (int node : on) {
      RecordKey key;
      ASSERT_EQ(mDbFindNode(node, &key), 0);
      ASSERT_EQ(mDbSetNodeGeometry(node, 2, curve, params, key), 0);
    }
    const int n = static_cast<int>(on.size());
    std::sort(on.begin(), on.end());
    for (int room : {n, n + 1 + static_cast<int>(rng() % 3u)}) {
      std::vector<int> ids(static_cast<std::size_t>(room) + 1, -7);
      std::vector<float> xyz(3 * ids.size(), -7.0f);
      int count = -1;
      ASSERT_EQ(DbFGetNodesForGeo(2, curve, 0, 0, room, &count, ids.data(), xyz.data()), 0) << "seed " << seed;
      ASSERT_EQ(count, n) << "seed " << seed;
      for (int i = 0; i < n; ++i) {
        const int k = ids[static_cast<std::size_t>(i)] - 1;
        EXPECT_EQ(xyz[3 * static_cast<std::size_t>(i)], static_cast<float>((k % 3) * 2)) << "seed " << seed;
        EXPECT_EQ(xyz[3 * static_cast<std::size_t>(i) + 1], static_cast<float>((k / 3) * 2)) << "seed " << seed;
      }
      std::vector<int> got(ids.begin(), ids.begin() + n);
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, on) << "seed " << seed;
      for (std::size_t i = static_cast<std::size_t>(n); i < ids.size(); ++i) {
        EXPECT_EQ(ids[i], -7) << "seed " << seed;
        EXPECT_EQ(xyz[3 * i], -7.0f) << "seed " << seed;
      }
    }
    for (int room : {0, n - 1}) {
      std::vector<int> ids(static_cast<std::size_t>(n), -7);
      std::vector<double> xyz(3 * ids.size(), -7.0);
      int count = -1;
      EXPECT_THROW(DbFGetNodesForGeoVec(2, curve, 0, 0, room, &count, ids.data(), xyz.data()), DbFatalError)
          << "seed " << seed << ", room " << room;
      EXPECT_EQ(ids, std::vector<int>(ids.size(), -7)) << "seed " << seed;
      EXPECT_EQ(xyz, std::vector<double>(xyz.size(), -7.0)) << "seed " << seed;
    }
    for (int node : on) ASSERT_EQ(mDbUnassocNodeGeometry(node), 0);
  }
}

}  // namespace

namespace {

// A curve's point list read for the nodes on its points: with its count intact, the nodes on the
// listed points in list order; with a count that runs past the page, the damage status and a
// message, nothing read past the page and nothing listed.
TEST_F(NodeListTest, DamagedPointCountIsAStatus) {
  dbInstallGeometryMethods();
  for (unsigned seed : {11u, 12u, 13u}) {
    std::mt19937 rng(seed);
    const int points = 2 + static_cast<int>(rng() % 5u);
    std::vector<int32_t> list;
    for (int i = 0; i < points; ++i) list.push_back(geomtest::makePoint(static_cast<float>(i), 1, 0));
    const int spare = geomtest::makePoint(-1, -1, 0);
    const int curve = geomtest::makeCurve(0);
    ASSERT_EQ(dbGeomListRewrite(1, curve, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY,
                                [&](std::vector<int32_t>& l) {
                                  l = list;
                                  return true;
                                }),
              0);
    // Node 3 on the last point, node 2 on the first, node 4 on a point off the list.
    const float params[3] = {0, 0, 0};
    const struct { int node, point; } on[] = {{3, list.back()}, {2, list.front()}, {4, spare}};
    for (const auto& o : on) {
      RecordKey key;
      ASSERT_EQ(mDbFindNode(o.node, &key), 0);
      ASSERT_EQ(mDbSetNodeGeometry(o.node, 1, o.point, params, key), 0);
    }
    RecordKey record;
    ASSERT_EQ(mDbFindCurve(curve, &record), 0);
    ASSERT_EQ(geomtest::recordWord(record, DB_CURVE_POINTS_COUNT), points);

    int count = -1;
    std::vector<int> ids(2);
    std::vector<double> xyz(6);
    ASSERT_EQ(DbFGetNodesForGeoVec(2, curve, 0, 0, 2, &count, ids.data(), xyz.data()), 0) << "seed " << seed;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ids, (std::vector<int>{2, 3})) << "seed " << seed;

    for (int round = 0; round < 4; ++round) {
      const int32_t bad = DB_ENTITY_PAGE_SIZE / 4 + 1 + static_cast<int32_t>(rng() % 1000000u);
      geomtest::setWord(record, DB_CURVE_POINTS_COUNT, bad);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      count = -1;
      const int st = DbFGetNodesForGeoList(2, curve, 0, 0, &count);
      const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << "seed " << seed << ", count " << bad;
      EXPECT_EQ(count, 0);
      EXPECT_NE(out.find("is damaged"), std::string::npos) << out;
      geomtest::setWord(record, DB_CURVE_POINTS_COUNT, points);
    }
    ASSERT_EQ(DbFGetNodesForGeoList(2, curve, 0, 0, &count), 0);
    EXPECT_EQ(count, 2);
    for (const auto& o : on) {
      RecordKey key;
      ASSERT_EQ(mDbFindNode(o.node, &key), 0);
      ASSERT_EQ(mDbUnassocNodeGeometry(o.node), 0);
    }
  }
}

}  // namespace
