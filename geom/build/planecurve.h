// Points where a curve crosses a plane. Every argument by reference.
#pragma once

#include <cstdint>

// plane: nx, ny, nz, d, the signed distance of x being n . x - d. The
// curve is sampled within the geometry tolerance (in room for 1000 samples,
// sampled again in four times the room while the samples fill it); each
// sign change of the signed distance between neighbouring samples gives the
// later sample when it lies within the tolerance, else the point nearest
// the plane that safeguarded Newton steps inside the interval reach (within
// the tolerance, or the interval closed on a single-precision step). points: x, y, z
// and the curve parameter of each point, at most maximum of them. A failed
// scratch allocation or curve evaluation ends the search with the points
// found so far.
void INTERSECT_PLANE_CURVE(const float* plane, const int32_t* curve, const int* maximum, int* count, float* points);
