#include "db/fem/femhooks.h"

#include "db/fem/elem/elemtopcache.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/util/dbevents.h"

namespace {

int femFreeNodeElemCache(void*) { return DbFreeNodeElemCache(); }

int femDropGroupRow(void*) { return DbGetGroup(nullptr); }

int femResetElemTopCache(void*) {
  DbElemTopCacheReset();
  return 0;
}

}  // namespace

void DbFemRegisterHooks() {
  (void)DbSessionListenerAdd(DB_SESSION_NODE_ELEM_FREE, femFreeNodeElemCache);
  (void)DbSessionListenerAdd(DB_SESSION_GROUP_ROW_CACHE, femDropGroupRow);
  (void)DbSessionListenerAdd(DB_SESSION_ELEM_TOP_CACHE, femResetElemTopCache);
}
