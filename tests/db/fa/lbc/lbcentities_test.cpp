// Nodes and elements of an LBC, and the LBCs on an entity.
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcentities.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// Checks the lookups between LBCs and entities in both directions: the nodes or elements an LBC
// acts on, and the LBCs acting on an entity. This helper gives an LBC FE regions, the rows an
// evaluation leaves; an LBC without them is answered from its application region. The tests also
// cover the results when the caller's array is too small or nothing matches.
void evaluateOn(int lbc, std::vector<std::pair<int, int>> entities, int sub = 0) {
  for (auto [kind, id] : entities) {
    KdbRef<LbcFemRegion> region;
    ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, kind, id, sub, region), 0);
  }
}

TEST_F(LbcDbTest, NodesAndElementsOfAnLbc) {
  const int nodes = makeLbc("nodes");
  // Stored as 9, 4, 7 and returned sorted as 4, 7, 9.
  evaluateOn(nodes, {{123, 9}, {123, 4}, {123, 7}});
  struct Case {
    int capacity, status;
    std::vector<int> ids;
  } cases[] = {{4, 0, {4, 7, 9}}, {2, 13000048, {4, 7}}};
  // With room for two of three nodes the call reports an error, yet fills the array with 4 and 7
  // and sets the count to 2.
  for (const Case& c : cases) {
    std::vector<int> ids(static_cast<size_t>(c.capacity), -1);
    int count = -1;
    EXPECT_EQ(DbFGetNodesByLbc(nodes, c.capacity, &count, ids.data()), c.status);
    ids.resize(static_cast<size_t>(count));
    EXPECT_EQ(ids, c.ids);
  }

  const int elems = makeLbc("elems");
  // Element 10 appears under two kinds and must be listed once.
  evaluateOn(elems, {{153, 10}, {154, 10}, {124, 11}});
  std::vector<int> ids(4, -1);
  int count = -1;
  EXPECT_EQ(DbFGetElemsByLbc(elems, 4, &count, ids.data()), 0);
  ids.resize(static_cast<size_t>(count));
  EXPECT_EQ(ids, (std::vector<int>{10, 11}));
  EXPECT_EQ(DbFGetElemsByLbc(elems, 1, &count, ids.data()), 13000132);

  // Unevaluated: the FE entities of the application region.
  const int region = makeLbc("region");
  const int types[2] = {123, 123}, regionIds[2] = {3, 2}, subs[2] = {0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(region, 1, 2, types, regionIds, subs), 0);
  ids.assign(4, -1);
  EXPECT_EQ(DbFGetNodesByLbc(region, 4, &count, ids.data()), 0);
  ids.resize(static_cast<size_t>(count));
  EXPECT_EQ(ids, (std::vector<int>{2, 3}));
  const int geometry = makeLbc("geometry");
  const int surface[1] = {3}, one[1] = {5}, zero[1] = {0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(geometry, 1, 1, surface, one, zero), 0);
  // A region made of geometry alone has no nodes to give: success with a count of 0.
  EXPECT_EQ(DbFGetNodesByLbc(geometry, 4, &count, ids.data()), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(LbcDbTest, LbcsOnAnEntityCountedAndListed) {
  const int twoRegions = makeLbc("two", lbctest::kTypeTwoRegion, 2);
  const int other = makeLbc("other");
  evaluateOn(other, {{123, 8}});
  evaluateOn(twoRegions, {{123, 8}, {123, 8}});
  int count = -1;
  EXPECT_EQ(DbCountLbcForGeometry(123, 8, &count), 0);
  // Counts region rows, two of one LBC and one of the other, while the list below names each LBC
  // once and so has 2 entries.
  EXPECT_EQ(count, 3);
  std::vector<int> ids(4, -1);
  EXPECT_EQ(DbGetLbcForGeometry(4, 123, 8, &count, ids.data()), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ids[0], std::min(twoRegions, other));
  EXPECT_EQ(ids[1], std::max(twoRegions, other));
  count = -1;
  EXPECT_EQ(DbGetLbcForGeometry(1, 123, 8, &count, ids.data()), 13000093);
  // On the capacity error the count keeps the value it had before the call.
  EXPECT_EQ(count, -1);
  EXPECT_EQ(DbCountLbcForGeometry(123, 99, &count), 13000086);
  EXPECT_EQ(DbGetLbcForGeometry(4, 3, 1, &count, ids.data()), 13000086);
}

}  // namespace
