/*
 * Holds one process-wide script caller and forwards the failure routine's three arrays through it,
 * answering 0 until a caller is installed.
 */
#include "materials/util/comp/matresfail.h"

namespace {

CmScriptCaller gCmResFailCaller = nullptr;

}  // namespace

CmScriptCaller CmSetScriptCaller(CmScriptCaller caller) {
  const CmScriptCaller previous = gCmResFailCaller;
  gCmResFailCaller = caller;
  return previous;
}

int CmCreateResFailUser(float a[6], float b[8], float c[3]) {
  if (!gCmResFailCaller) return 0;
  return gCmResFailCaller("kv8cm_create_res_fail_user.user", a, 6, b, 8, c, 3);
}
