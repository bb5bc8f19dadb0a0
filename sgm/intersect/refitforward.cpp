/*
 * Lets callers that pass every argument by address reach two entries that take some by value: each
 * call reads those few pointers once and hands the arrays, work memory and status pointer straight
 * through, so the callee fills them directly.
 */
#include "sgm/intersect/refitforward.h"

#include "sgm/toolkit/sgmbuildshims.h"

void PWC_FIT_POINTS_FORWARD(const float* points, const int* n, const int* mode, int32_t* blob, float* realScratch,
                            int* intScratch, int* status, const float* tolerance, int* tangentFlags,
                            float* givenTangents, const int* origin) {
  // n, mode, tolerance and origin are read unconditionally, so none may be null.
  PWC_FIT_POINTS_SHIM(points, *n, *mode, blob, realScratch, intScratch, status, *tolerance, tangentFlags, givenTangents,
                      *origin);
}

void SURFACE_BUILD_FORWARD(const int* nSides, const int32_t* base, const int* sideCounts, const float* segments,
                           const int* origin, const int* transformFlag, const float* matrix, const float* area,
                           int32_t* blob, int* status) {
  SGM_BUILD_SURFACE_BLOB_E2_SHIM(*nSides, base, sideCounts, segments, *origin, *transformFlag, matrix, *area, blob,
                                 status);
}
