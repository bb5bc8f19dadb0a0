// Curve blobs of form 110 (a curve lying on a surface) given by segments in
// the surface's parameter plane; the surface's blob is carried inside.
// Every argument by reference.
#pragma once

#include <cstdint>

// Words the type-2 blob of n segments on the surface takes.
int CurveFitSegmentsWords(int n, const int32_t* surface);
// Type-2 blob from n segments of 4 dim reals each (dim 2 or 3; the u and v
// blocks are used): header (word 2 the caller's value, the placement copied
// when the matrix flag is set), break values by the segments' tangent
// lengths, the segments' u and v blocks, then the surface from the next even
// word. blob needs CurveFitSegmentsWords(n, surface) words; status 0, or 1
// for n < 1 or a dim other than 2 or 3 (nothing written).
void CURVE_FIT_SEGMENTS_A(const int* n, const int* dim, const float* segments, const int32_t* surface, const int* word2,
                          const int* matrixFlag, const float* matrix, int32_t* blob, int* status);
