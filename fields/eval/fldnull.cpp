#include "fields/eval/fldnull.h"

#include "utilities/strings/utltime.h"

int UTL_GET_NULL_REAL(float* x) {
  UtlSetNullReal(x);
  return 0;
}

int UTL_IS_NULL_REAL(const float* x) { return UtlIsNullReal(*x); }
