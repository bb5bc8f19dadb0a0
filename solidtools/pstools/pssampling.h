// Parameter lists for sampling a surface within a chord tolerance, one
// direction at a time, and the sorting of single-precision lists.
// Every argument by reference; lists are 32-bit reals.
#pragma once

#include <cstdint>

// The ascending normalised parameters (from 0 to 1) of direction d (1 u,
// 2 v) of the surface blob such that, along the five iso lines of the other
// parameter at 0, 0.25, ..., 1, the surface between neighbouring values
// leaves its chord by no more than tolerance (chord height) and moves off
// the start normal by no more than 4 tolerance. At most capacity values.
// status 0 when the list reaches the end, -1 when the capacity runs out
// first, 1 when an evaluation fails or d is not 1 or 2 (the values so far
// stay). A power-grid surface (form 1020, or a trimmed surface over one)
// with at least as many cells as the adaptive list has values gets its cell
// edges and cell middles instead (SURFACE_CHORD_PARAMS: each just past
// 0.001 of the edge; SURFACE_CHORD_PARAMS_B: the middles of the half
// cells), when the capacity holds them.
// SURFACE_CHORD_PARAMS answers (0, 1) for a Bezier patch (form 1009). A
// surface whose data do not fit its blob gives status 1 and no values.
void SURFACE_CHORD_PARAMS(const int32_t* surface, const int* direction, const float* tolerance, const int* capacity,
                          float* list, int* count, int* status);
void SURFACE_CHORD_PARAMS_B(const int32_t* surface, const int* direction, const float* tolerance, const int* capacity,
                            float* list, int* count, int* status);
// The evening of the list's ends (n above 3): a second value crowded to the
// first moves to the middle of the first and third, and likewise at the end.
void SurfaceChordEndSpacing(float* list, int n);

// Ascending in place: insertion sort (equal values keep their order).
void SORT_REAL_INSERTION(float* values, const int* n);
// Ascending in place: partitions of more than 16 values, the smaller part
// first, finished by insertion sorts.
void SORT_REAL(float* values, const int* n);
// Median-of-three partition of values[lo..hi] (1-based): the pivot's final
// position into hi; left of it nothing greater, right of it nothing smaller.
void SORT_REAL_PARTITION(float* values, const int* lo, int* hi);
