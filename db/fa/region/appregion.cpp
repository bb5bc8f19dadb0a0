// Application-region items and lists, and the item queries of bundles.
#include "db/fa/region/appregion.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcregionsteps.h"
#include "db/fa/pp/ppstatus.h"
#include "db/util/dbintlist.h"
#include "utilities/memory/mem.h"
#include "db/util/dbstatus.h"

namespace {

constexpr const char* kArItemTable = "AppRegionItem";
constexpr const char* kArListTable = "AppRegionList";
constexpr int kArNoWorkMemory = 29001001;

// Distinct members (first occurrence kept).
template <class T>
std::vector<KdbRef<T>> arDistinct(const std::vector<KdbRef<T>>& v) {
  std::vector<KdbRef<T>> out;
  std::vector<std::int64_t> seen;
  for (const auto& m : v) {
    std::int64_t id = m.getAutoId();
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    out.push_back(m);
  }
  return out;
}

bool arAllFem(const KdbRef<AppRegionList>& list) { return !list.isNull() && list->allFem(); }

int arSetAllFem(KdbRef<AppRegionList>& list, bool value) {
  return DbAppRegionResultToStatus(list->set_allFem(KdbLogical(value)), kArListTable);
}

bool arIsDependentKind(int kind, int dependent) {
  switch (kind) {
    case FA_KIND_SURFACE:
      return dependent == FA_KIND_SURFACE_SUB;
    case FA_KIND_SOLID:
      return dependent == FA_KIND_SOLID_SUB;
    case FA_KIND_ELEMENT:
      return dependent == FA_KIND_ELEMENT_FACE || dependent == FA_KIND_ELEMENT_EDGE;
    default:
      return false;
  }
}

// Adds one entity (id 0 adds nothing); the caller keeps allFem.
int arAddEntity(int type, int id, int subId, KdbRef<AppRegionList>& list) {
  if (id == 0) return 0;
  KdbRef<AppRegionItem> item;
  bool created = false;
  if (int st = DbAppRegionItemFindOrCreate(type, id, subId, item, &created)) return st;
  return DbAppRegionListAppend(list, item, created);
}

// Removes the items of `list` selected by `pick`, releasing each.
template <class Pick>
int arRemoveWhere(KdbRef<AppRegionList>& list, Pick pick) {
  auto items = arDistinct(DbAggregateMembers<AppRegionItem>(list->appRegionItems()));
  for (auto& item : items) {
    if (!pick(item->entityType())) continue;
    if (int st = DbAppRegionListRemoveItem(item, list)) return st;
  }
  return 0;
}

int arBundleWalk(const KdbRef<AppRegionBundle>& bundle, int kind, int capacity, int* written, int* types, int* ids,
                 int* subIds, bool fillOnly) {
  if (kind < FA_QUERY_ALL || kind > FA_QUERY_FEM) return FA_STS_BAD_QUERY_KIND;
  int n = 0;
  for (auto& bi : DbAggregateMembers<AppRegionBundleItem>(bundle->appRegionBundleItems())) {
    KdbRef<AppRegionList> list;
    if (int st = DbAppRegionListOfBundleItem(bi, list)) {
      *written = n;
      return st;
    }
    if (list.isNull()) continue;
    const bool allFem = list->allFem();
    if (kind == FA_QUERY_GEO && allFem) continue;
    if (!fillOnly && (kind == FA_QUERY_ALL || (kind == FA_QUERY_FEM && allFem))) {
      n += list->appRegionItems().getCount();
      continue;
    }
    for (auto& item : DbAggregateMembers<AppRegionItem>(list->appRegionItems())) {
      if (fillOnly && n >= capacity) break;
      const int type = item->entityType();
      if (kind == FA_QUERY_FEM && !DbIsFemKind(type)) continue;
      if (kind == FA_QUERY_GEO && DbIsFemKind(type)) continue;
      if (fillOnly) {
        if (types) types[n] = type;
        ids[n] = item->entityId();
        if (subIds) subIds[n] = item->entitySubId();
      }
      ++n;
    }
    if (fillOnly && n >= capacity) break;
  }
  *written = n;
  return 0;
}

}  // namespace

int DbAppRegionResultToStatus(const KdbResult& result, const char* tableName) {
  if (result.isOk()) return 0;
  const std::string table = tableName ? tableName : "";
  if (result.value() == kdbNotFound) return table == kArItemTable ? FA_STS_ITEM_MISSING : FA_STS_REGION_MISSING;
  if (result.value() == kdbDuplicate) return table == "NamedAppRegion" ? FA_STS_DUPLICATE_NAME : DB_STS_DUPLICATE;
  return DbKdbResultToStatus(result);
}

int DbAppRegionRefCount(const InstanceHandle& h) {
  if (h.isNull()) return 0;
  int n = h.getReferenceCount();
  const Entity* e = h.getEntity();
  if (e->isSubtypeOf(AppRegionList::entity)) {
    KdbRef<AppRegionList> list(h);
    for (auto& item : arDistinct(DbAggregateMembers<AppRegionItem>(list->appRegionItems())))
      if (item->appRegionList().contains(list)) --n;
  } else if (e->isSubtypeOf(NamedAppRegion::entity)) {
    KdbRef<NamedAppRegion> named(h);
    KdbRef<AppRegionList> list = named->appRegionList();
    if (!list.isNull() && list->namedAppRegion().contains(named)) --n;
  } else if (e->isSubtypeOf(AppRegionBundle::entity)) {
    KdbRef<AppRegionBundle> bundle(h);
    for (auto& bi : arDistinct(DbAggregateMembers<AppRegionBundleItem>(bundle->appRegionBundleItems())))
      if (bi->appRegionBundle().contains(bundle)) --n;
  } else if (e->isSubtypeOf(PhysPropRegion::entity)) {
    KdbRef<PhysPropRegion> region(h);
    KdbRef<AppRegionBundle> bundle = region->appRegionBundle();
    if (!bundle.isNull() && bundle->physPropRegion().contains(region)) --n;
  }
  return n < 0 ? 0 : n;
}

// ---- items ---------------------------------------------------------------------------

int DbAppRegionItemLookup(int type, int id, int subId, KdbRef<AppRegionItem>& item) {
  try {
    KdbResult r = AppRegionItem::lookup(item, type, id, subId);
    if (r.value() == kdbNotFound) return FA_STS_ITEM_MISSING;
    return DbAppRegionResultToStatus(r, kArItemTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionItemFindOrCreate(int type, int id, int subId, KdbRef<AppRegionItem>& item, bool* created) {
  // Runs of new items cost one insert each, runs of existing ones one lookup.
  static bool insertFirst = false;
  if (created) *created = false;
  try {
    KdbResult r;
    bool inserted = false;
    if (insertFirst) {
      r = AppRegionItem::insert(item, type, id, subId);
      inserted = true;
      if (r.value() == kdbDuplicate) {
        r = AppRegionItem::lookup(item, type, id, subId);
        insertFirst = false;
        inserted = false;
      }
    } else {
      r = AppRegionItem::lookup(item, type, id, subId);
      if (r.value() == kdbNotFound) {
        r = AppRegionItem::insert(item, type, id, subId);
        insertFirst = true;
        inserted = true;
      }
    }
    if (created) *created = inserted && r.isOk();
    return DbAppRegionResultToStatus(r, kArItemTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionItemRelease(KdbRef<AppRegionItem>& item) {
  try {
    if (item.isNull() || DbAppRegionRefCount(item) != 0) return 0;
    KdbResult r = item.remove();
    item.setNull();
    return DbAppRegionResultToStatus(r, kArItemTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionItemDelete(KdbRef<AppRegionItem>& item) {
  try {
    if (int st = DbAppRegionItemRelease(item)) return st;
    if (item.isNull()) return 0;
    if (int st = DbAppRegionItemRemoveFromAllLists(item)) return st;
    if (item.isNull()) return 0;
    if (DbAppRegionRefCount(item) != 0) {
      if (int st = DbDeleteLbcFemRegionsOfItem(item)) return st;
    }
    if (int st = DbAppRegionItemRelease(item)) return st;
    return item.isNull() ? 0 : FA_STS_ITEM_REFERENCED;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCountAppRegionItems(int* count) {
  *count = 0;
  try {
    *count = AppRegionItem::getCount();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCountAppRegionItemsOfEntity(int type, int id, int* count) {
  *count = 0;
  try {
    KdbIter<AppRegionItem> it;
    AppRegionItemxEntity key;
    key.setAny(0, type);
    key.setAny(1, id);
    KdbResult r = AppRegionItem::initIterator(it, key, 2);
    if (!r.isOk()) return r.value() == kdbNotFound ? 0 : DbAppRegionResultToStatus(r, kArItemTable);
    *count = it.getCount();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAllAppRegionItems(int n, int* types, int* ids, int* subIds) {
  try {
    KdbIter<AppRegionItem> it;
    KdbResult r = AppRegionItem::getAll(it);
    if (!r.isOk()) return DbAppRegionResultToStatus(r, kArItemTable);
    KdbRef<AppRegionItem> item;
    for (int i = 0; i < n && it.next(item).isOk(); ++i) {
      if (types) types[i] = item->entityType();
      ids[i] = item->entityId();
      if (subIds) subIds[i] = item->entitySubId();
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionItemSubIds(int type, int id, IntList* subIds) {
  try {
    KdbIter<AppRegionItem> it;
    AppRegionItemxEntity key;
    key.setAny(0, type);
    key.setAny(1, id);
    KdbResult r = AppRegionItem::initIterator(it, key, 2);
    if (!r.isOk()) return r.value() == kdbNotFound ? 0 : DbAppRegionResultToStatus(r, kArItemTable);
    KdbRef<AppRegionItem> item;
    while (it.next(item).isOk())
      if (int st = listAdd(subIds, item->entitySubId())) return st;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionItemSubIdsN(int type, int id, int* n, int* subIds) {
  const int capacity = *n;
  for (int i = 0; i < capacity; ++i) subIds[i] = 0;
  *n = 0;
  IntList list{};
  int st = DbGetAppRegionItemSubIds(type, id, &list);
  if (st == 0) {
    const int m = std::min(capacity, list.count);
    for (int i = 0; i < m; ++i) subIds[i] = list.items[i];
    *n = m;
  }
  MEM_FREE(7, list.items);
  return st;
}

// ---- lists ---------------------------------------------------------------------------

int DbCreateAppRegionList(KdbRef<AppRegionList>& list) {
  try {
    AppRegionListid key;
    KdbResult r = AppRegionList::lookupMax(key, 0);
    int id = 1;
    if (r.isOk())
      id = static_cast<int>(key.getInt(0)) + 1;
    else if (r.value() != kdbNotFound)
      return DbAppRegionResultToStatus(r, kArListTable);
    r = AppRegionList::insert(list, id);
    if (r.isOk()) r = list->set_allFem(KdbLogical(false));
    return DbAppRegionResultToStatus(r, kArListTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionList(int id, KdbRef<AppRegionList>& list) {
  if (id == 0) return FA_STS_REGION_MISSING;
  try {
    return DbAppRegionResultToStatus(AppRegionList::lookup(list, id), kArListTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCountAppRegionLists(int* count) {
  *count = 0;
  try {
    *count = AppRegionList::getCount();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAllAppRegionListIds(int n, int* ids) {
  for (int i = 0; i < n; ++i) ids[i] = 0;
  try {
    KdbIter<AppRegionList> it;
    KdbResult r = AppRegionList::getAll(it);
    if (!r.isOk()) return DbAppRegionResultToStatus(r, kArListTable);
    KdbRef<AppRegionList> list;
    for (int i = 0; i < n && it.next(list).isOk(); ++i) ids[i] = list->id();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetNextRegionId(int* id) {
  *id = 0;
  int count = 0;
  if (int st = DbCountAppRegionLists(&count)) return st;
  if (count <= 0) {
    *id = 1;
    return 0;
  }
  std::vector<int> ids;
  try {
    ids.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return kArNoWorkMemory;
  }
  if (int st = DbGetAllAppRegionListIds(count, ids.data())) return st;
  *id = *std::max_element(ids.begin(), ids.end()) + 1;
  return 0;
}

int DbGetAppRegionListItemCount(int id, int* count) {
  *count = 0;
  try {
    KdbRef<AppRegionList> list;
    if (int st = DbGetAppRegionList(id, list)) return st;
    *count = list->appRegionItems().getCount();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionListAllFem(const KdbRef<AppRegionList>& list, int* allFem) {
  *allFem = 0;
  try {
    *allFem = arAllFem(list) ? 1 : 0;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionListItems(int id, int* n, int* types, int* ids, int* subIds) {
  if (*n == 0) return 0;
  const int capacity = *n;
  *n = 0;
  try {
    KdbRef<AppRegionList> list;
    if (int st = DbGetAppRegionList(id, list)) return st;
    int i = 0;
    for (auto& item : DbAggregateMembers<AppRegionItem>(list->appRegionItems())) {
      if (i >= capacity) break;
      if (types) types[i] = item->entityType();
      ids[i] = item->entityId();
      if (subIds) subIds[i] = item->entitySubId();
      *n = ++i;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListAppend(KdbRef<AppRegionList>& list, KdbRef<AppRegionItem>& item, bool fresh) {
  try {
    KdbRefList<AppRegionItem> items = list->appRegionItems();
    if (!fresh && items.contains(item)) return 0;
    KdbResult r = items.insert(item);
    if (r.isOk()) {
      r = item->appRegionList().insert(list);
      if (r.value() == kdbDuplicate) r = KdbResult();
    }
    return DbAppRegionResultToStatus(r, kArListTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListAddOne(int type, int id, int subId, KdbRef<AppRegionList>& list) {
  if (id == 0) return 0;
  try {
    const bool wasEmpty = list->appRegionItems().getCount() == 0;
    if (int st = arAddEntity(type, id, subId, list)) return st;
    if (wasEmpty) return arSetAllFem(list, DbIsFemKind(type));
    if (!DbIsFemKind(type) && list->allFem()) return arSetAllFem(list, false);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListAddOfKind(int n, int type, const int* ids, KdbRef<AppRegionList>& list) {
  try {
    const bool keep = list->appRegionItems().getCount() == 0 || list->allFem();
    for (int i = 0; i < n; ++i)
      if (int st = arAddEntity(type, ids[i], 0, list)) return st;
    return arSetAllFem(list, keep && DbIsFemKind(type));
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListAddTyped(int n, const int* types, const int* ids, const int* subIds, KdbRef<AppRegionList>& list) {
  try {
    bool fem = list->appRegionItems().getCount() == 0 || list->allFem();
    for (int i = 0; i < n; ++i) {
      if (ids[i] == 0) continue;
      if (int st = arAddEntity(types[i], ids[i], subIds ? subIds[i] : 0, list)) return st;
      fem = fem && DbIsFemKind(types[i]);
    }
    return arSetAllFem(list, fem);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListAddWithFlag(int n, int allFem, const int* types, const int* ids, const int* subIds,
                               KdbRef<AppRegionList>& list) {
  try {
    const bool wasEmpty = list->appRegionItems().getCount() == 0;
    const bool wasAllFem = list->allFem();
    for (int i = 0; i < n; ++i)
      if (int st = arAddEntity(types[i], ids[i], subIds ? subIds[i] : 0, list)) return st;
    if (wasEmpty) return arSetAllFem(list, allFem != 0);
    if (wasAllFem && !allFem) return arSetAllFem(list, false);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCreateAppRegionListOfKind(int n, int type, const int* ids, KdbRef<AppRegionList>& list) {
  if (int st = DbCreateAppRegionList(list)) return st;
  return DbAppRegionListAddOfKind(n, type, ids, list);
}

int DbCreateAppRegionListTyped(int n, const int* types, const int* ids, const int* subIds,
                               KdbRef<AppRegionList>& list) {
  if (int st = DbCreateAppRegionList(list)) return st;
  return DbAppRegionListAddTyped(n, types, ids, subIds, list);
}

int DbCreateAppRegionListWithFlag(int n, int allFem, const int* types, const int* ids, const int* subIds,
                                  KdbRef<AppRegionList>& list) {
  if (int st = DbCreateAppRegionList(list)) return st;
  return DbAppRegionListAddWithFlag(n, allFem, types, ids, subIds, list);
}

int DbCreateAppRegionListOfKindId(int type, int n, const int* ids, int* listId) {
  *listId = 0;
  KdbRef<AppRegionList> list;
  int st = DbCreateAppRegionListOfKind(n, type, ids, list);
  try {
    if (!list.isNull()) *listId = list->id();
  }
  DB_CATCH_RETURN_ZERO
  return st;
}

int DbAppRegionListRemoveItem(KdbRef<AppRegionItem>& item, KdbRef<AppRegionList>& list) {
  try {
    if (item.isNull() || list.isNull()) return FA_STS_ITEM_MISSING;
    const int before = item->appRegionList().getCount();
    if (before == 0) return FA_STS_ITEM_MISSING;
    KdbRefList<AppRegionItem> items = list->appRegionItems();
    int removed = 0;
    while (items.remove(item).isOk()) ++removed;
    if (removed == 0) return FA_STS_ITEM_MISSING;
    item->appRegionList().remove(list);
    if (item->appRegionList().getCount() != before) return DbAppRegionItemRelease(item);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionItemRemoveFromAllLists(KdbRef<AppRegionItem>& item) {
  try {
    if (item.isNull()) return 0;
    for (auto& list : DbAggregateMembers<AppRegionList>(item->appRegionList())) {
      if (item.isNull()) break;
      if (int st = DbAppRegionListRemoveItem(item, list)) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListReplaceItem(KdbRef<AppRegionItem>& item, KdbRef<AppRegionItem>& newItem,
                               KdbRef<AppRegionList>& list) {
  try {
    if (item.isNull() || newItem.isNull()) return FA_STS_ITEM_MISSING;
    const int before = item->appRegionList().getCount();
    KdbRefList<AppRegionItem> items = list->appRegionItems();
    items.positionStart();
    InstanceHandle h;
    int replaced = 0;
    while (items.next(h).isOk()) {
      if (!h.isSame(item)) continue;
      KdbResult r = items.removeCurrent();
      if (r.isOk()) r = items.addItemAfterCurrent(newItem);
      if (!r.isOk()) return DbAppRegionResultToStatus(r, kArListTable);
      ++replaced;
    }
    if (replaced == 0) return FA_STS_ITEM_MISSING;
    item->appRegionList().remove(list);
    KdbResult r = newItem->appRegionList().insert(list);
    if (!r.isOk() && r.value() != kdbDuplicate) return DbAppRegionResultToStatus(r, kArListTable);
    if (DbAppRegionRefCount(item) == 0 || item->appRegionList().getCount() != before)
      return DbAppRegionItemRelease(item);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionItemMergeInto(KdbRef<AppRegionItem>& item, KdbRef<AppRegionItem>& other) {
  try {
    if (item.isNull()) return 0;
    for (auto& list : DbAggregateMembers<AppRegionList>(item->appRegionList())) {
      if (item.isNull()) break;
      int st = list->appRegionItems().contains(other) ? DbAppRegionListRemoveItem(item, list)
                                                      : DbAppRegionListReplaceItem(item, other, list);
      if (st) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListRemoveEntity(int type, int id, KdbRef<AppRegionList>& list) {
  try {
    auto items = arDistinct(DbAggregateMembers<AppRegionItem>(list->appRegionItems()));
    for (auto& item : items) {
      const int kind = item->entityType();
      if (item->entityId() != id || (kind != type && !arIsDependentKind(type, kind))) continue;
      if (int st = DbAppRegionListRemoveItem(item, list)) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListRemoveFem(KdbRef<AppRegionList>& list) {
  try {
    return arRemoveWhere(list, [](int kind) {
      return kind == FA_KIND_ELEMENT || kind == FA_KIND_ELEMENT_FACE || kind == FA_KIND_ELEMENT_EDGE;
    });
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListAppendList(KdbRef<AppRegionList>& fromList, KdbRef<AppRegionList>& toList) {
  try {
    if (!fromList->allFem() && toList->allFem())
      if (int st = arSetAllFem(toList, false)) return st;
    for (auto& item : DbAggregateMembers<AppRegionItem>(fromList->appRegionItems()))
      if (int st = DbAppRegionListAppend(toList, item)) return st;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListCopy(KdbRef<AppRegionList>& fromList, KdbRef<AppRegionList>& newList) {
  try {
    if (int st = DbCreateAppRegionList(newList)) return st;
    if (int st = arSetAllFem(newList, fromList->allFem())) return st;
    for (auto& item : DbAggregateMembers<AppRegionItem>(fromList->appRegionItems()))
      if (int st = DbAppRegionListAppend(newList, item)) return st;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListClear(KdbRef<AppRegionList>& list) {
  try {
    auto items = DbAggregateMembers<AppRegionItem>(list->appRegionItems());
    KdbRefList<AppRegionItem> agg = list->appRegionItems();
    for (auto i = items.rbegin(); i != items.rend(); ++i) {
      KdbRef<AppRegionItem> item = *i;
      KdbResult r = agg.remove(item);
      if (!r.isOk()) return DbAppRegionResultToStatus(r, kArListTable);
      if (!agg.contains(item)) item->appRegionList().remove(list);
      if (int st = DbAppRegionItemRelease(item)) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAppRegionListRemoveAll(KdbRef<AppRegionList>& list) { return DbAppRegionListClear(list); }

int DbDeleteAppRegionList(KdbRef<AppRegionList>& list) {
  if (int st = DbAppRegionListClear(list)) return st;
  try {
    KdbResult r = list.remove();
    return DbAppRegionResultToStatus(r, kArListTable);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCountListsOfItem(const KdbRef<AppRegionItem>& item) {
  try {
    return item.isNull() ? 0 : item->appRegionList().getCount();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- bundle queries ------------------------------------------------------------------------

int DbAppRegionListOfBundleItem(const InstanceHandle& bundleItem, KdbRef<AppRegionList>& list) {
  list.setNull();
  if (bundleItem.isNull()) return FA_STS_BUNDLE_ITEM_KIND;
  const Entity* e = bundleItem.getEntity();
  if (e->isSubtypeOf(AppRegionList::entity)) {
    list = bundleItem;
    return 0;
  }
  if (e->isSubtypeOf(NamedAppRegion::entity)) {
    KdbRef<NamedAppRegion> named(bundleItem);
    list = named->appRegionList();
    return 0;
  }
  return FA_STS_BUNDLE_ITEM_KIND;
}

int DbCountAppRegionBundleItems(const KdbRef<AppRegionBundle>& bundle, int kind, int* count) {
  *count = 0;
  try {
    return arBundleWalk(bundle, kind, 0, count, nullptr, nullptr, nullptr, false);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionBundleItems(const KdbRef<AppRegionBundle>& bundle, int kind, int* n, int* types, int* ids,
                              int* subIds) {
  if (*n == 0) return 0;
  const int capacity = *n;
  *n = 0;
  try {
    return arBundleWalk(bundle, kind, capacity, n, types, ids, subIds, true);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAppRegionBundleIds(const KdbRef<AppRegionBundle>& bundle, int kind, int* n, int* ids) {
  return DbGetAppRegionBundleItems(bundle, kind, n, nullptr, ids, nullptr);
}

int DbGetAppRegionBundleEntities(const KdbRef<AppRegionBundle>& bundle, int kind, int* n, int* types, int* ids,
                                 int* subIds) {
  return DbGetAppRegionBundleItems(bundle, kind, n, types, ids, subIds);
}
