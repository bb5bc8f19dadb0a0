// LBC re-evaluation on geometry changes.
#include "db/fa/lbc/lbcentitycache.h"

#include <cstdint>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/region/appregion.h"
#include "db/util/dbintlist.h"
#include "platform/kdb/kdb.h"
#include "pref/env/env_pref.h"
#include "utilities/memory/mem.h"

namespace {

// Marks LBCs as not evaluated when geometry they are applied to changes. Each of the four
// geometric kinds has a process-wide cache slot holding the LBC ids of the last entity seen, so
// repeated changes to one entity skip the region search. A change to another entity refills the
// slot through DbGetLbcsOnGeometry before the marking loop runs. The slot does not notice new or
// removed regions by itself; DbLbcResetEntityCache forces the next lookup.
constexpr int kEcApp = 7;

// Negative means not read yet; afterwards 0 or 1 for the rest of the process.
int ecPreference = -1;

struct EcCache {
  int lastEntity = 0;
  int* ids = nullptr;
  int capacity = 0;
  int count = 0;
};

EcCache ecCaches[4];

bool ecPreferenceOn() {
  if (ecPreference < 0) {
    int value = 1;
    ecPreference = (EnvPrefGetLogical("LbcUseLbcByEntity", &value) == 0 && value == 0) ? 0 : 1;
  }
  return ecPreference != 0;
}

// Appends `id` unless the list holds it already.
int ecAddUnique(IntList& list, int id) { return listAddUnique(&list, id); }

void ecFree(IntList& list) {
  if (list.items) MemFree(kEcApp, list.items, __FILE__, __LINE__);
  list = IntList{};
}

int ecCopyOut(IntList& list, int* count, int* ids) {
  for (int i = 0; i < list.count; ++i) ids[i] = list.items[i];
  *count = list.count;
  ecFree(list);
  return 0;
}

}  // namespace

int DbLbcUseLbcByEntity() { return ecPreferenceOn() ? 1 : 0; }

int DbGetLbcsOnGeometry(int entityKind, int entityId, int* count, int* ids) {
  if (!count || !ids) return LBC_STS_NULL_ARGUMENT;
  IntList list{};
  int kinds[3];
  const int n = DbKindWithDependents(entityKind, kinds);
  for (int k = 0; k < n; ++k) {
    (void)mDbInitLbcAppRegionByEntity(kinds[k], entityId);
    // The init result is discarded, so the iterator's status is what separates a failure from an
    // entity without regions.
    if (int st = mDbGetLbcAppRegionIter()->status()) {
      ecFree(list);
      return st;
    }
    while (DbLbcAppRegionRecord* rec = mDbNextLbcAppRegionByEntity()) {
      if (int st = ecAddUnique(list, rec->lbcId)) {
        ecFree(list);
        return st;
      }
    }
  }
  return ecCopyOut(list, count, ids);
}

int DbGetLbcsOnEntity(int entityKind, int entityId, int* count, int* ids) {
  if (!count || !ids) return LBC_STS_NULL_ARGUMENT;
  IntList list{};
  int kinds[3];
  // Only elements are widened to their dependent kinds here; for any other kind the comma
  // expression stores the kind itself and yields 1.
  const int n = entityKind == FA_KIND_ELEMENT ? DbKindWithDependents(entityKind, kinds) : (kinds[0] = entityKind, 1);
  for (int k = 0; k < n; ++k) {
    if (int st = DbInitLbcByEntity(kinds[k], entityId)) {
      ecFree(list);
      return st;
    }
    while (DbLbcFemRegionRecord* rec = DbNextLbcByEntity()) {
      if (int st = ecAddUnique(list, rec->lbcId)) {
        ecFree(list);
        return st;
      }
    }
  }
  return ecCopyOut(list, count, ids);
}

void DbLbcEntityChanged(int entityKind, int entityId) {
  if (!ecPreferenceOn()) return;
  if (entityKind < 1 || entityKind > 4) return;
  EcCache& cache = ecCaches[entityKind - 1];
  if (entityId != cache.lastEntity) {
    int lbcCount = 0;
    try {
      if (Db::m_current) lbcCount = Lbc::getCount();
    } catch (const KdbException&) {
      lbcCount = 0;
    }
    if (lbcCount > 0) {
      // The lookup yields distinct LBC ids, so room for the total LBC count is enough. The buffer
      // only grows: with capacity 10, a count of 8 reuses it and 12 replaces it.
      if (!cache.ids || cache.capacity < lbcCount) {
        if (cache.ids) MemFree(kEcApp, cache.ids, __FILE__, __LINE__);
        cache.capacity = 0;
        cache.count = 0;
        cache.ids =
            static_cast<int*>(MemAlloc(kEcApp, static_cast<unsigned>(lbcCount * sizeof(int)), __FILE__, __LINE__));
        if (!cache.ids) return;
        cache.capacity = lbcCount;
      }
      int found = 0;
      if (DbGetLbcsOnGeometry(entityKind, entityId, &found, cache.ids) != 0) return;
      cache.count = found;
    } else {
      cache.count = 0;
    }
    // Recorded only after a successful fill, so a failed lookup is tried again at the next change
    // of this entity.
    cache.lastEntity = entityId;
  }
  for (int i = 0; i < cache.count; ++i) {
    (void)DbLbcSetEvaluated(cache.ids[i], 0);
  }
}

void DbLbcResetEntityCache() {
  if (!ecPreferenceOn()) return;
  // Buffers and capacities are kept for reuse; clearing the id alone makes the next nonzero entity
  // id miss.
  for (EcCache& cache : ecCaches) cache.lastEntity = 0;
}
