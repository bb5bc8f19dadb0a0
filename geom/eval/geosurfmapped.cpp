/*
 * Evaluates a surface whose parameters first pass through a planar Coons map. The map is built
 * from four piecewise cubic side curves and four corners, all read from one packed record, and
 * yields base parameters with their derivatives. The surface evaluation brings these onto the
 * base's parameter range, evaluates the base there and combines both sets of derivatives by the
 * chain rule. The normal is then formed from the composed tangents, with a substitute where they
 * collapse. The remaining entry points expose the map alone, in double or single precision.
 */
#include "geom/eval/geosurfmapped.h"

#include <cmath>
#include <cstring>

#include "geom/eval/geobasis.h"
#include "geom/eval/geocubicseg.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfutil.h"

namespace {

float mapReal(const int32_t* w, int i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

// One boundary curve at x: (u, v), first and second derivatives by x in
// value[0..1], value[2..3], value[4..5]. Returns the words the curve takes.
int mapCurve(const int32_t* curve, double x, double* value) {
  // A curve takes 1 count word, m + 1 breakpoints and 8 m reals, so 9 m + 2 words: 20 for m = 2.
  // The caller finds the next curve by this number.
  const int m = curve[0];
  if (m < 1) {
    // A side without segments contributes zeros and takes two words.
    for (int k = 0; k < 6; ++k) value[k] = 0.0;
    return 2;
  }
  const int32_t* breaks = curve + 1;
  const int nb = m + 1;
  // The span by x itself: x rounded to single precision may land on a
  // joint it lies short of, and take the segment beyond it.
  int i = FindSpanDbl(nb, breaks, x);
  // A parameter before the first breakpoint uses the first segment, with s below 0, so the cubic
  // is extended.
  if (i < 1) i = 1;
  auto b = [breaks](int k) { return static_cast<double>(mapReal(breaks, k - 1)); };
  double delta = b(i + 1) - b(i), s = 0.0;
  int seg = i;
  if (std::fabs(delta) > 1e-12) {
    s = (x - b(i)) / delta;
  } else if (m == 1) {
    s = 0.0;
  } else {
    // A span of no length has no local parameter, so a neighbour stands in: the previous segment,
    // or the second when the first is empty. With breakpoints 0, 0.5, 0.5, 1 and x = 0.5 in span
    // 2, segment 1 is evaluated at s = 1, its end.
    seg = i == 1 ? 2 : i - 1;
    delta = b(seg + 1) - b(seg);
    s = std::fabs(delta) <= 1e-12 ? 0.0 : (x - b(seg)) / delta;
  }
  const float* cubics = reinterpret_cast<const float*>(curve + 1 + nb + 8 * (seg - 1));
  const int d = 2, n = 2;
  double out[6];
  HERMITE_SEGMENT_EVAL_N_DBL(&d, cubics, &s, &n, out);
  // If the neighbour is empty too, the derivatives are left undivided rather than divided by
  // almost zero.
  if (std::fabs(delta) <= 1e-12) delta = 1.0;
  value[0] = out[0], value[1] = out[1];
  // The cubic is differentiated by s = (x - b) / delta, so each derivative by x brings one
  // division by delta.
  value[2] = out[2] / delta, value[3] = out[3] / delta;
  value[4] = out[4] / (delta * delta), value[5] = out[5] / (delta * delta);
  return 2 + nb + 8 * m - 1;
}

// Blends A and C linearly in u, D and B linearly in v, and subtracts the bilinear corner patch
// that both blends contain. At (0, 0) this is A(0) + D(0) - k1, which is k1 when the sides meet
// there. The curves have varying length, so they must be read in stored order; the corners follow
// the last one.
void coonsMap(const int32_t* record, double u, double v, int n, double* out) {
  double A[6], B[6], C[6], D[6];
  const int32_t* p = record + 1;
  p += mapCurve(p, v, A);
  p += mapCurve(p, u, B);
  p += mapCurve(p, v, C);
  p += mapCurve(p, u, D);
  double K[8];
  for (int k = 0; k < 8; ++k) K[k] = mapReal(p, k);
  for (int c = 0; c < 2; ++c) {
    const double k1 = K[c], k2 = K[2 + c], k3 = K[4 + c], k4 = K[6 + c];
    out[c] = (1 - u) * A[c] + u * C[c] + (1 - v) * D[c] + v * B[c] -
             ((1 - u) * (1 - v) * k1 + (1 - u) * v * k2 + u * v * k3 + u * (1 - v) * k4);
    if (n >= 1) {
      out[2 + c] = -A[2 + c] + C[2 + c] - D[2 + c] + B[2 + c] - (k1 - k2 + k3 - k4);
      out[4 + c] = -A[c] + C[c] + (1 - v) * D[2 + c] + v * B[2 + c] - (-(1 - v) * k1 - v * k2 + v * k3 + (1 - v) * k4);
      out[6 + c] = (1 - u) * A[2 + c] + u * C[2 + c] - D[c] + B[c] - (-(1 - u) * k1 + (1 - u) * k2 + u * k3 - u * k4);
    }
    if (n >= 2) {
      // The blending factors and the corner patch are linear in each parameter, so only the curves
      // running along that parameter have a second derivative.
      out[8 + c] = (1 - v) * D[4 + c] + v * B[4 + c];
      out[10 + c] = (1 - u) * A[4 + c] + u * C[4 + c];
    }
  }
}

double clamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

// A mapped parameter brought onto a base: wrapped across a closed seam,
// else clamped unless the base extrapolates.
double onBase(double x, int closed, int extrapolates) {
  // Only one period is taken off: 1.2 becomes 0.2, while 1.00003 is within the margin and stays as
  // it is. A closed direction is not clamped afterwards.
  if (closed == 1) {
    if (x > 1.00005) x -= 1.0;
    if (x < -0.00005) x += 1.0;
    return x;
  }
  return extrapolates != 0 ? x : clamp01(x);
}

using sgmsrf::cross;
using sgmsrf::dot;

}  // namespace

void COONS_UV_MAP_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, double* out,
                           int* status) {
  coonsMap(data, *u, *v, *n, out);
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

void HERMITE_SPLINE_SURFACE_EVAL(const int32_t* record, const float* s, const float* t, const int* order, float* values,
                                 int* status) {
  *status = 0;
  double m[12];
  // The point and first derivatives suffice here. The map's mixed derivative m[2..3] is skipped in
  // the copy, and rounding to float happens only on the results.
  const int n = *order >= 1 ? 1 : 0;
  coonsMap(record, *s, *t, n, m);
  values[0] = static_cast<float>(m[0]), values[1] = static_cast<float>(m[1]);
  if (n >= 1) {
    values[2] = static_cast<float>(m[4]), values[3] = static_cast<float>(m[5]);
    values[4] = static_cast<float>(m[6]), values[5] = static_cast<float>(m[7]);
  }
}

void SrfevlDblForm1008(const int32_t* data, double S, double T, int order, int flag1, int flag2, float tau,
                       double* work, int* status) {
  if (flag1 == 0) S = clamp01(S);
  if (flag2 == 0) T = clamp01(T);
  // From order 1 on, second derivatives are needed whatever was asked, since the substitute normal
  // is built from them.
  const int inner = order >= 1 ? 3 : (order < 0 ? 0 : order);
  double m[12] = {};
  int st = 0;
  SURFACE_PARAM_MAP_EVAL(data, &S, &T, &inner, m, &st);
  if (st != 0) {
    *status = st;
    return;
  }
  const int32_t* base = data + data[0];
  // Words 22 and 23 of the base blob are its closed flags by s and t; word 24 lets it extrapolate
  // in both.
  const double s = onBase(m[0], base[22], base[24]), t = onBase(m[1], base[23], base[24]);
  double B[SGM_SURFACE_RESULT_DOUBLES] = {};
  SrfevlDbl(base, s, t, inner, B, &st);
  // Only status 1 stops here; another status is carried on, as the base's own normal is not used
  // below.
  if (st == 1) {
    *status = 1;
    return;
  }
  *status = st;
  const double *Bs = B + 6, *Bt = B + 9, *Bss = B + 12, *Btt = B + 15, *Bst = B + 18;
  // Capitals are the outer parameters: sS is the derivative of base parameter s by S. The map
  // stores its mixed derivative ahead of the first ones, hence the index order.
  const double sS = m[4], tS = m[5], sT = m[6], tT = m[7], sST = m[2], tST = m[3];
  const double sSS = m[8], tSS = m[9], sTT = m[10], tTT = m[11];
  for (int c = 0; c < 3; ++c) {
    work[c] = B[c];
    if (order < 1) continue;
    work[6 + c] = sS * Bs[c] + tS * Bt[c];
    work[9 + c] = sT * Bs[c] + tT * Bt[c];
    // The second-order chain rule: the base's second derivatives weighted by products of the map's
    // first ones, plus the base's tangents times the map's own curvature.
    work[12 + c] = sS * sS * Bss[c] + 2 * sS * tS * Bst[c] + tS * tS * Btt[c] + sSS * Bs[c] + tSS * Bt[c];
    work[15 + c] = sT * sT * Bss[c] + 2 * sT * tT * Bst[c] + tT * tT * Btt[c] + sTT * Bs[c] + tTT * Bt[c];
    work[18 + c] = sS * sT * Bss[c] + (sS * tT + sT * tS) * Bst[c] + tS * tT * Btt[c] + sST * Bs[c] + tST * Bt[c];
  }
  if (order < 1) return;
  double* N = work + 3;
  const double *PS = work + 6, *PT = work + 9, *PSS = work + 12, *PTT = work + 15, *PST = work + 18;
  cross(PS, PT, N);
  // tau is compared with the squared length, so tau = 1e-6 stands for a length of 0.001.
  if (dot(N, N) >= tau) return;
  const float eps = 0.01f * tau;
  const double lS = dot(PS, PS), lT = dot(PT, PT);
  bool none = false;
  if (lS >= eps && lT > eps) {
    // Both tangents are long but nearly parallel. N becomes the first-order change of PS x PT over
    // a step of 0.01 into the square, using the product rule in each direction.
    const double dS = S < 0.5 ? 0.01 : -0.01, dT = T < 0.5 ? 0.01 : -0.01;
    double a[3], b[3], c[3], d[3];
    cross(PSS, PT, a), cross(PS, PST, b), cross(PST, PT, c), cross(PS, PTT, d);
    for (int k = 0; k < 3; ++k) N[k] = dS * (a[k] + b[k]) + dT * (c[k] + d[k]);
  } else if (lS >= eps) {
    // PT is short. Near S = 0 it grows like S PST, so the normal follows PS x PST; near S = 1 the
    // sign turns. Away from both sides there is no such limit and the normal becomes zero.
    if (S <= 1e-6)
      cross(PS, PST, N);
    else if (1.0 - S <= 1e-6)
      cross(PST, PS, N);
    else
      none = true;
  } else {
    if (T <= 1e-6)
      cross(PST, PT, N);
    else if (1.0 - T <= 1e-6)
      cross(PT, PST, N);
    else
      none = true;
  }
  const double len2 = none ? 0.0 : dot(N, N);
  // The test keeps a zero vector out of the division; such a normal falls through to status 2.
  if (len2 > 0.0) {
    const double f = 0.0001 / std::sqrt(len2);
    for (int k = 0; k < 3; ++k) N[k] *= f;
    return;
  }
  N[0] = N[1] = N[2] = 0.0;
  *status = 2;
}
