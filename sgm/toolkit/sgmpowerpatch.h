// Bicubic surfaces stored as Hermite patches (form 1003, data kind 5): the
// control net of their Bezier form, and the B-spline surface of order 4 in
// both directions over that net.
#pragma once

#include <cstdint>

// The (3p - 2) x (3q - 2) Bezier control points (three reals each, a row
// running along the first direction) of the p x q grid of the blob; patch
// (i, j) owns columns 3(i - 1) .. 3i and rows 3(j - 1) .. 3j. The two
// integers are not read. 0; 1 when the blob is not form 1003 with data kind
// 5; 2 when a patch cannot be read (the net is then partly written).
int BICUBIC_PATCH_POINTS(const int32_t* blob, int unused1, int unused2, float* net);

// Capacity in words of the result of BICUBIC_SURFACE_TO_BSPLINE for a blob
// of p x q grid values.
int BicubicBsplineCapacity(int p, int q);
// The B-spline surface (form 1001) of the blob's Bezier net, each
// parameter value a knot of multiplicity 3 (4 at the ends), the blob's
// placement kept; option becomes the new blob's word 2. The result holds
// BicubicBsplineCapacity words. status 0; 1 when work memory cannot be had;
// 2 when the net cannot be read or the builder fails. Every argument by
// reference.
void BICUBIC_SURFACE_TO_BSPLINE(const int32_t* blob, const int* option, int32_t* result, int* status);
