// The geometry utility built-ins: argument checks and the routine's status.
#include "bindings/sgm/sgmutilblt.h"

#include <algorithm>
#include <cstdint>

#include "bindings/common/dbblt.h"
#include "bindings/sgm/sgmbltblob.h"
#include "sgm/sgmsurfedge.h"
#include "sm/interface/smmsg.h"

void SmBltSgmUSurfacePlanar(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  if (!a.fetch("r[] r I", argc, argv)) return;
  if (!SgmBltBlobWhole(a.ra(0), a.n(0))) {
    SmMsgCodeInts(SGM_BLT_SEVERITY_ERROR, DB_BLT_MSG_TOO_FEW, std::max(SgmBltBlobLength(a.ra(0), a.n(0)), 2), 1);
    return;
  }
  const int status = SgmCalcSurfacePlanar(reinterpret_cast<const int32_t*>(a.ra(0)), a.r(1), a.I(2));
  a.finish();
  DbBltStoreStatus(result, status);
}

void SgmBltUtilRegisterRows() {
  static const DbBltRow rows[] = {
      {"sgm_u_surface_planar", SmBltSgmUSurfacePlanar},
  };
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

void SgmBltUtilRegister() { SmBltAddRegistrar(SgmBltUtilRegisterRows); }
