// Sorting helpers of the results utilities.
#pragma once

// Sorts count integers ascending in place.
void ResSortInts(int count, int* ids);
// Removes adjacent repeats of a sorted array in place; the new count.
int ResSortUnique(int count, int* ids);

// In-place quicksorts of positions first .. last (middle pivot; equal keys
// not kept in order), each moving companion arrays with its keys, and their
// wrappers over positions 0 .. count - 1 (nothing below two entries).
// Records are fixed-length byte blocks moved by content.
void ResQSortIntsWithInts(int first, int last, int* keys, int* ints);
void ResSortIntsWithInts(int count, int* keys, int* ints);
void ResQSortIntsWithRecords(int first, int last, int* keys, void* records, int length);
void ResSortIntsWithRecords(int count, int* keys, void* records, int length);
void ResQSortIntsWithIntsRecords(int first, int last, int* keys, int* ints, void* records, int length);
void ResSortIntsWithIntsRecords(int count, int* keys, int* ints, void* records, int length);
void ResQSortRealsDescWithRecords(int first, int last, float* keys, void* records, int length);
void ResSortRealsDescWithRecords(int count, float* keys, void* records, int length);
void ResQSortIntsDesc(int first, int last, int* keys);
void ResSortIntsDesc(int count, int* keys);
void ResQSortIntsAsc(int first, int last, int* keys);
void ResQSortRealsDesc(int first, int last, float* keys);
void ResSortRealsDesc(int count, float* keys);
void ResQSortRealsAsc(int first, int last, float* keys);
void ResSortRealsAsc(int count, float* keys);
void ResQSortRealsDescWithInts(int first, int last, float* keys, int* ints);
void ResSortRealsDescWithInts(int count, float* keys, int* ints);
void ResQSortRealsAscWithInts(int first, int last, float* keys, int* ints);
void ResSortRealsAscWithInts(int count, float* keys, int* ints);
void ResQSortRealsAscWithReals(int first, int last, float* keys, float* values);
void ResSortRealsAscWithReals(int count, float* keys, float* values);
// Rows compared over key arrays 0 .. n (the first differing array decides).
int ResRowsLess(int n, int a, int b, int* const* keys);
int ResRowsGreater(int n, int a, int b, int* const* keys);
// Sorts by arrays 0 .. n; a swap moves the position in all arrayCount
// arrays and in ints.
void ResQSortRowsLex(int n, int arrayCount, int first, int last, int* const* keys, int* ints);
// Sorts the rows once for each n from 0 to arrayCount - 1 (nothing with
// fewer than two arrays or rows); ints, when given, moves with the rows.
void ResSortRowsLex(int arrayCount, int rowCount, int* ints, int* const* keys);
