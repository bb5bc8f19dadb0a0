// Whether a geometric entity carries loads or boundary conditions.
#include "db/fa/lbc/lbcgeomref.h"

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcstatus.h"

int DbLbcGeometryIsReferenced(int entityKind, int entityId, int* flag) {
  *flag = 0;
  DbLbcAppRegionIter walk(entityKind, entityId);
  DbLbcAppRegionRecord record{};
  const int st = walk.next(&record);
  if (st == 0) {
    *flag = 1;
    return 0;
  }
  return st == LBC_STS_END || st == LBC_STS_NO_LBC ? 0 : st;
}
