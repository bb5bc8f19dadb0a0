// Loops of the pieces of a surface split, in the surface's parameter
// square: straight UvSegment records (12 reals: u start, end, start and end
// tangents; v the same; the segment's box u min, u max, v min, v max), runs
// along the sides of the square, and the stored surface of one region.
// Sides: 1 u = 0, 2 v = 1, 3 u = 1, 4 v = 0; clockwise order 1, 2, 3, 4.
// Every argument by reference.
#pragma once

#include <cstdint>

constexpr int UV_SEGMENT_REALS = 12;

// The straight segment from (ua, va) to (ub, vb), tangents the chord; box
// (u min, u max, v min, v max) widened by it.
void UV_LINE_SEGMENT(const float* ua, const float* va, const float* ub, const float* vb, float* box, float* seg);

// The run along the sides of the square from (ua, va) on fromSide to
// (ub, vb) on toSide, clockwise or counter-clockwise: count segments (at
// most four) written to segs, each widening box. Runs shorter than 0.0001
// add nothing; an end behind the start on its own side, or within 0.0001
// of it, gives no segment; a side outside 1 .. 4 gives none.
void UV_BOUNDARY_WALK_CW(const int* fromSide, const float* ua, const float* va, const int* toSide, const float* ub,
                         const float* vb, float* box, int* count, float* segs);
void UV_BOUNDARY_WALK_CCW(const int* fromSide, const float* ua, const float* va, const int* toSide, const float* ub,
                          const float* vb, float* box, int* count, float* segs);

// The surface of one region of `surface` bounded by loopCount loops
// (per loop its number of pieces in groupCount and of segments in segCount;
// per piece its segment count in groupCounts; segs in order): one loop of
// four pieces becomes an untrimmed four-sided surface when the builder
// accepts it, any other region a trimmed surface over the region box, built
// into result. With storeFlag 1 it is stored as a surface with label id
// (in: wanted, out: stored) and the four answers of writeArgs; status: the
// store's, 0 without storing, 1 when the trimmed surface has no size.
void SPLIT_REGION_STORE(int* id, int* writeArgs, const int* loopCount, const int* groupCount, const int* segCount,
                        const int* groupCounts, float* segs, const int32_t* surface, const float* box,
                        const int* storeFlag, int32_t* result, int* status);
