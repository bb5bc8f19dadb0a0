// Lists of plain elements kept as runs of element ids: every reader answers as for items.
#include <utility>
#include <vector>

#include "db/fa/lbc/appbundle.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/region/appregion.h"
#include "db/util/dbintlist.h"
#include "tests/db/fa/region/fatest.h"
#include "utilities/memory/mem.h"

namespace {

using RunPairs = std::vector<std::pair<int, int>>;

// Builds application-region lists from plain elements and checks that storing them as first/last
// runs of ids gives the same answers as storing one item per element. Each test fills lists
// through listOf, then compares runs, which shows the storage, with members, which shows the
// content. When runs is empty but members is not, the list has been turned into items. An element
// held by two lists becomes a shared item, so tests that expect runs use ids no other live list
// holds.
class AppRegionRunsTest : public fatest::FaDbTest {
 protected:
  // Elements go in one call at a time, so runs have to grow from single adds. The checks are
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  static KdbRef<AppRegionList> listOf(const std::vector<int>& elements) {
    KdbRef<AppRegionList> list;
    EXPECT_EQ(DbCreateAppRegionList(list), 0);
    for (int id : elements) EXPECT_EQ(DbAppRegionListAddOne(FA_KIND_ELEMENT, id, 0, list), 0);
    return list;
  }
  // An empty result has two meanings, an empty list or a list kept as items, so callers pair it
  // with members to tell them apart.
  static RunPairs runs(const KdbRef<AppRegionList>& list) {
    std::vector<DbAppRegionRun> r;
    EXPECT_EQ(DbGetAppRegionListRuns(list, r), 0);
    RunPairs out;
    for (const DbAppRegionRun& run : r) out.emplace_back(run.first, run.last);
    return out;
  }
  // Members in list order as (kind, id, sub id).
  static std::vector<std::vector<int>> members(const KdbRef<AppRegionList>& list) {
    // The count by reference and the count by list id must agree before the members are read.
    int n = 0;
    EXPECT_EQ(DbCountAppRegionListMembers(list, &n), 0);
    int counted = -1;
    EXPECT_EQ(DbGetAppRegionListItemCount(list->id(), &counted), 0);
    EXPECT_EQ(counted, n);
    // The extra slot lets a reader that returns one member too many show up in got instead of
    // being cut off at n. It also keeps the arrays non-empty when n is 0.
    std::vector<int> types(static_cast<size_t>(n) + 1), ids(types.size()), subs(types.size());
    int got = n + 1;
    EXPECT_EQ(DbGetAppRegionListItems(list->id(), &got, types.data(), ids.data(), subs.data()), 0);
    EXPECT_EQ(got, n);
    std::vector<std::vector<int>> out;
    for (int i = 0; i < got; ++i) out.push_back({types[i], ids[i], subs[i]});
    return out;
  }
  static std::vector<std::vector<int>> elements(std::initializer_list<int> ids) {
    std::vector<std::vector<int>> out;
    for (int id : ids) out.push_back({FA_KIND_ELEMENT, id, 0});
    return out;
  }
  // Counts entities, including those inside runs, unlike AppRegionItem::getCount, which counts
  // stored item rows. A list kept as 1-5 adds 5 here and 0 there.
  static int itemCount() {
    int n = -1;
    EXPECT_EQ(DbCountAppRegionItems(&n), 0);
    return n;
  }
};

TEST_F(AppRegionRunsTest, EmptyListHasNeitherRunsNorMembers) {
  KdbRef<AppRegionList> list = listOf({});
  EXPECT_EQ(runs(list), RunPairs());
  EXPECT_TRUE(members(list).empty());
  EXPECT_EQ(itemCount(), 0);
  KdbRef<AppRegionList> holder;
  // Finding no run is not an error: the call returns 0 and the reference is null.
  EXPECT_EQ(DbGetAppRegionListOfElementRun(1, holder), 0);
  EXPECT_TRUE(holder.isNull());
}

TEST_F(AppRegionRunsTest, RunsKeepListOrderWithoutItemRows) {
  struct Case {
    std::vector<int> added;
    RunPairs runs;
  };
  // An id extends the last run when it is one above its end; otherwise it starts a new run at the
  // end of the list. So 1, 2, 3, 7, 8, 5 gives 1-3, 7-8, 5-5, unsorted, and 5, 4 gives two runs.
  // Ids already held are ignored, so 1, 2, 2, 3, 1 stays 1-3.
  const Case cases[] = {
      {{7}, {{7, 7}}},
      {{1, 2, 3, 4, 5}, {{1, 5}}},
      {{1, 2, 3, 7, 8, 5}, {{1, 3}, {7, 8}, {5, 5}}},
      {{5, 4}, {{5, 5}, {4, 4}}},
      {{1, 2, 2, 3, 1}, {{1, 3}}},
      {{1, 2, 3, 4, 5, 6}, {{1, 6}}},
      {{2147483646, 2147483647}, {{2147483646, 2147483647}}},
  };
  for (const Case& c : cases) {
    KdbRef<AppRegionList> list = listOf(c.added);
    EXPECT_EQ(runs(list), c.runs);
    std::vector<std::vector<int>> want;
    for (const auto& [first, last] : c.runs)
      for (int id = first; id >= first && id <= last; ++id) {
        want.push_back({FA_KIND_ELEMENT, id, 0});
        // Leaves before the increment, since in the last case the run ends at 2147483647 and ++id
        // would overflow.
        if (id == last) break;
      }
    EXPECT_EQ(members(list), want);
    int allFem = 0;
    EXPECT_EQ(DbGetAppRegionListAllFem(list, &allFem), 0);
    EXPECT_EQ(allFem, 1);
    // Still no item rows after all the reads above, so reading does not convert a list.
    EXPECT_EQ(AppRegionItem::getCount(), 0);
    // Later cases reuse ids such as 1. If this list stayed, those elements would sit in two lists
    // and become items.
    ASSERT_EQ(DbDeleteAppRegionList(list), 0);
    EXPECT_EQ(AppRegionRun::getCount(), 0);
  }
}

TEST_F(AppRegionRunsTest, ItemQueriesCountRunMembers) {
  KdbRef<AppRegionList> a = listOf({4, 5, 6, 1});
  const int node = 3;
  KdbRef<AppRegionList> b;
  ASSERT_EQ(DbCreateAppRegionListOfKind(1, FA_KIND_NODE, &node, b), 0);
  // Four members from the runs 4-6 and 1-1, plus the node item.
  EXPECT_EQ(itemCount(), 5);
  int n = -1;
  // Element 5 is neither end of the run 4-6, so a match needs a range test. Node 5 must not match
  // it, because kinds are kept apart.
  ASSERT_EQ(DbCountAppRegionItemsOfEntity(FA_KIND_ELEMENT, 5, &n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(DbCountAppRegionItemsOfEntity(FA_KIND_ELEMENT, 3, &n), 0);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(DbCountAppRegionItemsOfEntity(FA_KIND_NODE, 5, &n), 0);
  EXPECT_EQ(n, 0);
  std::vector<int> types(5), ids(5), subs(5);
  // The result is ordered by kind and then id, not by list: the node comes first, and element 1
  // precedes 4 although it was added last.
  ASSERT_EQ(DbGetAllAppRegionItems(5, types.data(), ids.data(), subs.data()), 0);
  EXPECT_EQ(types, std::vector<int>({FA_KIND_NODE, 124, 124, 124, 124}));
  EXPECT_EQ(ids, std::vector<int>({3, 1, 4, 5, 6}));
  // A run member reports the single sub id 0. The call allocates the array and the caller frees
  // it.
  IntList subIds{};
  ASSERT_EQ(DbGetAppRegionItemSubIds(FA_KIND_ELEMENT, 6, &subIds), 0);
  ASSERT_EQ(subIds.count, 1);
  EXPECT_EQ(subIds.items[0], 0);
  MEM_FREE(7, subIds.items);
  KdbRef<AppRegionList> holder;
  ASSERT_EQ(DbGetAppRegionListOfElementRun(6, holder), 0);
  EXPECT_TRUE(holder.isSame(a));
  // 7 lies just past the run 4-6. The holder still refers to list a from the call before, so this
  // also checks that a miss resets it to null.
  ASSERT_EQ(DbGetAppRegionListOfElementRun(7, holder), 0);
  EXPECT_TRUE(holder.isNull());
}

TEST_F(AppRegionRunsTest, ChangesThatNeedItemsTurnTheListIntoItemsInOrder) {
  // An item asked for, another kind, an element in another list, a removal.
  KdbRef<AppRegionList> a = listOf({1, 2, 3, 9});
  KdbRef<AppRegionItem> item;
  // The lookup has to hand out an item row, which a run does not have. The whole list is
  // converted, including 9 from the other run, and keeps its order.
  ASSERT_EQ(DbAppRegionItemLookup(FA_KIND_ELEMENT, 2, 0, item), 0);
  EXPECT_EQ(runs(a), RunPairs());
  EXPECT_EQ(members(a), elements({1, 2, 3, 9}));
  EXPECT_EQ(DbCountListsOfItem(item), 1);
  EXPECT_EQ(itemCount(), 4);
  // Elements added after that are items too.
  ASSERT_EQ(DbAppRegionListAddOne(FA_KIND_ELEMENT, 10, 0, a), 0);
  EXPECT_EQ(runs(a), RunPairs());
  // Five real rows: 1, 2, 3 and 9 from the conversion, and 10 added as an item.
  EXPECT_EQ(AppRegionItem::getCount(), 5);

  // Elements 1 and 2 already exist as items of list a, so this list shares those items and never
  // shows a run.
  KdbRef<AppRegionList> b = listOf({1, 2});
  EXPECT_EQ(runs(b), RunPairs());
  EXPECT_EQ(members(b), elements({1, 2}));
  KdbRef<AppRegionList> c = listOf({5, 6});
  // Runs hold elements only, so a node forces items. It has the same number as element 5 but is a
  // separate member.
  ASSERT_EQ(DbAppRegionListAddOne(FA_KIND_NODE, 5, 0, c), 0);
  EXPECT_EQ(runs(c), RunPairs());
  std::vector<std::vector<int>> want = elements({5, 6});
  want.push_back({FA_KIND_NODE, 5, 0});
  EXPECT_EQ(members(c), want);

  KdbRef<AppRegionList> d = listOf({20, 21, 22});
  // 21 is in the middle of d's run 20-22. Adding it here converts d as well, and both lists then
  // share one item for 21, as the count of 2 below shows.
  KdbRef<AppRegionList> e = listOf({21});
  EXPECT_EQ(runs(d), RunPairs());
  EXPECT_EQ(members(d), elements({20, 21, 22}));
  EXPECT_EQ(members(e), elements({21}));
  ASSERT_EQ(DbAppRegionItemLookup(FA_KIND_ELEMENT, 21, 0, item), 0);
  EXPECT_EQ(DbCountListsOfItem(item), 2);

  KdbRef<AppRegionList> f = listOf({30, 31, 32});
  ASSERT_EQ(DbAppRegionListRemoveEntity(FA_KIND_ELEMENT, 31, f), 0);
  EXPECT_EQ(members(f), elements({30, 32}));
  // No other list held 31, so removing it from f leaves no item behind.
  EXPECT_EQ(DbAppRegionItemLookup(FA_KIND_ELEMENT, 31, 0, item), FA_STS_ITEM_MISSING);
}

TEST_F(AppRegionRunsTest, ClearingAndRemovingFemDropRuns) {
  KdbRef<AppRegionList> a = listOf({1, 2, 3});
  ASSERT_EQ(DbAppRegionListRemoveFem(a), 0);
  EXPECT_TRUE(members(a).empty());
  KdbRef<AppRegionList> b = listOf({4, 5});
  ASSERT_EQ(DbAppRegionListClear(b), 0);
  EXPECT_TRUE(members(b).empty());
  // Checks the stored run rows too, since empty member lists alone would not reveal leftover rows.
  EXPECT_EQ(AppRegionRun::getCount(), 0);
  // A cleared list takes runs again.
  ASSERT_EQ(DbAppRegionListAddOne(FA_KIND_ELEMENT, 8, 0, b), 0);
  EXPECT_EQ(runs(b), RunPairs({{8, 8}}));
}

TEST_F(AppRegionRunsTest, CopiesAndMovesGiveTheSameMembers) {
  KdbRef<AppRegionList> a = listOf({1, 2, 3});
  KdbRef<AppRegionList> copy;
  ASSERT_EQ(DbAppRegionListCopy(a, copy), 0);
  EXPECT_EQ(members(copy), elements({1, 2, 3}));
  EXPECT_EQ(members(a), elements({1, 2, 3}));
  KdbRef<AppRegionList> b = listOf({7});
  KdbRef<AppRegionList> c = listOf({8, 9});
  // The source comes first and the destination second, so 8 and 9 go in after b's own 7.
  ASSERT_EQ(DbAppRegionListAppendList(c, b), 0);
  EXPECT_EQ(members(b), elements({7, 8, 9}));
  // Elements 1, 2 and 3 count once although both a and copy hold them; with 7, 8 and 9 that makes
  // 6.
  EXPECT_EQ(itemCount(), 6);
}

TEST_F(AppRegionRunsTest, RunsOfADeletedListDoNotReachItsSuccessor) {
  KdbRef<AppRegionList> a = listOf({1, 2});
  const int id = a->id();
  ASSERT_TRUE(a.remove().isOk());
  KdbRef<AppRegionList> b;
  ASSERT_EQ(DbCreateAppRegionList(b), 0);
  // New ids follow the largest one in use, so with the only list gone its id is given out again.
  // Runs left under that id would turn up in b.
  ASSERT_EQ(b->id(), id);
  EXPECT_TRUE(members(b).empty());
  ASSERT_EQ(DbAppRegionListAddOne(FA_KIND_ELEMENT, 1, 0, b), 0);
  EXPECT_EQ(members(b), elements({1}));
}

TEST_F(AppRegionRunsTest, BundleQueriesReadRuns) {
  KdbRef<AppRegionBundle> bundle;
  ASSERT_EQ(DbAllocateAppRegionBundle(bundle), 0);
  KdbRef<AppRegionList> list = listOf({3, 4, 5, 10});
  ASSERT_EQ(DbAppRegionBundleAppendItem(list, bundle), 0);
  int count = -1;
  for (int kind : {FA_QUERY_ALL, FA_QUERY_FEM}) {
    ASSERT_EQ(DbCountAppRegionBundleItems(bundle, kind, &count), 0);
    // Members are counted, not runs: 3-5 and 10-10 give 4.
    EXPECT_EQ(count, 4);
  }
  ASSERT_EQ(DbCountAppRegionBundleItems(bundle, FA_QUERY_GEO, &count), 0);
  EXPECT_EQ(count, 0);
  // Holds the capacity on entry and the number written on return. With three slots for four
  // members the output stops before 10, inside the limits and without an error.
  int n = 3;
  int types[3], ids[3], subs[3];
  ASSERT_EQ(DbGetAppRegionBundleItems(bundle, FA_QUERY_FEM, &n, types, ids, subs), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::vector<int>(ids, ids + 3), std::vector<int>({3, 4, 5}));
  EXPECT_EQ(std::vector<int>(types, types + 3), std::vector<int>(3, FA_KIND_ELEMENT));
  int geo = -1;
  ASSERT_EQ(DbIsAppRegionBundleAllGeo(bundle, &geo), 0);
  EXPECT_EQ(geo, 0);
}

}  // namespace
