// Surfaces on a surface (forms 1008 and 1037): the unit square is carried
// into the base surface's parameter square by a Coons patch of four
// parameter-space boundary curves, and the base is evaluated there.
//
// The Coons record, words from 0: the length word (in a form body: the
// word at which the base surface's blob begins), then the sides A (u = 0,
// running with v), B (v = 1, running with u), C (u = 1, running with v) and
// D (v = 0, running with u), each m, its m + 1 breakpoints and 8 reals per
// segment (u as value at 0, value at 1, slope at 0, slope at 1, then v),
// then the corners M(0, 0), M(0, 1), M(1, 1), M(1, 0) as (u, v).
#pragma once

#include <cstdint>

constexpr int32_t SGM_SURFACE_FORM_MAPPED = 1008;
constexpr int32_t SGM_SURFACE_FORM_OVER_PARAMETRISED = 1037;

// The map at (u, v) and its derivatives up to order n (0 to 2): out[0..1]
// M, out[2..3] M_uv, out[4..5] M_u, out[6..7] M_v (n >= 1), out[8..9]
// M_uu, out[10..11] M_vv (n >= 2). u and v are used as given. Status 0.
void COONS_UV_MAP_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, double* out,
                           int* status);
// The parameter map of forms 1008 and 1037 (the same layout as above).
void SURFACE_PARAM_MAP_EVAL(const int32_t* data, const double* s, const double* t, const int* order, double* out,
                            int* status);
// The same by value; answers 0.
int SURFACE_PARAM_MAP_EVAL_SHIM(const int32_t* data, double s, double t, int order, double* out, int* status);
// A Coons record evaluated at (s, t), every argument by reference: the
// point (u, v) for order 0, followed by (u, v)_s and (u, v)_t for order 1
// or more. Status 0.
void HERMITE_SPLINE_SURFACE_EVAL(const int32_t* record, const float* s, const float* t, const int* order, float* values,
                                 int* status);

// Form data of a surface on a surface at (S, T) into the 21-double work
// array (point, normal, P_S, P_T, P_SS, P_TT, P_ST): S and T are clamped to
// [0, 1] unless their no-clamp flag is set; the mapped parameters wrap
// across a closed base's seam beyond 0.00005 and are clamped to the base's
// square unless the base extrapolates; the chain rule composes the base's
// derivatives with the map's. A normal shorter than tau is replaced at a
// collapsed side (length 0.0001), else zero with status 2. Status 1 when
// the base cannot be evaluated.
void SrfevlDblForm1008(const int32_t* data, double s, double t, int order, int flag1, int flag2, float tau,
                       double* work, int* status);
