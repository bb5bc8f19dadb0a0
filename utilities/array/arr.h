// Helpers over flat arrays of 4-byte integers ("words"), single and double
// reals. The upper-case-convention routines take every argument by address
// and count from 1; the others take their scalars by value.
#pragma once

enum { ARR_NO_MEMORY = 2001082 };

// ---- By reference (1-based) ----------------------------------------------------

// For i = 1..n: mode 1 dst[i] = src[index1[i]]; mode 2 dst[index2[i]] = src[i];
// mode 3 dst[index2[i]] = src[index1[i]]; other modes write nothing.
void ArrPermute(const void* src, void* dst, const int* n, const int* index1, const int* index2, const int* mode);
void ArrIntFillIndex(int* values, const int* n);  // values[i] = i
void ArrIntFillIndex2(int* values, const int* n);
// Moves the non-null pointers (positive values) to the front in their order;
// *n becomes their number.
void ArrPtrCompact(void** pointers, int* n);
void ArrIntCompactPositive(int* values, int* n);
// The largest value and its first 1-based position; n < 1 gives the first
// entry and position 1.
void ArrIntMaxLoc(const int* values, const int* n, int* max, int* position);

// ---- By value -------------------------------------------------------------------

void ArrIntFill(int* values, int value, int n);
void ArrIntFill2(int* values, int value, int n);
void ArrIntFill3(int* values, int value, int n);
void ArrDblFill(double* values, double value, int n);
void ArrRealFillNull(float* values, int n);  // the null real 0xC4653601
void ArrIntZero(int* values, int n);
void ArrIntZero2(int* values, int n);
// Copies allow overlapping source and destination.
void ArrByteCopy(const void* src, void* dst, int n);
void ArrIntCopy(const int* src, int* dst, int n);
void ArrIntCopy2(const int* src, int* dst, int n);
void ArrRealCopy(const float* src, float* dst, int n);
void ArrDblCopy(const double* src, double* dst, int n);
void ArrIntSwap(int* a, int* b, int n);
void ArrRealSwap(float* a, float* b, int n);
void ArrDblSwap(double* a, double* b, int n);
// With n >= 2 the first entry moves to position n, the others one place down.
void ArrIntRotateLeft(int* values, int n);
void ArrRealRotateLeft(float* values, int n);
void ArrDblRotateLeft(double* values, int n);
// Moves entries position..n (1-based) up by k and zeroes the k entries from
// position; values has room for n + k entries. Returns 0.
int ArrIntInsertZeros(int* values, int n, int position, int k);
// *position: 1-based position of key (binary search when sorted != 0, else a
// linear scan), 0 when absent. Returns 1 when found, else 0.
int ArrIntFind(const int* values, const int* n, const int* key, const int* sorted, int* position);
// The 1-based row of an n-row table (rows of stride words, sorted on their
// first word) whose first word equals key, or 0.
int ArrIntBsearchRow(int key, const int* table, int stride, int n);
// Resizes a tracked array (application 25) to newSize entries; added entries
// get fill. 0, -1 for a caller error (reported), 2001082 when out of memory
// (the array is unchanged).
int ArrInt1dResize(int** array, int oldSize, int newSize, int fill);
int ArrDbl1dResize(double** array, int oldSize, int newSize, double fill);
