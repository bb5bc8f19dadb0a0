// Sorting helpers of the results utilities for integer id arrays.
#pragma once

// Sorts count integers ascending in place.
void ResSortInts(int count, int* ids);
// Removes adjacent repeats of a sorted array in place; the new count.
int ResSortUnique(int count, int* ids);
