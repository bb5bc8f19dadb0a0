// Ascending in-place sorts of double arrays (1-based in their descriptions;
// every argument by reference): straight insertion, and a partition sort
// with a range stack that leaves ranges of 16 values or fewer to insertion.
#pragma once

void SORT_DOUBLE_INSERTION(double* values, const int* n);
void SORT_DOUBLE(double* values, const int* n);
// Partitions values(lo .. hi) (1-based, hi - lo >= 2) about the median of
// three; *hi receives the pivot's final index.
void SORT_DOUBLE_PARTITION(double* values, const int* lo, int* hi);
