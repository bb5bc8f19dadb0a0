/*
 * Sorts lists of doubles in place and thins out values closer together than a fixed tolerance, and
 * compares close-point records for an array sort. The list routines share one sorting helper,
 * which picks the method by length. Dropped values are squeezed out towards the front, so entries
 * past the returned n are leftovers.
 */
#include "geom/eval/sgmsortmerge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/eval/numerics/sortdouble.h"

namespace {

constexpr double kSame = 1e-6;

void sortValues(double* values, int n) {
  if (n <= 1) return;
  if (n < 16)
    SORT_DOUBLE_INSERTION(values, &n);
  else
    SORT_DOUBLE(values, &n);
}

}  // namespace

void SORT_DOUBLE_BY_SIZE(double* values, int* n) { sortValues(values, *n); }

void SORT_DOUBLE_AUTO(double* values, int* n) {
  if (*n <= 1) return;
  sortValues(values, *n);
  int kept = 1;
  double previous = values[0];
  for (int i = 1; i < *n; ++i) {
    const double x = values[i];
    // The step is measured from the last value seen, not the last kept: 0, 0.8e-6 and 1.6e-6
    // collapse to 0. The negated test keeps a NaN.
    if (!(std::fabs(x - previous) <= kSame)) values[kept++] = x;
    previous = x;
  }
  *n = kept;
}

void SORT_DOUBLE_DROP_FLAGGED(double* values, int* n, const int* flags) {
  if (*n <= 0) {
    *n = 0;
    return;
  }
  const int count = *n;
  // A flagged value goes when another value of the list lies within reach:
  // counted on a sorted copy, so that the test is n log n.
  std::vector<double> sorted(values, values + count);
  std::sort(sorted.begin(), sorted.end());
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const double x = values[i];
    bool drop = false;
    if (flags[i] != 0) {
      const auto lo = std::lower_bound(sorted.begin(), sorted.end(), x - kSame);
      const auto hi = std::upper_bound(sorted.begin(), sorted.end(), x + kSame);
      // The value finds itself in the sorted copy, so a neighbour exists only from a count of 2.
      // The copy never shrinks, so two flagged neighbours both go.
      drop = hi - lo >= 2;
    }
    if (!drop) values[kept++] = x;
  }
  sortValues(values, kept);
  int out = kept > 0 ? 1 : 0;
  for (int i = 1; i < kept; ++i)
    if (!(std::fabs(values[i] - values[i - 1]) <= kSame && flags[i] == 1)) values[out++] = values[i];
  *n = out;
}

int ClosePointDistanceCompare(const void* a, const void* b) {
  const auto* x = static_cast<const ClosePointRecord*>(a);
  const auto* y = static_cast<const ClosePointRecord*>(b);
  const float d = static_cast<float>(static_cast<double>(x->distance) - static_cast<double>(y->distance));
  if (d < 0.0f) return -1;
  if (d > 0.0f) return 1;
  return 0;
}
