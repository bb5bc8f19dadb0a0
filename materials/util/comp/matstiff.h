// Stiffness matrix helpers shared by the material completion and the
// composite synthesis: ply rotations and strain transformations, packing of
// symmetric matrices in material-record order, orthotropic stiffness and
// engineering constants, plane-stress reduction, symmetric products and a
// pairwise positive-definiteness test.
//
// Matrices are single precision and stored by columns: element (i, j) of an
// n by n matrix (1-based) at index (j - 1) n + (i - 1). Voigt order of the
// 6 by 6 matrices: 11, 22, 33, 12, 23, 31. Angles are in degrees. A failed
// flag is 0 for success and 1 for failure.
#pragma once

// Degrees to radians.
constexpr float MAT_DEG_TO_RAD = 0.017453292f;

// Cosine and sine of an angle in degrees, converted in double precision and
// rounded to single, so that multiples of 90 degrees give exact axes.
void MatCosSin(float degrees, float* c, float* s);

// R (3 by 3) from three angles; (a1, 0, 0) is the rotation by a1 about axis 3.
// Column k holds local axis k in global components.
void MAT_ROTATION_3D(float R[9], float a1, float a2, float a3);
// Strain transformation of a ply at angle theta (engineering shear):
// columns (c^2, s^2, -2cs), (s^2, c^2, 2cs), (cs, -cs, c^2 - s^2).
void MAT_TRANSFORM_2D(float theta, float T[9]);
// 6 by 6 strain transformation of the rotation R.
void MAT_TRANSFORM_6X6(float T[36], const float R[9]);

// Packed symmetric 3 by 3: a11, a12, a13, a22, a23, a33.
void MAT_UNPACK_SYM3(float A[9], const float packed[6]);
// Clears off-diagonal terms above the diagonal smaller than 1e-13 times the
// largest absolute diagonal term (in A too), then packs.
void MAT_PACK_SYM3(float A[9], float packed[6]);
// Packed symmetric 6 by 6, 21 words: C11 C12 C13 C22 C23 C33 C44 C45 C46 C55
// C56 C66 C14 C15 C16 C24 C25 C26 C34 C35 C36.
void MAT_UNPACK_SYM6(float A[36], const float packed[21]);
void MAT_PACK_SYM6(float A[36], float packed[21]);
void MAT_SWAP_WORD(float* a, float* b);

// B = T^T A T (n by n, A symmetric), terms on and above the diagonal in
// double precision, mirrored below.
void MAT_ROTATE_SYM(const float* A, const float* T, float* B, int n);
// C = A B (A n by m, B m by n) for a product known to be symmetric.
void MAT_SYM_PRODUCT(const float* A, const float* B, float* C, int n, int m);

// Engineering constant block (9 words): E1 E2 E3 NU12 NU23 NU31 G12 G23 G31.
// Orthotropic stiffness, packed (21 words).
void MAT_ORTHO_STIFFNESS(const float eng[9], float C[21], int* failed);
// Engineering constants of a 6 by 6 compliance matrix.
void MAT_ENG_FROM_COMPLIANCE(const float S[36], float eng[9], int* failed);
// In-plane constants E1, E2, NU12, G12 of a 3 by 3 stiffness; the other five
// outputs are 0.
void MAT_ENG_FROM_Q2D(const float Q[9], float eng[9], int* failed);
// Plane-stress reduction of a 6 by 6 stiffness to 3 by 3 (11, 22, 12).
void MAT_REDUCE_TO_2D(const float C[36], float Q[9], int* failed);
// Pairwise test: A(i,i) A(j,j) > 0 and |A(i,j)| / sqrt(A(i,i) A(j,j)) < 1.
void MAT_CHECK_POS_DEF(const float* A, int n, int* failed);

// Element (i, j) (1-based) of a matrix with n rows stored by columns.
inline float& MatAt(float* a, int n, int i, int j) { return a[(j - 1) * n + (i - 1)]; }
inline float MatAt(const float* a, int n, int i, int j) { return a[(j - 1) * n + (i - 1)]; }
