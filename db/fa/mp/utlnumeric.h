// Null double (the double-precision marker of a missing value), its test,
// 32-bit sum overflow and a clamping double-to-single conversion.
#pragma once

#include "geom/math/mathfloat.h"

// Stores the null double (bits 0x7FFFFFFFFFFFFFFF) at x; returns x.
double* UtlSetNullDouble(double* x);
// 1 when the 64 bits at x are the null double's, else 0.
int UtlIsNullDouble(const double* x);
// 1 when a + b would exceed 2147483647, else 0.
int UtlIntAddOverflows(int a, int b);
