/*
 * Sorts, deduplicates and searches integer arrays whose positions count from 1. The general sort
 * is a quicksort with its own stack that leaves short ranges to insertion sort and badly splitting
 * ones to heap sort. Deduplication needs equal values side by side and the binary search needs
 * ascending keys, so sorting has to come first.
 */
#include "elementprops/EpIntRoutines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Compared with hi - lo, so 17 or more elements are partitioned and up to 16 go to insertion sort.
constexpr int kInsertionLimit = 16;

// A(i) of the 1-based convention.
int& at(int* A, int i) { return A[i - 1]; }

// Copies the bits, since reading an int through a float pointer would break the aliasing rules.
float asReal(int word) {
  float v;
  std::memcpy(&v, &word, sizeof v);
  return v;
}

}  // namespace

void EP_INSERTION_SORT_INT(int* A, const int* N) {
  for (int i = 2; i <= *N; ++i) {
    const int v = at(A, i);
    int j = i - 1;
    // The bound is tested first, which keeps the scan from reading before element 1.
    while (j >= 1 && at(A, j) > v) {
      at(A, j + 1) = at(A, j);
      --j;
    }
    at(A, j + 1) = v;
  }
}

void EP_PARTITION_INT(int* A, const int* LO, int* HI) {
  const int lo = *LO, hi = *HI, mid = (lo + hi) / 2;
  // First, middle and last in order: smallest, median, largest.
  if (at(A, mid) < at(A, lo)) std::swap(at(A, mid), at(A, lo));
  if (at(A, hi) < at(A, lo)) std::swap(at(A, hi), at(A, lo));
  if (at(A, hi) < at(A, mid)) std::swap(at(A, hi), at(A, mid));
  // Median to LO as the pivot, the smallest to the middle.
  std::swap(at(A, lo), at(A, mid));
  const int pivot = at(A, lo);
  int i = lo + 1, j = hi;
  // Both scans stop at values equal to the pivot, so long runs of equal values are shared between
  // the two sides.
  for (;;) {
    while (i <= j && at(A, i) < pivot) ++i;
    while (j >= i && at(A, j) > pivot) --j;
    if (i >= j) break;
    std::swap(at(A, i), at(A, j));
    ++i;
    --j;
  }
  // j now marks the last element not above the pivot. For 5 1 3 the ordering gives 1 3 5, the
  // pivot move 3 1 5, and this swap 1 3 5 with HI = 2.
  std::swap(at(A, lo), at(A, j));
  *HI = j;
}

void EP_SORT_INT(int* A, const int* N) {
  if (*N < 2) return;
  // Ranges with their partition depth; a range split more often than twice
  // the bits of N is sorted by heap sort, so that inputs on which the
  // median-of-three partition keeps splitting off few elements stay
  // O(N log N).
  struct Range {
    int lo, hi, depth;
  };
  int limit = 2;
  // Two levels per halving: N = 1000 halves nine times, giving a limit of 20.
  for (int n = *N; n > 1; n >>= 1) limit += 2;
  std::vector<Range> stack;
  Range r{1, *N, 0};
  for (;;) {
    if (r.hi - r.lo >= kInsertionLimit && r.depth > limit) {
      std::make_heap(&at(A, r.lo), &at(A, r.hi) + 1);
      std::sort_heap(&at(A, r.lo), &at(A, r.hi) + 1);
    } else if (r.hi - r.lo >= kInsertionLimit) {
      int p = r.hi;
      EP_PARTITION_INT(A, &r.lo, &p);
      // The smaller side next, the larger one kept for later.
      if (p - r.lo < r.hi - p) {
        // Going on with the smaller side at least halves the range, which keeps the stack to about
        // log2 N entries.
        stack.push_back({p + 1, r.hi, r.depth + 1});
        r = {r.lo, p - 1, r.depth + 1};
      } else {
        stack.push_back({r.lo, p - 1, r.depth + 1});
        r = {p + 1, r.hi, r.depth + 1};
      }
      continue;
    } else if (r.hi > r.lo) {
      const int n = r.hi - r.lo + 1;
      EP_INSERTION_SORT_INT(&at(A, r.lo), &n);
    }
    if (stack.empty()) return;
    r = stack.back();
    stack.pop_back();
  }
}

int EP_REMOVE_ADJACENT_DUPS(int* A, int* N) {
  if (*N < 2) return 0;
  int kept = 1;
  for (int i = 2; i <= *N; ++i)
    if (at(A, i) != at(A, kept)) at(A, ++kept) = at(A, i);
  *N = kept;
  return 0;
}

// The list is cut before it is sorted, so position decides what is lost: 9 2 7 1 with MAX = 3
// becomes 2 7 9.
void EP_SORT_UNIQUE_INT(int* A, int* N, const int* MAX) {
  *N = std::min(*N, *MAX);
  if (*N <= 1) return;
  EP_SORT_INT(A, N);
  EP_REMOVE_ADJACENT_DUPS(A, N);
}

void EpSortUniqueInt(int* values, int* count, int max) { EP_SORT_UNIQUE_INT(values, count, &max); }

// With repeated keys the result is whichever matching row the halving meets first.
int ARRAY_BSEARCH_INT(const int* KEY, const int* TABLE, const int* STRIDE, const int* N) {
  int lo = 1, hi = *N;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int key = TABLE[(mid - 1) * *STRIDE];
    if (*KEY < key)
      hi = mid - 1;
    else if (*KEY > key)
      lo = mid + 1;
    else
      return mid;
  }
  return 0;
}

void EP_SORT_TABLE_ROWS(int* TABLE, int* WORK, const int* NCOL, const int* NROW, const int* KEY, const int* KEYTYPE) {
  const int ncol = *NCOL, nrow = *NROW;
  if (nrow <= 1 || ncol < 1) return;
  const int column = std::abs(*KEY);
  // A key column outside the table leaves the rows as they were.
  if (column < 1 || column > ncol) return;
  const bool descending = *KEY < 0;
  const bool real = *KEYTYPE == 1;
  std::vector<int> order(static_cast<size_t>(nrow));
  for (int r = 0; r < nrow; ++r) order[static_cast<size_t>(r)] = r;
  auto key = [&](int row) { return TABLE[row * ncol + column - 1]; };
  // Sorts row numbers instead of rows, so each row is moved only once, through WORK. Rows with
  // equal keys may end in any order.
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    if (real) return descending ? asReal(key(a)) > asReal(key(b)) : asReal(key(a)) < asReal(key(b));
    return descending ? key(a) > key(b) : key(a) < key(b);
  });
  for (int r = 0; r < nrow; ++r)
    std::memcpy(WORK + r * ncol, TABLE + order[static_cast<size_t>(r)] * ncol, sizeof(int) * static_cast<size_t>(ncol));
  std::memcpy(TABLE, WORK, sizeof(int) * static_cast<size_t>(ncol) * static_cast<size_t>(nrow));
}
