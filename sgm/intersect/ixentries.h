// By-value entries of the intersection services: the tolerances and
// counts as values, everything else as the by-reference routines take it.
#pragma once

#include <cstdint>

// INTERSECT_CURVE_SURFACE with the tolerance and the maximum as values.
void IntersectCurveSurfaceShim(const int32_t* curve, const int32_t* surface, float tol, int maxHits, int* count,
                               float* hits, int* tangent);
// INTERSECT_SURFACES_BY_FIT with the tolerances and the capacity as values.
void IntersectSurfacesByFitShim(int32_t* a, int32_t* b, float traceTol, float fitTol, int capacity, int* curveCount,
                                int32_t* curves, int* offsets, int* status);
