// Surface-property built-ins over handle cells.
#include "bindings/sgm/sgmsrfprpblt.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>

#include "bindings/common/dbblt.h"
#include "bindings/sgm/sgmbltblob.h"
#include "sgm/sgmsurface.h"
#include "sm/interface/smmsg.h"
#include "utilities/memory/mempool.h"

namespace {

// The blocks handed out through handle cells and not yet released, by
// handle. A handle is a running number, not the block's pool index: the
// index is 64-bit and a cell holds 32 bits. A handle a script makes up, or
// one released already, names nothing.
struct SrfPrpHandles {
  std::map<std::int32_t, MemWordIndex> blocks;
  std::int32_t last = 0;
};
SrfPrpHandles& srfPrpHandles() {
  static SrfPrpHandles handles;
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
  MemWordIndex block = 0;
  int status = 0;
  SGM_GEN_SRF_PRP(reinterpret_cast<const int32_t*>(a.ra(0)), &block, &status);
  std::int32_t handle = 0;
  if (status == 0) {
    SrfPrpHandles& handles = srfPrpHandles();
    // The next number no live block holds (the numbers wrap at 2^31 - 1).
    do {
      handles.last = handles.last == INT32_MAX ? 1 : handles.last + 1;
    } while (handles.blocks.count(handles.last) != 0);
    handle = handles.last;
    handles.blocks[handle] = block;
  }
  *a.I(1) = handle;
  *a.I(2) = status;
  a.finish();
}

void SmBltSgmMemRelease(int argc, SmValue* argv, SmValue* /*result*/) {
  DbBltArgs a;
  if (!a.fetch("h", argc, argv)) return;
  SrfPrpHandles& handles = srfPrpHandles();
  const auto it = handles.blocks.find(a.i(0));
  if (it == handles.blocks.end()) return;
  MemWordIndex block = it->second;
  handles.blocks.erase(it);
  MEM_FREE_REAL(&block);
}

const int32_t* SgmBltSrfPrpRecord(std::int32_t handle) {
  const SrfPrpHandles& handles = srfPrpHandles();
  const auto it = handles.blocks.find(handle);
  return it == handles.blocks.end() ? nullptr : MemElementAddress(it->second);
}

void SgmBltSrfPrpRegisterRows() {
  static const DbBltRow rows[] = {
      {"sgm_gen_srf_prp", SmBltSgmGenSrfPrp},
      {"sgm_mem_release", SmBltSgmMemRelease},
  };
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

void SgmBltSrfPrpRegister() { SmBltAddRegistrar(SgmBltSrfPrpRegisterRows); }
