/*
 * Casts three geometry routines to one common entry type for service 11, so callers must cast back
 * before calling.
 */
#include "sgm/sgmservices.h"

#include "sgm/sgmdbread.h"
#include "sgm/sgmsurface.h"
#include "utilities/sys/dynlib.h"

void SgmRegisterServices() {
  (void)UtlDynLibSetService(11, 29, reinterpret_cast<UtlServiceEntry>(&SgmDbGetBlobSize));
  (void)UtlDynLibSetService(11, 30, reinterpret_cast<UtlServiceEntry>(&SgmDbGetSurface));
  (void)UtlDynLibSetService(11, 32, reinterpret_cast<UtlServiceEntry>(&SgmSurfaceEvaluate));
}
