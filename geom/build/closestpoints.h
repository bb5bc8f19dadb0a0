// The nearest of a table of candidate points, and the refinement of a pair
// of curve parameters towards the closest points of two curves. Every
// argument by reference.
#pragma once

#include <cstdint>

// Candidate record: x, y, z (single-precision reals) and two 32-bit
// identifiers, five words. The nearest candidate's identifiers and
// distance (the first of equals wins; 1e10 and identifiers untouched for no
// candidates); far 1 when the tolerance is below the distance.
void FIND_CLOSEST_CANDIDATE_POINT(const int* n, const float* point, const int32_t* candidates, const float* tolerance,
                                  int32_t* id1, int32_t* id2, float* distance, int* far);

// Newton steps on half the squared distance between A(tA) and B(tB), kept
// inside [0, 1]. Whenever a pair beats *best (squared distance) it becomes
// the best, and tA, tB and the two points are its own; the outputs are
// those of the best pair met. At most *limit iterations.
void CURVE_CURVE_CLOSEST_NEWTON(const int32_t* a, const int32_t* b, float* best, float* tA, float* tB, float* pointA,
                                float* pointB, const int* limit);
