// Curve-curve closest pairs and curve-surface intersections.
#include "sgm/sgmintersect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <queue>
#include <utility>
#include <vector>

#include "geom/build/closestpoints.h"
#include "geom/build/curvebreaks.h"
#include "sgm/sgmmassprop.h"

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geobsplinebasis.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geocurvespline.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmixspline.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmsurface.h"

namespace {

constexpr int sgmIxNewtonSteps = 30;
constexpr int sgmIxSurfaceSamples = 21;

double sgmIxDet3(const double a[3], const double b[3], const double c[3]) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

double sgmIxDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double sgmIxClamp(double x) { return x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x; }

// Point and the first two derivatives of a curve; false when it cannot be
// evaluated.
bool sgmIxCurve(const int32_t* blob, double t, double* r) {
  int status = 0;
  CrvevlDbl(blob, t, 2, r, &status);
  return status != 1;
}

double sgmIxDistance2(const float* a, const float* b) {
  double d = 0;
  for (int c = 0; c < 3; ++c) d += (static_cast<double>(a[c]) - b[c]) * (static_cast<double>(a[c]) - b[c]);
  return d;
}

bool sgmIxClosed(const int32_t* blob) {
  float a[12], b[12];
  int s1 = 1, s2 = 1;
  SgmCurveEvaluate(blob, 0.0f, 0, a, &s1);
  SgmCurveEvaluate(blob, 1.0f, 0, b, &s2);
  return s1 == 0 && s2 == 0 && sgmIxDistance2(a, b) <= 1e-8;
}

struct SgmIxPair {
  double d2 = 1.0e7;
  double t1 = 0, t2 = 0, p1[3] = {}, p2[3] = {};
  bool set = false;
  // The span search stopped at its work bound with pairs of pieces left
  // that could hold a nearer pair.
  bool cut = false;
};

constexpr int sgmIxTable = 101;
constexpr int sgmIxDescentSteps = 20;

// The 101 samples (parameter k / 100, point and first derivative) of a curve.
void sgmIxTableOf(const int32_t* curve, std::vector<float>& params, std::vector<float>& rows) {
  params.resize(sgmIxTable), rows.resize(6 * sgmIxTable);
  for (int k = 0; k < sgmIxTable; ++k) {
    params[k] = 0.01f * static_cast<float>(k);
    float r[48] = {};
    int status = 0;
    SgmCurveEvaluate(curve, params[k], 1, r, &status);
    std::copy(r, r + 6, rows.begin() + 6 * k);
  }
}

// Nearest-point queries from five places on `from` to `to` (its sample
// table); swapped says that `from` is the second curve. Ties go to the later.
void sgmIxStarts(const int32_t* from, const int32_t* to, bool swapped, SgmIxPair* best) {
  std::vector<float> params, rows;
  sgmIxTableOf(to, params, rows);
  const bool closed = sgmIxClosed(from);
  const float starts[5] = {closed ? 0.01f : 0.0f, 0.25f, 0.5f, 0.75f, closed ? 0.99f : 1.0f};
  const int count = sgmIxTable;
  for (float t : starts) {
    float q[48] = {}, r[3] = {}, s = 0.0f;
    int status = 0;
    SgmCurveEvaluate(from, t, 0, q, &status);
    SGM_MDPTCV_XLST(q, to, &count, params.data(), rows.data(), &s, r);
    const double d2 = sgmIxDistance2(q, r);
    if (!(d2 <= best->d2)) continue;
    best->d2 = d2;
    best->set = true;
    best->t1 = swapped ? s : t;
    best->t2 = swapped ? t : s;
    for (int c = 0; c < 3; ++c) best->p1[c] = swapped ? r[c] : q[c], best->p2[c] = swapped ? q[c] : r[c];
  }
}

void sgmIxNewton(const int32_t* c1, const int32_t* c2, SgmIxPair* best, int n) {
  float d2 = static_cast<float>(best->d2), t1 = static_cast<float>(best->t1), t2 = static_cast<float>(best->t2);
  float p1[3], p2[3];
  for (int c = 0; c < 3; ++c) p1[c] = static_cast<float>(best->p1[c]), p2[c] = static_cast<float>(best->p2[c]);
  CURVE_CURVE_CLOSEST_NEWTON(c1, c2, &d2, &t1, &t2, p1, p2, &n);
  if (!(d2 < static_cast<float>(best->d2))) return;
  // The pair it found, measured again in double precision.
  double r1[12], r2[12];
  if (!sgmIxCurve(c1, t1, r1) || !sgmIxCurve(c2, t2, r2)) return;
  const double d[3] = {r1[0] - r2[0], r1[1] - r2[1], r1[2] - r2[2]};
  const double f = sgmIxDot(d, d);
  if (!(f < best->d2)) return;
  best->d2 = f, best->t1 = t1, best->t2 = t2;
  for (int c = 0; c < 3; ++c) best->p1[c] = r1[c], best->p2[c] = r2[c];
}

// Projected descent on f = |C1(t1) - C2(t2)|^2 over the unit square with a
// cubic line search, handing over to Newton steps once both parameters lie
// inside the square.
void sgmIxDescent(const int32_t* c1, const int32_t* c2, SgmIxPair* best, int n) {
  const int m = n >= 10 ? 4 : n / 2;
  const double F0 = 0.1 * best->d2, eps = 1e-16;
  double fp = 1e10, delta[2] = {0.0, 0.0}, alpha = 0.0, f = 0.0;
  double t[2] = {best->t1, best->t2};
  for (int k = 1; k <= n; ++k) {
    for (double& x : t) x = x <= 1e-8 ? 0.0 : (x >= 1.0 ? 1.0 : x);
    double r1[12], r2[12];
    sgmIxCurve(c1, t[0], r1);
    sgmIxCurve(c2, t[1], r2);
    const double d[3] = {r1[0] - r2[0], r1[1] - r2[1], r1[2] - r2[2]};
    f = sgmIxDot(d, d);
    if (f < best->d2) {
      best->d2 = f;
      best->t1 = t[0], best->t2 = t[1];
      for (int c = 0; c < 3; ++c) best->p1[c] = r1[c], best->p2[c] = r2[c];
    }
    if (f <= 1.1 * fp) {
      if (f <= eps || std::fabs(f - fp) / f <= eps) return;
      const double g[2] = {2 * sgmIxDot(d, r1 + 3), -2 * sgmIxDot(d, r2 + 3)};
      double dir[2] = {-g[0], -g[1]};
      for (int i = 0; i < 2; ++i)
        if ((t[i] == 0.0 && dir[i] < 0.0) || (t[i] == 1.0 && dir[i] > 0.0)) dir[i] = 0.0;
      const double len = std::max(std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]), 1e-10);
      dir[0] /= len, dir[1] /= len;
      double S = 100000.0;
      for (int i = 0; i < 2; ++i)
        if (std::fabs(dir[i]) >= 1e-20) S = std::min(S, std::max((1.0 - t[i]) / dir[i], -t[i] / dir[i]));
      if (S == 100000.0) return;
      delta[0] = S * dir[0], delta[1] = S * dir[1];
      const double s0 = g[0] * delta[0] + g[1] * delta[1];
      double e[2] = {std::clamp(t[0] + delta[0], 0.0, 1.0), std::clamp(t[1] + delta[1], 0.0, 1.0)};
      double q1[12], q2[12];
      sgmIxCurve(c1, e[0], q1);
      sgmIxCurve(c2, e[1], q2);
      const double de[3] = {q1[0] - q2[0], q1[1] - q2[1], q1[2] - q2[2]};
      const double f1 = sgmIxDot(de, de);
      const double ge[2] = {2 * sgmIxDot(de, q1 + 3), -2 * sgmIxDot(de, q2 + 3)};
      const double s1 = ge[0] * delta[0] + ge[1] * delta[1];
      const double a = 2 * (f - f1) + s0 + s1, b = 3 * (f1 - f) - 2 * s0 - s1;
      if (std::fabs(a) > 1e-5 * std::fabs(b)) {
        const double q = b * b - 3 * a * s0;
        bool ok = false;
        if (q >= 0.0 && a != 0.0) {
          double x = (-b - std::sqrt(q)) / (3 * a);
          if (x > 0.0 && x <= 1.0 && 2 * b + 6 * a * x > 0.0) {
            alpha = x, ok = true;
          } else {
            x = (-b + std::sqrt(q)) / (3 * a);
            if (x >= 0.0 && x <= 1.0 && 2 * b + 6 * a * x > 0.0) alpha = x, ok = true;
          }
        }
        if (!ok) alpha = f1 <= f ? 1.0 : 0.0;
      } else if (b != 0.0) {
        alpha = std::clamp(-(s0 / 2) / b, 0.0, 1.0);
      }
      t[0] += alpha * delta[0], t[1] += alpha * delta[1];
    } else {
      alpha *= 0.9;
      t[0] -= alpha * delta[0], t[1] -= alpha * delta[1];
    }
    if (t[0] > 0.0 && t[0] < 1.0 && t[1] > 0.0 && t[1] < 1.0 && k > m) {
      sgmIxNewton(c1, c2, best, n);
      return;
    }
    fp = f;
  }
  if (f < F0) sgmIxNewton(c1, c2, best, n);
}

// ---- Global search over the spans of both curves ----

constexpr int sgmIxPieceSamples = 5;
constexpr int sgmIxMinPieces = 16;
constexpr int sgmIxLocalSteps = 60;
constexpr int sgmIxNetMaxOrder = 16;
// The largest order of a net made for one piece and not kept (an offset's).
constexpr int sgmIxWideOrder = 64;
// The largest order of an interpolation (an offset base's w^2 C').
constexpr int sgmIxColMaxOrder = 32;
// Halves of stretches whose nets do not match the evaluator one tree may
// make; stretches beyond are bounded from samples.
constexpr int sgmIxTreeHalves = 4096;

// A parameter interval of a curve with its samples (point and first
// derivative). A piece inside one span (smooth) is held within rho of its
// chord (from end to end) and within its box; a piece over several spans is
// the union of its two children and bounded by their boxes.
struct SgmIxPiece {
  double a = 0, b = 0;
  double at[sgmIxPieceSamples][6] = {};
  double lo[3] = {}, hi[3] = {};
  double ends[2][3] = {};
  double rho = 0;
  int span = -1;  // the Bezier span of a spline curve the piece lies in
  // The homogeneous Bezier net of a piece had by interpolation (degree 0 or
  // more), which its halves are cut from.
  int degree = -1;
  double net[4 * sgmIxNetMaxOrder] = {};
  double err = 0.0;  // how far the curve may lie from the net's curve
  int child[2] = {-1, -1};
  bool ok = false, smooth = false;
  bool remake = false;  // halves are had from the curve's source, not from the net
};

// The knot spans of a B-spline curve (form 102 with positive weights and
// knots the evaluator reads as they stand) as rational Bezier segments:
// the homogeneous control points (w x, w y, w z, w) placed by the blob's
// placement, the knots, and the spans that meet the blob's range in the
// order of its parameter t. The Bezier net of a stretch of a span is had
// from the blossom of the span at the stretch's ends; its points hold the
// stretch in their box and within their largest distance of the chord.
// Other curves have none (ok false) and their pieces are bounded from
// samples.
struct SgmIxSpline {
  bool ok = false;
  int degree = 0;
  double r0 = 0.0, r1 = 1.0;
  bool reversed = false;
  std::vector<double> knots, ctrl;
  struct Span {
    int i;          // t(i) <= T < t(i + 1), 0-based knots
    double ta, tb;  // its stretch of the blob's [0, 1]
  };
  std::vector<Span> spans;
  double knotAt(double t) const { return reversed ? r1 + t * (r0 - r1) : r0 + t * (r1 - r0); }
};

double sgmIxWord(const int32_t* w, long long k) {
  float f = 0.0f;
  std::memcpy(&f, w + k, sizeof f);
  return f;
}

// The Bezier net of span s of the spline over the blob's [a, b] into net
// (degree + 1 homogeneous points).
void sgmIxNetOf(const SgmIxSpline& sp, int s, double a, double b, double* net) {
  const int p = sp.degree, i = sp.spans[static_cast<size_t>(s)].i;
  const double ka = sp.knotAt(a), kb = sp.knotAt(b);
  const double* t = sp.knots.data();
  double d[4 * sgmIxNetMaxOrder], x[sgmIxNetMaxOrder];
  for (int j = 0; j <= p; ++j) {
    std::copy(&sp.ctrl[static_cast<size_t>(4 * (i - p))], &sp.ctrl[static_cast<size_t>(4 * (i + 1))], d);
    for (int k = 0; k < p; ++k) x[k] = k < p - j ? ka : kb;
    // de Boor's algorithm with one argument a level.
    for (int r = 1; r <= p; ++r)
      for (int k = p; k >= r; --k) {
        const double lo = t[i - p + k], hi = t[i + k + 1 - r];
        const double al = (x[r - 1] - lo) / (hi - lo);
        for (int c = 0; c < 4; ++c) d[4 * k + c] = (1.0 - al) * d[4 * (k - 1) + c] + al * d[4 * k + c];
      }
    std::copy(d + 4 * p, d + 4 * p + 4, net + 4 * j);
  }
}

// The point of the rational Bezier net (degree p) at s by de Casteljau's rule.
void sgmIxNetPoint(const double* net, int p, double s, double* out) {
  double d[4 * sgmIxWideOrder];
  std::copy(net, net + 4 * (p + 1), d);
  for (int r = 1; r <= p; ++r)
    for (int k = 0; k <= p - r; ++k)
      for (int c = 0; c < 4; ++c) d[4 * k + c] = (1.0 - s) * d[4 * k + c] + s * d[4 * (k + 1) + c];
  for (int c = 0; c < 3; ++c) out[c] = d[c] / d[3];
}

SgmIxSpline sgmIxSplineOf(const int32_t* blob) {
  SgmIxSpline sp;
  SgmIxSplineBlob read;
  if (!SgmIxSplineRead(blob, sgmIxNetMaxOrder, true, &read)) return sp;
  const long long n = read.n, k = read.k;
  sp.degree = static_cast<int>(k - 1);
  sp.r0 = read.r0, sp.r1 = read.r1, sp.reversed = read.reversed;
  sp.knots = std::move(read.knots);
  sp.ctrl = std::move(read.ctrl);
  // The evaluator counts knot differences up to 1e-6 as empty: such knots
  // are not the blossom's.
  for (size_t j = 1; j < sp.knots.size(); ++j) {
    const double g = sp.knots[j] - sp.knots[j - 1];
    if (g > 0.0 && g <= 1e-6) return sp;
  }
  for (long long i = k - 1; i < n; ++i) {
    const double k0 = std::max(sp.knots[static_cast<size_t>(i)], sp.r0);
    const double k1 = std::min(sp.knots[static_cast<size_t>(i) + 1], sp.r1);
    if (!(k1 > k0)) continue;
    double ta = (k0 - sp.r0) / (sp.r1 - sp.r0), tb = (k1 - sp.r0) / (sp.r1 - sp.r0);
    if (sp.reversed) std::swap(ta, tb), ta = 1.0 - ta, tb = 1.0 - tb;
    sp.spans.push_back({static_cast<int>(i), ta, tb});
  }
  if (sp.reversed) std::reverse(sp.spans.begin(), sp.spans.end());
  if (sp.spans.empty()) return sp;
  sp.spans.front().ta = 0.0, sp.spans.back().tb = 1.0;
  for (size_t j = 1; j < sp.spans.size(); ++j) sp.spans[j].ta = sp.spans[j - 1].tb;
  sp.ok = true;
  return sp;
}

// The curve's span breaks in [0, 1] (at least 0 and 1): every knot span,
// segment and member, however narrow, in double precision where the
// stored knots give it.
std::vector<double> sgmIxBreaks(const int32_t* curve) {
  std::vector<double> out;
  CurveKnotBreaksDbl(curve, &out);
  if (out.empty()) {
    int capacity = 0;
    CURVE_BREAK_CAPACITY(curve, &capacity);
    std::vector<float> list(static_cast<size_t>(std::clamp(capacity, SGM_BREAKPOINTS_SAMPLED_MAX, 1 << 22) + 2), 0.0f);
    const float tol = 0.01f;
    const int room = static_cast<int>(list.size());
    int count = 0;
    CURVE_SPAN_BREAK_POINTS(curve, &tol, &room, &count, list.data());
    count = std::clamp(count, 0, room);
    for (int k = 0; k < count; ++k) out.push_back(list[static_cast<size_t>(k)]);
  }
  std::vector<double> b = {0.0};
  for (double x : out)
    if (x > b.back() && x < 1.0) b.push_back(x);
  b.push_back(1.0);
  return b;
}

double sgmIxPointSegment(const double* p, const double* a, const double* b) {
  const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  const double l2 = sgmIxDot(ab, ab);
  const double t = l2 > 0.0 ? std::clamp(sgmIxDot(ap, ab) / l2, 0.0, 1.0) : 0.0;
  const double r[3] = {ap[0] - t * ab[0], ap[1] - t * ab[1], ap[2] - t * ab[2]};
  return std::sqrt(sgmIxDot(r, r));
}

// Distance between the segments [p0, p1] and [q0, q1].
double sgmIxSegments(const double* p0, const double* p1, const double* q0, const double* q1) {
  const double d1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double d2[3] = {q1[0] - q0[0], q1[1] - q0[1], q1[2] - q0[2]};
  const double r[3] = {p0[0] - q0[0], p0[1] - q0[1], p0[2] - q0[2]};
  const double a = sgmIxDot(d1, d1), e = sgmIxDot(d2, d2), f = sgmIxDot(d2, r);
  double s = 0.0, t = 0.0;
  if (a <= 1e-300 && e <= 1e-300) {
    s = t = 0.0;
  } else if (a <= 1e-300) {
    t = std::clamp(f / e, 0.0, 1.0);
  } else {
    const double c = sgmIxDot(d1, r);
    if (e <= 1e-300) {
      s = std::clamp(-c / a, 0.0, 1.0);
    } else {
      const double b = sgmIxDot(d1, d2), den = a * e - b * b;
      s = den > 1e-14 * a * e ? std::clamp((b * f - c * e) / den, 0.0, 1.0) : 0.0;
      t = (b * s + f) / e;
      if (t < 0.0) {
        t = 0.0, s = std::clamp(-c / a, 0.0, 1.0);
      } else if (t > 1.0) {
        t = 1.0, s = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  double m = HUGE_VAL;
  const double x[3] = {r[0] + s * d1[0] - t * d2[0], r[1] + s * d1[1] - t * d2[1], r[2] + s * d1[2] - t * d2[2]};
  m = std::sqrt(sgmIxDot(x, x));
  // The end points against the other segment guard the clamped cases.
  m = std::min({m, sgmIxPointSegment(p0, q0, q1), sgmIxPointSegment(p1, q0, q1), sgmIxPointSegment(q0, p0, p1),
                sgmIxPointSegment(q1, p0, p1)});
  return m;
}

// A piece of one span: its samples, the bound h^2/8 max|C''| of the curve's
// departure from the polygon of its samples (max|C''| from the second
// derivative at the samples and the change of the first between them,
// taken twice), its box and the radius about its chord that hold it.
SgmIxPiece sgmIxSmoothPiece(const int32_t* curve, double a, double b) {
  SgmIxPiece q;
  q.a = a, q.b = b, q.smooth = true;
  q.ok = b > a;
  const double h = (b - a) / (sgmIxPieceSamples - 1);
  double bend = 0.0;
  for (int k = 0; k < sgmIxPieceSamples && q.ok; ++k) {
    double r[12];
    q.ok = sgmIxCurve(curve, k + 1 == sgmIxPieceSamples ? b : a + k * h, r);
    for (int c = 0; c < 9 && q.ok; ++c) q.ok = std::isfinite(r[c]);
    if (!q.ok) break;
    std::copy(r, r + 6, q.at[k]);
    for (int c = 0; c < 3; ++c) {
      q.lo[c] = k == 0 ? r[c] : std::min(q.lo[c], r[c]);
      q.hi[c] = k == 0 ? r[c] : std::max(q.hi[c], r[c]);
    }
    bend = std::max(bend, std::sqrt(sgmIxDot(r + 6, r + 6)));
    if (k > 0) {
      const double* p = q.at[k - 1] + 3;
      const double dd[3] = {r[3] - p[0], r[4] - p[1], r[5] - p[2]};
      bend = std::max(bend, std::sqrt(sgmIxDot(dd, dd)) / h);
    }
  }
  if (!q.ok) return q;
  const double grow = 2.0 * h * h / 8.0 * bend + 1e-15 * (1.0 + std::fabs(q.lo[0]) + std::fabs(q.hi[0]));
  double chord = 0.0;
  for (int k = 1; k + 1 < sgmIxPieceSamples; ++k)
    chord = std::max(chord, sgmIxPointSegment(q.at[k], q.at[0], q.at[sgmIxPieceSamples - 1]));
  q.rho = chord + grow;
  for (int c = 0; c < 3; ++c) q.lo[c] -= grow, q.hi[c] += grow;
  for (int c = 0; c < 3; ++c) q.ends[0][c] = q.at[0][c], q.ends[1][c] = q.at[sgmIxPieceSamples - 1][c];
  return q;
}

// The point of the curve at t as a piece.
SgmIxPiece sgmIxPointPiece(const int32_t* curve, double t) {
  SgmIxPiece q;
  q.a = q.b = t, q.smooth = true;
  double r[12];
  q.ok = sgmIxCurve(curve, t, r) && std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]);
  if (!q.ok) return q;
  const double slack = 1e-14 * (1.0 + std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]));
  for (int c = 0; c < 3; ++c) {
    q.lo[c] = r[c] - slack, q.hi[c] = r[c] + slack, q.ends[0][c] = q.ends[1][c] = r[c];
    for (int k = 0; k < sgmIxPieceSamples; ++k) q.at[k][c] = r[c];
  }
  q.rho = slack;
  return q;
}

// A piece over [a, b] held by the rational Bezier net (degree p, homogeneous
// points with positive weights): the box of the net's points widened by
// slack, their largest distance from the chord, and samples of the net for
// the starts of the refinement. Not ok when a weight is not positive.
SgmIxPiece sgmIxPieceOfNet(const double* net, int p, double a, double b, double slack) {
  SgmIxPiece q;
  q.a = a, q.b = b, q.smooth = true;
  q.ok = b > a;
  if (!q.ok) return q;
  double pts[sgmIxWideOrder][3];
  double size = 0.0;
  for (int k = 0; k <= p && q.ok; ++k) {
    q.ok = net[4 * k + 3] > 0.0;
    for (int c = 0; c < 3 && q.ok; ++c) {
      pts[k][c] = net[4 * k + c] / net[4 * k + 3];
      q.ok = std::isfinite(pts[k][c]);
      q.lo[c] = k == 0 ? pts[k][c] : std::min(q.lo[c], pts[k][c]);
      q.hi[c] = k == 0 ? pts[k][c] : std::max(q.hi[c], pts[k][c]);
      size = std::max(size, std::fabs(pts[k][c]));
    }
  }
  if (!q.ok) return q;
  for (int c = 0; c < 3; ++c) q.ends[0][c] = pts[0][c], q.ends[1][c] = pts[p][c];
  // The rounding of the net's points.
  slack += 1e-14 * (1.0 + size);
  double chord = 0.0;
  for (int k = 1; k < p; ++k) chord = std::max(chord, sgmIxPointSegment(pts[k], pts[0], pts[p]));
  q.rho = chord + slack;
  for (int c = 0; c < 3; ++c) q.lo[c] -= slack, q.hi[c] += slack;
  for (int k = 0; k < sgmIxPieceSamples; ++k)
    sgmIxNetPoint(net, p, static_cast<double>(k) / (sgmIxPieceSamples - 1), q.at[k]);
  return q;
}

// A piece of span s of a spline curve over [a, b], bounded by the Bezier net
// of that stretch.
SgmIxPiece sgmIxNetPiece(const SgmIxSpline& sp, int s, double a, double b) {
  if (!(b > a)) return SgmIxPiece{};
  double net[4 * sgmIxNetMaxOrder];
  sgmIxNetOf(sp, s, a, b, net);
  SgmIxPiece q = sgmIxPieceOfNet(net, sp.degree, a, b, 0.0);
  q.span = s;
  return q;
}

// ---- Bezier nets of the curve forms ----

// Bernstein values of degree p at the Chebyshev nodes of [0, 1] and the
// inverse of their matrix, with its row-sum norm.
struct SgmIxCollocation {
  double node[sgmIxColMaxOrder] = {};
  double inverse[sgmIxColMaxOrder][sgmIxColMaxOrder] = {};
  double norm = 0.0;
  bool ok = false;
};

SgmIxCollocation sgmIxCollocationOf(int p) {
  SgmIxCollocation col;
  const int m = p + 1;
  double a[sgmIxColMaxOrder][2 * sgmIxColMaxOrder] = {};
  for (int j = 0; j < m; ++j) {
    col.node[j] = 0.5 * (1.0 - std::cos((2.0 * j + 1.0) * M_PI / (2.0 * m)));
    const double s = col.node[j];
    for (int l = 0; l < m; ++l) {
      double b = 1.0;
      for (int i = 0; i < l; ++i) b *= s * static_cast<double>(p - i) / static_cast<double>(i + 1);
      for (int i = 0; i < p - l; ++i) b *= 1.0 - s;
      a[j][l] = b;
    }
    a[j][m + j] = 1.0;
  }
  // Gauss-Jordan elimination with partial pivoting.
  for (int c = 0; c < m; ++c) {
    int piv = c;
    for (int r = c + 1; r < m; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    if (!(std::fabs(a[piv][c]) > 1e-300)) return col;
    for (int x = 0; x < 2 * m; ++x) std::swap(a[c][x], a[piv][x]);
    const double d = a[c][c];
    for (int x = 0; x < 2 * m; ++x) a[c][x] /= d;
    for (int r = 0; r < m; ++r) {
      if (r == c || a[r][c] == 0.0) continue;
      const double f = a[r][c];
      for (int x = 0; x < 2 * m; ++x) a[r][x] -= f * a[c][x];
    }
  }
  for (int r = 0; r < m; ++r) {
    double sum = 0.0;
    for (int c = 0; c < m; ++c) col.inverse[r][c] = a[r][m + c], sum += std::fabs(a[r][m + c]);
    col.norm = std::max(col.norm, sum);
  }
  col.ok = true;
  return col;
}

const SgmIxCollocation& sgmIxCollocation(int p) {
  static const std::vector<SgmIxCollocation> table = [] {
    std::vector<SgmIxCollocation> t;
    for (int q = 0; q < sgmIxColMaxOrder; ++q) t.push_back(sgmIxCollocationOf(q));
    return t;
  }();
  return table[static_cast<size_t>(p)];
}

// The Bezier net of a piece of a curve: degree p, homogeneous points (w x,
// w y, w z, w); err what rounding leaves the curve off the net's curve, and
// reach how much farther the curve may lie from the net's points' hull (an
// offset's distance where its direction turns); halvable when the halves of
// the net at 1/2 are the nets of the halves of the piece in t.
struct SgmIxNet {
  int p = 0;
  double h[4 * sgmIxWideOrder] = {};
  double err = 0.0, reach = 0.0;
  bool halvable = true;
};

// x of the homogeneous points carried through the affine map m (3 x 4, row
// major); the returned factor bounds how much the map stretches distances.
double sgmIxMapNet(const double m[12], SgmIxNet* net) {
  for (int k = 0; k <= net->p; ++k) {
    double* x = net->h + 4 * k;
    double y[3];
    for (int r = 0; r < 3; ++r)
      y[r] = m[4 * r] * x[0] + m[4 * r + 1] * x[1] + m[4 * r + 2] * x[2] + m[4 * r + 3] * x[3];
    for (int r = 0; r < 3; ++r) x[r] = y[r];
  }
  double f = 0.0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) f += m[4 * r + c] * m[4 * r + c];
  return std::sqrt(f);
}

void sgmIxReverseNet(SgmIxNet* net) {
  for (int k = 0, l = net->p; k < l; ++k, --l)
    for (int c = 0; c < 4; ++c) std::swap(net->h[4 * k + c], net->h[4 * l + c]);
}

// How a curve's pieces are held by Bezier nets, by form:
// - values: pieces polynomial of a known degree in t (lines, polylines,
//   Hermite, power and Bezier cubics, the parabola, double-precision
//   monomial segments); the net interpolates the evaluator's points.
// - spline: a B-spline with any knots the evaluator reads (knot gaps of 1e-6
//   or less, which its basis counts as empty, included); the net
//   interpolates (w x, w y, w z, w) summed over the evaluator's basis.
// - ratBezier, monomial: rational Bezier and monomial segments; the net
//   interpolates their homogeneous sums.
// - conic: circular arcs, ellipses and hyperbolas; the rational quadratic
//   net of the arc between the piece's ends in closed form.
// - composite: each member's own nets, over the member's parameter.
// - offset: the base curve's net moved by the offset along the direction at
//   the piece's chord, reaching as far as the direction can turn over the
//   tangents the base net allows (constant and linear distance laws).
// - projected: the embedded curve's net carried through the projection.
// Every kind ends in the blob's placement. Other curves have none.
struct SgmIxSource {
  enum class Kind { none, values, spline, ratBezier, monomial, conic, composite, offset, projected, onSurface };
  Kind kind = Kind::none;
  bool ok = false;
  int degree = 0;
  const int32_t* blob = nullptr;
  const int32_t* data = nullptr;
  std::vector<double> stretches;  // 0, the breaks, 1
  double r0 = 0.0, r1 = 1.0;
  bool reversed = false;
  double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  SgmIxSplineBlob spline;
  // A conic: 0 circle, 1 ellipse, 2 hyperbola; the angles at T = 0 and 1,
  // the half axes, centre, height and rotation (rc, rs); sec in x.
  int conic = 0;
  double th0 = 0.0, th1 = 0.0, ax = 0.0, ay = 0.0, x0 = 0.0, y0 = 0.0, z = 0.0, rc = 1.0, rs = 0.0;
  bool secInX = false;
  // An offset's law: distance d0 + (d1 - d0) (s - s0) / (s1 - s0), s the
  // cubic cubic[0..3] of T (a3 first) or T; the axis. A projection's map.
  double d0 = 0.0, d1 = 0.0, s0 = 0.0, s1 = 1.0, cubic[4] = {0, 0, 1, 0}, axis[3] = {};
  double map[12] = {};
  std::vector<SgmIxSource> members;  // a composite's; an offset's base; the embedded curve
  std::vector<double> breaks;        // a composite's breakpoints
  // An iso-line of a B-spline surface: the value held and whether v runs;
  // the surface's orientation code, ranges and closure flags, its counts,
  // orders, knots and weights (none when it has none).
  double held = 0.0;
  bool alongV = false;
  int orient = 0, nu = 0, nv = 0, ku = 0, kv = 0, clampU = 1, clampV = 1;
  double a0 = 0.0, a1 = 1.0, b0 = 0.0, b1 = 1.0;
  const int32_t* uKnots = nullptr;
  const int32_t* vKnots = nullptr;
  const int32_t* weights = nullptr;
  double T(double t) const { return reversed ? r1 + t * (r0 - r1) : r0 + t * (r1 - r0); }
  // The blob's t at its parameter T.
  double tOf(double x) const { return reversed ? (r1 - x) / (r1 - r0) : (x - r0) / (r1 - r0); }
  bool at(double t, double* h) const;
};

bool SgmIxSource::at(double t, double* h) const {
  if (kind == Kind::values) {
    double r[12];
    if (!sgmIxCurve(blob, t, r)) return false;
    for (int c = 0; c < 3; ++c) h[c] = r[c];
    h[3] = 1.0;
    return std::isfinite(h[0]) && std::isfinite(h[1]) && std::isfinite(h[2]);
  }
  const double x = T(t);
  for (int c = 0; c < 4; ++c) h[c] = 0.0;
  if (kind == Kind::projected) {
    // The embedded curve's homogeneous values through the projection and
    // the placement.
    double e[4];
    if (!members[0].at(x, e)) return false;
    for (const double* map3 : {map, m}) {
      double y[3];
      for (int r = 0; r < 3; ++r)
        y[r] = map3[4 * r] * e[0] + map3[4 * r + 1] * e[1] + map3[4 * r + 2] * e[2] + map3[4 * r + 3] * e[3];
      for (int r = 0; r < 3; ++r) e[r] = y[r];
    }
    for (int c = 0; c < 4; ++c) h[c] = e[c];
    return std::isfinite(h[0]) && std::isfinite(h[1]) && std::isfinite(h[2]) && std::isfinite(h[3]);
  }
  if (kind == Kind::onSurface) {
    double r[12];
    if (!sgmIxCurve(blob, t, r)) return false;
    double w = 1.0;
    if (weights != nullptr) {
      // The surface's parameters as its evaluator takes them: oriented,
      // clamped where it is not closed, and into its knots' ranges.
      const double uv[2] = {alongV ? held : x, alongV ? x : held};
      static const int source[8][2] = {{0, 1}, {1, 0}, {0, -2}, {1, -1}, {-1, -2}, {-2, -1}, {-2, 0}, {-1, 1}};
      double st[2];
      for (int k = 0; k < 2; ++k) {
        const int f = source[orient][k];
        st[k] = f == 0 ? uv[0] : f == 1 ? uv[1] : f == -1 ? 1.0 - uv[0] : 1.0 - uv[1];
      }
      if (clampU) st[0] = std::clamp(st[0], 0.0, 1.0);
      if (clampV) st[1] = std::clamp(st[1], 0.0, 1.0);
      const double S = a0 + st[0] * (a1 - a0), U = b0 + st[1] * (b1 - b0);
      const int spanU = sgmbsp::curveSpan(uKnots, nu, ku, S), spanV = sgmbsp::curveSpan(vKnots, nv, kv, U);
      if (spanU == 0 || spanV == 0) return false;
      double bu[4 * sgmIxNetMaxOrder], bv[4 * sgmIxNetMaxOrder], work[7 * sgmIxNetMaxOrder];
      sgmbsp::basisDers(uKnots, spanU - 1, ku, S, 0, 0.0, bu, work);
      sgmbsp::basisDers(vKnots, spanV - 1, kv, U, 0, 0.0, bv, work);
      w = 0.0;
      for (int j = 0; j < kv; ++j)
        for (int i = 0; i < ku; ++i)
          w += bu[i] * bv[j] * sgmIxWord(weights, static_cast<long long>(spanV - kv + j) * nu + (spanU - ku + i));
    }
    for (int c = 0; c < 3; ++c) h[c] = w * r[c];
    h[3] = w;
    return std::isfinite(h[0]) && std::isfinite(h[1]) && std::isfinite(h[2]) && std::isfinite(h[3]);
  }
  if (kind == Kind::spline) {
    const int span = sgmbsp::curveSpan(spline.knotWords, spline.n, spline.k, x);
    if (span == 0) return false;
    double ders[4 * sgmIxNetMaxOrder], work[7 * sgmIxNetMaxOrder];
    sgmbsp::basisDers(spline.knotWords, span - 1, spline.k, x, 0, 0.0, ders, work);
    const int o = span - spline.k;
    for (int u = 0; u < spline.k; ++u)
      for (int c = 0; c < 4; ++c) h[c] += ders[u] * spline.ctrl[static_cast<size_t>(4 * (o + u) + c)];
    return std::isfinite(h[0]) && std::isfinite(h[1]) && std::isfinite(h[2]) && std::isfinite(h[3]);
  }
  // Segments of rational Bezier (109) or monomial (116) form: the segment
  // the evaluator takes and the local parameter s in it.
  const int k = data[0], w = data[2] == 1 ? 1 : 0;
  const int count = kind == Kind::ratBezier ? data[1] : data[1] - 1;
  int j = count;
  for (int i = 1; i <= count; ++i) {
    const double end = sgmIxWord(data, 3 + i);
    if (kind == Kind::ratBezier ? x <= end : x < end) {
      j = i;
      break;
    }
  }
  const double start = sgmIxWord(data, 2 + j), delta = sgmIxWord(data, 3 + j) - start;
  if (delta == 0.0) return false;
  const double s = (x - start) / delta;
  if (kind == Kind::ratBezier) {
    const int32_t* beta = data + count + 4;
    const int stride = 3 + w;
    const int32_t* pts = data + count + k + 4 + stride * (k - 1) * (j - 1);
    for (int i = 0; i < k; ++i) {
      const double b = sgmIxWord(beta, i) * std::pow(s, i) * std::pow(1.0 - s, k - 1 - i);
      const double wt = w == 1 ? sgmIxWord(pts, stride * i + 3) : 1.0;
      for (int c = 0; c < 3; ++c) h[c] += b * wt * sgmIxWord(pts, stride * i + c);
      h[3] += b * wt;
    }
    // Without weights the sum is the point, whatever the coefficients add
    // up to.
    if (w == 0) h[3] = 1.0;
  } else {
    const int32_t* coef = data + count + 4 + (3 + w) * k * (j - 1);
    for (int c = 0; c < 3 + w; ++c) {
      double v = 0.0;
      for (int i = k - 1; i >= 0; --i) v = v * s + sgmIxWord(coef, c * k + i);
      h[c] = v;
    }
    if (w == 0) h[3] = 1.0;
  }
  double y[3];
  for (int r = 0; r < 3; ++r) y[r] = m[4 * r] * h[0] + m[4 * r + 1] * h[1] + m[4 * r + 2] * h[2] + m[4 * r + 3] * h[3];
  for (int r = 0; r < 3; ++r) h[r] = y[r];
  return std::isfinite(h[0]) && std::isfinite(h[1]) && std::isfinite(h[2]) && std::isfinite(h[3]);
}

// The cuts of [0, 1] at the blob's parameters T in `at` that lie inside its
// range.
std::vector<double> sgmIxStretches(const SgmIxSource& src, const std::vector<double>& at) {
  std::vector<double> cuts;
  for (double x : at)
    if (x > src.r0 && x < src.r1) cuts.push_back(src.tOf(x));
  std::sort(cuts.begin(), cuts.end());
  std::vector<double> out = {0.0};
  for (double x : cuts)
    if (x > out.back() && x < 1.0) out.push_back(x);
  out.push_back(1.0);
  return out;
}

// The degree of the polynomial pieces of a curve held by its evaluator's
// values, or -1.
int sgmIxValuesDegree(const int32_t* blob) {
  const int32_t* d = blob + blob[5] - 1;
  const long long words = SgmCurveDataWords(blob);
  switch (blob[0]) {
    case SGM_CURVE_FORM_LINE:
    case SGM_CURVE_FORM_POLYLINE:
      return 1;
    case SGM_CURVE_FORM_HERMITE:
    case SGM_CURVE_FORM_POWER:
    case SGM_CURVE_FORM_BEZIER:
      return 3;
    case SGM_CURVE_FORM_CONIC:
      return words >= 1 && d[0] == 3 ? 2 : -1;
    case SGM_CURVE_FORM_DOUBLE_POLY: {
      if (words < 1 || d[0] < 1) return -1;
      int degree = 0;
      for (long long j = 1; j <= d[0]; ++j) {
        const long long k = d[2 * j + 1];
        if (d[2 * j] < 1 || k < 1 || k > sgmIxNetMaxOrder) return -1;
        degree = std::max(degree, static_cast<int>(k - 1));
      }
      return degree;
    }
    default:
      return -1;
  }
}

SgmIxSource sgmIxSourceOf(const int32_t* blob, int depth = 0) {
  SgmIxSource src;
  src.blob = blob;
  using Kind = SgmIxSource::Kind;
  if (depth > 4 || blob[0] < SGM_CURVE_FORM_FIRST || blob[0] > SGM_CURVE_FORM_LAST ||
      blob[1] < SGM_CURVE_HEADER_LENGTH || !SgmCurveFormDataFits(blob) || !SgmCurveRealsFinite(blob))
    return src;
  src.data = blob + blob[5] - 1;
  const int32_t* d = src.data;
  src.r0 = sgmIxWord(blob, 18), src.r1 = sgmIxWord(blob, 19), src.reversed = blob[4] != 0;
  if (!(src.r1 > src.r0)) return src;
  if (blob[3] != 0)
    for (int j = 0; j < 12; ++j) src.m[j] = sgmIxWord(blob, 6 + j);
  // The source of a curve carried inside this one, over the parameters T
  // of this one's range.
  const auto inner = [&](const int32_t* member) {
    SgmIxSource s = sgmIxSourceOf(member, depth + 1);
    return s.ok && src.r0 >= 0.0 && src.r1 <= 1.0 ? s : SgmIxSource{};
  };
  switch (blob[0]) {
    case SGM_CURVE_FORM_NURBS: {
      if (!SgmIxSplineRead(blob, sgmIxNetMaxOrder, false, &src.spline)) return src;
      src.kind = Kind::spline, src.degree = src.spline.k - 1;
      // Every distinct knot bounds a stretch of one span of the evaluator.
      src.stretches = sgmIxStretches(src, src.spline.knots);
      src.ok = true;
      return src;
    }
    case SGM_CURVE_FORM_RATIONAL_BEZIER:
    case SGM_CURVE_FORM_POLY: {
      const bool bezier = blob[0] == SGM_CURVE_FORM_RATIONAL_BEZIER;
      const int k = d[0], count = bezier ? d[1] : d[1] - 1;
      if (k < 1 || k > sgmIxNetMaxOrder || count < 1) return src;
      std::vector<double> at;
      for (int i = 1; i <= count + 1; ++i) {
        at.push_back(sgmIxWord(d, 2 + i));
        if (i > 1 && !(at.back() >= at[at.size() - 2])) return src;
      }
      src.kind = bezier ? Kind::ratBezier : Kind::monomial, src.degree = k - 1;
      src.stretches = sgmIxStretches(src, at);
      src.ok = true;
      return src;
    }
    case SGM_CURVE_FORM_ARC:
    case SGM_CURVE_FORM_CONIC: {
      if (blob[0] == SGM_CURVE_FORM_CONIC && (d[0] < 1 || d[0] > 2)) break;
      src.kind = Kind::conic, src.degree = 2;
      if (blob[0] == SGM_CURVE_FORM_ARC) {
        src.z = sgmIxWord(d, 0), src.x0 = sgmIxWord(d, 1), src.y0 = sgmIxWord(d, 2);
        src.ax = src.ay = sgmIxWord(d, 3), src.th0 = sgmIxWord(d, 4), src.th1 = sgmIxWord(d, 5);
      } else {
        src.conic = d[0], src.z = sgmIxWord(d, 1), src.ax = sgmIxWord(d, 2), src.ay = sgmIxWord(d, 3);
        src.th0 = sgmIxWord(d, 4), src.th1 = sgmIxWord(d, 5), src.x0 = sgmIxWord(d, 6), src.y0 = sgmIxWord(d, 7);
        src.rc = sgmIxWord(d, 8), src.rs = sgmIxWord(d, 9), src.secInX = d[0] == 2 && sgmIxWord(d, 10) < 0.0;
      }
      const double a = src.th0 + src.r0 * (src.th1 - src.th0), b = src.th0 + src.r1 * (src.th1 - src.th0);
      // A hyperbola's branch between its asymptotes.
      if (src.conic == 2 && !(std::fabs(a) < 0.5 * M_PI - 1e-6 && std::fabs(b) < 0.5 * M_PI - 1e-6)) return src;
      // Stretches of at most a quarter turn, whose nets have weights of 0.7
      // or more.
      const double turns = std::ceil(std::fabs(b - a) / (0.5 * M_PI));
      if (!(turns <= 4096.0)) return src;
      const int count = std::max(1, static_cast<int>(turns));
      for (int i = 0; i <= count; ++i) src.stretches.push_back(static_cast<double>(i) / count);
      src.ok = true;
      return src;
    }
    case SGM_CURVE_FORM_COMPOSITE: {
      const int n = d[0];
      std::vector<double> at;
      for (int i = 1; i <= n + 1; ++i) {
        src.breaks.push_back(sgmIxWord(d, i));
        if (i > 1 && !(src.breaks.back() >= src.breaks[src.breaks.size() - 2])) return src;
      }
      if (src.r0 < src.breaks.front() || src.r1 > src.breaks.back()) return src;
      for (int i = 1; i <= n; ++i) {
        src.members.push_back(sgmIxSourceOf(d + d[n + 1 + i] - 1, depth + 1));
        const SgmIxSource& mb = src.members.back();
        const double lo = src.breaks[static_cast<size_t>(i - 1)], h = src.breaks[static_cast<size_t>(i)] - lo;
        if (!(h > 0.0) || lo >= src.r1 || lo + h <= src.r0) continue;
        if (!mb.ok) return src;
        for (double u : mb.stretches) at.push_back(lo + u * h);
      }
      src.kind = Kind::composite;
      src.stretches = sgmIxStretches(src, at);
      src.ok = true;
      return src;
    }
    case SGM_CURVE_FORM_OFFSET: {
      const int law = d[1];
      if (law == 1) {
        src.d0 = src.d1 = sgmIxWord(d, 6);
      } else if (law == 2) {
        src.d0 = sgmIxWord(d, 6), src.s0 = sgmIxWord(d, 7), src.d1 = sgmIxWord(d, 8), src.s1 = sgmIxWord(d, 9);
        if (d[2] == 1)
          for (int j = 0; j < 4; ++j) src.cubic[j] = sgmIxWord(d, 10 + j);
        if (!(src.s1 != src.s0)) return src;
      } else {
        return src;
      }
      for (int c = 0; c < 3; ++c) src.axis[c] = sgmIxWord(d, 3 + c);
      for (double x : {src.d0, src.d1, src.s0, src.s1, src.cubic[0], src.cubic[1], src.cubic[2], src.cubic[3]})
        if (!std::isfinite(x)) return src;
      src.members.push_back(inner(d + d[0] - 1));
      if (!src.members[0].ok) return src;
      std::vector<double> at;
      for (double u : src.members[0].stretches) at.push_back(u);
      src.kind = Kind::offset;
      src.stretches = sgmIxStretches(src, at);
      src.ok = true;
      return src;
    }
    case SGM_CURVE_FORM_ON_SURFACE: {
      // An iso-line of a B-spline surface the blob carries (kind 1), over
      // parameters the evaluator takes as they stand: within a span of the
      // surface in the running parameter a rational polynomial of the
      // surface's order there, the weights from its basis.
      if (d[0] != 1 || !(src.r0 >= 0.0 && src.r1 <= 1.0)) return src;
      const int32_t* surface = d + d[1] - 1;
      const int32_t* base = nullptr;
      if (GeomEvalBaseSurface(surface, &base) != 0 || base == nullptr || base[0] != SGM_SURFACE_FORM_BSPLINE ||
          !SgmSurfaceFormDataFits(base) || surface[4] < 0 || surface[4] > 7)
        return src;
      const int32_t* sd = base + base[5] - 1;
      src.nu = sd[0], src.nv = sd[1], src.ku = sd[2], src.kv = sd[3];
      if (src.ku < 1 || src.kv < 1 || src.ku > sgmIxNetMaxOrder || src.kv > sgmIxNetMaxOrder || src.nu < src.ku ||
          src.nv < src.kv)
        return src;
      src.uKnots = sd + 5, src.vKnots = sd + 5 + src.nu + src.ku;
      src.weights = sd[4] == 1 ? sd + 5 + src.nu + src.ku + src.nv + src.kv : nullptr;
      for (int w = 0; src.weights != nullptr && w < src.nu * src.nv; ++w)
        if (!(sgmIxWord(src.weights, w) > 0.0)) return src;
      src.orient = surface[4];
      src.clampU = surface[24] == 0 && surface[22] == 0, src.clampV = surface[24] == 0 && surface[23] == 0;
      src.a0 = sgmIxWord(surface, 18), src.a1 = sgmIxWord(surface, 19);
      src.b0 = sgmIxWord(surface, 20), src.b1 = sgmIxWord(surface, 21);
      src.alongV = d[2] == 1, src.held = sgmIxWord(d, 3);
      std::vector<double> ub, vb;
      if (!std::isfinite(src.held) || !SgmSurfaceKnotBreaks(surface, &ub, &vb)) return src;
      src.kind = Kind::onSurface, src.degree = std::max(src.ku, src.kv) - 1;
      src.stretches = sgmIxStretches(src, src.alongV ? vb : ub);
      src.ok = true;
      return src;
    }
    case SGM_CURVE_FORM_PROJECTED: {
      const bool normal = d[0] == 1;
      const int nAt = normal ? 1 : 4;
      const double nv[3] = {sgmIxWord(d, nAt), sgmIxWord(d, nAt + 1), sgmIxWord(d, nAt + 2)};
      const double dist = sgmIxWord(d, nAt + 3);
      double a[3] = {nv[0], nv[1], nv[2]}, s = 1.0;
      if (!normal) {
        a[0] = sgmIxWord(d, 1), a[1] = sgmIxWord(d, 2), a[2] = sgmIxWord(d, 3);
        s = nv[0] * a[0] + nv[1] * a[1] + nv[2] * a[2];
      }
      if (!(s != 0.0) || !std::isfinite(s) || !std::isfinite(dist)) return src;
      // x - a (n . x - dist) / s.
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) src.map[4 * r + c] = (r == c ? 1.0 : 0.0) - a[r] * nv[c] / s;
        src.map[4 * r + 3] = a[r] * dist / s;
      }
      src.members.push_back(inner(d + (normal ? 5 : 8)));
      if (!src.members[0].ok) return src;
      src.kind = Kind::projected;
      src.stretches = sgmIxStretches(src, src.members[0].stretches);
      src.ok = true;
      return src;
    }
    default:
      break;
  }
  src.degree = sgmIxValuesDegree(blob);
  if (src.degree < 0) return src;
  src.kind = Kind::values;
  if (blob[0] == SGM_CURVE_FORM_DOUBLE_POLY) {
    std::vector<double> at;
    for (int j = 1; j < d[0]; ++j) at.push_back(static_cast<double>(j) / d[0]);
    src.stretches = sgmIxStretches(src, at);
  } else {
    src.stretches = sgmIxBreaks(blob);
  }
  src.ok = true;
  return src;
}

// The net of [a, b] (inside one stretch) of a curve whose pieces are
// polynomial in homogeneous values of the source's degree: the net
// interpolates the values at the Chebyshev nodes and is checked against the
// evaluator's points at the piece's quarters and at its ends inside its
// stretch; err takes in the
// rounding of the interpolation and what the check measured. False where
// the values or the check fail or a weight is not positive.
bool sgmIxInterpolatedNet(const SgmIxSource& src, double a, double b, SgmIxNet* net) {
  const int p = src.degree, m = p + 1;
  const SgmIxCollocation& col = sgmIxCollocation(p);
  if (!(b > a) || !col.ok) return false;
  double h[sgmIxNetMaxOrder][4];
  double size = 0.0;
  for (int j = 0; j < m; ++j) {
    if (!src.at(a + (b - a) * col.node[j], h[j])) return false;
    for (int c = 0; c < 4; ++c) size = std::max(size, std::fabs(h[j][c]));
  }
  net->p = p;
  for (int l = 0; l < m; ++l)
    for (int c = 0; c < 4; ++c) {
      double v = 0.0;
      for (int j = 0; j < m; ++j) v += col.inverse[l][j] * h[j][c];
      net->h[4 * l + c] = v;
    }
  double wmin = HUGE_VAL;
  for (int l = 0; l < m; ++l) wmin = std::min(wmin, net->h[4 * l + 3]);
  if (!(wmin > 0.0)) return false;
  // The rounding of the values and of their combination, in points.
  double slack = 8.0 * m * col.norm * 2.3e-16 * size / wmin * (1.0 + size / wmin);
  // The ends of a stretch may take the neighbouring segment's point, which
  // that segment's nets hold.
  const auto isBreak = [&](double x) {
    const auto it = std::lower_bound(src.stretches.begin(), src.stretches.end(), x - 1e-12);
    return it != src.stretches.end() && *it <= x + 1e-12;
  };
  double scale = 1.0;
  for (double s : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    if ((s == 0.0 && isBreak(a)) || (s == 1.0 && isBreak(b))) continue;
    double r[12], x[3];
    if (!sgmIxCurve(src.blob, a + (b - a) * s, r)) return false;
    sgmIxNetPoint(net->h, p, s, x);
    double e = 0.0;
    for (int c = 0; c < 3; ++c) e = std::max(e, std::fabs(r[c] - x[c])), scale += std::fabs(r[c]);
    if (!(e <= 1e-9 * scale)) return false;
    slack += 2.0 * e;
  }
  net->err = slack, net->reach = 0.0, net->halvable = true;
  return true;
}

// The rational quadratic net of a conic between the angles at a and b,
// checked against the evaluator at both ends (and, for a circle or an
// ellipse, whose net is symmetric, at the middle).
bool sgmIxConicNet(const SgmIxSource& src, double a, double b, SgmIxNet* net) {
  const double ta = src.th0 + src.T(a) * (src.th1 - src.th0), tb = src.th0 + src.T(b) * (src.th1 - src.th0);
  // X, Y and W of the unit circle or of (sec, tan) at the three points.
  double X[3], Y[3], W[3];
  if (src.conic != 2) {
    const double half = 0.5 * (tb - ta), mid = 0.5 * (ta + tb);
    if (!(std::fabs(half) <= 0.25 * M_PI + 1e-9)) return false;
    X[0] = std::cos(ta), Y[0] = std::sin(ta), W[0] = 1.0;
    X[1] = std::cos(mid), Y[1] = std::sin(mid), W[1] = std::cos(half);
    X[2] = std::cos(tb), Y[2] = std::sin(tb), W[2] = 1.0;
  } else {
    // sec = (1 + u^2) / (1 - u^2), tan = 2 u / (1 - u^2), u = tan(theta / 2).
    const double ua = std::tan(0.5 * ta), ub = std::tan(0.5 * tb);
    if (!(std::fabs(ua) < 1.0 && std::fabs(ub) < 1.0)) return false;
    const double sec[3] = {1.0 + ua * ua, 1.0 + ua * ub, 1.0 + ub * ub};
    const double tan[3] = {2.0 * ua, ua + ub, 2.0 * ub};
    for (int k = 0; k < 3; ++k) {
      W[k] = k == 0 ? 1.0 - ua * ua : k == 1 ? 1.0 - ua * ub : 1.0 - ub * ub;
      X[k] = src.secInX ? sec[k] : tan[k];
      Y[k] = src.secInX ? tan[k] : sec[k];
    }
  }
  net->p = 2;
  for (int k = 0; k < 3; ++k) {
    const double lx = src.x0 * W[k] + src.ax * X[k], ly = src.y0 * W[k] + src.ay * Y[k];
    double* h = net->h + 4 * k;
    h[0] = src.rc * lx + src.rs * ly, h[1] = src.rc * ly - src.rs * lx, h[2] = src.z * W[k], h[3] = W[k];
    if (!(W[k] > 0.0)) return false;
  }
  sgmIxMapNet(src.m, net);
  net->err = 0.0, net->reach = 0.0, net->halvable = false;
  double size = 0.0;
  for (int k = 0; k < 12; ++k) size = std::max(size, std::fabs(net->h[k] / net->h[4 * (k / 4) + 3]));
  for (double s : {0.0, 0.5, 1.0}) {
    if (s == 0.5 && src.conic == 2) continue;
    double r[12], x[3];
    if (!sgmIxCurve(src.blob, a + (b - a) * s, r)) return false;
    sgmIxNetPoint(net->h, 2, s, x);
    double e = 0.0;
    for (int c = 0; c < 3; ++c) e = std::max(e, std::fabs(r[c] - x[c]));
    if (!(e <= 1e-9 * (1.0 + size))) return false;
    net->err += 2.0 * e;
  }
  net->err += 1e-15 * (1.0 + size);
  return true;
}

bool sgmIxNetOver(const SgmIxSource& src, double a, double b, SgmIxNet* net);

// A polynomial of degree n over [0, 1] in Bernstein form.
struct SgmIxBern {
  int n = 0;
  double c[sgmIxWideOrder] = {};
};

double sgmIxChoose(int n, int k) {
  static const std::vector<double> table = [] {
    std::vector<double> t(static_cast<size_t>(sgmIxWideOrder * sgmIxWideOrder), 0.0);
    for (int i = 0; i < sgmIxWideOrder; ++i) {
      t[static_cast<size_t>(i * sgmIxWideOrder)] = 1.0;
      for (int j = 1; j <= i; ++j)
        t[static_cast<size_t>(i * sgmIxWideOrder + j)] = t[static_cast<size_t>((i - 1) * sgmIxWideOrder + j - 1)] +
                                                         t[static_cast<size_t>((i - 1) * sgmIxWideOrder + j)];
    }
    return t;
  }();
  return table[static_cast<size_t>(n * sgmIxWideOrder + k)];
}

// The product, false where its degree exceeds the widest net's.
bool sgmIxBernMul(const SgmIxBern& a, const SgmIxBern& b, SgmIxBern* out) {
  const int n = a.n + b.n;
  if (n >= sgmIxWideOrder) return false;
  SgmIxBern r;
  r.n = n;
  for (int i = 0; i <= a.n; ++i)
    for (int j = 0; j <= b.n; ++j) r.c[i + j] += sgmIxChoose(a.n, i) * sgmIxChoose(b.n, j) * a.c[i] * b.c[j];
  for (int k = 0; k <= n; ++k) r.c[k] /= sgmIxChoose(n, k);
  *out = r;
  return true;
}

// The same polynomial of degree n (n at least its own).
SgmIxBern sgmIxBernRaise(const SgmIxBern& a, int n) {
  SgmIxBern r;
  r.n = n;
  const int m = a.n;
  for (int k = 0; k <= n; ++k) {
    double v = 0.0;
    for (int i = std::max(0, k - (n - m)); i <= std::min(m, k); ++i)
      v += a.c[i] * sgmIxChoose(m, i) * sgmIxChoose(n - m, k - i);
    r.c[k] = v / sgmIxChoose(n, k);
  }
  return r;
}

// The derivative.
SgmIxBern sgmIxBernDer(const SgmIxBern& a) {
  SgmIxBern r;
  r.n = std::max(0, a.n - 1);
  for (int i = 0; i < a.n; ++i) r.c[i] = a.n * (a.c[i + 1] - a.c[i]);
  return r;
}

// x a + y b.
SgmIxBern sgmIxBernSum(double x, const SgmIxBern& a, double y, const SgmIxBern& b) {
  const int n = std::max(a.n, b.n);
  const SgmIxBern ra = sgmIxBernRaise(a, n), rb = sgmIxBernRaise(b, n);
  SgmIxBern r;
  r.n = n;
  for (int k = 0; k <= n; ++k) r.c[k] = x * ra.c[k] + y * rb.c[k];
  return r;
}

// The offset's net to second order over [ua, ub] of the base's parameter,
// from the base's net there (homogeneous X = w C and w, polynomials in the
// net's s). The direction is G / |G| with G = axis x (X' w - X w') (w^2 |C'|
// times axis x T), a polynomial; with rho linear and 1 / |G| at both ends,
// rho^2 |G|^2 is a polynomial held by its net within [lo, hi], so that
// |1 - rho |G|| <= eps = max(1 - sqrt(lo), sqrt(hi) - 1) and the offset lies
// within |d| eps of X / w + d rho G, whose homogeneous net is X + d rho w G,
// d the law's distance (a polynomial of degree 0, 1 or 3 in s). The base
// net's rounding turns the direction by at most what it moves G over |G|.
// False, the net as it was, where G may vanish, eps is not below 1/2 or
// the degree exceeds the widest net's.
bool sgmIxOffsetNetSecond(const SgmIxSource& src, double ua, double ub, SgmIxNet* net) {
  const SgmIxSource& base = src.members[0];
  using Kind = SgmIxSource::Kind;
  const int p = net->p;
  if (p < 1) return false;
  SgmIxBern X[3], w;
  X[0].n = X[1].n = X[2].n = w.n = p;
  double hmax = 0.0, wmax = 0.0;
  for (int k = 0; k <= p; ++k) {
    for (int c = 0; c < 3; ++c) X[c].c[k] = net->h[4 * k + c], hmax = std::max(hmax, std::fabs(X[c].c[k]));
    w.c[k] = net->h[4 * k + 3], wmax = std::max(wmax, w.c[k]);
  }
  SgmIxBern V[3];
  double verr = 0.0;
  // Sources whose values are homogeneous polynomials between their stretches.
  const auto polynomial = [](const SgmIxSource& x) {
    const SgmIxSource* y = x.kind == Kind::projected ? &x.members[0] : &x;
    return y->kind == Kind::values || y->kind == Kind::spline || y->kind == Kind::ratBezier ||
           y->kind == Kind::monomial || y->kind == Kind::onSurface;
  };
  if (base.kind == Kind::conic && base.conic != 2) {
    // A circle's or an ellipse's tangent along its net: (-a Y, b X) of the
    // unit circle's homogeneous quadratic (X, Y, W), turned and placed as
    // its points are, against the angle where the angle falls.
    const double ta = base.th0 + base.T(ua) * (base.th1 - base.th0), tb = base.th0 + base.T(ub) * (base.th1 - base.th0);
    const double mid = 0.5 * (ta + tb), sign = tb > ta ? 1.0 : -1.0;
    const double cx[3] = {std::cos(ta), std::cos(mid), std::cos(tb)},
                 cy[3] = {std::sin(ta), std::sin(mid), std::sin(tb)};
    double scale = 0.0;
    for (int c = 0; c < 3; ++c) {
      V[c].n = 2;
      for (int r = 0; r < 3; ++r) scale += std::fabs(base.m[4 * c + r]);
    }
    for (int k = 0; k < 3; ++k) {
      const double lx = -sign * base.ax * cy[k], ly = sign * base.ay * cx[k];
      const double d[3] = {base.rc * lx + base.rs * ly, base.rc * ly - base.rs * lx, 0.0};
      for (int c = 0; c < 3; ++c)
        V[c].c[k] = base.m[4 * c] * d[0] + base.m[4 * c + 1] * d[1] + base.m[4 * c + 2] * d[2];
    }
    verr = 1e-14 * (std::fabs(base.ax) + std::fabs(base.ay)) * (1.0 + scale);
  } else if (polynomial(base)) {
    // V = w^2 C' from the weights and the evaluator's first derivatives at
    // the nodes, checked at the quarters and the ends inside the stretch.
    const int q = (base.kind == Kind::projected ? base.members[0].kind : base.kind) == Kind::values ? p - 1 : 2 * p - 2;
    if (q < 0 || q >= sgmIxColMaxOrder) return false;
    const SgmIxCollocation& col = sgmIxCollocation(q);
    if (!col.ok) return false;
    const auto vAt = [&](double t, double* v) {
      double h[4], r[12];
      if (!base.at(t, h) || !sgmIxCurve(base.blob, t, r)) return false;
      for (int c = 0; c < 3; ++c) v[c] = h[3] * h[3] * r[3 + c];
      return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
    };
    double vs[sgmIxColMaxOrder][3], vmax = 0.0;
    for (int j = 0; j <= q; ++j) {
      if (!vAt(ua + (ub - ua) * col.node[j], vs[j])) return false;
      for (int c = 0; c < 3; ++c) vmax = std::max(vmax, std::fabs(vs[j][c]));
    }
    for (int c = 0; c < 3; ++c) {
      V[c].n = q;
      for (int l = 0; l <= q; ++l) {
        double v = 0.0;
        for (int j = 0; j <= q; ++j) v += col.inverse[l][j] * vs[j][c];
        V[c].c[l] = v;
      }
    }
    const auto isBreak = [&](double x) {
      const auto it = std::lower_bound(base.stretches.begin(), base.stretches.end(), x - 1e-12);
      return it != base.stretches.end() && *it <= x + 1e-12;
    };
    verr = 8.0 * (q + 1) * col.norm * 2.3e-16 * vmax;
    for (double x : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      const double t = ua + (ub - ua) * x;
      if ((x == 0.0 && isBreak(ua)) || (x == 1.0 && isBreak(ub))) continue;
      double v[3], e = 0.0;
      if (!vAt(t, v)) return false;
      for (int c = 0; c < 3; ++c) {
        SgmIxBern b = V[c];
        for (int r = 1; r <= q; ++r)
          for (int k = 0; k <= q - r; ++k) b.c[k] = (1.0 - x) * b.c[k] + x * b.c[k + 1];
        e = std::max(e, std::fabs(b.c[0] - v[c]));
      }
      if (!(e <= 1e-9 * (vmax + 1e-300))) return false;
      verr += 2.0 * e;
    }
  } else {
    // V = X' w - X w' of the net itself (per unit of s), off by what the
    // net's error and rounding e in its points move it: 4 p (e wmax + hmax
    // 1e-15 wmax) at most.
    const SgmIxBern wd = sgmIxBernDer(w);
    for (int c = 0; c < 3; ++c) {
      SgmIxBern l, r;
      if (!sgmIxBernMul(sgmIxBernDer(X[c]), w, &l) || !sgmIxBernMul(X[c], wd, &r)) return false;
      V[c] = sgmIxBernSum(1.0, l, -1.0, r);
    }
    const double e = wmax * net->err + 1e-15 * hmax;
    verr = 4.0 * p * (e * wmax + hmax * 1e-15 * wmax) + 1e-15 * (p + 1) * hmax * wmax;
  }
  const double* A = src.axis;
  SgmIxBern G[3] = {sgmIxBernSum(A[1], V[2], -A[2], V[1]), sgmIxBernSum(A[2], V[0], -A[0], V[2]),
                    sgmIxBernSum(A[0], V[1], -A[1], V[0])};
  SgmIxBern Q, sq;
  for (int c = 0; c < 3; ++c) {
    if (!sgmIxBernMul(G[c], G[c], &sq)) return false;
    Q = c == 0 ? sq : sgmIxBernSum(1.0, Q, 1.0, sq);
  }
  const double q0 = Q.c[0], q1 = Q.c[Q.n];
  if (!(q0 > 0.0 && q1 > 0.0)) return false;
  SgmIxBern rho;
  rho.n = 1, rho.c[0] = 1.0 / std::sqrt(q0), rho.c[1] = 1.0 / std::sqrt(q1);
  SgmIxBern rr, R;
  if (!sgmIxBernMul(rho, rho, &rr) || !sgmIxBernMul(rr, Q, &R)) return false;
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (int k = 0; k <= R.n; ++k) lo = std::min(lo, R.c[k]), hi = std::max(hi, R.c[k]);
  if (!(lo > 0.0) || !std::isfinite(hi)) return false;
  const double eps = std::max(1.0 - std::sqrt(lo), std::sqrt(hi) - 1.0);
  if (!(eps < 0.5)) return false;
  // The law's distance over [ua, ub].
  SgmIxBern d;
  if (src.d0 == src.d1) {
    d.n = 0, d.c[0] = src.d0;
  } else {
    SgmIxBern S;
    if (src.cubic[0] != 0.0 || src.cubic[1] != 0.0 || src.cubic[2] != 1.0 || src.cubic[3] != 0.0) {
      const auto f = [&](double x) {
        return ((src.cubic[0] * x + src.cubic[1]) * x + src.cubic[2]) * x + src.cubic[3];
      };
      const auto g = [&](double x) { return (3.0 * src.cubic[0] * x + 2.0 * src.cubic[1]) * x + src.cubic[2]; };
      const double h = ub - ua;
      S.n = 3, S.c[0] = f(ua), S.c[1] = f(ua) + g(ua) * h / 3.0, S.c[2] = f(ub) - g(ub) * h / 3.0, S.c[3] = f(ub);
    } else {
      S.n = 1, S.c[0] = ua, S.c[1] = ub;
    }
    d.n = S.n;
    for (int k = 0; k <= S.n; ++k) d.c[k] = src.d0 + (src.d1 - src.d0) * (S.c[k] - src.s0) / (src.s1 - src.s0);
  }
  double dmax = 0.0;
  for (int k = 0; k <= d.n; ++k) dmax = std::max(dmax, std::fabs(d.c[k]));
  if (!std::isfinite(dmax)) return false;
  SgmIxBern drw, dr;
  if (!sgmIxBernMul(d, rho, &dr) || !sgmIxBernMul(dr, w, &drw)) return false;
  SgmIxBern H[3];
  for (int c = 0; c < 3; ++c) {
    SgmIxBern m;
    if (!sgmIxBernMul(drw, G[c], &m)) return false;
    H[c] = sgmIxBernSum(1.0, X[c], 1.0, m);
  }
  const int n = H[0].n;
  const SgmIxBern W = sgmIxBernRaise(w, n);
  // V is off by verr at most, so G by sqrt(3) |axis| verr and the
  // direction by twice that over |G| >= sqrt(lo) / max rho.
  const double al = std::sqrt(sgmIxDot(A, A));
  const double gmin = std::sqrt(lo) / std::max(rho.c[0], rho.c[1]);
  const double turn = 2.0 * al * 3.0 * verr / gmin + 1e-14 * (1.0 + eps);
  // The same error moves each point of the net by up to d rho w / W times
  // it (the Bernstein products' weights sum to 1), which halving does not
  // resolve either: the net's scatter about its chord may hold twice that.
  double wmin = HUGE_VAL;
  for (int k = 0; k <= p; ++k) wmin = std::min(wmin, w.c[k]);
  const double moved = dmax * std::max(rho.c[0], rho.c[1]) * wmax / wmin * 3.0 * al * verr;
  if (!std::isfinite(turn) || !std::isfinite(moved)) return false;
  net->p = n;
  for (int k = 0; k <= n; ++k) {
    for (int c = 0; c < 3; ++c) net->h[4 * k + c] = H[c].c[k];
    net->h[4 * k + 3] = W.c[k];
  }
  // The turn is rounding, which no halving resolves, and so is what it
  // takes of eps: |G| may be off by sqrt(3) |axis| verr.
  const double noise = std::min(eps, 2.0 * 3.0 * al * verr * std::max(rho.c[0], rho.c[1]));
  net->reach += dmax * (eps - noise);
  net->err += dmax * (turn + noise) + 2.0 * moved;
  return true;
}

// The offset's net: the base's over the same stretch moved by the middle
// distance along the direction axis x tangent at the base net's chord. The
// tangents of a rational Bezier curve with positive weights lie in the cone
// of the differences P(j) - P(i), j > i, of its points, so the unit tangent
// lies within delta = sqrt(2 (1 - c)) of the chord's, c the least cosine of
// a difference to the chord, and the direction within 2 |axis| delta /
// |axis x chord| of the chord's (2 at most).
bool sgmIxOffsetNet(const SgmIxSource& src, double a, double b, SgmIxNet* net) {
  double ua = src.T(a), ub = src.T(b);
  const bool flip = ua > ub;
  if (flip) std::swap(ua, ub);
  if (!sgmIxNetOver(src.members[0], ua, ub, net)) return false;
  if (sgmIxOffsetNetSecond(src, ua, ub, net)) {
    if (flip) sgmIxReverseNet(net);
    const double f = sgmIxMapNet(src.m, net);
    net->err *= f, net->reach *= f;
    net->halvable = false;
    return true;
  }
  const int p = net->p;
  double pts[sgmIxWideOrder][3];
  for (int k = 0; k <= p; ++k)
    for (int c = 0; c < 3; ++c) pts[k][c] = net->h[4 * k + c] / net->h[4 * k + 3];
  double chord[3] = {pts[p][0] - pts[0][0], pts[p][1] - pts[0][1], pts[p][2] - pts[0][2]};
  const double cl = std::sqrt(sgmIxDot(chord, chord));
  double turn = 2.0;
  double dir[3] = {0.0, 0.0, 0.0};
  if (cl > 0.0) {
    for (double& x : chord) x /= cl;
    double cmin = 1.0;
    for (int i = 0; i < p; ++i)
      for (int j = i + 1; j <= p; ++j) {
        const double e[3] = {pts[j][0] - pts[i][0], pts[j][1] - pts[i][1], pts[j][2] - pts[i][2]};
        const double el = std::sqrt(sgmIxDot(e, e));
        if (el > 0.0) cmin = std::min(cmin, sgmIxDot(e, chord) / el);
      }
    const double* x = src.axis;
    const double n[3] = {x[1] * chord[2] - x[2] * chord[1], x[2] * chord[0] - x[0] * chord[2],
                         x[0] * chord[1] - x[1] * chord[0]};
    const double nl = std::sqrt(sgmIxDot(n, n)), xl = std::sqrt(sgmIxDot(x, x));
    if (nl > 0.0) {
      for (int c = 0; c < 3; ++c) dir[c] = n[c] / nl;
      if (cmin > 0.0) turn = std::min(2.0, 2.0 * xl * std::sqrt(2.0 * std::max(0.0, 1.0 - cmin)) / nl);
      // The rounding of the cosines.
      turn = std::min(2.0, turn + 1e-7 * xl / nl);
    }
  }
  // The distances the law takes over [ua, ub]: s from the Bernstein
  // coefficients of the cubic there.
  double slo = ua, shi = ub;
  if (src.cubic[0] != 0.0 || src.cubic[1] != 0.0 || src.cubic[2] != 1.0 || src.cubic[3] != 0.0) {
    const auto f = [&](double x) { return ((src.cubic[0] * x + src.cubic[1]) * x + src.cubic[2]) * x + src.cubic[3]; };
    const auto g = [&](double x) { return (3.0 * src.cubic[0] * x + 2.0 * src.cubic[1]) * x + src.cubic[2]; };
    const double h = ub - ua, fa = f(ua), fb = f(ub);
    const double c1 = fa + g(ua) * h / 3.0, c2 = fb - g(ub) * h / 3.0;
    slo = std::min({fa, fb, c1, c2}), shi = std::max({fa, fb, c1, c2});
    const double r = 1e-15 * (std::fabs(slo) + std::fabs(shi) + 1.0);
    slo -= r, shi += r;
  }
  const double da = src.d0 + (src.d1 - src.d0) * (slo - src.s0) / (src.s1 - src.s0);
  const double db = src.d0 + (src.d1 - src.d0) * (shi - src.s0) / (src.s1 - src.s0);
  if (!std::isfinite(da) || !std::isfinite(db)) return false;
  const double dmid = 0.5 * (da + db), dmax = std::max(std::fabs(da), std::fabs(db));
  for (int k = 0; k <= p; ++k)
    for (int c = 0; c < 3; ++c) net->h[4 * k + c] += dmid * dir[c] * net->h[4 * k + 3];
  net->reach += 0.5 * std::fabs(db - da) + dmax * turn + 1e-15 * dmax;
  if (flip) sgmIxReverseNet(net);
  const double f = sgmIxMapNet(src.m, net);
  net->err *= f, net->reach *= f;
  net->halvable = false;
  return true;
}

bool sgmIxNetOver(const SgmIxSource& src, double a, double b, SgmIxNet* net) {
  using Kind = SgmIxSource::Kind;
  switch (src.kind) {
    case Kind::values:
    case Kind::spline:
    case Kind::ratBezier:
    case Kind::monomial:
    case Kind::onSurface:
      return sgmIxInterpolatedNet(src, a, b, net);
    case Kind::conic:
      return sgmIxConicNet(src, a, b, net);
    case Kind::offset:
      return sgmIxOffsetNet(src, a, b, net);
    case Kind::composite:
    case Kind::projected: {
      const SgmIxSource* inner = &src.members[0];
      double ua = src.T(a), ub = src.T(b);
      if (src.kind == Kind::composite) {
        // The member the evaluator takes at the middle, over its parameter.
        const int32_t* member = nullptr;
        const int i = CrvevlDblForm105Member(src.data, 0.5 * (ua + ub), &member);
        const double lo = src.breaks[static_cast<size_t>(i - 1)], h = src.breaks[static_cast<size_t>(i)] - lo;
        inner = &src.members[static_cast<size_t>(i - 1)];
        if (!(h > 0.0) || !inner->ok) return false;
        ua = (ua - lo) / h, ub = (ub - lo) / h;
      }
      const bool flip = ua > ub;
      if (flip) std::swap(ua, ub);
      if (!sgmIxNetOver(*inner, ua, ub, net)) return false;
      if (flip) sgmIxReverseNet(net);
      double f = 1.0;
      if (src.kind == Kind::projected) f = sgmIxMapNet(src.map, net);
      f *= sgmIxMapNet(src.m, net);
      net->err = net->err * f + 1e-15 * f, net->reach *= f;
      // Halves of a reversed net are those of the reversed halves.
      return true;
    }
    default:
      return false;
  }
}

// The piece [a, b] (inside one stretch) of the source from its net; not ok
// where the net cannot be had.
SgmIxPiece sgmIxSourcePiece(const SgmIxSource& src, double a, double b) {
  SgmIxPiece bad;
  bad.a = a, bad.b = b;
  SgmIxNet net;
  if (!(b > a) || !sgmIxNetOver(src, a, b, &net)) return bad;
  SgmIxPiece q = sgmIxPieceOfNet(net.h, net.p, a, b, net.err + net.reach);
  if (!q.ok) return bad;
  q.err = net.err;
  if (net.halvable) {
    q.degree = net.p;
    std::copy(net.h, net.h + 4 * (net.p + 1), q.net);
  } else {
    q.remake = true;
  }
  return q;
}

// The halves of a piece with a net, cut from it by de Casteljau's rule.
void sgmIxHalves(const SgmIxPiece& q, SgmIxPiece* left, SgmIxPiece* right) {
  const int p = q.degree;
  double d[4 * sgmIxNetMaxOrder], l[4 * sgmIxNetMaxOrder], r[4 * sgmIxNetMaxOrder];
  std::copy(q.net, q.net + 4 * (p + 1), d);
  for (int c = 0; c < 4; ++c) l[c] = d[c], r[4 * p + c] = d[4 * p + c];
  for (int k = 1; k <= p; ++k) {
    for (int i = 0; i <= p - k; ++i)
      for (int c = 0; c < 4; ++c) d[4 * i + c] = 0.5 * (d[4 * i + c] + d[4 * (i + 1) + c]);
    for (int c = 0; c < 4; ++c) l[4 * k + c] = d[c], r[4 * (p - k) + c] = d[4 * (p - k) + c];
  }
  // The parent's distance from the curve carries over with the rounding.
  double size = 0.0;
  for (int c = 0; c < 3; ++c) size = std::max({size, std::fabs(q.lo[c]), std::fabs(q.hi[c])});
  const double slack = q.err + 1e-14 * (1.0 + size);
  const double mid = 0.5 * (q.a + q.b);
  *left = sgmIxPieceOfNet(l, p, q.a, mid, slack);
  *right = sgmIxPieceOfNet(r, p, mid, q.b, slack);
  for (SgmIxPiece* x : {left, right}) {
    x->degree = p, x->err = slack;
    std::copy(x == left ? l : r, (x == left ? l : r) + 4 * (p + 1), x->net);
  }
}

double sgmIxBoxGap(const SgmIxPiece& a, const SgmIxPiece& b) {
  double g = 0.0;
  for (int c = 0; c < 3; ++c) {
    const double e = std::max({0.0, a.lo[c] - b.hi[c], b.lo[c] - a.hi[c]});
    g += e * e;
  }
  return std::sqrt(g);
}

// No point of the two pieces lies nearer each other than this.
double sgmIxLower(const SgmIxPiece& a, const SgmIxPiece& b) {
  double g = sgmIxBoxGap(a, b);
  if (a.smooth && b.smooth) g = std::max(g, sgmIxSegments(a.ends[0], a.ends[1], b.ends[0], b.ends[1]) - a.rho - b.rho);
  return g;
}

// The pieces of a curve: a tree whose leaves are its spans, each cut into
// equal parts so that there are at least sgmIxMinPieces, and whose inner
// nodes join neighbours; the root is the last piece.
// A spline curve's leaves are its Bezier spans, checked against the
// evaluator at their ends and middles; a spline whose nets do not match
// is searched from samples as other curves are.
std::vector<SgmIxPiece> sgmIxTree(const int32_t* curve, SgmIxSpline* sp, SgmIxSource* source) {
  std::vector<SgmIxPiece> nodes;
  std::vector<int> level;
  if (sp->ok) {
    const int spans = static_cast<int>(sp->spans.size());
    const int parts = std::max(1, (sgmIxMinPieces + spans - 1) / spans);
    for (int s = 0; s < spans && sp->ok; ++s) {
      const double a = sp->spans[static_cast<size_t>(s)].ta, b = sp->spans[static_cast<size_t>(s)].tb;
      for (int k = 0; k < parts && sp->ok; ++k) {
        const double x = a + (b - a) * k / parts, y = k + 1 == parts ? b : a + (b - a) * (k + 1) / parts;
        const SgmIxPiece q = sgmIxNetPiece(*sp, s, x, y);
        for (int j = 0; j < sgmIxPieceSamples && sp->ok && q.ok; j += 2) {
          double r[12];
          const double t = j == 0 ? x : j + 1 == sgmIxPieceSamples ? y : 0.5 * (x + y);
          sp->ok = sgmIxCurve(curve, t, r);
          double size = 1.0;
          for (int c = 0; c < 3 && sp->ok; ++c) size += std::fabs(r[c]);
          for (int c = 0; c < 3 && sp->ok; ++c) sp->ok = std::fabs(r[c] - q.at[j][c]) <= 1e-9 * size;
        }
        sp->ok = sp->ok && q.ok;
        nodes.push_back(q);
        level.push_back(static_cast<int>(nodes.size()) - 1);
      }
    }
    if (!sp->ok) nodes.clear(), level.clear();
  }
  if (!sp->ok) {
    // Leaves from the nets of the stretches of a curve of the forms a
    // source holds; a stretch whose net cannot be had or does not match the
    // evaluator is halved, and bounded from samples where a half no wider
    // than 1e-9 still does not or the tree has made sgmIxTreeHalves halves.
    if (source->kind == SgmIxSource::Kind::none) *source = sgmIxSourceOf(curve);
    const SgmIxSource& src = *source;
    if (src.ok) {
      const int spans = static_cast<int>(src.stretches.size()) - 1;
      const int parts = std::max(1, (sgmIxMinPieces + spans - 1) / spans);
      std::vector<std::pair<double, double>> todo;
      int halved = 0;
      for (int s = spans - 1; s >= 0; --s) {
        const double a = src.stretches[static_cast<size_t>(s)], b = src.stretches[static_cast<size_t>(s) + 1];
        for (int k = parts - 1; k >= 0; --k)
          todo.emplace_back(a + (b - a) * k / parts, k + 1 == parts ? b : a + (b - a) * (k + 1) / parts);
      }
      while (!todo.empty()) {
        const auto [a, b] = todo.back();
        todo.pop_back();
        SgmIxPiece q = sgmIxSourcePiece(src, a, b);
        const double m = 0.5 * (a + b);
        if (!q.ok && b - a > 1e-9 && m > a && m < b && ++halved <= sgmIxTreeHalves) {
          todo.emplace_back(m, b), todo.emplace_back(a, m);
          continue;
        }
        if (!q.ok) q = sgmIxSmoothPiece(curve, a, b);
        nodes.push_back(q);
        level.push_back(static_cast<int>(nodes.size()) - 1);
      }
    }
  }
  if (!sp->ok && nodes.empty()) {
    const std::vector<double> breaks = sgmIxBreaks(curve);
    const int spans = static_cast<int>(breaks.size()) - 1;
    const int parts = std::max(1, (sgmIxMinPieces + spans - 1) / spans);
    for (int s = 0; s < spans; ++s) {
      const double a = breaks[static_cast<size_t>(s)], b = breaks[static_cast<size_t>(s) + 1];
      for (int k = 0; k < parts; ++k) {
        nodes.push_back(
            sgmIxSmoothPiece(curve, a + (b - a) * k / parts, k + 1 == parts ? b : a + (b - a) * (k + 1) / parts));
        level.push_back(static_cast<int>(nodes.size()) - 1);
      }
    }
  }
  while (level.size() > 1) {
    std::vector<int> up;
    for (size_t k = 0; k < level.size(); k += 2) {
      if (k + 1 == level.size()) {
        up.push_back(level[k]);
        continue;
      }
      const SgmIxPiece& l = nodes[static_cast<size_t>(level[k])];
      const SgmIxPiece& r = nodes[static_cast<size_t>(level[k + 1])];
      SgmIxPiece n;
      n.a = l.a, n.b = r.b;
      n.child[0] = level[k], n.child[1] = level[k + 1];
      n.ok = l.ok || r.ok;
      bool first = true;
      for (const SgmIxPiece* c : {&l, &r}) {
        if (!c->ok) continue;
        for (int i = 0; i < 3; ++i) {
          n.lo[i] = first ? c->lo[i] : std::min(n.lo[i], c->lo[i]);
          n.hi[i] = first ? c->hi[i] : std::max(n.hi[i], c->hi[i]);
        }
        first = false;
      }
      nodes.push_back(n);
      up.push_back(static_cast<int>(nodes.size()) - 1);
    }
    level.swap(up);
  }
  return nodes;
}

// Values of f = |C1(t1) - C2(t2)|^2 / 2, its gradient and Hessian.
struct SgmIxLocal {
  double f = 0, g[2] = {}, h[3] = {};
  double r1[12] = {}, r2[12] = {};
};
bool sgmIxLocalAt(const int32_t* c1, const int32_t* c2, double t1, double t2, SgmIxLocal* s) {
  if (!sgmIxCurve(c1, t1, s->r1) || !sgmIxCurve(c2, t2, s->r2)) return false;
  const double* a = s->r1;
  const double* b = s->r2;
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  s->f = 0.5 * sgmIxDot(d, d);
  s->g[0] = sgmIxDot(d, a + 3), s->g[1] = -sgmIxDot(d, b + 3);
  s->h[0] = sgmIxDot(a + 3, a + 3) + sgmIxDot(d, a + 6);
  s->h[1] = -sgmIxDot(a + 3, b + 3);
  s->h[2] = sgmIxDot(b + 3, b + 3) - sgmIxDot(d, b + 6);
  return std::isfinite(s->f);
}

// Local minimum of f over [lo, hi] from (t1, t2): Newton steps on
// the parameters not held at a bound, a gradient step where the Hessian is
// not positive, each step halved until f decreases. The pair found goes
// into *best when it is nearer.
void sgmIxLocalMin(const int32_t* c1, const int32_t* c2, double t1, double t2, const double lo[2], const double hi[2],
                   SgmIxPair* best) {
  double t[2] = {std::clamp(t1, lo[0], hi[0]), std::clamp(t2, lo[1], hi[1])};
  SgmIxLocal s;
  if (!sgmIxLocalAt(c1, c2, t[0], t[1], &s)) return;
  for (int it = 0; it < sgmIxLocalSteps && s.f > 0.0; ++it) {
    // Parameters held at a bound the gradient pushes past.
    bool held[2];
    for (int i = 0; i < 2; ++i) held[i] = (t[i] <= lo[i] && s.g[i] > 0.0) || (t[i] >= hi[i] && s.g[i] < 0.0);
    double step[2] = {0.0, 0.0};
    const double h00 = s.h[0], h01 = s.h[1], h11 = s.h[2];
    if (!held[0] && !held[1]) {
      const double det = h00 * h11 - h01 * h01;
      if (h00 > 0.0 && det > 1e-14 * std::max(1.0, h00 * h11)) {
        step[0] = -(h11 * s.g[0] - h01 * s.g[1]) / det;
        step[1] = -(h00 * s.g[1] - h01 * s.g[0]) / det;
      }
    } else {
      for (int i = 0; i < 2; ++i) {
        const double hi = i == 0 ? h00 : h11;
        if (!held[i] && hi > 0.0) step[i] = -s.g[i] / hi;
      }
    }
    if (step[0] == 0.0 && step[1] == 0.0) {
      // Steepest descent scaled by the curves' speeds.
      for (int i = 0; i < 2; ++i) {
        const double hi = std::max(i == 0 ? h00 : h11, 1e-300);
        if (!held[i]) step[i] = -s.g[i] / std::fabs(hi);
      }
    }
    for (int i = 0; i < 2; ++i) step[i] = std::clamp(step[i], -0.5, 0.5);
    bool moved = false;
    double lam = 1.0;
    for (int tries = 0; tries < 40; ++tries, lam *= 0.5) {
      const double n0 = std::clamp(t[0] + lam * step[0], lo[0], hi[0]);
      const double n1 = std::clamp(t[1] + lam * step[1], lo[1], hi[1]);
      if (n0 == t[0] && n1 == t[1]) break;
      SgmIxLocal q;
      if (!sgmIxLocalAt(c1, c2, n0, n1, &q)) break;
      if (q.f < s.f) {
        t[0] = n0, t[1] = n1, s = q;
        moved = true;
        break;
      }
    }
    if (!moved) break;
  }
  const double d2 = 2.0 * s.f;
  if (!(d2 < best->d2)) return;
  best->d2 = d2, best->t1 = t[0], best->t2 = t[1], best->set = true;
  for (int c = 0; c < 3; ++c) best->p1[c] = s.r1[c], best->p2[c] = s.r2[c];
}

// Global search, best first: pairs of pieces in the order of the least
// distance their bounds allow, each pair of pieces of one span refined from
// its nearest samples and split in two at its larger piece, until no pair
// can hold a pair nearer than the best found by more than 1e-10 of the
// distance or the double precision of the points. Pieces are split down to
// the resolution of the parameter; no span is passed over.
// The span search's work: pairs of pieces taken from its queue, and pieces
// one curve's tree may hold (each about a kilobyte).
constexpr long sgmIxSearchPairs = 1L << 14;
constexpr size_t sgmIxTreePieces = size_t{1} << 16;

void sgmIxSpanSearch(const int32_t* c1, const int32_t* c2, SgmIxPair* best) {
  SgmIxSpline splines[2] = {sgmIxSplineOf(c1), sgmIxSplineOf(c2)};
  SgmIxSource sources[2];
  std::vector<SgmIxPiece> tree[2] = {sgmIxTree(c1, &splines[0], &sources[0]), sgmIxTree(c2, &splines[1], &sources[1])};
  if (!std::isfinite(best->d2)) best->d2 = HUGE_VAL, best->set = false;
  double scale = 0.0;
  for (const std::vector<SgmIxPiece>& t : tree)
    if (t.back().ok)
      for (int c = 0; c < 3; ++c) scale = std::max({scale, std::fabs(t.back().lo[c]), std::fabs(t.back().hi[c])});
  const double floor = 1e-13 * (1.0 + scale);
  struct Cand {
    double lower;
    int i, j;
    bool operator<(const Cand& o) const { return lower > o.lower; }
  };
  std::priority_queue<Cand> queue;
  // A pair is worth a look while it can come nearer than the best pair by
  // more than 1e-10 of the distance or the double precision of the points.
  const auto open = [&](double lower) {
    const double found = std::sqrt(best->d2);
    return found > floor && lower < found - (1e-10 * found + floor);
  };
  const auto push = [&](int i, int j) {
    const SgmIxPiece& p = tree[0][static_cast<size_t>(i)];
    const SgmIxPiece& q = tree[1][static_cast<size_t>(j)];
    if (!p.ok || !q.ok) return;
    // What the nets' distance from the curves leaves unresolved counts as
    // reached.
    const double lower = sgmIxLower(p, q) + p.err + q.err;
    if (open(lower)) queue.push({lower, i, j});
  };
  push(static_cast<int>(tree[0].size()) - 1, static_cast<int>(tree[1].size()) - 1);
  long taken = 0;
  while (!queue.empty()) {
    const Cand c = queue.top();
    queue.pop();
    if (!open(c.lower)) break;
    if (++taken > sgmIxSearchPairs || tree[0].size() > sgmIxTreePieces || tree[1].size() > sgmIxTreePieces) {
      best->cut = true;
      break;
    }
    const SgmIxPiece p = tree[0][static_cast<size_t>(c.i)];
    const SgmIxPiece q = tree[1][static_cast<size_t>(c.j)];
    if (p.smooth && q.smooth) {
      // The nearest samples of the two pieces start the refinement.
      double d2 = HUGE_VAL, s1 = p.a, s2 = q.a;
      for (int k = 0; k < sgmIxPieceSamples; ++k)
        for (int l = 0; l < sgmIxPieceSamples; ++l) {
          const double d[3] = {p.at[k][0] - q.at[l][0], p.at[k][1] - q.at[l][1], p.at[k][2] - q.at[l][2]};
          const double e = sgmIxDot(d, d);
          if (e < d2) {
            d2 = e;
            s1 = p.a + (p.b - p.a) * k / (sgmIxPieceSamples - 1);
            s2 = q.a + (q.b - q.a) * l / (sgmIxPieceSamples - 1);
          }
        }
      const double lo[2] = {p.a, q.a}, hi[2] = {p.b, q.b};
      sgmIxLocalMin(c1, c2, s1, s2, lo, hi, best);
      if (!open(c.lower)) continue;
    }
    // Split the piece that is not smooth, else the larger one that the
    // parameter's resolution still parts.
    auto extent = [](const SgmIxPiece& x) {
      const double d[3] = {x.hi[0] - x.lo[0], x.hi[1] - x.lo[1], x.hi[2] - x.lo[2]};
      return std::sqrt(sgmIxDot(d, d));
    };
    // A piece at the resolution of the parameter is split into the points
    // at its ends, so that a curve that jumps there is not held by the box
    // of the jump.
    auto resolved = [](const SgmIxPiece& x) {
      const double m = 0.5 * (x.a + x.b);
      return !(m > x.a && m < x.b && x.b - x.a > 4e-15);
    };
    auto splittable = [](const SgmIxPiece& x) { return !x.smooth || x.b > x.a; };
    int side = -1;
    if (!p.smooth) {
      side = 0;
    } else if (!q.smooth) {
      side = 1;
    } else {
      const bool sp = splittable(p), sq = splittable(q);
      if (sp && (!sq || extent(p) >= extent(q)))
        side = 0;
      else if (sq)
        side = 1;
    }
    if (side < 0) continue;
    const int at = side == 0 ? c.i : c.j;
    std::vector<SgmIxPiece>& t = tree[side];
    int kids[2] = {t[static_cast<size_t>(at)].child[0], t[static_cast<size_t>(at)].child[1]};
    if (kids[0] < 0) {
      // A piece of one span is cut at its middle when first split.
      const int32_t* curve = side == 0 ? c1 : c2;
      const double a = t[static_cast<size_t>(at)].a, b = t[static_cast<size_t>(at)].b, m = 0.5 * (a + b);
      const int span = t[static_cast<size_t>(at)].span;
      if (resolved(t[static_cast<size_t>(at)])) {
        t.push_back(sgmIxPointPiece(curve, a));
        t.push_back(sgmIxPointPiece(curve, b));
      } else if (span >= 0) {
        t.push_back(sgmIxNetPiece(splines[side], span, a, m));
        t.push_back(sgmIxNetPiece(splines[side], span, m, b));
      } else if (t[static_cast<size_t>(at)].remake) {
        for (const auto& [x, y] : {std::pair{a, m}, std::pair{m, b}}) {
          SgmIxPiece half = sgmIxSourcePiece(sources[side], x, y);
          t.push_back(half.ok ? half : sgmIxSmoothPiece(curve, x, y));
        }
      } else if (t[static_cast<size_t>(at)].degree >= 0) {
        SgmIxPiece l, r;
        sgmIxHalves(t[static_cast<size_t>(at)], &l, &r);
        t.push_back(l);
        t.push_back(r);
      } else {
        t.push_back(sgmIxSmoothPiece(curve, a, m));
        t.push_back(sgmIxSmoothPiece(curve, m, b));
      }
      kids[0] = static_cast<int>(t.size()) - 2, kids[1] = static_cast<int>(t.size()) - 1;
      t[static_cast<size_t>(at)].child[0] = kids[0], t[static_cast<size_t>(at)].child[1] = kids[1];
    }
    for (int k : kids) {
      if (side == 0)
        push(k, c.j);
      else
        push(c.i, k);
    }
  }
}

// Newton steps on C(t) - S(u, v) = 0 from (t, u, v); true with the solution
// inside the parameter ranges within the tolerance.
bool sgmIxCurveSurface(const int32_t* curve, const int32_t* surface, double tolerance, double* t, double* u, double* v,
                       double* point) {
  double c[12], s[SGM_SURFACE_RESULT_DOUBLES];
  for (int step = 0; step <= sgmIxNewtonSteps; ++step) {
    int status = 0;
    if (!sgmIxCurve(curve, *t, c)) return false;
    SrfevlDbl(surface, *u, *v, 1, s, &status);
    if (status == 1) return false;
    const double f[3] = {c[0] - s[0], c[1] - s[1], c[2] - s[2]};
    if (std::sqrt(sgmIxDot(f, f)) <= tolerance * 1e-3 || step == sgmIxNewtonSteps) {
      if (std::sqrt(sgmIxDot(f, f)) > tolerance) return false;
      for (int k = 0; k < 3; ++k) point[k] = c[k];
      return true;
    }
    const double* ct = c + 3;
    const double su[3] = {-s[6], -s[7], -s[8]};
    const double sv[3] = {-s[9], -s[10], -s[11]};
    const double det = sgmIxDet3(ct, su, sv);
    if (std::fabs(det) < 1e-30) return false;
    const double mf[3] = {-f[0], -f[1], -f[2]};
    *t = sgmIxClamp(*t + sgmIxDet3(mf, su, sv) / det);
    *u = sgmIxClamp(*u + sgmIxDet3(ct, mf, sv) / det);
    *v = sgmIxClamp(*v + sgmIxDet3(ct, su, mf) / det);
  }
  return false;
}

}  // namespace

namespace {

void sgmIxStageA(const int32_t* c1, const int32_t* c2, SgmIxPair* best) {
  sgmIxStarts(c1, c2, false, best);
  sgmIxStarts(c2, c1, true, best);
  if (best->set) return;
  // Curves farther apart than the search's reach: their start points.
  double a[12], b[12];
  if (!sgmIxCurve(c1, 0.0, a) || !sgmIxCurve(c2, 0.0, b)) return;
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  best->d2 = sgmIxDot(d, d);
  best->t1 = best->t2 = 0.0;
  for (int c = 0; c < 3; ++c) best->p1[c] = a[c], best->p2[c] = b[c];
}

void sgmIxPut(const SgmIxPair& best, float* d2, float* t1, float* t2, float* p1, float* p2) {
  *d2 = static_cast<float>(best.d2);
  *t1 = static_cast<float>(best.t1), *t2 = static_cast<float>(best.t2);
  for (int c = 0; c < 3; ++c) p1[c] = static_cast<float>(best.p1[c]), p2[c] = static_cast<float>(best.p2[c]);
}

}  // namespace

void CURVE_CURVE_INTERSECT_A(const int32_t* c1, const int32_t* c2, float* d2, float* t1, float* t2, float* p1,
                             float* p2) {
  SgmIxPair best;
  sgmIxStageA(c1, c2, &best);
  sgmIxPut(best, d2, t1, t2, p1, p2);
}

void CURVE_CURVE_INTERSECT_B(const int32_t* c1, const int32_t* c2, float* d2, float* t1, float* t2, float* p1,
                             float* p2, const int* n) {
  SgmIxPair best;
  best.d2 = *d2, best.t1 = *t1, best.t2 = *t2;
  for (int c = 0; c < 3; ++c) best.p1[c] = p1[c], best.p2[c] = p2[c];
  sgmIxDescent(c1, c2, &best, *n);
  sgmIxPut(best, d2, t1, t2, p1, p2);
}

namespace {

// The closest pair as SGM_INTERSECT_CURVES gives it; true when the span
// search stopped at its work bound.
bool sgmIxClosest(const int32_t* curve1, const int32_t* curve2, float* distance, float* t1, float* t2, float* p1,
                  float* p2) {
  // The shorter curve is searched first; the outputs stay those of curve 1.
  const double l1 = SgmBlobCurveLength(curve1), l2 = SgmBlobCurveLength(curve2);
  const bool keep = l1 <= l2;
  const int32_t* c1 = keep ? curve1 : curve2;
  const int32_t* c2 = keep ? curve2 : curve1;
  SgmIxPair best;
  sgmIxStageA(c1, c2, &best);
  if (!(std::sqrt(best.d2) <= 1e-7)) sgmIxDescent(c1, c2, &best, sgmIxDescentSteps);
  // Newton steps in double precision finish the pair; the five starts can
  // miss the closest pair of curves that wind, so every pair of pieces whose
  // boxes come nearer is searched as well.
  const double lo[2] = {0.0, 0.0}, hi[2] = {1.0, 1.0};
  if (best.set) sgmIxLocalMin(c1, c2, best.t1, best.t2, lo, hi, &best);
  sgmIxSpanSearch(c1, c2, &best);
  float d2 = 0, a = 0, b = 0, pa[3], pb[3];
  sgmIxPut(best, &d2, &a, &b, pa, pb);
  // The distance in single precision, never above the pair's.
  const double dist = std::sqrt(best.d2);
  float df = static_cast<float>(dist);
  if (static_cast<double>(df) > dist) df = std::nextafter(df, 0.0f);
  *distance = df;
  *t1 = keep ? a : b, *t2 = keep ? b : a;
  for (int c = 0; c < 3; ++c) p1[c] = keep ? pa[c] : pb[c], p2[c] = keep ? pb[c] : pa[c];
  return best.cut;
}

}  // namespace

void SGM_INTERSECT_CURVES(const int32_t* curve1, const int32_t* curve2, float* distance, float* t1, float* t2,
                          float* p1, float* p2) {
  sgmIxClosest(curve1, curve2, distance, t1, t2, p1, p2);
}

int SgmIntersectCurves(const int32_t* curve1, const int32_t* curve2, float* distance, float* t1, float* t2, float* p1,
                       float* p2) {
  return sgmIxClosest(curve1, curve2, distance, t1, t2, p1, p2) ? 1 : 0;
}

void IntersectCurveCurveL1(const int32_t* curve, const int32_t* second, float tolerance, int wanted, int* count,
                           float* t, float* point) {
  *count = 0;
  if (wanted < 1) return;
  if (second[0] < SGM_SURFACE_FORM_FIRST || second[0] > SGM_SURFACE_FORM_LAST) {
    float distance = 0, t1 = 0, t2 = 0, p1[3], p2[3];
    SgmIntersectCurves(curve, second, &distance, &t1, &t2, p1, p2);
    if (distance > tolerance) return;
    *count = 1;
    *t = t1;
    for (int c = 0; c < 3; ++c) point[c] = p1[c];
    return;
  }
  // Samples of the curve with their nearest surface points: at every break
  // of the curve and inside every span, at least 21 in all.
  struct Sample {
    double t, u, v, d2;
    bool ok;
  };
  const std::vector<double> breaks = sgmIxBreaks(curve);
  const int spans = static_cast<int>(breaks.size()) - 1;
  const int parts = std::max(2, (sgmIxSurfaceSamples - 1 + spans - 1) / spans);
  const int total = spans * parts + 1;
  std::vector<Sample> samples(static_cast<size_t>(total));
  for (int k = 0; k < total; ++k) {
    Sample& s = samples[static_cast<size_t>(k)];
    const int span = std::min(k / parts, spans - 1), at = k - span * parts;
    const double a = breaks[static_cast<size_t>(span)], b = breaks[static_cast<size_t>(span) + 1];
    s.t = at == parts ? b : a + (b - a) * at / parts;
    float q[12], near[12], u = -1.0f, v = -1.0f;
    int status = 1;
    SgmCurveEvaluate(curve, static_cast<float>(s.t), 0, q, &status);
    s.ok = status == 0;
    if (!s.ok) continue;
    SGM_NEAREST_POINT_ON_SURFACE(q, second, &u, &v, near);
    s.u = u, s.v = v, s.d2 = sgmIxDistance2(q, near);
  }
  std::vector<double> found;
  for (int k = 0; k < total && static_cast<int>(found.size()) < wanted; ++k) {
    const Sample& s = samples[static_cast<size_t>(k)];
    if (!s.ok) continue;
    const bool lowerBefore =
        k > 0 && samples[static_cast<size_t>(k - 1)].ok && samples[static_cast<size_t>(k - 1)].d2 < s.d2;
    const bool lowerAfter =
        k + 1 < total && samples[static_cast<size_t>(k + 1)].ok && samples[static_cast<size_t>(k + 1)].d2 < s.d2;
    if (lowerBefore || lowerAfter) continue;
    double tt = s.t, uu = s.u, vv = s.v, xyz[3];
    if (!sgmIxCurveSurface(curve, second, tolerance, &tt, &uu, &vv, xyz)) continue;
    bool seen = false;
    for (double f : found) seen = seen || std::fabs(f - tt) < 1e-4;
    if (seen) continue;
    if (found.empty()) {
      *t = static_cast<float>(tt);
      for (int c = 0; c < 3; ++c) point[c] = static_cast<float>(xyz[c]);
    }
    found.push_back(tt);
  }
  *count = static_cast<int>(found.size());
}
