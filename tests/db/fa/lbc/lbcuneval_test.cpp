// Entities of an LBC region without evaluated FE regions.
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcuneval.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"

namespace {

using lbctest::LbcDbTest;

// Gives an LBC one FE region for an entity. The first call fills the region reference that the
// second needs, so their order is fixed. The tests set such FE regions against the entities of the
// LBC's application region and check what is reported as having no counterpart on the other side.
void feRegion(int lbc, int kind, int id, int sub) {
  KdbRef<LbcFemRegion> region;
  ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, kind, id, sub, region), 0);
  ASSERT_EQ(DbLbcFemRegionSetAttributes(region, lbc, 0, 0, 0, 1, 0, 0), 0);
}

// The comparison runs both ways. {5} against {5, 9} reports 9, which only the FE side has, and {5,
// 7} against {5, 5} reports 7, which only the region has. The repeated FE region for 5 matches the
// single entity and is not reported.
TEST_F(LbcDbTest, UnmatchedPairsOfRegionAndFeRegions) {
  struct Case {
    std::vector<int> region, fem;  // entity ids, sub id 0
    std::vector<int> unmatched;
  } cases[] = {
      {{5, 6}, {5, 6}, {}},
      {{5}, {5, 9}, {9}},
      {{5, 7}, {5, 5}, {7}},
      {{3}, {}, {3}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new LBC for each case keeps the regions of earlier cases out of the result.
    const int lbc = makeLbc(("u" + std::to_string(n++)).c_str());
    std::vector<int> kinds(c.region.size(), 123), subs(c.region.size(), 0);
    std::vector<int> ids = c.region;
    ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(ids.size()), kinds.data(), ids.data(), subs.data()),
              0);
    for (int id : c.fem) feRegion(lbc, 123, id, 0);
    int count = -1;
    std::vector<int> outIds(8, -1), outSubs(8, -1);
    ASSERT_EQ(unevalLbcFems(lbc, 1, 0, &count, outIds.data(), outSubs.data()), 0);
    // Cut to the reported count first, because the spare slots still hold -1 and would break the
    // comparison.
    outIds.resize(static_cast<size_t>(count));
    EXPECT_EQ(outIds, c.unmatched);
  }
  const int sorted = makeLbc("sorted");
  // The entities are, as kind, id and sub id, (3, 9, 0), (149, 4, 2) and (149, 4, 1). They come
  // back by id and then by sub id; ordering by kind would have put entity 9 first.
  const int kinds[3] = {3, 149, 149}, ids[3] = {9, 4, 4}, subs[3] = {0, 2, 1};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(sorted, 1, 3, kinds, ids, subs), 0);
  int count = 0, outIds[3], outSubs[3];
  ASSERT_EQ(unevalLbcRegionEntities(sorted, 1, 0, &count, outIds, outSubs), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(outIds, outIds + 3), (std::vector<int>{4, 4, 9}));
  EXPECT_EQ(std::vector<int>(outSubs, outSubs + 3), (std::vector<int>{1, 2, 0}));
}

TEST_F(LbcDbTest, UnevaluatedElementsOnRegionGeometry) {
  DbElemTopCacheReset();
  // The topology comes first, since each element created below refers to it by its id 4.
  ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
            0);
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  for (int surface : {7, 8}) {
    // A surface record is built in three steps: the allocation gives its key and address, the id
    // is copied to the start of the record, and the id is then registered with that key.
    RecordKey key;
    void* address = nullptr;
    ASSERT_EQ(dbAllocRecord(DB_REL_SURFACE, &key, &address, DB_SURFACE_RECORD_BYTES), 0);
    std::memcpy(address, &surface, sizeof surface);
    ASSERT_EQ(mDbAddSurfaceId(surface, key), 0);
  }
  // Elements 1 and 2 on surface 7, element 3 on surface 8.
  std::vector<int> ids = {1, 2, 3}, tops(3, 4), gtypes(3, 3), gids = {7, 7, 8};
  // Four node ids per element in one flat list: 1, 2, 5, 4 belong to element 1, the next four to
  // element 2, the last four to element 3.
  std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7};
  int conflict = 0;
  ASSERT_EQ(DbFCreateElems(3, 4, tops.data(), gtypes.data(), gids.data(), nodes.data(), -1, ids.data(), &conflict), 0);
  const int lbc = makeLbc("geo");
  const int kinds[2] = {3, 3}, surfaces[2] = {7, 8}, subs[2] = {0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 2, kinds, surfaces, subs), 0);
  // Element 2 now has an FE region of its own, so it has to drop out of the unevaluated elements
  // while 1 and 3 remain.
  feRegion(lbc, 124, 2, 0);

  int found = -1;
  ASSERT_EQ(unevalLbcGeoElems(lbc, 1, 3, &found), 0);
  EXPECT_EQ(found, 3);
  int all = 0, allIds[3];
  // This list still has all three elements, element 2 included, and it leaves the collection in
  // place for the unevalLbcElems call below. Outputs that are not wanted may be null.
  ASSERT_EQ(unevalLbcAllGeoElems(lbc, 1, 0, nullptr, allIds, &all, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(all, 3);
  // The node arrays need room for three elements of four nodes each, since the nodes of all
  // elements share one flat array. Positions within an element count from 1.
  int count = -1, elemIds[3], topologies[3], nodeCounts[3], nodeIds[12], positions[12], geometries[3];
  ASSERT_EQ(unevalLbcElems(lbc, 1, 0, topologies, elemIds, &count, nodeCounts, nodeIds, positions, geometries), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(elemIds[0], 1);
  EXPECT_EQ(elemIds[1], 3);
  EXPECT_EQ(geometries[1], 8);
  EXPECT_EQ(nodeCounts[0], 4);
  EXPECT_EQ(std::vector<int>(nodeIds, nodeIds + 4), (std::vector<int>{1, 2, 5, 4}));
  EXPECT_EQ(std::vector<int>(positions, positions + 4), (std::vector<int>{1, 2, 3, 4}));
  // The collection was consumed.
  ASSERT_EQ(unevalLbcElems(lbc, 1, 0, topologies, elemIds, &count, nodeCounts, nodeIds, positions, geometries), 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
