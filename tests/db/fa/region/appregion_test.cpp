// Application-region items and lists.
#include <vector>

#include "db/fa/lbc/appbundle.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/region/appregion.h"
#include "db/util/dbintlist.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// Checks how application-region lists, the items in them and bundles of lists behave through the
// database calls. An item stands for one kind, id and sub id, and lists that name the same entity
// share it. Most of the tests depend on that sharing: an item stays while some list holds it and
// goes when the last one drops it. Lists keep the order in which entities were added, and a bundle
// query reads the current content of its lists.
class AppRegionTest : public fatest::FaDbTest {
 protected:
  // Has room for 100 ids, so it suits only short lists. The null arguments skip the kinds and sub
  // ids, and n returns the number written.
  static std::vector<int> listIds(int listId) {
    int n = 100;
    std::vector<int> ids(100);
    EXPECT_EQ(DbGetAppRegionListItems(listId, &n, nullptr, ids.data(), nullptr), 0);
    ids.resize(static_cast<size_t>(n));
    return ids;
  }
  static int itemCount() {
    int n = -1;
    EXPECT_EQ(DbCountAppRegionItems(&n), 0);
    return n;
  }
};

TEST_F(AppRegionTest, ListIdsFollowTheLargest) {
  KdbRef<AppRegionList> a, b, c;
  ASSERT_EQ(DbCreateAppRegionList(a), 0);
  EXPECT_EQ(a->id(), 1);
  KdbRef<AppRegionList> five;
  // Inserts a list under a chosen id, leaving 2 to 4 unused. The next created list gets 6, so gaps
  // are not filled.
  ASSERT_TRUE(AppRegionList::insert(five, 5).isOk());
  ASSERT_EQ(DbCreateAppRegionList(c), 0);
  EXPECT_EQ(c->id(), 6);
  EXPECT_EQ(DbGetAppRegionList(0, b), FA_STS_REGION_MISSING);
  EXPECT_EQ(DbGetAppRegionList(99, b), FA_STS_REGION_MISSING);
  ASSERT_EQ(DbGetAppRegionList(6, b), 0);
  EXPECT_TRUE(b.isSame(c));
}

TEST_F(AppRegionTest, NextRegionIdFollowsTheLargest) {
  int id = -1;
  ASSERT_EQ(DbFGetNextRegionId(&id), 0);
  EXPECT_EQ(id, 1);
  // The largest id is inserted in the middle, so the expected 10 can come from 9 but not from the
  // last insert, 4, or from the number of lists.
  for (int n : {3, 9, 4}) {
    KdbRef<AppRegionList> list;
    ASSERT_TRUE(AppRegionList::insert(list, n).isOk());
    ASSERT_TRUE(list.update().isOk());
  }
  ASSERT_EQ(DbFGetNextRegionId(&id), 0);
  EXPECT_EQ(id, 10);
}

TEST_F(AppRegionTest, SameEntityTwiceKeepsOneSlotAndOneSharedItem) {
  KdbRef<AppRegionList> a, b;
  ASSERT_EQ(DbCreateAppRegionList(a), 0);
  ASSERT_EQ(DbCreateAppRegionList(b), 0);
  EXPECT_EQ(DbAppRegionListAddOne(124, 7, 0, a), 0);
  // Adding a member again succeeds and changes nothing, so callers need not check first.
  EXPECT_EQ(DbAppRegionListAddOne(124, 7, 0, a), 0);
  EXPECT_EQ(DbAppRegionListAddOne(124, 7, 0, b), 0);
  EXPECT_EQ(listIds(a->id()), std::vector<int>({7}));
  EXPECT_EQ(itemCount(), 1);
  KdbRef<AppRegionItem> item;
  ASSERT_EQ(DbAppRegionItemLookup(124, 7, 0, item), 0);
  // Two lists although there were three adds, because the repeat in list a made no second link.
  EXPECT_EQ(DbCountListsOfItem(item), 2);
  EXPECT_EQ(DbAppRegionItemLookup(124, 8, 0, item), FA_STS_ITEM_MISSING);
}

TEST_F(AppRegionTest, EntityMadeAgainAfterItsItemWasRemovedIsListedOnce) {
  KdbRef<AppRegionList> a;
  ASSERT_EQ(DbCreateAppRegionList(a), 0);
  ASSERT_EQ(DbAppRegionListAddOne(124, 7, 0, a), 0);
  KdbRef<AppRegionItem> item;
  ASSERT_EQ(DbAppRegionItemLookup(124, 7, 0, item), 0);
  // Removes the item itself, without going through the list. The list must drop its slot too: if a
  // new item took the same row, a slot left behind would show 7 twice.
  ASSERT_TRUE(item.remove().isOk());
  EXPECT_EQ(listIds(a->id()), std::vector<int>());
  // The new item may take the removed one's row; the list still holds it once.
  ASSERT_EQ(DbAppRegionListAddOne(124, 7, 0, a), 0);
  ASSERT_EQ(DbAppRegionListAddOne(124, 7, 0, a), 0);
  EXPECT_EQ(listIds(a->id()), std::vector<int>({7}));
  EXPECT_EQ(itemCount(), 1);
}

TEST_F(AppRegionTest, AllFemFollowsTheAddOperations) {
  KdbRef<AppRegionList> list;
  ASSERT_EQ(DbCreateAppRegionList(list), 0);
  int allFem = -1;
  ASSERT_EQ(DbAppRegionListAddOne(123, 1, 0, list), 0);
  DbGetAppRegionListAllFem(list, &allFem);
  EXPECT_EQ(allFem, 1);
  // Kind 3 is geometric, so one such member is enough to clear the flag.
  ASSERT_EQ(DbAppRegionListAddOne(3, 10, 0, list), 0);
  DbGetAppRegionListAllFem(list, &allFem);
  EXPECT_EQ(allFem, 0);
  // An id of 0 adds nothing.
  ASSERT_EQ(DbAppRegionListAddOne(124, 0, 0, list), 0);
  // Two members, 1 and 10; the add with id 0 returned success but left no slot.
  EXPECT_EQ(listIds(list->id()).size(), 2u);

  // The 0 in the middle is skipped and the ids after it are still read, giving 4 and 5.
  const int elems[] = {4, 0, 5};
  int listId = 0;
  ASSERT_EQ(DbCreateAppRegionListOfKindId(124, 3, elems, &listId), 0);
  EXPECT_EQ(listIds(listId), std::vector<int>({4, 5}));
  KdbRef<AppRegionList> elemList;
  ASSERT_EQ(DbGetAppRegionList(listId, elemList), 0);
  DbGetAppRegionListAllFem(elemList, &allFem);
  EXPECT_EQ(allFem, 1);

  // The caller's flag: an empty list takes it, an all-FE list loses it on 0.
  const int types[] = {124};
  const int ids[] = {9};
  // Element 9 is an FE item and would by itself leave the flag at 1. The 0 passed as second
  // argument clears it, so the flag can differ from what the members suggest.
  ASSERT_EQ(DbAppRegionListAddWithFlag(1, 0, types, ids, nullptr, elemList), 0);
  DbGetAppRegionListAllFem(elemList, &allFem);
  EXPECT_EQ(allFem, 0);
}

TEST_F(AppRegionTest, ReleaseRemovesOnlyUnreferencedItems) {
  KdbRef<AppRegionList> a, b;
  ASSERT_EQ(DbCreateAppRegionList(a), 0);
  ASSERT_EQ(DbCreateAppRegionList(b), 0);
  ASSERT_EQ(DbAppRegionListAddOne(1, 3, 0, a), 0);
  ASSERT_EQ(DbAppRegionListAddOne(1, 3, 0, b), 0);
  KdbRef<AppRegionItem> item;
  ASSERT_EQ(DbAppRegionItemLookup(1, 3, 0, item), 0);
  // Both lists still hold the item, so release does nothing and the caller's reference stays
  // valid.
  ASSERT_EQ(DbAppRegionItemRelease(item), 0);
  EXPECT_FALSE(item.isNull());
  ASSERT_EQ(DbAppRegionListRemoveItem(item, a), 0);
  EXPECT_FALSE(item.isNull());
  EXPECT_EQ(itemCount(), 1);
  // The item still exists, but list a no longer holds it, and that is reported as missing.
  EXPECT_EQ(DbAppRegionListRemoveItem(item, a), FA_STS_ITEM_MISSING);
  // Dropping the last link deletes the item and sets the caller's reference to null, so item must
  // not be used afterwards.
  ASSERT_EQ(DbAppRegionListRemoveItem(item, b), 0);
  EXPECT_TRUE(item.isNull());
  EXPECT_EQ(itemCount(), 0);
}

TEST_F(AppRegionTest, ReplaceAndMergeKeepListOrder) {
  KdbRef<AppRegionList> a, b;
  const int ids[] = {1, 2, 3};
  ASSERT_EQ(DbCreateAppRegionListOfKind(3, 124, ids, a), 0);
  const int idsB[] = {2, 9};
  ASSERT_EQ(DbCreateAppRegionListOfKind(2, 124, idsB, b), 0);
  // Both lists hold 2 but only b holds 9, so one merge covers replacing a slot and avoiding a
  // duplicate.
  KdbRef<AppRegionItem> two, nine;
  ASSERT_EQ(DbAppRegionItemLookup(124, 2, 0, two), 0);
  ASSERT_EQ(DbAppRegionItemLookup(124, 9, 0, nine), 0);
  // 2 into 9: list a gets 9 in 2's slot, list b (which holds 9) just loses 2.
  ASSERT_EQ(DbAppRegionItemMergeInto(two, nine), 0);
  EXPECT_EQ(listIds(a->id()), std::vector<int>({1, 9, 3}));
  EXPECT_EQ(listIds(b->id()), std::vector<int>({9}));
  EXPECT_TRUE(two.isNull());
  EXPECT_EQ(DbAppRegionItemLookup(124, 2, 0, two), FA_STS_ITEM_MISSING);
}

TEST_F(AppRegionTest, RemoveEntityCoversDependentKinds) {
  KdbRef<AppRegionList> list;
  // Read the three arrays by column. Removing element 5 also takes 153/5 and 154/5, whatever their
  // sub ids. 153/6 stays because its id differs, and 123/5 because its kind does not depend on the
  // element.
  const int types[] = {124, 153, 154, 153, 123};
  const int ids[] = {5, 5, 5, 6, 5};
  const int subs[] = {0, 1, 2, 1, 0};
  ASSERT_EQ(DbCreateAppRegionListTyped(5, types, ids, subs, list), 0);
  ASSERT_EQ(DbAppRegionListRemoveEntity(124, 5, list), 0);
  int n = 10;
  int t[10], i[10];
  ASSERT_EQ(DbGetAppRegionListItems(list->id(), &n, t, i, nullptr), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(t[0], 153);
  EXPECT_EQ(i[0], 6);
  EXPECT_EQ(t[1], 123);

  // Of the two members left, this drops 153/6 and keeps 123/5, although adding a 123 member to an
  // empty list sets the all-FE flag.
  ASSERT_EQ(DbAppRegionListRemoveFem(list), 0);
  EXPECT_EQ(listIds(list->id()), std::vector<int>({5}));
}

TEST_F(AppRegionTest, SubIdsOfAnEntityAscend) {
  KdbRef<AppRegionList> list;
  const int types[] = {149, 149, 149, 3};
  const int ids[] = {8, 8, 9, 8};
  // Entity 149/8 gets sub id 4 before 2, so the ascending result must come from sorting. 149/9 and
  // 3/8 each differ in one part of the key and must not be counted.
  const int subs[] = {4, 2, 1, 0};
  ASSERT_EQ(DbCreateAppRegionListTyped(4, types, ids, subs, list), 0);
  int count = -1;
  ASSERT_EQ(DbCountAppRegionItemsOfEntity(149, 8, &count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(DbCountAppRegionItemsOfEntity(149, 77, &count), 0);
  EXPECT_EQ(count, 0);
  int got[3] = {-1, -1, -1};
  int n = 3;
  ASSERT_EQ(DbGetAppRegionItemSubIdsN(149, 8, &n, got), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(got[0], 2);
  EXPECT_EQ(got[1], 4);
  // Only two sub ids exist, and the third slot changes from -1 to 0, so the call clears the unused
  // part of the array.
  EXPECT_EQ(got[2], 0);
}

TEST_F(AppRegionTest, BundleCountsByKind) {
  KdbRef<AppRegionBundle> bundle;
  ASSERT_EQ(DbAllocateAppRegionBundle(bundle), 0);
  const int elems[] = {1, 2, 3};
  KdbRef<AppRegionList> femList;
  ASSERT_EQ(DbCreateAppRegionListOfKind(3, 124, elems, femList), 0);
  ASSERT_EQ(DbAppRegionBundleAppendItem(femList, bundle), 0);
  int count = -1;
  ASSERT_EQ(DbCountAppRegionBundleItems(bundle, 102, &count), 0);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(DbCountAppRegionBundleItems(bundle, 103, &count), 0);
  EXPECT_EQ(count, 3);
  // 101 counts every member, 102 the geometric ones and 103 the FE ones; 104 is refused with a
  // status.
  EXPECT_EQ(DbCountAppRegionBundleItems(bundle, 104, &count), FA_STS_BAD_QUERY_KIND);

  // A mixed list: geometric and FE items counted apart.
  ASSERT_EQ(DbAppRegionListAddOne(3, 40, 0, femList), 0);
  ASSERT_EQ(DbCountAppRegionBundleItems(bundle, 102, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(DbCountAppRegionBundleItems(bundle, 101, &count), 0);
  EXPECT_EQ(count, 4);
  // Two slots for three FE members: the call fills both and succeeds, so n equal to the capacity
  // does not prove that nothing was left out.
  int n = 2;
  int types[2], ids[2];
  ASSERT_EQ(DbGetAppRegionBundleEntities(bundle, 103, &n, types, ids, nullptr), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ids[1], 2);
  n = 5;
  ASSERT_EQ(DbGetAppRegionBundleIds(bundle, 102, &n, ids), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ids[0], 40);
}

TEST_F(AppRegionTest, DeletingAListReleasesItsItems) {
  KdbRef<AppRegionList> a, b;
  const int ids[] = {1, 2};
  ASSERT_EQ(DbCreateAppRegionListOfKind(2, 123, ids, a), 0);
  // Takes only the first id, so item 1 is shared and item 2 belongs to list a alone. Deleting a
  // therefore removes item 2 and leaves one.
  ASSERT_EQ(DbCreateAppRegionListOfKind(1, 123, ids, b), 0);
  ASSERT_EQ(DbDeleteAppRegionList(a), 0);
  EXPECT_EQ(itemCount(), 1);
  int lists = -1;
  DbCountAppRegionLists(&lists);
  EXPECT_EQ(lists, 1);
  KdbRef<AppRegionItem> item;
  ASSERT_EQ(DbAppRegionItemLookup(123, 1, 0, item), 0);
  // Unlike a release, this deletes the item while list b still holds it, and b ends up empty.
  EXPECT_EQ(DbAppRegionItemDelete(item), 0);
  EXPECT_TRUE(item.isNull());
  EXPECT_EQ(listIds(b->id()).size(), 0u);
}

}  // namespace
