// Spline curve forms: rational B-spline 102, rational Bezier segments 109,
// double-precision polynomial segments 114 and weighted monomial segments
// 116.
#pragma once

#include <cstdint>

constexpr int32_t SGM_CURVE_FORM_NURBS = 102;
constexpr int32_t SGM_CURVE_FORM_RATIONAL_BEZIER = 109;
constexpr int32_t SGM_CURVE_FORM_DOUBLE_POLY = 114;
constexpr int32_t SGM_CURVE_FORM_POLY = 116;

// Spline forms: form data, parameter, derivative order n (0..3), out
// (point, then derivatives, three doubles each), status.
//
// Rational B-spline: control-point count n, order k, coordinate count d,
// rational flag w, n + k knots, n weights when w = 1, n control points of d
// coordinates. out holds d doubles per derivative. The span is searched
// with t in double precision; knot differences of magnitude up to 1e-6
// count as empty, and basis values are kept however small. Status 1 for an order
// below 1, fewer control points than the order, no knot span of non-zero
// length in the curve's domain, a weight sum within 1e-20 of zero (nothing
// written), or no scratch from the memory pool: one
// block kept between evaluations, 2000 words at first and replaced by one
// of the need plus 10 words when an evaluation needs 6k^2 + 4 max(n + 1, k)
// + 1 words or more.
void NURBS_CURVE_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status);
// Words of the rational B-spline scratch block; 0 before the first
// evaluation.
int NurbsCurveScratchWords();
// Rational Bezier segments: order k, segment count m, rational flag w,
// m + 1 breakpoints, k scaling coefficients, (k - 1)m + 1 control points of
// 3 + w reals shared at segment ends. Status 1 for k(n + 1) > 100, a zero
// weight sum or a span of zero length holding t.
void RATIONAL_BEZIER_PWC_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status);
// Monomial segments: coefficient count k, breakpoint count N, rational flag
// w, N breakpoints, then per segment (3 + w) x k coefficients. Status 0, or
// 1 for a span of zero length holding t or a weight sum of zero (nothing
// written).
void POLY_PWC_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status);
// Double-precision monomial segments over equal parts of 0..1: segment
// count m, then per segment its 1-based position in doubles and its
// coefficient count. Status 0.
void DOUBLE_POLY_PWC_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status);

// Sets count doubles of array to 0; nothing for a null array or a count of
// 0 or less.
void DblArrayZeroFill(double* array, int count);
// By-reference entry of DblArrayZeroFill.
void ARRAY_ZERO_DOUBLE(double* array, const int* count);
