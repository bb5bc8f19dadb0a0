// Any curve refitted as a piecewise-cubic curve (form 101) through samples
// of it, with the curve's own tangents at the samples.
#pragma once

#include <cstdint>

// Samples the curve at a hundredth of the geometry tolerance (0.005 when it
// cannot be read), every joint of the curve with its sample however many
// there are. The form-101 fit keeps the samples the fit tolerance needs;
// the new blob carries the curve's word 2. result must hold
// PwcFitBlobWords(400) words. status 0; 1 when the work memory is refused
// (result not written); 2 when the fit needs more
// than that room or the curve more than 2^20 samples (result not written);
// else what the fit reports. Every argument by reference.
void CURVE_SPAN_POINTS(const int32_t* curve, const float* fitTolerance, int32_t* result, int* status);
// The same with the fit tolerance by value.
void CurveSpanPoints(const int32_t* curve, float fitTolerance, int32_t* result, int* status);
