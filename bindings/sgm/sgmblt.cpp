/*
 * Installs the geometry processing mode setter as the interpreter's poll-option hook.
 */
#include "bindings/sgm/sgmblt.h"

#include "sgm/sgmps.h"
#include "sm/interface/smblt.h"

void SgmBltRegister() { SmSetPollOptionHook(SgmSetProcessingMode); }
