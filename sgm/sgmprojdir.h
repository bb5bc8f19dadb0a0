// Projection of a point onto a surface along a direction.
#pragma once

#include <cstdint>

// Point where the ray from point (3 floats) along direction (t >= 0) meets
// the surface blob, by Newton steps on S(u, v) - point - t direction. u and
// v are the start on entry (either -1: the nearest point of the surface) and
// the parameters found on return; result receives the point (3 floats).
// 0 on success; 1 when the direction is null, the ray misses the parameter
// square or runs backwards, the system is singular or the steps do not
// converge (u, v and result then unchanged).
int SgmProjectPointOnSurface(const float* point, const float* direction, const int32_t* blob, float* u, float* v,
                             float* result);
