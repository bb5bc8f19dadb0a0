// Spline surface forms: the tensor-product B-spline surface (1001), the
// piecewise rational power-basis surface (1022) and the piecewise rational
// Bezier net (1007).
//
// Every evaluator fills the 21-double work array of SrfevlDbl (see
// geom/eval/geosurfutil.h) as far as the order n asks and sets the status:
// 0, 1 failure (nothing written unless stated), 2 normal that could not be
// formed. Form data reals are single precision; arithmetic is double
// precision. The evaluators with cached basis tables are not re-entrant.
#pragma once

#include <cstdint>

// Form 1001: control-point counts a, b, orders d, c, rational flag e, the
// a + d u knots, the b + c v knots, a b weights (e = 1), 3 a b control
// point coordinates, u index fastest. (u, v) are knot parameters, searched
// for their spans in double precision; knot differences of magnitude up to
// 1e-8 count as empty, and basis values are kept however small. A
// vanishing normal is replaced by a substitute toward the collapsed edge,
// scaled to length 0.0001. Status 1 when the scratch cannot be allocated.
void BSPLINE_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, const float* tol,
                              double* out, int* status);
// The evaluation itself, from the counts a, b, orders d, c, the knots, (u,
// v), the u and v basis tables (d d and c c doubles), the coordinate count
// (3), the control points and weights, two product blocks of d^2 c^2
// doubles (the second for rational surfaces), the rational flag, 3, two
// 3 x 3 blocks, the order n, the tolerance and the record. No status.
void BSPLINE_SURFACE_EVAL_CORE_DBL(const int* a, const int* b, const int* d, const int* c, const int32_t* uKnots,
                                   const int32_t* vKnots, const double* u, const double* v, double* uBasis,
                                   double* vBasis, const int* coords, const int32_t* points, const int32_t* weights,
                                   double* products, double* rationalProducts, const int* rational, const int* three,
                                   double* block1, double* block2, const int* n, const float* tol, double* out);
// The core of form 1001 under its evaluator's name: the same arguments.
void SrfevlDblForm1001Core(const int* a, const int* b, const int* d, const int* c, const int32_t* uKnots,
                           const int32_t* vKnots, const double* u, const double* v, double* uBasis, double* vBasis,
                           const int* coords, const int32_t* points, const int32_t* weights, double* products,
                           double* rationalProducts, const int* rational, const int* three, double* block1,
                           double* block2, const int* n, const float* tol, double* out);
void SrfevlDblForm1001(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);

// Form 1022: u order ku, v order kv, breakpoint counts mu, mv, rational
// flag, the breakpoints, then per span rectangle (u fastest) (flag + 3) kv
// ku coefficients, coordinate-major, v power in rows; x, y, z homogeneous
// when rational. (u, v) are breakpoint parameters. Status 1 for a span of
// width at most 1e-20, or a rational patch whose weight sum is within 1e-20
// of zero (the record untouched).
void POWER_SPLINE_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n,
                                   const float* tol, double* out, int* status);
void RATIONAL_POWER_PATCH_EVAL_DBL(const int* ku, const int* kv, const int* rational, const int32_t* coeffs, double* s,
                                   double* t, const int* n, const float* tol, double* out, int* status);
void SrfevlDblForm1022(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);

// Form 1007: orders f, h, span counts g, l, rational flag, the g + 1 u and
// l + 1 v breakpoints, f u and h v Bernstein scale factors, the shared
// control net ((g (f - 1) + 1) points a row, (l (h - 1) + 1) rows; x, y, z
// and w when rational, Cartesian). Status 1 for an order too large for the
// basis tables (f (n + 1) or h (n + 1) above 100) or a vanishing weight.
void BEZIER_NET_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, const float* tol,
                                 double* out, int* status);
void SrfevlDblForm1007(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
