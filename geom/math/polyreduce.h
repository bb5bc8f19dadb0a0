// Thinning of ordered 3-D point lists within a tolerance. Every argument by
// reference.
#pragma once

// Distance from P to the infinite line through A and B; 0 when |B - A|^2
// is at most 1e-20.
float POINT_LINE_DISTANCE_3D(const float* a, const float* b, const float* p);

// Keeps the first and last of n >= 3 points and, walking forward, only the
// points without which a skipped point would lie farther than the
// tolerance from the line between the last kept point and the current end.
// The kept points are written over the front of the array and n is
// lowered; the copy area (3n reals) holds the input while it is read.
// Fewer than 3 points are left as they are.
void POLYLINE_REDUCE(int* n, float* points, float* copy, const float* tolerance);
