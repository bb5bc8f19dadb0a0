// Application regions of LBCs and the application-region iterator.
#include "db/fa/lbc/lbcappregion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/fa/lbc/appbundle.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcregionsteps.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/region/appregion.h"
#include "db/fa/region/namedregion.h"
#include "db/util/dbintlist.h"
#include "utilities/memory/mem.h"

namespace {

constexpr const char* kArLbcTable = "Lbc";

int arlStatus(const KdbResult& r, const char* table) { return DbLbcResultToStatus(r, table); }

// Entries of the two region lists, checked to have the same length.
int arlEntries(const KdbRef<Lbc>& lbc, std::vector<KdbRef<ApplicationRegion>>& regions,
               std::vector<InstanceHandle>& bundles) {
  // The two lists are parallel: entry i of appRegions belongs to entry i of regionBundles. The
  // code that works by index relies on this, so a length mismatch is refused before an index is
  // used.
  regions = DbAggregateMembers<ApplicationRegion>(lbc->appRegions());
  bundles.clear();
  for (auto& b : DbAggregateMembers<RegionBundle>(lbc->regionBundles())) bundles.push_back(b);
  if (regions.size() != bundles.size()) return LBC_STS_REGION_LISTS_DIFFER;
  return 0;
}

int arlLookupLbc(int lbcId, KdbRef<Lbc>& lbc) {
  // Id 0 stands for "no LBC" and gets its own status without a lookup.
  if (lbcId == 0) return LBC_STS_NO_LBC_NAME;
  return DbGetLbcById(lbcId, lbc);
}

// The definition is looked up through the LBC's type, not through the LBC's own region list. It
// can therefore be found although the LBC has no bundle for it yet.
int arlDefinition(const KdbRef<Lbc>& lbc, int appRegionId, KdbRef<ApplicationRegion>& def) {
  KdbRef<LbcType> type = lbc->lbcType();
  return DbGetLbcAppRegionDefn(type, appRegionId, def);
}

// The application-region bundle behind region appRegionId of the LBC.
int arlBundleOf(int lbcId, int appRegionId, KdbRef<Lbc>& lbc, KdbRef<AppRegionBundle>& bundle) {
  // lbc is filled before the bundle is searched. Callers use that to read LBC_STS_NO_LBC: with lbc
  // set, the LBC exists and just lacks a bundle for the region.
  if (int st = arlLookupLbc(lbcId, lbc)) return st;
  KdbRef<ApplicationRegion> def;
  if (int st = arlDefinition(lbc, appRegionId, def)) return st;
  return DbGetLbcAppRegionBundle(def, lbc, bundle);
}

// Replaces entry `index` of the LBC's bundle list.
int arlReplaceEntry(KdbRef<Lbc>& lbc, size_t index, const InstanceHandle& newBundle) {
  // The whole list is emptied and inserted again in the old order, which keeps the other positions
  // paired with appRegions. Replacing index 1 of A, B, C with X removes all three, then inserts A,
  // X, C.
  std::vector<InstanceHandle> entries;
  for (auto& b : DbAggregateMembers<RegionBundle>(lbc->regionBundles())) entries.push_back(b);
  if (index >= entries.size()) return LBC_STS_REGION_LISTS_DIFFER;
  KdbRef<RegionBundle> old(entries[index]);
  entries[index] = newBundle;
  KdbRefList<RegionBundle> list = lbc->regionBundles();
  if (int st = arlStatus(list.removeAll(), kArLbcTable)) return st;
  for (auto& e : entries)
    if (int st = arlStatus(list.insert(e), kArLbcTable)) return st;
  // The old bundle's link back to the LBC goes only if no other region of this LBC still uses the
  // same bundle.
  if (!old.isNull() && !list.contains(old)) (void)old->lbc().remove(lbc);
  KdbRef<RegionBundle> added(newBundle);
  KdbResult r = added->lbc().insert(lbc);
  // A duplicate means the new bundle already points back to this LBC, for instance through another
  // region, and that is the wanted state.
  if (r.value() == kdbDuplicate) r = KdbResult();
  return arlStatus(r, "RegionBundle");
}

// A null handle is of no kind, so callers need no null test of their own.
bool arlIsKind(const InstanceHandle& h, const Entity& e) { return !h.isNull() && h.getEntity()->isSubtypeOf(e); }

// Item cache.
struct ArlCache {
  // While this is non-zero, DbCreateLbcAppRegion remembers the list it last added to, and repeated
  // additions to the same region skip the lookups.
  int on = 0;
  // The key of the remembered list; -1 in both ids together with a null list means nothing is
  // remembered.
  int lbcId = -1;
  int regionId = -1;
  KdbRef<AppRegionList> list;
};
// Kept for the life of the process (never destroyed: it may outlive the engine).
ArlCache& arlCacheState() {
  static ArlCache* cache = new ArlCache;
  return *cache;
}

}  // namespace

// ---- creating and attaching -------------------------------------------------------------------

int DbSetLbcRegionBundle(KdbRef<Lbc>& lbc, const KdbRef<RegionBundle>& regionBundle,
                         const KdbRef<ApplicationRegion>& appRegion) {
  // Looks for the region in the LBC's list. If it is there, its bundle is exchanged in place; if
  // not, region and bundle are appended. In both cases the bundle also gets a link back to the
  // LBC.
  try {
    std::vector<KdbRef<ApplicationRegion>> regions;
    std::vector<InstanceHandle> bundles;
    if (int st = arlEntries(lbc, regions, bundles)) return st;
    for (size_t i = 0; i < regions.size(); ++i) {
      if (regions[i] != appRegion) continue;
      InstanceHandle old = bundles[i];
      if (arlIsKind(old, AppRegionBundle::entity)) {
        KdbRef<AppRegionBundle> oldBundle(old);
        // This has to come before the exchange, because arlReplaceEntry can take this LBC out of
        // the old bundle's list of LBCs.
        if (int st = DbRemoveAppRegionBundleLbcsFromEval(oldBundle)) return st;
        if (int st = arlReplaceEntry(lbc, i, regionBundle)) return st;
        // The old bundle is deleted only after the LBC has let go of it; while still attached it
        // would count as referenced.
        int st = DbDeleteAppRegionBundle(oldBundle, 0);
        // A bundle still used elsewhere stays.
        return st == FA_STS_BUNDLE_REFERENCED ? 0 : st;
      }
      // An entry of another kind, such as a property region, exists independently of the LBC. It
      // is detached but not deleted.
      if (!old.isNull()) {
        if (int st = DbRemoveRegionBundleLbcsFromEval(old)) return st;
      }
      return arlReplaceEntry(lbc, i, regionBundle);
    }
    // Both lists are extended at the end, so the new region and its bundle get the same index.
    if (int st = arlStatus(lbc->appRegions().insert(appRegion), kArLbcTable)) return st;
    if (int st = arlStatus(lbc->regionBundles().insert(regionBundle), kArLbcTable)) return st;
    // The back link is what DbSetRegionBundleLbcsEvaluated and the entity searches follow to get
    // from a bundle to its LBCs.
    KdbResult r = regionBundle->lbc().insert(lbc);
    if (r.value() == kdbDuplicate) r = KdbResult();
    return arlStatus(r, kArLbcTable);
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

int DbNewLbcAppRegionBundle(KdbRef<AppRegionBundle>& bundle, const KdbRef<ApplicationRegion>& appRegion,
                            KdbRef<Lbc>& lbc) {
  // The new bundle is attached while still empty; the callers fill it afterwards.
  if (int st = DbAllocateAppRegionBundle(bundle)) return st;
  return DbSetLbcRegionBundle(lbc, bundle, appRegion);
}

// Fills an empty region with a whole list in one step. The LBC and the definition are checked even
// for a count of 0, in which case only the evaluated flag is cleared. A region that already has
// items is refused, so further entities go through DbCreateLbcAppRegion.
int DbCreateBulkLbcAppRegion_new(int lbcId, int appRegionId, int count, const int* entityTypes, const int* entityIds,
                                 const int* entitySubIds) {
  if (count > 0 && (!entityTypes || !entityIds || !entitySubIds)) return LBC_STS_NULL_ARGUMENT;
  int st = 0;
  try {
    KdbRef<Lbc> lbc;
    if ((st = DbGetLbcById(lbcId, lbc)) != 0) return st;
    KdbRef<ApplicationRegion> def;
    if ((st = arlDefinition(lbc, appRegionId, def)) != 0) return st;
    if (count > 0) {
      KdbRef<AppRegionBundle> bundle;
      st = DbGetLbcAppRegionBundle(def, lbc, bundle);
      // The LBC was found above, so LBC_STS_NO_LBC here means that it has no bundle for this
      // definition, and one is made.
      if (st == LBC_STS_NO_LBC) st = DbNewLbcAppRegionBundle(bundle, def, lbc);
      if (st == 0) st = arlStatus(lbc->set_evaluated(KdbLogical(false)), kArLbcTable);
      // A filled bundle is refused before a list is made for it.
      if (st == 0 && bundle->appRegionBundleItems().getCount() != 0) st = FA_STS_BUNDLE_HAS_ITEMS;
      KdbRef<AppRegionList> list;
      // Each step runs only while st is 0, so the first failure passes through to the return below
      // the try block.
      if (st == 0) st = DbCreateAppRegionListTyped(count, entityTypes, entityIds, entitySubIds, list);
      if (st == 0) st = DbAppRegionBundleAppendItem(list, bundle);
    }
  } catch (const KdbException& e) {
    st = arlStatus(e.result(), kArLbcTable);
  }
  if (st) return st;
  return DbLbcSetEvaluated(lbcId, 0);
}

// Adds one entity to a region. With a matching remembered list the entity goes straight into it;
// otherwise LBC, definition and bundle are looked up, a missing bundle is made, and the list is
// remembered if the cache is on.
int DbCreateLbcAppRegion(int lbcId, int appRegionId, int entityType, int entityId, int entitySubId) {
  if (lbcId == 0) return LBC_STS_NO_LBC_NAME;
  // The sub id is cut to 16 bits: 65537 becomes 1 and -1 becomes 65535. DbGetItemLbcIds cuts it in
  // the same way, so both address the same item.
  const int subId = static_cast<std::uint16_t>(entitySubId);
  int st = 0;
  try {
    // Both ids must match, because the remembered list belongs to one region of one LBC.
    if (arlCacheState().on && arlCacheState().lbcId == lbcId && arlCacheState().regionId == appRegionId &&
        !arlCacheState().list.isNull()) {
      st = DbAppRegionListAddOne(entityType, entityId, subId, arlCacheState().list);
    } else {
      KdbRef<Lbc> lbc;
      if ((st = DbGetLbcById(lbcId, lbc)) != 0) return st;
      KdbRef<ApplicationRegion> def;
      if ((st = arlDefinition(lbc, appRegionId, def)) != 0) return st;
      KdbRef<AppRegionBundle> bundle;
      st = DbGetLbcAppRegionBundle(def, lbc, bundle);
      if (st == LBC_STS_NO_LBC) st = DbNewLbcAppRegionBundle(bundle, def, lbc);
      if (st) return st;
      if ((st = arlStatus(lbc->set_evaluated(KdbLogical(false)), kArLbcTable)) != 0) return st;
      // A bundle with items takes the entity itself; an empty one first needs a list, which is
      // created with this entity as its only member.
      if (bundle->appRegionBundleItems().getCount() != 0)
        st = DbAppRegionBundleAddEntity(entityType, entityId, subId, bundle);
      else {
        KdbRef<AppRegionList> list;
        const int type = entityType;
        const int id = entityId;
        // The second argument tells whether the entity's kind is an FE kind, taken from this first
        // entity.
        st = DbCreateAppRegionListWithFlag(1, DbIsFemKind(entityType) ? 1 : 0, &type, &id, &subId, list);
        if (st == 0) st = DbAppRegionBundleAppendItem(list, bundle);
      }
      if (st) return st;
      if (arlCacheState().on) {
        InstanceHandle first;
        // Only a plain list can be remembered. If the first item is something else, such as a
        // named region, the cache is switched off and stays off until DbLbcAppRegionCacheOn is
        // called again.
        if (bundle->appRegionBundleItems().get(0, first).isOk() && arlIsKind(first, AppRegionList::entity)) {
          arlCacheState().lbcId = lbcId;
          arlCacheState().regionId = appRegionId;
          arlCacheState().list = first;
        } else {
          DbLbcAppRegionCacheOff();
        }
      }
    }
  } catch (const KdbException& e) {
    st = arlStatus(e.result(), kArLbcTable);
  }
  if (st) return st;
  // The fast path above does not touch the LBC record, so the evaluated flag is cleared here for
  // both paths.
  return DbLbcSetEvaluated(lbcId, 0);
}

// The property region itself becomes the region's entry in the bundle list; no application region
// bundle is made around it. DbGetLbcAppRegionKind later recognises it by its entity type.
int DbSetLbcAppRegionPropRegion(int lbcId, int appRegionId, int propRegionId) {
  try {
    KdbRef<Lbc> lbc;
    if (int st = arlLookupLbc(lbcId, lbc)) return st;
    KdbRef<ApplicationRegion> def;
    if (int st = arlDefinition(lbc, appRegionId, def)) return st;
    KdbRef<PhysPropRegion> region;
    if (int st = DbGetPhysPropRegionRef(propRegionId, region, nullptr)) return st;
    return DbSetLbcRegionBundle(lbc, region, def);
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

int DbSetLbcAppRegionNamedRegions(int lbcId, int appRegionId, int count, char** names) {
  // Null names are accepted only when there is nothing to read from them.
  if (count > 0 && !names) return LBC_STS_NULL_ARGUMENT;
  try {
    KdbRef<Lbc> lbc;
    if (int st = arlLookupLbc(lbcId, lbc)) return st;
    KdbRef<ApplicationRegion> def;
    if (int st = arlDefinition(lbc, appRegionId, def)) return st;
    KdbRef<AppRegionBundle> bundle;
    if (int st = DbAllocateAppRegionBundle(bundle)) return st;
    // The new bundle is filled before it is attached. If a name is refused, the unattached bundle
    // is deleted and the LBC keeps its present region.
    if (int st = DbAppRegionBundleSetNamedRegions(count, names, bundle)) {
      (void)DbDeleteAppRegionBundle(bundle, 0);
      return st;
    }
    return DbSetLbcRegionBundle(lbc, bundle, def);
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

// ---- reading -----------------------------------------------------------------------------------

int DbGetLbcRegionBundle(const KdbRef<Lbc>& lbc, const KdbRef<ApplicationRegion>& appRegion,
                         KdbRef<RegionBundle>& regionBundle) {
  // The result is cleared first, so a caller's earlier reference does not survive a failed search.
  regionBundle.setNull();
  try {
    std::vector<KdbRef<ApplicationRegion>> regions;
    std::vector<InstanceHandle> bundles;
    // An LBC without regions answers LBC_STS_NO_LBC, the same status as a region that is not in
    // the list. Callers treat both as "no bundle".
    if (lbc->appRegions().getCount() == 0) return LBC_STS_NO_LBC;
    if (int st = arlEntries(lbc, regions, bundles)) return st;
    for (size_t i = 0; i < regions.size(); ++i) {
      if (regions[i] != appRegion) continue;
      regionBundle = bundles[i];
      return 0;
    }
    return LBC_STS_NO_LBC;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

int DbGetLbcAppRegionBundle(const KdbRef<ApplicationRegion>& appRegion, const KdbRef<Lbc>& lbc,
                            KdbRef<AppRegionBundle>& bundle) {
  bundle.setNull();
  KdbRef<RegionBundle> rb;
  if (int st = DbGetLbcRegionBundle(lbc, appRegion, rb)) return st;
  // The entry found may be a property region, so it is translated into the application region
  // bundle that holds the items.
  return DbGetAppRegionBundleOfRegionBundle(rb, bundle);
}

int DbGetLbcAppRegionByIndex(const KdbRef<Lbc>& lbc, int index, KdbRef<ApplicationRegion>& appRegion) {
  try {
    InstanceHandle h;
    // A negative index and one past the end give the same status. The counting functions and the
    // iterator use it to detect the last region.
    if (index < 0 || !lbc->appRegions().get(index, h).isOk()) return LBC_STS_NO_REGION_AT_INDEX;
    appRegion = h;
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

// *n is room on input and count on output, as the callers here use it: they count first, pass that
// number and read back how many entries were filled.
int DbGetLbcAppRegion(int lbcId, int appRegionId, int* n, int* types, int* ids, int* subIds) {
  if (!n) return LBC_STS_NULL_ARGUMENT;
  KdbRef<Lbc> lbc;
  KdbRef<AppRegionBundle> bundle;
  int st = arlBundleOf(lbcId, appRegionId, lbc, bundle);
  // The LBC exists but has no bundle for this region. That is an empty region, not an error.
  if (st == LBC_STS_NO_LBC && !lbc.isNull()) {
    *n = 0;
    return 0;
  }
  if (st) return st;
  try {
    return DbGetAppRegionBundleItems(bundle, FA_QUERY_ALL, n, types, ids, subIds);
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

int DbFCountLbcAppRegionEntities(int lbcId, int appRegionId, int* count) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  KdbRef<Lbc> lbc;
  KdbRef<AppRegionBundle> bundle;
  int st = arlBundleOf(lbcId, appRegionId, lbc, bundle);
  // As in DbGetLbcAppRegion, a missing bundle counts as 0 entities, while a missing LBC or
  // definition is still reported.
  if (st == LBC_STS_NO_LBC && !lbc.isNull()) return 0;
  if (st) return st;
  try {
    return DbCountAppRegionBundleItems(bundle, FA_QUERY_ALL, count);
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

// The variant for callers that already hold the references, which saves looking up LBC and
// definition again.
int DbCountLbcAppRegionEntities(const KdbRef<Lbc>& lbc, const KdbRef<ApplicationRegion>& appRegion, int* count) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  KdbRef<AppRegionBundle> bundle;
  int st = DbGetLbcAppRegionBundle(appRegion, lbc, bundle);
  if (st == LBC_STS_NO_LBC) return 0;
  if (st) return st;
  return DbCountAppRegionBundleItems(bundle, FA_QUERY_ALL, count);
}

// Counts first and then fetches that many entries. The incoming *count is overwritten and not
// taken as a limit, so the arrays must have room for the region's full entity count.
int DbGetBulkLbcAppRegion(int lbcId, int appRegionId, int* count, int* types, int* ids, int* subIds, int* sets,
                          int* orders) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  int n = 0;
  if (int st = DbFCountLbcAppRegionEntities(lbcId, appRegionId, &n)) return st;
  *count = n;
  if (int st = DbGetLbcAppRegion(lbcId, appRegionId, count, types, ids, subIds)) return st;
  // Set and order are filled only when both arrays are given. Every entity is in set 1 and the
  // order starts at 1, so three entities give sets 1, 1, 1 and orders 1, 2, 3.
  if (sets && orders)
    for (int i = 0; i < *count; ++i) {
      sets[i] = 1;
      orders[i] = i + 1;
    }
  return 0;
}

int DbFCountLbcApplRegionEntity(int lbcId, int* regionIds, int* counts) {
  if (!regionIds || !counts) return LBC_STS_NULL_ARGUMENT;
  // Both arrays must hold two entries. They are zeroed first, so an LBC with a single region
  // leaves 0 in the second slot and still returns 0.
  regionIds[0] = regionIds[1] = counts[0] = counts[1] = 0;
  try {
    KdbRef<Lbc> lbc;
    if (int st = arlLookupLbc(lbcId, lbc)) return st;
    for (int i = 0; i < 2; ++i) {
      KdbRef<ApplicationRegion> def;
      if (DbGetLbcAppRegionByIndex(lbc, i, def) != 0) return 0;
      regionIds[i] = def->id();
      if (int st = DbCountLbcAppRegionEntities(lbc, def, &counts[i])) return st;
    }
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

// Adds up the first two regions of the LBC. The loop ends at a missing region or at one that
// cannot be counted, and the sum reached so far is returned with status 0.
int DbGetLbcTotalEntityCount(int lbcId, int* count) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  try {
    KdbRef<Lbc> lbc;
    if (int st = arlLookupLbc(lbcId, lbc)) return st;
    for (int i = 0; i < 2; ++i) {
      KdbRef<ApplicationRegion> def;
      if (DbGetLbcAppRegionByIndex(lbc, i, def) != 0) break;
      int n = 0;
      if (DbCountLbcAppRegionEntities(lbc, def, &n) != 0) break;
      *count += n;
    }
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

int DbCountLbcAppRegions(int lbcId, int* count) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  try {
    KdbRef<Lbc> lbc;
    if (int st = arlLookupLbc(lbcId, lbc)) return st;
    *count = lbc->appRegions().getCount();
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

// *n is the room in ids on input and the number written on output. Ids are returned in list order
// and cut to the room: three regions with room for two give the first two ids and *n = 2.
int DbGetLbcAppRegionIds(int lbcId, int* n, int* ids) {
  if (!n || (*n > 0 && !ids)) return LBC_STS_NULL_ARGUMENT;
  // The whole array is cleared, so slots behind the last region read as 0.
  for (int i = 0; i < *n; ++i) ids[i] = 0;
  try {
    KdbRef<Lbc> lbc;
    if (int st = arlLookupLbc(lbcId, lbc)) return st;
    auto regions = DbAggregateMembers<ApplicationRegion>(lbc->appRegions());
    const int m = std::min(*n, static_cast<int>(regions.size()));
    for (int i = 0; i < m; ++i) ids[i] = regions[static_cast<size_t>(i)]->id();
    *n = m;
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

// ---- FE-only tests -----------------------------------------------------------------------------

int DbIsLbcAppRegionAllGeo(int lbcId, int appRegionId, int* allGeo) {
  if (!allGeo) return LBC_STS_NULL_ARGUMENT;
  *allGeo = 0;
  KdbRef<Lbc> lbc;
  KdbRef<AppRegionBundle> bundle;
  // A region without a bundle is reported as a status here; it is not treated as an empty region
  // the way the counting functions do.
  if (int st = arlBundleOf(lbcId, appRegionId, lbc, bundle)) return st;
  return DbIsAppRegionBundleAllGeo(bundle, allGeo);
}

int DbIsLbcNamedAppRegionAllFem(int lbcId, int appRegionId, int* allFem) {
  if (!allFem) return LBC_STS_NULL_ARGUMENT;
  *allFem = 1;
  KdbRef<Lbc> lbc;
  KdbRef<AppRegionBundle> bundle;
  if (int st = arlBundleOf(lbcId, appRegionId, lbc, bundle)) return st;
  return DbIsNamedAppRegionBundleAllFem(bundle, allFem);
}

// Asks region by region and stops at the first that is not all FE. An LBC without regions keeps
// the initial answer 1.
int DbIsLbcAllAppRegionsFem(int lbcId, int* allFem) {
  if (!allFem) return LBC_STS_NULL_ARGUMENT;
  *allFem = 1;
  try {
    KdbRef<Lbc> lbc;
    if (int st = arlLookupLbc(lbcId, lbc)) return st;
    for (auto& def : DbAggregateMembers<ApplicationRegion>(lbc->appRegions())) {
      if (int st = DbIsLbcNamedAppRegionAllFem(lbcId, def->id(), allFem)) return st;
      if (!*allFem) break;
    }
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

// ---- LBCs of an entity ----------------------------------------------------------------------------

namespace {

// Appends, for every LBC region that uses the list (directly or through its
// named region), the LBC id, the region's definition id and subId (any list
// may be null).
int arlCollectList(const KdbRef<AppRegionList>& list, int subId, IntList* lbcIds, IntList* regionIds, IntList* subIds) {
  std::vector<KdbRef<AppRegionBundle>> bundles;
  // A list that belongs to a named region is reached through the bundles of that named region;
  // otherwise its own bundles are used. Only the first named region is looked at.
  auto named = DbAggregateMembers<NamedAppRegion>(list->namedAppRegion());
  bundles = named.empty() ? DbAggregateMembers<AppRegionBundle>(list->appRegionBundle())
                          : DbAggregateMembers<AppRegionBundle>(named[0]->appRegionBundle());
  for (auto& bundle : bundles) {
    // LBCs may refer to a property region in place of the bundle. From here on rb is the object
    // whose LBCs are followed and which is compared with their entries.
    KdbRef<RegionBundle> rb;
    (void)DbGetPropRegionBundleOrSelf(bundle, rb);
    for (auto& lbc : DbAggregateMembers<Lbc>(rb->lbc())) {
      std::vector<KdbRef<ApplicationRegion>> regions;
      std::vector<InstanceHandle> entries;
      if (int st = arlEntries(lbc, regions, entries)) return st;
      // The whole entry list is searched without stopping at a match, because one LBC can use the
      // same bundle for several regions. Each match adds one row.
      for (size_t l = 0; l < entries.size(); ++l) {
        if (!entries[l].isSame(rb)) continue;
        // Each match appends one value to every list given, so equal positions in the lists
        // describe the same region.
        if (lbcIds)
          if (int st = listAdd(lbcIds, lbc->id())) return st;
        if (regionIds)
          if (int st = listAdd(regionIds, regions[l]->id())) return st;
        if (subIds)
          if (int st = listAdd(subIds, subId)) return st;
      }
    }
  }
  return 0;
}

// The same for every list that holds the item, with the item's sub id.
int arlCollectItem(const KdbRef<AppRegionItem>& item, IntList* lbcIds, IntList* regionIds, IntList* subIds) {
  // The sub id belongs to the item and is therefore the same for all rows found through its lists.
  const int subId = item->entitySubId();
  for (auto& list : DbAggregateMembers<AppRegionList>(item->appRegionList()))
    if (int st = arlCollectList(list, subId, lbcIds, regionIds, subIds)) return st;
  return 0;
}

// Kinds whose items stand for parts of an entity of the given kind.
void arlDependentKinds(int entityType, int dependent[2]) {
  // 0 marks an unused slot, which callers skip. An element fills both slots, a surface or solid
  // only the first.
  dependent[0] = dependent[1] = 0;
  if (entityType == FA_KIND_SURFACE) dependent[0] = FA_KIND_SURFACE_SUB;
  if (entityType == FA_KIND_SOLID) dependent[0] = FA_KIND_SOLID_SUB;
  if (entityType == FA_KIND_ELEMENT) {
    dependent[0] = FA_KIND_ELEMENT_FACE;
    dependent[1] = FA_KIND_ELEMENT_EDGE;
  }
}

// Items of (kind, id) with any sub id.
std::vector<KdbRef<AppRegionItem>> arlItemsOf(int entityType, int entityId) {
  std::vector<KdbRef<AppRegionItem>> out;
  if (!Db::m_current) return out;
  // Only kind and id are set and the lookup compares just these two fields, so items with any sub
  // id match.
  AppRegionItemxEntity key;
  key.setField(0, entityType);
  key.setField(1, entityId);
  BaseIter it;
  if (!Db::m_current->partialLookup(it, key, 2).isOk()) return out;
  InstanceHandle h;
  while (it.next(h).isOk()) out.emplace_back(h);
  // The items are collected before anything is done with them, so callers do not work under an
  // open cursor.
  return out;
}

}  // namespace

// Appends to the lists without clearing them, which lets callers gather several kinds in one set
// of lists. An LBC is repeated for each region and item that leads to it.
int DbCollectEntityLbcRegions(IntList* lbcIds, IntList* regionIds, int entityType, int entityId, IntList* subIds) {
  try {
    for (auto& item : arlItemsOf(entityType, entityId))
      if (int st = arlCollectItem(item, lbcIds, regionIds, subIds)) return st;
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

// Collects the rows of the entity and then those of its dependent kinds: for an element also its
// faces and edges. On success the three arrays belong to the caller, to be released with MemFree
// as the iterator does; on failure the outputs are not touched.
int DbGetEntityLbcRegions(int entityType, int entityId, int* count, int** lbcIds, int** regionIds, int** subIds) {
  if (!count || !lbcIds || !regionIds || !subIds) return LBC_STS_NULL_ARGUMENT;
  IntList l{}, r{}, s{};
  int st = DbCollectEntityLbcRegions(&l, &r, entityType, entityId, &s);
  int dependent[2];
  arlDependentKinds(entityType, dependent);
  for (int d : dependent)
    if (st == 0 && d != 0) st = DbCollectEntityLbcRegions(&l, &r, d, entityId, &s);
  if (st) {
    // A later kind can fail after earlier ones have added rows, so the partly filled arrays are
    // released here.
    MemFree(7, l.items, __FILE__, __LINE__);
    MemFree(7, r.items, __FILE__, __LINE__);
    MemFree(7, s.items, __FILE__, __LINE__);
    return st;
  }
  *count = l.count;
  *lbcIds = l.items;
  *regionIds = r.items;
  *subIds = s.items;
  return 0;
}

// ---- consistency -----------------------------------------------------------------------------------

int DbSetRegionBundleLbcsEvaluated(const InstanceHandle& regionBundle, int flag) {
  try {
    KdbRef<RegionBundle> rb(regionBundle);
    if (rb.isNull()) return 0;
    for (auto& lbc : DbAggregateMembers<Lbc>(rb->lbc()))
      if (int st = arlStatus(lbc->set_evaluated(KdbLogical(flag != 0)), kArLbcTable)) return st;
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

int DbSetNamedAppRegionLbcsEvaluated(const char* name, int flag) {
  KdbRef<NamedAppRegion> named;
  if (int st = DbGetNamedAppRegion(name, named)) return st;
  try {
    for (auto& bundle : DbAggregateMembers<AppRegionBundle>(named->appRegionBundle())) {
      // The flag has to go through the object the LBCs refer to, which may be the property region
      // and not the bundle itself.
      KdbRef<RegionBundle> rb;
      (void)DbGetPropRegionBundleOrSelf(bundle, rb);
      if (int st = DbSetRegionBundleLbcsEvaluated(rb, flag)) return st;
    }
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

// Unlike the variant that takes a name, this one has no flag and marks the LBCs as not evaluated.
int DbSetNamedAppRegionLbcsEvaluated(const KdbRef<NamedAppRegion>& namedRegion) {
  try {
    if (namedRegion.isNull()) return 0;
    for (auto& bundle : DbAggregateMembers<AppRegionBundle>(namedRegion->appRegionBundle())) {
      KdbRef<RegionBundle> rb;
      (void)DbGetPropRegionBundleOrSelf(bundle, rb);
      if (int st = DbSetRegionBundleLbcsEvaluated(rb, 0)) return st;
    }
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

// Answers 1 or 0 and not a status. A bundle counts as used when an LBC refers to it directly or to
// the first property region it belongs to.
int DbIsRegionBundleUsedByLbc(const InstanceHandle& regionBundle) {
  try {
    KdbRef<RegionBundle> rb(regionBundle);
    if (rb.isNull()) return 0;
    if (rb->lbc().getCount() != 0) return 1;
    if (arlIsKind(rb, AppRegionBundle::entity)) {
      KdbRef<AppRegionBundle> bundle(rb);
      InstanceHandle first;
      if (bundle->physPropRegion().get(0, first).isOk()) {
        KdbRef<RegionBundle> prop(first);
        return !prop.isNull() && prop->lbc().getCount() != 0 ? 1 : 0;
      }
    }
  } catch (const KdbException&) {
  }
  return 0;
}

int DbDetachPropRegionFromLbcs(const KdbRef<PhysPropRegion>& region) {
  try {
    if (region.isNull()) return 0;
    // The LBCs are gathered into a separate list before the loop, which matters because
    // arlReplaceEntry removes each LBC from region->lbc() while the loop runs.
    for (auto& lbc : DbAggregateMembers<Lbc>(region->lbc())) {
      std::vector<KdbRef<ApplicationRegion>> regions;
      std::vector<InstanceHandle> entries;
      if (int st = arlEntries(lbc, regions, entries)) return st;
      for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].isSame(region)) continue;
        KdbRef<AppRegionBundle> bundle;
        // Each affected region gets a new empty bundle of its own, so the entry stays paired with
        // its definition and later additions find a bundle to fill.
        if (int st = DbAllocateAppRegionBundle(bundle)) return st;
        if (int st = arlReplaceEntry(lbc, i, bundle)) return st;
      }
      // Done once per LBC, after all its entries have been exchanged.
      if (int st = DbDeleteLbcFemRegionByLbc(lbc->id())) return st;
    }
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

// Empties the regions of an LBC but leaves its region entries in place. There is no return value,
// so failures are written to stderr.
void DbReleaseLbcAppRegions(int lbcId) {
  // The remembered list may belong to one of the bundles emptied below, so it is forgotten first.
  DbLbcAppRegionCacheReset();
  KdbRef<Lbc> lbc;
  if (int st = DbGetLbcById(lbcId, lbc)) {
    std::fprintf(stderr, "ERROR: DbGetLbcById returned %d.", st);
    std::fflush(stderr);
    return;
  }
  // A failure here is only written out; the regions are released all the same.
  if (int st = DbRemoveFromLbcEval(lbcId)) {
    std::fprintf(stderr, "ERROR: DbRemoveFromLbcEval returned %d.", st);
    std::fflush(stderr);
  }
  try {
    std::vector<InstanceHandle> entries;
    for (auto& b : DbAggregateMembers<RegionBundle>(lbc->regionBundles())) entries.push_back(b);
    for (size_t i = 0; i < entries.size(); ++i) {
      int st = 0;
      // An application region bundle is cleared in place. A property region must survive the LBC,
      // so it is swapped for a new empty bundle. Null entries are skipped.
      if (arlIsKind(entries[i], AppRegionBundle::entity)) {
        KdbRef<AppRegionBundle> bundle(entries[i]);
        st = DbClearAppRegionBundle(bundle, 0);
      } else if (arlIsKind(entries[i], PhysPropRegion::entity)) {
        KdbRef<AppRegionBundle> bundle;
        st = DbAllocateAppRegionBundle(bundle);
        // Index i stays valid through the loop because arlReplaceEntry keeps the order of the
        // list.
        if (st == 0) st = arlReplaceEntry(lbc, i, bundle);
      }
      if (st) {
        std::fprintf(stderr, "ERROR: DbDeleteLbcAppRegionByLbc returned %d.", st);
        std::fflush(stderr);
        return;
      }
    }
  } catch (const KdbException&) {
  }
}

// ---- item cache ----------------------------------------------------------------------------------

void DbLbcAppRegionCacheOn() {
  // The switch must be set before the reset, which does nothing while the cache is off.
  arlCacheState().on = 1;
  DbLbcAppRegionCacheReset();
}

void DbLbcAppRegionCacheOff() {
  arlCacheState().on = 0;
  arlCacheState().lbcId = arlCacheState().regionId = -1;
  // Releases the reference as well, so the list is not held after caching has ended.
  arlCacheState().list.setNull();
}

int DbLbcAppRegionCacheIsOn() { return arlCacheState().on; }

void DbLbcAppRegionCacheReset() {
  // With the cache off there is nothing to forget, because DbLbcAppRegionCacheOff has already
  // cleared it.
  if (!arlCacheState().on) return;
  arlCacheState().lbcId = arlCacheState().regionId = -1;
  arlCacheState().list.setNull();
}

// ---- the iterator ----------------------------------------------------------------------------------

DbLbcAppRegionIter::DbLbcAppRegionIter(int lbcId) : lbcId_(lbcId) {}
// With keepStorage the destructor leaves the arrays alone. The shared iterator uses this, being a
// static object destroyed at process exit.
DbLbcAppRegionIter::DbLbcAppRegionIter(bool keepStorage) : keepStorage_(keepStorage) {}
DbLbcAppRegionIter::DbLbcAppRegionIter(int entityType, int entityId) : entityType_(entityType), entityId_(entityId) {}

DbLbcAppRegionIter::~DbLbcAppRegionIter() {
  if (!keepStorage_) freeArrays();
}

void DbLbcAppRegionIter::freeArrays() {
  // There are two layouts. Walking an LBC uses one block with types_, ids_ and subIds_ pointing
  // into it, so only the block is freed. Walking an entity uses three separate arrays.
  if (block_) {
    MemFree(7, block_, __FILE__, __LINE__);
  } else {
    if (lbcIds_) MemFree(7, lbcIds_, __FILE__, __LINE__);
    if (regionIds_) MemFree(7, regionIds_, __FILE__, __LINE__);
    if (subIds_) MemFree(7, subIds_, __FILE__, __LINE__);
  }
  block_ = lbcIds_ = regionIds_ = types_ = ids_ = subIds_ = nullptr;
  count_ = 0;
}

// Puts the iterator back to its start state, including a status that ended an earlier walk. Data
// is not read until next() is called.
int DbLbcAppRegionIter::initByLbc(int lbcId) {
  freeArrays();
  lbcId_ = lbcId;
  appRegionId_ = 0;
  // loadNextRegion reads index regionIndex_ + 1, so -1 makes it begin with region 0.
  regionIndex_ = -1;
  entityType_ = entityId_ = 0;
  position_ = -1;
  loaded_ = false;
  status_ = 0;
  return 0;
}

int DbLbcAppRegionIter::initByEntity(int entityType, int entityId) {
  // Leaves lbcId_ at 0, which is how next() recognises a walk by entity; it therefore has to come
  // before the entity is stored.
  initByLbc(0);
  entityType_ = entityType;
  entityId_ = entityId;
  return 0;
}

int DbLbcAppRegionIter::reset() { return initByLbc(0); }

// Loads the entities of the next region and stands on the first. LBC_STS_END has two meanings,
// told apart by appRegionId_: 0 when there are no more regions, non-zero when the region exists
// but is empty.
int DbLbcAppRegionIter::loadNextRegion() {
  freeArrays();
  position_ = -1;
  KdbRef<Lbc> lbc;
  if (int st = DbGetLbcById(lbcId_, lbc)) return st;
  KdbRef<ApplicationRegion> def;
  if (DbGetLbcAppRegionByIndex(lbc, regionIndex_ + 1, def) != 0) {
    appRegionId_ = 0;
    return LBC_STS_END;
  }
  ++regionIndex_;
  try {
    appRegionId_ = def->id();
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
  int n = 0;
  if (int st = DbCountLbcAppRegionEntities(lbc, def, &n)) return st;
  if (n == 0) return LBC_STS_END;
  // One block holds three arrays of n 32-bit values, 12 bytes per entity. For n = 5 it takes 60
  // bytes, with types at 0, ids at 5 and sub ids at 10.
  block_ = static_cast<std::int32_t*>(MemAlloc(7, static_cast<unsigned>(n * 12), __FILE__, __LINE__));
  if (!block_) return DB_LBC_STS_NO_MEMORY;
  types_ = block_;
  ids_ = block_ + n;
  subIds_ = block_ + 2 * n;
  // Passed as the room available and read back as the number filled, which then sets the length of
  // the walk.
  int m = n;
  if (int st = DbGetLbcAppRegion(lbcId_, appRegionId_, &m, types_, ids_, subIds_)) return st;
  count_ = m;
  if (m == 0) return LBC_STS_END;
  position_ = 0;
  return 0;
}

// Advances by one row in either mode. Outputs are optional and become 0 when there is no row. A
// non-zero status is kept, so further calls return it again until one of the init functions or
// reset() is called.
int DbLbcAppRegionIter::next(int* lbcId, int* appRegionId, int* entityType, int* entityId, int* entitySubId,
                             int* regionSet, int* setOrder) {
  int outLbc = 0, outRegion = 0, outType = 0, outId = 0, outSub = 0, outSet = 0, outOrder = 0;
  if (status_ == 0) {
    if (lbcId_ != 0) {
      // A position of -1 means that no region is loaded yet, so the first call goes to
      // loadNextRegion.
      if (position_ + 1 < count_ && position_ >= 0) {
        ++position_;
      } else {
        int st = loadNextRegion();
        // A non-zero id with LBC_STS_END is an empty region, and the one after it is tried. If
        // region 1 is empty and region 2 has three entities, the first call already returns the
        // first entity of region 2. Two empty regions in a row end the walk.
        if (st == LBC_STS_END && appRegionId_ != 0) st = loadNextRegion();
        status_ = st;
      }
      if (status_ == 0) {
        outLbc = lbcId_;
        outRegion = appRegionId_;
        outType = types_[position_];
        outId = ids_[position_];
        outSub = subIds_[position_];
      }
    } else {
      // The rows of an entity are fetched once, at the first call, and stay as they were then even
      // if regions change during the walk.
      if (!loaded_) {
        loaded_ = true;
        int n = 0;
        int* l = nullptr;
        int* r = nullptr;
        int* s = nullptr;
        status_ = DbGetEntityLbcRegions(entityType_, entityId_, &n, &l, &r, &s);
        if (status_ == 0) {
          // The iterator takes over the three arrays, and freeArrays releases them one by one
          // because block_ stays null in this mode.
          lbcIds_ = l;
          regionIds_ = r;
          subIds_ = s;
          count_ = n;
        }
      }
      if (status_ == 0 && position_ + 1 < count_) {
        ++position_;
        outLbc = lbcIds_[position_];
        outRegion = regionIds_[position_];
        // Kind and id are those the walk was started with, also for rows that were found through a
        // dependent kind.
        outType = entityType_;
        outId = entityId_;
        outSub = subIds_[position_];
      } else if (status_ == 0) {
        status_ = LBC_STS_END;
      }
    }
    if (status_ == 0) {
      outSet = 1;
      // The order starts at 1. Walking an LBC it restarts with each region; walking an entity it
      // runs through all rows.
      outOrder = position_ + 1;
    } else {
      // Storage is released as soon as the walk ends or fails, so the shared iterator, whose
      // destructor frees nothing, does not hold on to it.
      freeArrays();
    }
  }
  if (lbcId) *lbcId = outLbc;
  if (appRegionId) *appRegionId = outRegion;
  if (entityType) *entityType = outType;
  if (entityId) *entityId = outId;
  if (entitySubId) *entitySubId = outSub;
  if (regionSet) *regionSet = outSet;
  if (setOrder) *setOrder = outOrder;
  return status_;
}

int DbLbcAppRegionIter::next(DbLbcAppRegionRecord* record) {
  int l = 0, r = 0, t = 0, i = 0, s = 0, set = 0, order = 0;
  int st = next(&l, &r, &t, &i, &s, &set, &order);
  if (record) {
    // The record is cleared first, so after the end it contains zeros and not the previous row.
    std::memset(record, 0, sizeof *record);
    record->lbcId = l;
    record->entityType = t;
    record->entityId = i;
    record->entitySubId = static_cast<std::uint16_t>(s);
    record->appRegionId = r;
    record->regionSet = static_cast<std::uint16_t>(set);
    record->setOrder = static_cast<std::uint16_t>(order);
  }
  return st;
}

namespace {
// A single iterator serves the walks by LBC, by entity and through DbGetNextApplGeoRegion.
// Starting one of them ends whichever was running.
DbLbcAppRegionIter arlSharedIter(true);
DbLbcAppRegionRecord arlByLbcRecord;
DbLbcAppRegionRecord arlByEntityRecord;
}  // namespace

DbLbcAppRegionIter* mDbGetLbcAppRegionIter() { return &arlSharedIter; }

int mDbResetLbcAppRegionIter() { return arlSharedIter.reset(); }

int mDbInitLbcAppRegionByLbc(int lbcId) {
  arlSharedIter.initByLbc(lbcId);
  return 0;
}

int DbGetAllApplGeoRegions(int lbcId) { return mDbInitLbcAppRegionByLbc(lbcId); }

DbLbcAppRegionRecord* mDbNextLbcAppRegionByLbc() {
  // After the end or an error the walk stays finished until it is started again. The record
  // returned is overwritten by the next call.
  if (arlSharedIter.status() != 0) return nullptr;
  return arlSharedIter.next(&arlByLbcRecord) == 0 ? &arlByLbcRecord : nullptr;
}

int mDbInitLbcAppRegionByEntity(int entityType, int entityId) {
  arlSharedIter.initByEntity(entityType, entityId);
  return 0;
}

DbLbcAppRegionRecord* mDbNextLbcAppRegionByEntity() {
  if (arlSharedIter.status() != 0) return nullptr;
  return arlSharedIter.next(&arlByEntityRecord) == 0 ? &arlByEntityRecord : nullptr;
}

int DbGetNextApplGeoRegion(int* appRegionId, int* entityType, int* entityId, int* entitySubId) {
  // Once the walk has ended the outputs are left alone; the call that first meets the end sets
  // them to 0.
  if (int st = arlSharedIter.status()) return st;
  return arlSharedIter.next(nullptr, appRegionId, entityType, entityId, entitySubId, nullptr, nullptr);
}

// ---- region contents by kind ------------------------------------------------------------------

namespace {

// Each name buffer passed to DbGetLbcAppRegionNames must hold this many bytes, which leaves 31
// characters and the terminator.
constexpr int kArlNameBuffer = 32;

// The LBC, the definition and its region bundle; *hasBundle 0 when the LBC
// has no bundle for the definition.
int arlRegionBundleOf(int lbcId, int appRegionId, KdbRef<RegionBundle>& rb, int* hasBundle) {
  *hasBundle = 0;
  KdbRef<Lbc> lbc;
  if (int st = arlLookupLbc(lbcId, lbc)) return st;
  KdbRef<ApplicationRegion> def;
  if (int st = arlDefinition(lbc, appRegionId, def)) return st;
  int st = DbGetLbcRegionBundle(lbc, def, rb);
  // The missing bundle is turned into success with *hasBundle 0, so callers can tell it from a
  // missing LBC or definition.
  if (st == LBC_STS_NO_LBC) return 0;
  if (st == 0) *hasBundle = 1;
  return st;
}

// Appends the ids of `from` that `to` lacks.
int arlMergeUnique(const IntList& from, IntList* to) {
  // Also removes repeats within `from`: merging 4, 7, 4 into a list holding 7 gives 7, 4.
  for (int i = 0; i < from.count; ++i)
    if (int st = listAddUnique(to, from.items[i])) return st;
  return 0;
}

}  // namespace

// Answers 3 for a property region, 2 when the bundle reports item kind 2, 4 when none of its items
// is counted by FA_QUERY_GEO and 5 when at least one is. The order matters: geometry is counted
// only after the first two cases are ruled out.
int DbGetLbcAppRegionKind(const InstanceHandle& regionBundle, int* kind) {
  if (!kind) return LBC_STS_NULL_ARGUMENT;
  *kind = 0;
  try {
    if (arlIsKind(regionBundle, PhysPropRegion::entity)) {
      *kind = 3;
      return 0;
    }
    if (!arlIsKind(regionBundle, AppRegionBundle::entity)) return FA_STS_BUNDLE_KIND;
    KdbRef<AppRegionBundle> bundle(regionBundle);
    int itemKind = 0;
    if (int st = DbGetAppRegionBundleItemKind(bundle, &itemKind)) return st;
    if (itemKind == 2) {
      *kind = 2;
      return 0;
    }
    int geo = 0;
    if (int st = DbCountAppRegionBundleItems(bundle, FA_QUERY_GEO, &geo)) return st;
    *kind = geo == 0 ? 4 : 5;
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

int DbGetLbcAppRegionNames(int lbcId, int appRegionId, int* n, char** names) {
  if (!n || (*n > 0 && !names)) return LBC_STS_NULL_ARGUMENT;
  for (int i = 0; i < *n; ++i)
    if (names[i]) names[i][0] = '\0';
  try {
    KdbRef<RegionBundle> rb;
    int hasBundle = 0;
    if (int st = arlRegionBundleOf(lbcId, appRegionId, rb, &hasBundle)) return st;
    // A property region has no names to give, so the buffers stay empty strings and the call
    // succeeds.
    if (!hasBundle || arlIsKind(rb, PhysPropRegion::entity)) return 0;
    if (!arlIsKind(rb, AppRegionBundle::entity)) return FA_STS_BUNDLE_KIND;
    KdbRef<AppRegionBundle> bundle(rb);
    auto items = DbAggregateMembers<AppRegionBundleItem>(bundle->appRegionBundleItems());
    // All items must fit, whether named or not, because each item keeps the slot of its own index.
    if (items.size() > static_cast<size_t>(std::max(*n, 0))) return FA_STS_TOO_MANY_BUNDLE_ITEMS;
    *n = static_cast<int>(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      // An item that is not a named region leaves its slot as an empty string, and a null buffer
      // is passed over.
      if (!names[i] || !arlIsKind(items[i], NamedAppRegion::entity)) continue;
      KdbRef<NamedAppRegion> named(items[i]);
      std::strncpy(names[i], named->name(), kArlNameBuffer - 1);
      // strncpy adds no terminator when the name fills the space, so it is written here.
      names[i][kArlNameBuffer - 1] = '\0';
    }
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

int DbGetLbcAppRegionPropRegionId(int lbcId, int appRegionId, int* propRegionId) {
  if (!propRegionId) return LBC_STS_NULL_ARGUMENT;
  *propRegionId = 0;
  try {
    KdbRef<RegionBundle> rb;
    int hasBundle = 0;
    if (int st = arlRegionBundleOf(lbcId, appRegionId, rb, &hasBundle)) return st;
    // 0 is returned both for a region without a bundle and for one that holds something other than
    // a property region.
    if (hasBundle && arlIsKind(rb, PhysPropRegion::entity)) {
      KdbRef<PhysPropRegion> region(rb);
      *propRegionId = region->id();
    }
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

// What is counted depends on the kind: a property region counts as 1, kind 2 counts the bundle's
// items, and kinds 4 and 5 count entities.
int DbCountLbcAppRegionItems(int lbcId, int appRegionId, int* kind, int* count) {
  if (!kind || !count) return LBC_STS_NULL_ARGUMENT;
  *kind = *count = 0;
  try {
    KdbRef<RegionBundle> rb;
    int hasBundle = 0;
    if (int st = arlRegionBundleOf(lbcId, appRegionId, rb, &hasBundle)) return st;
    if (!hasBundle) return 0;
    if (int st = DbGetLbcAppRegionKind(rb, kind)) return st;
    if (*kind == 3) {
      *count = 1;
      return 0;
    }
    KdbRef<AppRegionBundle> bundle(rb);
    if (*kind == 2) return DbGetAppRegionBundleItemCount(bundle, count);
    return DbCountAppRegionBundleItems(bundle, FA_QUERY_ALL, count);
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

int DbSetLbcAppRegionAllFem(int lbcId, int appRegionId) {
  KdbRef<Lbc> lbc;
  KdbRef<AppRegionBundle> bundle;
  if (int st = arlBundleOf(lbcId, appRegionId, lbc, bundle)) return st;
  return DbSetAppRegionBundleAllFem(bundle);
}

// ---- LBC ids of an entity or item -----------------------------------------------------------

int DbGetEntityLbcIds(int entityType, int entityId, IntList* lbcIds) {
  if (!lbcIds) return LBC_STS_NULL_ARGUMENT;
  IntList found{};
  int st = DbCollectEntityLbcRegions(&found, nullptr, entityType, entityId, nullptr);
  int dependent[2];
  // An LBC that is applied only to a face or edge of an element is found for the element as well.
  arlDependentKinds(entityType, dependent);
  for (int d : dependent)
    if (st == 0 && d != 0) st = DbCollectEntityLbcRegions(&found, nullptr, d, entityId, nullptr);
  if (st == 0) st = arlMergeUnique(found, lbcIds);
  MemFree(7, found.items, __FILE__, __LINE__);
  return st;
}

int DbGetListLbcIds(const KdbRef<AppRegionList>& list, IntList* lbcIds) {
  if (!lbcIds) return LBC_STS_NULL_ARGUMENT;
  IntList found{};
  int st = 0;
  try {
    // The sub id is not collected here, so the 0 passed for it has no effect.
    st = arlCollectList(list, 0, &found, nullptr, nullptr);
  } catch (const KdbException& e) {
    st = arlStatus(e.result(), kArLbcTable);
  }
  if (st == 0) st = arlMergeUnique(found, lbcIds);
  MemFree(7, found.items, __FILE__, __LINE__);
  return st;
}

int DbGetItemLbcIds(int entityType, int entityId, int entitySubId, IntList* lbcIds) {
  if (!lbcIds) return LBC_STS_NULL_ARGUMENT;
  KdbRef<AppRegionItem> item;
  int st = DbAppRegionItemLookup(entityType, entityId, static_cast<std::uint16_t>(entitySubId), item);
  // An item that was never stored cannot belong to an LBC, so the list stays as it is and the call
  // succeeds.
  if (st == FA_STS_ITEM_MISSING) return 0;
  if (st) return st;
  IntList found{};
  try {
    st = arlCollectItem(item, &found, nullptr, nullptr);
  } catch (const KdbException& e) {
    st = arlStatus(e.result(), kArLbcTable);
  }
  if (st == 0) st = arlMergeUnique(found, lbcIds);
  MemFree(7, found.items, __FILE__, __LINE__);
  return st;
}

// Looks through the item's lists for a bundle that an LBC uses and stops at the first one.
int DbIsAppRegionItemInLbcRegion(const KdbRef<AppRegionItem>& item, int* inRegion) {
  if (!inRegion) return LBC_STS_NULL_ARGUMENT;
  *inRegion = 0;
  try {
    if (item.isNull()) return 0;
    for (auto& list : DbAggregateMembers<AppRegionList>(item->appRegionList())) {
      auto bundles = DbAggregateMembers<AppRegionBundle>(list->appRegionBundle());
      if (!bundles.empty()) {
        // Of the list's own bundles only the first is tested. The bundles of a named region, used
        // when the list has none of its own, are all tested.
        bundles.resize(1);
      } else {
        auto named = DbAggregateMembers<NamedAppRegion>(list->namedAppRegion());
        if (named.empty()) continue;
        bundles = DbAggregateMembers<AppRegionBundle>(named[0]->appRegionBundle());
      }
      for (auto& bundle : bundles)
        if (DbIsRegionBundleUsedByLbc(bundle)) {
          *inRegion = 1;
          return 0;
        }
    }
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

int DbIsEntityInLbcAppRegion(int entityType, int entityId, int* inRegion) {
  if (!inRegion) return LBC_STS_NULL_ARGUMENT;
  *inRegion = 0;
  int kinds[3] = {entityType, 0, 0};
  // Slot 0 is the kind asked for and the dependent kinds go into slots 1 and 2. For a surface the
  // result is the surface kind, the surface sub kind and 0.
  arlDependentKinds(entityType, kinds + 1);
  try {
    for (int kind : kinds) {
      if (kind == 0) continue;
      for (auto& item : arlItemsOf(kind, entityId)) {
        if (int st = DbIsAppRegionItemInLbcRegion(item, inRegion)) return st;
        // One hit is enough, so the remaining items and kinds are not read.
        if (*inRegion) return 0;
      }
    }
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}

// ---- property regions used by LBCs ---------------------------------------------------------------

int DbSetPropRegionLbcsEvaluated(int propRegionId, int flag) {
  KdbRef<PhysPropRegion> region;
  if (int st = DbGetPhysPropRegionRef(propRegionId, region, nullptr)) return st;
  // A property region can be an LBC's region bundle itself, so the general bundle function is
  // called with it directly.
  return DbSetRegionBundleLbcsEvaluated(region, flag);
}

int DbIsPropRegionUsedByLbc(int propRegionId, int* used) {
  if (!used) return LBC_STS_NULL_ARGUMENT;
  *used = 0;
  KdbRef<PhysPropRegion> region;
  if (int st = DbGetPhysPropRegionRef(propRegionId, region, nullptr)) return st;
  *used = DbIsRegionBundleUsedByLbc(region);
  return 0;
}

// Takes the entity out of every region of the LBC. An entry that yields no application region
// bundle is skipped, and the first real failure ends the work, leaving earlier regions changed.
int DbRemoveEntityFromLbcAppRegions(int lbcId, int entityType, int entityId) {
  try {
    KdbRef<Lbc> lbc;
    if (int st = arlLookupLbc(lbcId, lbc)) return st;
    std::vector<KdbRef<ApplicationRegion>> regions;
    std::vector<InstanceHandle> entries;
    if (int st = arlEntries(lbc, regions, entries)) return st;
    for (auto& entry : entries) {
      KdbRef<AppRegionBundle> bundle;
      if (int st = DbGetAppRegionBundleOfRegionBundle(entry, bundle)) return st;
      if (bundle.isNull()) continue;
      int st = DbRemoveEntityFromAppRegionBundle(entityType, entityId, bundle);
      // The entity is usually in only some of the regions, so not finding it in one of them is no
      // error.
      if (st != 0 && st != FA_STS_ITEM_MISSING) return st;
    }
    return 0;
  } catch (const KdbException& e) {
    return arlStatus(e.result(), kArLbcTable);
  }
}
