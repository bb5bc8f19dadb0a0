/*
 * Deletes marker entities first and load/BC data rows second; a failure in the first step leaves
 * the data rows untouched.
 */
#include "db/fa/lbc/lbcrefs.h"

#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/marker.h"

int DbDeleteLbcRefsForEntities(int entityType, int count, const int* sortedIds, IntList* markerIds) {
  int st = DbDeleteMarkerEntitiesForEntities(entityType, count, sortedIds, markerIds);
  if (st == 0 && LbcData::getCount() > 0) st = DbDeleteLbcDataForNodes(entityType, count, sortedIds);
  return st;
}
