#include "db/fa/dbattrhooks.h"

#include "db/fa/ep/etypecache.h"
#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/dbfrag.h"
#include "db/fa/lbc/lbcappdefn.h"
#include "db/fa/lbc/lbcdefn.h"
#include "db/fa/lbc/lbcentitycache.h"
#include "db/fa/lbc/lbcequiv.h"
#include "db/fa/lbc/lbcequivmap.h"
#include "db/fa/lbc/marker.h"
#include "db/fa/pp/ppmember.h"
#include "db/fem/femhooks.h"
#include "db/geometry/geomrec.h"
#include "db/util/dbevents.h"
#include "db/util/dbhooks.h"

namespace {

int attrClearEtypeCache(void*) { return DbClearSelectedEtypeCache(); }

int attrResetLbcCaches(void*) {
  DbLbcResetEntityCache();
  return 0;
}

int attrEndLbcTypeWalks(void*) { return DbLbcTypeWalksEnd(); }

int attrEndMarkerNumbering(void*) { return DbMarkerNumberingEnd(); }

int attrEndRegionDefnWalk(void*) { return DbApplGeoRegionDefnWalkEnd(); }

}  // namespace

void DbAttrRegisterHooks() {
  (void)DbSessionListenerAdd(DB_SESSION_ELEM_TYPE_CACHE, attrClearEtypeCache);
  (void)DbSessionListenerAdd(DB_SESSION_LBC_CACHES, attrResetLbcCaches);
  // A walk of the LBC types reads the database it was started on.
  (void)DbSessionListenerAdd(DB_SESSION_ENGINE_CLOSED, attrEndLbcTypeWalks);
  // Marker ids follow the largest id of the database they are made in.
  (void)DbSessionListenerAdd(DB_SESSION_ENGINE_CLOSED, attrEndMarkerNumbering);
  // So does a walk of the application region definitions.
  (void)DbSessionListenerAdd(DB_SESSION_ENGINE_CLOSED, attrEndRegionDefnWalk);
  DbAttrHooks hooks{};
  hooks.regionOfEntity = DbGetRegionIdForEntity;
  hooks.regionOfElement = DbGetRegionIdForEntityF;
  hooks.topologiesOfRegion = DbBulkFindEtopForRegion;
  hooks.fileFragmentation = DbGetFrag;
  hooks.equivMapElemPositions = DbEquivMapElemPositions;
  hooks.lbcEntityChanged = DbLbcEntityChanged;
  hooks.equivNodeLoads = DbEquivNodeLbcs;
  hooks.fieldNodeRowsChanged = DbFieldDFemAllocBuffers;
  DbSetAttrHooks(hooks);
}

void DbRegisterLayerHooks() {
  DbGeometryRegisterHooks();
  DbFemRegisterHooks();
  DbAttrRegisterHooks();
}
