// Application regions: shared items, lists of items, and the item queries of
// region bundles. Items (AppRegionItem) are unique per (kind, id, sub id) and
// shared by every list that names them; lists and bundles keep the inverse
// sets of their members up to date.
#pragma once

#include <vector>

#include "platform/kdb/kdb.h"

struct IntList;

// Entity kinds of application-region items.
constexpr int FA_KIND_POINT = 1;
constexpr int FA_KIND_CURVE = 2;
constexpr int FA_KIND_SURFACE = 3;
constexpr int FA_KIND_SOLID = 4;
constexpr int FA_KIND_NODE = 123;
constexpr int FA_KIND_ELEMENT = 124;
constexpr int FA_KIND_SOLID_SUB = 146;
constexpr int FA_KIND_SURFACE_SUB = 149;
constexpr int FA_KIND_ELEMENT_FACE = 153;
constexpr int FA_KIND_ELEMENT_EDGE = 154;
// Item kinds of a bundle query.
constexpr int FA_QUERY_ALL = 101;
constexpr int FA_QUERY_GEO = 102;
constexpr int FA_QUERY_FEM = 103;

// 1 for the FE kinds 123, 124, 153 and 154.
inline bool DbIsFemKind(int kind) {
  return kind == FA_KIND_NODE || kind == FA_KIND_ELEMENT || kind == FA_KIND_ELEMENT_FACE ||
         kind == FA_KIND_ELEMENT_EDGE;
}

// The kind followed by its dependent kinds (3 with 149, 4 with 146, 124 with
// 153 and 154); the number written.
inline int DbKindWithDependents(int kind, int kinds[3]) {
  kinds[0] = kind;
  if (kind == FA_KIND_SURFACE) {
    kinds[1] = FA_KIND_SURFACE_SUB;
    return 2;
  }
  if (kind == FA_KIND_SOLID) {
    kinds[1] = FA_KIND_SOLID_SUB;
    return 2;
  }
  if (kind == FA_KIND_ELEMENT) {
    kinds[1] = FA_KIND_ELEMENT_FACE;
    kinds[2] = FA_KIND_ELEMENT_EDGE;
    return 3;
  }
  return 1;
}

// Value 1 gives 13000256 for "AppRegionItem", else 13000119; value 3 gives
// 13000025 for "NamedAppRegion", else 13000004; others DbKdbResultToStatus.
int DbAppRegionResultToStatus(const KdbResult& result, const char* tableName);

// References to an instance other than the inverse sets kept by these
// functions (an item's lists, a list's named regions, a bundle item's bundles,
// a bundle's property regions).
int DbAppRegionRefCount(const InstanceHandle& h);

// ---- items ---------------------------------------------------------------------------
int DbAppRegionItemLookup(int type, int id, int subId, KdbRef<AppRegionItem>& item);
// *created (when given) tells whether the item was made by this call.
int DbAppRegionItemFindOrCreate(int type, int id, int subId, KdbRef<AppRegionItem>& item, bool* created = nullptr);
// Removes an unreferenced item and nulls the handle.
int DbAppRegionItemRelease(KdbRef<AppRegionItem>& item);
int DbAppRegionItemDelete(KdbRef<AppRegionItem>& item);
int DbCountAppRegionItems(int* count);
int DbCountAppRegionItemsOfEntity(int type, int id, int* count);
int DbGetAllAppRegionItems(int n, int* types, int* ids, int* subIds);
int DbGetAppRegionItemSubIds(int type, int id, IntList* subIds);
// *n: capacity in, number written out.
int DbGetAppRegionItemSubIdsN(int type, int id, int* n, int* subIds);

// ---- lists ---------------------------------------------------------------------------
int DbCreateAppRegionList(KdbRef<AppRegionList>& list);
int DbGetAppRegionList(int id, KdbRef<AppRegionList>& list);
int DbCountAppRegionLists(int* count);
int DbGetAllAppRegionListIds(int n, int* ids);
// The largest application region id + 1 (1 when there is none); 29001001
// when the id work array cannot be had.
int DbFGetNextRegionId(int* id);
int DbGetAppRegionListItemCount(int id, int* count);
int DbGetAppRegionListAllFem(const KdbRef<AppRegionList>& list, int* allFem);
int DbGetAppRegionListItems(int id, int* n, int* types, int* ids, int* subIds);
// An item made just before (fresh) is in no list yet, so the membership check is left out.
int DbAppRegionListAppend(KdbRef<AppRegionList>& list, KdbRef<AppRegionItem>& item, bool fresh = false);
// Adds element `id` (sub id 0) as DbAppRegionListAddOne does, leaving allFem as it is.
int DbAppRegionListAddElement(int id, KdbRef<AppRegionList>& list);
int DbAppRegionListAddOne(int type, int id, int subId, KdbRef<AppRegionList>& list);
int DbAppRegionListAddOfKind(int n, int type, const int* ids, KdbRef<AppRegionList>& list);
int DbAppRegionListAddTyped(int n, const int* types, const int* ids, const int* subIds, KdbRef<AppRegionList>& list);
int DbAppRegionListAddWithFlag(int n, int allFem, const int* types, const int* ids, const int* subIds,
                               KdbRef<AppRegionList>& list);
int DbCreateAppRegionListOfKind(int n, int type, const int* ids, KdbRef<AppRegionList>& list);
int DbCreateAppRegionListTyped(int n, const int* types, const int* ids, const int* subIds, KdbRef<AppRegionList>& list);
int DbCreateAppRegionListWithFlag(int n, int allFem, const int* types, const int* ids, const int* subIds,
                                  KdbRef<AppRegionList>& list);
int DbCreateAppRegionListOfKindId(int type, int n, const int* ids, int* listId);
int DbAppRegionListRemoveItem(KdbRef<AppRegionItem>& item, KdbRef<AppRegionList>& list);
int DbAppRegionItemRemoveFromAllLists(KdbRef<AppRegionItem>& item);
int DbAppRegionListReplaceItem(KdbRef<AppRegionItem>& item, KdbRef<AppRegionItem>& newItem,
                               KdbRef<AppRegionList>& list);
int DbAppRegionItemMergeInto(KdbRef<AppRegionItem>& item, KdbRef<AppRegionItem>& other);
int DbAppRegionListRemoveEntity(int type, int id, KdbRef<AppRegionList>& list);
int DbAppRegionListRemoveFem(KdbRef<AppRegionList>& list);
int DbAppRegionListAppendList(KdbRef<AppRegionList>& fromList, KdbRef<AppRegionList>& toList);
int DbAppRegionListCopy(KdbRef<AppRegionList>& fromList, KdbRef<AppRegionList>& newList);
int DbAppRegionListClear(KdbRef<AppRegionList>& list);
int DbAppRegionListRemoveAll(KdbRef<AppRegionList>& list);
int DbDeleteAppRegionList(KdbRef<AppRegionList>& list);
int DbCountListsOfItem(const KdbRef<AppRegionItem>& item);

// ---- compact membership ------------------------------------------------------------------
// A list whose members are all elements (kind 124, sub id 0) without items of their own keeps
// them as runs of consecutive ids in list order instead of items; the functions above answer
// the same for either storage. An element lies in at most one run of all lists.
struct DbAppRegionRun {
  int first;
  int last;
};
// The runs of the list in list order (none for a list of items).
int DbGetAppRegionListRuns(const KdbRef<AppRegionList>& list, std::vector<DbAppRegionRun>& runs);
// The list whose runs hold element `id` (null when none).
int DbGetAppRegionListOfElementRun(int id, KdbRef<AppRegionList>& list);
// Members of the list, runs and items.
int DbCountAppRegionListMembers(const KdbRef<AppRegionList>& list, int* count);
// Turns the runs of the list into items (for work on the list's items themselves).
int DbAppRegionListMakeItems(KdbRef<AppRegionList>& list);
// Turns into items the runs of every list that holds one of the n elements.
int DbAppRegionMakeItemsOfElements(int n, const int* ids);

// ---- bundle queries ------------------------------------------------------------------------
// The list of a bundle item (its own, or a named region's); 13000260 for
// another kind.
int DbAppRegionListOfBundleItem(const InstanceHandle& bundleItem, KdbRef<AppRegionList>& list);
int DbCountAppRegionBundleItems(const KdbRef<AppRegionBundle>& bundle, int kind, int* count);
// *n: capacity in, number written out; types and subIds may be null.
int DbGetAppRegionBundleItems(const KdbRef<AppRegionBundle>& bundle, int kind, int* n, int* types, int* ids,
                              int* subIds);
int DbGetAppRegionBundleIds(const KdbRef<AppRegionBundle>& bundle, int kind, int* n, int* ids);
int DbGetAppRegionBundleEntities(const KdbRef<AppRegionBundle>& bundle, int kind, int* n, int* types, int* ids,
                                 int* subIds);
