// In-place sorting of integer and single-precision real arrays for the
// by-reference routines: every argument by address, arrays 1-based.
//
// The sorts are quicksorts with a median-of-three pivot and an explicit stack
// of pending segments (the smaller part is always sorted first, so the stack
// holds at most log2(n) pairs); segments of at most 16 entries are sorted by
// insertion. Index sorts fill index with 1..n first and carry it along, so
// that afterwards index[i] is the former position of the i-th smallest key.
#pragma once

// Sorts keys ascending and carries index.
void SortIntQuick(int* keys, int* index, const int* n);
void SortIntQuick2(int* keys, int* index, const int* n);
// Sorts keys ascending and permutes the companion array as given along.
void SortIntQuickPaired(int* keys, int* companion, const int* n);
void SortRealQuick(float* keys, int* index, const int* n);
// Sorts real keys ascending, no index.
void SortRealQuick2(float* keys, const int* n);
// Sorts integers ascending in place, no index.
void SortIntInPlace(int* keys, const int* n);

void ArrIntNegate(int* values, const int* n);  // two's complement wrap for INT_MIN
void ArrRealNegate(float* values, const int* n);

// Sorts the rows of a table of m columns of n entries (column after column)
// by column abs(key): ascending when key > 0, descending when key < 0. kind 1:
// real columns, otherwise integer columns. work holds 2n words.
void SortTableByColumn(void* table, int* work, const int* n, const int* m, const int* key, const int* kind);

namespace sortdetail {
// Largest number of pending segments held by the stack during the last sort
// run on this thread.
int lastStackDepth();
}  // namespace sortdetail
