// By-reference integer routines: sorting, deduplicating and searching integer
// lists and tables. Every argument by address; arrays are passed by their
// first element (element 1 of the 1-based convention).
#pragma once

// Sorts the NROW rows of TABLE (NCOL words a row, row after row) by column
// |KEY| (1-based), descending for a negative KEY; KEYTYPE 1 compares the
// column as reals, any other value as integers. WORK holds NCOL x NROW words.
void EP_SORT_TABLE_ROWS(int* TABLE, int* WORK, const int* NCOL, const int* NROW, const int* KEY, const int* KEYTYPE);
// Ascending sort of A(1..N).
void EP_SORT_INT(int* A, const int* N);
// Splits A(LO..HI) around the median of its first, middle and last elements;
// the pivot's final position is returned in HI.
void EP_PARTITION_INT(int* A, const int* LO, int* HI);
void EP_INSERTION_SORT_INT(int* A, const int* N);
// Keeps the first of every run of equal neighbours; N becomes the number kept.
int EP_REMOVE_ADJACENT_DUPS(int* A, int* N);
// N = min(N, MAX); A(1..N) then holds its distinct values ascending.
void EP_SORT_UNIQUE_INT(int* A, int* N, const int* MAX);
// Plain-value form of EP_SORT_UNIQUE_INT: the maximum count by value.
void EpSortUniqueInt(int* values, int* count, int max);
// The 1-based row of TABLE (key in the first word of each STRIDE-word row,
// ascending) whose key is KEY, 0 when absent.
int ARRAY_BSEARCH_INT(const int* KEY, const int* TABLE, const int* STRIDE, const int* N);
