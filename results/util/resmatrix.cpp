/*
 * Curvilinear conversion and the matrix product are templates that the float and double entry
 * points call with dereferenced arguments; the vector sums are plain loops.
 */
#include "results/util/resmatrix.h"

#include <cmath>

namespace {

template <class T>
void rmCurvilinearToRect(T* points, int kind, int count, T degree) {
  if (kind == 1) return;
  for (int i = 0; i < count; ++i) {
    T* p = points + 3 * static_cast<long>(i);
    // Both are read before p[0] is overwritten, as the points are converted in place: the
    // cylindrical point (2, 90, 5) becomes (0, 2, 5) up to rounding.
    const T r = p[0], theta = p[1] * degree;
    if (kind == 2) {
      p[0] = r * std::cos(theta);
      p[1] = r * std::sin(theta);
    } else {
      const T phi = p[2] * degree;
      p[0] = r * std::sin(theta) * std::cos(phi);
      p[1] = r * std::sin(theta) * std::sin(phi);
      p[2] = r * std::cos(theta);
    }
  }
}

// Entry (i, j) is the dot product of column i of a and column j of b: columns (1, 2) and (3, 4)
// give 11. c must not overlap a or b, which are still read while it is written; with n below 1 the
// entries are zero.
template <class T>
void rmMatMult(const T* a, const T* b, T* c, int n, int m, int k) {
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < m; ++i) {
      double sum = 0.0;
      for (int l = 0; l < n; ++l) sum += double(a[static_cast<long>(i) * n + l]) * b[static_cast<long>(j) * n + l];
      c[static_cast<long>(j) * m + i] = static_cast<T>(sum);
    }
}

}  // namespace

void MathCurvilinearToRect(float* points, const int* kind, const int* count) {
  rmCurvilinearToRect<float>(points, *kind, *count, 0.017453292f);
}

void MathCurvilinearToRectD(double* points, const int* kind, const int* count) {
  rmCurvilinearToRect<double>(points, *kind, *count, 0.017453292519943295);
}

void MathVecAdd(const int* n, const float* a, const float* b, float* c) {
  for (int i = 0; i < *n; ++i) c[i] = a[i] + b[i];
}

void MathVecAddD(const int* n, const double* a, const double* b, double* c) {
  for (int i = 0; i < *n; ++i) c[i] = a[i] + b[i];
}

void MathMatMult(const float* a, const float* b, float* c, const int* n, const int* m, const int* k) {
  rmMatMult(a, b, c, *n, *m, *k);
}

void MathMatMultD(const double* a, const double* b, double* c, const int* n, const int* m, const int* k) {
  rmMatMult(a, b, c, *n, *m, *k);
}
