/*
 * Cubics are solved in closed form in double, with Newton steps to refine the result; a leading
 * coefficient below tol passes the work to the quadratic solver, which can drop further to a
 * linear equation. The public cubic solvers run in two stages: rootsCubic finds the real roots and
 * the status, then rootsFilter applies the interval. The segment query sits on top of the double
 * solver and shifts a Hermite cubic so that its zeros are the wanted parameters.
 */
#include "geom/math/cubicroots.h"

#include <algorithm>
#include <cmath>

#include "geom/math/hermite.h"

namespace {

// A negative discriminant or a constant of at least tol leaves count 0 with status 0; the cubic
// solvers turn that empty result into -1 themselves.
template <typename Real>
void rootsQuadratic(Real a, Real b, Real c, Real tol, int* count, Real* roots, int* status) {
  *status = 0;
  *count = 0;
  if (std::fabs(a) >= tol) {
    const Real disc = b * b - Real(4) * a * c;
    if (!(disc >= Real(0))) return;
    const Real s = std::sqrt(disc);
    // Giving s the sign of b avoids subtracting nearly equal numbers, and the second root follows
    // from the product of the roots, c / a. For t^2 - 3t + 2, s = 1 and q = 2 give the roots 2 and
    // 1.
    const Real q = b >= Real(0) ? -(b + s) / Real(2) : -(b - s) / Real(2);
    roots[0] = q / a;
    *count = 1;
    // When b and the discriminant are both 0, q is 0 too, and c / q would divide by zero.
    if (std::fabs(q) > tol) {
      roots[1] = c / q;
      if (!(std::fabs(roots[0] - roots[1]) < tol)) *count = 2;
    }
    return;
  }
  if (std::fabs(b) >= tol) {
    roots[0] = -c / b;
    *count = 1;
    return;
  }
  if (std::fabs(c) < tol) *status = -1;
}

// Newton steps on a t^3 + b t^2 + c t + d from r, kept while they lower the
// residual: the closed form loses digits to cancellation when the leading
// coefficient is small beside the others.
double rootsPolish(const double* k, double r) {
  auto f = [k](double t) { return ((k[0] * t + k[1]) * t + k[2]) * t + k[3]; };
  double fr = f(r);
  for (int i = 0; i < 4 && fr != 0.0; ++i) {
    const double d = (3 * k[0] * r + 2 * k[1]) * r + k[2];
    if (d == 0.0 || !std::isfinite(d)) break;
    const double next = r - fr / d, fn = f(next);
    // A step that does not lower the residual is dropped, so the result never has a larger
    // residual than the starting value. The negated test also stops on NaN.
    if (!(std::fabs(fn) < std::fabs(fr))) break;
    r = next, fr = fn;
  }
  return r;
}

// Roots of the cubic, every step in double (the single solver rounds only
// its coefficients and results). Returns the count before filtering.
int rootsCubic(const double* k, double tol, bool single, double* roots, int* status) {
  *status = 0;
  const double a = k[0], b = k[1], c = k[2], d = k[3];
  if (std::fabs(a) < tol) {
    int n = 0;
    if (single) {
      float r[2];
      rootsQuadratic<float>(static_cast<float>(b), static_cast<float>(c), static_cast<float>(d),
                            static_cast<float>(tol), &n, r, status);
      for (int i = 0; i < n; ++i) roots[i] = r[i];
    } else {
      rootsQuadratic<double>(b, c, d, tol, &n, roots, status);
    }
    return *status != 0 ? 0 : n;
  }
  const double a1 = b / a, a2 = c / a, a3 = d / a;
  // Substituting t = x - a1 / 3 removes the quadratic term; the sign of q^3 - r^2 then separates
  // three real roots from one.
  const double q = (a1 * a1 - 3 * a2) / 9;
  const double r = (2 * a1 * a1 * a1 - 9 * a1 * a2 + 27 * a3) / 54;
  const double q3 = q * q * q, r2 = r * r;
  // A double or triple root makes Q^3 - R^2 zero up to rounding: within that
  // rounding the roots are taken as three real ones, so that a repeated root
  // is not lost to the one-root branch.
  const double slack = 64 * 2.220446049250313e-16 * std::max(std::fabs(q3), r2);
  if (q3 - r2 >= -slack) {
    if (q <= 0.0 || !(q3 > 0.0)) {
      // Q = 0 and R = 0: the triple root -A1/3.
      roots[0] = roots[1] = roots[2] = -a1 / 3;
      return 3;
    }
    // The slack lets r^2 slightly exceed q^3, and acos of a value beyond 1 would be NaN.
    const double x = std::clamp(r / std::pow(q, 1.5), -1.0, 1.0);
    const double theta = std::acos(x);
    const double s = std::sqrt(q), pi = 3.14159265358979323846;
    // The roots do not come out sorted: t^3 - 6t^2 + 11t - 6 has q = 1/3, r = 0 and theta = pi /
    // 2, which gives 1, 3, 2.
    roots[0] = rootsPolish(k, -2 * s * std::cos(theta / 3) - a1 / 3);
    roots[1] = rootsPolish(k, -2 * s * std::cos((theta + 2 * pi) / 3) - a1 / 3);
    roots[2] = rootsPolish(k, -2 * s * std::cos((theta + 4 * pi) / 3) - a1 / 3);
    return 3;
  }
  const double sign = r < 0 ? -1.0 : 1.0;
  // Both terms of the sum are nonnegative, so nothing cancels, and f is above 0 for the division
  // below. For t^3 - 8, q = 0 and r = -4 give f = 2 and the root 2.
  const double f = std::cbrt(std::sqrt(r2 - q3) + std::fabs(r));
  roots[0] = rootsPolish(k, -sign * (f + q / f) - a1 / 3);
  return 1;
}

// Rounding to Real comes before the interval test, so the test sees the value that is returned.
// Repeated roots are not merged, so roots needs room for n values.
template <typename Real>
void rootsFilter(const double* found, int n, Real lo, Real hi, Real tol, int* count, Real* roots) {
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    Real r = static_cast<Real>(found[i]);
    if (std::isnan(r) || !(r >= lo - tol && r <= hi + tol)) continue;
    if (r <= lo)
      r = lo;
    else if (r >= hi)
      r = hi;
    roots[kept++] = r;
  }
  *count = kept;
}

}  // namespace

void SOLVE_QUADRATIC_REAL(const double* a, const double* b, const double* c, const double* tol, int* count,
                          double* roots, int* status) {
  rootsQuadratic<double>(*a, *b, *c, *tol, count, roots, status);
}

void SOLVE_QUADRATIC_SINGLE(const float* a, const float* b, const float* c, const float* tol, int* count, float* roots,
                            int* status) {
  rootsQuadratic<float>(*a, *b, *c, *tol, count, roots, status);
}

void SOLVE_CUBIC_REAL(const double* coefficients, const double* lo, const double* hi, const double* tol, int* count,
                      double* roots, int* status) {
  double found[3];
  const int n = rootsCubic(coefficients, *tol, false, found, status);
  *count = 0;
  if (*status != 0) return;
  if (n == 0) {
    *status = -1;
    return;
  }
  rootsFilter<double>(found, n, *lo, *hi, *tol, count, roots);
}

void SOLVE_CUBIC_SINGLE(const float* coefficients, const float* lo, const float* hi, const float* tol, int* count,
                        float* roots, int* status) {
  const double k[4] = {coefficients[0], coefficients[1], coefficients[2], coefficients[3]};
  double found[3];
  const int n = rootsCubic(k, *tol, true, found, status);
  *count = 0;
  if (*status != 0) return;
  if (n == 0) {
    *status = -1;
    return;
  }
  rootsFilter<float>(found, n, *lo, *hi, *tol, count, roots);
}

// A cubic equal to value along its whole length becomes the vanishing polynomial and yields count
// 0. Both output arrays need room for three entries.
void PWC_SOLVE_FOR_COORDINATE(const float* segment, const int* k, const float* value, int* count, float* otherValues,
                              float* parameters, const void* unused) {
  (void)unused;
  *count = 0;
  if (*k != 1 && *k != 2) return;
  double p[4];
  HermiteToPower(segment + 4 * (*k - 1), p);
  p[3] -= *value;
  const double lo = 0.0, hi = 1.0, tol = 1e-6;
  double roots[3];
  int n = 0, status = 0;
  SOLVE_CUBIC_REAL(p, &lo, &hi, &tol, &n, roots, &status);
  if (n == 0 || status != 0) return;
  double o[4];
  // The index 2 - k selects the other coordinate: cubic 1 for k = 1, cubic 0 for k = 2.
  HermiteToPower(segment + 4 * (2 - *k), o);
  for (int j = 0; j < n; ++j) {
    const double t = roots[j];
    parameters[j] = static_cast<float>(t);
    otherValues[j] = static_cast<float>(o[3] + t * (o[2] + t * (o[1] + o[0] * t)));
  }
  *count = n;
}
