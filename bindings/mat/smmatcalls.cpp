#include "bindings/mat/smmatcalls.h"

#include <cstdint>

#include "materials/util/comp/matresfail.h"
#include "sm/execute/smexe.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"

namespace {

// Three real arrays in the host's storage, assignable by the script; the
// result cell is read as an integer without copying other results out.
int smMatCallReals(const char* function, float* a, int na, float* b, int nb, float* c, int nc) {
  SmInit();
  float* arrays[3] = {a, b, c};
  const int counts[3] = {na, nb, nc};
  std::int32_t bounds[3][3];
  SmValue cells[3];
  for (int i = 0; i < 3; ++i) {
    SmSymbInit(&cells[i]);
    bounds[i][0] = 1;
    bounds[i][1] = 1;
    bounds[i][2] = counts[i];
    cells[i].dataType = SM_TYPE_REAL;
    cells[i].storageClass = SM_CLASS_EMPTY;
    cells[i].bounds = bounds[i];
    cells[i].value.p = arrays[i];
  }
  return SmCallScriptFunctionInt(function, 3, cells);
}

}  // namespace

void SmRegisterMaterialCalls() { (void)CmSetScriptCaller(smMatCallReals); }
