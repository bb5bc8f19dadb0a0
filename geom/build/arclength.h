// Curve parameters at fractions of a curve's arc length. Every argument by
// reference.
#pragma once

#include <cstdint>
#include <vector>

// For each of the count fractions in [0, 1] of the curve's length from its
// start, the curve parameter in [0, 1] at that length (fractions outside
// [0, 1] are held to it; 0 and 1 give 0 and 1). A curve shorter than the
// geometry tolerance gives the fractions unchanged. status 0; 1 when the
// curve cannot be evaluated (parameters not written). fractions and
// parameters may be the same array.
void SGM_CURVE_CONVERT_S_TO_U(const int32_t* blob, const int* count, const float* fractions, float* parameters,
                              int* status);

// Length of the curve over [a, b] (parameters in [0, 1]) by the 8-point
// Gauss rule; false when the curve cannot be evaluated there.
bool GeomCurveLengthOver(const int32_t* blob, double a, double b, double* out);

// The curve's spans for measuring its length: 64 equal ones cut at every
// knot of the curve, however narrow the span a knot closes, so that no
// stretch between joints goes unmeasured. ends gets the span ends from 0 to
// 1, cumulative the length from 0 at each; false when the curve cannot be
// evaluated.
bool GeomCurveCumulativeLengths(const int32_t* blob, std::vector<double>* ends, std::vector<double>* cumulative);
