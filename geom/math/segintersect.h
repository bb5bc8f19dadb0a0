// Crossing of two segments in the plane and distances between points.
// Every argument by reference.
#pragma once

// Crossing of segment AB (A + s (B - A)) with segment CD (C + t (D - C)),
// 2 reals per point. 0 for parallel segments, with s and t left as they
// were; otherwise s and t are written, and the result is 1 when both lie
// in [-FLT_MIN, 1] and 0 when the lines cross outside a segment.
int LINE_INTERSECT_2D(const float* a, const float* b, const float* c, const float* d, float* s, float* t);
// |Q - P| of two 3-D points.
float POINT_DISTANCE_3D(const float* p, const float* q);
double POINT_DISTANCE_3D_DBL(const double* p, const double* q);
