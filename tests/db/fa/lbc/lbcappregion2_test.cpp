// LBC region kinds and names, FE marking, the LBCs of an entity, property
// regions used as LBC regions, and removing an entity from an LBC's regions.
#include <cstdio>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/region/appregion.h"
#include "db/fa/region/namedregion.h"
#include "db/util/dbintlist.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/memory/mem.h"

namespace {

using lbctest::LbcDbTest;

// Fills LBC regions in the three ways they can hold entities: a list of their own, named regions,
// or a property region. It then checks what each query or change makes of them. The setup adds
// property region 1, and the static helpers create the lists and named regions and attach them to
// an LBC's region. In the type, id and sub-id triples, 123 stands for a node, 124 for an element
// and 153 for a face, whose id is that of its element. Several tests look at the same entity
// through all three ways, as a query must follow each of them.
class LbcAppRegion2Test : public LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    ASSERT_EQ(DbCreatePhysPropRegion(1, "r1", 20, 1, 37, 1, 1, 6), 0);
  }
  // Sub-ids left out are filled up with zeros, so the three arrays passed on have the same length.
  static void fill(int lbc, int region, std::vector<int> types, std::vector<int> ids, std::vector<int> subs = {}) {
    subs.resize(types.size(), 0);
    ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, region, static_cast<int>(types.size()), types.data(), ids.data(),
                                           subs.data()),
              0);
  }
  // The region's own type is taken from types[0], so the lists must not be empty.
  static void named(const char* name, int allFem, std::vector<int> types, std::vector<int> ids) {
    std::vector<int> subs(types.size(), 0);
    ASSERT_EQ(DbCreateNamedAppRegion(name, types[0], 0, static_cast<int>(types.size()), allFem, types.data(),
                                     ids.data(), subs.data()),
              0);
  }
  // The names are taken by value because the call wants writable char pointers. They point into
  // these copies, which live until the call has returned.
  static void useNamed(int lbc, int region, std::vector<std::string> names) {
    std::vector<char*> ptrs;
    for (auto& n : names) ptrs.push_back(n.data());
    ASSERT_EQ(DbSetLbcAppRegionNamedRegions(lbc, region, static_cast<int>(ptrs.size()), ptrs.data()), 0);
  }
  // Copies the items and leaves the list's memory with the caller, who still has to free it.
  static std::vector<int> ids(const IntList& l) { return std::vector<int>(l.items, l.items + l.count); }
  static int evaluated(int lbc) {
    int flag = -1;
    EXPECT_EQ(DbLbcGetEvaluated(lbc, &flag), 0);
    return flag;
  }
  static int regionCount(int lbc, int region) {
    int n = -1;
    EXPECT_EQ(DbFCountLbcAppRegionEntities(lbc, region, &n), 0);
    return n;
  }
};

TEST_F(LbcAppRegion2Test, KindsAndItemCounts) {
  named("a", 1, {123}, {1});
  named("b", 1, {123, 123}, {2, 3});
  const int two = makeLbc("two", lbctest::kTypeTwoRegion, 2);
  useNamed(two, 1, {"a", "b"});
  fill(two, 2, {123, 124}, {4, 5});
  const int geo = makeLbc("geo");
  fill(geo, 1, {3, 124}, {9, 5});
  const int prop = makeLbc("prop");
  ASSERT_EQ(DbSetLbcAppRegionPropRegion(prop, 1, 1), 0);
  const int empty = makeLbc("empty");

  // Kind 2 is named regions, 3 a property region, 4 a list without geometry and 5 a list with
  // some. An empty region counts as kind 4 with no items. Region 1 of "two" counts 2, its named
  // regions, and not the 3 nodes inside them.
  struct Case {
    int lbc, region, kind, count;
  } cases[] = {{two, 1, 2, 2}, {two, 2, 4, 2}, {geo, 1, 5, 2}, {prop, 1, 3, 1}, {empty, 1, 4, 0}};
  for (const Case& c : cases) {
    int kind = -1, count = -1;
    EXPECT_EQ(DbCountLbcAppRegionItems(c.lbc, c.region, &kind, &count), 0) << c.lbc << "/" << c.region;
    EXPECT_EQ(kind, c.kind) << c.lbc << "/" << c.region;
    EXPECT_EQ(count, c.count) << c.lbc << "/" << c.region;
  }
  int kind = -1, count = -1;
  EXPECT_EQ(DbCountLbcAppRegionItems(99, 1, &kind, &count), 13000103);
  // "geo" exists but has one region, so asking for region 2 gives another status than the missing
  // LBC 99 does.
  EXPECT_EQ(DbCountLbcAppRegionItems(geo, 2, &kind, &count), 13000213);
  EXPECT_EQ(DbGetLbcAppRegionKind(InstanceHandle(), &kind), 13000266);

  int propId = -1;
  EXPECT_EQ(DbGetLbcAppRegionPropRegionId(prop, 1, &propId), 0);
  EXPECT_EQ(propId, 1);
  EXPECT_EQ(DbGetLbcAppRegionPropRegionId(two, 2, &propId), 0);
  // A region that holds a list is no error here: the call succeeds and gives the id 0.
  EXPECT_EQ(propId, 0);
  EXPECT_EQ(DbGetLbcAppRegionPropRegionId(99, 1, &propId), 13000103);
}

TEST_F(LbcAppRegion2Test, RegionNames) {
  named("a", 1, {123}, {1});
  named("bb", 1, {123}, {2});
  const int two = makeLbc("two", lbctest::kTypeTwoRegion, 2);
  useNamed(two, 1, {"a", "bb"});
  fill(two, 2, {123}, {4});
  const int prop = makeLbc("prop");
  ASSERT_EQ(DbSetLbcAppRegionPropRegion(prop, 1, 1), 0);

  char buf[3][32];
  // The call fills an array of pointers, each to a buffer of 32 characters.
  char* names[3] = {buf[0], buf[1], buf[2]};
  // Junk goes back into the buffers before each call, so that an empty string afterwards must come
  // from the call.
  auto reset = [&] {
    for (auto& b : buf) std::snprintf(b, sizeof b, "junk");
  };
  reset();
  // n goes in as the number of slots and comes back as the number used. One slot cannot take the
  // two names, so the call fails, but it has emptied the slot by then.
  int n = 1;
  EXPECT_EQ(DbGetLbcAppRegionNames(two, 1, &n, names), 13000262);
  EXPECT_STREQ(buf[0], "");

  reset();
  n = 3;
  ASSERT_EQ(DbGetLbcAppRegionNames(two, 1, &n, names), 0);
  EXPECT_EQ(n, 2);
  EXPECT_STREQ(buf[0], "a");
  EXPECT_STREQ(buf[1], "bb");
  EXPECT_STREQ(buf[2], "");

  reset();
  n = 3;
  ASSERT_EQ(DbGetLbcAppRegionNames(two, 2, &n, names), 0);
  EXPECT_EQ(n, 1) << "a list takes a slot";
  EXPECT_STREQ(buf[0], "");

  reset();
  n = 3;
  ASSERT_EQ(DbGetLbcAppRegionNames(prop, 1, &n, names), 0);
  for (auto& b : buf) EXPECT_STREQ(b, "");
  EXPECT_EQ(DbGetLbcAppRegionNames(99, 1, &n, names), 13000103);
}

// The type 3 entries make both regions start with the FE flag at 0, once in the LBC's own list and
// once in a named region.
TEST_F(LbcAppRegion2Test, SetAllFemMarksListsDirectAndNamed) {
  const int lbc = makeLbc("l");
  fill(lbc, 1, {3, 123}, {9, 4});
  int allFem = -1;
  ASSERT_EQ(DbIsLbcNamedAppRegionAllFem(lbc, 1, &allFem), 0);
  ASSERT_EQ(allFem, 0);
  ASSERT_EQ(DbSetLbcAppRegionAllFem(lbc, 1), 0);
  ASSERT_EQ(DbIsLbcNamedAppRegionAllFem(lbc, 1, &allFem), 0);
  EXPECT_EQ(allFem, 1);

  named("g", 0, {3}, {7});
  const int other = makeLbc("o");
  useNamed(other, 1, {"g"});
  ASSERT_EQ(DbIsRegionAllFem("g", &allFem), 0);
  ASSERT_EQ(allFem, 0);
  // The mark goes through to the named region itself: asking for "g" by name then gives 1, with no
  // LBC involved.
  ASSERT_EQ(DbSetLbcAppRegionAllFem(other, 1), 0);
  ASSERT_EQ(DbIsRegionAllFem("g", &allFem), 0);
  EXPECT_EQ(allFem, 1);
  EXPECT_EQ(DbSetLbcAppRegionAllFem(99, 1), 13000103);
}

TEST_F(LbcAppRegion2Test, LbcIdsOfEntityAndItem) {
  const int a = makeLbc("a");
  fill(a, 1, {124, 153}, {5, 5}, {0, 2});
  const int b = makeLbc("b");
  fill(b, 1, {124}, {5});
  const int both = makeLbc("both", lbctest::kTypeTwoRegion, 2);
  fill(both, 1, {124}, {5});
  fill(both, 2, {124}, {5});
  const int face = makeLbc("face");
  fill(face, 1, {153}, {5}, {2});
  const int unrelated = makeLbc("u");
  fill(unrelated, 1, {124}, {6});

  IntList l{};
  // The list starts with a already in it. The query adds to what is there and skips ids it finds,
  // so a appears once in the result.
  ASSERT_EQ(listAdd(&l, a), 0);
  ASSERT_EQ(DbGetEntityLbcIds(124, 5, &l), 0);
  EXPECT_EQ(ids(l), (std::vector<int>{a, b, both, face})) << "entity with its faces, each LBC once";
  MemFree(7, l.items, __FILE__, __LINE__);

  IntList item{};
  ASSERT_EQ(DbGetItemLbcIds(124, 5, 0, &item), 0);
  // "both" holds the element in each of its two regions and is still listed once. "face" is
  // missing, as this query matches the exact item and does not go from the element to its faces.
  EXPECT_EQ(ids(item), (std::vector<int>{a, b, both}));
  MemFree(7, item.items, __FILE__, __LINE__);

  IntList sub{};
  ASSERT_EQ(DbGetItemLbcIds(153, 5, 2, &sub), 0);
  // The sub-id is part of the match: face 2 of element 5 is found in a and face, while face 3
  // below adds nothing.
  EXPECT_EQ(ids(sub), (std::vector<int>{a, face}));
  ASSERT_EQ(DbGetItemLbcIds(153, 5, 3, &sub), 0);
  ASSERT_EQ(DbGetItemLbcIds(124, 77, 0, &sub), 0);
  ASSERT_EQ(DbGetEntityLbcIds(124, 77, &sub), 0);
  EXPECT_EQ(ids(sub), (std::vector<int>{a, face})) << "missing entities add nothing";
  MemFree(7, sub.items, __FILE__, __LINE__);
}

TEST_F(LbcAppRegion2Test, EntityInLbcRegion) {
  const int lbc = makeLbc("l");
  fill(lbc, 1, {123, 124, 153}, {7, 11, 9}, {0, 0, 1});
  named("used", 1, {123}, {20});
  named("unused", 1, {123}, {21});
  const int byName = makeLbc("n");
  useNamed(byName, 1, {"used"});
  // Two property regions are filled with one node each, 30 and 31, but only the first is given to
  // an LBC. The named regions "used" and "unused" form the same kind of pair.
  const int rows[] = {123};
  const int pid[] = {30};
  const int psub[] = {0};
  ASSERT_EQ(DbSetPhysPropRegionEntities(1, 1, 1, rows, pid, psub), 0);
  const int pid2[] = {31};
  ASSERT_EQ(DbCreatePhysPropRegion(2, "r2", 20, 1, 37, 1, 1, 6), 0);
  ASSERT_EQ(DbSetPhysPropRegionEntities(2, 1, 1, rows, pid2, psub), 0);
  const int byProp = makeLbc("p");
  ASSERT_EQ(DbSetLbcAppRegionPropRegion(byProp, 1, 1), 0);

  // The rows with 11 and 9 tell the types apart: 11 is an element id here and no node, and element
  // 9 is found although the list holds only its face 1.
  struct Case {
    int type, id, expected;
    const char* what;
  } cases[] = {
      {123, 7, 1, "node in a list"},
      {123, 8, 0, "node nowhere"},
      {124, 9, 1, "element through its face"},
      {123, 11, 0, "a node is not its element"},
      {124, 11, 1, "element itself"},
      {123, 20, 1, "named region used by an LBC"},
      {123, 21, 0, "named region used by none"},
      {123, 30, 1, "property region used by an LBC"},
      {123, 31, 0, "property region used by none"},
  };
  for (const Case& c : cases) {
    int in = -1;
    EXPECT_EQ(DbIsEntityInLbcAppRegion(c.type, c.id, &in), 0) << c.what;
    EXPECT_EQ(in, c.expected) << c.what;
  }
}

TEST_F(LbcAppRegion2Test, PropRegionUseAndEvaluatedMarking) {
  int used = -1;
  ASSERT_EQ(DbIsPropRegionUsedByLbc(1, &used), 0);
  EXPECT_EQ(used, 0);
  EXPECT_NE(DbIsPropRegionUsedByLbc(42, &used), 0);
  EXPECT_EQ(used, 0);

  const int lbc = makeLbc("l");
  const int other = makeLbc("o");
  ASSERT_EQ(DbSetLbcAppRegionPropRegion(lbc, 1, 1), 0);
  ASSERT_EQ(DbIsPropRegionUsedByLbc(1, &used), 0);
  EXPECT_EQ(used, 1);

  // The other LBC's flag is set to 0 first, so it would show if the marking reached an LBC that
  // does not use the region.
  ASSERT_EQ(DbLbcSetEvaluated(other, 0), 0);
  ASSERT_EQ(DbSetPropRegionLbcsEvaluated(1, 1), 0);
  EXPECT_EQ(evaluated(lbc), 1);
  EXPECT_EQ(evaluated(other), 0) << "only LBCs using the region";
  ASSERT_EQ(DbSetPropRegionLbcsEvaluated(1, 0), 0);
  EXPECT_EQ(evaluated(lbc), 0);
  EXPECT_NE(DbSetPropRegionLbcsEvaluated(42, 0), 0);

  // Replacing the region's entities takes its LBCs out of evaluation.
  ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
  const int types[] = {123}, nodeIds[] = {3}, subs[] = {0};
  // The LBC itself is not touched here. The change to property region 1 reaches it through the use
  // set up above and puts its flag back to 0.
  ASSERT_EQ(DbSetPhysPropRegionEntities(1, 1, 1, types, nodeIds, subs), 0);
  EXPECT_EQ(evaluated(lbc), 0);
}

TEST_F(LbcAppRegion2Test, RemoveEntityFromAllRegionsOfLbc) {
  const int lbc = makeLbc("l", lbctest::kTypeTwoRegion, 2);
  // Region 1 gets a list of four entries: nodes 1 and 2, element 4 and its face 1. Region 2 uses
  // property region 1, which holds nodes 1 and 3.
  fill(lbc, 1, {123, 123, 124, 153}, {1, 2, 4, 4}, {0, 0, 0, 1});
  const int types[] = {123, 123}, nodeIds[] = {1, 3}, subs[] = {0, 0};
  ASSERT_EQ(DbSetPhysPropRegionEntities(1, 2, 1, types, nodeIds, subs), 0);
  ASSERT_EQ(DbSetLbcAppRegionPropRegion(lbc, 2, 1), 0);
  const int keep = makeLbc("keep");
  fill(keep, 1, {123}, {1});

  // Node 1 is in both regions and leaves both: the list goes from 4 entries to 3, and the entities
  // behind the property region from 2 to 1.
  ASSERT_EQ(DbRemoveEntityFromLbcAppRegions(lbc, 123, 1), 0);
  EXPECT_EQ(regionCount(lbc, 1), 3);
  EXPECT_EQ(regionCount(lbc, 2), 1);
  EXPECT_EQ(regionCount(keep, 1), 1) << "other LBCs keep the entity";

  // Removing element 4 takes two entries, the element and its face, so 3 goes down to 1 and node 2
  // is left.
  ASSERT_EQ(DbRemoveEntityFromLbcAppRegions(lbc, 124, 4), 0);
  EXPECT_EQ(regionCount(lbc, 1), 1) << "the element goes with its face";
  // Removing an entity that no region holds is a success, while a missing LBC is an error. Neither
  // changes the count checked below.
  EXPECT_EQ(DbRemoveEntityFromLbcAppRegions(lbc, 123, 99), 0);
  EXPECT_EQ(DbRemoveEntityFromLbcAppRegions(99, 123, 2), 13000103);
  EXPECT_EQ(regionCount(lbc, 1), 1);
}

}  // namespace
