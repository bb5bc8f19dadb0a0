// The curves where two surfaces meet: branches traced, cut to trimmed faces
// and fitted as piecewise-cubic curve blobs (form 101).
#pragma once

#include <cstdint>

// Intersects surfaces a and b: the branches of the tracer (at most 400
// points, 50 branches, traced at traceTol with the trimmed surface second
// when only one is trimmed) cut to the trimmed faces (form 1002), each
// piece fitted within fitTol through its points and traced tangents. The
// curves are copied one after the other into curves (capacity words),
// offsets(k) the 1-based word at which curve k starts. Word 24 of both
// blobs is cleared while the routine runs and restored on every path.
// status 0 (also with no intersection), 1 no work memory, 2 the tracer
// failed, 3 a fit failed, 6 the next curve does not fit the capacity (the
// curves before it stay). Every argument by reference.
void INTERSECT_SURFACES_BY_FIT(int32_t* a, int32_t* b, const float* traceTol, const float* fitTol, const int* capacity,
                               int* curveCount, int32_t* curves, int* offsets, int* status);
// The same with both surfaces taken as untrimmed: every branch one curve.
void INTERSECT_SURFACES_BY_FIT_UNTRIMMED(int32_t* a, int32_t* b, const float* traceTol, const float* fitTol,
                                         const int* capacity, int* curveCount, int32_t* curves, int* offsets,
                                         int* status);
