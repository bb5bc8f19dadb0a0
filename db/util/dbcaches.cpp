/*
 * Sends three cache notifications, then an all-null preference call, ignoring statuses so later
 * steps still run.
 */
#include "db/util/dbcaches.h"

#include "db/pref/dbpref.h"
#include "db/util/dbevents.h"

void dbClearRowCaches() {
  (void)DbSessionNotify(DB_SESSION_GROUP_ROW_CACHE);
  (void)DbSessionNotify(DB_SESSION_ELEM_TYPE_CACHE);
  (void)DbSessionNotify(DB_SESSION_ELEM_TOP_CACHE);
  (void)DbFGetPref(0, 0, nullptr, nullptr, nullptr, nullptr);
}
