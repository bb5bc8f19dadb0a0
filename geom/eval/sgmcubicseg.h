// The cubic segment routine: one cubic segment of D coordinates, each four
// single-precision coefficients of a Hermite (start value, end value, start
// tangent, end tangent) or Bernstein basis, evaluated at the segment's own
// parameter t (not clamped). out is derivative-major: out[k D + c] is the
// k-th derivative of coordinate c, for k = 0..min(n, 3); nothing beyond the
// third derivative is written. No status.
#pragma once

#include <cstdint>

// Shared body: the coefficients start at `segment` (4 D words).
void CubicSegmentEvalDbl(bool hermite, int d, const void* segment, double t, int n, double* out);
// Hermite segment of *d coordinates.
void HERMITE_SEGMENT_EVAL_N_DBL(const int* d, const float* segment, const double* t, const int* n, double* out);
// A trimming-loop segment (12 reals: u, v and the segment box as a third
// coordinate) in the Hermite basis: values in out[0..2], first derivatives
// of u and v in out[3] and out[4].
void TRIM_LOOP_SEGMENT_EVAL(const float* segment, const double* t, const int* n, double* out);
