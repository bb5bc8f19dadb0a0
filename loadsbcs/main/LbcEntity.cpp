// Load/BCs with their application regions.
#include "loadsbcs/main/LbcEntity.h"

#include <cstring>
#include <memory>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappdefn.h"
#include "db/fa/lbc/lbcappregion.h"
#include "loadsbcs/util/LbcUtilities.h"
#include "regions/eval/RegnAppRegion.h"
#include "regions/eval/RegnLbcRegions.h"
#include "regions/util/LbcException.h"

namespace {

// Loads a load/BC with its application regions and the geometry to FEM type pairs of each region,
// then answers lookups from that copy. Region ids are translated to slots 0 to 2, which index the
// parallel arrays. Region evaluation reaches this data through an adapter that
// LbcRegisterRegionSource installs as a factory. Failed lookups throw, whereas
// LbcGetAppRegionEntities reports failures as a status.
constexpr int kLbcEntityEndOfWalk = 13000117;
constexpr int kLbcEntityApplCode = 29000000;

// LbcWithRegions as the source of region evaluation.
class LbcEntityRegionSource : public RegnLbcRegions {
 public:
  // Each source loads its own copy of the load/BC on construction, so later database changes to
  // region ids or type pairs do not show in it.
  explicit LbcEntityRegionSource(int lbcId) : lbc_(lbcId) {}
  int appRegionIndex(int regionId) const override { return lbc_.appRegionIndex(regionId); }
  int appRegionEntityCount(int index) const override { return lbc_.appRegionEntityCount(index); }
  int isAppRegionAllFem(int index) const override { return lbc_.isAppRegionAllFem(index); }
  int femTypeForGeoType(int regionId, int geoType) const override { return lbc_.femTypeForGeoType(regionId, geoType); }

 private:
  LbcWithRegions lbc_;
};

std::unique_ptr<RegnLbcRegions> lbcEntityMakeSource(int lbcId) {
  return std::make_unique<LbcEntityRegionSource>(lbcId);
}

}  // namespace

LbcWithRegions::LbcWithRegions(int lbcId) : lbcId_(lbcId) { load(); }

void LbcWithRegions::load() {
  // The id is kept aside because the assignment below resets every member, including lbcId_. The
  // reset also lets a repeated load start with no regions. Id 0 leaves the object empty without
  // touching the database.
  const int id = lbcId_;
  *this = LbcWithRegions();
  lbcId_ = id;
  if (lbcId_ == 0) return;
  char name[64] = {};
  LbcCheckDbStatus(
      DbGetLbc_New(lbcId_, name, &category_, &lbcTypeId_, targetElemDims_, &dynamicFlag_, &cFrameId_, &scaleFactor_,
                   allFem_, &appRegionCouple_, &appRegionOrder_, &equivFlag_, &analysisFrameFlag_),
      "DbGetLbc_New", __FILE__, __LINE__);
  // Limits the name to 32 characters.
  name[32] = '\0';
  name_ = name;
  LbcCheckDbStatus(DbFGetAllApplGeoRegionDefns(lbcTypeId_), "DbFGetAllApplGeoRegionDefns", __FILE__, __LINE__);
  for (;;) {
    int regionId = 0;
    char label[256] = {};
    const int st = DbFGetNextApplGeoRegionDefn(&regionId, label);
    // The end of the walk arrives as a nonzero status, so it has to be recognised before the
    // status check, which would treat it as a failure.
    if (st == kLbcEntityEndOfWalk) break;
    LbcCheckDbStatus(st, "DbFGetNextApplGeoRegionDefn", __FILE__, __LINE__);
    // A type holds at most three definitions; further ones are not kept.
    if (appRegionCount_ < kMaxRegions) regionIds_[appRegionCount_++] = regionId;
  }
  // Runs after the walk has finished, since slot i selects both the region id and its target
  // dimension. The pairs stored here serve femTypeForGeoType.
  for (int i = 0; i < appRegionCount_; ++i) {
    LbcCheckDbStatus(LbcValidAppRegDbTypes(lbcId_, lbcTypeId_, category_, targetElemDims_[i], regionIds_[i],
                                           &pairCounts_[i], geoTypes_[i], femTypes_[i]),
                     "LbcValidAppRegDbTypes", __FILE__, __LINE__);
  }
}

const unsigned char* LbcWithRegions::allFemFlags() const {
  // The buffer is static and shared by all objects: the next call overwrites the flags, so copy
  // them if they must last.
  static unsigned char flags[kMaxRegions];
  for (int i = 0; i < kMaxRegions; ++i) flags[i] = allFem_[i] != 0 ? 1 : 0;
  return flags;
}

int LbcWithRegions::appRegionIndex(int regionId) const {
  for (int i = 0; i < appRegionCount_; ++i)
    if (regionIds_[i] == regionId) return i;
  throw LbcInvalidAppRegionIdExcept(lbcId_, regionId, 26002146);
}

int LbcWithRegions::appRegionEntityCount(int index) const {
  // Counts are queried anew on each call, not taken from the loaded copy. The query covers two
  // regions, so index 2 gives 0.
  int ids[2] = {0, 0};
  int counts[2] = {0, 0};
  LbcCheckDbStatus(DbFCountLbcApplRegionEntity(lbcId_, ids, counts), "DbFCountLbcApplRegionEntity", __FILE__, __LINE__);
  return index == 0 || index == 1 ? counts[index] : 0;
}

int LbcWithRegions::femTypeForGeoType(int regionId, int geoType) const {
  const int index = appRegionIndex(regionId);
  for (int p = 0; p < pairCounts_[index]; ++p)
    if (geoTypes_[index][p] == geoType) return femTypes_[index][p];
  throw LbcInvalidGeoTypeExcept(lbcId_, geoType, 26006011);
}

void LbcRegisterRegionSource() { RegnSetLbcRegionsFactory(lbcEntityMakeSource); }

int LbcGetAppRegionEntities(int lbcId, int appRegionId, int filterMode, void* filterArgument, int* count, int* types,
                            int* ids, int* subIds) {
  // The region is constructed inside the lambda so that exceptions from its constructor are
  // covered as well as those from getEntities.
  return AppRunCatching(kLbcEntityApplCode, [&] {
    const RegnAppRegion region(lbcId, appRegionId);
    region.getEntities(count, types, ids, subIds, filterMode, filterArgument);
  });
}

// Binary search that needs ascending ids. In 3, 7, 9, 12 a search for 9 probes 7, then 9, and
// returns 2. With duplicates the index may be that of any equal entry.
int LbcSortedNodeIndex(int count, const int* sortedIds, int id) {
  if (count <= 0 || !sortedIds) return -1;
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (sortedIds[mid] == id) return mid;
    if (sortedIds[mid] < id)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}
