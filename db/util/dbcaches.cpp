#include "db/util/dbcaches.h"

#include "db/fa/ep/etypecache.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/pref/dbpref.h"

void dbClearRowCaches() {
  (void)DbClearSelectedEtypeCache();
  DbElemTopCacheReset();
  (void)DbFGetPref(0, 0, nullptr, nullptr, nullptr, nullptr);
}
