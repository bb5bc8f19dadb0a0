// Bicubic patch surfaces: one patch in the Hermite, power or Bezier basis,
// the single bicubic Bezier patch (1009) and the bicubic patch network
// (1003).
//
// Every evaluator fills the 21-double work array of SrfevlDbl (see
// geom/eval/geosurfutil.h) as far as the order n asks and sets the status:
// 0, 1 failure (nothing written unless stated), 2 normal that could not be
// formed. Form data reals are single precision; arithmetic is double
// precision. The basis tables are cached: the evaluators are not
// re-entrant.
#pragma once

#include <cstdint>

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
