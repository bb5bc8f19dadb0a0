/*
 * Deletes one MPC row; the record key is fetched before the index entry goes, because that entry
 * supplies the key dbFree needs.
 */
#include "db/fem/mpc/mpcremove.h"

#include "db/fem/mpc/dbmpc.h"
#include "db/util/btree/bTreeEngine.h"
#include "db/util/dbheap.h"

int mDbDeleteMpcRecord(int32_t mpcId) {
  Relation* rel = dbRel(DB_REL_MPC);
  BTreeIndex* byId = &rel->index[DB_MPC_IX_ID];
  RecordKey data{0, 0};
  if (int st = bTreeFetch(byId, &mpcId, &data)) return st;
  (void)bTreeDelete(byId, &mpcId);
  if (rel->recordCount > 0) --rel->recordCount;
  (void)dbFree(DB_HEAP_ENTITY, data);
  if (rel->highestId == mpcId) rel->highestId = -1;
  return 0;
}
