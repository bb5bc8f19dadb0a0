#include "sgm/intersect/planetrace.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/eval/geosurface.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/planeiso.h"
#include "sgm/intersect/planestarts.h"
#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmsurface.h"
#include "utilities/memory/mempool.h"

using namespace sgmix;

namespace {

struct PlaneDef {
  double n[3], d;
  explicit PlaneDef(const float* p) : n{p[0], p[1], p[2]}, d(p[3]) {}
  double value(const double* x) const { return dot(n, x) - d; }
};

// Records of one walk or chain.
struct Sink {
  float* out;
  int room, mode, width, count = 0;
  bool full = false;
  // Parameter records repeat the last only when its point does too (a
  // narrow span carries a long stretch in a small parameter step).
  bool spatial = false;
  double last[3] = {};
};

// Appends the record of the surface evaluation r at (u, v) walked along
// (du, dv), with proj the surface point projected onto the plane; false
// once the room is used up.
bool appendProjected(Sink& k, const double* r, const double* proj, double u, double v, double du, double dv) {
  if (k.count + 1 > k.room) {
    k.full = true;
    return false;
  }
  const double small = SgmTraceState().smallTolerance;
  double mid[3], t[3];
  for (int c = 0; c < 3; ++c) {
    mid[c] = 0.5 * (r[c] + proj[c]);
    t[c] = r[6 + c] * du + r[9 + c] * dv;
  }
  if (k.count > 0 && dist(r, proj) > 10.0 * small) return true;
  float rec[9] = {};
  if (k.mode == 1 || k.mode == 4 || k.mode == kPlaneTraceFineMode) {
    rec[0] = static_cast<float>(u), rec[1] = static_cast<float>(v);
    if (k.mode != 1) rec[3] = static_cast<float>(du), rec[4] = static_cast<float>(dv);
    if (k.mode == kPlaneTraceFineMode)
      rec[2] = static_cast<float>(u - static_cast<double>(rec[0])),
      rec[6] = static_cast<float>(v - static_cast<double>(rec[1]));
  } else {
    const double tl = norm(t), nl = norm(r + 3);
    for (int c = 0; c < 3; ++c) {
      rec[c] = static_cast<float>(mid[c]);
      rec[3 + c] = static_cast<float>(tl > 0.0 ? t[c] / tl : 0.0);
      rec[6 + c] = static_cast<float>(nl > 0.0 ? r[3 + c] / nl : 0.0);
    }
  }
  if (k.count > 0) {
    const float* last = k.out + static_cast<size_t>(k.count - 1) * k.width;
    const int words = k.mode == 1 || k.mode == 4 || k.mode == kPlaneTraceFineMode ? 2 : 3;
    double d2 = 0.0;
    for (int q = 0; q < words; ++q) d2 += (static_cast<double>(rec[q]) - last[q]) * (rec[q] - last[q]);
    const bool spatial = k.spatial || k.mode == kPlaneTraceFineMode;
    if (std::sqrt(d2) <= 1e-6 && (!spatial || words == 3 || dist(mid, k.last) <= 1e-6)) return true;
  }
  std::copy(rec, rec + k.width, k.out + static_cast<size_t>(k.count) * k.width);
  std::copy(mid, mid + 3, k.last);
  ++k.count;
  return true;
}

// The same, the projection formed from the plane.
bool append(Sink& k, const PlaneDef& pl, const double* r, double u, double v, double du, double dv) {
  const double f = pl.value(r), nn2 = dot(pl.n, pl.n);
  double proj[3];
  for (int c = 0; c < 3; ++c) proj[c] = r[c] - (nn2 > 0.0 ? f * pl.n[c] / nn2 : 0.0);
  return appendProjected(k, r, proj, u, v, du, dv);
}

struct Walker {
  const PlaneDef& pl;
  const int32_t* s;
  int closed[2], bounded[2];
  Walker(const PlaneDef& p, const int32_t* surface) : pl(p), s(surface) {
    const TraceState& st = SgmTraceState();
    closed[0] = st.closedU, closed[1] = st.closedV;
    for (int k = 0; k < 2; ++k) bounded[k] = !closed[k] && !st.extrapolate;
  }
  void wrap(double* x) const {
    for (int k = 0; k < 2; ++k)
      if (closed[k]) x[k] -= std::floor(x[k]);
  }
  // Newton steps onto the plane with a second condition: the plane through
  // q across t, or parameter `fixed` held; r the evaluation at the end.
  bool correct(double* x, const double* q, const double* t, int fixed, double* r) const {
    const double small = SgmTraceState().smallTolerance;
    const double nl = norm(pl.n);
    for (int it = 0; it < 12; ++it) {
      if (!surfaceD1(s, x[0], x[1], r)) return false;
      const double f = pl.value(r) / nl;
      const double g0 = dot(pl.n, r + 6) / nl, g1 = dot(pl.n, r + 9) / nl;
      double h = 0.0, h0 = 0.0, h1 = 0.0;
      if (q && fixed < 0) {
        double w[3];
        sub(r, q, w);
        h = dot(w, t), h0 = dot(r + 6, t), h1 = dot(r + 9, t);
      }
      if (std::fabs(f) <= 0.01 * small && std::fabs(h) <= 0.01 * small) return true;
      double du = 0.0, dv = 0.0;
      if (fixed == 0 || fixed == 1) {
        const double g = fixed == 0 ? g1 : g0;
        if (std::fabs(g) < 1e-300) return false;
        (fixed == 0 ? dv : du) = -f / g;
      } else if (q) {
        const double det = g0 * h1 - g1 * h0;
        if (std::fabs(det) < 1e-300) return false;
        du = (-f * h1 + h * g1) / det;
        dv = (-h * g0 + f * h0) / det;
      } else {
        const double gg = g0 * g0 + g1 * g1;
        if (gg < 1e-300) return false;
        du = -f * g0 / gg, dv = -f * g1 / gg;
      }
      x[0] += du, x[1] += dv;
      for (int k = 0; k < 2; ++k)
        if (bounded[k] && k != fixed) x[k] = clamp01(x[k]);
      wrap(x);
    }
    return surfaceD1(s, x[0], x[1], r) && std::fabs(pl.value(r)) / nl <= small;
  }
  bool tangent(const double* r, double* t) const {
    cross(r + 3, pl.n, t);
    const double l = norm(t);
    if (!(l > 1e-9 * norm(r + 3) * norm(pl.n))) return false;
    for (int c = 0; c < 3; ++c) t[c] /= l;
    return true;
  }
};

double paramGap2(const double* a, const float* b, const int* closed) {
  double s = 0.0;
  for (int k = 0; k < 2; ++k) {
    double d = std::fabs(a[k] - b[k]);
    if (closed[k]) d = std::min(d, 1.0 - d);
    s += d * d;
  }
  return s;
}

// Squared parameter distance of point p from the segment a-b (sampled at
// eighths), or a lower bound of it above 0.001 from the segment's box.
double segmentGap2(const float* p, const double* a, const double* b, const int* closed) {
  double box = 0.0;
  for (int k = 0; k < 2; ++k) {
    const double lo = std::min(a[k], b[k]), hi = std::max(a[k], b[k]);
    if (p[k] >= lo && p[k] <= hi) continue;
    const double near = std::min(std::fabs(p[k] - lo), std::fabs(p[k] - hi)),
                 far = std::max(std::fabs(p[k] - lo), std::fabs(p[k] - hi));
    const double gap = closed[k] ? std::min(near, 1.0 - far) : near;
    box += gap * gap;
  }
  if (box > 0.001) return box;
  double best = std::min(paramGap2(a, p, closed), paramGap2(b, p, closed));
  for (int q = 1; q < 8; ++q) {
    const double m[2] = {a[0] + (b[0] - a[0]) * q / 8.0, a[1] + (b[1] - a[1]) * q / 8.0};
    best = std::min(best, paramGap2(m, p, closed));
  }
  return best;
}

// Distance of point q from the segment a-b.
double pointSegmentDistance(const double* q, const double* a, const double* b) {
  double ab[3], aq[3], off[3];
  sub(b, a, ab), sub(q, a, aq);
  const double l2 = dot(ab, ab), t = l2 > 0.0 ? std::clamp(dot(aq, ab) / l2, 0.0, 1.0) : 0.0;
  for (int c = 0; c < 3; ++c) off[c] = aq[c] - t * ab[c];
  return norm(off);
}

// A start point (u, v as single-precision values) settled onto the plane:
// Newton steps, or where they fail (a narrow span, in which a float step of
// a parameter moves the point far), the crossing of the plane by either
// parameter within 1, 4 or 16 float steps of its value, the other held,
// closed by false position. r the evaluation there; false when neither
// settles it (x is then left as it was).
bool settleStart(const Walker& w, const int32_t* surface, double* x, double* r) {
  const double x0[2] = {x[0], x[1]};
  if (w.correct(x, nullptr, nullptr, -1, r)) return true;
  x[0] = x0[0], x[1] = x0[1];
  const double nl = norm(w.pl.n);
  auto value = [&](int q, double p, double* f) {
    double y[2] = {x0[0], x0[1]}, e[12];
    y[q] = p;
    if (!surfaceD1(surface, y[0], y[1], e)) return false;
    *f = w.pl.value(e) / nl;
    return std::isfinite(*f);
  };
  for (int ulps : {1, 4, 16})
    for (int q = 0; q < 2; ++q) {
      float lo = static_cast<float>(x0[q]), hi = lo;
      for (int k = 0; k < ulps; ++k) lo = std::nextafter(lo, -1.0f), hi = std::nextafter(hi, 2.0f);
      double a = std::max(static_cast<double>(lo), 0.0), b = std::min(static_cast<double>(hi), 1.0), fa = 0.0, fb = 0.0;
      if (!(a < b) || !value(q, a, &fa) || !value(q, b, &fb) || (fa < 0.0) == (fb < 0.0)) continue;
      int side = 0;
      for (int it = 0; it < 80 && b - a > 1e-17; ++it) {
        double m = a - fa * (b - a) / (fb - fa), fm = 0.0;
        if (!(m > a && m < b)) m = 0.5 * (a + b);
        if (!value(q, m, &fm)) break;
        if (fm == 0.0) {
          a = b = m;
          break;
        }
        if ((fm < 0.0) == (fa < 0.0)) {
          a = m, fa = fm;
          if (side == -1) fb *= 0.5;
          side = -1;
        } else {
          b = m, fb = fm;
          if (side == 1) fa *= 0.5;
          side = 1;
        }
      }
      x[q] = std::fabs(fa) <= std::fabs(fb) ? a : b;
      if (surfaceD1(surface, x[0], x[1], r) && std::fabs(w.pl.value(r)) / nl <= SgmTraceState().smallTolerance)
        return true;
      x[0] = x0[0], x[1] = x0[1];
    }
  return false;
}

// At a point x on a knot line of the breaks, the derivatives (into r) and
// the direction (into t) of the side its branch leaves into most nearly
// along t: each side's tangent turned to leave the line into that side.
// False where x lies on no knot line or neither side has a tangent.
bool knotSide(const Walker& w, const int32_t* surface, const std::vector<double>* breaks, const double* x, double* t,
              double* r) {
  for (int p = 0; p < 2; ++p)
    for (double kn : breaks[p]) {
      if (std::fabs(kn - x[p]) > 1e-12) continue;
      double best = -2.0, bt[3] = {}, br[12] = {};
      for (double side : {-1.0, 1.0}) {
        double xs[2] = {x[0], x[1]}, rs[12], ts[3], a[2];
        xs[p] = std::clamp(kn + side * 1e-9, 0.0, 1.0);
        if (xs[p] == x[p] || !surfaceD1(surface, xs[0], xs[1], rs) || !w.tangent(rs, ts)) continue;
        paramAlong(rs + 6, rs + 9, ts, &a[0], &a[1]);
        if (a[p] * side < 0.0)
          for (double& c : ts) c = -c;
        if (dot(ts, t) > best) best = dot(ts, t), std::copy(ts, ts + 3, bt), std::copy(rs, rs + 12, br);
      }
      if (best < -1.5) return false;
      std::copy(bt, bt + 3, t);
      std::copy(br + 3, br + 12, r + 3);
      return true;
    }
  return false;
}

// The walk from start `index`. With the start points' places on the plane
// (3 doubles each, NaN where none was found) a start is reached where a
// step passes it in space, within a quarter of the step and ten times the
// small tolerance, and the walk closes on its own start once it has been
// farther from it than two steps; without them a start is reached where a
// step passes it in parameters (within about 0.03), which a narrow span
// can make a far one.
void walk(const PlaneDef& pl, const int32_t* surface, int count, int index, const float* pairs, int* used,
          int direction, Sink& k, int* closed, const double* places = nullptr) {
  *closed = 0;
  const TraceState& st = SgmTraceState();
  const Walker w(pl, surface);
  double x[2] = {pairs[2 * (index - 1)], pairs[2 * (index - 1) + 1]};
  double r[12];
  if (!settleStart(w, surface, x, r)) {
    x[0] = pairs[2 * (index - 1)], x[1] = pairs[2 * (index - 1) + 1];
    if (!surfaceD1(surface, x[0], x[1], r)) return;
  }
  double t[3];
  if (!w.tangent(r, t)) return;
  for (double& c : t) c *= direction;
  double du, dv;
  paramAlong(r + 6, r + 9, t, &du, &dv);
  if (!append(k, pl, r, x[0], x[1], du, dv)) return;
  const double start[3] = {r[0], r[1], r[2]}, x0[2] = {x[0], x[1]};
  double first[12];
  std::copy(r, r + 12, first);
  const double stepMax = st.stepLength > 0.0f ? st.stepLength : 10.0 * geometryTolerance();
  const double stepMin = std::max(1e-3 * stepMax, 10.0 * st.smallTolerance);
  double h = stepMax;
  bool far = false, leftStart = false;
  std::vector<double> breaks[2];
  bool breaksRead = false, sided = false;
  for (int guard = 0; guard < 20000; ++guard) {
    paramAlong(r + 6, r + 9, t, &du, &dv);
    double d[2] = {h * du, h * dv}, xa[2] = {x[0] + d[0], x[1] + d[1]};
    int fixed = -1;
    double frac = 1.0;
    for (int q = 0; q < 2; ++q) {
      if (!w.bounded[q] || (xa[q] >= 0.0 && xa[q] <= 1.0)) continue;
      const double f = d[q] != 0.0 ? ((xa[q] < 0.0 ? 0.0 : 1.0) - x[q]) / d[q] : 0.0;
      if (f < frac) frac = std::max(f, 0.0), fixed = q;
    }
    double xn[2] = {x[0] + frac * d[0], x[1] + frac * d[1]};
    if (fixed >= 0) xn[fixed] = xa[fixed] < 0.0 ? 0.0 : 1.0;
    w.wrap(xn);
    double q[3], rn[12], tn[3];
    for (int c = 0; c < 3; ++c) q[c] = r[c] + frac * h * t[c];
    bool ok = w.correct(xn, q, t, fixed, rn);
    if (ok && fixed < 0)
      for (int p = 0; p < 2 && fixed < 0; ++p)
        if (w.bounded[p] && (xn[p] <= 0.0 || xn[p] >= 1.0) && !(x[p] <= 0.0 || x[p] >= 1.0)) {
          fixed = p;
          xn[p] = xn[p] <= 0.0 ? 0.0 : 1.0;
          ok = w.correct(xn, nullptr, nullptr, fixed, rn);
        }
    int into = -1;
    if (!ok && h <= stepMin && fixed < 0) {
      // No point across the least step: the branch turns at a knot line (a
      // C0 joint). On a knot line the walk goes on with the derivatives of
      // the side its branch leaves into most nearly along its direction;
      // else it lands on the first knot line the step crosses and walks on
      // with the derivatives beyond it.
      if (!breaksRead) {
        if (!SgmSurfaceKnotBreaks(surface, &breaks[0], &breaks[1])) breaks[0].clear(), breaks[1].clear();
        breaksRead = true;
      }
      if (!sided && knotSide(w, surface, breaks, x, t, r)) {
        sided = true;
        continue;
      }
      double part = 2.0, at = 0.0;
      for (int p = 0; p < 2; ++p) {
        if (d[p] == 0.0) continue;
        for (double kn : breaks[p]) {
          const double f = (kn - x[p]) / d[p];
          if (f > 0.0 && f <= 1.0 && f < part && std::fabs(kn - x[p]) > 1e-12) part = f, at = kn, into = p;
        }
      }
      if (into >= 0) {
        xn[0] = x[0] + part * d[0], xn[1] = x[1] + part * d[1];
        xn[into] = at;
        ok = w.correct(xn, nullptr, nullptr, into, rn) && dist(rn, r) <= 2.0 * h + 10.0 * st.smallTolerance;
        double xb[2] = {xn[0], xn[1]}, rb[12];
        xb[into] = std::clamp(at + (d[into] > 0.0 ? 1e-9 : -1e-9), 0.0, 1.0);
        if (ok && surfaceD1(surface, xb[0], xb[1], rb)) std::copy(rb + 3, rb + 12, rn + 3);
      }
    }
    const bool turned = ok && w.tangent(rn, tn);
    if (turned && into >= 0) {
      // Beyond the knot line: the direction that leaves it into that side.
      double a[2];
      paramAlong(rn + 6, rn + 9, tn, &a[0], &a[1]);
      if (a[into] * d[into] < 0.0)
        for (double& c : tn) c = -c;
    } else if (turned && dot(tn, t) < 0.0) {
      for (double& c : tn) c = -c;
    }
    const bool good = turned && dot(tn, t) >= 0.97 && dist(rn, r) <= 2.0 * h + 10.0 * st.smallTolerance;
    if (!good && h > stepMin) {
      h = std::max(0.5 * h, stepMin);
      continue;
    }
    if (!ok || !turned) return;
    if (places) {
      const double reach = 0.25 * dist(r, rn) + 10.0 * st.smallTolerance;
      for (int j = 0; j < count; ++j) {
        const double* q = places + 3 * j;
        if (j == index - 1 || !std::isfinite(q[0]) || pointSegmentDistance(q, r, rn) > reach) continue;
        used[j] = 1;
      }
      if (far && pointSegmentDistance(start, r, rn) <= reach && k.count >= 3) {
        paramAlong(rn + 6, rn + 9, tn, &du, &dv);
        append(k, pl, rn, xn[0], xn[1], du, dv);
        paramAlong(first + 6, first + 9, tn, &du, &dv);
        append(k, pl, first, x0[0], x0[1], du, dv);
        *closed = 1;
        return;
      }
      x[0] = xn[0], x[1] = xn[1], sided = false;
      std::copy(rn, rn + 12, r);
      std::copy(tn, tn + 3, t);
      paramAlong(r + 6, r + 9, t, &du, &dv);
      if (!append(k, pl, r, x[0], x[1], du, dv) || fixed >= 0) return;
      if (dist(r, start) > 2.0 * h + 20.0 * st.smallTolerance) far = true;
      h = std::min(1.5 * h, stepMax);
      continue;
    }
    // Start points reached on the way; the walk's own start closes it only
    // once the walk has left the start's neighbourhood in parameters.
    if (segmentGap2(pairs + 2 * (index - 1), x, xn, w.closed) > 0.001) leftStart = true;
    for (int j = 0; j < count; ++j) {
      if (segmentGap2(pairs + 2 * j, x, xn, w.closed) > 0.001) continue;
      if (j == index - 1) {
        if (far && leftStart && k.count >= 3) {
          paramAlong(rn + 6, rn + 9, tn, &du, &dv);
          append(k, pl, rn, xn[0], xn[1], du, dv);
          double xs[2] = {pairs[2 * j], pairs[2 * j + 1]}, rs[12];
          if (w.correct(xs, nullptr, nullptr, -1, rs)) append(k, pl, rs, xs[0], xs[1], du, dv);
          *closed = 1;
          return;
        }
      } else if (far || dist(rn, start) > 0.5 * stepMax) {
        used[j] = 1;
      }
    }
    x[0] = xn[0], x[1] = xn[1], sided = false;
    std::copy(rn, rn + 12, r);
    std::copy(tn, tn + 3, t);
    paramAlong(r + 6, r + 9, t, &du, &dv);
    if (!append(k, pl, r, x[0], x[1], du, dv) || fixed >= 0) return;
    if (dist(r, start) > 2.0 * stepMax) far = true;
    h = std::min(1.5 * h, stepMax);
  }
}

// The places of start points settled onto the plane (NaN where the surface
// cannot be evaluated).
std::vector<double> startPlaces(const float* plane, const int32_t* surface, int n, const float* pairs) {
  const PlaneDef pl(plane);
  const Walker w(pl, surface);
  std::vector<double> places(static_cast<size_t>(3 * n), std::nan(""));
  for (int j = 0; j < n; ++j) {
    double x[2] = {pairs[2 * j], pairs[2 * j + 1]}, r[12];
    if (settleStart(w, surface, x, r) || surfaceD1(surface, pairs[2 * j], pairs[2 * j + 1], r))
      std::copy(r, r + 3, &places[static_cast<size_t>(3 * j)]);
  }
  return places;
}

// Marks used the starts first..n-1 whose places lie on chains fromChain to
// toChain - 1 of the records: within 0.1 x the step and twice the small
// tolerance of a chord of a chain.
void markTraced(const int32_t* surface, int mode, int width, const float* records, const int* counts, int fromChain,
                int toChain, int first, int n, const double* places, int* used) {
  const TraceState& st = SgmTraceState();
  const double reach = 0.1 * st.stepLength + 2.0 * st.smallTolerance;
  size_t at = 0;
  for (int c = 0; c < fromChain; ++c) at += static_cast<size_t>(counts[c]);
  std::vector<double> chain;
  for (int c = fromChain; c < toChain; ++c) {
    const int m = counts[c];
    chain.resize(static_cast<size_t>(3 * m));
    for (int i = 0; i < m; ++i) {
      const float* rec = records + (at + static_cast<size_t>(i)) * static_cast<size_t>(width);
      double* p = &chain[static_cast<size_t>(3 * i)];
      double r[12];
      if (mode == 1 || mode == 4 || mode == kPlaneTraceFineMode) {
        const double u = mode == kPlaneTraceFineMode ? static_cast<double>(rec[0]) + rec[2] : rec[0];
        const double v = mode == kPlaneTraceFineMode ? static_cast<double>(rec[1]) + rec[6] : rec[1];
        if (!surfaceD1(surface, u, v, r)) r[0] = r[1] = r[2] = std::nan("");
        std::copy(r, r + 3, p);
      } else {
        for (int k = 0; k < 3; ++k) p[k] = rec[k];
      }
    }
    at += static_cast<size_t>(m);
    for (int j = first; j < n; ++j) {
      const double* q = places + 3 * j;
      if (used[j] || !std::isfinite(q[0])) continue;
      for (int i = 0; i < m && !used[j]; ++i) {
        const double* a = &chain[static_cast<size_t>(3 * i)];
        if (pointSegmentDistance(q, a, i + 1 < m ? a + 3 : a) <= reach) used[j] = 1;
      }
    }
  }
}

int planeNextStart(int count, const float* pairs, const int* used, const int* tangential) {
  const TraceState& st = SgmTraceState();
  int remembered = 0;
  for (int j = 0; j < count; ++j) {
    if (used[j] || tangential[j]) continue;
    if (st.degenerate == 1 || st.degenerate == 2) {
      const float x = pairs[2 * j + st.degenerate - 1];
      if ((st.collapsedAt0 && x <= 0.003f) || (st.collapsedAt1 && x >= 0.997f)) {
        remembered = j + 1;
        continue;
      }
    }
    return j + 1;
  }
  return remembered;
}

double chainLength(const float* rec, int n, int width) {
  double l = 0.0;
  for (int i = 1; i < n; ++i) {
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c)
      d2 += (static_cast<double>(rec[i * width + c]) - rec[(i - 1) * width + c]) *
            (static_cast<double>(rec[i * width + c]) - rec[(i - 1) * width + c]);
    l += std::sqrt(d2);
  }
  return l;
}

// PLANE_WALK with the start points' places of walk().
void walkInto(const float* plane, const int32_t* surface, int count, int start, const float* pairs, int* used,
              int direction, int* room, int mode, int width, float* records, int* written, int* closed,
              const double* places) {
  *written = 0, *closed = 0;
  if (start < 1 || start > count || *room <= 0) return;
  const PlaneDef pl(plane);
  Sink k{records, *room, mode, width};
  k.spatial = places != nullptr;
  walk(pl, surface, count, start, pairs, used, direction < 0 ? -1 : 1, k, closed, places);
  *written = k.count;
  *room -= k.count;
}

// PLANE_TRACE_BRANCH with the start points' places of walk().
void traceBranch(const float* plane, const int32_t* surface, int n, const float* pairs, int* used,
                 const int* tangential, int left, int mode, int wdt, float* records, int* written,
                 const double* places) {
  *written = 0;
  const int start = planeNextStart(n, pairs, used, tangential);
  if (start == 0 || left <= 0) return;
  used[start - 1] = 1;
  // The walks share the room: the backward one has what the forward one left.
  int space = left, t = 0, closed = 0;
  walkInto(plane, surface, n, start, pairs, used, 1, &space, mode, wdt, records, &t, &closed, places);
  const bool unused = std::any_of(used, used + n, [](int u) { return u == 0; });
  if (!closed && (unused || SgmTraceState().degenerate)) {
    POINT_RECORDS_REVERSE(&t, &wdt, records);
    float* back = records + static_cast<size_t>(t) * wdt;
    int b = 0;
    walkInto(plane, surface, n, start, pairs, used, -1, &space, mode, wdt, back, &b, &closed, places);
    // The backward walk begins with the start point the reversed forward
    // records end with.
    if (t > 0 && b > 0) {
      for (int i = 1; i < b; ++i)
        std::copy(back + static_cast<size_t>(i) * wdt, back + static_cast<size_t>(i + 1) * wdt,
                  back + static_cast<size_t>(i - 1) * wdt);
      --b;
    }
    t += b;
  }
  *written = t;
}

// Where no iso-line of the grid meets the plane, a sphere or torus may
// still hold a small closed section about its farthest or nearest point
// along the plane's normal: the crossings of the iso-lines through those
// points (the feet of points far along the normal either way from the
// centre of the surface's box) are the starts.
void extremeLineStarts(const float* plane, const int32_t* surface, std::vector<float>* pairs, std::vector<int>* flags) {
  if (surface[0] != SGM_SURFACE_FORM_SPHERE && surface[0] != SGM_SURFACE_FORM_TORUS) return;
  float box[6];
  SgmBoxsrf2(surface, 9, 9, box);
  const double n[3] = {plane[0], plane[1], plane[2]}, nl = norm(n);
  if (!(nl > 0.0)) return;
  double centre[3], size = 1.0;
  for (int c = 0; c < 3; ++c) centre[c] = 0.5 * (box[c] + box[3 + c]), size += box[3 + c] - box[c];
  std::vector<float> roots(2 * PLANE_ISO_SCAN_MOST);
  std::vector<int> rootFlags(PLANE_ISO_SCAN_MOST);
  for (double side : {1.0, -1.0}) {
    double far[3], r[12], u = -1.0, v = -1.0;
    for (int c = 0; c < 3; ++c) far[c] = centre[c] + side * 1e3 * size * n[c] / nl;
    project(far, surface, 0, &u, &v, r);
    if (!(u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0)) continue;
    for (int dir = 1; dir <= 2; ++dir) {
      int found = 0;
      PlaneIsoLineRootsInRoom(plane, dir, static_cast<float>(dir == 1 ? u : v), surface, PLANE_ISO_SCAN_MOST, &found,
                              roots.data(), rootFlags.data());
      pairs->insert(pairs->end(), roots.begin(), roots.begin() + 2 * found);
      flags->insert(flags->end(), rootFlags.begin(), rootFlags.begin() + found);
    }
  }
}

void planeSurfaceTrace(const float* plane, const int32_t* surface, const float* tol, const int* maxPoints,
                       const int* maxChains, const int* mode, const int* width, int* chains, int* chainCounts,
                       int* count, float* records, int* tangential, int* status);

}  // namespace

void PLANE_SURFACE_PREPARE(const float* plane, const int32_t* surface, int* status) {
  TraceState& st = SgmTraceState();
  *status = 1;
  float box[6];
  SgmBoxsrf2(surface, 9, 9, box);
  for (int c = 0; c < 3; ++c) {
    const float grow = 0.025f * (box[3 + c] - box[c]);
    box[c] -= grow, box[3 + c] += grow;
  }
  // The plane hits the box when it crosses one of its edges.
  const double a = plane[0], b = plane[1], c = plane[2], d = plane[3];
  bool hit = false;
  const int axes[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};
  const double coef[3] = {a, b, c};
  for (int k = 0; k < 3 && !hit; ++k) {
    const int i = axes[k][0], j = axes[k][1], l = axes[k][2];
    if (std::fabs(coef[i]) < 1e-20) continue;
    for (int cj = 0; cj < 2 && !hit; ++cj)
      for (int cl = 0; cl < 2 && !hit; ++cl) {
        const double yj = box[cj ? 3 + j : j], yl = box[cl ? 3 + l : l];
        const double xi = (d - coef[j] * yj - coef[l] * yl) / coef[i];
        hit = xi >= box[i] && xi <= box[3 + i];
      }
  }
  // The box is sampled: a B-spline surface's control net bounds it whole,
  // narrow spans included.
  if (!hit && !PlaneSplineNetCrosses(plane, surface)) return;
  SgmTraceSurfaceClosure(surface, &st.closedU, &st.closedV);
  st.degenerate = st.collapsedAt0 = st.collapsedAt1 = 0;
  MemWordIndex general = 0;
  int gs = 1;
  SgmGenSrfPrp(surface, &general, &gs);
  if (gs == 0 && general != 0) {
    const int32_t* g = MemElementAddress(general);
    st.degenerate = g[0], st.collapsedAt0 = g[1], st.collapsedAt1 = g[2];
    MEM_FREE_REAL(&general);
  }
  st.poleOnPlane = st.poleOnPlaneAt0 = st.poleOnPlaneAt1 = 0;
  const PlaneDef pl(plane);
  const double gtol = geometryTolerance();
  for (int end = 0; end < 2; ++end) {
    if (!(st.degenerate == 1 || st.degenerate == 2) || !(end == 0 ? st.collapsedAt0 : st.collapsedAt1)) continue;
    double r[12];
    const double u = st.degenerate == 1 ? end : 0.5, v = st.degenerate == 1 ? 0.5 : end;
    if (surfaceD1(surface, u, v, r) && std::fabs(pl.value(r)) <= gtol) {
      st.poleOnPlane = 1;
      (end == 0 ? st.poleOnPlaneAt0 : st.poleOnPlaneAt1) = 1;
    }
  }
  st.extrapolate = surface[24] == 1 ? 1 : 0;
  *status = 0;
}

void PLANE_START_POINTS_MERGE(int* count, float* pairs, const float* /*plane*/, const int32_t* surface, int* flags) {
  const TraceState& st = SgmTraceState();
  const int closed[2] = {st.closedU, st.closedV};
  std::vector<float> kept;
  std::vector<int> kf;
  auto onSide = [](const float* p) { return p[0] <= 0.0001f || p[0] >= 0.9999f || p[1] <= 0.0001f || p[1] >= 0.9999f; };
  for (int j = 0; j < *count; ++j) {
    const float* b = pairs + 2 * j;
    bool dup = false;
    for (size_t h = 0; h < kf.size() && !dup; ++h) {
      float* a = &kept[2 * h];
      bool near = true;
      for (int q = 0; q < 2 && near; ++q) {
        const float diff = std::fabs(a[q] - b[q]);
        if ((closed[q] && diff > 0.99f) || diff > 0.05f) near = false;
      }
      if (!near) continue;
      double ra[12], rb[12];
      if (surfaceD1(surface, a[0], a[1], ra) && surfaceD1(surface, b[0], b[1], rb) &&
          dist(ra, rb) > 0.05 * st.stepLength)
        continue;
      dup = true;
      if (onSide(b) && !onSide(a)) a[0] = b[0], a[1] = b[1], kf[h] = flags[j];
    }
    if (!dup) kept.insert(kept.end(), {b[0], b[1]}), kf.push_back(flags[j]);
  }
  *count = static_cast<int>(kf.size());
  std::copy(kept.begin(), kept.end(), pairs);
  std::copy(kf.begin(), kf.end(), flags);
}

void PLANE_START_POINTS_DROP_POLES(int* count, float* pairs, int* flags, const int* degenerate, const int* collapsed) {
  int n = 0;
  for (int j = 0; j < *count; ++j) {
    const float x = pairs[2 * j + (*degenerate == 2 ? 1 : 0)];
    if ((*degenerate == 1 || *degenerate == 2) &&
        ((collapsed[0] && x <= 0.005f) || (collapsed[1] && x >= 1.0f - 0.005f)))
      continue;
    pairs[2 * n] = pairs[2 * j], pairs[2 * n + 1] = pairs[2 * j + 1], flags[n] = flags[j];
    ++n;
  }
  *count = n;
}

void PLANE_NEXT_START_POINT(const int* count, const float* pairs, const int* used, const int* tangential, int* next) {
  *next = planeNextStart(*count, pairs, used, tangential);
}

void PLANE_SURFACE_TRACE(const float* plane, const int32_t* surface, const float* tol, const int* maxPoints,
                         const int* maxChains, const int* mode, const int* width, int* chains, int* chainCounts,
                         int* count, float* records, int* tangential, int* status) {
  SgmTraceState().smallTolerance = 0.1f * *tol;
  SgmTraceState().floatEpsilon = FLOAT_EPSILON();
  *status = 0, *count = 0, *chains = 0, *tangential = 0;
  if (!((*mode == 1 && *width == 2) || ((*mode == 2 || *mode == 4) && *width == 6) || (*mode == 3 && *width == 9))) {
    *status = 1;
    return;
  }
  planeSurfaceTrace(plane, surface, tol, maxPoints, maxChains, mode, width, chains, chainCounts, count, records,
                    tangential, status);
}

void PlaneSurfaceTraceFine(const float* plane, const int32_t* surface, const float* tol, const int* maxPoints,
                           const int* maxChains, int* chains, int* chainCounts, int* count, float* records,
                           int* tangential, int* status) {
  const int mode = kPlaneTraceFineMode, width = kPlaneTraceFineWidth;
  *status = 0, *count = 0, *chains = 0, *tangential = 0;
  planeSurfaceTrace(plane, surface, tol, maxPoints, maxChains, &mode, &width, chains, chainCounts, count, records,
                    tangential, status);
}

namespace {

void planeSurfaceTrace(const float* plane, const int32_t* surface, const float* tol, const int* maxPoints,
                       const int* maxChains, const int* mode, const int* width, int* chains, int* chainCounts,
                       int* count, float* records, int* tangential, int* status) {
  TraceState& st = SgmTraceState();
  const double gtol = geometryTolerance();
  st.smallTolerance = 0.1f * *tol;
  st.floatEpsilon = FLOAT_EPSILON();
  int prep = 1;
  PLANE_SURFACE_PREPARE(plane, surface, &prep);
  if (prep != 0) return;
  // Starts on the iso-lines of the grid: every crossing of every line.
  std::vector<float> pairs, lineRoots(2 * PLANE_ISO_SCAN_MOST);
  std::vector<int> flags, used, lineFlags(PLANE_ISO_SCAN_MOST);
  int n = 0;
  for (int w = 2; w <= 8; ++w) {
    pairs.clear(), flags.clear();
    for (int k = 1; k <= w + 1; ++k) {
      const float p = static_cast<float>(k - 1) / static_cast<float>(w);
      for (int dir = 1; dir <= 2; ++dir) {
        if (st.degenerate == dir && ((p == 0.0f && st.collapsedAt0) || (p == 1.0f && st.collapsedAt1))) continue;
        int found = 0;
        PlaneIsoLineRootsInRoom(plane, dir, p, surface, PLANE_ISO_SCAN_MOST, &found, lineRoots.data(),
                                lineFlags.data());
        pairs.insert(pairs.end(), lineRoots.begin(), lineRoots.begin() + 2 * found);
        flags.insert(flags.end(), lineFlags.begin(), lineFlags.begin() + found);
      }
    }
    if (flags.empty() || std::any_of(flags.begin(), flags.end(), [](int f) { return f == 0; })) break;
  }
  if (flags.empty()) extremeLineStarts(plane, surface, &pairs, &flags);
  n = static_cast<int>(flags.size());
  if ((st.closedU || st.closedV) && n > 0) {
    PLANE_START_POINTS_MERGE(&n, pairs.data(), plane, surface, flags.data());
    pairs.resize(static_cast<size_t>(2 * n)), flags.resize(static_cast<size_t>(n));
    for (int q = 0; q < 2; ++q) {
      if (!(q == 0 ? st.closedU : st.closedV)) continue;
      const int pass = n;
      for (int j = 0; j < pass; ++j) {
        const float x = pairs[static_cast<size_t>(2 * j + q)];
        if (x > 0.001f && x < 0.999f) continue;
        float twin[2] = {pairs[static_cast<size_t>(2 * j)], pairs[static_cast<size_t>(2 * j + 1)]};
        twin[q] = x <= 0.001f ? 1.0f : 0.0f;
        pairs.insert(pairs.end(), twin, twin + 2);
        flags.push_back(flags[static_cast<size_t>(j)]);
        ++n;
      }
    }
  }
  const int collapsed[2] = {st.collapsedAt0, st.collapsedAt1};
  if (n > 0) {
    if (st.degenerate > 0) PLANE_START_POINTS_DROP_POLES(&n, pairs.data(), flags.data(), &st.degenerate, collapsed);
    PLANE_START_POINTS_MERGE(&n, pairs.data(), plane, surface, flags.data());
    pairs.resize(static_cast<size_t>(2 * n)), flags.resize(static_cast<size_t>(n));
  }
  // Starts on every span of a B-spline surface, behind the grid's: those
  // on a branch already traced are passed over.
  const int gridStarts = n;
  PlaneSpanStarts spans;
  if (PlaneSplineSpanStarts(plane, surface, st.smallTolerance, &spans)) {
    if (spans.exhausted) {
      *status = 2;
      return;
    }
    int extra = static_cast<int>(spans.flags.size());
    if (st.degenerate > 0 && extra > 0)
      PLANE_START_POINTS_DROP_POLES(&extra, spans.pairs.data(), spans.flags.data(), &st.degenerate, collapsed);
    // Walked from even where the plane meets the surface at a shallow
    // angle: a branch found only here has no other start.
    pairs.insert(pairs.end(), spans.pairs.begin(), spans.pairs.begin() + 2 * extra);
    flags.insert(flags.end(), static_cast<size_t>(extra), 0);
    n += extra;
  }
  if (n == 0) return;
  used.assign(static_cast<size_t>(n), 0);
  for (int j = 0; j < gridStarts; ++j) *tangential = *tangential || flags[static_cast<size_t>(j)];
  float step = 0.0f;
  const int stepStarts = gridStarts > 0 ? gridStarts : n;
  std::vector<float> scratch(static_cast<size_t>(3 * stepStarts));
  TRACE_STEP_FROM_UV(surface, &stepStarts, pairs.data(), scratch.data(), &step);
  st.stepLength = step;

  const int wdt = *width;
  int retries = 0, next = 1;
  // The walks see the grid's starts until none is left, then all of them,
  // passing starts and closing by their places in space.
  int seen = gridStarts, checked = 0;
  std::vector<double> places;
  auto restart = [&]() {
    *count = 0, *chains = 0, next = 1;
    std::fill(used.begin(), used.end(), 0);
    seen = gridStarts, checked = 0;
  };
  // The next start to walk from: the span starts come in once the grid's
  // are used up, those on the chains traced so far marked used.
  auto nextStart = [&]() {
    if (seen < n && planeNextStart(seen, pairs.data(), used.data(), flags.data()) == 0) seen = n;
    if (seen > gridStarts) {
      if (places.empty()) places = startPlaces(plane, surface, n, pairs.data());
      markTraced(surface, *mode, wdt, records, chainCounts, checked, *chains, gridStarts, n, places.data(),
                 used.data());
      checked = *chains;
    }
    return planeNextStart(seen, pairs.data(), used.data(), flags.data());
  };
  for (int guard = 0; guard < 1000 + n; ++guard) {
    const int left = *maxPoints - *count;
    int t = 0;
    if (left > 0) {
      if (nextStart() == 0) break;
      traceBranch(plane, surface, seen, pairs.data(), used.data(), flags.data(), left, *mode, wdt,
                  records + static_cast<size_t>(next - 1) * wdt, &t, seen > gridStarts ? places.data() : nullptr);
    }
    if (t >= left) {
      if (++retries <= 4) {
        st.stepLength *= 3.0f - 0.5f * static_cast<float>(retries - 1);
        restart();
        continue;
      }
      t = 0;
    } else if (*chains == 0 && t > 0 && t < 10 &&
               (t == 1 || chainLength(records + static_cast<size_t>(next - 1) * wdt, t, wdt) <= 10.0 * gtol) &&
               *mode != 1 && *mode != 4 && *mode != kPlaneTraceFineMode) {
      if (++retries > 4) {
        t = 0;
      } else {
        st.stepLength /= 3.0f - 0.5f * static_cast<float>(retries - 1);
        if (st.stepLength >= 0.1 * gtol) {
          restart();
          continue;
        }
        st.stepLength = static_cast<float>(gtol);
      }
    }
    if (t > 0) {
      if (*chains + 1 > *maxChains) {
        *status = 3;
        return;
      }
      chainCounts[(*chains)++] = t;
      *count += t;
      next += t;
    }
    if (nextStart() == 0) break;
  }
  if (*tangential) {
    std::vector<float> tp;
    for (int j = 0; j < n; ++j)
      if (flags[static_cast<size_t>(j)] && !used[static_cast<size_t>(j)])
        tp.insert(tp.end(), {pairs[static_cast<size_t>(2 * j)], pairs[static_cast<size_t>(2 * j + 1)]});
    const int nt = static_cast<int>(tp.size() / 2);
    std::vector<int> tpUsed(static_cast<size_t>(nt), 0);
    const int left = *maxPoints - *count;
    int t = 0;
    if (nt > 0 && left > 0)
      PLANE_TRACE_TANGENTIAL_BRANCH(plane, surface, &nt, tp.data(), tpUsed.data(), &left, mode, width,
                                    records + static_cast<size_t>(next - 1) * wdt, &t);
    if (t > 0) {
      if (*chains + 1 > *maxChains) {
        *status = 3;
        return;
      }
      chainCounts[(*chains)++] = t;
      *count += t;
    }
  }
}

}  // namespace

void PLANE_TRACE_APPEND(const float* evaluation, const float* projection, const float* state, float* records,
                        const int* room, const int* mode, const int* width, int* count, int* full) {
  Sink k{records, *room, *mode, *width, *count};
  double r[12], proj[3];
  for (int c = 0; c < 12; ++c) r[c] = evaluation[c];
  for (int c = 0; c < 3; ++c) proj[c] = projection[c];
  appendProjected(k, r, proj, state[0], state[1], state[2], state[3]);
  *count = k.count;
  *full = k.full ? 1 : 0;
}

void PLANE_WALK(const float* plane, const int32_t* surface, const int* count, const int* start, const float* pairs,
                int* used, const int* /*tangential*/, const int* direction, int* room, const int* mode,
                const int* width, float* records, int* written, int* closed) {
  walkInto(plane, surface, *count, *start, pairs, used, *direction, room, *mode, *width, records, written, closed,
           nullptr);
}

void PLANE_TRACE_BRANCH(const float* plane, const int32_t* surface, const int* count, const float* pairs, int* used,
                        const int* tangential, const int* room, const int* mode, const int* width, float* records,
                        int* written) {
  traceBranch(plane, surface, *count, pairs, used, tangential, *room, *mode, *width, records, written, nullptr);
}

void PLANE_TRACE_TANGENTIAL_BRANCH(const float* plane, const int32_t* surface, const int* count, const float* pairs,
                                   int* used, const int* room, const int* mode, const int* width, float* records,
                                   int* written) {
  *written = 0;
  const int nt = *count;
  if (nt <= 0 || *room <= 0) return;
  double lo[2] = {1000, 1000}, hi[2] = {-1000, -1000};
  for (int j = 0; j < nt; ++j)
    for (int q = 0; q < 2; ++q)
      lo[q] = std::min(lo[q], static_cast<double>(pairs[2 * j + q])),
      hi[q] = std::max(hi[q], static_cast<double>(pairs[2 * j + q]));
  if (std::min(hi[0] - lo[0], hi[1] - lo[1]) > 0.1) return;
  const int along = hi[0] - lo[0] < hi[1] - lo[1] ? 1 : 0;
  int e = 0, d = 0;
  for (int j = 0; j < nt; ++j) {
    if (pairs[2 * j + along] < pairs[2 * e + along]) e = j;
    if (pairs[2 * j + along] > pairs[2 * d + along]) d = j;
  }
  used[e] = used[d] = 1;
  const PlaneDef pl(plane);
  const double u0 = pairs[2 * e], v0 = pairs[2 * e + 1], du = pairs[2 * d] - u0, dv = pairs[2 * d + 1] - v0;
  const std::vector<double> ts = segmentSamples(surface, u0, v0, du, dv, 10.0 * SgmTraceState().smallTolerance, 401);
  Sink sink{records, *room, *mode, *width};
  for (size_t i = 0; i < ts.size(); ++i) {
    const double spacing = i + 1 < ts.size() ? ts[i + 1] - ts[i] : ts[i] - ts[i - 1];
    double r[12];
    if (!surfaceD1(surface, u0 + ts[i] * du, v0 + ts[i] * dv, r)) continue;
    if (!append(sink, pl, r, u0 + ts[i] * du, v0 + ts[i] * dv, du * spacing, dv * spacing)) break;
  }
  *written = sink.count >= 2 ? sink.count : 0;
}
