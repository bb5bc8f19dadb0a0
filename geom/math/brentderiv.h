// One-dimensional minimisation by Brent's method with first derivatives:
// the minimum of f inside the bracket [min(a, c), max(a, c)] from the
// start b, in the precision of Real.
#pragma once

#include <cmath>

// The minimum found: its abscissa x, its value fx, and whether the
// iteration limit stopped the search before the bracket met the tolerance.
template <class Real>
struct BrentDerivResult {
  Real x;
  Real fx;
  bool limited;
};

// f(x, &fx, &dx) gives the value and the derivative at x. The search stops
// when the bracket is within tol * |x| + absTol of its midpoint, or after
// `iterations` steps.
template <class Real, class F>
BrentDerivResult<Real> BrentMinimiseWithDerivative(Real ax, Real bx, Real cx, F f, Real tol, Real absTol,
                                                   int iterations) {
  const auto sign = [](Real magnitude, Real s) { return s >= Real(0) ? std::fabs(magnitude) : -std::fabs(magnitude); };
  Real a = ax < cx ? ax : cx, b = ax < cx ? cx : ax;
  Real x = bx, w = x, v = x, fx, dx;
  f(x, &fx, &dx);
  Real fw = fx, fv = fx, dw = dx, dv = dx, d = 0, e = 0;
  for (int iter = 0; iter < iterations; ++iter) {
    const Real xm = Real(0.5) * (a + b), tol1 = tol * std::fabs(x) + absTol, tol2 = Real(2) * tol1;
    if (std::fabs(x - xm) <= tol2 - Real(0.5) * (b - a)) return {x, fx, false};
    bool bisect = true;
    if (std::fabs(e) > tol1) {
      Real d1 = Real(2) * (b - a), d2 = d1;
      if (dw != dx) d1 = (w - x) * dx / (dx - dw);
      if (dv != dx) d2 = (v - x) * dx / (dx - dv);
      const Real u1 = x + d1, u2 = x + d2;
      const bool ok1 = (a - u1) * (u1 - b) > Real(0) && dx * d1 <= Real(0);
      const bool ok2 = (a - u2) * (u2 - b) > Real(0) && dx * d2 <= Real(0);
      const Real olde = e;
      e = d;
      if (ok1 || ok2) {
        const Real step = ok1 && ok2 ? (std::fabs(d1) < std::fabs(d2) ? d1 : d2) : (ok1 ? d1 : d2);
        if (std::fabs(step) <= std::fabs(Real(0.5) * olde)) {
          d = step;
          const Real u = x + d;
          if (u - a < tol2 || b - u < tol2) d = sign(tol1, xm - x);
          bisect = false;
        }
      }
    }
    if (bisect) {
      e = dx >= Real(0) ? a - x : b - x;
      d = Real(0.5) * e;
    }
    Real u, fu, du;
    if (std::fabs(d) >= tol1) {
      u = x + d;
      f(u, &fu, &du);
    } else {
      u = x + sign(tol1, d);
      f(u, &fu, &du);
      if (fu > fx) return {x, fx, false};
    }
    if (fu <= fx) {
      if (u >= x)
        a = x;
      else
        b = x;
      v = w, fv = fw, dv = dw;
      w = x, fw = fx, dw = dx;
      x = u, fx = fu, dx = du;
    } else {
      if (u < x)
        a = u;
      else
        b = u;
      if (fu <= fw || w == x) {
        v = w, fv = fw, dv = dw;
        w = u, fw = fu, dw = du;
      } else if (fu <= fv || v == x || v == w) {
        v = u, fv = fu, dv = du;
      }
    }
  }
  return {x, fx, true};
}
