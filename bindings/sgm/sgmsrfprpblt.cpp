// Surface-property built-ins over handle cells.
#include "bindings/sgm/sgmsrfprpblt.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

#include "bindings/common/dbblt.h"
#include "bindings/sgm/sgmbltblob.h"
#include "sgm/sgmsurface.h"
#include "sm/interface/smmsg.h"
#include "utilities/memory/mempool.h"

namespace {

// The blocks handed out through handle cells and not yet released: a
// handle a script makes up, or one released already, frees nothing.
std::set<std::int32_t>& srfPrpHandles() {
  static std::set<std::int32_t> handles;
  return handles;
}

}  // namespace

void SmBltSgmGenSrfPrp(int argc, SmValue* argv, SmValue* /*result*/) {
  DbBltArgs a;
  if (!a.fetch("r[] H I", argc, argv)) return;
  if (!SgmBltBlobWhole(a.ra(0), a.n(0))) {
    SmMsgCodeInts(SGM_BLT_SEVERITY_ERROR, DB_BLT_MSG_TOO_FEW, std::max(SgmBltBlobLength(a.ra(0), a.n(0)), 2), 1);
    return;
  }
  MemWordIndex handle = 0;
  int status = 0;
  SGM_GEN_SRF_PRP(reinterpret_cast<const int32_t*>(a.ra(0)), &handle, &status);
  if (status == 0 && (handle <= 0 || handle > std::numeric_limits<std::int32_t>::max())) {
    // An index the cell cannot carry would name another block later.
    MEM_FREE_REAL(&handle);
    handle = 0;
    status = 1;
  }
  if (status == 0) srfPrpHandles().insert(static_cast<std::int32_t>(handle));
  *a.I(1) = static_cast<std::int32_t>(handle);
  *a.I(2) = status;
  a.finish();
}

void SmBltSgmMemRelease(int argc, SmValue* argv, SmValue* /*result*/) {
  DbBltArgs a;
  if (!a.fetch("h", argc, argv)) return;
  if (srfPrpHandles().erase(a.i(0)) == 0) return;
  MemWordIndex copy = a.i(0);
  MEM_FREE_REAL(&copy);
}

void SgmBltSrfPrpRegisterRows() {
  static const DbBltRow rows[] = {
      {"sgm_gen_srf_prp", SmBltSgmGenSrfPrp},
      {"sgm_mem_release", SmBltSgmMemRelease},
  };
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

void SgmBltSrfPrpRegister() { SmBltAddRegistrar(SgmBltSrfPrpRegisterRows); }
