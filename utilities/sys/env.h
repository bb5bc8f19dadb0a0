// Bounded environment reads, the unique-triple filter and the vector-load
// display flag.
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

// A reader of a model-database preference: 0 when *value was read.
typedef int (*UtlDbPrefReader)(int id, int* value);
// The database layer registers its integer and logical preference readers.
void UtlSetDbPrefReaders(UtlDbPrefReader intPref, UtlDbPrefReader logicalPref);

// *out = 1, or 0 when database preference 501 is 1 and logical preference
// 404 is false; any other value of 501 asks the graphics layer.
void UtlLoadVectorFlag(int* out);

// The graphics layer's group vector-load query, absent from this system:
// prints its stub line and answers the number of characters written.
int GaGroupVectorLoadGet(int* flag);
