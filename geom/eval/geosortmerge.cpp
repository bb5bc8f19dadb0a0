/*
 * Sorts lists of doubles and floats in place, thins out near duplicates, and compares close-point
 * records by distance. The merging entries sort first, then move the kept values to the front and
 * lower n, leaving old values behind the new end. The flagged and masked entries add a pass before
 * that, which tests each marked value against a sorted copy of the whole list.
 */
#include "geom/eval/geosortmerge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/eval/numerics/sortdouble.h"

namespace {

constexpr double kSame = 1e-6;

void sortValues(double* values, int n) {
  if (n <= 1) return;
  // Short lists take the insertion sort, and lists of 16 or more the general one; both get the
  // address of the local n, not the caller's count.
  if (n < 16)
    SORT_DOUBLE_INSERTION(values, &n);
  else
    SORT_DOUBLE(values, &n);
}

// Whether another value of the sorted list than x itself (one occurrence)
// is near x: its nearest neighbours decide.
template <typename Real, typename Near>
bool hasNeighbourWithin(const std::vector<Real>& sorted, Real x, Near near) {
  // lower_bound finds the first of equal values, so a second copy of x sits right after it and
  // counts as a neighbour at distance 0.
  const auto at = std::lower_bound(sorted.begin(), sorted.end(), x);
  if (at == sorted.end() || *at != x) return false;
  if (at != sorted.begin() && near(*(at - 1), x)) return true;
  return at + 1 != sorted.end() && near(*(at + 1), x);
}

}  // namespace

void SORT_DOUBLE_BY_SIZE(double* values, int* n) { sortValues(values, *n); }

void SORT_DOUBLE_AUTO(double* values, int* n) {
  if (*n <= 1) return;
  sortValues(values, *n);
  int kept = 1;
  // Comparing with the predecessor even if it was dropped lets runs chain: 0, 8e-7, 1.6e-6 shrinks
  // to 0 alone.
  double previous = values[0];
  for (int i = 1; i < *n; ++i) {
    const double x = values[i];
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
  // Each test uses the full copy, not what is left so far: values 5, 5, 7 with flags 1, 1, 0 leave
  // only 7.
  for (int i = 0; i < count; ++i) {
    const double x = values[i];
    bool drop = false;
    if (flags[i] != 0) {
      drop = hasNeighbourWithin(sorted, x, [](double a, double b) { return std::fabs(a - b) <= kSame; });
    }
    if (!drop) values[kept++] = x;
  }
  sortValues(values, kept);
  int out = kept > 0 ? 1 : 0;
  // Writes land at or before position i, so values[i - 1] still holds the sorted predecessor when
  // it is compared.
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

namespace {

constexpr float kRealMergeTol = 0.0001f;
constexpr int kRealIndexBuffer = 1000;

void sortReals(float* values, int n) {
  if (n < 16) {
    for (int i = 1; i < n; ++i) {
      const float x = values[i];
      int j = i - 1;
      for (; j >= 0 && values[j] > x; --j) values[j + 1] = values[j];
      values[j + 1] = x;
    }
  } else {
    std::sort(values, values + n);
  }
}

bool realsApart(float a, float b, float tol) { return !(std::fabs(a - b) <= tol); }

// The merge of the common steps; mask (may be null) limits the drops to
// positions whose entry is 1.
void mergeReals(float* values, int* n, float tol, const int* mask, bool mergeLong) {
  // Needs a sorted list of at least one value: kept starts at 1, so an empty list would come out
  // with n = 1. The callers return early for it.
  const int count = *n;
  const auto droppable = [mask](int i) { return mask == nullptr || mask[i] == 1; };
  int kept = 1;
  if (count <= kRealIndexBuffer) {
    // With tolerance 0.0001, the values 0, 0.00008, 0.00016 leave only 0 here, while the long-list
    // branch below also keeps 0.00016.
    float previous = values[0];
    for (int i = 1; i < count; ++i) {
      const float x = values[i];
      if (realsApart(x, previous, tol) || !droppable(i)) values[kept++] = x;
      previous = x;
    }
  } else {
    // Leaves n untouched, so the long list stays sorted at full length.
    if (!mergeLong) return;
    for (int i = 1; i < count; ++i)
      if (realsApart(values[i], values[kept - 1], tol) || !droppable(i)) values[kept++] = values[i];
  }
  *n = kept;
}

}  // namespace

void SORT_REAL_AUTO(const float* tolerance, float* values, int* n) {
  if (*n <= 1) return;
  sortReals(values, *n);
  mergeReals(values, n, *tolerance, nullptr, false);
}

void SORT_REAL_MASKED(float* values, int* n, const int* mask) {
  if (*n <= 1) return;
  const int count = *n;
  std::vector<float> sorted(values, values + count);
  std::sort(sorted.begin(), sorted.end());
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const float x = values[i];
    bool drop = false;
    if (mask[i] != 0) {
      drop = hasNeighbourWithin(sorted, x, [](float a, float b) { return !realsApart(a, b, kRealMergeTol); });
    }
    if (!drop) values[kept++] = x;
  }
  *n = kept;
  if (kept <= 1) return;
  sortReals(values, kept);
  mergeReals(values, n, kRealMergeTol, mask, true);
}

void SORT_REAL_PLAIN(float* values, int* n) {
  if (*n > 1) sortReals(values, *n);
}

void SORT_REAL_MERGE_FIXED_TOL(float* values, int* n) {
  if (*n <= 1) return;
  sortReals(values, *n);
  mergeReals(values, n, kRealMergeTol, nullptr, true);
}
