// Iso-parametric lines of a trimmed surface sampled only inside its
// trimming loops: the crossings of the line with the loops are paired into
// inside intervals, each sampled within the tolerance. Every argument by
// reference. dir 1 holds u fixed, 2 holds v fixed, in the surface's own
// (oriented) parameters; value in [0, 1]. Rows from row 1; pieces is the
// number of intervals sampled, starts[i] the row where interval i begins
// (starts[pieces] = count + 1). count and pieces 0 when nothing lies inside.
#pragma once

#include <cstdint>

void TRIM_ISOLINE_SAMPLE_E1(const int32_t* surface, const int* dir, const float* value, const float* tol,
                            const int* room, float* points, int* count, int* pieces, int* starts);
// Points and unit tangents.
void TRIM_ISOLINE_SAMPLE_E2(const int32_t* surface, const int* dir, const float* value, const float* tol,
                            const int* room, float* points, float* tangents, int* count, int* pieces, int* starts);
