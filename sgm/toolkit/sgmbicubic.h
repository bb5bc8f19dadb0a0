// A surface replaced by one bicubic patch in Bezier form (form 1009) and a
// solid by one tricubic cell in Bezier form (form 2001), each with the
// deviation of the replacement from the given geometry.
#pragma once

#include <cstdint>

// patch: 48 reals, the x, y and z Bezier nets of 16 (u fastest). Bezier
// patches (1009) and bicubic networks of one patch (1003) take their corner
// points and first and mixed derivatives; any other surface takes its four
// boundary curves, each fitted by one cubic within the geometry tolerance t.
// The patch's u and v are exchanged when its normal at the middle opposes
// the surface's. deviation: the largest distance of the surface from the
// patch within 5 t (-1 when nothing was measured). status 0; 1 when the
// tolerance cannot be read, memory is refused, a boundary curve cannot be
// fitted or its four cubics do not close within 5 t. Every argument by
// reference.
void SURFACE_TO_BICUBIC_FORM(const int32_t* surface, float* patch, float* deviation, int* status);
// cell: 192 reals, the x, y and z Bezier nets of 64 (index i + 4 j + 16 k)
// that interpolate the solid at (i/3, j/3, k/3). A Bezier cell (2001) is
// its own with deviation 0; otherwise deviation is the largest of the six
// face deviations within 5 t, raised to 0.005 V^(1/3) for a solid of volume
// V. status 0; 1 when the tolerance cannot be read, memory is refused, the
// solid's form carries no definition, an evaluation or a face build fails.
void SOLID_TO_TRICUBIC_FORM(const int32_t* solid, float* cell, float* deviation, int* status);
