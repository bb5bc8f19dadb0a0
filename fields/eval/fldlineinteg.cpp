// Field values for the line integrals of trimmed surfaces.
#include "fields/eval/fldlineinteg.h"

#include "fields/eval/fldeval.h"
#include "geom/eval/numerics/lineinteg.h"

int FldLineIntegFieldValue(int fieldId, const float* point, float* value) {
  const int n = 1, m = 3, k = 1;
  return DbFGetFieldValuesF(&fieldId, &n, &m, &k, point, value);
}

void FldInstallLineIntegHook() {
  SrfLineFieldHooks hooks;
  hooks.fieldValue = FldLineIntegFieldValue;
  SrfLineIntegSetFieldHooks(hooks);
}
