// Integer array routines of the element-property code (by reference, 1-based).
#pragma once

// Sorts the integers ascending in place.
void EP_SORT_INT(int* values, const int* n);
// *position: 1-based position of key (binary search when sorted != 0), 0
// when absent. 1 when found, else 0.
int EP_FIND_INT(const int* values, const int* n, const int* key, const int* sorted, int* position);
// The 1-based row of the n-row table (rows of stride words, sorted on their
// first word) whose first word equals key, or 0.
int ARRAY_BSEARCH_INT(const int* key, const int* table, const int* stride, const int* n);
