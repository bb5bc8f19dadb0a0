// Surfaces given on another surface (forms 1008 and 1037) and their Coons
// parameter map.
#include <cmath>

#include "geom/eval/sgmbasis.h"
#include "geom/eval/sgmcubicseg.h"
#include "geom/eval/sgmsurface.h"
#include "geom/eval/sgmsurfmore.h"
#include "geom/eval/sgmsurfutil.h"

namespace {

// One Hermite boundary curve in parameter space at x: value, first and
// second derivative of (u, v) by x, two doubles each. Returns the number of
// words the curve takes (9 m + 2).
int coonsBoundary(const int32_t* curve, double x, double* val, double* d1, double* d2) {
  // The curve is laid out as m, then m + 1 breakpoints, then 8 words per segment: 1 + (m + 1) + 8
  // m = 9 m + 2, so m = 3 takes 29 words.
  const int m = curve[0];
  const int nb = m + 1;
  const int32_t* breaks = curve + 1;
  const int32_t* segs = breaks + nb;
  const float xf = static_cast<float>(x);
  int i = m >= 1 ? FIND_SPAN(&nb, breaks, &xf) : 0;
  double out[6] = {};
  if (m >= 1) {
    // Spans count from 1, span i running from break i - 1 to break i. An x before the first break
    // uses span 1 with a negative s, which extrapolates.
    if (i < 1) i = 1;
    double delta = sgmsrf::real(breaks, i) - sgmsrf::real(breaks, i - 1);
    double s = 0.0;
    if (std::fabs(delta) > 1e-12) {
      s = (x - sgmsrf::real(breaks, i - 1)) / delta;
    } else if (m > 1) {
      // A span of no width cannot be divided by, so a neighbour answers instead. With breaks 0,
      // 0.5, 0.5, 1 and x = 0.5 in span 2, span 1 is taken and s = 1, its end.
      i = i == 1 ? 2 : i - 1;
      delta = sgmsrf::real(breaks, i) - sgmsrf::real(breaks, i - 1);
      s = std::fabs(delta) > 1e-12 ? (x - sgmsrf::real(breaks, i - 1)) / delta : 0.0;
    }
    const int d = 2, n = 2;
    HERMITE_SEGMENT_EVAL_N_DBL(&d, reinterpret_cast<const float*>(segs + 8 * (i - 1)), &s, &n, out);
    if (!(std::fabs(delta) > 1e-12)) delta = 1.0;
    // The segment gives derivatives by s, and s = (x - start) / delta. A width of 0.25 therefore
    // multiplies first derivatives by 4 and second ones by 16.
    for (int c = 0; c < 2; ++c) out[2 + c] /= delta, out[4 + c] /= delta * delta;
  }
  for (int c = 0; c < 2; ++c) val[c] = out[c], d1[c] = out[2 + c], d2[c] = out[4 + c];
  return 9 * m + 2;
}

// Adjusts a mapped base parameter by the base's closed (word 22 or 23) and
// extrapolation (word 24) flags.
double adjustBaseParam(double x, int closed, int extrapolate) {
  if (closed == 1) {
    // Only one period is removed: 1.2 becomes 0.2, but 2.3 becomes 1.3. Values within 0.00005
    // outside the range stay as they are, so a point on the seam does not jump to the other side.
    if (x > 1.00005) x -= 1.0;
    if (x < -0.00005) x += 1.0;
    return x;
  }
  if (extrapolate == 0) x = x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
  return x;
}

}  // namespace

void COONS_UV_MAP_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, double* out,
                           int* status) {
  const double U = *u, V = *v;
  double A[2], A1[2], A2[2], B[2], B1[2], B2[2], C[2], C1[2], C2[2], D[2], D1[2], D2[2];
  const int32_t* p = data + 1;
  // The curves have varying lengths, so each call's word count leads to the next one. The order A,
  // B, C, D must stand, and p ends on the corners.
  p += coonsBoundary(p, V, A, A1, A2);
  p += coonsBoundary(p, U, B, B1, B2);
  p += coonsBoundary(p, V, C, C1, C2);
  p += coonsBoundary(p, U, D, D1, D2);
  double K[4][2];
  for (int k = 0; k < 4; ++k) K[k][0] = sgmsrf::real(p, 2 * k), K[k][1] = sgmsrf::real(p, 2 * k + 1);
  for (int c = 0; c < 2; ++c) {
    // Each pair of opposite curves is blended linearly and the two blends are added. This counts
    // the corners twice, so their bilinear blend is taken off: at U = V = 0 the sum is A(0) + D(0)
    // - M(0,0).
    out[c] = (1 - U) * A[c] + U * C[c] + (1 - V) * D[c] + V * B[c] -
             ((1 - U) * (1 - V) * K[0][c] + (1 - U) * V * K[1][c] + U * V * K[2][c] + U * (1 - V) * K[3][c]);
    if (*n >= 1) {
      out[2 + c] = -A1[c] + C1[c] - D1[c] + B1[c] - (K[0][c] - K[1][c] + K[2][c] - K[3][c]);
      out[4 + c] = -A[c] + C[c] + (1 - V) * D1[c] + V * B1[c] -
                   (-(1 - V) * K[0][c] - V * K[1][c] + V * K[2][c] + (1 - V) * K[3][c]);
      out[6 + c] = (1 - U) * A1[c] + U * C1[c] - D[c] + B[c] -
                   (-(1 - U) * K[0][c] + (1 - U) * K[1][c] + U * K[2][c] - U * K[3][c]);
    }
    if (*n >= 2) {
      // The blend of A and C and the corner term are linear in U, so only D and B contribute to
      // M_uu; likewise only A and C to M_vv.
      out[8 + c] = (1 - V) * D2[c] + V * B2[c];
      out[10 + c] = (1 - U) * A2[c] + U * C2[c];
    }
  }
  *status = 0;
}

void SURFACE_PARAM_MAP_EVAL(const int32_t* data, const double* s, const double* t, const int* order, double* out,
                            int* status) {
  COONS_UV_MAP_EVAL_DBL(data, s, t, order, out, status);
}

int SURFACE_PARAM_MAP_EVAL_SHIM(const int32_t* data, double s, double t, int order, double* out, int* status) {
  SURFACE_PARAM_MAP_EVAL(data, &s, &t, &order, out, status);
  return 0;
}

void SrfevlDblForm1008(const int32_t* data, double s, double t, int order, int flag1, int flag2, float tol,
                       double* work, int* status) {
  if (flag1 == 0) s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
  if (flag2 == 0) t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  // Any derivative request asks for all second derivatives, because the normal recovery below
  // needs them even at order 1.
  const int inner = order >= 1 ? 3 : order;
  double map[12] = {};
  int st = 0;
  SURFACE_PARAM_MAP_EVAL(data, &s, &t, &inner, map, &st);
  if (st != 0) {
    *status = st;
    return;
  }
  // Word 0 is an offset from the start of this form's data, counted from 0.
  const int32_t* base = data + data[0];
  const double bs = adjustBaseParam(map[0], base[22], base[24]);
  const double bt = adjustBaseParam(map[1], base[23], base[24]);
  double b[SGM_SURFACE_RESULT_DOUBLES] = {};
  SrfevlDbl(base, bs, bt, inner, b, &st);
  if (st == 1) {
    *status = 1;
    return;
  }
  *status = st;
  sgmsrf::set(work, b[0], b[1], b[2]);
  if (order < 1) return;
  const double sST = map[2], tST = map[3], sS = map[4], tS = map[5], sT = map[6], tT = map[7];
  const double sSS = map[8], tSS = map[9], sTT = map[10], tTT = map[11];
  const double *Bs = b + 6, *Bt = b + 9, *Bss = b + 12, *Btt = b + 15, *Bst = b + 18;
  double *PS = work + 6, *PT = work + 9, *PSS = work + 12, *PTT = work + 15, *PST = work + 18;
  for (int c = 0; c < 3; ++c) {
    PS[c] = sS * Bs[c] + tS * Bt[c];
    PT[c] = sT * Bs[c] + tT * Bt[c];
    // Chain rule for second derivatives: the quadratic terms carry the base's curvature, the last
    // two the bending of the map itself.
    PSS[c] = sS * sS * Bss[c] + 2 * sS * tS * Bst[c] + tS * tS * Btt[c] + sSS * Bs[c] + tSS * Bt[c];
    PTT[c] = sT * sT * Bss[c] + 2 * sT * tT * Bst[c] + tT * tT * Btt[c] + sTT * Bs[c] + tTT * Bt[c];
    PST[c] = sS * sT * Bss[c] + (sS * tT + sT * tS) * Bst[c] + tS * tT * Btt[c] + sST * Bs[c] + tST * Bt[c];
  }
  double* N = work + 3;
  sgmsrf::cross(PS, PT, N);
  if (sgmsrf::dot(N, N) >= tol) return;
  const float eps = 0.01f * tol;
  const double lS = sgmsrf::dot(PS, PS), lT = sgmsrf::dot(PT, PT);
  if (lS >= eps && lT > eps) {
    // Both tangents exist but are nearly parallel. The normal is estimated a step of 0.01 towards
    // the middle of the parameter square, from the derivatives of PS x PT by S and T; the product
    // itself, close to zero, is left out.
    const double ds = s < 0.5 ? 0.01 : -0.01, dt = t < 0.5 ? 0.01 : -0.01;
    double a[3], bb[3], c3[3], d[3];
    sgmsrf::cross(PSS, PT, a), sgmsrf::cross(PS, PST, bb), sgmsrf::cross(PST, PT, c3), sgmsrf::cross(PS, PTT, d);
    for (int k = 0; k < 3; ++k) N[k] = ds * (a[k] + bb[k]) + dt * (c3[k] + d[k]);
  } else if (lS >= eps) {
    // PT vanishes where an edge of constant S shrinks to a point. Near s = 0, PT is about s PST,
    // so the normal follows PS x PST; near s = 1 the factor s - 1 is negative and the order swaps.
    // Away from both edges no direction is available.
    if (s <= 1e-6)
      sgmsrf::cross(PS, PST, N);
    else if (1.0 - s <= 1e-6)
      sgmsrf::cross(PST, PS, N);
    else
      sgmsrf::set(N, 0.0, 0.0, 0.0);
  } else {
    // The same limit with the roles exchanged: PS is about t PST near t = 0 and (t - 1) PST near t
    // = 1.
    if (t <= 1e-6)
      sgmsrf::cross(PST, PT, N);
    else if (1.0 - t <= 1e-6)
      sgmsrf::cross(PT, PST, N);
    else
      sgmsrf::set(N, 0.0, 0.0, 0.0);
  }
  // A recovered normal carries direction only, so it is rescaled. The negated test also catches a
  // NaN.
  if (!(sgmsrf::dot(N, N) > 0.0) || !sgmsrf::scaleTo(N, 0.0001, 0.0)) {
    sgmsrf::set(N, 0.0, 0.0, 0.0);
    *status = 2;
  }
}
