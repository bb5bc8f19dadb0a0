// B-spline basis values and derivatives of one knot span, fused in one
// pass, and the span searches of the spline curve and surface forms. The
// knots are the single-precision words of a blob; the parameter is used in
// double precision throughout.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace sgmbsp {

// Knot i (0-based) of a knot vector stored as single-precision words.
inline double knotAt(const int32_t* knots, int i) {
  float f;
  std::memcpy(&f, knots + i, sizeof f);
  return f;
}

// Span of the curve form's domain [t(k), t(n + 1)] (t 1-based, knots[0] is
// t(1)): the first non-empty [t(i), t(i + 1)), i = k..n, that holds x; the
// first non-empty one for x before it and the last for x after it (and for
// NaN); 0 when every interval of the domain is empty. Binary search.
inline int curveSpan(const int32_t* knots, int n, int k, double x) {
  auto t = [knots](int i) { return knotAt(knots, i - 1); };
  // Largest i in [k, n] with t(i) <= x, or k when there is none.
  int lo = k, hi = n;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (t(mid) <= x)
      lo = mid;
    else
      hi = mid - 1;
  }
  if (t(lo) < t(lo + 1)) return lo;
  if (lo == k && !(t(k) <= x)) {
    for (int i = k + 1; i <= n; ++i)
      if (t(i) < t(i + 1)) return i;
    return 0;
  }
  for (int i = lo - 1; i >= k; --i)
    if (t(i) < t(i + 1)) return i;
  for (int i = lo + 1; i <= n; ++i)
    if (t(i) < t(i + 1)) return i;
  return 0;
}

// Span of one direction of the surface form (1-based, knots t(1..count +
// order)): k with t(k) <= x < t(k + 1) and t(k) != t(k + 1), brought into
// [order, count] (x before t(order) gives order, x at or after t(count)
// gives count). Binary search.
inline int surfaceSpan(const int32_t* knots, int count, int order, double x) {
  int lo = order, hi = count;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (knotAt(knots, mid - 1) <= x)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// Basis values and derivatives up to nd (0..3) of the `order` B-splines
// that are non-zero on the span whose left knot is knots[s] (0-based; the
// functions are those of control points s - order + 1 .. s): ders[q * order
// + r] is the q-th derivative of function r at x. Every level of the
// Cox-de Boor triangle carries its derivatives along
//   D^q N_{r,j} = j (D^(q-1) N_{r-1,j-1} / (t_{r+j} - t_r)
//                    - D^(q-1) N_{r,j-1} / (t_{r+j+1} - t_{r+1})),
// so one set of reciprocals of the knot differences serves the values and
// every derivative. A knot difference of magnitude at most `skip` counts as
// empty: its terms are left out. Derivatives above the degree are 0. work
// holds 7 * order doubles. Order may be an int or a std::integral_constant,
// which lets the compiler unroll the loops of the common orders.
template <class Order>
inline void basisDers(const int32_t* knots, int s, Order order, double x, int nd, double skip, double* ders,
                      double* work) {
  const int p = static_cast<int>(order) - 1;
  double* left = work;
  double* right = left + order;
  double* inv = right + order;
  double* prev = inv + order;  // (nd + 1) * order: the level below
  double* cur = ders;          // built in place, level by level
  // Level 0: N = 1; its derivatives are 0.
  for (int q = 0; q <= nd; ++q) cur[q * order] = q == 0 ? 1.0 : 0.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = x - knotAt(knots, s + 1 - j);
    right[j] = knotAt(knots, s + j) - x;
    // Derivative q of level j is needed when j >= p - nd + q (it feeds the
    // derivative q + 1 of level j + 1 up to nd at level p).
    const int qmax = nd - (p - j) < 0 ? 0 : (nd - (p - j) > j ? j : nd - (p - j));
    for (int q = 0; q <= qmax; ++q)
      for (int r = 0; r < j; ++r) prev[q * order + r] = cur[q * order + r];
    for (int r = 0; r < j; ++r) {
      // The knot difference itself: the sum of right and left cancels to nothing far outside.
      const double den = knotAt(knots, s + r + 1) - knotAt(knots, s + 1 - j + r);
      inv[r] = (den <= skip && den >= -skip) ? 0.0 : 1.0 / den;
    }
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double temp = prev[r] * inv[r];
      cur[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    cur[j] = saved;
    for (int q = 1; q <= qmax; ++q) {
      const double* pq = prev + (q - 1) * order;
      double* cq = cur + q * order;
      double below = 0.0;
      for (int r = 0; r < j; ++r) {
        const double term = pq[r] * inv[r];
        cq[r] = j * (below - term);
        below = term;
      }
      cq[j] = j * below;
    }
  }
  for (int q = p + 1; q <= nd; ++q)
    for (int r = 0; r <= p; ++r) cur[q * order + r] = 0.0;
}

// Calls f(order) with a std::integral_constant for orders 2, 3 and 4 and
// with the int otherwise.
template <class F>
inline void withOrder(int order, F&& f) {
  switch (order) {
    case 2:
      f(std::integral_constant<int, 2>{});
      break;
    case 3:
      f(std::integral_constant<int, 3>{});
      break;
    case 4:
      f(std::integral_constant<int, 4>{});
      break;
    default:
      f(order);
  }
}

}  // namespace sgmbsp
