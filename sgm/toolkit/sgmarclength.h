// Curve lengths and the conversions between curve parameters and arc-length
// fractions. The conversions measure along the polygon of the curve's
// samples within a chord tolerance (GEOM_SPAN_SUBDIVIDE_E5): a parameter is
// placed on the chord of its span by projecting the curve point onto it, and
// a fraction is turned back by a safeguarded Newton iteration on the same
// projection, so that a round trip returns its input.
//
// By-reference routines: every argument by reference. Status 0, or 1 for
// missing work memory, no samples, a curve without a length
// (SgmCurveLengthFromBlob -1), a zero derivative in the iteration, n <= 0
// or a curve length of at most 1e-6 (by-label routines); a positive
// evaluator status is passed on; the by-label routines pass on the lookup's.
#pragma once

#include <cstdint>

// The length of a curve blob: word 20 when it is 0 or more (or not a
// number); otherwise the integral of |C'(t)| over every stored piece of the
// curve (SgmCurveLengthBySpans), stored in word 20. -1 when the curve cannot be
// evaluated or its length does not settle (nothing stored).
float SgmCurveLengthFromBlob(int32_t* blob);

// Arc-length fractions s (0 at the start, 1 at the end) of n parameters u.
void SGM_CURVE_CONVERT_U_TO_S(int32_t* blob, const int* n, const float* u, float* s, int* status);
// Parameters u of n arc-length fractions s.
void SGM_CURVE_CONVERT_S_TO_U(int32_t* blob, const int* n, const float* s, float* u, int* status);
// Absolute arc lengths of n parameters of the curve with the label.
void CURVE_PARM_TO_ARC(const int* label, const int* n, const float* u, float* lengths, int* status);
// Parameters of n absolute arc lengths along the curve with the label.
void CURVE_ARC_TO_PARM(const int* label, const int* n, const float* lengths, float* u, int* status);
// Length of the polygon through n + 1 curve points at equal parameter steps
// from u0 to u1; clear words of the output cleared first.
void CURVE_POLYLINE_LENGTH(const int32_t* blob, const void* unused, const int* n, const int* clear, const float* u0,
                           const float* u1, float* length);

// By-value shims.
int SgmCurveConvertSToU(int32_t* blob, int n, const float* s, float* u);
int SgmCurveConvertUToS(int32_t* blob, int n, const float* u, float* s);
