// The stretch of a trimming loop of a trimmed surface (form 1002) between
// two of its points, as edge segments (12 reals: u cubic, v cubic in
// Hermite form, box) in the parent surface's parameters, one piece per loop
// edge (member curve) passed. A point on a loop is its edge, its loop-wide
// segment number and its parameter in that segment. Every argument by
// reference; numbers count from 1.
#pragma once

#include <cstdint>

// The largest edge count of any loop; 0 for a surface that is not trimmed.
int TRIM_LOOP_MAX_EDGES(const int32_t* surface);

// The path from the start point to the end point, forward along the loop
// (forward non-zero) or backward with every segment reversed. Parameters
// below 0.001 become 0 and above 0.999 become 1 in place. A piece of one
// segment whose ends meet in space within the geometry tolerance is
// dropped, unless it runs along the seam of a closed surface. pieceSizes
// and segments need room for the loop's edge count + 1 pieces and its
// segment count + 2 segments. status 0, or the failing loop query's.
void TRIM_LOOP_PATH(const int32_t* surface, const int* loop, const int* endEdge, const int* endSegment, float* endParam,
                    const int* startEdge, const int* startSegment, float* startParam, const int* forward,
                    int* pieceCount, int* segmentCount, int* pieceSizes, float* segments, int* status);
