/*
 * Finds which property set applies to a region and answers whether a property id belongs to it.
 * The region's option codes select element topologies, and the first topology with a selected set
 * supplies the set id. Membership checks use a cache of valid combinations plus the member ids of
 * the last set read. EpPropCheck keeps one such pair between calls, while the index build works on
 * a second and leaves the first untouched.
 */
#include "elementprops/create/EpGetPSetDefFromRegId.h"

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "db/fa/ep/etypecache.h"
#include "db/fa/pp/physprop.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/propvalue.h"
#include "db/fa/pp/selpropset.h"
#include "elementprops/EpElemAngles.h"
#include "elementprops/results/EpGetElemProps.h"

namespace {

// Property id followed by the region's element type, dof set and condense,
// geometric, formulation and laminate option codes.
using PropCheckKey = std::array<int, 7>;
using PropIdSet = std::set<int>;

// valid holds combinations that passed. last is the key for which the member ids were read; its
// first entry, the property id, takes no part in the comparison.
struct PropCheckCache {
  std::unique_ptr<std::set<PropCheckKey>> valid;
  PropCheckKey last{};
};

PropCheckCache& propCheckCacheA() {
  static PropCheckCache cache;
  return cache;
}
std::unique_ptr<PropIdSet>& propCheckMembersA() {
  static std::unique_ptr<PropIdSet> members;
  return members;
}
PropCheckCache& propCheckCacheB() {
  static PropCheckCache cache;
  return cache;
}
std::unique_ptr<PropIdSet>& propValueIndex() {
  static std::unique_ptr<PropIdSet> index;
  return index;
}

int propCheckCacheInit(PropCheckCache* cache) {
  cache->last.fill(0);
  cache->valid.reset();
  try {
    cache->valid = std::make_unique<std::set<PropCheckKey>>();
  } catch (const std::bad_alloc&) {
    return EP_STS_NO_MEMORY;
  }
  return 0;
}

// A combination found in the cache needs no set read. Otherwise the member ids are read again when
// the six codes differ from the last ones or no ids are held. A negative answer is not cached.
int propCheckForRegion(std::unique_ptr<PropIdSet>* members, int regionId, int propId, int* flag,
                       PropCheckCache* cache) {
  *flag = 0;
  if (!cache->valid)
    if (int st = propCheckCacheInit(cache)) return st;
  char name[64] = {};
  PropCheckKey key{};
  key[0] = propId;
  // Element type, dof set, condense, geometric, formulation, laminate.
  if (int st = DbFGetPhysPropRegion(regionId, name, &key[1], &key[2], &key[3], &key[4], &key[5], &key[6])) return st;
  if (cache->valid->count(key)) {
    *flag = 1;
    return 0;
  }
  bool sameCombination = true;
  for (int k = 1; k < 7; ++k) sameCombination = sameCombination && key[k] == cache->last[k];
  if (!sameCombination || !*members) {
    int setId = 0;
    EpGetPSetDefFromRegId(regionId, &setId);
    // A region without a set gives flag 0 and status 0; the held members and last key still
    // describe the earlier combination.
    if (setId <= 0) return 0;
    int count = 0;
    if (int st = DbFGetPhysPropSetNum(setId, &count)) return st;
    if (count < 1) return 0;
    try {
      std::vector<int> ids(static_cast<std::size_t>(count));
      if (int st = DbFGetPhysPropSetDefn(setId, name, &count, ids.data())) return st;
      // Built aside and then moved in, so a failed allocation leaves the held members and the last
      // key in step.
      auto fresh = std::make_unique<PropIdSet>(ids.begin(), ids.begin() + count);
      *members = std::move(fresh);
    } catch (const std::bad_alloc&) {
      return EP_STS_NO_MEMORY;
    }
    cache->last = key;
  }
  if (!(*members)->count(propId)) return 0;
  try {
    cache->valid->insert(key);
  } catch (const std::bad_alloc&) {
    return EP_STS_NO_MEMORY;
  }
  *flag = 1;
  return 0;
}

}  // namespace

void EpGetPSetDefFromRegId(int regionId, int* propSetId) {
  *propSetId = 0;
  int typeId = 0, codeId = 0;
  if (EpGetDefaultAnalysisIds(&typeId, &codeId) != 0) return;
  char name[64] = {};
  int elementType = 0, dof = 0, condense = 0, geometric = 0, formulation = 0, laminate = 0;
  if (DbFGetPhysPropRegion(regionId, name, &elementType, &dof, &condense, &geometric, &formulation, &laminate) != 0)
    return;
  int count = 0;
  if (DbCountEtopForACode(codeId, typeId, &count) != 0 || count <= 0) return;
  std::vector<int> topologies;
  try {
    topologies.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return;
  }
  int found = count;
  if (DbBulkGetSelectedEtopsMat(elementType, typeId, codeId, geometric, formulation, laminate, dof, condense, &found,
                                topologies.data()) != 0)
    return;
  // found is what the selection reports and count is the size of the buffer, so the loop stays
  // within both.
  for (int k = 0; k < found && k < count; ++k) {
    int setId = 0;
    if (DbFGetSelectedPropSet(typeId, codeId, geometric, condense, formulation, laminate,
                              topologies[static_cast<std::size_t>(k)], dof, &setId) == 0 &&
        setId > 0) {
      *propSetId = setId;
      return;
    }
  }
}

int EpPropCheckReset() { return propCheckCacheInit(&propCheckCacheA()); }

int EpPropCheck(int regionId, int propId, int* flag) {
  return propCheckForRegion(&propCheckMembersA(), regionId, propId, flag, &propCheckCacheA());
}

// Drops the member ids along with the combinations; the next check creates the cache again and
// rereads the set.
void EpPropCheckFree() {
  propCheckCacheA().valid.reset();
  propCheckCacheA().last.fill(0);
  propCheckMembersA().reset();
}

int EpBuildPropValueIndex() {
  PropCheckCache& cache = propCheckCacheB();
  if (int st = propCheckCacheInit(&cache)) return st;
  propValueIndex().reset();
  try {
    propValueIndex() = std::make_unique<PropIdSet>();
  } catch (const std::bad_alloc&) {
    return EP_STS_NO_MEMORY;
  }
  if (int st = DbMemInitAllPropValues()) return st;
  // Starts empty, so the first region checked reads its set even if its codes equal the zeroed
  // last key.
  std::unique_ptr<PropIdSet> members;
  PropIdSet& index = *propValueIndex();
  while (const DbPhysPropValueRecord* value = DbMemNextPropValue()) {
    const int region = value->regionId, prop = value->physPropId;
    if (index.count(prop)) continue;
    int flag = 0;
    if (int st = propCheckForRegion(&members, region, prop, &flag, &cache)) {
      cache.valid.reset();
      return st;
    }
    // The whole set goes in, not just this property. With a set of 1, 10 and 39, a value of
    // property 1 indexes all three, and later values of 10 or 39 are skipped above.
    if (flag == 1 && members) {
      try {
        index.insert(members->begin(), members->end());
      } catch (const std::bad_alloc&) {
        cache.valid.reset();
        return EP_STS_NO_MEMORY;
      }
    }
  }
  // The combinations serve the build alone; the index stays until it is rebuilt or freed.
  cache.valid.reset();
  return 0;
}

int EpPropValueIndexFind(int propId, int* found) {
  *found = 0;
  if (!propValueIndex())
    if (int st = EpBuildPropValueIndex()) return st;
  *found = propValueIndex()->count(propId) ? 1 : 0;
  return 0;
}

void EpFreePropValueIndex() {
  propCheckCacheB().valid.reset();
  propValueIndex().reset();
}
