// Points where a curve crosses a plane. Every argument by reference.
#pragma once

#include <cstdint>

// plane: nx, ny, nz, d, the signed distance of x being n . x - d. The
// curve is sampled within the geometry tolerance (at most 1000 samples);
// each sign change of the signed distance between neighbouring samples
// gives the later sample when it lies within the tolerance, else a point
// refined by up to five Newton steps inside the interval. points: x, y, z
// and the curve parameter of each point, at most maximum of them. A failed
// scratch allocation or curve evaluation ends the search with the points
// found so far.
void INTERSECT_PLANE_CURVE(const float* plane, const int32_t* curve, const int* maximum, int* count, float* points);
