// By-reference entries of the null real (bit pattern 0x7FFFFFFF).
#pragma once

int UTL_GET_NULL_REAL(float* x);
// 1 when the bits of *x are the null real's, else 0.
int UTL_IS_NULL_REAL(const float* x);
