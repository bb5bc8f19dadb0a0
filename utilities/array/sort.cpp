/*
 * Sorts int and float keys with one templated quicksort, Sorter, which can move a companion array
 * in step with the keys. indexSort numbers the companion first, plainSort passes none, and
 * SortIntQuickPaired takes the caller's own. tableSort runs indexSort on a copy of one column and
 * then reorders the columns by the resulting index. Partitioning can reorder equal keys, so ties
 * have no guaranteed order.
 */
#include "utilities/array/sort.h"

#include <cstring>
#include <utility>

#include "utilities/array/arr.h"

namespace {

// Reset at the start of each run and kept per thread, so sorts on other threads do not disturb the
// reading.
thread_local int tlsStackDepth = 0;

// Keys with an optional companion array moved alongside.
template <class K, bool Indexed>
struct Sorter {
  K* key;
  int* idx;

  void swap(int a, int b) {
    std::swap(key[a], key[b]);
    if constexpr (Indexed) std::swap(idx[a], idx[b]);
  }

  // Insertion sort of [lo, hi]; equal keys keep their order.
  void insertion(int lo, int hi) {
    for (int i = lo + 1; i <= hi; ++i) {
      K k = key[i];
      int c = 0;
      if constexpr (Indexed) c = idx[i];
      int j = i - 1;
      while (j >= lo && key[j] > k) {
        key[j + 1] = key[j];
        if constexpr (Indexed) idx[j + 1] = idx[j];
        --j;
      }
      key[j + 1] = k;
      if constexpr (Indexed) idx[j + 1] = c;
    }
  }

  // Median-of-three partition; returns the pivot's final position.
  int partition(int lo, int hi) {
    // Entries 4, 9, 6 at lo, mid, hi become 6, 4, 9, and 6 is the pivot. The largest at hi stops
    // the upward scan and the pivot at lo the downward one, so the loops need no bounds check.
    const int mid = lo + (hi - lo) / 2;
    // Order the three entries: smallest at mid, median at lo, largest at hi.
    if (key[mid] > key[hi]) swap(mid, hi);
    if (key[lo] > key[hi]) swap(lo, hi);
    if (key[mid] > key[lo]) swap(mid, lo);
    const K pivot = key[lo];
    int i = lo, j = hi;
    for (;;) {
      // Both scans also stop on keys equal to the pivot, which splits a run of equal keys near its
      // middle instead of at one end.
      do ++i;
      while (key[i] < pivot);
      do --j;
      while (key[j] > pivot);
      if (i >= j) break;
      swap(i, j);
    }
    swap(lo, j);
    return j;
  }

  void run(int n) {
    tlsStackDepth = 0;
    if (n < 2) return;
    struct Seg {
      int lo, hi;
    };
    Seg stack[64];
    int top = 0;
    int lo = 0, hi = n - 1;
    for (;;) {
      if (hi - lo < 16) {
        insertion(lo, hi);
        if (top == 0) return;
        --top;
        lo = stack[top].lo;
        hi = stack[top].hi;
        continue;
      }
      const int p = partition(lo, hi);
      // The larger part waits on the stack while the loop goes on with the smaller; reversing the
      // test could overrun the fixed stack.
      if (p - lo < hi - p) {
        stack[top++] = {p + 1, hi};
        hi = p - 1;
      } else {
        stack[top++] = {lo, p - 1};
        lo = p + 1;
      }
      if (top > tlsStackDepth) tlsStackDepth = top;
    }
  }
};

template <class K>
void indexSort(K* keys, int* index, int n) {
  for (int i = 0; i < n; ++i) index[i] = i + 1;
  Sorter<K, true>{keys, index}.run(n);
}

template <class K>
void plainSort(K* keys, int n) {
  Sorter<K, false>{keys, nullptr}.run(n);
}

// Order-reversing maps that are their own inverse and never overflow.
inline void reverseOrder(int* v, int n) {
  for (int i = 0; i < n; ++i) v[i] = ~v[i];
}
inline void reverseOrder(float* v, int n) {
  for (int i = 0; i < n; ++i) v[i] = -v[i];
}

template <class K>
void tableSort(K* table, int* work, int n, int m, int key) {
  const int col = key < 0 ? -key : key;
  if (m == 1) {
    // Descending order comes from mapping, sorting ascending and mapping back: 3, -1 becomes -4,
    // 0, is already in order, and returns as 3, -1.
    if (key < 0) reverseOrder(table, n);
    plainSort(table, n);
    if (key < 0) reverseOrder(table, n);
    return;
  }
  // The first half of work holds the key copy, the second the index. Once the index exists the
  // keys are spent, so that half then buffers each column in turn, as ArrPermute needs a separate
  // source.
  K* keys = reinterpret_cast<K*>(work);
  int* index = work + n;
  std::memcpy(keys, table + static_cast<long>(col - 1) * n, sizeof(K) * n);
  if (key < 0) reverseOrder(keys, n);
  indexSort(keys, index, n);
  const int mode = 1;
  for (int c = 0; c < m; ++c) {
    int* column = reinterpret_cast<int*>(table) + static_cast<long>(c) * n;
    std::memcpy(work, column, sizeof(int) * n);
    ArrPermute(work, column, &n, index, nullptr, &mode);
  }
}

}  // namespace

void SortIntQuick(int* keys, int* index, const int* n) { indexSort(keys, index, *n); }
void SortIntQuick2(int* keys, int* index, const int* n) { indexSort(keys, index, *n); }
void SortIntQuickPaired(int* keys, int* companion, const int* n) { Sorter<int, true>{keys, companion}.run(*n); }
void SortRealQuick(float* keys, int* index, const int* n) { indexSort(keys, index, *n); }
void SortRealQuick2(float* keys, const int* n) { plainSort(keys, *n); }
void SortIntInPlace(int* keys, const int* n) { plainSort(keys, *n); }

void ArrIntNegate(int* values, const int* n) {
  for (int i = 0; i < *n; ++i) values[i] = static_cast<int>(0u - static_cast<unsigned>(values[i]));
}

void ArrRealNegate(float* values, const int* n) {
  for (int i = 0; i < *n; ++i) values[i] = -values[i];
}

void SortTableByColumn(void* table, int* work, const int* n, const int* m, const int* key, const int* kind) {
  if (*n <= 1 || *m < 1 || *key == 0 || (*key < 0 ? -*key : *key) > *m) return;
  if (*kind == 1)
    tableSort(static_cast<float*>(table), work, *n, *m, *key);
  else
    tableSort(static_cast<int*>(table), work, *n, *m, *key);
}

int sortdetail::lastStackDepth() { return tlsStackDepth; }
