// Null values: the null real (bit pattern 0x7FFFFFFF) with its double twin
// (0x7FFFFFFFFFFFFFFF), the clamped double-to-real conversion and the
// by-reference entries through which by-reference routines reach them.
// Null values are recognised by their bits, never by a floating-point test.
#pragma once

#include <cstdint>

// Bits of the double null as two 32-bit words, high word first.
constexpr std::uint32_t UTL_NULL_DOUBLE_HIGH = 0x7FFFFFFFu;
constexpr std::uint32_t UTL_NULL_DOUBLE_LOW = 0xFFFFFFFFu;
// The undefined entry of the real arrays and records of the by-reference
// material, load/BC and model-interface routines (-916.8438 as a real). It
// is not the null real above and never taken for it.
constexpr std::uint32_t UTL_UNDEFINED_REAL_BITS = 0xC4653601u;

// The double null, its test, the sum overflow test and the clamped
// conversion of the material utilities (UtlSetNullDouble, UtlIsNullDouble).
#include "db/fa/mp/utlnumeric.h"

// 1 when 2147483647 - a < b (a + b would overflow for a >= 0), else 0; the
// sum itself is never formed.
inline int UtlIntSumOverflows(int a, int b) { return UtlIntAddOverflows(a, b); }
// x as a single real: below the smallest normal single in magnitude +0,
// beyond the largest single the largest single with the sign of x (a NaN
// gives the positive one), otherwise x rounded.
inline void UtlDoubleToReal(double x, float* y) { UtlDoubleToFloatClamped(x, y); }

// By-reference entries; every one returns a 32-bit integer result.
int UTL_GET_NULL_REAL(float* x);
// 1 when the bits of *x are the null real's, else 0.
int UTL_IS_NULL_REAL(const float* x);
int UTL_GET_NULL_DOUBLE(double* x);
int UTL_IS_NULL_DOUBLE(const double* x);
int UTL_INT_SUM_OVERFLOWS(const int* a, const int* b);
int UTL_DOUBLE_TO_REAL(const double* x, float* y);
