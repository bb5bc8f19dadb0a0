// Named application regions and application-region bundles.
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/appbundle.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/region/appregion.h"
#include "db/fa/region/namedregion.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// Drives named application regions, and the bundles that refer to them, through the Db calls and
// checks status codes, counts and entity ids. The helpers create a region from parallel type and
// id lists, gather named regions into a bundle, and read a bundle back. A bundle made from names
// refers to the regions, so a later change to a region shows up in the bundles that hold it, while
// a flattened bundle keeps entities of its own. Several tests rely on counts over the whole
// database, so leftovers from another test would upset them.
class NamedRegionTest : public fatest::FaDbTest {
 protected:
  // The item count is taken from ids, so types must be at least as long. A failed assertion here
  // returns only from this helper, and the test body runs on.
  static void create(const char* name, std::vector<int> types, std::vector<int> ids, int allFem = 0, int target = 1,
                     int dim = 2) {
    ASSERT_EQ(DbCreateNamedAppRegion(name, target, dim, static_cast<int>(ids.size()), allFem, types.data(), ids.data(),
                                     nullptr),
              0);
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
  // the caller still gets the handle as the call left it.
  static KdbRef<AppRegionBundle> bundleOf(std::vector<const char*> names) {
    KdbRef<AppRegionBundle> bundle;
    std::vector<char*> v;
    for (auto n : names) v.push_back(const_cast<char*>(n));
    EXPECT_EQ(DbCreateAppRegionBundleWithNamedRegions(static_cast<int>(v.size()), v.data(), bundle), 0);
    return bundle;
  }
  static std::vector<int> bundleIds(const KdbRef<AppRegionBundle>& bundle) {
    // Passed in as the capacity of ids and returned as the number filled, which is what the resize
    // below trusts.
    int n = 100;
    std::vector<int> ids(100);
    EXPECT_EQ(DbGetAppRegionBundleIds(bundle, 101, &n, ids.data()), 0);
    ids.resize(static_cast<size_t>(n));
    return ids;
  }
  static int bundleItems(const KdbRef<AppRegionBundle>& bundle) {
    // The status is not checked, so -1 keeps a call that wrote nothing from looking like an empty
    // bundle.
    int n = -1;
    DbGetAppRegionBundleItemCount(bundle, &n);
    return n;
  }
};

TEST_F(NamedRegionTest, EvaluatorQueriesOfFeAndMixedRegions) {
  create("fem", {123, 124}, {1, 2}, 1);
  create("mixed", {124, 3, 2}, {5, 10, 11}, 0);
  int allFem = -1, allGeo = -1, type = -1;
  ASSERT_EQ(DbIsRegionAllFem("fem", &allFem), 0);
  ASSERT_EQ(DbIsRegionAllGeo("fem", &allGeo), 0);
  ASSERT_EQ(DbGet1stRegionGeoType("fem", &type), 0);
  EXPECT_EQ(allFem, 1);
  EXPECT_EQ(allGeo, 0);
  // With no geometry in the region the type comes back as 0; the starting -1 shows that the call
  // wrote it.
  EXPECT_EQ(type, 0);
  ASSERT_EQ(DbGet1stRegionGeoType("mixed", &type), 0);
  // The FE item of type 124 comes first in the list and is passed over, so the first geometry type
  // is 3, not 124 or 0.
  EXPECT_EQ(type, 3);
  ASSERT_EQ(DbIsRegionAllGeo("mixed", &allGeo), 0);
  EXPECT_EQ(allGeo, 0);
  EXPECT_EQ(DbIsRegionAllFem("nope", &allFem), FA_STS_REGION_MISSING);

  int target = 0, dim = 0, count = 0;
  ASSERT_EQ(DbGetRegion("mixed", &target, &dim, &count), 0);
  EXPECT_EQ(count, 3);
  // Goes in as the room in the arrays, so it must not exceed their length of 3.
  int n = count;
  std::vector<int> types(3), ids(3);
  ASSERT_EQ(DbGetRegionItems("mixed", &n, types.data(), ids.data(), nullptr), 0);
  EXPECT_EQ(ids, std::vector<int>({5, 10, 11}));
}

TEST_F(NamedRegionTest, DuplicateNamesAndRenames) {
  create("a", {1}, {1});
  create("b", {1}, {2});
  const int t[] = {1};
  const int i[] = {3};
  EXPECT_EQ(DbCreateNamedAppRegion("a", 1, 2, 1, 0, t, i, nullptr), FA_STS_DUPLICATE_NAME);
  KdbRef<AppRegionBundle> bundle = bundleOf({"a"});
  // A taken name is refused and the bundle keeps the region.
  EXPECT_EQ(DbModifyNamedAppRegion("a", "b", 9, 9, 1, 0, t, i, nullptr), FA_STS_DUPLICATE_NAME);
  // The refused call also asked for target 9 and dimension 9. A change of dimension takes a region
  // out of its bundles, as RetargetingLeavesEveryBundle shows, so the count of 1 means the refusal
  // came before any such effect.
  EXPECT_EQ(bundleItems(bundle), 1);
  // A region's own name does not count as taken. Target and dimension stay 1 and 2, so the region
  // remains in the bundle, which now shows entity 3 in place of 1.
  EXPECT_EQ(DbModifyNamedAppRegion("a", "a", 1, 2, 1, 0, t, i, nullptr), 0);
  EXPECT_EQ(bundleIds(bundle), std::vector<int>({3}));
  EXPECT_EQ(DbModifyNamedAppRegion("a", "c", 1, 2, 1, 0, t, i, nullptr), 0);
  int exists = -1;
  DbNamedAppRegionExists("a", &exists);
  EXPECT_EQ(exists, 0);
  DbNamedAppRegionExists("c", &exists);
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(bundleItems(bundle), 1);
}

TEST_F(NamedRegionTest, RetargetingLeavesEveryBundle) {
  create("r", {3}, {1});
  KdbRef<AppRegionBundle> b1 = bundleOf({"r"});
  KdbRef<AppRegionBundle> b2 = bundleOf({"r"});
  int inUse = -1;
  ASSERT_EQ(DbIsNamedAppRegionInUse("r", &inUse), 0);
  EXPECT_EQ(inUse, 1);
  const int t[] = {3};
  const int i[] = {2};
  // Only the dimension changes, from the default 2 of create to 3, together with the entity. That
  // is enough to remove the region from both bundles, though the region itself lives on and is
  // counted under its new dimension.
  ASSERT_EQ(DbModifyNamedAppRegion("r", "r", 1, 3, 1, 0, t, i, nullptr), 0);
  EXPECT_EQ(bundleItems(b1), 0);
  EXPECT_EQ(bundleItems(b2), 0);
  ASSERT_EQ(DbIsNamedAppRegionInUse("r", &inUse), 0);
  EXPECT_EQ(inUse, 0);
  int count = -1;
  ASSERT_EQ(DbCountNamedAppRegionsOfTarget(1, 3, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(DbCountNamedAppRegionsOfTarget(1, 2, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(NamedRegionTest, NamesListsAndDeletion) {
  create("x", {1}, {1}, 0, 1, 1);
  create("y", {1}, {2}, 0, 2, 1);
  create("z", {1}, {3}, 0, 1, 1);
  char buffers[3][32];
  char* names[3] = {buffers[0], buffers[1], buffers[2]};
  // All three regions have dimension 1 and only y has target 2, so the selection is by target. The
  // unused third buffer is expected to become an empty string; the buffers start uninitialised, so
  // the call has to write it.
  ASSERT_EQ(DbGetNamedAppRegionNamesOfType(1, 3, names), 0);
  EXPECT_STREQ(names[0], "x");
  EXPECT_STREQ(names[1], "z");
  EXPECT_STREQ(names[2], "");
  int count = -1;
  ASSERT_EQ(DbCountNamedAppRegionsOfType(1, &count), 0);
  EXPECT_EQ(count, 2);

  KdbRef<AppRegionBundle> bundle = bundleOf({"x", "y"});
  ASSERT_EQ(DbDeleteNamedAppRegion("x"), 0);
  // Deleting x also takes it out of the bundle, which leaves only the entity of y.
  EXPECT_EQ(bundleIds(bundle), std::vector<int>({2}));
  ASSERT_EQ(DbCountNamedAppRegions(&count), 0);
  EXPECT_EQ(count, 2);
  int items = -1;
  DbCountAppRegionItems(&items);
  // Three regions with one distinct item each made three items, and the item of x went with its
  // region.
  EXPECT_EQ(items, 2);
  EXPECT_EQ(DbDeleteNamedAppRegion("x"), FA_STS_REGION_MISSING);
}

TEST_F(NamedRegionTest, AddEntityToEmptyBundleThenSurface) {
  KdbRef<AppRegionBundle> bundle;
  ASSERT_EQ(DbAllocateAppRegionBundle(bundle), 0);
  int flag = -1;
  ASSERT_EQ(DbIsAppRegionBundleAllGeo(bundle, &flag), 0);
  // An empty bundle counts as all geometry, since it has no entity that says otherwise.
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(DbAppRegionBundleAddEntity(123, 4, 0, bundle), 0);
  ASSERT_EQ(DbIsNamedAppRegionBundleAllFem(bundle, &flag), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(DbIsAppRegionBundleAllGeo(bundle, &flag), 0);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(DbAppRegionBundleAddEntity(3, 8, 0, bundle), 0);
  // The FE entity and the surface share one bundle item, so the item count is not the entity
  // count.
  EXPECT_EQ(bundleItems(bundle), 1);
  ASSERT_EQ(DbIsNamedAppRegionBundleAllFem(bundle, &flag), 0);
  EXPECT_EQ(flag, 0);

  KdbRef<AppRegionBundle> geo;
  ASSERT_EQ(DbAllocateAppRegionBundle(geo), 0);
  const int types[] = {3, 3, 3};
  const int ids[] = {1, 2, 3};
  ASSERT_EQ(DbAppRegionBundleSetTyped(3, types, ids, nullptr, geo), 0);
  ASSERT_EQ(DbIsAppRegionBundleAllGeo(geo, &flag), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(DbIsNamedAppRegionBundleAllFem(geo, &flag), 0);
  EXPECT_EQ(flag, 0);
  // The typed setter fills only an empty bundle; a second call is refused instead of adding or
  // replacing.
  EXPECT_EQ(DbAppRegionBundleSetTyped(3, types, ids, nullptr, geo), FA_STS_BUNDLE_HAS_ITEMS);
}

TEST_F(NamedRegionTest, FlattenMergeAndClear) {
  create("A", {3, 3}, {1, 2});
  create("B", {3}, {7});
  KdbRef<AppRegionBundle> bundle = bundleOf({"A", "B"});
  int kind = -1;
  DbGetAppRegionBundleItemKind(bundle, &kind);
  EXPECT_EQ(kind, 2);
  // A bundle of named regions takes no loose entity. Flattening turns the two named entries into
  // one list of kind 1 and so lifts this restriction.
  ASSERT_EQ(DbAppRegionBundleAddEntity(3, 9, 0, bundle), FA_STS_NAMED_WHERE_LIST);
  ASSERT_EQ(DbFlattenAppRegionBundle(bundle), 0);
  DbGetAppRegionBundleItemKind(bundle, &kind);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(bundleItems(bundle), 1);
  EXPECT_EQ(bundleIds(bundle), std::vector<int>({1, 2, 7}));
  int count = -1;
  DbCountNamedAppRegions(&count);
  EXPECT_EQ(count, 2);
  int inUse = -1;
  DbIsNamedAppRegionInUse("A", &inUse);
  // The named regions survive flattening, but the bundle no longer refers to them.
  EXPECT_EQ(inUse, 0);

  KdbRef<AppRegionBundle> other = bundleOf({"B"});
  ASSERT_EQ(DbMergeAppRegionBundles(other, bundle), 0);
  // Entity 7 of B is already in the list, so the merge adds no duplicate.
  EXPECT_EQ(bundleIds(bundle), std::vector<int>({1, 2, 7}));
  const int t[] = {1};
  const int i[] = {50};
  ASSERT_EQ(DbSetNamedAppRegionEntities("B", 1, 0, t, i, nullptr), 0);
  ASSERT_EQ(DbMergeAppRegionBundles(other, bundle), 0);
  // B now holds 50 instead of 7, yet 7 stays: the flattened list is independent of B, and merging
  // only adds.
  EXPECT_EQ(bundleIds(bundle), std::vector<int>({1, 2, 7, 50}));

  int lists = -1;
  DbCountAppRegionLists(&lists);
  ASSERT_EQ(DbClearAppRegionBundle(bundle, 1), 0);
  EXPECT_EQ(bundleItems(bundle), 0);
  int after = -1;
  DbCountAppRegionLists(&after);
  // Clearing the flattened bundle frees its list, whereas clearing the bundle of B below leaves
  // both named regions in place.
  EXPECT_EQ(after, lists - 1);
  ASSERT_EQ(DbClearAppRegionBundle(other, 1), 0);
  DbCountNamedAppRegions(&count);
  EXPECT_EQ(count, 2);
}

TEST_F(NamedRegionTest, RemovingANamedRegionHeldTwiceDropsTheLaterEntry) {
  create("A", {3}, {1});
  create("B", {3}, {2});
  KdbRef<AppRegionBundle> bundle = bundleOf({"A", "B", "A"});
  KdbRef<NamedAppRegion> a;
  ASSERT_EQ(DbGetNamedAppRegion("A", a), 0);
  ASSERT_EQ(DbRemoveNamedRegionFromAppRegionBundle(a, bundle), 0);
  // The order tells which entry went: dropping the first A would have given 2, 1.
  EXPECT_EQ(bundleIds(bundle), std::vector<int>({1, 2}));
  int found = -1;
  DbAppRegionBundleHoldsNamedRegion(a, bundle, &found);
  EXPECT_EQ(found, 1);
  ASSERT_EQ(DbRemoveNamedRegionFromAppRegionBundle(a, bundle), 0);
  DbAppRegionBundleHoldsNamedRegion(a, bundle, &found);
  EXPECT_EQ(found, 0);
  int inUse = -1;
  DbIsNamedAppRegionInUse("A", &inUse);
  EXPECT_EQ(inUse, 0);
}

TEST_F(NamedRegionTest, RemovingItemsAndEntitiesFromABundle) {
  create("A", {3, 124}, {1, 5});
  KdbRef<AppRegionBundle> bundle = bundleOf({"A"});
  KdbRef<AppRegionItem> item;
  ASSERT_EQ(DbAppRegionItemLookup(3, 1, 0, item), 0);
  int found = -1;
  KdbRef<AppRegionBundleItem> bi;
  ASSERT_EQ(DbFindBundleItemOfItem(item, bundle, &found, bi), 0);
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(bi->asNamedAppRegion().isNull() == false);
  // The bundle reaches this item through region A, and the removal still works without flattening
  // first.
  ASSERT_EQ(DbRemoveItemFromAppRegionBundle(item, bundle), 0);
  EXPECT_EQ(bundleIds(bundle), std::vector<int>({5}));
  // An entity the bundle does not hold is no failure.
  EXPECT_EQ(DbRemoveEntityFromAppRegionBundle(2, 99, bundle), 0);
  EXPECT_EQ(DbRemoveEntityFromAppRegionBundle(124, 5, bundle), 0);
  EXPECT_EQ(bundleIds(bundle).size(), 0u);
  // No entities are left, but the bundle is still one of named regions, so removing FE entities is
  // refused.
  EXPECT_EQ(DbRemoveFemFromAppRegionBundle(bundle), FA_STS_NAMED_WHERE_LIST);
}

TEST_F(NamedRegionTest, ReferencedBundleIsNotDeleted) {
  KdbRef<AppRegionBundle> bundle;
  ASSERT_EQ(DbAllocateAppRegionBundle(bundle), 0);
  ASSERT_EQ(DbAppRegionBundleAddEntity(124, 1, 0, bundle), 0);
  KdbRef<Lbc> lbc;
  ASSERT_TRUE(Lbc::insert(lbc, 1).isOk());
  ASSERT_TRUE(lbc->regionBundles().insert(bundle).isOk());
  // The LBC still lists the bundle, so deletion is refused and the contents stay. Once the link is
  // removed, the same call succeeds and takes the list and its item along.
  EXPECT_EQ(DbDeleteAppRegionBundle(bundle, 0), FA_STS_BUNDLE_REFERENCED);
  EXPECT_EQ(bundleItems(bundle), 1);
  ASSERT_TRUE(lbc->regionBundles().remove(bundle).isOk());
  ASSERT_EQ(DbDeleteAppRegionBundle(bundle, 0), 0);
  int lists = -1, items = -1;
  DbCountAppRegionLists(&lists);
  DbCountAppRegionItems(&items);
  EXPECT_EQ(lists, 0);
  EXPECT_EQ(items, 0);
}

}  // namespace
