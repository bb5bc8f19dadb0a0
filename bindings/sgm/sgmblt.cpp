#include "bindings/sgm/sgmblt.h"

#include <cstdint>

#include "sgm/sgmps.h"
#include "sm/interface/smblt.h"
#include "sm/misc/smbltarg.h"

namespace {

void sgmBltRegisterRows() { SmBltRegister("sys_poll_option", SmBltSysPollOption); }

}  // namespace

void SmBltSysPollOption(int argc, SmValue* argv, SmValue* result) {
  std::int32_t mode;
  if (!SmBltCount(argc, 1) || !SmBltIntArg(argv, 0, &mode)) return;
  SmBltResultInt(result, SgmSetProcessingMode(mode));
}

void SgmBltRegister() { SmBltAddRegistrar(sgmBltRegisterRows); }
