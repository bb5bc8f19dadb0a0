// Surface forms built from nested curves: the surface of revolution (1004),
// the ruled surface (1005) and the bilinearly blended Coons surface (1011);
// the forms built from stored control data are in geom/eval/geosurfspline.h
// and geom/eval/geosurfpatch.h.
//
// Every evaluator fills the 21-double work array of SrfevlDbl as far as the
// order n asks (0 point; 1 adds the normal and first derivatives; 2 the pure
// second derivatives; 3 or more the mixed one) and sets the status: 0, 1
// failure (nothing written unless stated), 2 normal that could not be
// formed. Form data reals are single precision; arithmetic is double
// precision.
#pragma once

#include <cstdint>

#include "geom/eval/geobasis.h"
#include "geom/eval/geosurfpatch.h"
#include "geom/eval/geosurfspline.h"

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
