// Cubic segments of a curve on a surface, in the surface's own parameter
// units, as segments of its unit parameter square. Every argument by
// reference.
#pragma once

#include <cstdint>

// n input segments of 8 reals (Hermite cubics of u and v per unit of the
// curve parameter) spanning the break values b(k) .. b(k+1) become UvSegment
// records (12 reals, boxes filled) of the square of the surface's ranges
// (words 18-21); box receives their union. A break value above its
// successor (a list wrapping round a closed curve) is lowered by 1 in
// place. status 0, or 1 (nothing written) for n < 1 or an empty range.
void UV_SEGMENTS_FROM_PARAM_CUBICS(const int* n, float* breaks, const float* segments, const int32_t* surface,
                                   float* records, float* box, int* status);
