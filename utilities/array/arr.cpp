/*
 * Fills, copies, swaps, rotates, compacts, searches and resizes flat arrays, with typed functions
 * calling the shared templates where only the element type differs. The numbered variants forward
 * to their base routine, so a change there reaches them too. Positions handed in or out count from
 * 1 and are converted at the access. The caller guarantees the length of each array, since the
 * routines receive only counts.
 */
#include "utilities/array/arr.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

constexpr int kArrApp = 25;
// Kept as a bit pattern and copied bytewise, so that no float conversion can alter it.
constexpr uint32_t kNullReal = 0xC4653601u;

template <class T>
void rotateLeft(T* values, int n) {
  if (n < 2) return;
  std::rotate(values, values + 1, values + n);
}

template <class T>
void swapN(T* a, T* b, int n) {
  for (int i = 0; i < n; ++i) std::swap(a[i], b[i]);
}

// Moves the data to a newly allocated block and frees the old one only after the copy, so a failed
// allocation leaves the caller's array intact. Size 0 is represented by a null pointer; a null
// pointer with a positive old size is a caller error. Equal sizes keep the block and its contents.
template <class T>
int resize(T** array, int oldSize, int newSize, T fill, const char* origin) {
  if (newSize < 0) {
    WarnUser(-1, "new_size_1<0", origin);
    return -1;
  }
  if (oldSize < 0) {
    WarnUser(-1, "old_size_1<0", origin);
    return -1;
  }
  if (newSize == oldSize) {
    if (newSize == 0) {
      if (*array) MemFree(kArrApp, *array, origin, __LINE__);
      *array = nullptr;
      return 0;
    }
    if (!*array) {
      WarnUser(-1, "(*pa_val==NULL) while (0 < (new_size_1==old_size_1) )", origin);
      return -1;
    }
    return 0;
  }
  if (newSize == 0) {
    if (*array) MemFree(kArrApp, *array, origin, __LINE__);
    *array = nullptr;
    return 0;
  }
  if (oldSize > 0 && !*array) {
    WarnUser(-1,
             newSize > oldSize ? "(*pa_val==NULL) while ( 0 < old_size_1 < new_size_1 )"
                               : "(*pa_val==NULL) while (0 < new_size_1 < old_size_1)",
             origin);
    return -1;
  }
  // The product is formed in 64 bits because the size is passed on as unsigned: 536870912 doubles
  // need 4294967296 bytes, just over the limit, and are refused as out of memory.
  const unsigned long long bytes = static_cast<unsigned long long>(newSize) * sizeof(T);
  T* fresh = bytes > 0xFFFFFFFFull ? nullptr
                                   : static_cast<T*>(MemAlloc(kArrApp, static_cast<unsigned>(bytes), origin, __LINE__));
  if (!fresh) {
    WarnUser(ARR_NO_MEMORY, "Unable to allocate memory for a_tmp", origin);
    return ARR_NO_MEMORY;
  }
  // Growing from 3 to 5 copies 3 entries and fills entries 3 and 4; shrinking from 5 to 3 copies 3
  // and fills none.
  const int keep = std::min(oldSize, newSize);
  if (keep > 0) std::memcpy(fresh, *array, sizeof(T) * keep);
  for (int i = keep; i < newSize; ++i) fresh[i] = fill;
  if (*array) MemFree(kArrApp, *array, origin, __LINE__);
  *array = fresh;
  return 0;
}

}  // namespace

// Moves 4-byte words whatever their type, so it serves ints and reals alike. The index array a
// mode does not use is not read and may be null. src and dst must be separate, or entries could be
// overwritten before they are read.
void ArrPermute(const void* src, void* dst, const int* n, const int* index1, const int* index2, const int* mode) {
  const uint32_t* s = static_cast<const uint32_t*>(src);
  uint32_t* d = static_cast<uint32_t*>(dst);
  const int count = *n;
  switch (*mode) {
    case 1:
      for (int i = 0; i < count; ++i) d[i] = s[index1[i] - 1];
      break;
    case 2:
      for (int i = 0; i < count; ++i) d[index2[i] - 1] = s[i];
      break;
    case 3:
      for (int i = 0; i < count; ++i) d[index2[i] - 1] = s[index1[i] - 1];
      break;
    default:
      break;
  }
}

void ArrIntFillIndex(int* values, const int* n) {
  for (int i = 0; i < *n; ++i) values[i] = i + 1;
}
void ArrIntFillIndex2(int* values, const int* n) { ArrIntFillIndex(values, n); }

void ArrPtrCompact(void** pointers, int* n) {
  // kept never passes i, so compacting in place overwrites only entries already examined.
  int kept = 0;
  for (int i = 0; i < *n; ++i)
    if (pointers[i]) pointers[kept++] = pointers[i];
  *n = kept;
}

void ArrIntCompactPositive(int* values, int* n) {
  int kept = 0;
  for (int i = 0; i < *n; ++i)
    if (values[i] > 0) values[kept++] = values[i];
  *n = kept;
}

void ArrIntMaxLoc(const int* values, const int* n, int* max, int* position) {
  *max = values[0];
  *position = 1;
  for (int i = 1; i < *n; ++i)
    if (values[i] > *max) {
      *max = values[i];
      *position = i + 1;
    }
}

void ArrIntFill(int* values, int value, int n) {
  for (int i = 0; i < n; ++i) values[i] = value;
}
void ArrIntFill2(int* values, int value, int n) { ArrIntFill(values, value, n); }
void ArrIntFill3(int* values, int value, int n) { ArrIntFill(values, value, n); }

void ArrDblFill(double* values, double value, int n) {
  for (int i = 0; i < n; ++i) values[i] = value;
}

void ArrRealFillNull(float* values, int n) {
  for (int i = 0; i < n; ++i) std::memcpy(values + i, &kNullReal, sizeof(float));
}

void ArrIntZero(int* values, int n) {
  if (n > 0) std::memset(values, 0, sizeof(int) * n);
}
void ArrIntZero2(int* values, int n) { ArrIntZero(values, n); }

void ArrByteCopy(const void* src, void* dst, int n) {
  if (n > 0) std::memmove(dst, src, n);
}
void ArrIntCopy(const int* src, int* dst, int n) {
  if (n > 0) std::memmove(dst, src, sizeof(int) * n);
}
void ArrIntCopy2(const int* src, int* dst, int n) { ArrIntCopy(src, dst, n); }
void ArrRealCopy(const float* src, float* dst, int n) {
  if (n > 0) std::memmove(dst, src, sizeof(float) * n);
}
void ArrDblCopy(const double* src, double* dst, int n) {
  if (n > 0) std::memmove(dst, src, sizeof(double) * n);
}

void ArrIntSwap(int* a, int* b, int n) { swapN(a, b, n); }
void ArrRealSwap(float* a, float* b, int n) { swapN(a, b, n); }
void ArrDblSwap(double* a, double* b, int n) { swapN(a, b, n); }

void ArrIntRotateLeft(int* values, int n) { rotateLeft(values, n); }
void ArrRealRotateLeft(float* values, int n) { rotateLeft(values, n); }
void ArrDblRotateLeft(double* values, int n) { rotateLeft(values, n); }

int ArrIntInsertZeros(int* values, int n, int position, int k) {
  if (k <= 0 || position < 1) return 0;
  // The entries move before the hole is zeroed, or the zeros would overwrite them. With n = 5,
  // position 2 and k = 2, 1 2 3 4 5 becomes 1 0 0 2 3 4 5; position n + 1 moves nothing and only
  // appends zeros.
  if (position <= n) std::memmove(values + position - 1 + k, values + position - 1, sizeof(int) * (n - position + 1));
  std::memset(values + position - 1, 0, sizeof(int) * k);
  return 0;
}

int ArrIntFind(const int* values, const int* n, const int* key, const int* sorted, int* position) {
  *position = 0;
  const int count = *n;
  // With duplicates the two searches can differ: for key 5 in 3 5 5 5 9 the binary search stops at
  // position 3, the linear scan at position 2.
  if (*sorted) {
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      if (values[mid] < *key)
        lo = mid + 1;
      else if (values[mid] > *key)
        hi = mid - 1;
      else {
        *position = mid + 1;
        return 1;
      }
    }
    return 0;
  }
  for (int i = 0; i < count; ++i)
    if (values[i] == *key) {
      *position = i + 1;
      return 1;
    }
  return 0;
}

int ArrIntBsearchRow(int key, const int* table, int stride, int n) {
  int lo = 0, hi = n - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    // Only the first word of a row is compared: with stride 3, row index 2 starts at word 6.
    const int v = table[static_cast<long>(mid) * stride];
    if (v < key)
      lo = mid + 1;
    else if (v > key)
      hi = mid - 1;
    else
      return mid + 1;
  }
  return 0;
}

int ArrInt1dResize(int** array, int oldSize, int newSize, int fill) {
  return resize(array, oldSize, newSize, fill, "ArrInt1dResize");
}

int ArrDbl1dResize(double** array, int oldSize, int newSize, double fill) {
  return resize(array, oldSize, newSize, fill, "ArrDbl1dResize");
}
