#include "solidtools/trace/tracelineseg.h"

#include <cmath>

#include "geom/math/cubicroots.h"
#include "geom/math/hermite.h"

namespace tracelineseg_impl {

constexpr double kLow = -1e-5, kHigh = 1.00001;
constexpr double kFlat = 1e-5;
constexpr double kTiny = 1e-20;
constexpr double kLead = 1e-12;
constexpr double kAtStart = 1e-6;

bool inWindow(double s) { return s >= kLow && s <= kHigh; }

double horner(const double* p, double t) { return p[3] + t * (p[2] + t * (p[1] + t * p[0])); }

// Roots of c[0] t^3 + c[1] t^2 + c[2] t + c[3] on the segment. The cubic
// case gives every root the solver keeps in [0, 1] (its non-zero status is
// returned); a quadratic or linear case gives one root in the window, a
// quadratic touch counting only when touchOk. 0, or the failing status with
// no roots.
int segmentRoots(const double* c, bool touchOk, int* n, double* roots) {
  *n = 0;
  if (std::abs(c[3]) <= kAtStart) {
    roots[0] = 0.0;
    *n = 1;
    return 0;
  }
  if (std::abs(c[0]) > kLead) {
    const double lo = 0.0, hi = 1.0, tol = kLead;
    int status = 0;
    SOLVE_CUBIC_REAL(c, &lo, &hi, &tol, n, roots, &status);
    if (status != 0) *n = 0;
    return status;
  }
  if (std::abs(c[1]) <= kLead) {
    if (std::abs(c[2]) <= kLead) return 1;
    const double t = -c[3] / c[2];
    if (!inWindow(t)) return 1;
    roots[0] = t;
    *n = 1;
    return 0;
  }
  const double disc = c[2] * c[2] - 4.0 * c[1] * c[3];
  if (disc < 0.0 || (disc == 0.0 && !touchOk)) return 1;
  const double root = std::sqrt(disc);
  const double ta = (root - c[2]) / (2.0 * c[1]);
  const double tb = (-c[2] - root) / (2.0 * c[1]);
  if (inWindow(ta))
    roots[0] = ta;
  else if (inWindow(tb))
    roots[0] = tb;
  else
    return 1;
  *n = 1;
  return 0;
}

}  // namespace tracelineseg_impl

using namespace tracelineseg_impl;

void LINE_UV_SEGMENT_INTERSECT(const float* seg, const float* x0, const float* y0, const float* x1, const float* y1,
                               float* xi, float* yi, int* status) {
  *status = 1;
  const double X0 = *x0, Y0 = *y0;
  const double dx = static_cast<double>(*x1) - X0, dy = static_cast<double>(*y1) - Y0;
  if (std::abs(dx) <= kTiny && std::abs(dy) <= kTiny) return;
  double a[4], b[4];
  HermiteToPower(seg, a);
  HermiteToPower(seg + 4, b);
  double roots[3];
  int n = 0;

  if (std::abs(dx) >= kFlat && std::abs(dy) >= kFlat) {
    // dy (x(t) - X0) - dx (y(t) - Y0) = 0
    const double c[4] = {dy * a[0] - dx * b[0], dy * a[1] - dx * b[1], dy * a[2] - dx * b[2],
                         dy * (a[3] - X0) - dx * (b[3] - Y0)};
    const int found = segmentRoots(c, false, &n, roots);
    if (found != 0) {
      *status = found;
      return;
    }
    for (int k = 0; k < n; ++k) {
      const double t = roots[k];
      const double x = horner(a, t), y = horner(b, t);
      const double sy = (y - Y0) / dy, sx = (x - X0) / dx;
      if (!inWindow(sx) && !inWindow(sy)) continue;
      *xi = static_cast<float>(x);
      *yi = static_cast<float>(y);
      if (n == 1) {
        *status = 0;
        return;
      }
      double ratio;
      if (sy > sx) {
        if (std::abs(sy) <= kTiny) continue;
        ratio = std::abs(sx / sy);
      } else {
        if (std::abs(sx) <= kTiny) continue;
        ratio = std::abs(sy / sx);
      }
      if (ratio > 0.2) {
        *status = 0;
        return;
      }
    }
    *status = 1;
    return;
  }

  if (std::abs(dx) >= kFlat) {
    // Nearly horizontal: y(t) = Y0.
    const double c[4] = {b[0], b[1], b[2], b[3] - Y0};
    if (segmentRoots(c, true, &n, roots) != 0 || n < 1) return;
    *xi = static_cast<float>(horner(a, roots[0]));
    *yi = static_cast<float>(Y0);
    const double s = (static_cast<double>(*xi) - X0) / dx;
    *status = inWindow(s) ? 0 : 1;
    return;
  }

  // Nearly vertical: x(t) = X0; the cubic must give exactly one root.
  const double c[4] = {a[0], a[1], a[2], a[3] - X0};
  if (segmentRoots(c, true, &n, roots) != 0 || n != 1 || std::abs(dy) < kFlat) return;
  *yi = static_cast<float>(horner(b, roots[0]));
  *xi = static_cast<float>(X0);
  const double s = (static_cast<double>(*yi) - Y0) / dy;
  *status = inWindow(s) ? 0 : 1;
}
