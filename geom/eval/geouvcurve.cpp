// Nearest point of a parameter-space Hermite curve to a surface's
// parameter pair.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geom/eval/geouvcurve.h"

#include "geom/eval/geobasis.h"

namespace {

constexpr int32_t kUvCurveForm = 110;

double uvReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

// Point and first two derivatives of one Hermite segment (u words, then v
// words) at t.
void uvSegmentPoint(const int32_t* seg, double t, double p[2], double d1[2], double d2[2]) {
  const double t2 = t * t, t3 = t2 * t;
  const double h[4] = {2 * t3 - 3 * t2 + 1, -2 * t3 + 3 * t2, t3 - 2 * t2 + t, t3 - t2};
  const double h1[4] = {6 * t2 - 6 * t, -6 * t2 + 6 * t, 3 * t2 - 4 * t + 1, 3 * t2 - 2 * t};
  const double h2[4] = {12 * t - 6, -12 * t + 6, 6 * t - 4, 6 * t - 2};
  for (int c = 0; c < 2; ++c) {
    p[c] = d1[c] = d2[c] = 0.0;
    for (int k = 0; k < 4; ++k) {
      const double w = uvReal(seg, 4 * c + k);
      p[c] += h[k] * w, d1[c] += h1[k] * w, d2[c] += h2[k] * w;
    }
  }
}

struct UvFound {
  double p[2] = {0.0, 0.0}, t = 0.0, dist = 0.0;
};

// Newton iteration on (P - Q).P' from t, at most 15 steps.
UvFound uvRefine(const int32_t* seg, double t, const double q[2]) {
  t = std::clamp(t, 0.0, 1.0);
  double p[2], d1[2], d2[2];
  for (int it = 0; it < 15; ++it) {
    uvSegmentPoint(seg, t, p, d1, d2);
    const double e[2] = {p[0] - q[0], p[1] - q[1]};
    const double f = e[0] * d1[0] + e[1] * d1[1];
    if (std::fabs(f) <= 1e-8) break;
    const double fp = d1[0] * d1[0] + d1[1] * d1[1] + e[0] * d2[0] + e[1] * d2[1];
    if (std::fabs(fp) <= 1e-10) break;
    t = std::clamp(t - f / fp, 0.0, 1.0);
  }
  uvSegmentPoint(seg, t, p, d1, d2);
  UvFound out;
  out.p[0] = p[0], out.p[1] = p[1], out.t = t;
  out.dist = std::hypot(p[0] - q[0], p[1] - q[1]);
  return out;
}

}  // namespace

void UV_CURVE_NEAREST_POINT_DBL(const int32_t* curve, const int* code, const float* box, const double* u,
                                const double* v, double* uo, double* vo, double* t, int* segment, int* status) {
  const int32_t* d = curve + curve[5] - 1;
  if (curve[0] != kUvCurveForm || d[0] != 2) {
    *status = 1;
    return;
  }
  const int m = d[2];
  // The breakpoints and segments must lie within the blob.
  const long long dataWords = static_cast<long long>(curve[1]) - (curve[5] - 1);
  if (m < 0 || 4 + 9LL * m > dataWords) {
    *status = 1;
    return;
  }
  const auto seg = [d, m](int i) { return d + m + 4 + 8 * (i - 1); };
  const int oc = *code >= 0 && *code <= 7 ? *code : 0;
  const double uu = *u, vv = *v;
  const double fwd[8][2] = {{uu, vv},         {vv, uu},         {uu, 1 - vv}, {vv, 1 - uu},
                            {1 - uu, 1 - vv}, {1 - vv, 1 - uu}, {1 - vv, uu}, {1 - uu, vv}};
  const double x0 = box[0], x1 = box[1], y0 = box[2], y1 = box[3];
  const double q[2] = {x0 + fwd[oc][0] * (x1 - x0), y0 + fwd[oc][1] * (y1 - y0)};
  double best = 10.0, bestT = 0.0, tPrev = 0.0;
  int bi = 0;
  for (int i = 1; i <= m; ++i) {
    const int32_t* s = seg(i);
    const double u0 = uvReal(s, 0), u1 = uvReal(s, 1), tu0 = uvReal(s, 2), tu1 = uvReal(s, 3);
    const double v0 = uvReal(s, 4), v1 = uvReal(s, 5), tv0 = uvReal(s, 6), tv1 = uvReal(s, 7);
    const double cu = u1 - u0, cv = v1 - v0, len2 = cu * cu + cv * cv;
    double e;
    if (len2 > 1e-6) {
      tPrev = std::clamp(((q[0] - u0) * cu + (q[1] - v0) * cv) / len2, 0.0, 1.0);
      e = std::hypot(u0 + tPrev * cu - q[0], v0 + tPrev * cv - q[1]);
      const double mu = (u0 + u1) / 2 + (tu0 - tu1) / 8, mv = (v0 + v1) / 2 + (tv0 - tv1) / 8;
      const double em = std::hypot(mu - q[0], mv - q[1]);
      if (em < e) tPrev = 0.5, e = em;
    } else {
      e = std::hypot(u0 - q[0], v0 - q[1]);
    }
    if (e < best) best = e, bi = i, bestT = tPrev;
  }
  if (bi == 0) {
    *status = 2;
    return;
  }
  UvFound found = uvRefine(seg(bi), bestT, q);
  int at = bi;
  const int neighbour = found.t == 0.0 && bi > 1 ? bi - 1 : (found.t == 1.0 && bi < m ? bi + 1 : 0);
  if (neighbour != 0) {
    const UvFound other = uvRefine(seg(neighbour), bestT, q);
    if (!(other.dist > found.dist)) found = other, at = neighbour;
  }
  double a, b;
  if (std::fabs(x1 - x0) >= 1e-20 && std::fabs(y1 - y0) >= 1e-20)
    a = (found.p[0] - x0) / (x1 - x0), b = (found.p[1] - y0) / (y1 - y0);
  else
    a = found.p[0] - x0, b = found.p[1] - y0;
  const double back[8][2] = {{a, b},         {b, a},         {a, 1 - b}, {1 - b, a},
                             {1 - a, 1 - b}, {1 - b, 1 - a}, {b, 1 - a}, {1 - a, b}};
  *uo = back[oc][0], *vo = back[oc][1], *t = found.t, *segment = at;
  *status = 0;
}

void EDGE_CURVE_UV_AT_PARAMETER(const int32_t* curve, const double* t, double* u, double* v, int* status) {
  *status = 1;
  if (curve == nullptr || curve[0] != 110) return;
  const long long length = curve[1];
  const int h = curve[5];
  if (h < 1 || h + 3 > length) return;
  const auto real = [curve](long long i) {
    float f;
    std::memcpy(&f, curve + i, sizeof f);
    return static_cast<double>(f);
  };
  const int kind = curve[h - 1];
  if (kind == 1 || kind == 11) {
    // An iso-parameter line: the fixed value, and t along the other
    // parameter.
    const double c = real(h + 2);
    *u = curve[h + 1] == 1 ? c : *t;
    *v = curve[h + 1] == 1 ? *t : c;
    *status = 0;
    return;
  }
  if (kind != 2 && kind != 12) return;
  const int n = curve[h + 1];
  // Breakpoints from word h + 2, then 8 reals a segment.
  if (n < 1 || h + n + 3 + 8LL * n > length) return;
  const auto brk = [&](int i) { return real(h + 1 + i); };  // i = 1 .. n + 1
  int seg = n;
  for (int i = 1; i <= n; ++i)
    if (*t <= brk(i + 1)) {
      seg = i;
      break;
    }
  while (std::fabs(brk(seg + 1) - brk(seg)) <= 1e-20) {
    if (seg == n) return;
    ++seg;
  }
  *status = 0;
  const double start = brk(seg), end = brk(seg + 1);
  const double s = (*t - start) / (end - start);
  double hb[4];
  const int one = 1;
  HERMITE_BASIS(&s, &one, hb);
  const long long base = h + n + 3 + 8LL * (seg - 1);
  double uu = 0.0, vv = 0.0;
  for (int k = 0; k < 4; ++k) {
    uu += hb[k] * real(base + k);
    vv += hb[k] * real(base + 4 + k);
  }
  *u = uu;
  *v = vv;
}
