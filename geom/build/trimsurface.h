// Trimmed surfaces (form 1002): a base surface and closed trimming loops in
// its parameter square, the first bounding the kept part and each further
// one a hole. Body: loop count n, the 1-based body position D of the base
// copy, the parameter box, then per loop its segment count and UvSegment
// records, an alignment word when the base needs one, the base copy, and
// per loop its edge count and the segment count of each edge. Every
// argument by reference.
#pragma once

#include <cstdint>

// Builds the blob: segment boxes widened to hold their end points (in the
// caller's array too), closure flags set, loops oriented (the outer one
// counter-clockwise, holes clockwise; reversed loops flagged 1 in flags).
// edgeCounts: n rows stored by columns (edge j of loop k at k + (j-1) n).
void SGM_BUILD_TRIMMED_SURFACE(const int32_t* base, const int* n, const int* segmentCounts, const int* edgeCounts,
                               const int* edgeSegments, float* segments, const float* umin, const float* umax,
                               const float* vmin, const float* vmax, const int* origin, const int* transformFlag,
                               const float* matrix, int* flags, int32_t* blob);
// The same with a double-precision box and the area stored as the cached
// area.
void SGM_BUILD_TRIMMED_SURFACE_DBL(const int32_t* base, const int* n, const int* segmentCounts, const int* edgeCounts,
                                   const int* edgeSegments, float* segments, const double* umin, const double* umax,
                                   const double* vmin, const double* vmax, const int* origin, const int* transformFlag,
                                   const float* matrix, const double* area, int* flags, int32_t* blob);
// Words the blob needs (the alignment word always counted).
void SGM_TRIMMED_SURFACE_SIZE(const int32_t* base, const int* n, const int* segmentCounts, const int* edgeCounts,
                              const int* edgeSegments, int* size);
// Orients the loops of a form-1002 blob in place (flags: 1 for a reversed
// loop, whose edge list is reversed too); status 1 when the blob is no
// trimmed surface, else left as it was.
void SGM_TRIM_LOOPS_ORIENT(int32_t* blob, int* flags, int* status);
