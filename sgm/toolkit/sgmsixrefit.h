// Refit of a solid as a net of tricubic cells (form 2013) whose borders
// follow the break points of the solid's six bounding faces, with the
// largest deviation of the result's faces from the solid's. The result is
// kept in one process-wide buffer until the caller fetches or frees it.
#pragma once

#include <cstdint>

// 0 when every face of the result lies within the tolerance of the
// solid's; 1 when one deviates more, or when the result is too large (the
// size limit, when positive, is below its word count; or, with refine 0, a
// six-face solid of form 2006 would grow to more than ten times its own
// length: nothing is built then, and the count tells the size). refine
// non-zero repeats the refit with a working tolerance ten times smaller, at
// most 14 passes, until it is good. 38000003 when a face of the solid
// cannot be extracted, 1000025 without memory, or the status of the break
// search or of the tricubic build.
int SixFaceRefit(const int32_t* solid, float tolerance, float* deviation, int sizeLimit, int refine);
int SixFaceRefitShimA(const int32_t* solid, float tolerance, float* deviation, int sizeLimit);
int SixFaceRefitShimB(const int32_t* solid, float tolerance, float* deviation);
// Words of the result (also set when it was too large to be built).
int SixFaceRefitCount();
// Copies the result into buffer and frees it (count 0); 38000001 when the
// buffer is smaller than the count (the result stays).
int SixFaceRefitGetBlob(int size, int32_t* buffer);
// Frees the result without copying it; 0.
int SixFaceRefitFree();

// The refit as the six-face solid builder takes it: the refitted solid
// copied into buffer when it lies within the tolerance and fits capacity
// (0), else the refit's non-zero status, 1 when it does not fit; the
// buffer of the refit is freed either way.
int SgmSixFaceSolidRefitInto(const int32_t* solid, float tolerance, float* deviation, int32_t* buffer, int capacity);
