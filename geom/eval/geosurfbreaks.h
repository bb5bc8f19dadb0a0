// What sampling and integration need to know of a surface's parameter
// square: which of its edges collapse to a point, and the parameter values
// at which its definition breaks (patch edges, knots). Single precision,
// every argument by reference.
#pragma once

#include <cstdint>
#include <vector>

#include "utilities/memory/membase.h"

// The joints of a surface's own parameters, as its evaluator reads them
// before the blob's ranges map them (s of the first direction, t of the
// second), for the forms built of patches or spans: every knot of a
// B-spline (1001; values *gap = 1e-6 apart or less, the evaluator's empty
// span, are one), the breaks of a power spline (1022), the span bounds of a
// Bezier net (1007), the knots of a patch network (1003: kinds 1 to 3 as
// fractions of their knot range, which they stretch over the parameters,
// kinds 4 and 5 as they stand) and the cell borders of a power grid (1020);
// *gap 0 for all but B-splines. In the order stored, unmerged. False (lists
// empty) for other forms and data that do not fit the blob's length.
bool GeomSurfacePatchJoints(const int32_t* base, std::vector<double>* s, std::vector<double>* t, double* gap);

// Edges of the unit square whose end points and midpoint lie within the
// geometry tolerance (0.005 when it cannot be read), checked in the order
// u = 0, u = 1, v = 0, v = 1: kind 1 for an edge of constant u, 2 of
// constant v (a later edge overwrites it), flags[0] for an edge at 0 and
// flags[1] at 1. Status 1, ending the checks, when the second end of an
// edge does not evaluate.
void SURFACE_COLLAPSED_EDGES(const int32_t* blob, int* kind, int* flags, int* status);

// Break values of the surface in [0, 1]: nu u values then nv v values in
// list (room for capacity values), sorted, merged within 0.0001. Patch
// grids (forms 1020 and 1003 other than kind 5) give their patch edges,
// B-splines (1001) their knots within the ranges, power splines (1022)
// their stored breaks; trimmed surfaces (1002) list their parent and
// surfaces over a surface (1008) their base, whose copy in the memory pool
// is then kept and named by *kept for the caller to release (0 otherwise).
// Any other form, a copy that fails and a list that does not fit give
// 0, 1 | 0, 1.
void SURFACE_SAMPLE_ARRAYS(const int32_t* blob, const int* capacity, float* list, int* nu, int* nv, MemWordIndex* kept);

// The two entries of the modeller tools' break-value routine (surface,
// direction 1 u or 2 v, break tolerance, capacity, list, count, status),
// reached through SgmPsDerivHooks; without the entry status 1 and count 0.
void SRF_PARAM_BREAKS_A(const int32_t* surface, const int* direction, const float* tolerance, const int* capacity,
                        float* list, int* count, int* status);
void SRF_PARAM_BREAKS_B(const int32_t* surface, const int* direction, const float* tolerance, const int* capacity,
                        float* list, int* count, int* status);
// Break lists through the first entry: the u values (nu of them, at most
// capacity) then the v values in the room left (nv); status 0 or the first
// non-zero status of a direction.
void SURFACE_UV_BREAKS(const int32_t* blob, const float* tolerance, const int* capacity, int* nu, int* nv, float* list,
                       int* status);

// Break values of the surface for integration over its spans, at most max
// per direction: nu u values then nv v values in work (room for 2 max),
// each list from 0 to 1, sorted and merged within 0.0001. A direction takes
// the surface's definition breaks (SURFACE_SAMPLE_ARRAYS); one without
// interior breaks takes the chord breaks at the tolerance
// (SURFACE_UV_BREAKS) where they can be had. failed is non-zero (the lists
// 0, 1 | 0, 1) when max is below 2.
void SURFACE_BREAK_POINTS(const int32_t* blob, const float* tolerance, const int* max, int* nu, int* nv, float* work,
                          int* failed);
