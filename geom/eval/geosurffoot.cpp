#include "geom/eval/geosurffoot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geom/eval/geosurface.h"
#include "geom/math/patchreorient.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925;

double footReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

// The point in the surface's own frame: the inverse of the placement of
// words 6 to 17 (three rows of a 3 x 4 matrix). False when singular.
bool footLocal(const int32_t* blob, const double* p, double* q) {
  if (blob[3] == 0) {
    q[0] = p[0], q[1] = p[1], q[2] = p[2];
    return true;
  }
  double m[3][3], r[3];
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 3; ++c) m[row][c] = footReal(blob, 6 + 4 * row + c);
    r[row] = p[row] - footReal(blob, 9 + 4 * row);
  }
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (!(std::fabs(det) > 1e-30)) return false;
  // Cramer's rule, column by column.
  for (int c = 0; c < 3; ++c) {
    double a[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = j == c ? r[i] : m[i][j];
    q[c] = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
            a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0])) /
           det;
  }
  return true;
}

// An angle moved by whole turns as close as it gets to the middle of
// [lo, hi].
double footTurn(double angle, double lo, double hi) {
  return angle + kTwoPi * std::round((0.5 * (lo + hi) - angle) / kTwoPi);
}

// Fraction of value along [lo, hi]; false for an empty range or a value
// outside it.
bool footFraction(double value, double lo, double hi, double* f) {
  const double span = hi - lo;
  if (!(std::fabs(span) > 0.0)) return false;
  *f = (value - lo) / span;
  return *f >= 0.0 && *f <= 1.0;
}

}  // namespace

bool SgmAnalyticFootPoint(const int32_t* blob, const double* point, double* u, double* v) {
  const int32_t form = blob[0], code = blob[4];
  if (code < 0 || code > 7 || blob[5] < 1) return false;
  double q[3];
  if (!footLocal(blob, point, q)) return false;
  const int32_t* data = blob + blob[5] - 1;
  const double a0 = footReal(blob, 18), a1 = footReal(blob, 19), b0 = footReal(blob, 20), b1 = footReal(blob, 21);
  const double radial = std::hypot(q[0], q[1]);
  double S = 0.0, T = 0.0;
  switch (form) {
    case SGM_SURFACE_FORM_PLANE:
      S = q[0], T = q[1];
      break;
    case SGM_SURFACE_FORM_CYLINDER:
      if (!(radial > 1e-12 * (1.0 + std::fabs(q[2])))) return false;
      S = footTurn(std::atan2(q[1], q[0]), a0, a1), T = q[2];
      break;
    case SGM_SURFACE_FORM_SPHERE:
      if (!(std::hypot(radial, q[2]) > 1e-12) || !(radial > 0.0)) return false;
      S = footTurn(std::atan2(q[1], q[0]), a0, a1), T = std::atan2(q[2], radial);
      break;
    case SGM_SURFACE_FORM_TORUS: {
      const double big = footReal(data, 0), r = footReal(data, 1);
      const double s0 = footReal(data, 2), s1 = footReal(data, 3), t0 = footReal(data, 4), t1 = footReal(data, 5);
      if (!(big > r && r > 0.0) || !(radial > 1e-12 * big)) return false;
      const double tube = std::hypot(radial - big, q[2]);
      if (!(tube > 1e-12 * big)) return false;
      // Angles about the axis and round the tube, in the form's own range
      // [s0, s1] x [t0, t1], then as fractions of it.
      const double th = footTurn(std::atan2(q[1], q[0]), s0, s1), ph = footTurn(std::atan2(q[2], radial - big), t0, t1);
      if (!footFraction(th, s0, s1, &S) || !footFraction(ph, t0, t1, &T)) return false;
      break;
    }
    default:
      return false;
  }
  double s, t;
  if (!footFraction(S, a0, a1, &s) || !footFraction(T, b0, b1, &t)) return false;
  PatchOrientationUnmap(code, s, t, u, v);
  return true;
}

namespace {

// The whole-turn-free angle of [lo, hi] nearest to angle: angle itself when
// it lies in the range (after whole turns), else the end nearer round the
// circle.
double footNearestAngle(double angle, double lo, double hi) {
  const double a = footTurn(angle, lo, hi);
  if (a >= lo && a <= hi) return a;
  const double toLo = std::fabs(std::remainder(a - lo, kTwoPi)), toHi = std::fabs(std::remainder(a - hi, kTwoPi));
  return toLo <= toHi ? lo : hi;
}

// True when the placement of words 6 to 17 keeps distances (its 3 x 3 part
// orthonormal within single precision), so that the nearest point in the
// surface's own frame is the nearest point in space.
bool footRigid(const int32_t* blob) {
  if (blob[3] == 0) return true;
  double m[3][3];
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 3; ++c) m[row][c] = footReal(blob, 6 + 4 * row + c);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double g = m[0][i] * m[0][j] + m[1][i] * m[1][j] + m[2][i] * m[2][j];
      if (!(std::fabs(g - (i == j ? 1.0 : 0.0)) <= 1e-5)) return false;
    }
  return true;
}

}  // namespace

bool SgmAnalyticBoundedFootPoint(const int32_t* blob, const double* point, double* u, double* v) {
  const int32_t form = blob[0], code = blob[4];
  if (code < 0 || code > 7 || blob[5] < 1 || blob[24] != 0) return false;
  if (form != SGM_SURFACE_FORM_PLANE && form != SGM_SURFACE_FORM_CYLINDER) return false;
  double q[3];
  if (!footRigid(blob) || !footLocal(blob, point, q)) return false;
  const double a0 = footReal(blob, 18), a1 = footReal(blob, 19), b0 = footReal(blob, 20), b1 = footReal(blob, 21);
  if (!(a1 > a0) || !(b1 > b0)) return false;
  // Both forms part the squared distance into a term of S and one of T.
  double S = 0.0, T = std::clamp(q[form == SGM_SURFACE_FORM_PLANE ? 1 : 2], b0, b1);
  if (form == SGM_SURFACE_FORM_PLANE) {
    S = std::clamp(q[0], a0, a1);
  } else {
    const double r = footReal(blob + blob[5] - 1, 0);
    if (!std::isfinite(r)) return false;
    // -2 rho r cos(S - phi) is least at the angle of the point (or opposite
    // it for a negative radius); on the axis every angle is as near.
    const double radial = std::hypot(q[0], q[1]);
    const double phi = radial > 0.0 ? std::atan2(q[1], q[0]) + (r < 0.0 ? 0.5 * kTwoPi : 0.0) : 0.5 * (a0 + a1);
    S = footNearestAngle(phi, a0, a1);
  }
  if (!std::isfinite(S) || !std::isfinite(T)) return false;
  const double s = std::clamp((S - a0) / (a1 - a0), 0.0, 1.0), t = std::clamp((T - b0) / (b1 - b0), 0.0, 1.0);
  PatchOrientationUnmap(code, s, t, u, v);
  return true;
}
