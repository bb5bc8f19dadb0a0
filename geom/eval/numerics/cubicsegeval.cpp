#include "geom/eval/numerics/cubicsegeval.h"

void CUBIC_SEG_EVAL(const float* record, const float* t, const int* n, float* result) {
  const float x = *t;
  for (int i = 0; i < *n; ++i) {
    const float* q = record + 4 * i;
    // Horner's scheme: ((a t + b) t + c) t + d.
    result[i] = ((q[0] * x + q[1]) * x + q[2]) * x + q[3];
  }
}
