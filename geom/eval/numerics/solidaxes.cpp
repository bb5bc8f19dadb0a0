/*
 * Computes orthonormal axes for wedge and brick elements and expresses them in the frame of the
 * element's first three corners, and rotates 3 x 3 tensors. Both element routines build that
 * corner frame first, then a second set of axes from the whole element, and multiply the two into
 * the result. A nonzero status from any normalization is passed up before the result is written.
 * The extern "C" functions at the end only forward to these routines.
 */
#include "geom/eval/numerics/solidaxes.h"

#include <algorithm>
#include <cmath>

#include "geom/math/mathblock.h"
#include "geom/math/mathvec.h"

namespace {

// Column-major product R = F^T G of two frames.
void solidAxesFrameInFrame(const float* f, const float* g, float* r) {
  // Column j of r holds axis j of g in the coordinates of f, so two equal orthonormal frames give
  // the identity.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      r[3 * j + i] = f[3 * i] * g[3 * j] + f[3 * i + 1] * g[3 * j + 1] + f[3 * i + 2] * g[3 * j + 2];
}

void solidAxesCross(const float* a, const float* b, float* c) {
  const int one = 1;
  MATH_VEC_CROSS_N(&one, a, b, c);
}

}  // namespace

void ROTATE_TENSOR3(const float* a, const float* m, float* r) {
  // Read as row-major, the column-major buffers hold A^T, M^T and R^T, and
  // R^T = M A^T M^T = (M^T)^T A^T M^T.
  const int three = 3;
  float mt[9], t[9];
  MATH_MAT_TRANSPOSE(m, mt, &three, &three);
  MATH_MAT_MULT(mt, a, t, &three, &three, &three);
  MATH_MAT_MULT(t, m, r, &three, &three, &three);
}

int FRAME_FROM_THREE_POINTS(const float* c1, const float* c2, const float* c3, float* f) {
  const int three = 3;
  const float tol = 0.0f;
  float a[3], b[3], c[3];
  MathVecSub(&three, c2, c1, a);
  MathVecSub(&three, c3, c1, b);
  // The order matters: c needs the original edge b, which the second product then replaces by the
  // in-plane perpendicular. Edges (1,0,0) and (1,1,0) give c = (0,0,1) and b = (0,1,0).
  solidAxesCross(a, b, c);
  solidAxesCross(c, a, b);
  for (float* v : {a, b, c})
    if (const int st = MATH_VEC_CLEAN_UNIT(&tol, v); st != 0) return st;
  std::copy(a, a + 3, f);
  std::copy(b, b + 3, f + 3);
  std::copy(c, c + 3, f + 6);
  return 0;
}

float VEC3_LENGTH(const float* v) {
  // Squaring in double keeps a component such as 1e30 from overflowing, as its square would in
  // float.
  return static_cast<float>(std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                                      static_cast<double>(v[2]) * v[2]));
}

int ELEM_AXES_STUB(const void*, const void*, const void*) { return 0; }

int ELEM_AXES_PENTA(const float* c1, const float* c2, const float* c3, const float* d1, const float* d2,
                    const float* d3, float* r) {
  float f[9], g[9];
  if (const int st = FRAME_FROM_THREE_POINTS(c1, c2, c3, f); st != 0) return st;
  float mid[3][3];
  const float* cs[3] = {c1, c2, c3};
  const float* ds[3] = {d1, d2, d3};
  // The mid-section corners are the midpoints of the three edges that join the end triangles.
  for (int i = 0; i < 3; ++i) {
    MathVecAdd(cs[i], ds[i], mid[i], 3);
    MathVecScale(0.5f, 3, mid[i]);
  }
  if (const int st = FRAME_FROM_THREE_POINTS(mid[0], mid[1], mid[2], g); st != 0) return st;
  solidAxesFrameInFrame(f, g, r);
  return 0;
}

int ELEM_AXES_HEXA(const float* c1, const float* c2, const float* c3, const float* c4, const float* c5, const float* c6,
                   const float* c7, const float* c8, float* r) {
  float f[9];
  if (const int st = FRAME_FROM_THREE_POINTS(c1, c2, c3, f); st != 0) return st;
  const float* c[8] = {c1, c2, c3, c4, c5, c6, c7, c8};
  // Corners (0-based) on the positive and negative side of each direction.
  static constexpr int PLUS[3][4] = {{1, 2, 5, 6}, {2, 3, 6, 7}, {4, 5, 6, 7}};
  static constexpr int MINUS[3][4] = {{0, 3, 4, 7}, {0, 1, 4, 5}, {0, 1, 2, 3}};
  float axes[9];
  for (int d = 0; d < 3; ++d)
    for (int k = 0; k < 3; ++k) {
      // The sum is four times the mean edge, (4, 0, 0) for X of a unit cube; the factor disappears
      // on normalization but does not change which axis is longest.
      float s = 0.0f;
      for (int q = 0; q < 4; ++q) s += c[PLUS[d][q]][k];
      for (int q = 0; q < 4; ++q) s -= c[MINUS[d][q]][k];
      axes[3 * d + k] = s;
    }
  float* X = axes;
  float* Y = axes + 3;
  float* Z = axes + 6;
  const float l1 = VEC3_LENGTH(X), l2 = VEC3_LENGTH(Y), l3 = VEC3_LENGTH(Z);
  // These point into axes, so the work goes by length while the columns stay in X, Y, Z order.
  float *K, *S, *T;
  if (l2 > l1) {
    if (l3 > l2)
      K = Z, S = Y, T = X;
    else if (l3 > l1)
      K = Y, S = Z, T = X;
    else
      K = Y, S = X, T = Z;
  } else if (l3 > l2) {
    if (l3 > l1)
      K = Z, S = X, T = Y;
    else
      K = X, S = Z, T = Y;
  } else {
    K = X, S = Y, T = Z;
  }
  // T becomes the normal of K and S, then S is replaced by its part perpendicular to K, scaled by
  // K's squared length. K keeps its direction.
  solidAxesCross(K, S, T);
  solidAxesCross(T, K, S);
  const float tol = 0.0f;
  for (float* v : {X, Y, Z})
    if (const int st = MATH_VEC_CLEAN_UNIT(&tol, v); st != 0) return st;
  solidAxesFrameInFrame(f, axes, r);
  return 0;
}

extern "C" {
void SolidElemRotateTensor(const float* a, const float* m, float* r) { ROTATE_TENSOR3(a, m, r); }
int SolidElemAxesNone(const void* a, const void* b, const void* c) { return ELEM_AXES_STUB(a, b, c); }
int SolidElemAxesPenta(const float* c1, const float* c2, const float* c3, const float* d1, const float* d2,
                       const float* d3, float* r) {
  return ELEM_AXES_PENTA(c1, c2, c3, d1, d2, d3, r);
}
int SolidElemAxesHexa(const float* c1, const float* c2, const float* c3, const float* c4, const float* c5,
                      const float* c6, const float* c7, const float* c8, float* r) {
  return ELEM_AXES_HEXA(c1, c2, c3, c4, c5, c6, c7, c8, r);
}
void SolidElemNoOp() {}
}
