#include "sgm/sgmhooks.h"

#include "db/util/dbevents.h"
#include "db/util/dbhooks.h"
#include "geom/eval/sgmsurfmore.h"
#include "sgm/sgmcadface.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmcomptrim.h"
#include "sgm/sgmcadupdate.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmps.h"

namespace {

int sgmStart(void*) { return SgmPsStartModeller(); }
int sgmSetMark(void*) { return SgmPsSetRollbackMark(); }
int sgmRollback(void*) { return SgmPsHasRollbackMark() ? SgmPsRollbackToMark() : 0; }
int sgmIncongruent(void*) { return SgmIncongruentGeomCleanup(); }
int sgmStop(void*) { return SgmPsStopModeller(); }
int sgmCadUpdate(void*) { return SgmDbCadOpenUpdate(); }

}  // namespace

void SgmRegisterDbSessionHooks() {
  (void)DbSessionListenerAdd(DB_SESSION_MODELLER_START, sgmStart);
  (void)DbSessionListenerAdd(DB_SESSION_ROLLBACK_MARK, sgmSetMark);
  (void)DbSessionListenerAdd(DB_SESSION_MODELLER_ROLLBACK, sgmRollback);
  (void)DbSessionListenerAdd(DB_SESSION_INCONGRUENT_GEOM, sgmIncongruent);
  (void)DbSessionListenerAdd(DB_SESSION_MODELLER_STOP, sgmStop);
  (void)DbSessionListenerAdd(DB_SESSION_CAD_UPDATE, sgmCadUpdate);
  DbGeomServiceHooks hooks{};
  hooks.removeEntityTags = SgmDbUnlinkEntityModelTags;
  hooks.isHardGeometry = SgmDbIsHardGeometry;
  hooks.walkGeometry = SgmDbWalkGeometry;
  hooks.addCurveTopoRef = SgmDbAddCurveTopoRef;
  hooks.addSurfaceTopoRef = SgmDbAddSurfaceTopoRef;
  hooks.checkSolidFaceOrientation = SgmUDbCheckSolidFaceOrientation;
  DbSetGeomServiceHooks(hooks);
  SgmRegisterSurfaceFormHooks();
}

void SgmRegisterSurfaceFormHooks() {
  GeomEvalSurfaceFormHooks hooks;
  hooks.modellerFace = SrfevlDblForm1010;
  hooks.compositeTrim = CompTrimSrfevlDbl;
  GeomEvalSetSurfaceFormHooks(hooks);
}
