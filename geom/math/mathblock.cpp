/*
 * Works on vectors stored as separate x, y and z blocks, forming their cross products in float or
 * double, and turns null reals into zeros in place. The entries are independent and share no
 * state.
 */
#include "geom/math/mathblock.h"

#include <cstddef>

#include "utilities/strings/utltime.h"

void MATH_VEC_CROSS_N(const int* N, const float* A, const float* B, float* C) {
  // A negative count becomes 0 here, because converted to size_t it would be a huge bound.
  const std::size_t n = *N > 0 ? static_cast<std::size_t>(*N) : 0;
  for (std::size_t i = 0; i < n; ++i) {
    // With n = 2, vector 0 is A[0], A[2], A[4].
    const float ax = A[i], ay = A[n + i], az = A[2 * n + i];
    const float bx = B[i], by = B[n + i], bz = B[2 * n + i];
    C[i] = ay * bz - az * by;
    C[n + i] = az * bx - ax * bz;
    C[2 * n + i] = ax * by - ay * bx;
  }
}

void MATH_VEC_CROSS_N_DBL(const int* N, const double* A, const double* B, double* C) {
  const std::size_t n = *N > 0 ? static_cast<std::size_t>(*N) : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double ax = A[i], ay = A[n + i], az = A[2 * n + i];
    const double bx = B[i], by = B[n + i], bz = B[2 * n + i];
    C[i] = ay * bz - az * by;
    C[n + i] = az * bx - ax * bz;
    C[2 * n + i] = ax * by - ay * bx;
  }
}

int UTL_NULL_REALS_TO_ZERO(const int* N, float* A) {
  for (int i = 0; i < *N; ++i)
    if (UtlIsNullReal(A[i])) A[i] = 0.0f;
  return 0;
}
