// Chains of piecewise-cubic segments (12 reals each: x, y, z blocks of
// value at 0, value at 1, derivative at 0, derivative at 1) cut into pieces
// at their corners in the x-y plane, and the piecewise-cubic fit through
// points with its scratch from the memory pool. Every argument by
// reference.
#pragma once

#include <cstdint>

// n chains of counts[c] segments one after another. A join is a corner when
// both tangents there (end of one segment, start of the next, x and y only)
// are at least 1e-6 long and the angle between them, taken by the absolute
// sine, exceeds one degree. pieces[c]: the pieces of chain c; table (n rows,
// by columns): the segment count of piece p of chain c at (p - 1) n + c.
void SGM_PWC_SPLIT_AT_CORNERS(const int* n, const int* counts, const float* segments, int* pieces, int* table);

// Form-101 curve through n points, every point a break point and the
// tangents from the spline through them. status 0; 1 when capacity is below
// 13 n + 10 words; 2 when the pool has no room; else the fit's status.
void PWC_FIT_POINTS_POOLED(const int* n, const float* points, const int* capacity, int32_t* blob, int* status);
