// Blocks of points transformed by a 4 x 4 matrix.
#include "geom/math/matrix4.h"

#include "geom/math/matmultn4.h"

namespace {

// 4 cubed, the row count for order 4, which sizes the stack arrays.
constexpr int kMatrix4Rows = 64;
// Rows (1-based) that carry w = 1, the first 2^(order - 1) of them used.
constexpr int kMatrix4WeightedRows[8] = {1, 2, 5, 6, 17, 18, 21, 22};

}  // namespace

// Copies each block to a four-column work array with w added, multiplies it and copies three
// columns back.
void MATRIX4_SOLVE(float* points, const int* nb, const int* order, const float* m) {
  const int r = *order;
  if (r < 1 || r > 4 || *nb <= 0) return;
  int n = 1;
  for (int i = 1; i < r; ++i) n *= 4;
  // Order 3 gives n = 16 and 4 weighted rows: 1, 2, 5 and 6.
  const int weighted = 1 << (r - 1);
  float mt[16];
  // Points are rows here, so m must be transposed to act from the right.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) mt[j * 4 + i] = m[i * 4 + j];
  float work[4 * kMatrix4Rows];
  float product[4 * kMatrix4Rows];
  const int ld = 4;
  for (int b = 0; b < *nb; ++b) {
    float* block = points + static_cast<long long>(b) * 3 * n;
    for (int c = 0; c < 3; ++c)
      for (int row = 0; row < n; ++row) work[c * n + row] = block[c * n + row];
    for (int row = 0; row < n; ++row) work[3 * n + row] = 0.0f;
    // Rows left at w = 0 take nothing from m's fourth column.
    for (int w = 0; w < weighted; ++w) work[3 * n + kMatrix4WeightedRows[w] - 1] = 1.0f;
    MATH_MAT_MULT_N4(work, mt, product, &n, &ld, &ld);
    for (int c = 0; c < 3; ++c)
      for (int row = 0; row < n; ++row) block[c * n + row] = product[c * n + row];
  }
}
