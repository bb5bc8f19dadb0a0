// Application-region bundle operations.
#include "db/fa/lbc/appbundle.h"

#include <vector>

#include "db/fa/lbc/lbcregionsteps.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/region/appregion.h"
#include "db/fa/region/namedregion.h"
#include "db/util/dbstatus.h"

namespace {

// Fills, queries, changes and deletes bundles, which are ordered lists whose entries are
// application region lists or named regions. Each link is stored twice, in the bundle's list and
// in the item's set of bundles, and abAppend and abRemoveAt keep the two in step. The filling
// functions need an empty bundle; later changes go through the list or named region that the
// bundle holds. Several changes also take the loads and boundary conditions of the bundle out of
// evaluation. Functions that change entries in a loop work from a copy made by abItems or take the
// front entry each time.
constexpr const char* kAbBundleTable = "AppRegionBundle";
constexpr const char* kAbItemTable = "AppRegionBundleItem";

// Copies the entries in bundle order, so an index in the result is also a position for abRemoveAt
// as long as the bundle has not changed. If the iterator cannot be started the result is empty,
// just as for an empty bundle.
std::vector<KdbRef<AppRegionBundleItem>> abItems(const KdbRef<AppRegionBundle>& bundle) {
  std::vector<KdbRef<AppRegionBundleItem>> out;
  BaseIter it;
  if (!bundle->appRegionBundleItems().initIterator(it).isOk()) return out;
  InstanceHandle h;
  while (it.next(h).isOk()) out.emplace_back(h);
  return out;
}

// A null handle is neither named nor a list. Subtypes of the two entities count as well.
bool abIsNamed(const InstanceHandle& h) { return !h.isNull() && h.getEntity()->isSubtypeOf(NamedAppRegion::entity); }
bool abIsList(const InstanceHandle& h) { return !h.isNull() && h.getEntity()->isSubtypeOf(AppRegionList::entity); }

// Appends a bundle item and records the bundle in the item's set.
int abAppend(const InstanceHandle& bundleItem, KdbRef<AppRegionBundle>& bundle) {
  KdbResult r = bundle->appRegionBundleItems().insert(bundleItem);
  if (r.isOk()) {
    KdbRef<AppRegionBundleItem> bi(bundleItem);
    r = bi->appRegionBundle().insert(bundle);
    // The bundle's list can hold an item twice but the item's set holds the bundle once, so a
    // duplicate here means that the link already exists.
    if (r.value() == kdbDuplicate) r = KdbResult();
  }
  return DbAppRegionResultToStatus(r, kAbItemTable);
}

// Removes the entry at `position` (0-based) of the bundle.
int abRemoveAt(KdbRef<AppRegionBundle>& bundle, int position) {
  KdbRefList<AppRegionBundleItem> items = bundle->appRegionBundleItems();
  items.positionStart();
  InstanceHandle h;
  // One more step than the position: for position 2 the third call of next puts the cursor, and h,
  // on the entry that removeCurrent takes out.
  for (int i = 0; i <= position; ++i) {
    KdbResult r = items.next(h);
    if (!r.isOk()) return DbAppRegionResultToStatus(r, kAbItemTable);
  }
  KdbResult r = items.removeCurrent();
  // The back link goes only with the last entry of the item. With entries A, B, A, removing
  // position 0 leaves A in the bundle, so its link must stay.
  if (r.isOk() && !items.contains(h)) {
    KdbRef<AppRegionBundleItem> bi(h);
    bi->appRegionBundle().remove(bundle);
  }
  return DbAppRegionResultToStatus(r, kAbItemTable);
}

// Removes the entry at `position`; a list goes with its items, a named region
// is only unlinked.
int abDropAt(KdbRef<AppRegionBundle>& bundle, int position, const InstanceHandle& bundleItem) {
  // The kind is checked before the removal, so an entry of another kind leaves the bundle
  // unchanged.
  if (!abIsList(bundleItem) && !abIsNamed(bundleItem)) return FA_STS_BUNDLE_ITEM_KIND;
  if (int st = abRemoveAt(bundle, position)) return st;
  if (abIsList(bundleItem)) {
    KdbRef<AppRegionList> list(bundleItem);
    // Must follow abRemoveAt, which takes this bundle out of the list's set. A list still held by
    // a bundle or a named region is kept; one that is in the same bundle twice goes with its
    // second entry.
    if (list->appRegionBundle().getCount() == 0 && list->namedAppRegion().getCount() == 0)
      return DbDeleteAppRegionList(list);
  }
  return 0;
}

}  // namespace

// ---- creation and filling ------------------------------------------------------------

int DbAllocateAppRegionBundle(KdbRef<AppRegionBundle>& bundle) {
  try {
    KdbResult r = Db::m_current ? Db::m_current->insert(bundle, AppRegionBundle::entity) : KdbResult(kdbNoDatabase);
    return DbAppRegionResultToStatus(r, kAbBundleTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCreateAppRegionBundleWithItem(const InstanceHandle& bundleItem, KdbRef<AppRegionBundle>& bundle) {
  if (int st = DbAllocateAppRegionBundle(bundle)) return st;
  return DbAppRegionBundleAppendItem(bundleItem, bundle);
}

int DbCreateAppRegionBundleWithNamedRegions(int n, char** names, KdbRef<AppRegionBundle>& bundle) {
  if (int st = DbAllocateAppRegionBundle(bundle)) return st;
  return DbAppRegionBundleSetNamedRegions(n, names, bundle);
}

int DbAppRegionBundleAppendItem(const InstanceHandle& bundleItem, KdbRef<AppRegionBundle>& bundle) {
  try {
    // Only an empty bundle is accepted, so a bundle filled through this function has exactly one
    // entry.
    if (bundle->appRegionBundleItems().getCount() != 0) return FA_STS_BUNDLE_HAS_ITEMS;
    return abAppend(bundleItem, bundle);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionBundleSetTyped(int n, const int* types, const int* ids, const int* subIds,
                              KdbRef<AppRegionBundle>& bundle) {
  // No entities is a success: no list is created and the bundle stays as it is.
  if (n == 0) return 0;
  KdbRef<AppRegionList> list;
  if (int st = DbCreateAppRegionListTyped(n, types, ids, subIds, list)) return st;
  return DbAppRegionBundleAppendItem(list, bundle);
}

int DbAppRegionBundleSetWithFlag(int n, int allFem, const int* types, const int* ids, const int* subIds,
                                 KdbRef<AppRegionBundle>& bundle) {
  if (n == 0) return 0;
  KdbRef<AppRegionList> list;
  if (int st = DbCreateAppRegionListWithFlag(n, allFem, types, ids, subIds, list)) return st;
  return DbAppRegionBundleAppendItem(list, bundle);
}

int DbAppRegionBundleSetNamedRegions(int n, char** names, KdbRef<AppRegionBundle>& bundle) {
  if (n == 0) return 0;
  try {
    // Tested once, before the loop. From the second name on the bundle is no longer empty, which
    // is why the names are added with abAppend and not with DbAppRegionBundleAppendItem.
    if (bundle->appRegionBundleItems().getCount() != 0) return FA_STS_BUNDLE_HAS_ITEMS;
    for (int i = 0; i < n; ++i) {
      // Null and empty names are passed over. An unknown name ends the call, and the regions
      // before it stay in the bundle.
      if (!names[i] || !names[i][0]) continue;
      KdbRef<NamedAppRegion> named;
      if (int st = DbGetNamedAppRegion(names[i], named)) return st;
      if (int st = abAppend(named, bundle)) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// The first entry decides: an existing list takes the entity, an empty bundle gets a new list for
// it, and a named region is refused, so its shared content is not changed from here.
int DbAppRegionBundleAddEntity(int entityType, int entityId, int entitySubId, KdbRef<AppRegionBundle>& bundle) {
  try {
    auto items = abItems(bundle);
    if (!items.empty()) {
      if (abIsNamed(items[0])) return FA_STS_NAMED_WHERE_LIST;
      if (!abIsList(items[0])) return FA_STS_BUNDLE_ITEM_KIND;
      KdbRef<AppRegionList> list(items[0]);
      return DbAppRegionListAddOne(entityType, entityId, entitySubId, list);
    }
    KdbRef<AppRegionList> list;
    // The addresses of the three parameters serve as arrays of length 1. The flag is set only when
    // the entity is of a FEM kind.
    if (int st = DbCreateAppRegionListWithFlag(1, DbIsFemKind(entityType) ? 1 : 0, &entityType, &entityId, &entitySubId,
                                               list))
      return st;
    return abAppend(list, bundle);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- queries -------------------------------------------------------------------------

int DbGetAppRegionBundleItemCount(const KdbRef<AppRegionBundle>& bundle, int* count) {
  *count = 0;
  try {
    *count = bundle->appRegionBundleItems().getCount();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Looks at the first entry only: 1 for a list, 2 for a named region and 0 for something else. An
// empty bundle also gives 1.
int DbGetAppRegionBundleItemKind(const KdbRef<AppRegionBundle>& bundle, int* kind) {
  *kind = 1;
  try {
    InstanceHandle first;
    if (!bundle->appRegionBundleItems().get(0, first).isOk()) return 0;
    *kind = abIsList(first) ? 1 : abIsNamed(first) ? 2 : 0;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Accepts a property region, whose bundle is returned, or a bundle, which is returned itself. The
// output is set to null first, so it holds no earlier bundle when the kind is refused.
int DbGetAppRegionBundleOfRegionBundle(const InstanceHandle& regionBundle, KdbRef<AppRegionBundle>& bundle) {
  bundle.setNull();
  try {
    if (regionBundle.isNull()) return FA_STS_BUNDLE_KIND;
    const Entity* e = regionBundle.getEntity();
    if (e->isSubtypeOf(PhysPropRegion::entity)) {
      KdbRef<PhysPropRegion> region(regionBundle);
      bundle = region->appRegionBundle();
      return 0;
    }
    if (e->isSubtypeOf(AppRegionBundle::entity)) {
      bundle = regionBundle;
      return 0;
    }
    return FA_STS_BUNDLE_KIND;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// A list counts as geometric only when its FEM flag is off, it has no runs and none of its items
// is of a FEM kind. Entries without a list are passed over, so an empty bundle gives 1.
int DbIsAppRegionBundleAllGeo(const KdbRef<AppRegionBundle>& bundle, int* flag) {
  *flag = 1;
  try {
    for (auto& bi : abItems(bundle)) {
      if (*flag != 1) break;
      KdbRef<AppRegionList> list;
      if (int st = DbAppRegionListOfBundleItem(bi, list)) return st;
      if (list.isNull()) continue;
      int geo = list->allFem() ? 0 : 1;
      if (geo) {
        std::vector<DbAppRegionRun> runs;
        if (int st = DbGetAppRegionListRuns(list, runs)) return st;
        if (!runs.empty()) geo = 0;
      }
      if (geo) {
        BaseIter it;
        list->appRegionItems().initIterator(it);
        KdbRef<AppRegionItem> item;
        while (geo && it.next(item).isOk())
          if (DbIsFemKind(item->entityType())) geo = 0;
      }
      *flag = geo;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Relies on the FEM flag of each list and does not look at the items. Unlike in the geometry
// check, an entry without a list makes the answer 0.
int DbIsNamedAppRegionBundleAllFem(const KdbRef<AppRegionBundle>& bundle, int* flag) {
  *flag = 1;
  try {
    for (auto& bi : abItems(bundle)) {
      if (*flag != 1) break;
      KdbRef<AppRegionList> list;
      if (int st = DbAppRegionListOfBundleItem(bi, list)) return st;
      *flag = !list.isNull() && list->allFem() ? 1 : 0;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionBundleHoldsList(const KdbRef<AppRegionList>& list, const KdbRef<AppRegionBundle>& bundle, int* found) {
  *found = 0;
  try {
    *found = bundle->appRegionBundleItems().contains(list) ? 1 : 0;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionBundleHoldsNamedRegion(const KdbRef<NamedAppRegion>& namedRegion, const KdbRef<AppRegionBundle>& bundle,
                                      int* found) {
  *found = 0;
  try {
    *found = bundle->appRegionBundleItems().contains(namedRegion) ? 1 : 0;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Searches upwards from the item: through each list that contains it, then through the named
// regions that own that list. The first holder found in the bundle is returned, and for one list a
// direct entry comes before a named region.
int DbFindBundleItemOfItem(const KdbRef<AppRegionItem>& item, const KdbRef<AppRegionBundle>& bundle, int* found,
                           KdbRef<AppRegionBundleItem>& bundleItem) {
  *found = 0;
  bundleItem.setNull();
  try {
    if (item.isNull()) return 0;
    KdbRefList<AppRegionBundleItem> held = bundle->appRegionBundleItems();
    BaseIter lists;
    item->appRegionList().initIterator(lists);
    KdbRef<AppRegionList> list;
    while (lists.next(list).isOk()) {
      if (held.contains(list)) {
        *found = 1;
        bundleItem = list;
        return 0;
      }
      BaseIter owners;
      list->namedAppRegion().initIterator(owners);
      KdbRef<NamedAppRegion> named;
      while (owners.next(named).isOk()) {
        if (held.contains(named)) {
          *found = 1;
          bundleItem = named;
          return 0;
        }
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- changes -------------------------------------------------------------------------

int DbSetAppRegionBundleAllFem(KdbRef<AppRegionBundle>& bundle) {
  try {
    for (auto& bi : abItems(bundle)) {
      KdbRef<AppRegionList> list;
      if (int st = DbAppRegionListOfBundleItem(bi, list)) return st;
      if (list.isNull()) continue;
      // Only the flag of the list is set; its items stay as they are. For a named region this is
      // the region's own list, so other bundles that hold the region see the change too.
      if (int st = DbAppRegionResultToStatus(list->set_allFem(KdbLogical(true)), "AppRegionList")) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// The item can be in several lists of the bundle, so each pass removes it from one holder and
// searches again. The loop ends when no holder is left or the handle has become null, so each
// removal must really take the item out.
int DbRemoveItemFromAppRegionBundle(KdbRef<AppRegionItem>& item, KdbRef<AppRegionBundle>& bundle) {
  try {
    int removals = 0;
    while (!item.isNull()) {
      int found = 0;
      KdbRef<AppRegionBundleItem> bi;
      if (int st = DbFindBundleItemOfItem(item, bundle, &found, bi)) return st;
      if (!found) break;
      int st;
      if (abIsNamed(bi)) {
        KdbRef<NamedAppRegion> named(bi);
        st = DbRemoveItemFromNamedAppRegion(item, named);
      } else if (abIsList(bi)) {
        KdbRef<AppRegionList> list(bi);
        st = DbAppRegionListRemoveItem(item, list);
      } else {
        st = FA_STS_BUNDLE_ITEM_KIND;
      }
      if (st) return st;
      ++removals;
    }
    // Evaluation is touched only when something was removed; a bundle that did not hold the item
    // keeps its state.
    if (removals > 0) return DbRemoveAppRegionBundleLbcsFromEval(bundle);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbRemoveEntityFromAppRegionBundle(int entityType, int entityId, KdbRef<AppRegionBundle>& bundle) {
  try {
    KdbRef<AppRegionItem> item;
    int st = DbAppRegionItemLookup(entityType, entityId, 0, item);
    if (st == 0) {
      // An entity without an item of its own is no error, because items for its faces, edges or
      // other dependents may still exist.
      if (int s = DbRemoveItemFromAppRegionBundle(item, bundle)) return s;
    } else if (st != FA_STS_ITEM_MISSING) {
      return st;
    }
    int dependents[2] = {0, 0};
    if (entityType == FA_KIND_SURFACE) dependents[0] = FA_KIND_SURFACE_SUB;
    if (entityType == FA_KIND_SOLID) dependents[0] = FA_KIND_SOLID_SUB;
    if (entityType == FA_KIND_ELEMENT) {
      dependents[0] = FA_KIND_ELEMENT_FACE;
      dependents[1] = FA_KIND_ELEMENT_EDGE;
    }
    // For element 12 this looks for face items and then edge items with entity id 12. A slot left
    // at 0 means that there is no further kind.
    for (int kind : dependents) {
      if (kind == 0) continue;
      KdbIter<AppRegionItem> it;
      AppRegionItemxEntity key;
      key.setAny(0, kind);
      key.setAny(1, entityId);
      // Only the first two key parts are set and used, so items match whatever their sub id is.
      if (!AppRegionItem::initIterator(it, key, 2).isOk()) continue;
      std::vector<KdbRef<AppRegionItem>> matches;
      KdbRef<AppRegionItem> dep;
      while (it.next(dep).isOk()) matches.push_back(dep);
      // The matches were collected first, because a removal may delete items that the iterator
      // would still have to visit.
      for (auto& m : matches)
        if (int s = DbRemoveItemFromAppRegionBundle(m, bundle)) return s;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbRemoveFemFromAppRegionBundle(KdbRef<AppRegionBundle>& bundle) {
  try {
    // Done before the lists are changed, and also when none of them turns out to hold FEM items.
    if (int st = DbRemoveAppRegionBundleLbcsFromEval(bundle)) return st;
    for (auto& bi : abItems(bundle)) {
      if (abIsNamed(bi)) return FA_STS_NAMED_WHERE_LIST;
      if (!abIsList(bi)) return FA_STS_BUNDLE_ITEM_KIND;
      KdbRef<AppRegionList> list(bi);
      if (int st = DbAppRegionListRemoveFem(list)) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbRemoveNamedRegionFromAppRegionBundle(const KdbRef<NamedAppRegion>& namedRegion, KdbRef<AppRegionBundle>& bundle) {
  try {
    auto items = abItems(bundle);
    // Searches from the back and removes the last matching entry only. When the region is not in
    // the bundle, the evaluation state is left alone.
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
      if (!items[static_cast<size_t>(i)].isSame(namedRegion)) continue;
      if (int st = DbRemoveAppRegionBundleLbcsFromEval(bundle)) return st;
      return abRemoveAt(bundle, i);
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbRemoveNamedRegionFromAllBundles(const KdbRef<NamedAppRegion>& namedRegion) {
  try {
    std::vector<KdbRef<AppRegionBundle>> bundles;
    BaseIter it;
    namedRegion->appRegionBundle().initIterator(it);
    KdbRef<AppRegionBundle> b;
    while (it.next(b).isOk()) bundles.push_back(b);
    // The bundles were copied first because each removal can take a bundle out of the region's
    // set, which the iterator was walking.
    for (auto i = bundles.rbegin(); i != bundles.rend(); ++i)
      if (int st = DbRemoveNamedRegionFromAppRegionBundle(namedRegion, *i)) return st;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Replaces the named regions of a bundle by one list with their items. Only the first entry is
// tested; a bundle that is empty or starts with something else is left as it is.
int DbFlattenAppRegionBundle(KdbRef<AppRegionBundle>& bundle) {
  try {
    auto items = abItems(bundle);
    if (items.empty() || !abIsNamed(items[0])) return 0;
    KdbRef<AppRegionList> flat;
    for (size_t i = 0; i < items.size(); ++i) {
      // Position 0 is right in each pass: the entries behind move up, so after i removals entry i
      // of the copy is at the front.
      if (int st = abRemoveAt(bundle, 0)) return st;
      KdbRef<AppRegionList> list;
      if (int st = DbAppRegionListOfBundleItem(items[i], list)) return st;
      // The first list is copied and the others are added to that copy, so the lists of the named
      // regions stay unchanged. A first region without a list gives an empty one, so that later
      // lists have a target.
      if (i == 0) {
        if (list.isNull()) {
          if (int st = DbCreateAppRegionList(flat)) return st;
        } else if (int st = DbAppRegionListCopy(list, flat)) {
          return st;
        }
      } else if (!list.isNull()) {
        if (int st = DbAppRegionListAppendList(list, flat)) return st;
      }
    }
    // All entries have been removed by now, which the append requires.
    return DbAppRegionBundleAppendItem(flat, bundle);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbMergeAppRegionBundles(KdbRef<AppRegionBundle>& bundle, KdbRef<AppRegionBundle>& intoBundle) {
  try {
    // Flattening first makes sure that items are added to a list of the target bundle and not to a
    // named region that other bundles may share.
    if (int st = DbFlattenAppRegionBundle(intoBundle)) return st;
    auto into = abItems(intoBundle);
    if (into.empty()) return 0;
    if (!abIsList(into[0])) return FA_STS_BUNDLE_ITEM_KIND;
    KdbRef<AppRegionList> target(into[0]);
    for (auto& bi : abItems(bundle)) {
      KdbRef<AppRegionList> list;
      if (int st = DbAppRegionListOfBundleItem(bi, list)) return st;
      // Both bundles can hold the same list; it is passed over, as it would otherwise be appended
      // to itself while being read.
      if (list.isNull() || list.isSame(target)) continue;
      if (int st = DbAppRegionListAppendList(list, target)) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbClearAppRegionBundle(KdbRef<AppRegionBundle>& bundle, int removeFromEval) {
  try {
    if (removeFromEval)
      if (int st = DbRemoveAppRegionBundleLbcsFromEval(bundle)) return st;
    // The count is taken once and the front entry is dropped each time, so 3 entries need three
    // passes at position 0.
    const int n = bundle->appRegionBundleItems().getCount();
    for (int i = 0; i < n; ++i) {
      InstanceHandle first;
      if (!bundle->appRegionBundleItems().get(0, first).isOk()) break;
      if (int st = abDropAt(bundle, 0, first)) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbDeleteAppRegionBundle(KdbRef<AppRegionBundle>& bundle, int removeFromEval) {
  try {
    if (removeFromEval)
      if (int st = DbRemoveAppRegionBundleLbcsFromEval(bundle)) return st;
    // A bundle that is still referred to is refused before its first entry is dropped, so it keeps
    // its content.
    if (DbAppRegionRefCount(bundle) != 0) return FA_STS_BUNDLE_REFERENCED;
    auto items = abItems(bundle);
    // Runs from the back so that the positions still to come stay valid: with 3 entries it drops
    // 2, 1 and 0. The bundle itself is removed only after the links in its items are gone.
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i)
      if (int st = abDropAt(bundle, i, items[static_cast<size_t>(i)])) return st;
    KdbResult r = bundle.remove();
    return DbAppRegionResultToStatus(r, kAbBundleTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
