#include "db/util/dbcaches.h"

#include "db/fa/ep/etypecache.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/group/dbgroup.h"
#include "db/pref/dbpref.h"

void dbClearRowCaches() {
  (void)DbClearSelectedEtypeCache();
  DbElemTopCacheReset();
  (void)DbGetGroup(nullptr);
  (void)DbFGetPref(0, 0, nullptr, nullptr, nullptr, nullptr);
}
