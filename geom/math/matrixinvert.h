// In-place inversion of a small dense single-precision matrix.
#pragma once

// a: n by n, stored by columns; inverted in place through double precision
// (Gauss-Jordan elimination with partial pivoting). *status is 0 on success
// and 1 for a singular matrix or n < 1, when a is left unchanged. work is
// unused (kept for the by-reference calling form; may be null).
void MATRIX_INVERT(float* a, const int* n, double* work, int* status);

// Plain form of MATRIX_INVERT: 0 on success, 1 when singular.
int MatrixInvert(float* a, int n);
