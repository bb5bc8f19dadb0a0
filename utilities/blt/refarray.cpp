/*
 * Adapts the flat-array helpers to callers that pass arguments by address, while several functions
 * ending in C take counts by value and pass on the address of their copy. The ARRAY_ routines
 * return 0 whatever the counts, so their result carries no error information.
 */
#include "utilities/blt/refarray.h"

#include <cstring>

#include "utilities/array/arr.h"

int ARRAY_FILL_REAL(void* array, const void* value, const int* n) {
  // The real travels through the integer fill as raw bits, without conversion: 1.0 is stored as
  // 0x3F800000, not as the integer 1.
  int bits;
  std::memcpy(&bits, value, sizeof bits);
  ArrIntFill(static_cast<int*>(array), bits, *n);
  return 0;
}

int ARRAY_FILL_INT(int* array, const int* value, const int* n) {
  ArrIntFill2(array, *value, *n);
  return 0;
}

int ARRAY_FILL_INT_2(int* array, const int* value, const int* n) {
  ArrIntFill(array, *value, *n);
  return 0;
}

int ARRAY_FILL_DOUBLE(double* array, const double* value, const int* n) {
  ArrDblFill(array, *value, *n);
  return 0;
}

int ARRAY_FILL_NULL_REAL(float* array, const int* n) {
  ArrRealFillNull(array, *n);
  return 0;
}

int ARRAY_ZERO_INT(int* array, const int* n) {
  ArrIntZero(array, *n);
  return 0;
}

int ARRAY_ZERO_INT_2(int* array, const int* n) { return ARRAY_ZERO_INT(array, n); }
int ARRAY_ZERO_INT_3(int* array, const int* n) { return ARRAY_ZERO_INT(array, n); }

int ARRAY_ZERO_REAL(float* array, const int* n) {
  if (*n > 0) std::memset(array, 0, sizeof(float) * static_cast<size_t>(*n));
  return 0;
}

int ARRAY_COPY_INT(const int* source, int* destination, const int* n) {
  ArrIntCopy(source, destination, *n);
  return 0;
}

int ARRAY_MOVE_INT(const int* source, int* destination, const int* n) { return ARRAY_COPY_INT(source, destination, n); }

int ARRAY_COPY_REAL(const float* source, float* destination, const int* n) {
  ArrRealCopy(source, destination, *n);
  return 0;
}

int ARRAY_COPY_LOGICAL(const int* source, int* destination, const int* n) {
  return ARRAY_COPY_INT(source, destination, n);
}

int ARRAY_COPY_DOUBLE(const double* source, double* destination, const int* n) {
  ArrDblCopy(source, destination, *n);
  return 0;
}

int ARRAY_SWAP_INT(int* a, int* b, const int* n) {
  ArrIntSwap(a, b, *n);
  return 0;
}

int ARRAY_SWAP_INT_2(int* a, int* b, const int* n) { return ARRAY_SWAP_INT(a, b, n); }

int ARRAY_SWAP_REAL(float* a, float* b, const int* n) {
  ArrRealSwap(a, b, *n);
  return 0;
}

int ARRAY_SWAP_DOUBLE(double* a, double* b, const int* n) {
  ArrDblSwap(a, b, *n);
  return 0;
}

int ARRAY_ROTATE_INT(int* array, const int* n) {
  ArrIntRotateLeft(array, *n);
  return 0;
}

int ARRAY_CREATE_HOLE(int* array, const int* n, const int* position, const int* length) {
  // tail counts the entries from position to the end. With n = 4, position 2 and length 2, tail is
  // 3 and 1 2 3 4 becomes 1 0 0 2 3 4, so the array needs room for n + length entries.
  const int p = *position, m = *length, tail = *n - p + 1;
  if (p < 1) return 0;
  // A negative length closes up instead: n = 5, position 4 and length -2 move the last two entries
  // to positions 2 and 3, and nothing is zeroed.
  if (tail > 0 && m != 0) std::memmove(array + p - 1 + m, array + p - 1, sizeof(int) * static_cast<size_t>(tail));
  if (m > 0) std::memset(array + p - 1, 0, sizeof(int) * static_cast<size_t>(m));
  return 0;
}

void ArrIntPermuteC(const int* source, int* destination, int n, const int* ia, const int* ib, int mode) {
  ArrPermute(source, destination, &n, ia, ib, &mode);
}

void ArrIntFillIndexC(int* array, int n) { ArrIntFillIndex(array, &n); }
void ArrIntFillIndex2C(int* array, int n) { ArrIntFillIndex2(array, &n); }

void ArrPtrCompactC(void** pointers, int* count) {
  // A count of zero or less is left as it is, whereas ArrPtrCompact would set a negative one to 0.
  if (*count > 0) ArrPtrCompact(pointers, count);
}

void ArrIntCompactPositiveC(int* array, int* count) {
  if (*count > 0) ArrIntCompactPositive(array, count);
}

// The first entry is read even when n is 0, so array must hold at least one.
void ArrIntMaxC(const int* array, int n, int* maximum, int* position) { ArrIntMaxLoc(array, &n, maximum, position); }
