// Bounded environment reads and the unique-triple filter.
#pragma once

enum { UTL_ENV_NOT_SET = 8108001 };

// Copies the variable's value cut to size - 1 characters; returns 0, or
// 8108001 with an empty buffer when the variable is not set.
int UtlGetEnv(const char* name, int size, char* buffer);

// Removes repeated (a[i], b[i], c[i]) triples, keeping the first occurrence
// of each in order; *countOut receives the number kept. Returns null on
// success, a non-null failure mark when the work area cannot be allocated
// (the arrays are then untouched).
const void* UtlUniqueTriples(int count, int* countOut, int* a, int* b, int* c);
