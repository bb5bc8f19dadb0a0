// Where a straight line meets a surface: the surface sampled into blocks of
// 5 x 5 cells, the cells the line passes through searched for the meeting
// point, and the projection of a point onto a surface along a vector.
// Every argument by reference.
#pragma once

#include <cstdint>

// Samples the surface into blocksU x blocksV blocks (each a sub-square of
// the unit parameter square, sampled at the fractions 0.01, 0.25, 0.5, 0.75
// and 0.99 of its sides; cell 5 i + j of a block at the i-th fraction in u
// and the j-th in v). Cell records: sample point, unit normal (zero where
// the normal vanishes), size (the largest distance from the sample to the
// corners of its cell, the cell reaching halfway to its neighbours);
// 7 reals each, 25 per block, blocks v fastest. Boxes: x, y, z minima then
// maxima of the block's samples and corners. status 0, or 1 when an
// evaluation fails or a count is below 1 (nothing to be used).
void TRIM_SURFACE_GRID_CLASSIFY(const int* blocksU, const int32_t* blob, const int* blocksV, float* cells, float* boxes,
                                int* status);

// The point where the line P + t d meets the surface, searched from the k
// cells nearest along the line that SURFACE_GRID_LINE_HITS gives for the
// grid of TRIM_SURFACE_GRID_CLASSIFY (k at most 20; the nearest cell to
// the line when none is hit): Newton steps within the unit square (across
// the seam of a direction flagged closed in header words 22 and 23) from
// each cell's sample parameters in turn. status 2 when found, with the
// surface point and (u, v); 1 when no start reaches the line within a
// hundredth of the geometry tolerance (point, u and v not written).
void TRIM_SURFACE_GRID_EVAL(const int* blocksU, const int32_t* blob, const int* blocksV, const float* P, const float* d,
                            const int* k, const float* cells, const float* boxes, int* status, float* point, float* u,
                            float* v);

// Projects P onto the surface along d: the line searched from 10 d behind
// P, on a grid of one block, relative to the surface point at (0, 0) so
// that single-precision sums stay small. status 0 found; 1 not found or the
// surface cannot be evaluated (point not written); 2 found, but (u, v) lies
// outside the trimmed region of a trimmed surface. P and the blob (whose
// placement is changed while the routine runs) come back unchanged.
void SURFACE_PROJECT_ALONG_VECTOR(float* P, const float* d, int32_t* blob, float* u, float* v, float* point,
                                  int* status);
// The same without the trimming test.
void SURFACE_PROJECT_ALONG_VECTOR_E2(float* P, const float* d, int32_t* blob, float* u, float* v, float* point,
                                     int* status);
