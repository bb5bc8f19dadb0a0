/*
 * Finds the knot span of a parameter and evaluates the B-spline functions that are non-zero there,
 * with their derivatives. The span found by the first function is the s that the second expects.
 * The evaluation builds one triangular table of basis values and knot differences, then combines
 * its entries into derivatives.
 */
#include "geom/math/bsplinebasis.h"

#include <cmath>
#include <utility>

int BsplineFindSpan(int n, int p, const double* U, double x) {
  int last = -1;
  for (int s = p; s <= n - 1; ++s) {
    if (!(U[s] < U[s + 1])) continue;
    last = s;
    if (U[s] <= x && x < U[s + 1]) return s;
    // Reached only when x lies before the first non-empty span, which then serves for
    // extrapolation.
    if (x < U[s]) return s;
  }
  // Knots 0 0 0 1 2 2 2 with n = 4, p = 2 and x = 2 match no half-open span, so the last non-empty
  // one, 3, is returned.
  return last;
}

void BsplineBasisDerivatives(int s, double x, int p, const double* U, std::vector<std::vector<double>>& ders) {
  // In ndu, entry [r][j] with r <= j is a basis value of degree j, and [j][r] below the diagonal
  // is the knot difference that divides it. The two rows of a hold the derivative coefficients of
  // the previous and current order.
  std::vector<std::vector<double>> ndu(p + 1, std::vector<double>(p + 1, 0.0)), a(2, std::vector<double>(p + 1));
  std::vector<double> left(p + 1), right(p + 1);
  auto div = [](double num, double den) { return std::fabs(den) <= 1e-8 ? 0.0 : num / den; };
  ndu[0][0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = x - U[s + 1 - j];
    right[j] = U[s + j] - x;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      // The knot difference itself: the sum of right and left cancels to nothing far outside.
      ndu[j][r] = U[s + r + 1] - U[s + 1 - j + r];
      const double temp = div(ndu[r][j - 1], ndu[j][r]);
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
  ders.assign(p + 1, std::vector<double>(p + 1, 0.0));
  for (int j = 0; j <= p; ++j) ders[0][j] = std::fabs(ndu[j][p]) < 1e-8 ? 0.0 : ndu[j][p];
  for (int r = 0; r <= p; ++r) {
    int s1 = 0, s2 = 1;
    a[0][0] = 1.0;
    for (int q = 1; q <= p; ++q) {
      double dv = 0.0;
      const int rk = r - q, pk = p - q;
      if (r >= q) {
        a[s2][0] = div(a[s1][0], ndu[pk + 1][rk]);
        dv = a[s2][0] * ndu[rk][pk];
      }
      const int j1 = rk >= -1 ? 1 : -rk, j2 = (r - 1 <= pk) ? q - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        a[s2][j] = div(a[s1][j] - a[s1][j - 1], ndu[pk + 1][rk + j]);
        dv += a[s2][j] * ndu[rk + j][pk];
      }
      if (r <= pk) {
        a[s2][q] = div(-a[s1][q - 1], ndu[pk + 1][r]);
        dv += a[s2][q] * ndu[r][pk];
      }
      ders[q][r] = dv;
      std::swap(s1, s2);
    }
  }
  // The factor runs through p! / (p - q)!: for degree 3 the orders 1, 2 and 3 are scaled by 3, 6
  // and 6.
  double f = p;
  for (int q = 1; q <= p; ++q) {
    for (int j = 0; j <= p; ++j) ders[q][j] *= f;
    f *= p - q;
  }
}
