// The trimming loops of a trimmed surface sampled within a tolerance, as
// surface parameter pairs (u, v) or as points on the surface. Segments
// along an iso-parametric line are sampled by the iso-line sampler (split at
// the seam of a closed surface), others by the parameter-plane span
// sampler. Every argument by reference; the output never exceeds room rows;
// each segment after a loop's first starts at the previous one's end, which
// is delivered once. windowFlag 1: pairs as fractions of the trimming
// window. work: scratch of 2 room rows of the kind delivered. A surface
// with the parameters exchanged (orientation code 1) gives (v, u).
#pragma once

#include <cstdint>

void SPAN_GRID_BUILD_E1(int32_t* surface, const float* tol, const int* windowFlag, const int* room, float* work,
                        float* uv, int* count, int* loops, int* loopStarts);
void SPAN_GRID_BUILD_E2(int32_t* surface, const float* tol, const int* windowFlag, const int* room, float* work,
                        float* points, int* count, int* loops, int* loopStarts);
// One loop, by its number (from 1); count 0 for a number outside the loops.
void SPAN_GRID_BUILD_E3(int32_t* surface, const float* tol, const int* windowFlag, const int* loop, const int* room,
                        float* work, float* uv, int* count);
void SPAN_GRID_BUILD_E4(int32_t* surface, const float* tol, const int* windowFlag, const int* loop, const int* room,
                        float* work, float* points, int* count);
