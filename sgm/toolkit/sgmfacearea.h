// The area element of a surface for the area integration.
#pragma once

#include <cstdint>

// value = |S_u x S_v| of the order-1 evaluation record (point, normal,
// S_u, S_v: twelve reals). Every argument by reference.
void SURFACE_AREA_INTEGRAND(const float* record, float* value);
