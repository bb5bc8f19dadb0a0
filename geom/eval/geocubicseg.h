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

// Single-precision cubic segments. c holds four coefficients per coordinate
// (coordinate after coordinate) in the entry's basis; out is single
// precision and derivative-major (point, then each derivative up to
// min(order, 3), d reals each). Positions not written keep their contents;
// d < 1 writes nothing. The Hermite and Bernstein entries clamp t to 0..1
// (a NaN passes unchanged); the power entry does not clamp and reads c as
// constant, linear, quadratic and cubic coefficient.
enum class CubicSegmentBasis { Hermite, Bezier, Power };
void CubicSegmentEval(CubicSegmentBasis basis, bool clamp, int d, const float* c, float t, int order, float* out);
// Hermite segment of *d coordinates.
void HERMITE_SEGMENT_EVAL(const int* d, const float* c, const float* t, const int* order, float* out);
// Three-coordinate Bezier, power and clamped Hermite segments (12 reals).
void BEZIER_SEGMENT_EVAL(const float* c, const float* t, const int* order, float* out);
void POWER_SEGMENT_EVAL(const float* c, const float* t, const int* order, float* out);
void CURVE_PARAM_CLAMP_EVAL(const float* c, const float* t, const int* order, float* out);
// By-value entries of the Bezier and clamped Hermite segments.
void BezierSegmentEval(const float* c, float t, int order, float* out);
void CurveParamClampEval(const float* c, float t, int order, float* out);

// Plane map of a bilinearly blended patch whose four sides are piecewise
// cubic Hermite splines in two coordinates. record (1-based words; word 1
// unused): from word 2 four sides (u = 0 in v, v = 1 in u, u = 1 in v,
// v = 0 in u), each n (integer), n + 1 breakpoints and 8 reals per span
// (x then y cubic, Hermite order), then the corners (x, y) at (0,0), (0,1),
// (1,1), (1,0). A side is held at its end values outside its breakpoints; a
// span of zero length is replaced by a neighbour. out (12 reals, (x, y)
// pairs): P, then for order != 0 Puv, Pu, Pv, then for order > 1 Puu, Pvv.
// status is always 0.
void HERMITE_COONS_MAP_EVAL(const int32_t* record, const float* u, const float* v, const int* order, float* out,
                            int* status);
int HermiteCoonsMapEval(const int32_t* record, float u, float v, int order, float* out);
