// Nearest point of a parameter-space Hermite curve to a surface's
// parameter pair.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>
#include <vector>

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

// A piece [a, b] of a segment with the Bernstein coefficients of its
// squared distance over the piece; lower is the least of them.
struct UvPiece {
  double lower, a, b;
  int segment;
  std::array<double, 7> d;
};
struct UvPieceAbove {
  bool operator()(const UvPiece& x, const UvPiece& y) const { return x.lower > y.lower; }
};

double uvLeast(const std::array<double, 7>& d) { return *std::min_element(d.begin(), d.end()); }

// Pieces narrower than this are not halved further.
constexpr double kUvPieceWidthMin = 1e-13;

}  // namespace

UvSegmentFoot UvHermiteSegmentsNearest(const int32_t* segments, int m, double qu, double qv, long long pieces) {
  UvSegmentFoot out;
  if (m < 1 || !std::isfinite(qu) || !std::isfinite(qv)) return out;
  double best = std::numeric_limits<double>::infinity();
  int bestSeg = 0;
  double bestT = 0.0;
  const auto offer = [&](double d2, int seg, double t) {
    if (d2 < best || (d2 == best && (seg < bestSeg || (seg == bestSeg && t < bestT))))
      best = d2, bestSeg = seg, bestT = t;
  };
  std::priority_queue<UvPiece, std::vector<UvPiece>, UvPieceAbove> open;
  // C(3, i) C(3, j) / C(6, i + j): the Bernstein coefficients of the square
  // of a cubic Bezier polynomial.
  static const double kBinom3[4] = {1, 3, 3, 1}, kBinom6[7] = {1, 6, 15, 20, 15, 6, 1};
  for (int k = 1; k <= m; ++k) {
    const int32_t* s = segments + 8 * (k - 1);
    double c[4][2];
    bool finite = true;
    for (int x = 0; x < 2; ++x) {
      const double p0 = uvReal(s, 4 * x), p1 = uvReal(s, 4 * x + 1), t0 = uvReal(s, 4 * x + 2),
                   t1 = uvReal(s, 4 * x + 3), q = x == 0 ? qu : qv;
      c[0][x] = p0 - q, c[1][x] = p0 + t0 / 3.0 - q, c[2][x] = p1 - t1 / 3.0 - q, c[3][x] = p1 - q;
      for (int i = 0; i < 4; ++i) finite = finite && std::isfinite(c[i][x]);
    }
    if (!finite) continue;
    UvPiece piece{0.0, 0.0, 1.0, k, {}};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        piece.d[static_cast<size_t>(i + j)] +=
            kBinom3[i] * kBinom3[j] / kBinom6[i + j] * (c[i][0] * c[j][0] + c[i][1] * c[j][1]);
    if (!std::isfinite(uvLeast(piece.d))) continue;
    offer(piece.d[0], k, 0.0);
    offer(piece.d[6], k, 1.0);
    piece.lower = uvLeast(piece.d);
    open.push(piece);
  }
  if (bestSeg == 0) return out;
  long long left = std::max(pieces, 0LL) + 8LL * m;
  bool settled = true;
  while (!open.empty()) {
    if (open.top().lower >= best - 1e-14 * best) break;
    // Past the budget the best point found stands, and says so.
    if (left-- <= 0) {
      settled = false;
      break;
    }
    const UvPiece piece = open.top();
    open.pop();
    if (piece.b - piece.a <= kUvPieceWidthMin) continue;
    // De Casteljau at the middle: the two halves' coefficients.
    std::array<double, 7> w = piece.d;
    UvPiece lo{0.0, piece.a, 0.5 * (piece.a + piece.b), piece.segment, {}};
    UvPiece hi{0.0, lo.b, piece.b, piece.segment, {}};
    for (int r = 0; r < 7; ++r) {
      lo.d[static_cast<size_t>(r)] = w[0];
      hi.d[static_cast<size_t>(6 - r)] = w[static_cast<size_t>(6 - r)];
      for (int i = 0; i + r < 6; ++i)
        w[static_cast<size_t>(i)] = 0.5 * (w[static_cast<size_t>(i)] + w[static_cast<size_t>(i + 1)]);
    }
    offer(lo.d[6], piece.segment, lo.b);
    for (UvPiece* h : {&lo, &hi}) {
      h->lower = uvLeast(h->d);
      if (h->lower < best - 1e-14 * best) open.push(*h);
    }
  }
  // Newton steps on (P - q).P' from the best parameter, each kept only
  // where it comes nearer.
  const int32_t* seg = segments + 8 * (bestSeg - 1);
  const double q[2] = {qu, qv};
  double t = bestT, p[2], d1[2], d2[2];
  for (int it = 0; it < 8; ++it) {
    uvSegmentPoint(seg, t, p, d1, d2);
    const double e[2] = {p[0] - q[0], p[1] - q[1]};
    const double f = e[0] * d1[0] + e[1] * d1[1];
    const double fp = d1[0] * d1[0] + d1[1] * d1[1] + e[0] * d2[0] + e[1] * d2[1];
    if (!(fp > 0.0)) break;
    const double next = std::clamp(t - f / fp, 0.0, 1.0);
    if (next == t) break;
    double pn[2], n1[2], n2[2];
    uvSegmentPoint(seg, next, pn, n1, n2);
    const double dn = (pn[0] - q[0]) * (pn[0] - q[0]) + (pn[1] - q[1]) * (pn[1] - q[1]);
    if (!(dn < best)) break;
    best = dn, t = next;
  }
  uvSegmentPoint(seg, t, p, d1, d2);
  out.segment = bestSeg, out.t = t, out.u = p[0], out.v = p[1], out.settled = settled;
  out.distance = std::hypot(p[0] - q[0], p[1] - q[1]);
  // A segment's end gives way to the next segment's start as near.
  if (t == 1.0 && bestSeg < m) {
    uvSegmentPoint(seg + 8, 0.0, p, d1, d2);
    const double next = std::hypot(p[0] - q[0], p[1] - q[1]);
    if (next <= out.distance) out.segment = bestSeg + 1, out.t = 0.0, out.u = p[0], out.v = p[1], out.distance = next;
  }
  return out;
}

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
  // The whole curve is searched: a coarse pick of one segment by its chord
  // and middle, refined alone, missed the nearest point of any other.
  const UvSegmentFoot found = UvHermiteSegmentsNearest(seg(1), m, q[0], q[1]);
  if (found.segment == 0 || (found.settled && !(found.distance < 10.0))) {
    *status = 2;
    return;
  }
  double a, b;
  if (std::fabs(x1 - x0) >= 1e-20 && std::fabs(y1 - y0) >= 1e-20)
    a = (found.u - x0) / (x1 - x0), b = (found.v - y0) / (y1 - y0);
  else
    a = found.u - x0, b = found.v - y0;
  const double back[8][2] = {{a, b},         {b, a},         {a, 1 - b}, {1 - b, a},
                             {1 - a, 1 - b}, {1 - b, 1 - a}, {b, 1 - a}, {1 - a, b}};
  *uo = back[oc][0], *vo = back[oc][1], *t = found.t, *segment = found.segment;
  *status = found.settled ? 0 : 3;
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
