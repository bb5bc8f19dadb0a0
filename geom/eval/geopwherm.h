// Piecewise cubic Hermite functions in word records: a two-coordinate
// curve and a pair of scalar laws. A parameter on an inner breakpoint
// belongs to the span that ends there; outside the breakpoints the first or
// last span is extrapolated.
#pragma once

#include <cstdint>

// record (1-based words): coordinate count (integer, must be 2), an unread
// word, n spans (integer), n + 1 breakpoints, then 8 reals per span (x
// cubic, y cubic: start value, end value, start tangent, end tangent). out:
// 2 (order + 1) reals, derivative-major, cleared first; derivatives above
// the third stay 0. A span shorter than 1e-20 passes to the next longer
// one. status 1 for another coordinate count, no span (n < 1) or no long
// enough span from the one found on.
void PIECEWISE_CURVE_EVAL(const int32_t* record, const float* t, const int* order, float* out, int* status);
int PiecewiseCurveEval(const int32_t* record, float t, int order, float* out);

// record: form flag (0 two spline laws, anything else the identity pair),
// then each law as m (integer breakpoint count), the m breakpoints and 4
// reals per span, then a count c. out1 and out2 receive order + 1 reals
// (value and derivatives of each law at t; the identity pair writes t, 1,
// 0, 0 whatever the order). *p receives the 1-based position of the word
// after the laws and *q = *p + c. status (by-value entry) 1 for a law with
// fewer than two breakpoints or a span of zero length at t, when the
// outputs are not written.
void HERMITE_LAW_PAIR_EVAL(const int32_t* record, const float* t, const int* order, float* out1, float* out2, int* p,
                           int* q);
int HermiteLawPairEval(const int32_t* record, float t, int order, float* out1, float* out2, int* p, int* q);
