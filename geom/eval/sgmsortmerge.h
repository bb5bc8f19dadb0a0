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
