/*
 * Connects the modeller and the geometry code to the database session and to the surface
 * dispatcher by registering functions with them. The session listeners ignore their pointer
 * argument and return the result of the call they forward to. Registering the session hooks also
 * installs two tables of function pointers, each filled in a local and handed over in one call.
 */
#include "sgm/sgmhooks.h"

#include <cmath>

#include "db/util/dbevents.h"
#include "db/util/dbhooks.h"
#include "geom/eval/geosurfmore.h"
#include "sgm/sgmcadface.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmcomptrim.h"
#include "sgm/sgmcadupdate.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmps.h"
#include "sgm/sgmsurface.h"

namespace {

int sgmStart(void*) { return SgmPsStartModeller(); }
int sgmSetMark(void*) { return SgmPsSetRollbackMark(); }
// Without a mark the modeller is not asked to roll back and the event answers 0.
int sgmRollback(void*) { return SgmPsHasRollbackMark() ? SgmPsRollbackToMark() : 0; }
int sgmIncongruent(void*) { return SgmIncongruentGeomCleanup(); }
int sgmStop(void*) { return SgmPsStopModeller(); }
int sgmCadUpdate(void*) { return SgmDbCadOpenUpdate(); }

// Distance from target to the foot point of the surface, searched from
// (u, v); without a surface no point is known (HUGE_VAL).
int sgmNearestPointDistance(const int32_t* blob, float u, float v, const float target[3], double* distance) {
  *distance = HUGE_VAL;
  // Missing input also answers 0, so a caller recognises it by the distance staying at HUGE_VAL.
  if (!blob || !target) return 0;
  const double point[3] = {target[0], target[1], target[2]};
  double su = u, sv = v, result[12] = {};
  // The first three doubles of result are read as the foot point: with the target at the origin, a
  // foot point (3, 4, 0) gives 5.
  SgmPointProjectToSurface(point, blob, 0, &su, &sv, result);
  *distance =
      std::sqrt((result[0] - point[0]) * (result[0] - point[0]) + (result[1] - point[1]) * (result[1] - point[1]) +
                (result[2] - point[2]) * (result[2] - point[2]));
  return 0;
}

}  // namespace

void SgmRegisterDbSessionHooks() {
  (void)DbSessionListenerAdd(DB_SESSION_MODELLER_START, sgmStart);
  (void)DbSessionListenerAdd(DB_SESSION_ROLLBACK_MARK, sgmSetMark);
  (void)DbSessionListenerAdd(DB_SESSION_MODELLER_ROLLBACK, sgmRollback);
  (void)DbSessionListenerAdd(DB_SESSION_INCONGRUENT_GEOM, sgmIncongruent);
  (void)DbSessionListenerAdd(DB_SESSION_MODELLER_STOP, sgmStop);
  (void)DbSessionListenerAdd(DB_SESSION_CAD_UPDATE, sgmCadUpdate);
  SgmRegisterGeomServiceHooks();
  SgmRegisterSurfaceFormHooks();
}

void SgmRegisterGeomServiceHooks() {
  // The braces value-initialise the table, so an entry left out below is not indeterminate.
  DbGeomServiceHooks hooks{};
  hooks.removeEntityTags = SgmDbUnlinkEntityModelTags;
  hooks.isHardGeometry = SgmDbIsHardGeometry;
  hooks.walkGeometry = SgmDbWalkGeometry;
  hooks.addCurveTopoRef = SgmDbAddCurveTopoRef;
  hooks.addSurfaceTopoRef = SgmDbAddSurfaceTopoRef;
  hooks.checkSolidFaceOrientation = SgmUDbCheckSolidFaceOrientation;
  hooks.nearestPointDistance = sgmNearestPointDistance;
  DbSetGeomServiceHooks(hooks);
}

void SgmRegisterSurfaceFormHooks() {
  GeomEvalSurfaceFormHooks hooks;
  hooks.modellerFace = SrfevlDblForm1010;
  hooks.compositeTrim = CompTrimSrfevlDbl;
  GeomEvalSetSurfaceFormHooks(hooks);
}
