// Surface forms built on nested curves: the surface of revolution, the
// ruled surface and the bilinearly blended Coons surface.
#include <algorithm>
#include <cmath>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfforms.h"
#include "geom/eval/geosurfutil.h"

namespace {

using sgmsrf::real;

// Orders outside 0 to 3 are brought to the nearest end instead of being refused.
int crvsrfOrder(int n) { return n < 0 ? 0 : (n > 3 ? 3 : n); }

// Curve point and derivatives (four 3-vectors) of a curve blob; the curve
// evaluator's status.
int crvsrfCurve(const int32_t* blob, double t, int order, double* c) {
  double r[12 * 4] = {};
  int st = 0;
  CrvevlDbl(blob, t, order, r, &st);
  // c is written only on success, so after a failure it keeps what the caller put there.
  if (st == 0) std::copy(r, r + 12, c);
  return st;
}

// Hermite parameter map over b breakpoints at word `at`, its segment values
// following the breakpoints: value and derivatives up to n into m[4].
void crvsrfHermiteMap(const int32_t* data, int at, double u, int n, double* m) {
  const int b = data[at];
  const int32_t* breaks = data + at + 1;
  const int32_t* values = breaks + b;
  // j is the right end of the segment. The search stops at the last one, so u beyond the breaks is
  // extrapolated from the nearest segment. A value on a break belongs to the segment before it:
  // with breaks 0, 0.5, 1 and u = 0.5 the first is used at s = 1.
  int j = 1;
  while (j < b - 1 && !(u <= real(breaks, j))) ++j;
  const double d = real(breaks, j) - real(breaks, j - 1);
  const double s = (u - real(breaks, j - 1)) / d;
  double h[20] = {};
  HermiteBasisDbl(s, 4, h);
  const int32_t* c = values + 4 * (j - 1);
  // The basis is differentiated by the local parameter, so derivative k is divided by the segment
  // length to the power k.
  double scale = 1.0;
  for (int k = 0; k < 4; ++k) {
    m[k] = 0.0;
    if (k > n) continue;
    for (int q = 0; q < 4; ++q) m[k] += h[4 * k + q] * real(c, q);
    m[k] /= scale;
    scale *= d;
  }
}

}  // namespace

// Turns a generator point, given with its derivatives in gen, about the axis through A. D is used
// without being normalised and so must have unit length. Each vector is split into F along the
// axis, R across it and B, which is R turned by a quarter.
void REVOLVED_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, const double* gen,
                               const float* tol, double* out, int* status) {
  const int order = crvsrfOrder(*n);
  const double A[3] = {real(data, 0), real(data, 1), real(data, 2)};
  const double D[3] = {real(data, 3), real(data, 4), real(data, 5)};
  const double t0 = real(data, 6), t1 = real(data, 7), dth = t1 - t0;
  // The single-precision value of a full turn, so that an angle range stored as that same float is
  // not clipped.
  constexpr double kTwoPi = 6.2831855f;
  double a = *v * dth;
  if (std::fabs(a) > kTwoPi) a = *v >= 0.0 ? kTwoPi : -kTwoPi;
  const double th = t0 + a, ct = std::cos(th), st = std::sin(th);
  // F, R, B of the point (k = 0) and of its derivatives (k = 1, 2).
  double F[3][3], R[3][3], B[3][3];
  for (int k = 0; k < 3; ++k) {
    const double* c = gen + 3 * k;
    double rel[3];
    for (int q = 0; q < 3; ++q) rel[q] = k == 0 ? c[q] - A[q] : c[q];
    const double along = sgmsrf::dot(D, rel);
    for (int q = 0; q < 3; ++q) {
      F[k][q] = (k == 0 ? A[q] : 0.0) + along * D[q];
      // F and R add up to the generator vector, so at angle 0 the point is the generator point
      // itself.
      R[k][q] = c[q] - F[k][q];
    }
    sgmsrf::cross(D, R[k], B[k]);
  }
  double full[SGM_SURFACE_RESULT_DOUBLES] = {};
  for (int q = 0; q < 3; ++q) {
    full[q] = ct * R[0][q] + F[0][q] + st * B[0][q];
    full[6 + q] = ct * R[1][q] + F[1][q] + st * B[1][q];
    // dth is the angle swept per unit of v; it enters once for each derivative in v.
    full[9 + q] = dth * (ct * B[0][q] - st * R[0][q]);
    full[12 + q] = ct * R[2][q] + F[2][q] + st * B[2][q];
    full[15 + q] = -dth * dth * (ct * R[0][q] + st * B[0][q]);
    full[18 + q] = dth * (ct * B[1][q] - st * R[1][q]);
  }
  *status = 0;
  if (order >= 1) {
    double* N = full + 3;
    const double *pu = full + 6, *pv = full + 9, *W = full + 18;
    sgmsrf::cross(pu, pv, N);
    // A point on the axis has no V derivative, so the cross product is unusable there.
    if (!(sgmsrf::dot(N, N) > *tol && sgmsrf::dot(R[0], R[0]) > *tol)) {
      const float tol2 = 0.01f * *tol;
      bool formed = false;
      // Near u = 0 the V derivative grows like u times W, near u = 1 like -(1 - u) times W. W can
      // thus stand in for it, with the factors swapped at the far end to keep the normal's side.
      if (sgmsrf::dot(W, W) > tol2) {
        if (*u <= 1e-6)
          sgmsrf::cross(pu, W, N), formed = true;
        else if (*u >= 1.0 - 1e-6)
          sgmsrf::cross(W, pu, N), formed = true;
      }
      if (formed && sgmsrf::dot(N, N) > *tol) {
        // Shortens the substitute normal without changing its direction; a caller has to normalise
        // it before use.
        for (int q = 0; q < 3; ++q) N[q] *= static_cast<double>(1e-6f);
      } else {
        sgmsrf::set(N, 0.0, 0.0, 0.0);
        *status = 2;
      }
    }
  }
  sgmsrf::copyRecord(full, order, out);
}

void SrfevlDblForm1004(const int32_t* data, double s, double t, int order, int, float tol, double* work, int* status) {
  double c[12] = {};
  // The generator curve follows the eight reals of axis and angles. It is evaluated to second
  // order whatever was asked, since the full record is formed before it is cut to the order.
  if (crvsrfCurve(data + 8, s, 2, c) != 0) {
    *status = 1;
    return;
  }
  REVOLVED_SURFACE_EVAL_DBL(data, &s, &t, &order, c, &tol, work, status);
}

void RULED_UV_MAPS_EVAL_DBL(const int32_t* data, const double* u, const int* n, double* map1, double* map2, int* pos1,
                            int* pos2) {
  const int order = crvsrfOrder(*n);
  if (data[0] != 0) {
    // A non-zero first word means that both curves take u unchanged, so the maps are the identity
    // with slope 1.
    for (double* m : {map1, map2}) m[0] = *u, m[1] = 1.0, m[2] = 0.0, m[3] = 0.0;
    *pos1 = 2;
  } else {
    const int b = data[1];
    crvsrfHermiteMap(data, 1, *u, order, map1);
    // A map of b breaks takes 1 + b + 4 (b - 1) = 5b - 3 words. The first starts at word 1, so the
    // second starts at 5b - 2. With 2 and 3 breaks the second map is at word 8 and the first curve
    // at position 21, counted from 1.
    const int second = 5 * b - 2;
    const int c = data[second];
    crvsrfHermiteMap(data, second, *u, order, map2);
    *pos1 = 5 * b + 5 * c - 4;
  }
  *pos2 = *pos1 + data[*pos1];
}

void SrfevlDblForm1005(const int32_t* data, double s, double t, int order, int extrapolate, float tol, double* work,
                       int* status) {
  // Clamped before the maps are read, so that neither the curves nor the blend between them leave
  // their range unless extrapolation is asked for.
  if (extrapolate == 0) s = std::clamp(s, 0.0, 1.0), t = std::clamp(t, 0.0, 1.0);
  const int two = 2;
  double m1[4], m2[4];
  int p1 = 0, p2 = 0;
  RULED_UV_MAPS_EVAL_DBL(data, &s, &two, m1, m2, &p1, &p2);
  double c1[12] = {}, c2[12] = {};
  const int co = order <= 0 ? 0 : 2;
  if (crvsrfCurve(data + p1 - 1, m1[0], co, c1) != 0 || crvsrfCurve(data + p2 - 1, m2[0], co, c2) != 0) {
    *status = 1;
    return;
  }
  for (int q = 0; q < 3; ++q) {
    // The curves are differentiated by their own parameter, so the slope of each map is multiplied
    // in.
    const double a1 = c1[3 + q] * m1[1], a2 = c2[3 + q] * m2[1];
    work[q] = c1[q] + t * (c2[q] - c1[q]);
    work[6 + q] = (1.0 - t) * a1 + t * a2;
    work[9 + q] = c2[q] - c1[q];
    // Chain rule for the second derivative: C'' times the squared slope of the map plus C' times
    // the map's second derivative.
    work[12 + q] = (1.0 - t) * (c1[6 + q] * m1[1] * m1[1] + c1[3 + q] * m1[2]) +
                   t * (c2[6 + q] * m2[1] * m2[1] + c2[3 + q] * m2[2]);
    work[15 + q] = 0.0;
    work[18 + q] = a2 - a1;
  }
  *status = 0;
  // No normal has been formed above, so every order from 1 up gets it from this call, which may
  // also change the status.
  if (order >= 1) SrfevlDblRecoverNormal(work, s, t, tol, status);
}

void COONS_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, double* out,
                            int* status) {
  int index[5];
  // Five positions counted from 1: four boundary curves, then the corner points.
  std::copy(data, data + 5, index);
  // Cu0 at v, Cv1 at u, Cu1 at v, Cv0 at u.
  double c[4][12] = {};
  // The first and third curves run along v, the second and fourth along u, so the parameters
  // alternate.
  const double at[4] = {*v, *u, *v, *u};
  for (int k = 0; k < 4; ++k) {
    const int st = crvsrfCurve(data + index[k] - 1, at[k], 2, c[k]);
    if (st != 0) {
      *status = st;
      return;
    }
  }
  *status = 0;
  const double *cu0 = c[0], *cv1 = c[1], *cu1 = c[2], *cv0 = c[3];
  const int32_t* corners = data + index[4] - 1;
  const int order = crvsrfOrder(*n);
  const double a = 1.0 - *u, b = 1.0 - *v, U = *u, V = *v;
  double full[SGM_SURFACE_RESULT_DOUBLES] = {};
  for (int q = 0; q < 3; ++q) {
    // The corners are stored going round the square, so p11 comes before p10.
    const double p00 = real(corners, q), p01 = real(corners, 3 + q), p11 = real(corners, 6 + q),
                 p10 = real(corners, 9 + q);
    // Adds the two ruled surfaces between opposite sides and takes off the bilinear patch of the
    // corners, which was counted twice. At u = v = 0 this leaves cu0 + cv0 - p00, which is the
    // corner if the curves meet there.
    full[q] =
        a * cu0[q] + U * cu1[q] + b * cv0[q] + V * cv1[q] - (a * b * p00 + a * V * p01 + U * V * p11 + U * b * p10);
    full[6 + q] = cu1[q] - cu0[q] + b * cv0[3 + q] + V * cv1[3 + q] + b * p00 + V * p01 - V * p11 - b * p10;
    full[9 + q] = a * cu0[3 + q] + U * cu1[3 + q] + cv1[q] - cv0[q] + a * p00 - a * p01 - U * p11 + U * p10;
    // The blend and the corner patch are linear in u, so only the curves along u contribute.
    full[12 + q] = b * cv0[6 + q] + V * cv1[6 + q];
    full[15 + q] = a * cu0[6 + q] + U * cu1[6 + q];
    full[18 + q] = cu1[3 + q] - cu0[3 + q] - cv0[3 + q] + cv1[3 + q] - p00 + p01 - p11 + p10;
  }
  sgmsrf::cross(full + 6, full + 9, full + 3);
  out[0] = full[0], out[1] = full[1], out[2] = full[2];
  // Parts of the record above the order asked for are left untouched in out; the mixed derivative
  // at 18 is written only at order 3.
  if (order >= 1) std::copy(full + 3, full + 12, out + 3);
  if (order >= 2) std::copy(full + 12, full + 18, out + 12);
  if (order >= 3) std::copy(full + 18, full + 21, out + 18);
}

void SrfevlDblForm1011(const int32_t* data, double s, double t, int order, double* work, int* status) {
  COONS_SURFACE_EVAL_DBL(data, &s, &t, &order, work, status);
}
