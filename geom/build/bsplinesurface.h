// Tensor-product B-spline surfaces stored as form 1001, or converted into
// power-basis patches of form 1022. Every argument by reference.
#pragma once

#include <cstdint>

// Message posted when a requested parameter rectangle exceeds the knots.
constexpr int GEOM_MSG_RANGE_CLAMPED = 38000632;
// Highest order in each direction converted to power-basis patches.
constexpr int GEOM_POWER_PATCH_MAX_ORDER = 10;

// Mixed derivative coefficients at the lower corner (uc, vc) of one span:
// for coordinate c, entry b ku + a of table c is the (a, b) derivative of
// the (homogeneous, when rational) surface times (ku-1-a)!/(ku-1)! and
// (kv-1-b)!/(kv-1)!; weightCoefficients the same for the weight function
// (rational only). knots are the normalised ones; points u index fastest.
void BSPLINE_SPAN_TO_POWER_PATCH(const int* nu, const int* nv, const int* ku, const int* kv, const float* uKnots,
                                 const float* vKnots, const float* uc, const float* vc, const int* coordinates,
                                 const float* points, const float* weights, const int* rational, double* coefficients,
                                 double* weightCoefficients);
// Scales the coefficient tables of (uSpans x vSpans) patches (u span
// fastest; 3 tables each, plus one weight table a patch when rational) into
// local power-basis coefficients in place and writes the form-1022 blob.
void SGM_BUILD_POWER_PATCH_SURFACE(const int* ku, const int* kv, const int* uSpans, const int* vSpans,
                                   const float* uBreaks, const float* vBreaks, double* coefficients,
                                   const int* rational, double* weightCoefficients, const int* origin,
                                   const int* transformFlag, const float* matrix, int32_t* blob);

// Writes a B-spline surface of nu x nv control points and orders ku, kv:
// knots normalised to the valid interval (knots within 1e-6 of their
// predecessor made equal), the requested rectangle clamped to the knots
// (message 38000632 when it exceeds them by more than 0.01) and stored in
// normalised parameters in words 18-21, closure flags in words 22-23. With
// the convert flag and orders up to 10 it stores form 1022 when that fits
// the capacity, else the B-spline is refitted through the refit entry of
// geom/build/buildhooks.h (and kept when that fails or does not fit).
// status 0; 1 when the B-spline does not fit the capacity (in words); 2 for
// a knot vector with an empty valid interval, or knots, control points,
// weights or a rectangle value that are not finite.
void SGM_BUILD_BSPLINE_SURFACE(const int* nu, const int* nv, const int* ku, const int* kv, const float* points,
                               const int* rational, const float* weights, const int* nuk, const float* uKnots,
                               const int* nvk, const float* vKnots, const float* umin, const float* umax,
                               const float* vmin, const float* vmax, const int* transformFlag, const float* matrix,
                               const int* origin, const int* convert, const int* capacity, int32_t* blob, int* status);
// As SGM_BUILD_BSPLINE_SURFACE, a requested range before or beyond the
// valid interval shifted by one period of it.
void SGM_BUILD_BSPLINE_SURFACE_PERIODIC(const int* nu, const int* nv, const int* ku, const int* kv, const float* points,
                                        const int* rational, const float* weights, const int* nuk, const float* uKnots,
                                        const int* nvk, const float* vKnots, const float* umin, const float* umax,
                                        const float* vmin, const float* vmax, const int* transformFlag,
                                        const float* matrix, const int* origin, const int* convert, const int* capacity,
                                        int32_t* blob, int* status);
// As SGM_BUILD_BSPLINE_SURFACE with a double-precision rectangle and the
// caller's area stored as the cached area.
void SGM_BUILD_BSPLINE_SURFACE_DBL(const int* nu, const int* nv, const int* ku, const int* kv, const float* points,
                                   const int* rational, const float* weights, const int* nuk, const float* uKnots,
                                   const int* nvk, const float* vKnots, const double* umin, const double* umax,
                                   const double* vmin, const double* vmax, const int* transformFlag,
                                   const float* matrix, const int* origin, const int* convert, const int* capacity,
                                   const double* area, int32_t* blob, int* status);
