// Curve evaluation: the double-precision dispatcher over curve forms, the
// analytic per-form evaluators (line, arc, conic, polyline) and the
// single-precision front. A curve blob holds its form in word 0, the
// placement flag in word 3, the direction flag in word 4, the header length
// in word 5, the 3 x 4 placement matrix in words 6 to 17 and the parameter
// range in words 18 and 19; its form data start at word (word 5 - 1).
#pragma once

#include <cstdint>

constexpr int32_t SGM_CURVE_FORM_FIRST = 101;
constexpr int32_t SGM_CURVE_FORM_LAST = 121;
constexpr int32_t SGM_CURVE_FORM_HERMITE = 101;
constexpr int32_t SGM_CURVE_FORM_POWER = 103;
constexpr int32_t SGM_CURVE_FORM_ARC = 104;
constexpr int32_t SGM_CURVE_FORM_LINE = 106;
constexpr int32_t SGM_CURVE_FORM_CONIC = 107;
constexpr int32_t SGM_CURVE_FORM_POLYLINE = 108;
constexpr int32_t SGM_CURVE_FORM_BEZIER = 111;
constexpr int32_t SGM_CURVE_FORM_MODELLER = 112;
constexpr int32_t SGM_CURVE_FORM_REFERENCE = 119;
constexpr int SGM_CURVE_HEADER_LENGTH = 22;

// Per-form evaluators: form data, parameter T, derivative order n (0..3),
// out[0 .. 3n + 2] (point, then derivatives with respect to T), status.
// The line leaves the status as the caller set it; the conic sets 1 for a
// kind other than 1, 2 or 3; the polyline sets 1 for fewer than two
// vertices, a stride below 3 or a span of zero length; the others set 0.
void LINE_CURVE_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status);
void ARC_CURVE_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status);
void CONIC_CURVE_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status);
void POLYLINE_CURVE_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status);
// Piecewise cubics: word 0 the segment count m, words 1..m+1 the
// breakpoints, then 12 words a segment (x, y, z, four values each). Form
// 101 holds Hermite values (P0, P1, T0, T1) over the span's own s in [0, 1]
// (status 1 for a span shorter than 1e-10); form 103 power coefficients
// (a3, a2, a1, a0) in the offset from the span's start, t running over all
// breakpoints.
void HERMITE_PWC_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status);
void POWER_PWC_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status);
// One Bezier cubic: four Bernstein coefficients of x, then of y, then of z.
void BEZIER_SEGMENT_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out);

// Point and derivatives (with respect to the normalised t) of a curve blob:
// the parameter is mapped onto the stored range and direction, references
// (form 119) are followed to the curve they name, a curve held by the solid
// modeller (form 112) is evaluated through the evaluators' table, and the
// results are carried through the placement. result: 12 doubles (point,
// first, second, third derivative), of which the first 3(order % 10 + 1)
// are written.
// status: 0; 1 for a form without an evaluator here, a reference that
// cannot be followed or a failed form evaluation.
void CrvevlDbl(const int32_t* blob, double t, int order, double* result, int* status);
// By-reference entry of CrvevlDbl; returns 0.
int CRVEVL_DBL(const int32_t* blob, const double* t, const int* order, double* result, int* status);
// Blocks of 12 doubles CrvevlDbl writes for the blob and order: more than
// one only for a bundle of curves (form 117, also as a composite's member)
// asked for further member curves.
int CrvevlDblBlocks(const int32_t* blob, int order);

// Single-precision front: result receives point and the derivatives asked
// for (12 floats a block; more than one block only for a bundle, form 117,
// asked for further members: min(order / 10 + 1, member count)); a form
// outside 101 to 121 gives status 1, and nothing is written on status 1.
void SgmCurveEvaluate(const int32_t* blob, float t, int order, float* result, int* status);
// By-reference entry of SgmCurveEvaluate; returns 0.
int SGM_CURVE_EVALUATE(const int32_t* blob, const float* t, const int* order, float* result, int* status);
