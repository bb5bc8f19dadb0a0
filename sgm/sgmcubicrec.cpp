// Cubic records evaluated by their parametric dimension.
#include "sgm/sgmcubicrec.h"

#include <algorithm>

#include "geom/eval/geopowerform.h"

int CUBIC_RECORD_EVAL(const int* kind, const int* dimension, const float* record, const float* params, const int* flag,
                      float* result) {
  constexpr int n = 3;
  if (*flag != 0 && *flag != 1) return 0;
  // Degree codes of the patch and cell kernels: the value kernels take any
  // code but 2 and 3 as cubic; the partials need 4 for cubic.
  const int code = *kind == 2 || *kind == 3 ? *kind : 1;
  const int partialCode = code == 1 ? 4 : code;
  switch (*dimension) {
    case 1:
      if (*flag == 0) {
        CUBIC_SEG_EVAL(record, params, &n, result);
      } else {
        float d2[3];
        CUBIC_CURVE_DERIV(record, params, &n, result, result + 3, d2);
        std::fill(result + 6, result + 12, 0.0f);
      }
      return 0;
    case 2:
      if (*flag == 0) {
        PATCH_POWER_EVAL(&code, record, params, params + 1, &n, result);
      } else {
        float fuu[3], fvv[3];
        PATCH_POWER_EVAL_DERIVS(&code, record, params, params + 1, &n, result, result + 3, result + 6, fuu, result + 9,
                                fvv);
      }
      return 0;
    case 3:
      if (*flag == 0) {
        TRICUBIC_POWER_VALUES(&code, record, params, params + 1, params + 2, &n, result);
      } else {
        float fuu[3], fvv[3], fww[3];
        TRICUBIC_POWER_PARTIALS(&partialCode, record, params, params + 1, params + 2, &n, result, result + 3,
                                result + 6, result + 9, fuu, result + 12, result + 15, fvv, result + 18, fww);
      }
      return 0;
    default:
      return 0;
  }
}
