// By-reference entries of the array helpers: every count is passed by
// address, arrays by their first element, and a count <= 0 does nothing.
// Each returns 0. Word arrays hold 4-byte integers or reals alike.
#pragma once

int ARRAY_FILL_REAL(void* array, const void* value, const int* n);  // the value's bit pattern
int ARRAY_FILL_INT(int* array, const int* value, const int* n);
int ARRAY_FILL_INT_2(int* array, const int* value, const int* n);
int ARRAY_FILL_DOUBLE(double* array, const double* value, const int* n);
int ARRAY_FILL_NULL_REAL(float* array, const int* n);  // 0xC4653601 in each word
int ARRAY_ZERO_INT(int* array, const int* n);
int ARRAY_ZERO_INT_2(int* array, const int* n);
int ARRAY_ZERO_INT_3(int* array, const int* n);
int ARRAY_ZERO_REAL(float* array, const int* n);
// Copies allow source and destination to overlap.
int ARRAY_COPY_INT(const int* source, int* destination, const int* n);
int ARRAY_MOVE_INT(const int* source, int* destination, const int* n);
int ARRAY_COPY_REAL(const float* source, float* destination, const int* n);
int ARRAY_COPY_LOGICAL(const int* source, int* destination, const int* n);
int ARRAY_COPY_DOUBLE(const double* source, double* destination, const int* n);
// Exchange a(i) and b(i) for i = 1..n.
int ARRAY_SWAP_INT(int* a, int* b, const int* n);
int ARRAY_SWAP_INT_2(int* a, int* b, const int* n);
int ARRAY_SWAP_REAL(float* a, float* b, const int* n);
int ARRAY_SWAP_DOUBLE(double* a, double* b, const int* n);
// Element 1 moves to position n, elements 2..n one place down.
int ARRAY_ROTATE_INT(int* array, const int* n);
// Moves x(p)..x(n) to x(p + m)..x(n + m) and zeroes x(p)..x(p + m - 1) when
// m > 0; a negative m removes the |m| elements in front of p. The array
// holds max(n, n + m) elements.
int ARRAY_CREATE_HOLE(int* array, const int* n, const int* position, const int* length);

// Value-taking forms for plain callers (counts by value, 1-based indexes).
// mode 1 dst(i) = src(ia(i)); mode 2 dst(ib(i)) = src(i); mode 3
// dst(ib(i)) = src(ia(i)); other modes do nothing.
void ArrIntPermuteC(const int* source, int* destination, int n, const int* ia, const int* ib, int mode);
void ArrIntFillIndexC(int* array, int n);  // element i becomes i
void ArrIntFillIndex2C(int* array, int n);
// Move the non-null pointers (entries > 0) to the front in their order and
// store their number in *count; a count <= 0 changes nothing.
void ArrPtrCompactC(void** pointers, int* count);
void ArrIntCompactPositiveC(int* array, int* count);
// The largest entry and the 1-based position of its first occurrence; with
// n < 2 the first entry and position 1.
void ArrIntMaxC(const int* array, int n, int* maximum, int* position);
