// Stiffness matrix helpers against values worked by hand.
#include "materials/util/comp/matstiff.h"

#include <gtest/gtest.h>

#include <cmath>

#include "materials/util/comp/matnull.h"
#include "geom/math/matrixinvert.h"

namespace {

// Checks rotations, transformations, packing and conversions of stiffness matrices against values
// worked by hand. Matrices are flat arrays stored by columns, and MatAt reads them with indices
// from 1. Constants run through the routines in a chain: nine engineering constants become 21
// packed stiffness terms, those unpack to a 6 by 6 matrix, and this is inverted or reduced to the
// plane before constants are recovered. Many routines return nothing and report through a failed
// flag, which the tests preset so that a flag left unwritten shows up.
constexpr double kMatStiffPi = 3.14159265358979323846;

TEST(MatStiff, RotationAboutAxisThree) {
  float R[9];
  MAT_ROTATION_3D(R, 30.0f, 0.0f, 0.0f);
  const float c = static_cast<float>(std::cos(kMatStiffPi / 6)), s = 0.5f;
  // Read by columns: the first column is (cos, sin, 0), so -sin stands in row 1, column 2.
  const float expected[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(R[k], expected[k], 1e-6) << k;
}

TEST(MatStiff, TransformTwoDAtZeroAndNinety) {
  float T[9];
  MAT_TRANSFORM_2D(0.0f, T);
  // Indices 0, 4 and 8 are the diagonal of a 3 by 3 matrix.
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(T[k], (k % 4 == 0) ? 1.0f : 0.0f, 1e-7) << k;
  // At 90 degrees: normal terms swap, the shear term changes sign.
  MAT_TRANSFORM_2D(90.0f, T);
  const float expected[9] = {0, 1, 0, 1, 0, 0, 0, 0, -1};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(T[k], expected[k], 1e-6) << k;
}

TEST(MatStiff, SixBySixTransformAgreesWithTheInPlaneOne) {
  float R[9], T6[36], T[9];
  MAT_ROTATION_3D(R, 35.0f, 0.0f, 0.0f);
  MAT_TRANSFORM_6X6(T6, R);
  MAT_TRANSFORM_2D(35.0f, T);
  // In-plane positions 1, 2, 3 sit at 1, 2, 4 in the 6 by 6 order, where the 12 shear is fourth,
  // followed by 23 and 31.
  const int e[3] = {1, 2, 4};
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) EXPECT_NEAR(MatAt(T6, 6, e[a], e[b]), MatAt(T, 3, a + 1, b + 1), 1e-6) << a << b;
  EXPECT_NEAR(MatAt(T6, 6, 3, 3), 1.0f, 1e-6);
  // Rotation about axis 3 leaves the 23/31 shears coupled only with each other.
  EXPECT_NEAR(MatAt(T6, 6, 1, 5), 0.0f, 1e-7);
  EXPECT_NEAR(MatAt(T6, 6, 5, 5), std::cos(35.0 * kMatStiffPi / 180), 1e-6);
}

TEST(MatStiff, PackingOrderAndSmallTerms) {
  float packed[21];
  // Each value is its slot number plus one, so a term read from the matrix tells where it was
  // packed. C14 = 13 means slot 12: the six normal terms come first, then the six shear terms,
  // then the nine coupling terms.
  for (int k = 0; k < 21; ++k) packed[k] = static_cast<float>(k + 1);
  float A[36];
  MAT_UNPACK_SYM6(A, packed);
  EXPECT_EQ(MatAt(A, 6, 1, 4), 13.0f);  // C14
  EXPECT_EQ(MatAt(A, 6, 6, 3), 21.0f);  // C36 mirrored
  EXPECT_EQ(MatAt(A, 6, 5, 4), 8.0f);   // C45 mirrored
  float back[21];
  MAT_PACK_SYM6(A, back);
  for (int k = 0; k < 21; ++k) EXPECT_EQ(back[k], packed[k]);

  // The second slot is the (1, 2) term. Unpacking mirrors it to (2, 1), and packing then clears
  // the tiny value above the diagonal only.
  const float p3[6] = {1.0f, 1e-20f, 0.5f, 1.0f, 0.0f, 1.0f};
  float B[9], out[6];
  MAT_UNPACK_SYM3(B, p3);
  MAT_PACK_SYM3(B, out);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(MatAt(B, 3, 1, 2), 0.0f) << "cleared in the caller's matrix";
  EXPECT_EQ(MatAt(B, 3, 2, 1), 1e-20f) << "terms below the diagonal are not looked at";
  EXPECT_EQ(out[2], 0.5f);
}

TEST(MatStiff, IsotropicRoundTripAndOrthotropicTerms) {
  // G has to follow from E and NU, here 200 / 2.6 = 76.92, or the material would not be isotropic
  // and the lambda formula below would not apply.
  const float E = 200.0f, nu = 0.3f, G = E / (2 * (1 + nu));
  const float eng[9] = {E, E, E, nu, nu, nu, G, G, G};
  float C[21];
  int failed = -1;
  MAT_ORTHO_STIFFNESS(eng, C, &failed);
  ASSERT_EQ(failed, 0);
  const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu));
  // Lambda is 60 / 0.52 = 115.38, so the first term is 115.38 + 153.85 = 269.23.
  EXPECT_NEAR(C[0], lambda + 2 * G, 1e-3);
  EXPECT_NEAR(C[1], lambda, 1e-3);
  EXPECT_NEAR(C[6], G, 1e-4);
  float A[36], eng2[9];
  MAT_UNPACK_SYM6(A, C);
  // The stiffness is inverted in place; from here on A holds the compliance that the next call
  // expects.
  ASSERT_EQ(MatrixInvert(A, 6), 0);
  MAT_ENG_FROM_COMPLIANCE(A, eng2, &failed);
  ASSERT_EQ(failed, 0);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(eng2[k], eng[k], 1e-4 * std::fabs(eng[k])) << k;

  // A transversely isotropic block, compared term by term with the inverse
  // of its compliance written out by hand.
  const float o[9] = {140.0f, 10.0f, 10.0f, 0.3f, 0.4f, 0.3f * 10.0f / 140.0f, 5.0f, 10.0f / 2.8f, 5.0f};
  // The sixth constant, 0.3 * 10 / 140, is NU31. Divided by E3 = 10 it gives 0.3 / 140, the same
  // off-diagonal term as in the first row, so the compliance is symmetric.
  MAT_ORTHO_STIFFNESS(o, C, &failed);
  ASSERT_EQ(failed, 0);
  double S[36] = {};
  // Gives access by row and column counted from 1, in the column order of the tested matrices.
  auto s = [&](int i, int j) -> double& { return S[(j - 1) * 6 + (i - 1)]; };
  s(1, 1) = 1 / 140.0;
  s(2, 2) = s(3, 3) = 1 / 10.0;
  s(1, 2) = s(2, 1) = s(1, 3) = s(3, 1) = -0.3 / 140.0;
  s(2, 3) = s(3, 2) = -0.4 / 10.0;
  // Hand inverse of the normal 3 by 3 block.
  const double a = s(1, 1), b = s(1, 2), d = s(2, 2), f = s(2, 3);
  // Expansion along the first row of [[a, b, b], [b, d, f], [b, f, d]]; it relies on the 12 and 13
  // terms being equal and on the 22 and 33 terms being equal.
  const double det = a * (d * d - f * f) - b * (b * d - f * b) + b * (b * f - d * b);
  EXPECT_NEAR(C[0], (d * d - f * f) / det, 1e-2);
  EXPECT_NEAR(C[1], -(b * d - b * f) / det, 1e-3);
  EXPECT_NEAR(C[3], (a * d - b * b) / det, 1e-3);
  EXPECT_NEAR(C[4], -(a * f - b * b) / det, 1e-3);
  EXPECT_NEAR(C[9], 10.0f / 2.8f, 1e-5);
}

TEST(MatStiff, OrthotropicStiffnessFailures) {
  struct Case {
    float eng[9];
    const char* why;
  } cases[] = {
      {{1, 1, 1, 0.5f, 0.5f, 0.5f, 1, 1, 1}, "D = 0"},
      {{0, 1, 1, 0.3f, 0.3f, 0.3f, 1, 1, 1}, "E1 not above 0"},
      {{1, 1, 1, 0.3f, MatNullReal(), 0.3f, 1, 1, 1}, "NU23 undefined"},
      {{1, 1, 1, 0.3f, 0.3f, 0.3f, 1, MatNullReal(), 1}, "G23 undefined"},
  };
  // In the first case D is 1 - 3 * 0.25 - 2 * 0.125 = 0, so the normal block has no inverse
  // although each constant is defined and positive.
  for (const Case& c : cases) {
    float C[21];
    int failed = 0;
    MAT_ORTHO_STIFFNESS(c.eng, C, &failed);
    EXPECT_EQ(failed, 1) << c.why;
  }
  float C[21];
  int failed = 0;
  // One undefined shear modulus leaves a 0 in its own slot, and the other two are still written.
  const float g23null[9] = {1, 1, 1, 0.3f, 0.3f, 0.3f, 2, MatNullReal(), 3};
  MAT_ORTHO_STIFFNESS(g23null, C, &failed);
  EXPECT_EQ(C[6], 2.0f) << "shear terms still follow";
  EXPECT_EQ(C[9], 0.0f);
  EXPECT_EQ(C[11], 3.0f);
}

TEST(MatStiff, PlaneStressReductionAndInPlaneConstants) {
  const float E1 = 140, E2 = 10, nu12 = 0.3f, G12 = 5;
  const float eng[9] = {E1, E2, E2, nu12, 0.4f, nu12 * E2 / E1, G12, 3.5f, G12};
  float Cp[21], C[36], Q[9];
  int failed = 0;
  MAT_ORTHO_STIFFNESS(eng, Cp, &failed);
  MAT_UNPACK_SYM6(C, Cp);
  MAT_REDUCE_TO_2D(C, Q, &failed);
  ASSERT_EQ(failed, 0);
  // Plane-stress reduced stiffness by hand.
  const double D = 1 - nu12 * nu12 * E2 / E1;
  // D is 1 - 0.09 * 10 / 140 = 0.99357, which gives 140.91 here, 10.065 for the 22 term and 3.019
  // for the 12 term.
  EXPECT_NEAR(MatAt(Q, 3, 1, 1), E1 / D, 1e-2);
  EXPECT_NEAR(MatAt(Q, 3, 2, 2), E2 / D, 1e-3);
  EXPECT_NEAR(MatAt(Q, 3, 1, 2), nu12 * E2 / D, 1e-3);
  // The shear term is not coupled to the normal ones, so G12 passes through the reduction
  // unchanged.
  EXPECT_NEAR(MatAt(Q, 3, 3, 3), G12, 1e-5);
  float e2[9];
  MAT_ENG_FROM_Q2D(Q, e2, &failed);
  ASSERT_EQ(failed, 0);
  EXPECT_NEAR(e2[0], E1, 1e-3);
  EXPECT_NEAR(e2[1], E2, 1e-4);
  EXPECT_NEAR(e2[3], nu12, 1e-6);
  EXPECT_NEAR(e2[6], G12, 1e-6);
  // The in-plane matrix holds nothing about axis 3, so the slot of E3 is set to 0.
  EXPECT_EQ(e2[2], 0.0f);
  const float zero[9] = {};
  MAT_ENG_FROM_Q2D(zero, e2, &failed);
  EXPECT_EQ(failed, 1);
  // With a zero matrix there is no 33 term to divide by, so the reduction reports failure.
  float Z[36] = {};
  MAT_REDUCE_TO_2D(Z, Q, &failed);
  EXPECT_EQ(failed, 1);
}

TEST(MatStiff, RotateSymAndSymProduct) {
  const float A[4] = {2, 1, 1, 3};
  const float T[4] = {1, 2, 0, 1};  // columns (1, 2), (0, 1)
  float B[4];
  // By hand, A T is [[4, 1], [7, 3]]; multiplying by the transpose of T from the left gives 4 + 2
  // * 7 = 18 and 1 + 2 * 3 = 7 in the first row.
  MAT_ROTATE_SYM(A, T, B, 2);
  // T^T A T with T = [[1, 0], [2, 1]]: [[18, 7], [7, 3]].
  EXPECT_FLOAT_EQ(B[0], 18);
  EXPECT_FLOAT_EQ(B[1], 7);
  EXPECT_FLOAT_EQ(B[2], 7);
  EXPECT_FLOAT_EQ(B[3], 3);
  const float L[6] = {1, 2, 3, 4, 5, 6};   // 2 by 3: rows (1, 3, 5), (2, 4, 6)
  const float Lt[6] = {1, 3, 5, 2, 4, 6};  // 3 by 2
  float P[4];
  // The terms are 1 + 9 + 25 = 35, 2 + 12 + 30 = 44 and 4 + 16 + 36 = 56. The last two arguments
  // are the size of the result and the inner length.
  MAT_SYM_PRODUCT(L, Lt, P, 2, 3);
  EXPECT_FLOAT_EQ(P[0], 35);
  EXPECT_FLOAT_EQ(P[2], 44);
  EXPECT_FLOAT_EQ(P[1], 44);
  EXPECT_FLOAT_EQ(P[3], 56);
}

TEST(MatStiff, PositiveDefinitePairs) {
  struct Case {
    float a[4];
    int failed;
  } cases[] = {{{2, 1, 1, 2}, 0}, {{1, 1, 1, 1}, 1}, {{-1, 0, 0, -1}, 0}, {{-1, 0, 0, 1}, 1}, {{1, 3, 3, 1}, 1}};
  // The outcome follows the determinant of the pair: 3 and 1 pass; 0, -1 and -8 fail.
  for (const Case& c : cases) {
    int failed = -1;
    MAT_CHECK_POS_DEF(c.a, 2, &failed);
    EXPECT_EQ(failed, c.failed) << c.a[0] << " " << c.a[1] << " " << c.a[3];
  }
  // A single term forms no pair, so even -5 passes.
  const float one = -5;
  int failed = -1;
  MAT_CHECK_POS_DEF(&one, 1, &failed);
  EXPECT_EQ(failed, 0);
}

TEST(MatStiff, MatrixInvert) {
  float A[9] = {4, 2, 0, 2, 3, 1, 0, 1, 2};
  float Ai[9];
  // The inversion works in place, so A is kept for the product check below.
  for (int k = 0; k < 9; ++k) Ai[k] = A[k];
  ASSERT_EQ(MatrixInvert(Ai, 3), 0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double s = 0;
      for (int k = 1; k <= 3; ++k) s += MatAt(A, 3, i, k) * MatAt(Ai, 3, k, j);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-6);
    }
  float P[4] = {0, 1, 1, 0};  // needs a row exchange
  ASSERT_EQ(MatrixInvert(P, 2), 0);
  EXPECT_FLOAT_EQ(P[1], 1);
  EXPECT_FLOAT_EQ(P[0], 0);
  // The second row is twice the first, so the determinant is 4 - 4 = 0.
  float S[4] = {1, 2, 2, 4};
  int st = 0;
  const int n = 2;
  MATRIX_INVERT(S, &n, nullptr, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(S[1], 2.0f) << "a singular matrix is left unchanged";
}

}  // namespace
