// B-spline curve blobs (form 102) from control points and knots, and their
// power form (form 116): polynomial spans between the distinct knots.
// Every argument by reference.
#pragma once

#include <cstdint>

// Highest order stored in power form.
constexpr int GEOM_BSPLINE_POWER_MAX_ORDER = 15;

// Words of the form-102 blob of n points of order k, d coordinates.
constexpr int GeomBsplineCurveWords(int n, int k, int d, int rational) { return 25 + n + k + rational * n + d * n; }
// Words of the form-116 blob of m break values, order k.
constexpr int GeomPowerCurveWords(int m, int k, int rational) { return 24 + m + (3 + rational) * k * (m - 1); }
// Words SGM_BUILD_FORM102_FROM_POINTS may write: the larger of form 102 and
// form 116 with one span between each two distinct knots.
constexpr int GeomBsplineCurveBlobWords(int n, int k, int d, int rational) {
  const int a = GeomBsplineCurveWords(n, k, d, rational), b = GeomPowerCurveWords(n - k + 2, k, rational);
  return a > b ? a : b;
}

// Writes a B-spline curve of n control points (d reals each) and order k.
// knotCount 0: the knots are computed from chord lengths of the control
// points (tangentFlag: the parameter mode, 1 chord length, 2 weighted by
// turning angles, 3 uniform); otherwise knotCount must be n + k and the
// given knots are normalised in place so that t(k) = 0 and t(n+1) = 1
// (knots within 1e-6 of their predecessor made equal), start and end mapped
// alike. start and end are clamped into [0, 1] and stored in words 18 and
// 19. A non-zero conversion flag with k <= 15 (and d = 3) stores form 116
// instead. The blob needs GeomBsplineCurveBlobWords(n, k, d, r) words.
// status 0, or 1 (header only) for n < k, a
// knot count other than n + k or given knots with t(k) = t(n+1).
void SGM_BUILD_FORM102_FROM_POINTS(const int* n, const int* k, const int* rational, const int* tangentFlag,
                                   const int* knotCount, const int* d, const float* points, const float* weights,
                                   float* knots, const int* transformFlag, const float* matrix, float* start,
                                   float* end, const int* origin, const int* convert, int32_t* blob, int* status);
// Derivative coefficients D_p = C^(p)(b) (k-1-p)! / (k-1)!, p = 0..k-1, at
// the span start b of the B-spline of n points (three coordinates, weighted
// by their weights when rational) and, when rational, of its weight
// function; in double. coefficients: 3 blocks of k; weightCoefficients: k.
void SGM_BSPLINE_SPAN_POWER_COEFFS(const int* n, const int* k, const float* knots, const float* spanStart, const int* d,
                                   const float* points, const float* weights, const int* rational, double* coefficients,
                                   double* weightCoefficients);
// Writes form 116 from m break values and per span the derivative
// coefficients of SGM_BSPLINE_SPAN_POWER_COEFFS (3 blocks of k doubles, and
// k weight doubles a span when rational), scaled to the local parameter of
// each span (coefficients are changed in place).
void SGM_BUILD_FORM116_FROM_SPANS(const int* k, const int* m, const float* breaks, double* coefficients,
                                  const int* rational, double* weightCoefficients, const int* origin,
                                  const int* transformFlag, const float* matrix, int32_t* blob);
