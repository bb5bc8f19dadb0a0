// Element counts of nodes from their in-memory records.
#include "db/fem/node/dbnode.h"

int DbMemGetElemRecord(int n, const int* nodeIds, int* counts, int* flag) {
  for (int i = 0; i < n; ++i) {
    const DbNodeRecord* record = DbGetNodeRecordPtr(nodeIds[i]);
    counts[i] = record ? record->elemCount : 0;
    if (!record) *flag = 1;
  }
  return 0;
}
