// Four-column matrix product kernel.
#include "geom/math/matmultn4.h"

// Builds c column by column: c(j, i) is the sum over kk of a(j, kk) b(kk, i), stepping over b's
// columns by ldb.
void MATH_MAT_MULT_N4(const float* a, const float* b, float* c, const int* n, const int* ldb, const int* /*k*/) {
  const int rows = *n;
  if (rows <= 0) return;
  const long long lb = *ldb;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < rows; ++j) {
      float& out = c[static_cast<long long>(i) * rows + j];
      out = 0.0f;
      for (int kk = 0; kk < 4; ++kk) {
        // The product of two floats is exact in double, so only the additions and the narrowing
        // round.
        const double term = static_cast<double>(a[static_cast<long long>(kk) * rows + j]) *
                            static_cast<double>(b[static_cast<long long>(i) * lb + kk]);
        out = static_cast<float>(static_cast<double>(out) + term);
      }
    }
  }
}
