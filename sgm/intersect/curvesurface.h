// Where a curve meets a surface: a march along the curve that watches the
// signed distance to the surface, a safeguarded Newton refinement of each
// crossing and the run of a curve that lies along the surface.
//
// Curves and surfaces are geometry blobs over the unit parameter interval
// and square. Every argument is by reference; reals cross the interface in
// single precision and are computed in double precision.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// Crossing of the curve with the surface inside [ta, tb], where the signed
// distance changed sign: start values from three samples of the interval
// (the nearest curve point to each sample's foot on the surface), then
// Newton steps on C(t) = S(u, v) with t clamped to the interval and (u, v)
// to the unit square, restarted from the midpoint, a third and a quarter of
// the interval. u, v and tOut are the start on entry (the caller passes tb
// as tOut) and the last iterate on return; status 1 converged within tol,
// else 0. sa and sb (the signed distances at the ends) are not read. The
// _P entry projects with the surface's property record `prepared`.
void REFINE_CURVE_SURFACE_CROSSING_P(const int32_t* curve, const int32_t* surface, const MemWordIndex* prepared,
                                     const float* ta, const float* tb, const float* sa, const float* sb,
                                     const float* tol, float* u, float* v, float* tOut, int* status);
void REFINE_CURVE_SURFACE_CROSSING(const int32_t* curve, const int32_t* surface, const float* ta, const float* tb,
                                   const float* sa, const float* sb, const float* tol, float* u, float* v, float* tOut,
                                   int* status);

// The curve lies on the surface at (t, u, v) and runs along it: records
// that point as a crossing, then (unless count has reached room) finds
// where the curve leaves the surface by four samples up to t = 1 and a
// bisection, recording the exit (or t = 1 when the curve stays on the
// surface to its end). hits holds triples (t, u, v), tangent the flags
// (1 when |C' . N| / (|C'| |N|) <= 0.02); t returns the last crossing's t.
void CURVE_SURFACE_TANGENT_RUN(const int32_t* curve, const int32_t* surface, const int* room, float* t, const float* u,
                               const float* v, const float* tol, float* hits, int* count, int* tangent);

// Crossings of the curve with the surface, in the order of the curve
// parameter: up to maxHits triples (t, u, v) in hits with their tangent
// flags, count the number found. tol is the shortest first derivative that
// lets the march go on, the threshold of the near-miss test, the margin
// before the curve's end of a run along the surface and the squared
// (t, u, v) distance of a repeated end point.
void INTERSECT_CURVE_SURFACE(const int32_t* curve, const int32_t* surface, const float* tol, const int* maxHits,
                             int* count, float* hits, int* tangent);

// The crossings of INTERSECT_CURVE_SURFACE without their tangent flags: at
// most maxCount triples (t, u, v) in results (the curve parameter first), n
// the number found (0 when none). status 0; 1 for a second blob that is not
// a surface (n = 0); 2 when the search of pairs of curve and surface
// pieces stopped at its budget of pairs (the crossings found are given).
void INTERSECT_CURVE_CURVE_L1(const int32_t* curve, const int32_t* surface, const float* paramTol, const int* maxCount,
                              int* n, float* results, int* status);
