// Element counts, and application regions following deleted, renumbered and
// reversed entities.
#include <cstring>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdelete.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/region/appregion.h"
#include "db/fa/region/regionconsist.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/fa/lbc/lbcupdate.h"
#include "db/util/dbembed.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/fa/lbc/lbcidevents.h"
#include "db/geometry/geomdellabel.h"
#include "db/geometry/geomrec.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Checks element counts and the calls that keep application regions in step when entities are
// deleted, renumbered or reversed. SetUp builds a small mesh; lbcOn gives an LBC a region from
// parallel kinds, ids and sub ids, and region reads it back as one flat list of such triples in
// stored order. Where a test calls evaluate, the LBC gets an FE region, and femRegions then shows
// whether a change discarded that evaluation. Surfaces and solids are mostly written as bare
// records holding just what the reversal code reads.
class RegionConsistTest : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    DbElemTopCacheReset();
    // Corner pairs, one per edge: edge 1 joins corners 1 and 2, and edge 4 closes the loop from 4
    // back to 1.
    const int quadEdges[8] = {1, 2, 2, 3, 3, 4, 4, 1};
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4, 4, quadEdges, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(DbFCreateElemTopology(3, "TRI3", 2, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    // Four quads around node 5 and one triangle.
    std::vector<int> ids = {1, 2, 3, 4, 5}, tops = {4, 4, 4, 4, 3}, zero(5, 0);
    // Four node slots per element, so the triangle, element 5, is padded with a 0. Node 5 lies in
    // all four quads, and node 1 in quad 1 and the triangle.
    std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8, 1, 2, 3, 0};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(5, 4, tops.data(), zero.data(), zero.data(), nodes.data(), -1, ids.data(), &conflict), 0);
  }

  // An LBC whose region holds the items.
  int lbcOn(const char* name, std::vector<int> kinds, std::vector<int> ids, std::vector<int> subs) {
    const int lbc = makeLbc(name);
    // EXPECT is used because this function returns a value, which rules out ASSERT; the LBC id is
    // returned even if the region could not be made.
    EXPECT_EQ(
        DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(kinds.size()), kinds.data(), ids.data(), subs.data()), 0);
    return lbc;
  }
  static std::vector<int> region(int lbc, int* kinds = nullptr) {
    int n = 0;
    EXPECT_EQ(DbFCountLbcAppRegionEntities(lbc, 1, &n), 0);
    // One element more than needed, so the arrays are never empty and data() gives a usable
    // pointer even for a region without items.
    std::vector<int> t(static_cast<size_t>(n) + 1), i(t.size()), s(t.size());
    EXPECT_EQ(DbGetBulkLbcAppRegion(lbc, 1, &n, t.data(), i.data(), s.data(), nullptr, nullptr), 0);
    std::vector<int> out;
    for (int k = 0; k < n; ++k) out.insert(out.end(), {t[k], i[k], s[k]});
    if (kinds) *kinds = n;
    return out;
  }
  static int femRegions(int lbc) {
    int n = -1;
    EXPECT_EQ(DbCountLbcFemRegions(lbc, &n), 0);
    return n;
  }
  // A block of words in the entity heap; its key goes to `offset` of the
  // record and, when countOffset is not negative, `count` before it.
  static void attachBlock(void* record, int offset, const std::vector<int32_t>& words, int countOffset = -1,
                          int32_t count = 0) {
    RecordKey block{0, 0};
    ASSERT_EQ(dbMalloc(0, static_cast<int32_t>(words.size() * 4), &block), 0);
    int32_t* out = nullptr;
    ASSERT_EQ(dbAddressForWrite(block, &out), 0);
    std::memcpy(out, words.data(), words.size() * 4);
    // The offsets count bytes into a raw record, so the key and the count are copied with memcpy,
    // which makes no demand on alignment.
    std::memcpy(static_cast<char*>(record) + offset, &block, sizeof block);
    // The count is that of table entries, not of words: five surface edges take 15 words but store
    // 5.
    if (countOffset >= 0) std::memcpy(static_cast<char*>(record) + countOffset, &count, 4);
  }
  // A surface whose edge table has one entry per given first word.
  static void makeSurface(int id, const std::vector<int32_t>& firstWords) {
    RecordKey key{0, 0};
    void* address = nullptr;
    ASSERT_EQ(dbAllocRecord(DB_REL_SURFACE, &key, &address, DB_SURFACE_RECORD_BYTES), 0);
    std::memcpy(address, &id, sizeof id);
    std::vector<int32_t> words;
    // An edge entry is three words, and the first one marks its group. Neighbouring entries with
    // the same first word are reversed together.
    for (int32_t w : firstWords) words.insert(words.end(), {w, 1, 0});
    // With no edges no block is attached at all; that is the empty edge table the reversal test
    // asks about.
    if (!words.empty())
      attachBlock(address, DB_SURFACE_CURVES_KEY, words, DB_SURFACE_CURVES_COUNT,
                  static_cast<int32_t>(firstWords.size()));
    // Makes the record findable by id, so it comes after the record has been filled.
    ASSERT_EQ(mDbAddSurfaceId(id, key), 0);
  }
  // A solid whose geometry block holds the kind code as its third word.
  static void makeSolid(int id, int32_t kindCode) {
    RecordKey key{0, 0};
    void* address = nullptr;
    ASSERT_EQ(dbAllocRecord(DB_REL_SOLID, &key, &address, DB_SOLID_RECORD_BYTES), 0);
    std::memcpy(address, &id, sizeof id);
    std::vector<int32_t> blob(28, 0);
    // Only this word differs between the solids of the tests, so it alone decides whether their
    // faces swap.
    blob[2] = kindCode;
    blob[5] = 28;
    attachBlock(address, DB_SOLID_GEOM_KEY, blob);
    ASSERT_EQ(mDbAddSolidId(id, key), 0);
  }
  static void evaluate(int lbc, int kind, int id) {
    KdbRef<LbcFemRegion> r;
    ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, kind, id, 0, r), 0);
  }
};

TEST_F(RegionConsistTest, CountsByTopologyAndTotal) {
  int total = -1;
  ASSERT_EQ(DbGetElemTotalCount(&total), 0);
  EXPECT_EQ(total, 5);
  // Codes past a byte (260 = 256 + 4) or below 0 (-253 = 3 - 256 as a byte) name no element's topology.
  const int codes[6] = {4, 3, 8, 4, 260, -253};
  int counts[6] = {-1, -1, -1, -1, -1, -1};
  ASSERT_EQ(DbCountElemsByTopology(6, codes, counts), 0);
  // The answers go by position, so code 4, asked twice, gets 4 both times, and code 8, which no
  // element uses, gets 0. If the codes were cut to a byte, the last two would give 4 and 1.
  EXPECT_EQ(std::vector<int>(counts, counts + 6), (std::vector<int>{4, 1, 0, 4, 0, 0}));
  EXPECT_EQ(DbCountElemsByTopology(0, codes, counts), 0);
}

TEST_F(RegionConsistTest, LargestElementCountAtNodes) {
  struct Case {
    std::vector<int> nodes;
    // The expected value is the maximum over the listed nodes, not their sum: nodes 5 and 1 have 4
    // and 2 elements, giving 4. Unknown nodes and an empty list give 0.
    int max;
  } cases[] = {{{5, 1}, 4}, {{1}, 2}, {{}, 0}, {{77, 78}, 0}, {{9}, 1}};
  for (const Case& c : cases) {
    int max = -1;
    EXPECT_EQ(DbFGetMaxElemsPerNode(static_cast<int>(c.nodes.size()), c.nodes.data(), &max), 0);
    EXPECT_EQ(max, c.max);
  }
}

TEST_F(RegionConsistTest, ManyDeletedElementsDropEveryFeRegion) {
  const int lbc = lbcOn("elements", {124, 124, 124, 124}, {1, 2, 3, 4}, {0, 0, 0, 0});
  const int other = makeLbc("other");
  // Kind 123 is not among the deleted entities, so this FE region can disappear only when all of
  // them are dropped together.
  evaluate(other, 123, 9);
  // The share is of the elements in the table (five): 3/5 keeps the other
  // LBC's FE regions, 4/5 drops every FE region.
  struct Case {
    std::vector<int> deleted;
    int otherRegions;
    size_t left;
  } cases[] = {{{1, 2, 3}, 1, 1}, {{1, 2, 3, 4}, 0, 0}};
  for (const Case& c : cases) {
    // The cases build on each other: the second call names elements 1 to 3 again, which have
    // already left the region. The call leaves the element table alone, so the share is still
    // measured against five.
    ASSERT_EQ(DbRegionRemoveEntities(124, static_cast<int>(c.deleted.size()), c.deleted.data()), 0);
    EXPECT_EQ(femRegions(other), c.otherRegions) << c.deleted.size();
    EXPECT_EQ(region(lbc).size(), 3 * c.left);
  }
}

TEST_F(RegionConsistTest, DeletionKeepsOtherItemsInOrderAndTakesDependents) {
  const int mixed = lbcOn("mixed", {124, 153, 123, 154, 124}, {2, 2, 5, 2, 3}, {0, 1, 0, 3, 0});
  const int only = lbcOn("only", {3, 149}, {7, 7}, {0, 2});
  ASSERT_EQ(DbRegionRemoveEntity(124, 2), 0);
  // Deleting element 2 also takes its face item (153) and edge item (154). The item of kind 123
  // and element 3 keep their order.
  EXPECT_EQ(region(mixed), (std::vector<int>{123, 5, 0, 124, 3, 0}));
  ASSERT_EQ(DbRegionRemoveEntity(3, 7), 0);
  // The edge item (149) goes with surface 7, which leaves the region empty.
  EXPECT_TRUE(region(only).empty());
  int items = -1;
  ASSERT_EQ(DbCountAppRegionItemsOfEntity(149, 7, &items), 0);
  EXPECT_EQ(items, 0);
  // Kind 124 stands for whole elements, so it is refused as the kind of a sub-entity.
  EXPECT_EQ(DbRegionRemoveSubEntity(124, 3, 1), 13000002);
}

TEST_F(RegionConsistTest, RenumberedEntityMergesIntoExistingItems) {
  const int a = lbcOn("a", {124, 153}, {1, 1}, {0, 2});
  const int b = lbcOn("b", {124}, {4}, {0});
  ASSERT_EQ(DbRegionRenumberEntity(124, 1, 4), 0);
  // The face item of element 1 follows to element 4 and keeps its sub id 2.
  EXPECT_EQ(region(a), (std::vector<int>{124, 4, 0, 153, 4, 2}));
  EXPECT_EQ(region(b), (std::vector<int>{124, 4, 0}));
  int items = -1;
  ASSERT_EQ(DbCountAppRegionItemsOfEntity(124, 4, &items), 0);
  // Element 4 already had an item in region b. The item of a is merged into it, so both LBCs share
  // one item and no second one with the same key exists.
  EXPECT_EQ(items, 1) << "one shared item";
}

// Renumbering pairs applied at once: surfaces with their sub-entity items,
// exchanged ids, two ids merged onto one, a pair given twice, and enough ids
// for the one-pass path.
TEST_F(RegionConsistTest, RenumberedEntitiesMoveTogether) {
  // In the exchanged case, working pair by pair would go wrong: 1 to 2 would make both items 2,
  // and 2 to 1 would then make both 1. In the merged case three items end up as 3 and collapse
  // into one.
  struct Case {
    const char* name;
    int kind;
    std::vector<int> from, to;
    std::vector<int> itemKinds, itemIds, itemSubs;
    std::vector<int> want;  // kind, id, sub id per item of the region, in its order
  };
  std::vector<int> manyFrom, manyTo;
  // Ids 1 to 12 move to 13 to 24, so the ranges do not overlap; item 12 becomes 24, and item 30,
  // which is in no pair, stays.
  for (int id = 1; id <= 12; ++id) manyFrom.push_back(id), manyTo.push_back(id + 12);
  const Case cases[] = {
      {"surface with sub-entities", 3, {7}, {8}, {3, 149, 149}, {7, 7, 7}, {0, 1, 2}, {3, 8, 0, 149, 8, 1, 149, 8, 2}},
      {"exchanged", 2, {1, 2}, {2, 1}, {2, 2, 2}, {1, 2, 3}, {0, 0, 0}, {2, 2, 0, 2, 1, 0, 2, 3, 0}},
      {"merged", 1, {1, 2}, {3, 3}, {1, 1, 1}, {1, 2, 3}, {0, 0, 0}, {1, 3, 0}},
      {"pair given twice", 1, {1, 1}, {5, 5}, {1, 1}, {1, 2}, {0, 0}, {1, 5, 0, 1, 2, 0}},
      {"one pass", 1, manyFrom, manyTo, {1, 1, 1}, {1, 12, 30}, {0, 0, 0}, {1, 13, 0, 1, 24, 0, 1, 30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int lbc = lbcOn(c.name, c.itemKinds, c.itemIds, c.itemSubs);
    ASSERT_EQ(DbRegionRenumberEntities(c.kind, static_cast<int>(c.from.size()), c.from.data(), c.to.data()), 0);
    EXPECT_EQ(region(lbc), c.want);
    // The cases reuse the same kinds and ids, so the LBC goes before the next one; otherwise its
    // region would be renumbered along with the new one.
    ASSERT_EQ(DbDeleteLbc(lbc), 0);
  }
}

TEST_F(RegionConsistTest, ReversedQuadSwapsEdgeItems) {
  const int lbc = lbcOn("edges", {154, 154, 154}, {1, 1, 1}, {1, 2, 4});
  ASSERT_EQ(DbRegionRenumberElemSubIds(1), 0);
  // Reversal maps edge n of the quad to 5 - n: 1 becomes 4, 2 becomes 3 and 4 becomes 1. Items 1
  // and 4 trade numbers without merging.
  EXPECT_EQ(region(lbc), (std::vector<int>{154, 1, 4, 154, 1, 3, 154, 1, 1}));
}

TEST_F(RegionConsistTest, SubIdMapsMoveDeleteOrLeaveItems) {
  const int lbc = lbcOn("faces", {149, 149, 149}, {7, 7, 7}, {1, 2, 3});
  evaluate(lbc, 123, 9);
  const int identity[3] = {1, 2, 3};
  ASSERT_EQ(DbRegionApplySubIdMap(149, 7, 3, identity), 0);
  EXPECT_EQ(femRegions(lbc), 1) << "an identity map changes nothing";
  // An old sub id is a position in oldSub and its new one is the position of the same value in
  // newSub. Item 1 (value 10) becomes 2, item 3 (value 30) becomes 1, and item 2 (value 20) has no
  // match and is deleted.
  const int oldSub[3] = {10, 20, 30}, newSub[2] = {30, 10};
  ASSERT_EQ(DbRegionMapSubEntities(149, 7, 3, oldSub, 2, newSub), 0);
  EXPECT_EQ(region(lbc), (std::vector<int>{149, 7, 2, 149, 7, 1}));
  // The identity map above left the evaluation alone, but this map altered the region, so the FE
  // region is gone.
  EXPECT_EQ(femRegions(lbc), 0);
}

TEST_F(RegionConsistTest, ReversedSurfaceEdgesTurnWithinTheirGroups) {
  // Edges 1-3 form one group, 4-5 another.
  makeSurface(7, {10, 10, 10, 20, 20});
  makeSurface(8, {});
  // Within a group the new number is first plus last minus old: edge 1 gives 1 + 3 - 1 = 3, and
  // edge 4 gives 4 + 5 - 4 = 5.
  const int want[5] = {3, 2, 1, 5, 4};
  for (int old = 1; old <= 5; ++old) {
    int sub = -1;
    ASSERT_EQ(DbReversedEdgeSubId(149, 7, old, &sub), 0);
    EXPECT_EQ(sub, want[old - 1]) << old;
  }
  int sub = -1;
  // Status 1 means the surface was found but has no such edge; the sub id is then handed back
  // unchanged. A missing surface must give some other nonzero status, so callers can tell the two
  // apart.
  EXPECT_EQ(DbReversedEdgeSubId(149, 7, 6, &sub), 1);
  EXPECT_EQ(sub, 6);
  EXPECT_EQ(DbReversedEdgeSubId(149, 8, 1, &sub), 1) << "an empty edge table";
  EXPECT_NE(DbReversedEdgeSubId(149, 99, 1, &sub), 0) << "a missing surface";
  EXPECT_NE(DbReversedEdgeSubId(149, 99, 1, &sub), 1);
}

TEST_F(RegionConsistTest, ReversedSolidFacesSwapForTheirKind) {
  makeSolid(3, 52054);
  makeSolid(4, 52053);
  struct Case {
    int solid, old, want;
  };
  // For kind 52054 faces 1 and 3 and faces 2 and 4 swap, and face 5 stays; kind 52053 swaps
  // nothing. A missing solid, 99, is no failure here, unlike a missing surface for edges: the
  // number comes back unchanged with status 0.
  const Case cases[] = {{3, 1, 3}, {3, 3, 1}, {3, 2, 4}, {3, 4, 2}, {3, 5, 5}, {4, 1, 1}, {4, 2, 2}, {99, 1, 1}};
  for (const Case& c : cases) {
    int sub = -1;
    ASSERT_EQ(DbReversedFaceSubId(146, c.solid, c.old, &sub), 0);
    EXPECT_EQ(sub, c.want) << c.solid << " " << c.old;
  }
}

TEST_F(RegionConsistTest, ReversedElementFacesSwapByShape) {
  // A tetrahedron (shape 5), a wedge (7) and a hexahedron (8) on the grid nodes.
  struct Solid {
    int code;
    const char* name;
    int nodes, shape;
  };
  const Solid solids[3] = {{30, "TET4", 4, 5}, {31, "WEDGE6", 6, 7}, {32, "HEX8", 8, 8}};
  for (const Solid& t : solids)
    ASSERT_EQ(DbFCreateElemTopology(t.code, t.name, 3, 1, t.nodes, t.nodes, 0, 0, 0, 0, 0, 0, 0, 0, 0, t.shape, 0,
                                    nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
  std::vector<int> ids = {11, 12, 13}, tops = {30, 31, 32}, zero(3, 0);
  // Eight node slots per element; the tetrahedron and the wedge fill the rest with zeros.
  std::vector<int> nodes = {1, 2, 4, 5, 0, 0, 0, 0, 1, 2, 4, 5, 6, 8, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  int conflict = 0;
  ASSERT_EQ(DbFCreateElems(3, 8, tops.data(), zero.data(), zero.data(), nodes.data(), -1, ids.data(), &conflict), 0);
  struct Case {
    int element, old, want;
  };
  // The tetrahedron swaps faces 2 and 4, the wedge 3 and 4, and the hexahedron both 1 with 6 and 2
  // with 4. Element 1, a quad, and the missing element 99 keep their numbers with status 0.
  const Case cases[] = {{11, 2, 4}, {11, 4, 2}, {11, 1, 1}, {11, 3, 3}, {12, 3, 4}, {12, 4, 3}, {12, 1, 1}, {12, 5, 5},
                        {13, 1, 6}, {13, 6, 1}, {13, 2, 4}, {13, 4, 2}, {13, 3, 3}, {13, 5, 5}, {1, 2, 2},  {99, 2, 2}};
  for (const Case& c : cases) {
    int sub = -1;
    ASSERT_EQ(DbReversedFaceSubId(153, c.element, c.old, &sub), 0);
    EXPECT_EQ(sub, c.want) << c.element << " " << c.old;
  }
  // The hexahedron's face items follow: faces 1 and 6 and faces 2 and 4
  // exchange numbers without one item overwriting the other.
  const int lbc = lbcOn("hex faces", {153, 153, 153, 153}, {13, 13, 13, 13}, {1, 2, 6, 3});
  ASSERT_EQ(DbRegionRenumberElemSubIds(13), 0);
  EXPECT_EQ(region(lbc), (std::vector<int>{153, 13, 6, 153, 13, 4, 153, 13, 1, 153, 13, 3}));
}

TEST_F(RegionConsistTest, ReversedSurfaceRenumbersItsEdgeItems) {
  makeSurface(7, {10, 10, 10, 20, 20});
  makeSurface(9, {10, 10});
  // Edges 1 and 3 exchange numbers; 4 becomes 5; 9 lies outside the table.
  const int lbc = lbcOn("surface edges", {149, 149, 149, 149, 149}, {7, 7, 7, 7, 9}, {1, 3, 4, 9, 1});
  const int surfaces[2] = {7, 9};
  ASSERT_EQ(DbRegionRenumberSurfaceSubIdsOfList(2, surfaces), 0);
  // Surface 9 has a single group of two edges, so its edge 1 becomes 1 + 2 - 1 = 2, while item 9
  // of surface 7 keeps its number instead of failing the call.
  EXPECT_EQ(region(lbc), (std::vector<int>{149, 7, 3, 149, 7, 1, 149, 7, 5, 149, 7, 9, 149, 9, 2}));
  // The region holds an edge item of surface 99, so there is something to renumber when the lookup
  // of the surface fails.
  lbcOn("lost surface", {149}, {99}, {1});
  EXPECT_NE(DbRegionRenumberSurfaceSubIds(99), 0) << "a missing surface is a failure";
}

}  // namespace

namespace {

// A deleted surface leaves the regions that held it, with its edge items,
// and the LBCs on it lose their evaluation, whichever way it is deleted; a
// surface given its id later is on no LBC.
TEST_F(RegionConsistTest, DeletedGeometryLeavesTheApplicationRegions) {
  // This test calls no region function after a deletion; the regions have to follow from the
  // deletion itself, so the listeners are registered before any surface exists.
  DbLbcRegisterIdListeners();
  dbInstallGeometryMethods();
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    const int label = 40 + way;
    const int surface = geomtest::makeSurface(label);
    ASSERT_GT(surface, 0);
    const int on = lbcOn(way == 0 ? "onA" : way == 1 ? "onB" : "onC", {3, 149, 123}, {surface, surface, 5}, {0, 2, 0});
    evaluate(on, 123, 5);
    ASSERT_EQ(femRegions(on), 1);
    // The surface is deleted with its associations, by its label, or plainly after it was added as
    // an association root. If adding the root fails, -1 stands in for the status and the assertion
    // below stops the test.
    const int st = way == 0                                 ? DbDeleteSurfaceAndAssoc(surface)
                   : way == 1                               ? DbDeleteSurfaceByLabel(label)
                   : DbEmbGeomAssocAddRoot(2, surface) != 0 ? -1
                                                            : DbDeleteSurface(surface);
    ASSERT_EQ(st, 0);
    // The deletion leaves the surface unlabelled; the clean-up frees it.
    ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
    EXPECT_EQ(region(on), (std::vector<int>{123, 5, 0}));
    // The evaluation was made for the item of kind 123, which survives, yet it is discarded
    // because the region changed.
    EXPECT_EQ(femRegions(on), 0);
    int items = -1;
    ASSERT_EQ(DbCountAppRegionItemsOfEntity(3, surface, &items), 0);
    EXPECT_EQ(items, 0);
  }
}

}  // namespace
