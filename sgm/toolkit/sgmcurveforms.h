// Curves on surfaces built as blobs of form 110, and curves replaced by one
// cubic segment. Every argument by reference.
#pragma once

#include <cstdint>

// A form-110 blob of n parameter-plane segments (4 dim reals each; the u
// and v blocks are taken) on the surface, its break values the running sums
// of the segments' tangent lengths (equal steps when they are all zero),
// the surface carried from the first even word after them. word2, the
// matrix flag and the matrix go to the curve header. The caller gives room
// for 9 n + 26 words plus the surface's.
void CURVE_FIT_SEGMENTS_A(const int* n, const int* dim, const float* segments, const int32_t* surface, const int* word2,
                          const int* matrixFlag, const float* matrix, int32_t* blob);
// The iso-parametric form-110 blob with selector a at parameter value b.
void CURVE_FIT_SEGMENTS_B(const int* a, const float* b, const int32_t* surface, const int* word2, const int* matrixFlag,
                          const float* matrix, int32_t* blob);

// One cubic through the curve's end points with its end tangent directions,
// fitted to samples of the curve within the tolerance: a Hermite segment (x,
// y, z blocks of start, end, start tangent, end tangent) or its Bezier
// control values; deviation the fit's. status 0; 1 for a failed evaluation
// or too few samples; the fit's status when it fails.
void CURVE_TO_HERMITE_FORM(const int32_t* curve, const float* tolerance, float* hermite, float* deviation, int* status);
// With the geometry tolerance.
void CURVE_TO_CUBIC_FORM(const int32_t* curve, float* bezier, float* deviation, int* status);
// By-value shim.
int CurveToCubicForm(const int32_t* curve, float* bezier, float* deviation);
