#include "db/fem/femhooks.h"

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/geometry/geomrec.h"
#include "db/geometry/meshstate.h"
#include "db/util/dbevents.h"

namespace {

int femFreeNodeElemCache(void*) { return DbFreeNodeElemCache(); }

int femDropGroupRow(void*) {
  DbNodeCreateForgetGroup();
  DbElemCreateForgetCaches();
  return DbGetGroup(nullptr);
}

int femResetElemTopCache(void*) {
  DbElemTopCacheReset();
  return 0;
}

// Elements and nodes forget a deleted geometric entity; a curve loses its
// mesh seed.
void femGeometryDeleted(int entityType, int32_t id) {
  (void)DbFUnassocGeometryElems(entityType, id);
  (void)DbFUnassocGeometryNodes(entityType, id);
  if (entityType == 2) (void)DbRemoveCurveMeshSeed(id);
}

int femCountElemsOnGeometry(int entityType, int32_t id, int* count) {
  *count = 0;
  const int st = DbFCountElemsForGeometry(entityType, id, count);
  return st == DB_STS_ETOP_NOT_FOUND ? 0 : st;
}

}  // namespace

void DbFemRegisterHooks() {
  DbGeometrySetDeletedListener(femGeometryDeleted);
  DbGeometrySetElemCounter(femCountElemsOnGeometry);
  (void)DbSessionListenerAdd(DB_SESSION_NODE_ELEM_FREE, femFreeNodeElemCache);
  (void)DbSessionListenerAdd(DB_SESSION_GROUP_ROW_CACHE, femDropGroupRow);
  // The group record and current-group caches belong to the database they were read from: they
  // are emptied once its file is closed (whatever the close read after the row caches were
  // dropped) and when another is opened.
  (void)DbSessionListenerAdd(DB_SESSION_ENGINE_CLOSED, femDropGroupRow);
  (void)DbSessionListenerAdd(DB_SESSION_TOOLS_OPEN, femDropGroupRow);
  (void)DbSessionListenerAdd(DB_SESSION_ELEM_TOP_CACHE, femResetElemTopCache);
}
