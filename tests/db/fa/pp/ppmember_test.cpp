// Property region membership: elements and geometry of property regions.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/ep/etypecache.h"
#include "db/fa/ep/selectedetype.h"
#include "db/fa/lbc/appbundle.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/util/dbhooks.h"
#include "db/util/dbintlist.h"
#include "db/fa/pp/ppstatus.h"
#include "tests/db/fem/node/femtest.h"
#include "db/fa/region/appregion.h"
#include "db/fa/region/namedregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// GeometryBelongsToOneRegionAtATime is the test that enters a surface record for this id. The
// others use the bare id in element associations, region entries and named regions, which need no
// record here.
constexpr int kSurface = 7;

// Gives each test two property regions, 1 and 2, with equal options, a node grid and the
// topologies QUAD4 and QUAD8, but no elements. A test creates elements or surface entries, assigns
// them, and then asks from either side: regionOf goes from an element to its region, collect from
// a region to its elements.
class PpMemberTest : public fatest::FaDbTest {
 protected:
  // The order matters. The caches are emptied first, so that nothing kept from an earlier test
  // answers for this database. The active group must be reachable through the control info before
  // nodes are made, and the topologies and option lists come before the regions and elements that
  // depend on them.
  void SetUp() override {
    FaDbTest::SetUp();
    DbClearSelectedEtypeCache();
    DbStopElementAssociationCache();
    DbElemTopCacheReset();
    // Nodes and elements go into the active group of the current viewport.
    KdbRef<Group> group;
    ASSERT_TRUE(Group::insert(group, 1).isOk());
    ASSERT_TRUE(group->set_name("g1").isOk());
    KdbRef<Viewport> vp;
    ASSERT_TRUE(Viewport::insert(vp, 1).isOk());
    ASSERT_TRUE(vp->set_name("main").isOk());
    ASSERT_TRUE(vp->set_activeGroup(group).isOk());
    KdbRef<ControlInfo> info;
    // Row 1 is looked up and not inserted, so the base SetUp must already have created it.
    ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    ASSERT_TRUE(info->set_currentVp(vp).isOk());
    ASSERT_TRUE(info.update().isOk());
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    // Four edges of three nodes each, given as corner, mid-side node, corner: 1-5-2 is the first,
    // and 4-8-1 closes the loop.
    const int quad8Edges[] = {1, 5, 2, 2, 6, 3, 3, 7, 4, 4, 8, 1};
    ASSERT_EQ(DbFCreateElemTopology(8, "QUAD8", 2, 2, 8, 4, 1, 0, 0, 4, 0, 0, 0, 0, 0, 4, 8, quad8Edges, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    // Regions of these options take QUAD4 elements only.
    const int geo = 1, cond = 37, lam = 1, form = 1, dof = 6, top = 4, dir = 1, lin = 1, cfg = 0;
    // Each option list holds one value, and the topology list holds 4 alone. This is what later
    // keeps elements of topology 8 out of a collected region.
    ASSERT_EQ(DbCreateSelectedEtypeLists(32, 1, 20, &geo, 1, &cond, 1, &lam, 1, &form, 1, &dof, 1, &top, 1, &dir, 1,
                                         &lin, 1, &cfg, 1),
              0);
    // The options 20, 1, 37, 1, 1, 6 repeat those of the list above. Both regions have to match it
    // for the QUAD4 restriction to apply to them.
    ASSERT_EQ(DbCreatePhysPropRegion(1, "r1", 20, 1, 37, 1, 1, 6), 0);
    ASSERT_EQ(DbCreatePhysPropRegion(2, "r2", 20, 1, 37, 1, 1, 6), 0);
  }
  // The association cache is stopped here as well as in the test that starts it, because a failed
  // ASSERT leaves that test before its own stop call.
  void TearDown() override {
    DbStopElementAssociationCache();
    DbClearSelectedEtypeCache();
    FaDbTest::TearDown();
  }
  // Elements on nodes 1, 2, 5, 4 (and mid-side nodes for QUAD8), optionally
  // associated with a surface.
  static void makeElems(std::vector<int> ids, int topology = 4, int surface = 0) {
    const int n = static_cast<int>(ids.size());
    // The surface id doubles as a switch: with 0, the geometry kind is 0 too and the elements
    // belong to no geometry.
    std::vector<int> tops(n, topology), gtypes(n, surface ? FA_KIND_SURFACE : 0), gids(n, surface);
    std::vector<int> nodes;
    // Eight node slots per element, matching the stride of 8 passed below, so two ids give 16
    // entries. The last four slots are 0 for both topologies. All elements may share the same
    // nodes, since membership does not depend on their shape.
    for (int i = 0; i < n; ++i) nodes.insert(nodes.end(), {1, 2, 5, 4, 0, 0, 0, 0});
    int conflict = 0;
    // A failed ASSERT in a helper leaves the helper and not the calling test, which then runs on
    // without its elements.
    ASSERT_EQ(DbFCreateElems(n, 8, tops.data(), gtypes.data(), gids.data(), nodes.data(), -1, ids.data(), &conflict),
              0);
  }
  static void makeSurface(int id) {
    RecordKey key;
    void* address = nullptr;
    // The record has to exist before its id is entered, because the id is stored together with the
    // key that this allocation returns.
    ASSERT_EQ(dbAllocRecord(DB_REL_SURFACE, &key, &address, DB_SURFACE_RECORD_BYTES), 0);
    // The id goes into the first bytes of the record, and nothing else in it is filled in.
    std::memcpy(address, &id, sizeof id);
    ASSERT_EQ(mDbAddSurfaceId(id, key), 0);
  }
  // Folds status and result into one number: the region id on success, the negated status on
  // failure. An element without a region thus gives -FA_STS_REGION_MISSING, which cannot be taken
  // for a region id.
  static int regionOf(int elementId) {
    int region = -1;
    const int st = DbGetRegionIdForEntityF(elementId, &region);
    return st == 0 ? region : -st;
  }
  // Works in two steps that must stay in this order: DbInitElemsInRegion loads the region's list
  // and tells its length, then DbFGetElemIdsForList copies that loaded list. If loading fails, the
  // result is empty and only the status tells this apart from a region without elements.
  static std::vector<int> collect(int regionId, int* status = nullptr) {
    int count = -1;
    const int st = DbInitElemsInRegion(regionId, &count);
    if (status) *status = st;
    if (st != 0) return {};
    // One slot more than needed, so that data() points to real storage even when the count is 0.
    // The resize below drops it again.
    std::vector<int> ids(static_cast<size_t>(count) + 1, -1);
    // A capacity of 0 sets no limit and comes back as the number of ids, which must agree with the
    // count from the first step.
    int capacity = 0;
    EXPECT_EQ(DbFGetElemIdsForList(&capacity, regionId, ids.data()), 0);
    EXPECT_EQ(capacity, count);
    ids.resize(static_cast<size_t>(count));
    return ids;
  }
};

TEST_F(PpMemberTest, ElementsAreAssignedCountedAndFound) {
  makeElems({1, 2, 3, 4});
  // Element 2 goes in before element 1 on purpose: the entity list read back below must be {2, 1},
  // the order of assignment and not of ids.
  EXPECT_EQ(DbAssociateElementToRegion(2, 1), 0);
  EXPECT_EQ(DbAssociateElementToRegion(1, 1), 0);
  EXPECT_EQ(DbAssociateElementToRegion(3, 2), 0);
  int count = -1;
  ASSERT_EQ(DbCountPhysPropRegionEntities(1, &count), 0);
  EXPECT_EQ(count, 2);
  // Room for exactly the two entries counted above; the same 2 is passed as the capacity.
  int types[2], ids[2], subIds[2];
  ASSERT_EQ(DbGetPhysPropRegionEntities(1, 2, types, ids, subIds), 0);
  EXPECT_EQ(std::vector<int>({types[0], ids[0], ids[1]}), std::vector<int>({FA_KIND_ELEMENT, 2, 1}));
  ASSERT_EQ(DbCountElementsInRegionExp(2, &count), 0);
  EXPECT_EQ(count, 1);
  // Element entries do not count as geometry, so region 1 has two entities but no geometry.
  ASSERT_EQ(DbCountGeoInRegion(1, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(regionOf(1), 1);
  EXPECT_EQ(regionOf(3), 2);
  EXPECT_EQ(regionOf(4), -FA_STS_REGION_MISSING);

  // Bad input changes nothing.
  struct Case {
    int element, region, status;
  };
  // An unknown element, region id 0 and an unknown region. The last two use the free element 4, so
  // a partial assignment would show up in the checks that follow.
  for (const Case& c :
       {Case{99, 1, FA_STS_ELEMENT_MISSING}, Case{4, 0, FA_STS_REGION_MISSING}, Case{4, 77, FA_STS_REGION_MISSING}})
    EXPECT_EQ(DbAssociateElementToRegion(c.element, c.region), c.status) << c.element << " " << c.region;
  EXPECT_EQ(regionOf(4), -FA_STS_REGION_MISSING);
  ASSERT_EQ(DbCountPhysPropRegionEntities(1, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DbCountPhysPropRegionEntities(77, &count), FA_STS_REGION_MISSING);
  // The count still held 2 from the call before, so 0 proves that the output is reset when the
  // region is missing.
  EXPECT_EQ(count, 0);
  // This call takes ids before types, the reverse of DbGetPhysPropRegionEntities, and reports a
  // missing region with a status of its own.
  EXPECT_EQ(DbGetGeoInRegion(1, 77, ids, types, subIds), FA_STS_REGION_MISSING_DELETE);
}

TEST_F(PpMemberTest, RegionOrZeroForEntitiesOutsideEveryRegion) {
  makeElems({1, 2});
  ASSERT_EQ(DbAssociateElementToRegion(1, 2), 0);
  int region = -1;
  // The output starts at -1 before both calls, so the 0 for element 2 is known to be written.
  // Having no region is a success here, while the lookup behind regionOf reports it as an error.
  EXPECT_EQ(DbGetRegionIdOrZero(FA_KIND_ELEMENT, 1, &region), 0);
  EXPECT_EQ(region, 2);
  region = -1;
  EXPECT_EQ(DbGetRegionIdOrZero(FA_KIND_ELEMENT, 2, &region), 0);
  EXPECT_EQ(region, 0);
}

TEST_F(PpMemberTest, AssignmentsFollowRenameModifyAndDelete) {
  makeElems({1, 2});
  ASSERT_EQ(DbAssociateElementToRegion(1, 1), 0);
  ASSERT_EQ(DbAssociateElementToRegion(2, 2), 0);
  ASSERT_EQ(DbModifyPhysPropRegionName("r1", "renamed"), 0);
  // All six options differ from those of SetUp, and the name has changed as well. The element must
  // still be found, so its assignment may depend on neither name nor options.
  ASSERT_EQ(DbModifyPhysPropRegionById(1, "renamed", 51, 2, 35, 17, 3, 15, 0), 0);
  EXPECT_EQ(regionOf(1), 1);
  int id = 0;
  ASSERT_EQ(DbGetRegionIdFromName("renamed", &id), 0);
  EXPECT_EQ(id, 1);
  // Deleting region 1 frees its element but must leave region 2 and element 2 alone, which the
  // remaining count of 1 confirms.
  ASSERT_EQ(DbDeletePhysPropRegion(1), 0);
  EXPECT_EQ(regionOf(1), -FA_STS_REGION_MISSING);
  EXPECT_EQ(regionOf(2), 2);
  int count = -1;
  ASSERT_EQ(DbFCountRegionIds(&count), 0);
  EXPECT_EQ(count, 1);
}

TEST_F(PpMemberTest, CachedAssociationsFollowTheRegion) {
  std::vector<int> ids;
  for (int i = 1; i <= 40; ++i) ids.push_back(i);
  makeElems(ids);
  DbStartElementAssociationCache();
  EXPECT_EQ(DbIsElementAssociationCacheOn(), 1);
  for (int i = 1; i <= 30; ++i) ASSERT_EQ(DbAssociateElementToRegion(i, 1), 0);
  // One assignment to region 2 interrupts the run for region 1. Coming back with element 32 must
  // continue region 1's existing list, giving 30 + 1 = 31 entities in a single bundle item.
  ASSERT_EQ(DbAssociateElementToRegion(31, 2), 0);
  ASSERT_EQ(DbAssociateElementToRegion(32, 1), 0);
  int count = -1;
  ASSERT_EQ(DbCountPhysPropRegionEntities(1, &count), 0);
  EXPECT_EQ(count, 31);
  EXPECT_EQ(regionOf(30), 1);
  EXPECT_EQ(regionOf(31), 2);
  EXPECT_EQ(regionOf(32), 1);
  KdbRef<PhysPropRegion> region;
  ASSERT_EQ(DbGetPhysPropRegionRef(1, region, nullptr), 0);
  int items = 0;
  ASSERT_EQ(DbGetAppRegionBundleItemCount(region->appRegionBundle(), &items), 0);
  EXPECT_EQ(items, 1);  // all in the region's first list

  // Deleting the cached region drops the cache: nothing goes into a dead list.
  ASSERT_EQ(DbDeletePhysPropRegion(1), 0);
  // The cache stays switched on after the deletion; what it held for region 1 is gone. Element 33
  // is therefore refused like any element sent to a missing region.
  EXPECT_EQ(DbIsElementAssociationCacheOn(), 1);
  EXPECT_EQ(DbAssociateElementToRegion(33, 1), FA_STS_REGION_MISSING);
  EXPECT_EQ(regionOf(33), -FA_STS_REGION_MISSING);
  DbStopElementAssociationCache();
  EXPECT_EQ(DbIsElementAssociationCacheOn(), 0);
}

TEST_F(PpMemberTest, ElementsOfGeometryAndExplicitElementsAreCollected) {
  makeElems({10, 11}, 4, kSurface);
  makeElems({12}, 8, kSurface);  // a topology the options do not take
  makeElems({20, 21});
  KdbRef<PhysPropRegion> r1;
  ASSERT_EQ(DbGetPhysPropRegionRef(1, r1, nullptr), 0);
  // Brings in the elements lying on the surface without naming them one by one.
  ASSERT_EQ(DbAddEntityToPhysPropRegion(FA_KIND_SURFACE, kSurface, 0, r1), 0);
  ASSERT_EQ(DbAddEntityToPhysPropRegion(FA_KIND_SURFACE, 0, 0, r1), 0);  // id 0 adds nothing
  ASSERT_EQ(DbAssociateElementToRegion(21, 1), 0);
  ASSERT_EQ(DbAssociateElementToRegion(20, 1), 0);
  ASSERT_EQ(DbAssociateElementToRegion(11, 2), 0);  // explicitly elsewhere
  // The surface offers 10, 11 and 12. Element 12 falls out for its topology and 11 because it is
  // assigned to region 2 explicitly; 20 and 21 come from their own entries. The result is in
  // rising order although 21 was assigned before 20.
  EXPECT_EQ(collect(1), std::vector<int>({10, 20, 21}));
  EXPECT_EQ(collect(2), std::vector<int>({11}));

  int count = -1;
  ASSERT_EQ(DbInitElemsInRegion(1, &count), 0);
  // Two slots for a list of three: the call must refuse and leave both at -1 instead of filling
  // what fits.
  std::vector<int> few(2, -1);
  int capacity = 2;
  EXPECT_EQ(DbFGetElemIdsForList(&capacity, 1, few.data()), FA_STS_TOO_MANY_ITEMS);
  EXPECT_EQ(few, std::vector<int>({-1, -1}));
  // The element-query entry: a loaded list of another region is replaced,
  // a count of 0 is set to the number of elements, and the list is dropped.
  ASSERT_EQ(DbInitElemsInRegion(2, &count), 0);
  // Four slots for three ids, so the last -1 shows that nothing is written past the end.
  std::vector<int> all(4, -1);
  capacity = 0;
  EXPECT_EQ(DbFGetElemIdsInPropRegion(&capacity, 1, all.data()), 0);
  EXPECT_EQ(capacity, 3);
  EXPECT_EQ(all, std::vector<int>({10, 20, 21, -1}));
  // The limit is the capacity passed in, not the real size of the buffer, so 1 is refused although
  // four slots exist.
  capacity = 1;
  EXPECT_EQ(DbFGetElemIdsInPropRegion(&capacity, 1, all.data()), FA_STS_TOO_MANY_ITEMS);
  ASSERT_EQ(DbCountGeoInRegion(1, &count), 0);
  // The surface is the one geometry entry: the explicit elements are not counted, and adding id 0
  // left no entry behind.
  EXPECT_EQ(count, 1);
  int ids[1], types[1], subIds[1];
  ASSERT_EQ(DbGetGeoInRegion(1, 1, ids, types, subIds), 0);
  EXPECT_EQ(std::vector<int>({ids[0], types[0]}), std::vector<int>({kSurface, FA_KIND_SURFACE}));
}

TEST_F(PpMemberTest, CollectionEdgeCases) {
  int status = 0;
  KdbRef<PhysPropRegion> r1, r2;
  ASSERT_EQ(DbGetPhysPropRegionRef(1, r1, nullptr), 0);
  ASSERT_EQ(DbGetPhysPropRegionRef(2, r2, nullptr), 0);
  // Only nodes: nothing to collect.
  ASSERT_EQ(DbAddEntityToPhysPropRegion(FA_KIND_NODE, 3, 0, r1), 0);
  collect(1, &status);
  // A region holding only nodes gives the same status as region 77, which does not exist. An empty
  // result with status 0 is kept for regions that hold geometry or elements.
  EXPECT_EQ(status, FA_STS_REGION_MISSING);
  // Geometry without elements of an allowed topology: none, status 0.
  makeElems({5}, 8, kSurface);
  // Element 5 lies on this surface but has topology 8, which the option list does not contain, so
  // nothing is left to collect.
  ASSERT_EQ(DbAddEntityToPhysPropRegion(FA_KIND_SURFACE, kSurface, 0, r2), 0);
  EXPECT_EQ(collect(2, &status), std::vector<int>());
  EXPECT_EQ(status, 0);
  collect(77, &status);
  EXPECT_EQ(status, FA_STS_REGION_MISSING);
}

TEST_F(PpMemberTest, GeometryBelongsToOneRegionAtATime) {
  // DbAssociateGeoToRegion looks the surface up, so it needs a record; id 8 below has none and is
  // refused.
  makeSurface(kSurface);
  ASSERT_EQ(DbAssociateGeoToRegion(kSurface, FA_KIND_SURFACE, 0, 1), 0);
  int region = 0;
  ASSERT_EQ(DbGetRegionIdForEntity(FA_KIND_SURFACE, kSurface, 0, &region), 0);
  EXPECT_EQ(region, 1);
  // Associating the surface again moves it. No removal from region 1 is needed first, and region 1
  // must hold no geometry afterwards.
  ASSERT_EQ(DbAssociateGeoToRegion(kSurface, FA_KIND_SURFACE, 0, 2), 0);
  ASSERT_EQ(DbGetRegionIdForEntity(FA_KIND_SURFACE, kSurface, 0, &region), 0);
  EXPECT_EQ(region, 2);
  int count = -1;
  ASSERT_EQ(DbCountGeoInRegion(1, &count), 0);
  EXPECT_EQ(count, 0);

  EXPECT_EQ(DbAssociateGeoToRegion(kSurface, 5, 0, 1), FA_STS_UNKNOWN_KIND);
  EXPECT_EQ(DbAssociateGeoToRegion(8, FA_KIND_SURFACE, 0, 1), DB_STS_SURFACE_NOT_FOUND);
  // The missing region has to be noticed before the surface leaves its present one, otherwise the
  // failed call would leave it without any region. The lookup below still finds 2.
  EXPECT_EQ(DbAssociateGeoToRegion(kSurface, FA_KIND_SURFACE, 0, 77), FA_STS_REGION_MISSING);
  ASSERT_EQ(DbGetRegionIdForEntity(FA_KIND_SURFACE, kSurface, 0, &region), 0);
  EXPECT_EQ(region, 2);

  // Removal: not held by the region, held, and a missing item.
  EXPECT_EQ(DbRemoveGeoFromRegion(kSurface, FA_KIND_SURFACE, 0, 1), FA_STS_NOT_IN_REGION);
  // Region 1 is empty by now. This entry point calls that a missing item, where the geometry call
  // above says the surface is not in the region.
  EXPECT_EQ(DbRemoveEntityFromPhysPropRegion(1, FA_KIND_SURFACE, kSurface, 0), FA_STS_ITEM_MISSING);
  EXPECT_EQ(DbRemoveGeoFromRegion(9, FA_KIND_SURFACE, 0, 2), FA_STS_NOT_IN_REGION);
  // Region 2 still has an entry, and here an absent surface 9 gives 0, unlike in the empty region
  // 1. The held surface must survive this call, since the next line removes it.
  EXPECT_EQ(DbRemoveEntityFromPhysPropRegion(2, FA_KIND_SURFACE, 9, 0), 0);
  EXPECT_EQ(DbRemoveGeoFromRegion(kSurface, FA_KIND_SURFACE, 0, 2), 0);
  EXPECT_EQ(DbGetRegionIdForEntity(FA_KIND_SURFACE, kSurface, 0, &region), FA_STS_REGION_MISSING);
  // The output held 2, so 0 shows that a failed lookup clears it.
  EXPECT_EQ(region, 0);
}

TEST_F(PpMemberTest, ElementRemoval) {
  makeElems({1, 2});
  ASSERT_EQ(DbAssociateElementToRegion(1, 1), 0);
  ASSERT_EQ(DbAssociateElementToRegion(2, 1), 0);
  // Naming the wrong region is an error and leaves the element in region 1, from which the next
  // call can still remove it.
  EXPECT_EQ(DbRemoveElementFromRegion(1, 2), FA_STS_ITEM_MISSING);
  EXPECT_EQ(DbRemoveElementFromPhysPropRegion(1, 1), 0);
  EXPECT_EQ(regionOf(1), -FA_STS_REGION_MISSING);
  EXPECT_EQ(regionOf(2), 1);
}

TEST_F(PpMemberTest, NamedRegionsOfAPropertyRegion) {
  const int types[] = {FA_KIND_SURFACE}, ids[] = {kSurface}, subIds[] = {0};
  ASSERT_EQ(DbCreateNamedAppRegion("skin", 2, 2, 1, 0, types, ids, subIds), 0);
  // The names are passed as char**, so they need writable arrays and not string literals.
  char skin[] = "skin", nope[] = "nope";
  char* good[] = {skin};
  char* bad[] = {nope};
  ASSERT_EQ(DbSetPhysPropRegionNamedRegions(1, 1, good), 0);
  int region = 0;
  ASSERT_EQ(DbGetPhysPropRegionOfNamedRegion("skin", &region), 0);
  EXPECT_EQ(region, 1);
  // The surface was never assigned to region 1 directly. The search has to go through the named
  // region to find it.
  ASSERT_EQ(DbGetRegionIdForEntity(FA_KIND_SURFACE, kSurface, 0, &region), 0);
  EXPECT_EQ(region, 1);
  // An unknown name is refused before the region loses its named region.
  EXPECT_NE(DbSetPhysPropRegionNamedRegions(1, 1, bad), 0);
  // Two slots for one named region: the unused second name must come back as an empty string.
  char buffer[2][32];
  char* names[] = {buffer[0], buffer[1]};
  ASSERT_EQ(DbGetPhysPropRegionNamedRegionNames(1, 2, names), 0);
  EXPECT_STREQ(names[0], "skin");
  EXPECT_STREQ(names[1], "");
  int allFem = -1;
  ASSERT_EQ(DbIsPhysPropRegionAllFem(1, &allFem), 0);
  EXPECT_EQ(allFem, 0);
  ASSERT_EQ(DbRemoveNamedRegionFromPhysPropRegion(1, "skin"), 0);
  EXPECT_EQ(DbGetPhysPropRegionOfNamedRegion("skin", &region), FA_STS_REGION_MISSING);
}

// The regions of many elements at once are those that each element's own search finds: through
// the region's lists and its named regions, 0 for elements without an item and unknown ids, in
// the order asked (repeats included).
TEST_F(PpMemberTest, RegionsOfManyElementsMatchEachElementsSearch) {
  makeElems({1, 2, 3, 4, 5, 6, 7});
  const int types[] = {FA_KIND_ELEMENT}, named[] = {6}, subIds[] = {0};
  // Element 6 gets no assignment of its own and is reachable through this named region alone,
  // which covers the second way of finding an element.
  ASSERT_EQ(DbCreateNamedAppRegion("six", 2, 2, 1, 1, types, named, subIds), 0);
  char six[] = "six";
  char* names[] = {six};
  ASSERT_EQ(DbSetPhysPropRegionNamedRegions(2, 1, names), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(3, "r3", 20, 1, 37, 1, 1, 6), 0);
  ASSERT_EQ(DbAssociateElementToRegion(2, 1), 0);
  ASSERT_EQ(DbAssociateElementToRegion(1, 1), 0);
  ASSERT_EQ(DbAssociateElementToRegion(3, 3), 0);
  ASSERT_EQ(DbAssociateElementToRegion(5, 3), 0);
  ASSERT_EQ(DbAssociateElementToRegion(7, 1), 0);
  // Element 7 is assigned and taken out again, so it must look like element 4, which never had a
  // region.
  ASSERT_EQ(DbRemoveElementFromRegion(7, 1), 0);
  const std::vector<int> ids = {1, 2, 3, 4, 5, 6, 7, 99, 3, 0};
  // 1 and 2 are in region 1, 3 and 5 in region 3, and 6 is in region 2 through the named region.
  // Elements 4 and 7 have none, 99 and 0 are unknown, and the repeated 3 is answered a second
  // time.
  const std::vector<int> expected = {1, 1, 3, 0, 3, 2, 0, 0, 3, 0};
  std::vector<int> one;
  // The single search gives a negated status where the bulk call gives 0, so max turns one into
  // the other before they are compared.
  for (int id : ids) one.push_back(std::max(regionOf(id), 0));
  std::vector<int> many(ids.size(), -1);
  ASSERT_EQ(DbGetRegionIdsForElements(static_cast<int>(ids.size()), ids.data(), many.data()), 0);
  EXPECT_EQ(many, one);
  EXPECT_EQ(many, expected);
  // Ids asked in rising order, as a store's walk gives them, unknown ones among them.
  const std::vector<int> rising = {0, 1, 3, 4, 6, 7, 99};
  std::vector<int> risingOne, risingMany(rising.size(), -1);
  for (int id : rising) risingOne.push_back(std::max(regionOf(id), 0));
  ASSERT_EQ(DbGetRegionIdsForElements(static_cast<int>(rising.size()), rising.data(), risingMany.data()), 0);
  EXPECT_EQ(risingMany, risingOne);
  EXPECT_EQ(risingMany, std::vector<int>({0, 1, 3, 0, 2, 0, 0}));
  // Moved elements are found in their new region.
  ASSERT_EQ(DbMovePhysPropRegionEntities(1, 3), 0);
  ASSERT_EQ(DbGetRegionIdsForElements(3, ids.data(), many.data()), 0);
  // Three ids were asked for, so only the first three results are new. Elements 1 and 2 came over
  // from region 1, and 3 was in region 3 already.
  EXPECT_EQ(std::vector<int>(many.begin(), many.begin() + 3), std::vector<int>({3, 3, 3}));
}

TEST_F(PpMemberTest, MovingEntitiesBetweenRegions) {
  makeElems({1, 2});
  ASSERT_EQ(DbAssociateElementToRegion(1, 1), 0);
  ASSERT_EQ(DbAssociateElementToRegion(2, 1), 0);
  // Onto itself: nothing is lost.
  ASSERT_EQ(DbMovePhysPropRegionEntities(1, 1), 0);
  // A move that fills the target and then empties the source would lose everything when both are
  // the same region.
  EXPECT_EQ(regionOf(2), 1);
  ASSERT_EQ(DbMovePhysPropRegionEntities(1, 2), 0);
  EXPECT_EQ(regionOf(1), 2);
  EXPECT_EQ(regionOf(2), 2);
  int count = -1;
  // The source region is emptied but not deleted: counting its entities still succeeds.
  ASSERT_EQ(DbCountPhysPropRegionEntities(1, &count), 0);
  EXPECT_EQ(count, 0);

  const int types[] = {FA_KIND_ELEMENT}, ids[] = {1}, subIds[] = {0};
  // Region 1 was just shown to be empty, so the count of 1 comes from this call alone.
  ASSERT_EQ(DbSetPhysPropRegionEntities(1, 1, 1, types, ids, subIds), 0);
  ASSERT_EQ(DbCountPhysPropRegionEntities(1, &count), 0);
  EXPECT_EQ(count, 1);
}

TEST_F(PpMemberTest, FlatteningKeepsTheNamedRegionEntitiesAndCanDropFem) {
  makeElems({1});
  const int types[] = {FA_KIND_SURFACE, FA_KIND_ELEMENT}, ids[] = {kSurface, 1}, subIds[] = {0, 0};
  ASSERT_EQ(DbCreateNamedAppRegion("skin", 2, 2, 2, 0, types, ids, subIds), 0);
  char skin[] = "skin";
  char* good[] = {skin};
  ASSERT_EQ(DbSetPhysPropRegionNamedRegions(1, 1, good), 0);
  // A region without entities and a missing region.
  EXPECT_EQ(DbFlattenPhysPropRegionBundle(2), 0);
  EXPECT_EQ(DbFlattenPhysPropRegionBundleAndRemoveFem(2), 0);
  // The status is not pinned to a value; what matters is that both calls report a missing region
  // alike.
  const int missing = DbFlattenPhysPropRegionBundle(99);
  EXPECT_NE(missing, 0);
  EXPECT_EQ(DbFlattenPhysPropRegionBundleAndRemoveFem(99), missing);

  ASSERT_EQ(DbFlattenPhysPropRegionBundleAndRemoveFem(1), 0);
  char buffer[32];
  char* names[] = {buffer};
  ASSERT_EQ(DbGetPhysPropRegionNamedRegionNames(1, 1, names), 0);
  EXPECT_STREQ(names[0], "") << "the named region was replaced by its entities";
  int region = 0;
  ASSERT_EQ(DbGetRegionIdForEntity(FA_KIND_SURFACE, kSurface, 0, &region), 0);
  EXPECT_EQ(region, 1);
  EXPECT_EQ(regionOf(1), -13000119) << "the element entry was dropped";
  int count = -1;
  ASSERT_EQ(DbCountPhysPropRegionEntities(1, &count), 0);
  // The named region brought two entries, the surface and element 1. Only the surface is left as a
  // direct entry of region 1.
  EXPECT_EQ(count, 1);
}

}  // namespace

namespace {

// Never reset, so tests compare its value before and after a call.
int elemPropCacheMarks = 0;
void countElemPropCacheMark() { ++elemPropCacheMarks; }

// An LBC whose application region is property region 1.
int lbcOnRegion1(const char* name) {
  KdbRef<LbcType> type;
  // Type 7 and its application region are inserted on the first use only, so the helper can be
  // called again on the same database.
  if (!LbcType::lookup(type, 7).isOk()) {
    EXPECT_TRUE(LbcType::insert(type, 7).isOk());
    type->set_name("Force");
    KdbRef<ApplicationRegion> region;
    EXPECT_TRUE(ApplicationRegion::insert(region, type, 1).isOk());
  }
  const int dims[3] = {0, 0, 0};
  int id = -1;
  EXPECT_EQ(DbCreateLbcNew(name, 1, 7, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &id), 0);
  EXPECT_EQ(DbSetLbcAppRegionPropRegion(id, 1, 1), 0);
  // Set to evaluated here so that a later reset to 0 can be observed.
  EXPECT_EQ(DbLbcSetEvaluated(id, 1), 0);
  return id;
}

TEST_F(PpMemberTest, ElementListAssignedInOneCall) {
  DbElemPropHooks hooks{countElemPropCacheMark};
  DbSetElemPropHooks(hooks);
  makeElems({1, 2, 3, 4});
  const int lbc = lbcOnRegion1("on r1");

  // The cases run in order on the same region, so the members add up. In the second, 2 and 1 stay
  // assigned, 99 stops the call and 3 is never reached, yet the cache is marked. The missing
  // region 77 changes nothing and marks nothing. An empty list still marks once.
  struct Case {
    std::vector<int> ids;
    int region, status;
    std::vector<int> members;  // of region 1 afterwards
    int marks;                 // cache marks of the call
  } cases[] = {
      {{}, 1, 0, {}, 1},
      {{2, 1, 99, 3}, 1, FA_STS_ELEMENT_MISSING, {2, 1}, 1},
      {{3}, 77, FA_STS_REGION_MISSING, {2, 1}, 0},
      {{4, 3}, 1, 0, {2, 1, 4, 3}, 1},
  };
  for (const Case& c : cases) {
    // Each case starts from an evaluated LBC, otherwise a 0 left by the case before would pass for
    // a new mark.
    ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
    const int before = elemPropCacheMarks;
    EXPECT_EQ(DbAssociateElementsToRegion(c.region, c.ids.data(), static_cast<int>(c.ids.size())), c.status);
    EXPECT_EQ(elemPropCacheMarks - before, c.marks);
    int flag = -1;
    ASSERT_EQ(DbLbcGetEvaluated(lbc, &flag), 0);
    EXPECT_EQ(flag, c.marks ? 0 : 1) << "the LBC on the region is marked with the cache";
    int count = -1;
    ASSERT_EQ(DbCountPhysPropRegionEntities(1, &count), 0);
    std::vector<int> types(count), ids(count), subs(count);
    // After the first case the region is empty, and there is nothing to read.
    if (count > 0) {
      ASSERT_EQ(DbGetPhysPropRegionEntities(1, count, types.data(), ids.data(), subs.data()), 0);
    }
    EXPECT_EQ(ids, c.members);
  }
}

}  // namespace
