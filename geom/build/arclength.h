// Curve parameters at fractions of a curve's arc length. Every argument by
// reference.
#pragma once

#include <cstdint>

// For each of the count fractions in [0, 1] of the curve's length from its
// start, the curve parameter in [0, 1] at that length (fractions outside
// [0, 1] are held to it; 0 and 1 give 0 and 1). A curve shorter than the
// geometry tolerance gives the fractions unchanged. status 0; 1 when the
// curve cannot be evaluated (parameters not written). fractions and
// parameters may be the same array.
void SGM_CURVE_CONVERT_S_TO_U(const int32_t* blob, const int* count, const float* fractions, float* parameters,
                              int* status);
