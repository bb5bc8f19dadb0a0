// By-reference product of an N x 4 and a 4 x 4 single-precision matrix, both
// stored by columns: c = a . b, with c of leading dimension N.
#pragma once

// a: N x 4 (leading dimension N); b: leading dimension *ldb, rows 1..4 of
// columns 1..4 read; c: N x 4, written only. *k is not read. N <= 0 leaves c
// untouched. The running sum of each element is formed in double precision
// and rounded to single precision after every term. a, b and c must not
// overlap.
void MATH_MAT_MULT_N4(const float* a, const float* b, float* c, const int* n, const int* ldb, const int* k);
