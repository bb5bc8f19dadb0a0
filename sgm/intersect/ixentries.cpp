/*
 * Passes the addresses of its own copies of the by-value tolerances and counts to the by-reference
 * intersection routines, so the caller needs no variables for them; results come back through the
 * caller's pointers.
 */
#include "sgm/intersect/ixentries.h"

#include "sgm/intersect/curvesurface.h"
#include "sgm/intersect/surfacefit.h"

void IntersectCurveSurfaceShim(const int32_t* curve, const int32_t* surface, float tol, int maxHits, int* count,
                               float* hits, int* tangent) {
  INTERSECT_CURVE_SURFACE(curve, surface, &tol, &maxHits, count, hits, tangent);
}

void IntersectSurfacesByFitShim(int32_t* a, int32_t* b, float traceTol, float fitTol, int capacity, int* curveCount,
                                int32_t* curves, int* offsets, int* status) {
  INTERSECT_SURFACES_BY_FIT(a, b, &traceTol, &fitTol, &capacity, curveCount, curves, offsets, status);
}
