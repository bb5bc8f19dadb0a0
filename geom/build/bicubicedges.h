// One bicubic patch over a surface region bounded by four chained boundary
// segments, and the surface curves along straight parameter lines it is
// built from. Every argument by reference. A patch is three coordinate
// blocks of 16 reals H[r][c] at 4r + c (rows and columns: value at 0,
// value at 1, derivative at 0, derivative at 1 in the row and the column
// direction).
#pragma once

#include <cstdint>

// c points of the surface (10 when c is not positive, at most 100) equally
// spaced along the straight line from (u0, v0) to (u1, v1), with the
// derivatives along the line at both ends. status 0, or 1 when an
// evaluation fails (nothing counted).
void SURFACE_SAMPLE_UV_LINE(const int32_t* blob, const float* start, const float* end, const int* c,
                            const float* tolerance, const float* tolerance2, float* points, int* count,
                            float* startTangent, float* endTangent, int* status);

// q Hermite segments fitted to the surface along the straight line between
// two parameter points, both end tangents prescribed; length is the polygon
// length of the samples. status: that of the fit (0, 1, 2), or 3 when the
// surface cannot be sampled. points: scratch of 3 x 100 reals.
void SURFACE_LINE_CURVE_FIT(const float* start, const float* end, const int32_t* blob, const int* q,
                            const float* tolerance, const float* parameterTolerance, const int* option, float* points,
                            const int* samples, int* status, float* maxError, float* segments, float* length);

// The patch through the boundary loop B1 (corner 1 to 2), B2 (2 to 3), B3
// (3 to 4), B4 (4 to 1) whose four interior grid points come from surface
// curves between opposite boundary segments. status 0, or 1 (patch not
// written) when a cross curve fails.
void BICUBIC_PATCH_FROM_EDGES(const float* boundary, const int32_t* blob, const float* tolerance, float* patch,
                              int* status);

// Transposes each 4 x 4 block in place, exchanging the row and column
// directions.
void BICUBIC_TRANSPOSE_PATCHES(float* blocks, const int* n);
