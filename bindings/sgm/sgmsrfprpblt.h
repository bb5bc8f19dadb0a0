// Built-ins of the surface-property blocks: a surface's property block made
// in the by-reference memory pool and named by a handle (a data type 7
// cell), and a block released by its handle.
#pragma once

#include <cstdint>

struct SmValue;

// sgm_gen_srf_prp(surface blob, OUT handle, OUT status): the block made in
// the by-reference memory pool, named by a handle that SgmBltSrfPrpRecord
// and sgm_mem_release take (0 with status 1 when it cannot be made); no
// value.
void SmBltSgmGenSrfPrp(int argc, SmValue* argv, SmValue* result);
// sgm_mem_release(handle): frees the handle's block; the script's cell
// keeps its value. A handle that sgm_gen_srf_prp did not give, or whose
// block is released already, frees nothing. No value.
void SmBltSgmMemRelease(int argc, SmValue* argv, SmValue* result);
// The property record of a handle of sgm_gen_srf_prp; null for a handle it
// did not give or whose block is released.
const std::int32_t* SgmBltSrfPrpRecord(std::int32_t handle);

// Registers sgm_gen_srf_prp and sgm_mem_release.
void SgmBltSrfPrpRegisterRows();
// Adds the rows' registrar to the interpreter's built-in registry.
void SgmBltSrfPrpRegister();
