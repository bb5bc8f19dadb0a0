// Whether a finished surface blob closes on itself in u and in v.
#pragma once

#include <cstdint>

// closedU = 1 when the mid-edge points S(0, 0.5) and S(1, 0.5) lie within
// the geometry tolerance (scaled by the area when that is below 1) or when
// either cannot be evaluated; closedV likewise from S(0.5, 0) and
// S(0.5, 1). Every argument by reference.
void SGM_SURFACE_IS_CLOSED_UV(const int32_t* blob, int* closedU, int* closedV);
