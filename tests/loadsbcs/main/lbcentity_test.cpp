/*
 * Checks how the application regions of an LBC, and regions stored by name, are read back from the
 * database. The tests store items as parallel type, id and sub-id arrays, build a RegnAppRegion or
 * LbcWithRegions from them, and compare the derived target type, geometric type and all-FEM flag
 * with the items. Entities are then fetched with a selection code: 103 yields the finite element
 * items, 102 the geometric ones. The classes report errors by throwing AppException, while the
 * LbcGetAppRegion functions return the status. The fixture must register the LBC region source
 * before a region is built from an LBC id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/region/namedregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "loadsbcs/main/LbcEntity.h"
#include "loadsbcs/main/LbcGetAppRegion.h"
#include "loadsbcs/util/lbcAreNodesInAppRgn.h"
#include "regions/eval/RegnAppRegion.h"
#include "regions/eval/RegnLbcRegions.h"
#include "regions/util/LbcException.h"
#include "sm/interface/smvalue.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

// Runs f and returns the status of the AppException it throws, or 0 if it returns normally.
// Exceptions of other types pass through and fail the test.
template <class F>
int lbcEntityThrown(F&& f) {
  try {
    f();
  } catch (const AppException& e) {
    return e.getStatus();
  }
  return 0;
}

// Database fixture in which the force type has a target mapping, so that regions holding geometry
// can be given a target type.
class LbcEntityDb : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    LbcRegisterRegionSource();
    // Force: nodal target; geometry of any dimension maps to nodes.
    ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "GEO_NODAL", "FEM_NODAL"), 0);
  }
  void TearDown() override {
    // Takes the region source away before the base class closes down, so that it does not stay
    // installed for tests that run later in the same process.
    RegnSetLbcRegionsFactory(nullptr);
    LbcDbTest::TearDown();
  }
  // Stores the items in region 1 of a new LBC, in the given order and with sub-ids of 0. The count
  // comes from types, so ids must be at least as long. The check is an EXPECT because the ASSERT
  // macros cannot be used in a function that returns a value.
  static int lbcWith(const char* name, std::vector<int> types, std::vector<int> ids) {
    const int lbc = makeLbc(name);
    std::vector<int> subIds(types.size(), 0);
    EXPECT_EQ(
        DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(types.size()), types.data(), ids.data(), subIds.data()),
        0);
    return lbc;
  }
};

TEST_F(LbcEntityDb, LoadsRegionsAndTypePairs) {
  const int lbc = makeLbc("force");
  const LbcWithRegions w(lbc);
  EXPECT_STREQ(w.name(), "force");
  EXPECT_EQ(w.lbcTypeId(), lbctest::kTypeForce);
  // An LBC to which no item was added already has one region, with id 1.
  ASSERT_EQ(w.appRegionCount(), 1);
  EXPECT_EQ(w.appRegionId(0), 1);
  // All four geometric types lead to nodes, through the mapping row made in SetUp.
  for (int geo : {1, 2, 3, 4}) EXPECT_EQ(w.femTypeForGeoType(1, geo), 123) << geo;
  apptest::FormCapture forms;
  // A geometric type without a mapping and a region id the LBC does not have are separate errors
  // with their own status.
  EXPECT_EQ(lbcEntityThrown([&] { w.femTypeForGeoType(1, 146); }), 26006011);
  EXPECT_EQ(lbcEntityThrown([&] { w.appRegionIndex(2); }), 26002146);
  // LBC id 0 is accepted and gives an object without regions; only asking for a region throws.
  const LbcWithRegions empty(0);
  EXPECT_EQ(empty.appRegionCount(), 0);
  EXPECT_EQ(lbcEntityThrown([&] { empty.appRegionIndex(1); }), 26002146);
}

TEST_F(LbcEntityDb, RegionOfNodesIsAllFemAndKeepsItsItems) {
  const int lbc = lbcWith("nodes", {123, 123, 123}, {9, 3, 5});
  const RegnAppRegion region(lbc, 1);
  EXPECT_EQ(region.getTargetType(), 123);
  EXPECT_EQ(region.getGeoType(), 0);
  EXPECT_EQ(region.isAllFem(), 1);
  ASSERT_EQ(region.getCount(), 3);
  // n carries the capacity of the arrays in and the number of entities out.
  int n = 3, types[3], ids[3], subIds[3];
  region.getEntities(&n, types, ids, subIds, 103, nullptr);
  ASSERT_EQ(n, 3);
  // The items come back in the order they were stored, 9, 3, 5, and are not sorted.
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{9, 3, 5}));
  apptest::FormCapture forms;
  // Room for two of three items: the call throws and sets n to 0, so a caller that catches the
  // exception does not read a partial list.
  n = 2;
  EXPECT_EQ(lbcEntityThrown([&] { region.getEntities(&n, types, ids, subIds, 101, nullptr); }), 67001014);
  EXPECT_EQ(n, 0);
}

TEST_F(LbcEntityDb, FemItemsBeforeGeometryTakeTheMappedTarget) {
  const int lbc = lbcWith("mixed", {123, 3, 123}, {4, 7, 6});
  const RegnAppRegion region(lbc, 1);
  // The first item is a node, yet the target comes from the mapping of surface type 3, the
  // geometric type found in the second item.
  EXPECT_EQ(region.getTargetType(), 123);
  EXPECT_EQ(region.getGeoType(), 3);
  // A mixed region is neither all FEM nor all geometry, so one flag cannot be derived by negating
  // the other.
  EXPECT_EQ(region.isAllFem(), 0);
  EXPECT_EQ(region.isAllGeo(), 0);
  int n = 3, types[3], ids[3], subIds[3];
  region.getEntities(&n, types, ids, subIds, 103, nullptr);
  EXPECT_EQ(std::vector<int>(ids, ids + n), (std::vector<int>{4, 6}));
  // The previous call left n at 2; it is an input again and has to be set to the capacity before
  // each call.
  n = 3;
  region.getEntities(&n, types, ids, subIds, 102, nullptr);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(types[0], 3);
  EXPECT_EQ(ids[0], 7);
  // Entity lists of the region through the region.
  alignas(RegnEntityList) unsigned char storage[sizeof(RegnEntityList)];
  // The list is constructed in the caller's storage, which must be large enough and aligned for
  // it. It is therefore ended by an explicit destructor call and must not be deleted.
  RegnEntityList* list = region.makeEntityList(storage, 103, nullptr, 0);
  EXPECT_EQ(list->getCount(), 2);
  list->~RegnEntityList();
  const RegnPairedEntityList pairs(region, 123);
  ASSERT_EQ(pairs.getCount(), 2);
  // Pairs lie flat, two ints for each entity with the id first, so the second id is at index 2.
  EXPECT_EQ(pairs.getPairs()[0], 4);
  EXPECT_EQ(pairs.getPairs()[2], 6);
}

TEST_F(LbcEntityDb, AStaleAllFemFlagIsRepairedInTheDatabase) {
  // The region held surface 7 beside node 4; the surface left it, and its
  // stored all-FEM flag stayed 0.
  const int lbc = lbcWith("stale", {123, 3}, {4, 7});
  ASSERT_EQ(DbRemoveEntityFromLbcAppRegions(lbc, 3, 7), 0);
  int allFem = -1;
  ASSERT_EQ(DbIsLbcNamedAppRegionAllFem(lbc, 1, &allFem), 0);
  // Confirms the stale state first; without it the check for 1 further down would prove nothing.
  ASSERT_EQ(allFem, 0);
  // Reading the region finds node 4 alone. The flag is corrected in the object and also written to
  // the database, where the second query sees 1, although the object itself is const.
  const RegnAppRegion region(lbc, 1);
  EXPECT_EQ(region.isAllFem(), 1);
  EXPECT_EQ(region.getGeoType(), 0);
  EXPECT_EQ(region.getTargetType(), 123);
  EXPECT_EQ(region.getCount(), 1);
  ASSERT_EQ(DbIsLbcNamedAppRegionAllFem(lbc, 1, &allFem), 0);
  EXPECT_EQ(allFem, 1);
  // A region that still holds geometry keeps its flag.
  const int mixed = lbcWith("mixed", {123, 3}, {4, 7});
  const RegnAppRegion kept(mixed, 1);
  EXPECT_EQ(kept.isAllFem(), 0);
  ASSERT_EQ(DbIsLbcNamedAppRegionAllFem(mixed, 1, &allFem), 0);
  EXPECT_EQ(allFem, 0);
}

TEST_F(LbcEntityDb, GeometryWithoutAssociatedEntitiesOfTheTarget) {
  // Nodes 1 and 2 lie on surface 7; surface 9 carries none.
  int ids[] = {1, 2, 3}, frames[3] = {};
  double xyz[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
  int dup = 0;
  ASSERT_EQ(DbCreateNodes(3, frames, frames, xyz, 0, ids, &dup), 0);
  const float at[3] = {0, 0, 0};
  // Ties nodes 1 and 2 to surface 7, which is what makes that surface count as carrying entities
  // of the target.
  ASSERT_EQ(mDbReplaceNodeGeometry(1, 3, 7, at), 0);
  ASSERT_EQ(mDbReplaceNodeGeometry(2, 3, 7, at), 0);
  // Only passing its address or null matters to the cases below: a non-null argument turns on the
  // filter for geometry without associated entities.
  int argument = 0;
  struct Case {
    std::vector<int> types, ids;
    void* argument;
    std::vector<int> keptIds;
  } cases[] = {
      // Without an argument every geometric item is kept, FEM items dropped.
      {{3, 123, 3}, {9, 3, 7}, nullptr, {9, 7}},
      // With one, only geometry that no node lies on.
      {{3, 123, 3}, {9, 3, 7}, &argument, {9}},
      {{3}, {7}, &argument, {}},
      {{123, 3}, {1, 9}, &argument, {9}},
  };
  int serial = 0;
  for (const Case& c : cases) {
    // Each case needs an LBC of its own, so the serial keeps the names distinct.
    const std::string name = "filter_" + std::to_string(++serial);
    const int lbc = lbcWith(name.c_str(), c.types, c.ids);
    const RegnAppRegion region(lbc, 1);
    int n = 3, types[3] = {}, got[3] = {}, subIds[3] = {};
    // For items surface 9, node 3, surface 7 with the argument set, the node is dropped as FEM and
    // surface 7 because nodes 1 and 2 lie on it, which leaves 9.
    region.getEntities(&n, types, got, subIds, 102, c.argument);
    EXPECT_EQ(std::vector<int>(got, got + n), c.keptIds) << name;
    for (int i = 0; i < n; ++i) EXPECT_EQ(types[i], 3) << name;
  }
  // An element target counts elements: quad 5 lies on surface 7, none on 9.
  DbElemTopCacheReset();
  // The topology has to exist before the element below can refer to it by id 4.
  ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
            0);
  // The quad needs four nodes and only 1 to 3 exist so far.
  int nodeIds[] = {4}, more[1] = {};
  double corner[3] = {0, 1, 0};
  ASSERT_EQ(DbCreateNodes(1, more, more, corner, 0, nodeIds, &dup), 0);
  int elemIds[] = {5}, tops[] = {4}, kinds[] = {3}, geo[] = {7}, quad[] = {1, 2, 3, 4}, conflict = 0;
  ASSERT_EQ(DbFCreateElems(1, 4, tops, kinds, geo, quad, -1, elemIds, &conflict), 0);
  const int itemTypes[] = {3, 124, 3}, itemIds[] = {7, 5, 9}, subIds[3] = {};
  ASSERT_EQ(DbCreateNamedAppRegion("shells", 124, 2, 3, 0, itemTypes, itemIds, subIds), 0);
  const RegnAppRegion shells("shells");
  int n = 3, types[3] = {}, got[3] = {}, subs[3] = {};
  // The region's target is now elements, so surface 7 is dropped because of quad 5; surface 9 has
  // no element and stays.
  shells.getEntities(&n, types, got, subs, 102, &argument);
  EXPECT_EQ(std::vector<int>(got, got + n), std::vector<int>{9});
  n = 3;
  shells.getEntities(&n, types, got, subs, 102, nullptr);
  EXPECT_EQ(std::vector<int>(got, got + n), (std::vector<int>{7, 9}));
}

TEST_F(LbcEntityDb, EmptyAndUnknownRegions) {
  const RegnAppRegion none(0, 1);
  EXPECT_EQ(none.getCount(), 0);
  EXPECT_EQ(none.getTargetType(), 0);
  // A region without items counts as all FEM, with target type 0.
  EXPECT_EQ(none.isAllFem(), 1);
  // The capacity is deliberately larger than the one-element array, which also serves for all
  // three outputs. This works only because an empty region writes nothing, as the intact -7 shows.
  int n = 5, untouched[1] = {-7};
  none.getEntities(&n, untouched, untouched, untouched, 101, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(untouched[0], -7);
  const int lbc = makeLbc("no_items");
  const RegnAppRegion empty(lbc, 1);
  EXPECT_EQ(empty.getCount(), 0);
  apptest::FormCapture forms;
  int count = 4, types[4], ids[4], subIds[4];
  // Region 3 does not exist. The status that appRegionIndex throws arrives here as a return value,
  // not as an exception.
  EXPECT_EQ(LbcGetAppRegionEntities(lbc, 3, 101, nullptr, &count, types, ids, subIds), 26002146);
}

TEST_F(LbcEntityDb, NodesOfTheRegions) {
  // Node 3 is listed twice and id 4 belongs to an element. Query 3 must still give a plain 1, and
  // query 4 must give 0, since the type has to match as well as the id.
  const int lbc = lbcWith("nodes", {123, 123, 124, 123}, {9, 3, 4, 3});
  const int query[] = {3, 4, 9, 10};
  // The starting value 7 is neither answer, so an entry the function skipped would be noticed.
  int flags[4] = {7, 7, 7, 7};
  ASSERT_EQ(lbcAreNodesInAppRgn(lbc, 4, query, flags), 0);
  EXPECT_EQ(std::vector<int>(flags, flags + 4), (std::vector<int>{1, 0, 1, 0}));
  // Surfaces with ids 3 and 9 share their numbers with queried nodes but must not match them; the
  // 1s left from the first call have to be overwritten with 0.
  const int geo = lbcWith("surfaces", {3, 3}, {3, 9});
  ASSERT_EQ(lbcAreNodesInAppRgn(geo, 4, query, flags), 0);
  EXPECT_EQ(std::vector<int>(flags, flags + 4), (std::vector<int>{0, 0, 0, 0}));
}

TEST(LbcSortedNodeIndexTest, BinarySearchAndEmptyInputs) {
  // The ids must be ascending for the binary search. The result is the position, so 9 gives 2, and
  // -1 means the id is absent; the first and last entries test the ends of the range.
  const int ids[] = {2, 5, 9, 14};
  EXPECT_EQ(LbcSortedNodeIndex(4, ids, 9), 2);
  EXPECT_EQ(LbcSortedNodeIndex(4, ids, 2), 0);
  EXPECT_EQ(LbcSortedNodeIndex(4, ids, 14), 3);
  EXPECT_EQ(LbcSortedNodeIndex(4, ids, 6), -1);
  EXPECT_EQ(LbcSortedNodeIndex(0, nullptr, 6), -1);
  // A null array gives -1 even with a count of 3, so the pointer is checked before the search
  // reads from it.
  EXPECT_EQ(LbcSortedNodeIndex(3, nullptr, 6), -1);
}

TEST_F(LbcEntityDb, NamedRegionsTakeTheirTargetAndGeometricType) {
  const int surfaces[] = {3, 3}, ids[] = {1, 2}, subIds[] = {0, 0};
  ASSERT_EQ(DbCreateNamedAppRegion("shells", 124, 2, 2, 0, surfaces, ids, subIds), 0);
  const RegnAppRegion shells("shells");
  EXPECT_EQ(shells.getTargetType(), 124);
  EXPECT_EQ(shells.getGeoType(), 3);
  EXPECT_EQ(shells.getCount(), 2);
  const int edges[] = {149}, edgeIds[] = {5}, edgeSub[] = {2};
  ASSERT_EQ(DbCreateNamedAppRegion("edges", 126, 1, 1, 0, edges, edgeIds, edgeSub), 0);
  const RegnAppRegion edgeRegion("edges");
  // The region was stored with target 126 but reports 154: for edge items of type 149 the target
  // is translated, not passed through.
  EXPECT_EQ(edgeRegion.getTargetType(), 154);
  EXPECT_EQ(edgeRegion.getGeoType(), 149);
  ASSERT_EQ(DbCreateNamedAppRegion("solids5", 124, 5, 2, 0, surfaces, ids, subIds), 0);
  apptest::FormCapture forms;
  // The same surfaces and target as "shells", but stored with 5 in place of 2 as the third
  // argument: the constructor throws, so no object comes into being.
  EXPECT_EQ(lbcEntityThrown([] { RegnAppRegion bad("solids5"); }), 67001049);
  const RegnAppRegion none("");
  EXPECT_EQ(none.getCount(), 0);
}

TEST_F(LbcEntityDb, RegionListAsPickListText) {
  const int lbc = lbcWith("nodes", {123, 123, 123}, {3, 4, 5});
  SmValue text;
  // Initialise first, then set class, type and flags: the symbol has to be a virtual string before
  // the calls below can store text in it. It is reused from call to call and freed once at the
  // end.
  SmSymbInit(&text);
  text.storageClass = SM_CLASS_GLOBAL;
  text.dataType = SM_TYPE_STRING;
  text.flags = SM_FLAG_VIRTUAL_STRING;
  // The "x" shows whether a call really sets the kind, including clearing it when it fails.
  char kind[33] = "x";
  ASSERT_EQ(LbcGetAppRegionList(lbc, 1, kind, &text), 0);
  EXPECT_STREQ(kind, "FEM");
  const std::string list = static_cast<const char*>(text.value.p);
  // Consecutive ids are folded into a range, so 3, 4, 5 reads 3:5; the search allows for other
  // text around it.
  EXPECT_NE(list.find("Node 3:5"), std::string::npos) << list;
  const int empty = makeLbc("empty");
  ASSERT_EQ(LbcGetAppRegionList(empty, 1, kind, &text), 0);
  EXPECT_STREQ(static_cast<const char*>(text.value.p), "");
  apptest::FormCapture forms;
  testing::internal::CaptureStderr();
  // An unknown LBC returns a status and leaves the kind empty; stderr is captured around the call
  // to keep its output out of the test log.
  EXPECT_EQ(LbcGetAppRegionList(999, 1, kind, &text), 26006021);
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(kind, "");
  EXPECT_EQ(SmVirtStrFree(&text, 1), 0);
}

TEST_F(LbcEntityDb, RegionListOfNamedRegionsAndOfAPropertyRegion) {
  SmValue text;
  SmSymbInit(&text);
  text.storageClass = SM_CLASS_GLOBAL;
  text.dataType = SM_TYPE_STRING;
  text.flags = SM_FLAG_VIRTUAL_STRING;
  char kind[33] = "x";
  // Named regions: their names joined by ", " in their order.
  const int types[1] = {123}, ids[1] = {3}, subIds[1] = {0};
  // The named regions must be in the database before an LBC can refer to them.
  for (const char* name : {"left_edge", "right_edge"})
    ASSERT_EQ(DbCreateNamedAppRegion(name, 123, 0, 1, 1, types, ids, subIds), 0);
  const int named = makeLbc("by_name");
  // The function takes an array of writable char pointers, so the names live in strings that
  // outlast the call. Their order is the reverse of the creation order, which shows that the list
  // follows the LBC's own order.
  std::string first = "right_edge", second = "left_edge";
  char* names[2] = {first.data(), second.data()};
  ASSERT_EQ(DbSetLbcAppRegionNamedRegions(named, 1, 2, names), 0);
  ASSERT_EQ(LbcGetAppRegionList(named, 1, kind, &text), 0);
  EXPECT_STREQ(kind, "Region");
  EXPECT_STREQ(static_cast<const char*>(text.value.p), "right_edge, left_edge");
  // A property region: its name.
  ASSERT_EQ(DbCreatePhysPropRegion(7, "shell_props", 20, 1, 37, 1, 1, 6), 0);
  const int byProperty = makeLbc("by_property");
  // The LBC refers to property region 7 by id, and the list shows that region's name instead of
  // its entities.
  ASSERT_EQ(DbSetLbcAppRegionPropRegion(byProperty, 1, 7), 0);
  ASSERT_EQ(LbcGetAppRegionList(byProperty, 1, kind, &text), 0);
  EXPECT_STREQ(kind, "Element Property");
  EXPECT_STREQ(static_cast<const char*>(text.value.p), "shell_props");
  EXPECT_EQ(SmVirtStrFree(&text, 1), 0);
}

}  // namespace
