// Tensor-product patch bases and evaluation.
#include "fem/femgridpatch.h"

// Zero, negative and larger requests all become 4, so four floats of buffer are enough for any
// order.
int FemGridOrder(int order) { return order == 2 || order == 3 ? order : 4; }

// Functions 0 and 1 sum to 1 in each order, so equal end values with zero remaining coefficients
// give a constant. At t = 0.5, order 3 yields 0.75, 0.25 and 0.25.
int FemGridBasis(float t, int order, float* basis) {
  const float t2 = t * t, t3 = t2 * t;
  switch (FemGridOrder(order)) {
    case 2:
      basis[0] = 1.0f - t;
      basis[1] = t;
      return 2;
    case 3:
      basis[0] = 1.0f - t2;
      basis[1] = t2;
      basis[2] = t - t2;
      return 3;
    default:
      basis[0] = 2.0f * t3 - 3.0f * t2 + 1.0f;
      basis[1] = 3.0f * t2 - 2.0f * t3;
      basis[2] = t3 - 2.0f * t2 + t;
      basis[3] = t3 - t2;
      return 4;
  }
}

// Strides use the counts returned by FemGridBasis, not the raw description, so an order stored as
// 7 reads coefficients laid out for 4. With orders 2 and 3, n is 6: component 1 starts at
// coefficient 6, and i = 1, j = 2 picks offset 5 within it.
void FemGridPatchEval2(const float* coefficients, const int* description, const float* uv, float* point) {
  float bu[4], bv[4];
  const int nu = FemGridBasis(uv[0], description[0], bu);
  const int nv = FemGridBasis(uv[1], description[1], bv);
  const int d = description[2];
  const int n = nu * nv;
  for (int c = 0; c < d; ++c) {
    double sum = 0.0;
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) sum += static_cast<double>(bu[i]) * bv[j] * coefficients[i + j * nu + c * n];
    point[c] = static_cast<float>(sum);
  }
}

void FemGridPatchEval3(const float* coefficients, const int* description, const float* uvw, float* point) {
  float bu[4], bv[4], bw[4];
  const int nu = FemGridBasis(uvw[0], description[0], bu);
  const int nv = FemGridBasis(uvw[1], description[1], bv);
  const int nw = FemGridBasis(uvw[2], description[2], bw);
  const int d = description[3];
  const int n = nu * nv * nw;
  for (int c = 0; c < d; ++c) {
    double sum = 0.0;
    for (int k = 0; k < nw; ++k)
      for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
          sum += static_cast<double>(bu[i]) * bv[j] * bw[k] * coefficients[i + j * nu + k * nu * nv + c * n];
    point[c] = static_cast<float>(sum);
  }
}
