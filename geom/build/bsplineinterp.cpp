/*
 * Finds the control points of a B-spline that passes through given points, by solving a linear
 * system of basis values. Each point is given a parameter, the average of k - 1 neighbouring
 * knots; SGM_BSPLINE_BASIS supplies the basis values there, and biCollocate solves for x, y and z
 * together. The closed variant replaces points and knots in place, while
 * SGM_BSPLINE_CURVE_THROUGH_POINTS can compute the knots and writes a curve blob through
 * SGM_BUILD_FORM102_FROM_POINTS. SGM_SOLVE_MULTI_RHS is a separate dense solver for several
 * right-hand sides.
 */
#include "geom/build/bsplineinterp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/bsplinecurve.h"
#include "geom/build/buildhooks.h"
#include "geom/eval/evrec/evfoot.h"
#include "geom/math/chordparams.h"

namespace {

// The flag of this preference is passed on as the conversion flag, so it decides whether the
// interpolated curve is requested in power form.
constexpr int kBiConvertPreference = 305;
// Applied as an absolute limit to a fresh row's largest value and as a relative one to each pivot.
constexpr float kBiPivotTolerance = 1.0e-6f;

// Greville abscissa of index i (1-based).
float biGreville(int i, int k, const float* knots) {
  // Averages knots i + 1 to i + k - 1, so k must be at least 2. For order 4 and knots 0, 0, 0, 0,
  // 1, 1, 1, 1, index 2 gives (0 + 0 + 1) / 3 = 1/3.
  double sum = 0.0;
  for (int j = i + 1; j <= i + k - 1; ++j) sum += knots[j - 1];
  return static_cast<float>(sum / (k - 1));
}

// Solves the collocation system at the abscissae for the n control points
// (x, y, z columns). Each row holds at most k neighbouring basis values and
// their columns never move left from row to row, so elimination without
// row exchanges (stable for these totally positive systems) stays inside
// the rows' bands: O(n k^2). The first and last rows are divided by their
// sums; a row whose largest value, or a pivot (relative to its row), falls
// below 1e-6 makes the system singular.
bool biCollocate(int n, int k, const float* knots, const std::vector<float>& abscissae, const float* points,
                 std::vector<float>& solutions) {
  std::vector<double> band(static_cast<size_t>(n) * k, 0.0), rhs(3 * static_cast<size_t>(n));
  std::vector<int> first(static_cast<size_t>(n));
  std::vector<float> triangle(static_cast<size_t>(k) * k);
  // Row i keeps columns first[i] .. first[i] + k - 1 (0-based) in band.
  auto at = [&](int i, int column) -> double& { return band[static_cast<size_t>(i) * k + (column - first[i])]; };
  int previous = 0;
  for (int i = 0; i < n; ++i) {
    int offset = 0;
    SGM_BSPLINE_BASIS(&n, &k, knots, &abscissae[i], triangle.data(), &offset);
    // The start is held within 0 to n - k so that k columns always fit, and never moves left of
    // the previous row's, which the elimination relies on.
    first[i] = std::max(previous, std::min(std::max(offset, 0), n - k));
    previous = first[i];
    double rowMax = 0.0;
    for (int j = 1; j <= k; ++j) {
      const int column = offset + j - 1;
      if (column < 0 || column >= n) continue;
      // A basis value that belongs to the system but has no place in the band makes the solve fail
      // instead of being dropped.
      if (column < first[i] || column >= first[i] + k) return false;
      const double value = triangle[(k - 1) * k + j - 1];
      at(i, column) = value;
      rowMax = std::max(rowMax, std::fabs(value));
    }
    // The end rows then add up to 1 even if columns outside the system were skipped above. Their
    // largest value is measured again because the division changed it.
    if (i == 0 || i == n - 1) {
      double sum = 0.0;
      for (int c = 0; c < k; ++c) sum += band[static_cast<size_t>(i) * k + c];
      if (sum != 0.0)
        for (int c = 0; c < k; ++c) band[static_cast<size_t>(i) * k + c] /= sum;
      rowMax = 0.0;
      for (int c = 0; c < k; ++c) rowMax = std::max(rowMax, std::fabs(band[static_cast<size_t>(i) * k + c]));
    }
    // Written as a negated comparison so that a NaN fails too.
    if (!(rowMax >= kBiPivotTolerance)) return false;
    for (int c = 0; c < 3; ++c) rhs[static_cast<size_t>(c) * n + i] = points[3 * i + c];
  }
  // Forward elimination: column j is cleared below row j in the rows whose
  // band starts at or before j.
  for (int j = 0; j < n; ++j) {
    double scale = 0.0;
    for (int c = 0; c < k; ++c) scale = std::max(scale, std::fabs(band[static_cast<size_t>(j) * k + c]));
    if (j < first[j] || j >= first[j] + k) return false;
    const double pivot = at(j, j);
    if (!(std::fabs(pivot) >= kBiPivotTolerance * scale)) return false;
    // Band starts never decrease, so the first row starting right of j ends the scan. Column j
    // also lies inside row r, since j < first[j] + k <= first[r] + k.
    for (int r = j + 1; r < n && first[r] <= j; ++r) {
      const double factor = at(r, j) / pivot;
      if (factor == 0.0) continue;
      // Row j ends no further right than row r, so subtracting it creates no entry outside the
      // band. With k = 4, a row covering columns 0 to 3 is taken from one covering 1 to 4.
      const int end = std::min(first[j] + k, n);
      for (int c = j; c < end; ++c) {
        if (c >= first[r] + k) return false;
        at(r, c) -= factor * at(j, c);
      }
      for (int q = 0; q < 3; ++q) rhs[static_cast<size_t>(q) * n + r] -= factor * rhs[static_cast<size_t>(q) * n + j];
    }
  }
  solutions.assign(3 * static_cast<size_t>(n), 0.0f);
  std::vector<double> x(3 * static_cast<size_t>(n));
  // Back substitution runs from the last row up, since each row needs the unknowns to its right.
  // It stays in double and is narrowed to float only afterwards.
  for (int j = n - 1; j >= 0; --j) {
    const int end = std::min(first[j] + k, n);
    for (int q = 0; q < 3; ++q) {
      double value = rhs[static_cast<size_t>(q) * n + j];
      for (int c = j + 1; c < end; ++c) value -= at(j, c) * x[static_cast<size_t>(q) * n + c];
      x[static_cast<size_t>(q) * n + j] = value / at(j, j);
    }
  }
  for (size_t i = 0; i < x.size(); ++i) {
    // A false return may leave solutions partly filled; both callers return without using it.
    if (!std::isfinite(x[i])) return false;
    solutions[i] = static_cast<float>(x[i]);
  }
  return true;
}

}  // namespace

void SGM_BSPLINE_BASIS(const int* np, const int* kp, const float* knots, const float* tp, float* triangle,
                       int* offset) {
  const int n = *np, k = *kp, last = n + k;
  const float t = *tp;
  auto T = [&](int i) { return knots[i - 1]; };
  // The non-empty span holding t is the one before the first knot above t
  // (knots are non-decreasing); else the last knot below t; else n + k - 1.
  int a = static_cast<int>(std::upper_bound(knots, knots + last, t) - knots);  // 1-based: t(a + 1) > t
  // At or past the last knot no knot lies above t, so the span ending at t is used. For knots 0,
  // 0, 0, 0, 1, 1, 1, 1 and t = 1 this gives a = 4 and offset 0, the same span as for t = 0.5.
  if (a < 1 || a >= last) {
    a = static_cast<int>(std::lower_bound(knots, knots + last, t) - knots);  // t(a) < t <= t(a + 1)
    if (a < 1) a = last - 1;
  }
  *offset = a - k;
  for (int i = 0; i < k * k; ++i) triangle[i] = 0.0f;
  auto E = [&](int i, int j) -> float& { return triangle[(i - 1) * k + j - 1]; };
  // Row i holds the order-i values and column j belongs to basis function offset + j, so the
  // recurrence starts from the single order-1 function that is 1 on the span. Row k is the one
  // biCollocate reads; at t = 0.5 in the example above it is 0.125, 0.375, 0.375, 0.125.
  E(1, k) = 1.0f;
  for (int i = 2; i <= k; ++i)
    for (int j = 1; j <= k; ++j) {
      const int m = a + j - k;
      float value = 0.0f;
      if (m >= 1 && m + i - 1 <= last) {
        const float d = T(m + i - 1) - T(m);
        // A repeated knot makes d zero, and the term then counts as 0. The index tests do the same
        // for functions that would need knots outside the array.
        if (d != 0.0f) value = (t - T(m)) * E(i - 1, j) / d;
      }
      if (j < k && m + 1 >= 1 && m + i <= last) {
        const float d = T(m + i) - T(m + 1);
        if (d != 0.0f) value += (T(m + i) - t) * E(i - 1, j + 1) / d;
      }
      // Tiny values are cleared at each order, so the cleared value also feeds the next one.
      E(i, j) = std::fabs(value) < 1.0e-6f ? 0.0f : value;
    }
}

void SGM_SOLVE_MULTI_RHS(float* matrix, float* solutions, const float* rhs, const int* np, const int* count,
                         const float* tolerance, int* status) {
  const int n = *np;
  // The matrix is stored by columns, so a row is read with stride n. Its first and last rows are
  // scaled in the caller's array, while rhs stays as given.
  for (int row : {0, n - 1}) {
    float sum = 0.0f;
    for (int j = 0; j < n; ++j) sum += matrix[static_cast<size_t>(j) * n + row];
    if (sum != 0.0f)
      for (int j = 0; j < n; ++j) matrix[static_cast<size_t>(j) * n + row] /= sum;
  }
  *status = 1;
  std::vector<float> work(static_cast<size_t>(n) * n), b(static_cast<size_t>(n)), scale(static_cast<size_t>(n));
  std::vector<int> pivot(static_cast<size_t>(n));
  for (int r = 0; r < *count; ++r) {
    // Each right-hand side starts from a fresh copy, so the scaled matrix stays intact whatever
    // the solver does to its working arrays.
    work.assign(matrix, matrix + static_cast<size_t>(n) * n);
    b.assign(rhs + static_cast<size_t>(r) * n, rhs + static_cast<size_t>(r + 1) * n);
    int st = 0;
    SOLVE_LINEAR_SCALED_PIVOT(work.data(), solutions + static_cast<size_t>(r) * n, b.data(), np, tolerance,
                              pivot.data(), scale.data(), &st);
    // The first failure ends the run with the solver's status; solution columns already written
    // stay.
    if (st != 0) {
      *status = st;
      return;
    }
  }
  *status = 0;
}

void SGM_BSPLINE_INTERPOLATE_CLOSED(const int* np, const int* kp, float* points, float* knots, int* status) {
  const int n = *np, k = *kp;
  *status = 1;
  if (n < k || k < 2) return;
  std::vector<float> abscissae(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) abscissae[i - 1] = biGreville(i, k, knots);
  // Taken before the knots change, as they define the new 0 and 1. With uniform knots 0 to 13, n =
  // 10 and k = 4, E is 5 and F is 8, so knot 5 maps to 0 and knot 8 to 1.
  const float E = biGreville(k, k, knots), F = biGreville(n - k + 1, k, knots);
  std::vector<float> solutions;
  // Returning here leaves the caller's points and knots unchanged.
  if (!biCollocate(n, k, knots, abscissae, points, solutions)) return;
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) points[3 * i + c] = solutions[static_cast<size_t>(c) * n + i];
  if (F - E > 0.0f)
    for (int i = 0; i < n + k; ++i) knots[i] = (knots[i] - E) / (F - E);
  *status = 0;
}

void SGM_BSPLINE_CURVE_THROUGH_POINTS(const int* np, const int* kp, const int* knotFlag, const float* points,
                                      const int* tangentFlag, float* knots, int32_t* blob, int* status) {
  const int n = *np, k = *kp;
  *status = 1;
  if (n < k || k < 2) return;
  // With both flags 0 the caller's knots are used; otherwise they are computed here and knots is
  // overwritten.
  if (*knotFlag != 0 || *tangentFlag != 0) {
    float ts[3], te[3];
    double ls = 0.0, le = 0.0;
    for (int c = 0; c < 3; ++c) {
      ts[c] = points[3 + c] - points[c];
      te[c] = points[3 * (n - 1) + c] - points[3 * (n - 2) + c];
      ls += static_cast<double>(ts[c]) * ts[c];
      le += static_cast<double>(te[c]) * te[c];
    }
    // A first or last pair of coincident points has no direction to normalise, so the call fails
    // with status 1.
    if (!(ls > 0.0) || !(le > 0.0)) return;
    for (int c = 0; c < 3; ++c)
      ts[c] = static_cast<float>(ts[c] / std::sqrt(ls)), te[c] = static_cast<float>(te[c] / std::sqrt(le));
    // For n = 5 and k = 4 this takes points 2 to 4 and fills knots[3] to knots[5]; the loop below
    // sets knots[0..2] to 0 and knots[6..8] to 1.
    const int count = n - k + 2, ld = 3, nc = 3, first = (k - 2) / 2;
    float lengths[2];
    CHORD_LENGTH_PARAMS(&count, &ld, &nc, points + 3 * first, ts, te, tangentFlag, knots + (k - 1), lengths);
    for (int i = 0; i < k - 1; ++i) knots[i] = 0.0f, knots[n + 1 + i] = 1.0f;
  }
  std::vector<float> abscissae(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) abscissae[i - 1] = biGreville(i, k, knots);
  // Pinned to the stored range 0 to 1, so the curve starts and ends at the first and last point.
  // Given knots must therefore already have t(k) = 0 and t(n + 1) = 1: the builder's normalisation
  // would move the knots but not these parameters.
  abscissae[0] = 0.0f, abscissae[n - 1] = 1.0f;
  std::vector<float> solutions;
  if (!biCollocate(n, k, knots, abscissae, points, solutions)) return;
  std::vector<float> control(3 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) control[3 * i + c] = solutions[static_cast<size_t>(c) * n + i];
  const int preference = kBiConvertPreference;
  const int convert = SGM_GET_PREF_FLAG(&preference);
  // A knotCount of n + k makes the builder keep these knots. With 0 it would derive new ones from
  // the control points, and the curve would no longer pass through the given points.
  const int rational = 0, tangent = 0, knotCount = n + k, d = 3, flag = 0, origin = 0;
  float start = 0.0f, end = 1.0f;
  SGM_BUILD_FORM102_FROM_POINTS(&n, &k, &rational, &tangent, &knotCount, &d, control.data(), nullptr, knots, &flag,
                                nullptr, &start, &end, &origin, &convert, blob, status);
}
