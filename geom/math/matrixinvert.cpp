#include "geom/math/matrixinvert.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "geom/math/mathfloat.h"

namespace {

// Work areas of up to this order stay on the stack.
constexpr int kMiStackOrder = 16;

// Inverts m (n by n, by columns) in place; false for an exactly singular
// matrix, when m is partly transformed. *smallest receives the smallest
// pivot magnitude.
bool miGaussJordanFullPivot(double* m, int n, double* smallest, bool* used, int* pivotRow, int* pivotCol) {
  auto at = [&](int i, int j) -> double& { return m[static_cast<std::size_t>(j) * n + i]; };
  for (int i = 0; i < n; ++i) used[i] = false;
  double least = 0.0;
  for (int step = 0; step < n; ++step) {
    double big = 0.0;
    int pr = -1, pc = -1;
    for (int j = 0; j < n; ++j) {
      if (used[j]) continue;
      for (int k = 0; k < n; ++k) {
        if (used[k]) continue;
        const double mag = std::fabs(at(j, k));
        if (pr < 0 || mag > big) big = mag, pr = j, pc = k;
      }
    }
    least = step == 0 ? big : std::fmin(least, big);
    if (!(least > 0.0)) {
      *smallest = 0.0;
      return false;
    }
    used[pc] = true;
    pivotRow[step] = pr, pivotCol[step] = pc;
    if (pr != pc)
      for (int l = 0; l < n; ++l) std::swap(at(pr, l), at(pc, l));
    const double pivot = at(pc, pc);
    at(pc, pc) = 1.0;
    for (int l = 0; l < n; ++l) at(pc, l) /= pivot;
    for (int r = 0; r < n; ++r) {
      if (r == pc) continue;
      const double d = at(r, pc);
      if (d == 0.0) continue;
      at(r, pc) = 0.0;
      for (int l = 0; l < n; ++l) at(r, l) -= d * at(pc, l);
    }
  }
  for (int step = n - 1; step >= 0; --step)
    if (pivotRow[step] != pivotCol[step])
      for (int l = 0; l < n; ++l) std::swap(at(l, pivotRow[step]), at(l, pivotCol[step]));
  *smallest = least;
  return true;
}

// Runs the elimination on a double copy of an n by n matrix read through
// `load` and hands the inverse to `store` unless the matrix is exactly
// singular, when it returns false.
template <typename Load, typename Store>
bool miInvertCopy(int n, Load load, Store store, double* smallest) {
  const std::size_t nn = static_cast<std::size_t>(n) * n;
  double stackM[kMiStackOrder * kMiStackOrder];
  bool stackUsed[kMiStackOrder];
  int stackRow[kMiStackOrder], stackCol[kMiStackOrder];
  std::vector<double> heapM;
  std::vector<int> heapIdx;
  std::vector<char> heapUsed;
  double* m = stackM;
  bool* used = stackUsed;
  int *row = stackRow, *col = stackCol;
  if (n > kMiStackOrder) {
    heapM.resize(nn);
    heapIdx.resize(2 * static_cast<std::size_t>(n));
    heapUsed.resize(static_cast<std::size_t>(n));
    m = heapM.data();
    used = reinterpret_cast<bool*>(heapUsed.data());
    row = heapIdx.data(), col = heapIdx.data() + n;
  }
  for (std::size_t k = 0; k < nn; ++k) m[k] = load(k);
  if (!miGaussJordanFullPivot(m, n, smallest, used, row, col)) return false;
  for (std::size_t k = 0; k < nn; ++k) store(k, m[k]);
  return true;
}

}  // namespace

void MATRIX_INVERT_DBL(double* a, const int* n, const double* threshold, int* status) {
  const double limit = threshold ? *threshold : 0.0;
  double smallest = 0.0;
  if (a && n && *n >= 1)
    miInvertCopy(
        *n, [&](std::size_t k) { return a[k]; }, [&](std::size_t k, double x) { a[k] = x; }, &smallest);
  *status = smallest > limit ? 0 : 1;
}

void MATRIX_INVERT(float* a, const int* n, const float* threshold, int* status) {
  const double limit = threshold ? static_cast<double>(*threshold) : 0.0;
  double smallest = 0.0;
  if (a && n && *n >= 1)
    miInvertCopy(
        *n, [&](std::size_t k) { return static_cast<double>(a[k]); },
        [&](std::size_t k, double x) { UtlDoubleToFloatClamped(x, a + k); }, &smallest);
  *status = smallest > limit ? 0 : 1;
}

int MatrixInvert(float* a, int n) {
  if (!a || n < 1) return 1;
  const std::size_t nn = static_cast<std::size_t>(n) * n;
  double scale = 0.0;
  for (std::size_t k = 0; k < nn; ++k) scale = std::fmax(scale, std::fabs(static_cast<double>(a[k])));
  if (!(scale > 0.0)) return 1;
  // The inverse is written back only when every pivot is clear of rounding.
  std::vector<double> inverse(nn);
  double smallest = 0.0;
  const bool done = miInvertCopy(
      n, [&](std::size_t k) { return static_cast<double>(a[k]); }, [&](std::size_t k, double x) { inverse[k] = x; },
      &smallest);
  if (!done || !(smallest > scale * 1e-13)) return 1;
  for (std::size_t k = 0; k < nn; ++k) UtlDoubleToFloatClamped(inverse[k], a + k);
  return 0;
}
