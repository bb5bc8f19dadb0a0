// Surface forms built from stored control data and from nested curves:
// the tensor-product B-spline surface (1001), the bicubic patch network
// (1003, kinds 1 to 3), the surface of revolution (1004), the ruled surface
// (1005), the piecewise rational Bezier net (1007), the single bicubic
// Bezier patch (1009), the bilinearly blended Coons surface (1011) and the
// piecewise rational power-basis surface (1022).
//
// Every evaluator fills the 21-double work array of SrfevlDbl (point,
// normal dP/du x dP/dv not normalised, dP/du, dP/dv, d2P/du2, d2P/dv2,
// d2P/dudv) as far as the order n asks (0 point; 1 adds the normal and
// first derivatives; 2 the pure second derivatives; 3 or more the mixed
// one) and sets the status: 0, 1 failure (nothing written unless stated),
// 2 normal that could not be formed. Form data reals are single precision;
// arithmetic is double precision. The evaluators with cached basis tables
// are not re-entrant.
#pragma once

#include <cstdint>

#include "geom/eval/sgmbasis.h"

// Form 1001: control-point counts a, b, orders d, c, rational flag e, the
// a + d u knots, the b + c v knots, a b weights (e = 1), 3 a b control
// point coordinates, u index fastest. (u, v) are knot parameters. A
// vanishing normal is replaced by a substitute toward the collapsed edge,
// scaled to length 0.0001. Status 1 when the scratch cannot be allocated.
void BSPLINE_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, const float* tol,
                              double* out, int* status);
void SrfevlDblForm1001(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);

// Form 1022: u order ku, v order kv, breakpoint counts mu, mv, rational
// flag, the breakpoints, then per span rectangle (u fastest) (flag + 3) kv
// ku coefficients, coordinate-major, v power in rows; x, y, z homogeneous
// when rational. (u, v) are breakpoint parameters. Status 1 for a span of
// width at most 1e-20.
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

// One bicubic patch, 48 reals (x, y, z blocks of 16; c(m, k) at 4 (m - 1) +
// k - 1 multiplies V_m(v) U_k(u)), read in the Hermite basis (entry 1:
// values at 0 and 1, then slopes), the power basis (entry 2: t^3, t^2, t,
// 1) or the Bernstein basis (entry 4). The basis tables are shared by the
// entries and reused for the same entry within 1e-7 of the parameter.
void BICUBIC_HERMITE_PATCH_EVAL_DBL(const int32_t* patch, const double* u, const double* v, const int* n,
                                    const float* tol, double* out, int* status);
void BICUBIC_POWER_PATCH_EVAL_DBL(const int32_t* patch, const double* u, const double* v, const int* n,
                                  const float* tol, double* out, int* status);
void BICUBIC_BEZIER_PATCH_EVAL_DBL(const int32_t* patch, const double* u, const double* v, const int* n,
                                   const float* tol, double* out, int* status);
// Form 1009: one bicubic Bezier patch over the unit square.
void SrfevlDblForm1009(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
// Form 1003, kinds 1 to 4: kind, knot counts nu, nv, the knots, then for
// kinds 1 to 3 48 reals a knot rectangle (u fastest), the unit square
// spanning the knot range. Kind 1 reads power coefficients in the offsets
// from the knot (c(4 r + k + 1) multiplies s^k t^r), kind 2 a Hermite patch,
// kind 3 a power patch in the local parameters. Kind 4 holds a node per
// knot pair (u fastest; per coordinate value, d/du, d/dv, d2/dudv) and takes
// knot parameters. Any other kind, or a span of zero width: status 1.
void BICUBIC_GRID_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n,
                                   const float* tol, double* out, int* status);
// Kind 4 with the kind word stripped.
void BICUBIC_GRID_KIND4_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, const float* tol,
                                 double* out, int* status);
void SrfevlDblForm1003(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);

// Form 1004: axis point, unit axis direction, start and end angle, then the
// generatrix curve blob (parameter s); t sweeps the angle range. gen holds
// the generatrix point and its first three derivatives (12 doubles).
// Status 2 with a zero normal where no normal can be formed on the axis.
void REVOLVED_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, const double* gen,
                               const float* tol, double* out, int* status);
void SrfevlDblForm1004(const int32_t* data, double s, double t, int order, int extrapolate, float tol, double* work,
                       int* status);
// Form 1005: map flag; with it 0 two Hermite parameter maps (breakpoint
// count, breakpoints, four Hermite values a segment) before the two curve
// blobs. map1 and map2 get the curve parameters and their first three
// derivatives in u; pos1 and pos2 the 1-based word positions of the curves.
void RULED_UV_MAPS_EVAL_DBL(const int32_t* data, const double* u, const int* n, double* map1, double* map2, int* pos1,
                            int* pos2);
void SrfevlDblForm1005(const int32_t* data, double s, double t, int order, int extrapolate, float tol, double* work,
                       int* status);

// Form 1011: 1-based word indexes of the boundary curves u = 0, v = 1,
// u = 1, v = 0 and of the corners P00, P01, P11, P10. A failing boundary
// curve's status is returned with the work array untouched; the normal is
// never tested.
void COONS_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, double* out,
                            int* status);
void SrfevlDblForm1011(const int32_t* data, double s, double t, int order, double* work, int* status);
