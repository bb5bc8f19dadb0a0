// In-place inversion of a small dense matrix by Gauss-Jordan elimination
// with full pivoting.
#pragma once

// a: n by n doubles stored by columns. *status is 0 when the smallest pivot
// magnitude met exceeds *threshold (null counts as 0), 1 otherwise: with a
// nearly singular matrix the inverse is in place all the same, while an
// exactly singular one (a step whose remaining elements are all 0) is left
// unchanged. n < 1 changes nothing and gives status 1.
void MATRIX_INVERT_DBL(double* a, const int* n, const double* threshold, int* status);

// Single-precision front: the matrix is widened, inverted by
// MATRIX_INVERT_DBL and narrowed back with magnitudes below the smallest
// normal float written as 0 and above the largest float saturated.
void MATRIX_INVERT(float* a, const int* n, const float* threshold, int* status);

// Plain form: 0 on success; 1, with a unchanged, when a pivot is not above
// 1e-13 of the largest element's magnitude or n < 1.
int MatrixInvert(float* a, int n);
