// Property region membership.
#include "db/fa/pp/ppmember.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "db/fa/ep/etypecache.h"
#include "db/fa/lbc/appbundle.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/region/appregion.h"
#include "db/fa/region/namedregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/util/dbgeom.h"
#include "db/util/dbhooks.h"
#include "db/util/dbintlist.h"
#include "db/util/dbstatus.h"
#include "utilities/memory/mem.h"

namespace {

// Size of each name buffer the caller passes to DbGetPhysPropRegionNamedRegionNames; a longer name
// is cut to 31 characters plus the closing zero.
constexpr int kPpmNameBuffer = 32;

// Element association cache: 0 off, -1 on with nothing cached, else the
// region whose first application list is cached.
struct PpmAssocCache {
  int region = 0;
  // Null whenever region is 0 or -1; the functions below change the two fields together, so a
  // region id in `region` comes with a usable list.
  KdbRef<AppRegionList> list;
};
// One cache for the whole process, built at first use, so starting or stopping it affects every
// caller of DbAssociateEntityToRegion.
PpmAssocCache& ppmCache() {
  static PpmAssocCache cache;
  return cache;
}

// Shared element list of DbInitElemsInRegion.
struct PpmElemList {
  // Owns its items buffer, which ppmFreeElems gives back. `region` is set only after a complete
  // collection, so 0 means there is no list to hand out.
  IntList list{};
  int region = 0;
};
PpmElemList& ppmElems() {
  static PpmElemList elems;
  return elems;
}

// Resetting the list after the free drops the old pointer, so a second call finds no items and
// does nothing.
void ppmFreeElems() {
  PpmElemList& e = ppmElems();
  if (e.list.items) MEM_FREE(MEM_APPL_DB, e.list.items);
  e.list = IntList{};
  e.region = 0;
}

int ppmRegion(int regionId, KdbRef<PhysPropRegion>& region) {
  return DbGetPhysPropRegionRef(regionId, region, nullptr);
}

// The region's bundle; a region without one covers nothing.
KdbRef<AppRegionBundle> ppmBundle(const KdbRef<PhysPropRegion>& region) { return region->appRegionBundle(); }

// Returns use(bundle) for the bundle of region `regionId`; 0 when it has none.
template <class Fn>
int ppmWithBundle(int regionId, Fn&& use) {
  // A missing region returns its lookup status, while a region without a bundle returns 0 and
  // `use` is not run. Callers must therefore set their outputs before the call.
  KdbRef<PhysPropRegion> region;
  if (int st = ppmRegion(regionId, region)) return st;
  try {
    KdbRef<AppRegionBundle> bundle = ppmBundle(region);
    if (bundle.isNull()) return 0;
    return use(bundle);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// First property region whose bundle is `bundle`; 0 when none.
int ppmRegionOfBundle(const KdbRef<AppRegionBundle>& bundle) {
  // The regions linked to the bundle are walked, and one counts only if its own link leads back to
  // this same bundle.
  BaseIter it;
  if (!bundle->physPropRegion().initIterator(it).isOk()) return 0;
  KdbRef<PhysPropRegion> region;
  while (it.next(region).isOk()) {
    if (region->appRegionBundle().isSame(bundle)) return region->id();
  }
  return 0;
}

// Works for lists and named regions alike, since both can be bundle items. An item may sit in
// several bundles; the first one that leads to a region decides.
int ppmRegionOfBundleItem(const AppRegionBundleItem& holder) {
  BaseIter bundles;
  if (!holder.appRegionBundle().initIterator(bundles).isOk()) return 0;
  KdbRef<AppRegionBundle> bundle;
  while (bundles.next(bundle).isOk()) {
    if (int id = ppmRegionOfBundle(bundle)) return id;
  }
  return 0;
}

// Region found for a list by ppmListRegion, by list, while the database does not change.
struct PpmListRegions {
  Database* db = nullptr;
  std::uint64_t stamp = 0;
  // Keyed by the list's auto id. Lists without a region are stored too, with 0, so they are not
  // searched again either.
  std::unordered_map<std::int64_t, int> regionOfList;
};

// The map is emptied when the current database or its change stamp differs from the last call.
// This check runs only here, so fetch the map anew for each query and do not keep the reference
// across database changes.
std::unordered_map<std::int64_t, int>& ppmListRegions() {
  static PpmListRegions known;
  Database* db = Db::getCurrent();
  const std::uint64_t stamp = db ? db->getChangeStamp() : 0;
  if (known.db != db || known.stamp != stamp) {
    known.regionOfList.clear();
    known.db = db;
    known.stamp = stamp;
  }
  return known.regionOfList;
}

// The region of a list: the bundles holding the list, then those holding a named region of
// the list; 0 when none.
int ppmListRegion(const KdbRef<AppRegionList>& list) {
  // Direct holding wins: a list held by the bundle of region 5 that also belongs to a named region
  // held by region 7 gives 5.
  if (int id = ppmRegionOfBundleItem(*list)) return id;
  BaseIter owners;
  if (!list->namedAppRegion().initIterator(owners).isOk()) return 0;
  KdbRef<NamedAppRegion> named;
  while (owners.next(named).isOk()) {
    if (int id = ppmRegionOfBundleItem(*named)) return id;
  }
  return 0;
}

// Region search of an item: the region of the first list holding it that has one. A list's
// region is searched once while the database stays unchanged, not once per item.
int ppmRegionOfItem(const KdbRef<AppRegionItem>& item) {
  BaseIter lists;
  if (!item->appRegionList().initIterator(lists).isOk()) return 0;
  std::unordered_map<std::int64_t, int>& known = ppmListRegions();
  KdbRef<AppRegionList> list;
  while (lists.next(list).isOk()) {
    const std::int64_t key = list.getAutoId();
    auto it = known.find(key);
    // A stored 0 counts as a hit: the list is known to have no region, and the loop goes on to the
    // item's next list without searching again.
    const int id = it != known.end() ? it->second : (known[key] = ppmListRegion(list));
    if (id) return id;
  }
  return 0;
}

// Region of an entity as DbGetRegionIdForEntity finds it, reading runs as they are; 0 when none.
int ppmRegionOfEntity(int kind, int id, int subId, int* regionId) {
  *regionId = 0;
  // An element can be assigned by an item of its own or by lying in a run of a list. The item is
  // looked up first, and if it exists it alone decides, even when it leads to no region.
  KdbRef<AppRegionItem> item;
  KdbResult r = AppRegionItem::lookup(item, kind, id, subId);
  if (r.isOk()) {
    *regionId = ppmRegionOfItem(item);
    return 0;
  }
  // Only "not found" lets the search go on to the runs; another failure is returned as a status so
  // that it is not mistaken for an unassigned entity.
  if (r.value() != kdbNotFound) return DbAppRegionResultToStatus(r, "AppRegionItem");
  // Runs hold bare element ids, so other kinds, and elements with a sub-id, are finished here with
  // region 0.
  if (kind != FA_KIND_ELEMENT || subId != 0) return 0;
  KdbRef<AppRegionList> list;
  if (int st = DbGetAppRegionListOfElementRun(id, list)) return st;
  if (list.isNull()) return 0;
  std::unordered_map<std::int64_t, int>& known = ppmListRegions();
  const std::int64_t key = list.getAutoId();
  auto it = known.find(key);
  *regionId = it != known.end() ? it->second : (known[key] = ppmListRegion(list));
  return 0;
}

// Keeps the iterator's order, which callers rely on: DbAssociateEntityToRegion takes the first
// item and DbGetPhysPropRegionNamedRegionNames matches item i to slot i. The result is empty if
// the iterator cannot start.
std::vector<InstanceHandle> ppmBundleItems(const KdbRef<AppRegionBundle>& bundle) {
  std::vector<InstanceHandle> out;
  BaseIter it;
  if (!bundle->appRegionBundleItems().initIterator(it).isOk()) return out;
  InstanceHandle h;
  while (it.next(h).isOk()) out.push_back(h);
  return out;
}

// Only the find status matters; the record key is dropped. Elements and nodes fall to the default
// and are refused as an unknown kind.
int ppmGeometryExists(int kind, int id) {
  RecordKey key;
  switch (kind) {
    case FA_KIND_POINT:
      return mDbFindPoint(id, &key);
    case FA_KIND_CURVE:
      return mDbFindCurve(id, &key);
    case FA_KIND_SURFACE:
      return mDbFindSurface(id, &key);
    case FA_KIND_SOLID:
      return mDbFindSolid(id, &key);
    default:
      return FA_STS_UNKNOWN_KIND;
  }
}

// Removal of an item held by the region's bundle; `notHeld` is the status
// for an item that the bundle does not hold, `noItem` for a missing item.
int ppmRemove(int regionId, int kind, int id, int subId, int noItem, int notHeld) {
  // The region is resolved before the item, so a missing region is reported as such even when the
  // item does not exist either.
  KdbRef<PhysPropRegion> region;
  if (int st = ppmRegion(regionId, region)) return st;
  try {
    KdbRef<AppRegionItem> item;
    int st = DbAppRegionItemLookup(kind, id, subId, item);
    // "No such item" is kept apart from "not held" because callers differ:
    // DbRemoveEntityFromPhysPropRegion passes 0 and treats it as done, DbRemoveGeoFromRegion
    // passes the same error for both.
    if (st == FA_STS_ITEM_MISSING) return noItem;
    if (st) return st;
    KdbRef<AppRegionBundle> bundle = ppmBundle(region);
    if (bundle.isNull()) return notHeld;
    int found = 0;
    KdbRef<AppRegionBundleItem> holder;
    if (int s = DbFindBundleItemOfItem(item, bundle, &found, holder)) return s;
    if (!found) return notHeld;
    return DbRemoveItemFromAppRegionBundle(item, bundle);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Counting and listing of a region's bundle items of one query kind.
int ppmCount(int regionId, int kind, int* count, int missing) {
  *count = 0;
  KdbRef<PhysPropRegion> region;
  int st = ppmRegion(regionId, region);
  // The caller chooses the status for a missing region; other lookup failures pass through
  // unchanged. *count is already 0 on these paths.
  if (st == FA_STS_REGION_MISSING) return missing;
  if (st) return st;
  try {
    KdbRef<AppRegionBundle> bundle = ppmBundle(region);
    if (bundle.isNull()) return 0;
    return DbCountAppRegionBundleItems(bundle, kind, count);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int ppmGet(int regionId, int kind, int n, int* types, int* ids, int* subIds, int missing) {
  // Asking for nothing succeeds before the region is looked up, so a missing region is not
  // reported when n is 0.
  if (n == 0) return 0;
  KdbRef<PhysPropRegion> region;
  int st = ppmRegion(regionId, region);
  if (st == FA_STS_REGION_MISSING) return missing;
  if (st) return st;
  try {
    KdbRef<AppRegionBundle> bundle = ppmBundle(region);
    if (bundle.isNull()) return 0;
    // The call gets a local copy of the capacity, so a number written back does not reach the
    // caller, who has to take the size from the matching count function.
    int got = n;
    return DbGetAppRegionBundleItems(bundle, kind, &got, types, ids, subIds);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Elements of a region: explicit element items, and the elements of an
// allowed topology on its geometry that no item of their own assigns.
int ppmCollect(const KdbRef<PhysPropRegion>& region, IntList* out) {
  std::vector<int> topologies(static_cast<size_t>(ElementTopology::getCount()) + 1);
  int nTop = 0;
  int st = DbBulkFindEtopForRegion(region->id(), &nTop, topologies.data());
  // Having no suitable topology is not an error: the region can still hold explicit elements, so
  // collection goes on with an empty topology list.
  if (st == FA_STS_TOPOLOGY_MISSING)
    nTop = 0;
  else if (st)
    return st;
  topologies.resize(static_cast<size_t>(nTop));
  // Sorted because the binary_search for each geometry element below needs ascending order.
  std::sort(topologies.begin(), topologies.end());

  bool geometrySeen = false;
  KdbRef<AppRegionBundle> bundle = ppmBundle(region);
  if (!bundle.isNull()) {
    for (const InstanceHandle& bi : ppmBundleItems(bundle)) {
      KdbRef<AppRegionList> list;
      if (int s = DbAppRegionListOfBundleItem(bi, list)) return s;
      if (list.isNull()) continue;
      std::vector<DbAppRegionRun> runs;
      if (int s = DbGetAppRegionListRuns(list, runs)) return s;
      // A run covers both of its ends: first 10 and last 12 add 10, 11 and 12. The 64-bit counter
      // lets the loop end even if last is the largest int.
      for (const DbAppRegionRun& run : runs)
        for (std::int64_t id = run.first; id <= run.last; ++id)
          if (int s = listAdd(out, static_cast<int>(id))) return s;
      BaseIter items;
      if (!list->appRegionItems().initIterator(items).isOk()) continue;
      KdbRef<AppRegionItem> item;
      while (items.next(item).isOk()) {
        const int kind = item->entityType();
        const int id = item->entityId();
        if (kind == FA_KIND_ELEMENT) {
          if (int s = listAdd(out, id)) return s;
          continue;
        }
        // Nodes are neither elements nor geometry here, so they do not set geometrySeen; a region
        // holding only nodes ends as FA_STS_REGION_MISSING.
        if (kind == FA_KIND_NODE) continue;
        // Set before the topology test, so a region with geometry but no fitting element still
        // succeeds, with an empty list.
        geometrySeen = true;
        if (topologies.empty()) continue;
        DbElemCursor cursor{};
        mDbInitElemGeomIter(&cursor, kind, id);
        while (const DbElemRecord* e = mDbNextElemGeom(&cursor)) {
          if (!std::binary_search(topologies.begin(), topologies.end(), static_cast<int>(e->topology))) continue;
          int own = 0;
          if (int s = ppmRegionOfEntity(FA_KIND_ELEMENT, e->id, 0, &own)) return s;
          // An own assignment to any region, this one included, excludes the element here. If it
          // belongs to this region, the runs or element items of its lists add it instead.
          if (own != 0) continue;
          if (int a = listAdd(out, e->id)) return a;
        }
      }
    }
  }
  // Repeats are possible in `out`, for example an element held by two lists; DbInitElemsInRegion
  // removes them after sorting.
  if (!geometrySeen && out->count == 0) return FA_STS_REGION_MISSING;
  return 0;
}

// Marks the region's LBCs not evaluated and clears its bundle before its
// entities are replaced.
int ppmClearForSet(const KdbRef<PhysPropRegion>& region, KdbRef<AppRegionBundle>& bundle) {
  // Hands the bundle back to the caller for refilling. A region without one is an error here,
  // unlike in the counting functions, because there is nothing to put the new entities in.
  bundle = ppmBundle(region);
  if (bundle.isNull()) return FA_STS_REGION_MISSING;
  if (int st = DbSetRegionBundleLbcsEvaluated(region, 0)) return st;
  if (bundle->appRegionBundleItems().getCount() > 0) return DbClearAppRegionBundle(bundle, 1);
  return 0;
}

}  // namespace

// ---- element association cache -----------------------------------------------------------

void DbStartElementAssociationCache() {
  // Starting again while a list is cached forgets that list; the next DbAssociateEntityToRegion
  // call caches a new one.
  ppmCache().region = -1;
  ppmCache().list.setNull();
}

void DbStopElementAssociationCache() {
  ppmCache().region = 0;
  ppmCache().list.setNull();
}

int DbIsElementAssociationCacheOn() { return ppmCache().region != 0 ? 1 : 0; }

void DbDropElementAssociationCache() {
  // Without this test a drop would switch caching on, since -1 means on with nothing cached.
  if (ppmCache().region == 0) return;
  ppmCache().region = -1;
  ppmCache().list.setNull();
}

// ---- adding and moving entities ---------------------------------------------------------

int DbAssociateElementToRegion(int elementId, int regionId) {
  // The record itself is not used; the lookup only proves that the element exists, which
  // DbAssociateEntityToRegion does not check.
  const DbElemRecord* record = nullptr;
  if (mDbGetElement(elementId, &record) != 0 || !record) return FA_STS_ELEMENT_MISSING;
  return DbAssociateEntityToRegion(FA_KIND_ELEMENT, elementId, 0, regionId);
}

int DbAssociateElementsToRegion(int regionId, const int* elementIds, int count) {
  // The region is resolved once for the whole batch. The elements then go in through
  // DbAddEntityToPhysPropRegion, so the association cache is neither used nor filled.
  KdbRef<PhysPropRegion> region;
  if (int st = DbGetPhysPropRegionRef(regionId, region, nullptr)) return st;
  // Done before the first add, so the property cache is also stale when the loop stops halfway:
  // with the third of five elements missing, two have already been added.
  dbElemPropHooks().cacheInvalidate();
  if (int st = DbSetPropRegionLbcsEvaluated(regionId, 0)) return st;
  for (int i = 0; i < count; ++i) {
    RecordKey key{0, 0};
    if (mDbFindElement(elementIds[i], &key) != 0) return FA_STS_ELEMENT_MISSING;
    if (int st = DbAddEntityToPhysPropRegion(FA_KIND_ELEMENT, elementIds[i], 0, region)) return st;
  }
  return 0;
}

int DbAssociateEntityToRegion(int kind, int id, int subId, int regionId) {
  if (regionId == 0) return FA_STS_REGION_MISSING;
  PpmAssocCache& cache = ppmCache();
  try {
    // Fast path for repeated adds to one region: the entity goes straight into the cached list,
    // without looking up region and bundle. A bare element is added by id; everything else needs
    // an item, found or newly created.
    if (regionId == cache.region && !cache.list.isNull()) {
      if (kind == FA_KIND_ELEMENT && subId == 0) return DbAppRegionListAddElement(id, cache.list);
      KdbRef<AppRegionItem> item;
      bool created = false;
      if (int st = DbAppRegionItemFindOrCreate(kind, id, subId, item, &created)) return st;
      return DbAppRegionListAppend(cache.list, item, created);
    }
    KdbRef<PhysPropRegion> region;
    if (int st = ppmRegion(regionId, region)) return st;
    KdbRef<AppRegionBundle> bundle = ppmBundle(region);
    if (bundle.isNull()) return FA_STS_REGION_MISSING;
    if (int st = DbAppRegionBundleAddEntity(kind, id, subId, bundle)) return st;
    // With caching on, the list of the bundle's first item is remembered after a normal add. From
    // -1, adding to region 5 caches 5; a later add to region 7 takes the normal path and replaces
    // it with 7.
    if (cache.region != 0) {
      std::vector<InstanceHandle> items = ppmBundleItems(bundle);
      KdbRef<AppRegionList> list;
      if (!items.empty()) DbAppRegionListOfBundleItem(items[0], list);
      if (list.isNull()) {
        // When the first item yields no list, caching is switched off entirely, for other regions
        // too, until DbStartElementAssociationCache is called again.
        DbStopElementAssociationCache();
      } else {
        cache.list = list;
        cache.region = regionId;
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAddEntityToPhysPropRegion(int kind, int id, int subId, KdbRef<PhysPropRegion>& region) {
  if (id == 0) return 0;
  try {
    KdbRef<AppRegionBundle> bundle = ppmBundle(region);
    if (bundle.isNull()) return FA_STS_REGION_MISSING;
    return DbAppRegionBundleAddEntity(kind, id, subId, bundle);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbAssociateGeoToRegion(int id, int kind, int subId, int regionId) {
  KdbRef<PhysPropRegion> region;
  if (int st = ppmRegion(regionId, region)) return st;
  // Checked before anything is removed, so an unknown kind or id leaves the present assignment as
  // it was.
  if (int st = ppmGeometryExists(kind, id)) return st;
  int holder = 0;
  int st = DbGetRegionIdForEntity(kind, id, 0, &holder);
  // The entity is taken out of its present region first, even if that is the target region, and
  // then added again. FA_STS_REGION_MISSING only says that no region holds it, so the add goes
  // ahead.
  if (st == 0 && holder != 0) {
    if (int s = DbRemoveGeoFromRegion(id, kind, 0, holder)) return s;
  } else if (st != 0 && st != FA_STS_REGION_MISSING) {
    return st;
  }
  if (int s = DbSetRegionBundleLbcsEvaluated(region, 0)) return s;
  return DbAddEntityToPhysPropRegion(kind, id, subId, region);
}

int DbRemoveGeoFromRegion(int id, int kind, int subId, int regionId) {
  // The parameter order changes here: this function takes id before kind, ppmRemove takes kind
  // before id. Both are ints, so the compiler does not catch a swap.
  return ppmRemove(regionId, kind, id, subId, FA_STS_NOT_IN_REGION, FA_STS_NOT_IN_REGION);
}

int DbRemoveEntityFromPhysPropRegion(int regionId, int kind, int id, int subId) {
  return ppmRemove(regionId, kind, id, subId, 0, FA_STS_ITEM_MISSING);
}

int DbRemoveElementFromPhysPropRegion(int regionId, int elementId) {
  return DbRemoveEntityFromPhysPropRegion(regionId, FA_KIND_ELEMENT, elementId, 0);
}

int DbRemoveElementFromRegion(int elementId, int regionId) {
  return DbRemoveEntityFromPhysPropRegion(regionId, FA_KIND_ELEMENT, elementId, 0);
}

// ---- region of an entity ------------------------------------------------------------------

int DbGetRegionIdForEntity(int kind, int id, int subId, int* regionId) {
  *regionId = 0;
  try {
    if (int st = ppmRegionOfEntity(kind, id, subId, regionId)) return st;
    // ppmRegionOfEntity reports "none" as region 0 with status 0; this turns it into
    // FA_STS_REGION_MISSING, which dbLookupNoTransaction turns back into 0.
    return *regionId != 0 ? 0 : FA_STS_REGION_MISSING;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int dbLookupNoTransaction(int kind, int id, int* regionId) {
  const int st = DbGetRegionIdForEntity(kind, id, 0, regionId);
  return st == FA_STS_REGION_MISSING ? 0 : st;
}

int DbGetRegionIdForEntityF(int elementId, int* regionId) {
  return DbGetRegionIdForEntity(FA_KIND_ELEMENT, elementId, 0, regionId);
}

int DbGetRegionIdsForElements(int n, const int* ids, int* regionIds) {
  if (n <= 0) return 0;
  // Zeroed first, so an early error return leaves 0 in every slot; results are written only at the
  // very end.
  std::fill(regionIds, regionIds + n, 0);
  try {
    // The distinct ids asked, sorted, beside their regions (0 while none). Ids asked in rising
    // order, as a store's walk gives them, are their own list.
    std::vector<int> uniq(ids, ids + n);
    // Looks for a neighbour pair that does not strictly rise, so repeats count as not rising: 3,
    // 5, 5 is sorted and reduced to 3, 5, while 3, 5, 9 is used as it is.
    const bool rising = std::adjacent_find(uniq.begin(), uniq.end(), std::greater_equal<int>()) == uniq.end();
    if (!rising) {
      std::sort(uniq.begin(), uniq.end());
      uniq.erase(std::unique(uniq.begin(), uniq.end()), uniq.end());
    }
    std::vector<int> found(uniq.size(), 0);
    // Gives an id's index in uniq, which is also its index in found, or -1 for an id that was not
    // asked for.
    auto slotOf = [&uniq](int id) -> std::ptrdiff_t {
      auto at = std::lower_bound(uniq.begin(), uniq.end(), id);
      return at != uniq.end() && *at == id ? at - uniq.begin() : -1;
    };
    // An item's lists are searched in row order; the first list with a region decides.
    struct RegionList {
      std::int64_t row;
      int region;
      KdbRef<AppRegionList> list;
    };
    std::vector<RegionList> lists;
    std::unordered_map<std::int64_t, int>& known = ppmListRegions();
    // All lists of the database are walked once, whatever n is, and only those with a region are
    // kept. The walk also fills the shared map, so later queries can reuse it while the database
    // is unchanged.
    KdbIter<AppRegionList> all;
    KdbResult r = AppRegionList::getAll(all);
    if (!r.isOk()) return DbAppRegionResultToStatus(r, "AppRegionList");
    KdbRef<AppRegionList> list;
    while (all.next(list).isOk()) {
      const std::int64_t row = list.getAutoId();
      auto it = known.find(row);
      const int region = it != known.end() ? it->second : (known[row] = ppmListRegion(list));
      if (region) lists.push_back({row, region, list});
    }
    std::sort(lists.begin(), lists.end(), [](const RegionList& a, const RegionList& b) { return a.row < b.row; });
    std::vector<DbAppRegionRun> runs;
    for (RegionList& l : lists) {
      if (int st = DbGetAppRegionListRuns(l.list, runs)) return st;
      for (const DbAppRegionRun& run : runs) {
        // Jumps to the first asked id inside the run, so the cost follows the ids asked and not
        // the run's length. With 4, 8, 11, 20 asked and a run from 8 to 15, only 8 and 11 are
        // visited.
        auto at = std::lower_bound(uniq.begin(), uniq.end(), run.first);
        for (; at != uniq.end() && *at <= run.last; ++at) {
          int& region = found[static_cast<std::size_t>(at - uniq.begin())];
          // Filled only while still 0, so the list with the lowest row wins when several hold the
          // element.
          if (region == 0) region = l.region;
        }
      }
      BaseIter items;
      if (!l.list->appRegionItems().initIterator(items).isOk()) continue;
      KdbRef<AppRegionItem> item;
      while (items.next(item).isOk()) {
        if (item->entityType() != FA_KIND_ELEMENT || item->entitySubId() != 0) continue;
        const std::ptrdiff_t at = slotOf(item->entityId());
        if (at >= 0 && found[static_cast<std::size_t>(at)] == 0) found[static_cast<std::size_t>(at)] = l.region;
      }
    }
    // Rising ids have results already in the caller's order. Otherwise each id is looked up again,
    // which also serves repeats: for 7, 3, 7 with only 7 in region 5, the result is 5, 0, 5.
    // slotOf cannot give -1 here, because uniq was built from these ids.
    if (rising)
      std::copy(found.begin(), found.end(), regionIds);
    else
      for (int i = 0; i < n; ++i) regionIds[i] = found[static_cast<std::size_t>(slotOf(ids[i]))];
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetPhysPropRegionOfNamedRegion(const char* name, int* regionId) {
  *regionId = 0;
  try {
    KdbRef<NamedAppRegion> named;
    if (int st = DbGetNamedAppRegion(name, named)) return st;
    *regionId = ppmRegionOfBundleItem(*named);
    return *regionId != 0 ? 0 : FA_STS_REGION_MISSING;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// ---- counting and listing ------------------------------------------------------------------

int DbCountPhysPropRegionEntities(int regionId, int* count) {
  return ppmCount(regionId, FA_QUERY_ALL, count, FA_STS_REGION_MISSING);
}

int DbGetPhysPropRegionEntities(int regionId, int n, int* types, int* ids, int* subIds) {
  return ppmGet(regionId, FA_QUERY_ALL, n, types, ids, subIds, FA_STS_REGION_MISSING);
}

int DbCountElementsInRegionExp(int regionId, int* count) {
  return ppmCount(regionId, FA_QUERY_FEM, count, FA_STS_REGION_MISSING);
}

int DbGetElementsInRegionExp(int n, int regionId, int* ids) {
  return ppmGet(regionId, FA_QUERY_FEM, n, nullptr, ids, nullptr, FA_STS_REGION_MISSING);
}

int DbCountGeoInRegion(int regionId, int* count) {
  return ppmCount(regionId, FA_QUERY_GEO, count, FA_STS_REGION_MISSING);
}

int DbGetGeoInRegion(int n, int regionId, int* ids, int* types, int* subIds) {
  // Unlike its neighbours this reports a missing region as FA_STS_REGION_MISSING_DELETE, so
  // callers must not test for FA_STS_REGION_MISSING here.
  return ppmGet(regionId, FA_QUERY_GEO, n, types, ids, subIds, FA_STS_REGION_MISSING_DELETE);
}

int DbIsPhysPropRegionAllFem(int regionId, int* allFem) {
  *allFem = 1;
  // *allFem is set to 1 beforehand, so a region without a bundle counts as all FEM.
  return ppmWithBundle(regionId,
                       [&](KdbRef<AppRegionBundle>& bundle) { return DbIsNamedAppRegionBundleAllFem(bundle, allFem); });
}

// ---- collecting elements ------------------------------------------------------------------

int DbInitElemsInRegion(int regionId, int* count) {
  *count = 0;
  // The shared list holds one region at a time. It is released even if the new region turns out to
  // be missing, so an earlier collection is lost.
  ppmFreeElems();
  KdbRef<PhysPropRegion> region;
  if (int st = ppmRegion(regionId, region)) return st;
  PpmElemList& e = ppmElems();
  int st = 0;
  try {
    st = ppmCollect(region, &e.list);
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    st = 0;
  }
  if (st != 0) {
    ppmFreeElems();
    return st;
  }
  int32_t* begin = e.list.items;
  int32_t* end = begin ? begin + e.list.count : begin;
  // Sorting brings repeats together for unique: 7, 3, 7, 5 becomes 3, 5, 7 with count 3. The
  // buffer keeps its size; only the count shrinks.
  if (begin) {
    std::sort(begin, end);
    e.list.count = static_cast<int32_t>(std::unique(begin, end) - begin);
  }
  *count = e.list.count;
  e.region = regionId;
  return 0;
}

int DbFGetElemIdsForList(int* capacity, int regionId, int* ids) {
  PpmElemList& e = ppmElems();
  // The test for 0 matters when regionId is 0: it would otherwise match the empty state and return
  // an empty list instead of the region lookup's status.
  if (e.region == 0 || e.region != regionId) {
    int n = 0;
    if (int st = DbInitElemsInRegion(regionId, &n)) return st;
  }
  int st = 0;
  // With 0 on entry nothing limits the copy, so ids must already have room for the number
  // DbInitElemsInRegion reported.
  if (*capacity == 0) *capacity = e.list.count;
  if (*capacity < e.list.count)
    st = FA_STS_TOO_MANY_ITEMS;
  else if (e.list.count > 0)
    std::memcpy(ids, e.list.items, static_cast<size_t>(e.list.count) * sizeof(int));
  // Released on the too-small path as well, so a retry with a larger buffer collects the elements
  // again.
  ppmFreeElems();
  return st;
}

int DbFGetElemIdsInPropRegion(int* count, int regionId, int* ids) { return DbFGetElemIdsForList(count, regionId, ids); }

// ---- replacing or reshaping ---------------------------------------------------------------------

int DbSetPhysPropRegionEntities(int regionId, int n, int allFem, const int* types, const int* ids, const int* subIds) {
  // An empty request leaves the region's present entities in place; it does not clear them.
  if (n == 0) return 0;
  KdbRef<PhysPropRegion> region;
  if (int st = ppmRegion(regionId, region)) return st;
  try {
    KdbRef<AppRegionBundle> bundle;
    if (int st = ppmClearForSet(region, bundle)) return st;
    return DbAppRegionBundleSetWithFlag(n, allFem, types, ids, subIds, bundle);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbSetPhysPropRegionNamedRegions(int regionId, int n, char** names) {
  if (n == 0) return 0;
  KdbRef<PhysPropRegion> region;
  if (int st = ppmRegion(regionId, region)) return st;
  try {
    // Every name is checked before the bundle is emptied.
    for (int i = 0; i < n; ++i) {
      // Null and empty names are skipped by the check, but they stay in the array passed on below,
      // with n unchanged.
      if (!names[i] || !names[i][0]) continue;
      KdbRef<NamedAppRegion> named;
      if (int st = DbGetNamedAppRegion(names[i], named)) return st;
    }
    KdbRef<AppRegionBundle> bundle;
    if (int st = ppmClearForSet(region, bundle)) return st;
    return DbAppRegionBundleSetNamedRegions(n, names, bundle);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbRemoveNamedRegionFromPhysPropRegion(int regionId, const char* name) {
  KdbRef<PhysPropRegion> region;
  if (int st = ppmRegion(regionId, region)) return st;
  try {
    KdbRef<NamedAppRegion> named;
    if (int st = DbGetNamedAppRegion(name, named)) return st;
    KdbRef<AppRegionBundle> bundle = ppmBundle(region);
    if (bundle.isNull()) return 0;
    return DbRemoveNamedRegionFromAppRegionBundle(named, bundle);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbRemoveNamedRegionFromItsRegion(const KdbRef<NamedAppRegion>& bundleItem) {
  try {
    if (bundleItem.isNull()) return 0;
    const int regionId = ppmRegionOfBundleItem(*bundleItem);
    // A named region that no property region holds is already in the wanted state, so this is a
    // success.
    if (regionId == 0) return 0;
    KdbRef<PhysPropRegion> region;
    if (int st = ppmRegion(regionId, region)) return st;
    // Needs no null test: ppmRegionOfBundleItem returns an id only for a region whose own link
    // leads to a bundle.
    KdbRef<AppRegionBundle> bundle = ppmBundle(region);
    return DbRemoveNamedRegionFromAppRegionBundle(bundleItem, bundle);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetPhysPropRegionNamedRegionNames(int regionId, int n, char** names) {
  if (n == 0) return 0;
  // Blanked up front, so slots of items that are not named regions, slots past the last item and
  // all slots after an error read as "".
  for (int i = 0; i < n; ++i) names[i][0] = '\0';
  KdbRef<PhysPropRegion> region;
  if (int st = ppmRegion(regionId, region)) return st;
  try {
    KdbRef<AppRegionBundle> bundle = ppmBundle(region);
    if (bundle.isNull()) return 0;
    std::vector<InstanceHandle> items = ppmBundleItems(bundle);
    if (static_cast<int>(items.size()) > n) return FA_STS_TOO_MANY_BUNDLE_ITEMS;
    for (size_t i = 0; i < items.size(); ++i) {
      KdbRef<NamedAppRegion> named(items[i]);
      // Slots follow item positions and are not closed up: a plain list followed by named region A
      // gives "" in slot 0 and "A" in slot 1.
      if (named.isNull()) continue;
      std::strncpy(names[i], named->name(), kPpmNameBuffer - 1);
      // strncpy writes no closing zero when the name has 31 or more characters, so it is set here.
      names[i][kPpmNameBuffer - 1] = '\0';
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFlattenPhysPropRegionBundle(int regionId) {
  return ppmWithBundle(regionId, [](KdbRef<AppRegionBundle>& bundle) { return DbFlattenAppRegionBundle(bundle); });
}

int DbFlattenPhysPropRegionBundleAndRemoveFem(int regionId) {
  // Flattening comes first, so the removal works on the flattened bundle; if flattening fails, no
  // FEM entity is removed.
  if (int st = DbFlattenPhysPropRegionBundle(regionId)) return st;
  return ppmWithBundle(regionId,
                       [](KdbRef<AppRegionBundle>& bundle) { return DbRemoveFemFromAppRegionBundle(bundle); });
}

int DbMovePhysPropRegionEntities(int regionId, int otherRegionId) {
  if (regionId == 0 || otherRegionId == 0) return 0;
  KdbRef<PhysPropRegion> from, to;
  if (int st = ppmRegion(regionId, from)) return st;
  if (int st = ppmRegion(otherRegionId, to)) return st;
  try {
    KdbRef<AppRegionBundle> fromBundle = ppmBundle(from);
    KdbRef<AppRegionBundle> toBundle = ppmBundle(to);
    if (fromBundle.isNull() || toBundle.isNull()) return FA_STS_REGION_MISSING;
    // Two regions can share one bundle; merging it into itself and then clearing the source would
    // empty both.
    if (fromBundle.isSame(toBundle)) return 0;
    // An empty target gets a list first, so that nothing is lost.
    if (toBundle->appRegionBundleItems().getCount() == 0 && fromBundle->appRegionBundleItems().getCount() > 0) {
      KdbRef<AppRegionList> list;
      if (int st = DbCreateAppRegionList(list)) return st;
      if (int st = DbAppRegionBundleAppendItem(list, toBundle)) return st;
    }
    // The source is cleared only after the merge has succeeded, so a failed merge does not go on
    // to empty it.
    if (int st = DbMergeAppRegionBundles(fromBundle, toBundle)) return st;
    return DbClearAppRegionBundle(fromBundle, 1);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
