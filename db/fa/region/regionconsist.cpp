// Region consistency on entity deletion and renumbering.
#include "db/fa/region/regionconsist.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcequivmap.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcregionsteps.h"
#include "db/fa/lbc/lbcupdate.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/region/appregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbintlist.h"
#include "db/util/dbrel.h"
#include "db/util/dbstatus.h"
#include "utilities/memory/mem.h"

namespace {

// Keeps application regions and their LBC data in step when entities are deleted, renumbered or
// get new sub ids. Each operation finds the items naming the entity and its dependent kinds,
// changes, merges or removes them, and then tells the LBC side. The order matters: element items
// are made before the search, and on removal LBC ids are collected while the items still belong to
// lists. Entity or sub ids that could collide during a change are first moved to temporary
// negative numbers. A nonzero status stops the operation at that step.
constexpr double kRcDropAllShare = 0.75;

// Matches the first two key fields, kind and id, so items of every sub id are returned. They are
// gathered into a vector before use, because callers change or delete the very key fields that the
// iterator walks.
std::vector<KdbRef<AppRegionItem>> rcItemsOf(int kind, int id) {
  std::vector<KdbRef<AppRegionItem>> out;
  AppRegionItemxEntity key;
  key.setAny(0, static_cast<std::int32_t>(kind));
  key.setAny(1, static_cast<std::int32_t>(id));
  KdbIter<AppRegionItem> it;
  if (!AppRegionItem::initIterator(it, key, 2).isOk()) return out;
  InstanceHandle h;
  while (it.next(h).isOk()) out.emplace_back(h);
  return out;
}

// Up to this many entity ids are looked up one by one; more take one pass
// over the items of the kind.
constexpr int kRcLookupLimit = 8;

// Items of the kind whose entity id is a key of idsOf, by one pass over the
// kind's part of the item index.
template <class Map>
std::vector<KdbRef<AppRegionItem>> rcItemsOfAny(int kind, const Map& idsOf) {
  std::vector<KdbRef<AppRegionItem>> out;
  AppRegionItemxEntity key;
  // Only the kind is fixed in the key, so the pass reads all items of that kind and filters them
  // by entity id. Its cost depends on the number of items, not on the number of ids.
  key.setAny(0, static_cast<std::int32_t>(kind));
  KdbIter<AppRegionItem> it;
  if (!AppRegionItem::initIterator(it, key, 1).isOk()) return out;
  InstanceHandle h;
  while (it.next(h).isOk()) {
    KdbRef<AppRegionItem> item(h);
    if (idsOf.count(item->entityId())) out.push_back(item);
  }
  return out;
}

// Items of the entities and of their dependent kinds.
std::vector<KdbRef<AppRegionItem>> rcItemsOfEntities(int kind, int n, const int* ids) {
  std::vector<KdbRef<AppRegionItem>> items;
  // Holds the kind itself and its dependents; DbKindWithDependents must never return more than
  // three.
  int kinds[3];
  const int k = DbKindWithDependents(kind, kinds);
  // With 8 ids each is looked up per kind; with 9 the code switches to one pass per kind with a
  // hash set.
  if (n <= kRcLookupLimit) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < k; ++j)
        for (KdbRef<AppRegionItem>& item : rcItemsOf(kinds[j], ids[i])) items.push_back(item);
    return items;
  }
  const std::unordered_set<int> idSet(ids, ids + n);
  for (int j = 0; j < k; ++j)
    for (KdbRef<AppRegionItem>& item : rcItemsOfAny(kinds[j], idSet)) items.push_back(item);
  return items;
}

// LBC ids whose regions hold one of the items, each list asked once.
int rcLbcsOfItems(std::vector<KdbRef<AppRegionItem>>& items, std::vector<int>& lbcs) {
  IntList found{};
  std::unordered_set<std::int64_t> listSeen;
  int st = 0;
  for (KdbRef<AppRegionItem>& item : items) {
    for (KdbRef<AppRegionList>& list : DbAggregateMembers<AppRegionList>(item->appRegionList()))
      if (listSeen.insert(list.getAutoId()).second && (st = DbGetListLbcIds(list, &found)) != 0) break;
    if (st) break;
  }
  // The ids are copied out and the tracked block is freed on the error path too, so the caller
  // never owns the IntList memory.
  lbcs.assign(found.items, found.items + found.count);
  if (found.items) MemFree(7, found.items, __FILE__, __LINE__);
  return st;
}

// Removes the items from every list that holds them, one pass per list, then
// drops their LBC FE regions and releases them.
int rcRemoveItems(std::vector<KdbRef<AppRegionItem>>& items) {
  std::unordered_set<std::int64_t> doomed;
  std::vector<KdbRef<AppRegionList>> lists;
  std::unordered_set<std::int64_t> listSeen;
  // First collects the ids of the doomed items and the distinct lists holding them, before any
  // link is cut. With 1000 items in one list, that list is then walked once instead of 1000 times.
  for (KdbRef<AppRegionItem>& item : items) {
    doomed.insert(item.getAutoId());
    for (KdbRef<AppRegionList>& list : DbAggregateMembers<AppRegionList>(item->appRegionList()))
      if (listSeen.insert(list.getAutoId()).second) lists.push_back(list);
  }
  for (KdbRef<AppRegionList>& list : lists) {
    KdbRefList<AppRegionItem> members = list->appRegionItems();
    members.positionStart();
    InstanceHandle h;
    while (members.next(h).isOk()) {
      if (doomed.count(h.getAutoId()) == 0) continue;
      KdbResult r = members.removeCurrent();
      if (!r.isOk()) return DbAppRegionResultToStatus(r, "AppRegionList");
    }
  }
  for (KdbRef<AppRegionItem>& item : items) {
    (void)item->appRegionList().removeAll();
    if (DbIsFemKind(item->entityType())) {
      if (int st = DbDeleteLbcFemRegionsOfItem(item)) return st;
    }
    // Deleting the FE regions may already have cleared the item handle, so it is tested again
    // before the release.
    if (!item.isNull()) {
      if (int st = DbAppRegionItemRelease(item)) return st;
    }
  }
  return 0;
}

// Removes the entities from the application regions and hands the deletion
// to the LBC side. keepOnEmpty: the entities may already be gone from the
// entity table, so an empty table does not mean that no item names them.
int rcRemove(int kind, int n, const int* ids, bool single, bool keepOnEmpty = false) {
  // An empty request succeeds without touching regions or the LBC side.
  if (n <= 0) return 0;
  if (kind == FA_KIND_NODE || kind == FA_KIND_ELEMENT) {
    int total = 0;
    if (int st = kind == FA_KIND_NODE ? DbFCountNodes(&total) : DbGetElemTotalCount(&total)) return st;
    // With no nodes or elements in the table there is normally nothing to remove. Callers that
    // report a finished deletion set keepOnEmpty and go on, which also avoids dividing by zero
    // below.
    if (total == 0 && !keepOnEmpty) return 0;
    // When most of the entities go, clearing all LBC FE regions at once replaces much of the work
    // per item. Deleting 80 of 100 nodes gives 0.8 and takes this path; 75 of 100 gives exactly
    // 0.75 and does not.
    if (total == 0 || static_cast<double>(n) / total > kRcDropAllShare) {
      const int st = DbDeleteAllLbcFemRegion();
      // Status 13000086 from the bulk delete is accepted and the removal continues.
      if (st != 0 && st != 13000086) return st;
    }
  }
  std::vector<int> lbcs;
  // Must run before the search, which sees only AppRegionItem records.
  if (kind == FA_KIND_ELEMENT)
    if (int st = DbAppRegionMakeItemsOfElements(n, ids)) return st;
  try {
    std::vector<KdbRef<AppRegionItem>> items = rcItemsOfEntities(kind, n, ids);
    // The LBC ids are reached through the items' lists, so they have to be read before
    // rcRemoveItems cuts those links.
    if (int st = rcLbcsOfItems(items, lbcs)) return st;
    if (int st = rcRemoveItems(items)) return st;
  }
  DB_CATCH_RETURN_ZERO
  // Regions that lost FE entities need a new evaluation as well.
  if (DbIsFemKind(kind))
    for (int lbc : lbcs) (void)DbLbcSetEvaluated(lbc, 0);
  // An empty vector is passed on as a null pointer with count 0.
  const int* lbcIds = lbcs.empty() ? nullptr : lbcs.data();
  if (single) return DbLbcRemoveEntities(kind, ids[0], static_cast<int>(lbcs.size()), lbcIds);
  // The list call gets an ascending copy, and the caller's array stays in its own order.
  std::vector<int> sorted(ids, ids + n);
  std::sort(sorted.begin(), sorted.end());
  return DbLbcRemoveEntityList(kind, n, sorted.data(), static_cast<int>(lbcs.size()), lbcIds);
}

// Gives the item the entity id; when an item of that id and sub id exists,
// merges the item into it and moves or removes the LBC FE regions of the
// merged item. 13000257 when the item stays referenced.
int rcMoveItem(int kind, KdbRef<AppRegionItem>& item, int newId) {
  // Trying the new id directly is enough when it is free. Only a duplicate result, in either of
  // its two forms, leads on to the merge; other failures are returned.
  KdbResult r = item->set_entityId(newId);
  if (r.isOk()) return 0;
  if (r.value() != kdbDuplicate && r.SQLCode() != -803) return DbAppRegionResultToStatus(r, "AppRegionItem");
  KdbRef<AppRegionItem> existing;
  if (int st = DbAppRegionItemLookup(kind, newId, item->entitySubId(), existing)) return st;
  // The item already stored under the new id survives and takes over from the moved one. FE
  // regions are handled only if the moved item still exists and is still referenced after that.
  if (int st = DbAppRegionItemMergeInto(item, existing)) return st;
  if (!item.isNull() && DbAppRegionRefCount(item) != 0) {
    if (int st = DbMergeLbcFemRegionsOfItem(item, existing)) return st;
    if (!item.isNull() && DbAppRegionRefCount(item) != 0) return FA_STS_ITEM_REFERENCED;
  }
  return 0;
}

constexpr int kRcEdgeOutside = 13000033;
constexpr int kRcFaceOutside = 13000036;

// Gives each item of (kind, id) the sub id that newSub gives its old one (0
// or below: the item is deleted). A number taken by another item of the
// entity is stored negated first and made positive once all are done.
template <class NewSub>
int rcChangeSubIds(int kind, int id, NewSub newSub) {
  bool flipped = false;
  std::vector<KdbRef<AppRegionItem>> items = rcItemsOf(kind, id);
  for (KdbRef<AppRegionItem>& item : items) {
    const int old = item->entitySubId();
    // wanted starts as the old number, so a newSub that writes nothing leaves the item unchanged.
    int wanted = old;
    if (int st = newSub(old, &wanted)) return st;
    if (wanted == old) continue;
    if (wanted <= 0) {
      if (int st = DbAppRegionItemDelete(item)) return st;
      continue;
    }
    KdbResult r = item->set_entitySubId(wanted);
    // Example for swapping 1 and 2: item 1 wants 2, which is taken, and is stored as -2. Item 2
    // then gets 1, which is now free. The second pass turns -2 into 2.
    if (r.value() == kdbDuplicate || r.SQLCode() == -803) {
      r = item->set_entitySubId(-wanted);
      flipped = true;
    }
    if (!r.isOk()) return DbAppRegionResultToStatus(r, "AppRegionItem");
  }
  if (!flipped) return 0;
  // The items are read again, because the first vector may hold items deleted above. Only the
  // negated numbers are changed, and by now their positive values have been given up by their
  // former holders.
  for (KdbRef<AppRegionItem>& item : rcItemsOf(kind, id)) {
    const int sub = item->entitySubId();
    if (sub >= 0) continue;
    KdbResult r = item->set_entitySubId(-sub);
    if (!r.isOk()) return DbAppRegionResultToStatus(r, "AppRegionItem");
  }
  return 0;
}

}  // namespace

// Reads the record count kept in the element relation, without a scan. A missing relation counts
// as 0 elements.
int DbGetElemTotalCount(int* count) {
  if (!count) return FA_STS_NO_INSTANCE;
  Relation* rel = dbRel(DB_REL_ELEMENT);
  *count = rel ? rel->recordCount : 0;
  return 0;
}

int DbCountElemsByTopology(int n, const int* topologyCodes, int* counts) {
  for (int i = 0; i < n; ++i) {
    int c = 0;
    // Each topology code gets its own full pass over the elements, so the cost grows with n times
    // the number of elements.
    DbElemCursor cursor{};
    const DbElemRecord* rec = nullptr;
    for (int st = mDbFirstElement(&cursor, &rec); st == 0 && rec; st = mDbNextElement(&cursor, &rec))
      if (static_cast<int>(rec->topology) == topologyCodes[i]) ++c;
    counts[i] = c;
  }
  return 0;
}

// Uses the element count stored in each node record. Unknown node ids are skipped, so the result
// is 0 when none of the nodes exist.
int DbFGetMaxElemsPerNode(int n, const int* nodeIds, int* maxCount) {
  if (!maxCount) return 0;
  *maxCount = 0;
  for (int i = 0; i < n; ++i) {
    const DbNodeRecord* rec = DbGetNodeRecordPtr(nodeIds[i]);
    if (rec && rec->elemCount > *maxCount) *maxCount = rec->elemCount;
  }
  return 0;
}

int DbRegionRemoveEntities(int kind, int n, const int* ids) { return rcRemove(kind, n, ids, false); }

int DbRegionRemoveEntity(int kind, int id) { return rcRemove(kind, 1, &id, true); }

int DbRegionRemoveSubEntity(int kind, int id, int subId) {
  // These kinds are refused before any lookup.
  if (kind == FA_KIND_NODE || kind == FA_KIND_ELEMENT || kind == FA_KIND_ELEMENT_FACE || kind == 155)
    return FA_STS_ENGINE_ERROR;
  KdbRef<AppRegionItem> item;
  int st = DbAppRegionItemLookup(kind, id, subId, item);
  // An entity without an item is in no region, so there is nothing to remove and the LBC side is
  // not called.
  if (st == FA_STS_ITEM_MISSING) return 0;
  if (st) return st;
  IntList found{};
  // The LBC ids are read before the item is deleted, since the item is what leads to them. Each
  // later step runs only if the previous one gave 0, but the id block is freed in all cases.
  st = DbGetItemLbcIds(kind, id, subId, &found);
  if (st == 0) st = DbAppRegionItemDelete(item);
  if (st == 0) st = DbLbcRemoveEntities(kind, id, found.count, found.items);
  if (found.items) MemFree(7, found.items, __FILE__, __LINE__);
  return st;
}

int DbRegionRenumberEntity(int kind, int oldId, int newId) {
  if (kind == FA_KIND_ELEMENT) {
    // Both numbers are passed, so that the new number's items also exist as records when the
    // lookup below checks for a collision.
    const int both[2] = {oldId, newId};
    if (int st = DbAppRegionMakeItemsOfElements(2, both)) return st;
  }
  try {
    int kinds[3];
    const int k = DbKindWithDependents(kind, kinds);
    for (int j = 0; j < k; ++j) {
      for (KdbRef<AppRegionItem>& item : rcItemsOf(kinds[j], oldId)) {
        KdbRef<AppRegionItem> existing;
        // The sub id is kept, so a collision exists only if the new entity already has an item
        // with the same sub id. Otherwise the item simply takes the new entity id.
        const int st = DbAppRegionItemLookup(kinds[j], newId, item->entitySubId(), existing);
        if (st == FA_STS_ITEM_MISSING) {
          KdbResult r = item->set_entityId(newId);
          if (!r.isOk()) return DbAppRegionResultToStatus(r, "AppRegionItem");
          continue;
        }
        if (st) return st;
        if (int s = DbAppRegionItemMergeInto(item, existing)) return s;
        if (!item.isNull() && DbAppRegionRefCount(item) != 0) {
          if (int s = DbMergeLbcFemRegionsOfItem(item, existing)) return s;
          // An item that is still referenced after both merges can't be given up, so the
          // renumbering stops with an error before the LBC side is told.
          if (!item.isNull() && DbAppRegionRefCount(item) != 0) return FA_STS_ITEM_REFERENCED;
        }
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  return DbLbcEntityRenumbered(kind, oldId, newId);
}

int DbRegionRenumberEntities(int kind, int n, const int* oldIds, const int* newIds) {
  if (n <= 0) return 0;
  std::vector<int> from, to;
  // Pairs with equal numbers are dropped. If none remain, neither the items nor the LBC side are
  // touched.
  for (int i = 0; i < n; ++i)
    if (oldIds[i] != newIds[i]) {
      from.push_back(oldIds[i]);
      to.push_back(newIds[i]);
    }
  if (from.empty()) return 0;
  if (kind == FA_KIND_ELEMENT) {
    std::vector<int> both(from);
    both.insert(both.end(), to.begin(), to.end());
    if (int st = DbAppRegionMakeItemsOfElements(static_cast<int>(both.size()), both.data())) return st;
  }
  std::unordered_map<int, int> newOf;
  newOf.reserve(from.size());
  // emplace keeps the first pair if an old id is listed twice.
  for (size_t i = 0; i < from.size(); ++i) newOf.emplace(from[i], to[i]);
  try {
    int kinds[3];
    const int k = DbKindWithDependents(kind, kinds);
    for (int j = 0; j < k; ++j) {
      std::vector<KdbRef<AppRegionItem>> items;
      if (newOf.size() <= static_cast<size_t>(kRcLookupLimit)) {
        for (const auto& entry : newOf)
          for (KdbRef<AppRegionItem>& item : rcItemsOf(kinds[j], entry.first)) items.push_back(item);
      } else {
        items = rcItemsOfAny(kinds[j], newOf);
      }
      // Every item first leaves the ids in use, so that exchanged or chained
      // ids never meet a moving item.
      std::vector<int> target(items.size());
      for (size_t i = 0; i < items.size(); ++i) {
        // The target is noted before the id is overwritten, because afterwards the item no longer
        // shows its old number.
        target[i] = newOf.at(items[i]->entityId());
        // Adding the index gives each item its own parking number, even when two items have the
        // same sub id. For 5 to 6 and 6 to 5, the items wait at INT_MIN and INT_MIN + 1, so 6 and
        // 5 are both free when they move on.
        KdbResult r = items[i]->set_entityId(INT_MIN + static_cast<int>(i));
        if (!r.isOk()) return DbAppRegionResultToStatus(r, "AppRegionItem");
      }
      for (size_t i = 0; i < items.size(); ++i)
        if (int st = rcMoveItem(kinds[j], items[i], target[i])) return st;
    }
  }
  DB_CATCH_RETURN_ZERO
  return DbLbcEntitiesRenumbered(kind, static_cast<int>(from.size()), from.data(), to.data());
}

// Meant for entities that may already be gone: an empty node or element table does not end the
// work early. A single id takes the single entity call on the LBC side.
int DbRegionEntitiesDeleted(int kind, int n, const int* ids) { return rcRemove(kind, n, ids, n == 1, true); }

int DbRegionRenumberElemSubIds(int elementId) {
  try {
    // Faces and edges are separate item kinds with their own numbering, so they are changed in two
    // passes. A failure in the faces leaves the edges untouched.
    if (int st = rcChangeSubIds(FA_KIND_ELEMENT_FACE, elementId, [&](int old, int* out) {
          return DbReversedFaceSubId(FA_KIND_ELEMENT_FACE, elementId, old, out);
        }))
      return st;
    return rcChangeSubIds(FA_KIND_ELEMENT_EDGE, elementId, [&](int old, int* out) {
      return DbReversedEdgeSubId(FA_KIND_ELEMENT_EDGE, elementId, old, out);
    });
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbRegionRenumberElemSubIdsOfList(int n, const int* elementIds) {
  for (int i = 0; i < n; ++i)
    if (int st = DbRegionRenumberElemSubIds(elementIds[i])) return st;
  return 0;
}

int DbRegionRenumberSurfaceSubIds(int surfaceId) {
  try {
    return rcChangeSubIds(FA_KIND_SURFACE_SUB, surfaceId, [&](int old, int* out) {
      // Status 1 is mapped to success here, as any nonzero status would stop rcChangeSubIds for
      // the remaining items.
      const int st = DbReversedEdgeSubId(FA_KIND_SURFACE_SUB, surfaceId, old, out);
      // An edge outside the surface's table keeps its number.
      if (st == 1) *out = old;
      return st == 1 ? 0 : st;
    });
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbRegionRenumberSurfaceSubIdsOfList(int n, const int* surfaceIds) {
  for (int i = 0; i < n; ++i)
    if (int st = DbRegionRenumberSurfaceSubIds(surfaceIds[i])) return st;
  return 0;
}

int DbRegionRetopologiseElement(int elementId, const int* oldNodes, const int* newNodes) {
  int code = 0;
  // The topology code is needed for the face and edge limits below; an element without one is
  // reported as missing.
  if (DbFGetElemEtop(1, &elementId, &code) != 0 || code == 0) return FA_STS_ELEMENT_MISSING;
  const DbElemTopRecord* top = DbElemTopCacheLoad(code, nullptr);
  if (!top) return FA_STS_TOPOLOGY_MISSING;
  try {
    if (int st = rcChangeSubIds(FA_KIND_ELEMENT_FACE, elementId, [&](int old, int* out) {
          // The stored number is checked against the topology before the mapping. With 6 faces, 1
          // to 6 are accepted, while 0 or 7 ends the call with kRcFaceOutside.
          if (old < 1 || old > top->faceCount) return kRcFaceOutside;
          int edge = 0, pos = 0;
          // A face is mapped by passing its number and 0 for edge and position; only the face
          // result is kept. The edge pass below does the same with the roles exchanged.
          return DbEquivMapElemPositions(elementId, oldNodes, newNodes, old, 0, 0, out, &edge, &pos);
        }))
      return st;
    return rcChangeSubIds(FA_KIND_ELEMENT_EDGE, elementId, [&](int old, int* out) {
      if (old < 1 || old > top->edgeCount) return kRcEdgeOutside;
      int face = 0, pos = 0;
      return DbEquivMapElemPositions(elementId, oldNodes, newNodes, 0, old, 0, &face, out, &pos);
    });
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbRegionApplySubIdMap(int kind, int id, int n, const int* map) {
  bool identity = true;
  // map[i] is the new number of sub entity i + 1. A map that changes nothing, or n of 0, returns
  // at once and so keeps the LBC FE data that is deleted further down.
  for (int i = 0; i < n && identity; ++i) identity = map[i] == i + 1;
  if (identity) return 0;
  try {
    if (int st = rcChangeSubIds(kind, id, [&](int old, int* out) {
          // With the map 2, 0, 1, sub id 1 becomes 2, sub id 2 is deleted and 3 becomes 1. Sub ids
          // outside 1 to n, including 0, keep their number.
          if (old >= 1 && old <= n) *out = map[old - 1];
          return 0;
        }))
      return st;
  }
  DB_CATCH_RETURN_ZERO
  IntList lbcs{};
  int st = DbGetEntityLbcIds(kind, id, &lbcs);
  for (int i = 0; st == 0 && i < lbcs.count; ++i) {
    // FE data and FE regions are deleted for each LBC on the entity once its numbering has
    // changed. The first failure ends the loop, and the id block is still freed.
    st = DbDeleteLbcFemDataByLbc(lbcs.items[i]);
    if (st == 0) st = DbDeleteLbcFemRegionByLbc(lbcs.items[i]);
  }
  if (lbcs.items) MemFree(7, lbcs.items, __FILE__, __LINE__);
  return st;
}

int DbRegionMapSubEntities(int kind, int id, int oldCount, const int* oldSub, int newCount, const int* newSub) {
  // The map's memory running out is a status, not an exception.
  const size_t entries = static_cast<size_t>(std::max(oldCount, 0));
  // MemAlloc takes an unsigned byte count, so a size that would be cut off by the cast is refused
  // first.
  if (entries > UINT_MAX / sizeof(int)) return DB_STS_LIST_NO_MEMORY;
  int* map =
      static_cast<int*>(MemAlloc(7, static_cast<unsigned>((entries ? entries : 1) * sizeof(int)), __FILE__, __LINE__));
  if (!map) return DB_STS_LIST_NO_MEMORY;
  // 0 is the default for an old sub entity with no match in the new list, and rcChangeSubIds
  // deletes items mapped to 0.
  std::fill(map, map + entries, 0);
  for (int i = 0; i < oldCount; ++i) {
    // A match at the same position wins over the search. With 7, 7 in both lists the map is 1, 2,
    // whereas the search alone would give 1, 1.
    if (i < newCount && newSub[i] == oldSub[i]) {
      map[static_cast<size_t>(i)] = i + 1;
      continue;
    }
    // Old 10, 20, 30 and new 20, 10, 30 give the map 2, 1, 3: 10 is found at index 1, 20 at index
    // 0, and 30 has not moved.
    for (int j = 0; j < newCount; ++j)
      if (newSub[j] == oldSub[i]) {
        map[static_cast<size_t>(i)] = j + 1;
        break;
      }
  }
  const int status = DbRegionApplySubIdMap(kind, id, oldCount, map);
  MemFree(7, map, __FILE__, __LINE__);
  return status;
}
