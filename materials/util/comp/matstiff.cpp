/*
 * Supplies the stateless matrix arithmetic behind composite stiffnesses. Angles become a rotation
 * or a strain transformation T, MAT_ROTATE_SYM carries a stiffness through T, and the pack and
 * unpack routines move symmetric matrices between full form and record words. Engineering
 * constants go into a packed stiffness and are recovered from a compliance or an in-plane
 * stiffness. Callers must test *failed before using an output, which may then be zeroed, partly
 * filled or untouched.
 */
#include "materials/util/comp/matstiff.h"

#include <algorithm>
#include <cmath>

#include "materials/util/comp/matnull.h"

namespace {

// Row and column (1-based) of the 21 packed terms of a symmetric 6 by 6.
constexpr int kMatStiffPack6[21][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}, {4, 4},
                                       {4, 5}, {4, 6}, {5, 5}, {5, 6}, {6, 6}, {1, 4}, {1, 5},
                                       {1, 6}, {2, 4}, {2, 5}, {2, 6}, {3, 4}, {3, 5}, {3, 6}};
constexpr int kMatStiffPack3[6][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}};
// Index pairs of the Voigt entries 1 to 6: 11, 22, 33, 12, 23, 13.
constexpr int kMatStiffVoigt[6][2] = {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {2, 3}, {1, 3}};

// Removes the residue of right-angle rotations: the cosine of 90 degrees comes out near 6e-17, far
// below the relative threshold of 1e-13, while ordinary single-precision rounding near 1e-7 stays.
// Only the upper triangle is cleared, so A may lose exact symmetry; the pack tables read no terms
// below the diagonal.
void matStiffClearSmall(float* A, int n) {
  float big = 0.0f;
  for (int i = 1; i <= n; ++i) big = std::max(big, std::fabs(MatAt(A, n, i, i)));
  const double tol = 1e-13 * static_cast<double>(big);
  for (int j = 2; j <= n; ++j)
    for (int i = 1; i < j; ++i)
      if (std::fabs(static_cast<double>(MatAt(A, n, i, j))) < tol) MatAt(A, n, i, j) = 0.0f;
}

}  // namespace

void MatCosSin(float degrees, float* c, float* s) {
  const double r = static_cast<double>(degrees) * (3.14159265358979323846 / 180.0);
  *c = static_cast<float>(std::cos(r));
  *s = static_cast<float>(std::sin(r));
}

// Composes R as Rx(a3) Ry(a2) Rz(a1). For (90, 0, 0) the first column is (0, 1, 0) within
// rounding, so local axis 1 lies along global axis 2.
void MAT_ROTATION_3D(float R[9], float a1, float a2, float a3) {
  float c1, s1, c2, s2, c3, s3;
  MatCosSin(a1, &c1, &s1);
  MatCosSin(a2, &c2, &s2);
  MatCosSin(a3, &c3, &s3);
  R[0] = c1 * c2;
  R[1] = s1 * c3 + c1 * s2 * s3;
  R[2] = s1 * s3 - c1 * s2 * c3;
  R[3] = -s1 * c2;
  R[4] = c1 * c3 - s1 * s2 * s3;
  R[5] = c1 * s3 + s1 * s2 * c3;
  R[6] = s2;
  R[7] = -c2 * s3;
  R[8] = c2 * c3;
}

// Maps global strain to ply strain, which makes T^T Q T the ply stiffness in global axes. At 90
// degrees it swaps the two normal strains and reverses the shear.
void MAT_TRANSFORM_2D(float theta, float T[9]) {
  float c, s;
  MatCosSin(theta, &c, &s);
  T[0] = c * c;
  T[1] = s * s;
  T[2] = -2.0f * c * s;
  T[3] = s * s;
  T[4] = c * c;
  T[5] = 2.0f * c * s;
  T[6] = c * s;
  T[7] = -c * s;
  T[8] = c * c - s * s;
}

void MAT_TRANSFORM_6X6(float T[36], const float R[9]) {
  for (int a = 1; a <= 6; ++a) {
    const int i = kMatStiffVoigt[a - 1][0], j = kMatStiffVoigt[a - 1][1];
    for (int b = 1; b <= 6; ++b) {
      const int k = kMatStiffVoigt[b - 1][0], l = kMatStiffVoigt[b - 1][1];
      // Shear rows double the normal strain terms because engineering shear is twice the tensor
      // shear; normal rows need no factor, as the incoming shear is already doubled. For angles
      // (theta, 0, 0), terms 1, 2 and 4 reproduce MAT_TRANSFORM_2D.
      float v;
      if (a <= 3 && b <= 3)
        v = MatAt(R, 3, k, i) * MatAt(R, 3, k, i);
      else if (a <= 3)
        v = MatAt(R, 3, k, i) * MatAt(R, 3, l, i);
      else if (b <= 3)
        v = 2.0f * MatAt(R, 3, k, i) * MatAt(R, 3, k, j);
      else
        v = MatAt(R, 3, k, i) * MatAt(R, 3, l, j) + MatAt(R, 3, k, j) * MatAt(R, 3, l, i);
      MatAt(T, 6, a, b) = v;
    }
  }
}

void MAT_UNPACK_SYM3(float A[9], const float packed[6]) {
  for (int t = 0; t < 6; ++t) {
    MatAt(A, 3, kMatStiffPack3[t][0], kMatStiffPack3[t][1]) = packed[t];
    MatAt(A, 3, kMatStiffPack3[t][1], kMatStiffPack3[t][0]) = packed[t];
  }
}

void MAT_PACK_SYM3(float A[9], float packed[6]) {
  matStiffClearSmall(A, 3);
  for (int t = 0; t < 6; ++t) packed[t] = MatAt(A, 3, kMatStiffPack3[t][0], kMatStiffPack3[t][1]);
}

void MAT_UNPACK_SYM6(float A[36], const float packed[21]) {
  for (int t = 0; t < 21; ++t) {
    MatAt(A, 6, kMatStiffPack6[t][0], kMatStiffPack6[t][1]) = packed[t];
    MatAt(A, 6, kMatStiffPack6[t][1], kMatStiffPack6[t][0]) = packed[t];
  }
}

void MAT_PACK_SYM6(float A[36], float packed[21]) {
  matStiffClearSmall(A, 6);
  for (int t = 0; t < 21; ++t) packed[t] = MatAt(A, 6, kMatStiffPack6[t][0], kMatStiffPack6[t][1]);
}

void MAT_SWAP_WORD(float* a, float* b) { std::swap(*a, *b); }

// B must not overlap A or T, since terms are stored while later ones still read both inputs.
void MAT_ROTATE_SYM(const float* A, const float* T, float* B, int n) {
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      double sum = 0.0;
      for (int k = 1; k <= n; ++k) {
        double row = 0.0;
        for (int l = 1; l <= n; ++l)
          row += static_cast<double>(MatAt(A, n, k, l)) * static_cast<double>(MatAt(T, n, l, j));
        sum += static_cast<double>(MatAt(T, n, k, i)) * row;
      }
      MatAt(B, n, i, j) = static_cast<float>(sum);
      MatAt(B, n, j, i) = static_cast<float>(sum);
    }
}

// Only terms with j >= i are summed, then mirrored, so an unsymmetric product would lose its lower
// half. C is n by n and must not overlap A or B.
void MAT_SYM_PRODUCT(const float* A, const float* B, float* C, int n, int m) {
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      double sum = 0.0;
      for (int k = 1; k <= m; ++k)
        sum += static_cast<double>(A[(k - 1) * n + (i - 1)]) * static_cast<double>(B[(j - 1) * m + (k - 1)]);
      MatAt(C, n, i, j) = static_cast<float>(sum);
      MatAt(C, n, j, i) = static_cast<float>(sum);
    }
}

void MAT_ORTHO_STIFFNESS(const float eng[9], float C[21], int* failed) {
  std::fill(C, C + 21, 0.0f);
  *failed = 0;
  const float E1 = eng[0], E2 = eng[1], E3 = eng[2], NU12 = eng[3], NU23 = eng[4], NU31 = eng[5];
  bool ok = E1 > 0.0f && E2 > 0.0f && E3 > 0.0f;
  for (int k = 0; k < 6; ++k)
    if (MatIsNullReal(eng[k])) ok = false;
  if (ok) {
    // Reciprocity, NUij / Ei = NUji / Ej, gives the three missing ratios; the sixth input is NU31,
    // not NU13.
    const float NU21 = NU12 * E2 / E1, NU13 = NU31 * E1 / E3, NU32 = NU23 * E3 / E2;
    // With all moduli 1 and all ratios 0.25, D is 0.78125, C11 is 0.9375 / 0.78125 = 1.2 and C12
    // is 0.3125 / 0.78125 = 0.4.
    const float D = 1.0f - NU12 * NU21 - NU31 * NU13 - NU23 * NU32 - 2.0f * NU31 * NU23 * NU12;
    if (D == 0.0f) {
      ok = false;
    } else {
      C[0] = E1 * (1.0f - NU23 * NU32) / D;
      C[3] = E2 * (1.0f - NU13 * NU31) / D;
      C[5] = E3 * (1.0f - NU12 * NU21) / D;
      C[1] = E1 * (NU21 + NU31 * NU23) / D;
      C[2] = E1 * (NU31 + NU32 * NU21) / D;
      C[4] = E2 * (NU32 + NU31 * NU12) / D;
    }
  }
  if (!ok) *failed = 1;
  const int shear[3] = {6, 9, 11};  // C44, C55, C66
  // Shear moduli are stored even when the normal terms failed; an undefined one leaves its word at
  // 0.
  for (int k = 0; k < 3; ++k) {
    if (MatIsNullReal(eng[6 + k]))
      *failed = 1;
    else
      C[shear[k]] = eng[6 + k];
  }
}

void MAT_ENG_FROM_COMPLIANCE(const float S[36], float eng[9], int* failed) {
  // The negated comparison also rejects NaN, and no division happens until all six diagonal terms
  // have passed.
  for (int i = 1; i <= 6; ++i)
    if (!(MatAt(S, 6, i, i) > 0.0f)) {
      std::fill(eng, eng + 9, 0.0f);
      *failed = 1;
      return;
    }
  *failed = 0;
  eng[0] = 1.0f / MatAt(S, 6, 1, 1);
  eng[1] = 1.0f / MatAt(S, 6, 2, 2);
  eng[2] = 1.0f / MatAt(S, 6, 3, 3);
  eng[3] = -eng[0] * MatAt(S, 6, 1, 2);
  eng[4] = -eng[1] * MatAt(S, 6, 2, 3);
  eng[5] = -eng[2] * MatAt(S, 6, 3, 1);
  eng[6] = 1.0f / MatAt(S, 6, 4, 4);
  eng[7] = 1.0f / MatAt(S, 6, 5, 5);
  eng[8] = 1.0f / MatAt(S, 6, 6, 6);
}

void MAT_ENG_FROM_Q2D(const float Q[9], float eng[9], int* failed) {
  std::fill(eng, eng + 9, 0.0f);
  const float Q11 = MatAt(Q, 3, 1, 1), Q22 = MatAt(Q, 3, 2, 2), Q12 = MatAt(Q, 3, 1, 2);
  if (Q11 == 0.0f || Q22 == 0.0f) {
    *failed = 1;
    return;
  }
  *failed = 0;
  // For Q11 = 8, Q22 = 2 and Q12 = 1, NU12 is 0.5, E1 is 8 (1 - 0.125 * 0.5) = 7.5 and E2 is 2 *
  // 7.5 / 8 = 1.875.
  eng[3] = Q12 / Q22;
  eng[0] = Q11 * (1.0f - (Q12 / Q11) * (Q12 / Q22));
  eng[1] = Q22 * eng[0] / Q11;
  eng[6] = MatAt(Q, 3, 3, 3);
}

void MAT_REDUCE_TO_2D(const float C[36], float Q[9], int* failed) {
  const float C33 = MatAt(C, 6, 3, 3);
  if (C33 == 0.0f) {
    *failed = 1;
    return;
  }
  *failed = 0;
  // Setting stress 33 to zero eliminates strain 33, hence the C33 divisor. With C11 = C33 = 1.2
  // and C13 = 0.4, Q11 is 1.2 - 0.16 / 1.2 = 1.0667.
  const int e[3] = {1, 2, 4};
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      MatAt(Q, 3, a + 1, b + 1) = MatAt(C, 6, e[a], e[b]) - MatAt(C, 6, e[a], 3) * MatAt(C, 6, 3, e[b]) / C33;
}

void MAT_CHECK_POS_DEF(const float* A, int n, int* failed) {
  *failed = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double p = static_cast<double>(MatAt(A, n, i, i)) * static_cast<double>(MatAt(A, n, j, j));
      // Both tests are negated so that NaN fails, and the first keeps the square root and division
      // valid. A ratio of exactly 1 fails too.
      if (!(p > 0.0) || !(std::fabs(static_cast<double>(MatAt(A, n, i, j))) / std::sqrt(p) < 1.0)) {
        *failed = 1;
        return;
      }
    }
}
