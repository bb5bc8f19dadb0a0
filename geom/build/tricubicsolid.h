// A solid rebuilt as a grid of tricubic cells (form 2013) over three knot
// vectors: each cell interpolates the point and the first, mixed second and
// mixed third derivatives of the given solid at its eight corners.
#pragma once

#include <cstdint>

// Words the blob of SGM_BUILD_TRICUBIC_SOLID needs: 31 + nu + nv + nw +
// 192 (nu - 1)(nv - 1)(nw - 1); 0 when a count is below 2.
int SgmTricubicSolidSize(int nu, int nv, int nw);

// Header (form 2013, the source's company of origin, identity placement),
// the counts nu, nv, nw in words 28-30, the knots from word 31, then the
// cells of 192 reals (the x, y and z Bezier nets of 64 values, u fastest),
// u index fastest, then v, then w. Word 1 takes the length once the last
// cell is written. status 0; 1 for a count below 2 or two equal
// neighbouring knots (word 1 left 0); the status of a failed evaluation of
// the source (forms 2001-2020) at a cell corner. Every argument by
// reference.
void SGM_BUILD_TRICUBIC_SOLID(const int* nu, const int* nv, const int* nw, const float* uKnots, const float* vKnots,
                              const float* wKnots, const int32_t* source, int32_t* blob, int* status);
