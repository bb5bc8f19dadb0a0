// Vector arrays in the by-reference convention: component-blocked cross
// products and null reals made zero.
#pragma once

// C = A x B for N vectors stored component-blocked (x(1..N), y(1..N),
// z(1..N)); C shares no storage with A or B.
void MATH_VEC_CROSS_N(const int* N, const float* A, const float* B, float* C);
void MATH_VEC_CROSS_N_DBL(const int* N, const double* A, const double* B, double* C);
// Every null real of A(1..N) becomes 0; 0.
int UTL_NULL_REALS_TO_ZERO(const int* N, float* A);
