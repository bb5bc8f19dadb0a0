// Surfaces turned into lists of points: grids of evaluations, and the start
// points of the edges of a trimmed surface's loops. Every argument by
// reference.
#pragma once

#include <cstdint>

// Grid records, u fastest (record (j - 1) nu + i for u_i, v_j), ncomp reals
// each: mode 0 the point (ncomp 3); mode 1 the point and the unit normal
// (6); mode 2 also u and v (8). Another mode is taken like mode 1 (a
// negative one leaves the normals as evaluated) and needs ncomp >= 6. A
// normal that cannot be had is taken from the previous record of the row,
// for a row's first record from the first of the previous row, for the very
// first from (1, 0, 0). status 0; 1 (nothing written) for a mode and ncomp
// that do not agree.
// Uniform: u = (i - 1) / (nu - 1), v = (j - 1) / (nv - 1); status 1 also
// for nu or nv below 2.
void SURFACE_POINT_GRID_UNIFORM(const int32_t* surface, const int* nu, const int* nv, const int* ncomp, const int* mode,
                                float* grid, int* status);
// Given parameters: u values params[0 .. nu - 1], v values params[nu ..
// nu + nv - 1].
void SURFACE_POINT_GRID(const int32_t* surface, const int* nu, const int* nv, const float* params, const int* ncomp,
                        const int* mode, float* grid, int* status);

// The start point of every edge of the trimming loops of a trimmed surface
// (form 1002) of two or more edges, evaluated on its parent surface at the
// start of the edge's first segment (a parameter above 1 taken one period
// back): 4 reals a point (x, y, z, 0) and 2 integers (loop, segment within
// the loop). count is the number of points; 0 for another surface. points
// and ids hold room for every edge.
void TRIM_BOUNDARY_POINTS(const int32_t* blob, float* points, int* ids, int* count);
