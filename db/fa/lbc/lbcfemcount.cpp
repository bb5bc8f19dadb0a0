// Number of evaluated FE data rows of an LBC on one entity.
#include "db/fa/lbc/lbcfemcount.h"

#include <vector>

#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcrecords.h"
#include "db/fa/lbc/lbcstatus.h"

int DbCountLbcFemDataForEntity(int lbcId, int entityId, int* count) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  if (int st = DbInitLbcFemRegionByLbc(lbcId)) return st;
  // The regions first: the data cursor below is not the region cursor, but
  // the ids are gathered before any row is read.
  std::vector<int> regionIds;
  while (const DbLbcFemRegionRecord* region = DbGetNextLbcFemRegion())
    if (region->entityId == entityId) regionIds.push_back(region->femRegionId);
  for (int regionId : regionIds) {
    (void)DbInitLbcFemDataByRegion(regionId);
    while (DbGetLbcFemDataRows()) ++*count;
  }
  return 0;
}
