// Sorting of parameter lists with removal of near duplicates (values within
// 1e-6 of their sorted predecessor), and the distance order of close-point
// records. Every list argument by reference; n is reduced in place when
// values are dropped. Lists of any length are accepted.
#pragma once

#include <cstdint>

// Ascending sort; equal values stay.
void SORT_DOUBLE_BY_SIZE(double* values, int* n);
// Ascending sort, then each value within 1e-6 of the value just before it
// in the sorted list (kept or not) is dropped: a run of such values
// collapses to its first one.
void SORT_DOUBLE_AUTO(double* values, int* n);
// Drops flagged values (flag non-zero) that lie within 1e-6 of any other
// value, sorts, then drops value i when it lies within 1e-6 of value i - 1
// and flags[i] (the caller's order, not reordered) is 1. n <= 0 becomes 0.
void SORT_DOUBLE_DROP_FLAGGED(double* values, int* n, const int* flags);

// A close-point record: an entity id and a single-precision distance.
struct ClosePointRecord {
  int32_t id;
  float distance;
};
// Comparison for a standard array sort of close-point records by distance:
// -1, 0 or 1 by the sign of the difference rounded to single precision; 0
// for equal or unordered (NaN) distances.
int ClosePointDistanceCompare(const void* a, const void* b);

// Single-precision parameter lists. Lists of at most 1000 values merge a
// value into its sorted predecessor (kept or not) when they differ by at
// most the tolerance (a NaN difference counts as more); longer lists
// compare each value with the last one kept. 0.0001 is the single-precision
// constant.
// Sort; merge within tolerance (lists of more than 1000 values: sort only).
void SORT_REAL_AUTO(const float* tolerance, float* values, int* n);
// Drops values whose mask entry is not 0 when another value lies within
// 0.0001; sorts; then merges within 0.0001, dropping only values at
// positions whose mask entry (the caller's order) is 1.
void SORT_REAL_MASKED(float* values, int* n, const int* mask);
// Sort only.
void SORT_REAL_PLAIN(float* values, int* n);
// Sort; merge within 0.0001.
void SORT_REAL_MERGE_FIXED_TOL(float* values, int* n);
