// Null values and their by-reference entries.
#include "fields/eval/fldnull.h"

#include <cmath>
#include <cstring>

#include "utilities/strings/utltime.h"

int UTL_GET_NULL_REAL(float* x) {
  UtlSetNullReal(x);
  return 0;
}

int UTL_IS_NULL_REAL(const float* x) { return UtlIsNullReal(*x); }

int UTL_GET_NULL_DOUBLE(double* x) {
  UtlSetNullDouble(x);
  return 0;
}

int UTL_IS_NULL_DOUBLE(const double* x) { return UtlIsNullDouble(x); }

// With a = 2147483647 and b = 1 the room left is 0, less than b, so the result is 1.
int UTL_INT_SUM_OVERFLOWS(const int* a, const int* b) { return UtlIntSumOverflows(*a, *b); }

// Never fails: 1e300 becomes the largest single and 1e-300 becomes +0.
int UTL_DOUBLE_TO_REAL(const double* x, float* y) {
  UtlDoubleToReal(*x, y);
  return 0;
}
