// Built-ins of the surface-property blocks: a surface's property block made
// in the by-reference memory pool and named by a handle (a data type 7
// cell), and a block released by its handle.
#pragma once

struct SmValue;

// sgm_gen_srf_prp(surface blob, OUT handle, OUT status): the block's word
// index in the handle (0 with status 1 when it cannot be made or its index
// does not fit the 32-bit handle); no value.
void SmBltSgmGenSrfPrp(int argc, SmValue* argv, SmValue* result);
// sgm_mem_release(handle): frees the block through a copy of the handle, so
// the script's cell keeps its value; a handle that sgm_gen_srf_prp did not
// give, or whose block is released already, frees nothing. No value.
void SmBltSgmMemRelease(int argc, SmValue* argv, SmValue* result);

// Registers sgm_gen_srf_prp and sgm_mem_release.
void SgmBltSrfPrpRegisterRows();
// Adds the rows' registrar to the interpreter's built-in registry.
void SgmBltSrfPrpRegister();
