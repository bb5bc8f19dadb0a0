// Integration of a whole curve, span by span between its break points,
// every sample weighted by a field. Every argument by reference.
#pragma once

#include <cstdint>

#include "sgm/sgmmassprop.h"

// sums (m values) = the integral of the integrand over the curve: each span
// between consecutive break points (tolerance 0.01; every knot span, segment
// and member kept, however narrow) cut into k equal pieces,
// each piece integrated by the n-point Gauss rule with the samples weighted
// by the field at their points transformed by the 4 x 4 matrix
// (INTEG_CURVE_SPAN_FIELD). With the close flag set, an open curve (ends
// apart by more than 0.00001 in the sum of the coordinate differences) adds
// the chord from its end back to its start, unweighted. k of 0 or less
// integrates nothing. Status 0; 1 with the sums untouched when a sample
// point (or an end, for the chord) does not evaluate or no work area can be
// had.
int INTEG_CURVE(const int32_t* curve, SgmCurveIntegrand fn, const int* n, const int* k, const int* close, const int* m,
                const int* field, const float* matrix, float* sums);
