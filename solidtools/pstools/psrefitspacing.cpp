// Curvature- and deviation-driven spacing of refit grid lines.
#include "solidtools/pstools/psrefitspacing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geom/eval/geohermseq.h"
#include "geom/eval/geosurfretry.h"

namespace psrefitspacing_impl {

// Chooses grid line parameters by walking ten iso-parameter lines over the surface together. Each
// sweep tries one step on the lines in turn, shrinks it where the surface bends too much for the
// tolerance, and moves all lines to the value reached by the line with the smallest usable step.
// The points and tangents gathered since the last emitted value are then tested against one cubic
// Hermite segment per line, and a failure emits the value before. The step is shared: what one
// line shrinks, the next line starts from.
constexpr int kLines = 10;
constexpr int kHeld = 200;
constexpr double kPi = 3.14159265358979323846;

using Vec = std::array<double, 3>;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const double* a) { return std::sqrt(dot(a, a)); }
void unit(double* a) {
  const double l = norm(a);
  if (l > 0.0)
    for (int k = 0; k < 3; ++k) a[k] /= l;
}

// Point and derivative (value, first, second) of the Hermite segment matrix
// at t, coordinate c.
void hermiteAt(const double* m, double t, double* p, double* d1, double* d2) {
  const double t2 = t * t, t3 = t2 * t;
  // The basis order follows the matrix columns: start, end, start tangent, end tangent. At t = 0 h
  // is 1, 0, 0, 0 and g is 0, 0, 1, 0, giving the start point and the start tangent.
  const double h[4] = {2 * t3 - 3 * t2 + 1, -2 * t3 + 3 * t2, t3 - 2 * t2 + t, t3 - t2};
  const double g[4] = {6 * t2 - 6 * t, -6 * t2 + 6 * t, 3 * t2 - 4 * t + 1, 3 * t2 - 2 * t};
  const double s[4] = {12 * t - 6, -12 * t + 6, 6 * t - 4, 6 * t - 2};
  for (int c = 0; c < 3; ++c) {
    const double* r = m + 4 * c;
    p[c] = h[0] * r[0] + h[1] * r[1] + h[2] * r[2] + h[3] * r[3];
    d1[c] = g[0] * r[0] + g[1] * r[1] + g[2] * r[2] + g[3] * r[3];
    d2[c] = s[0] * r[0] + s[1] * r[1] + s[2] * r[2] + s[3] * r[3];
  }
}

// One line of the walk: its fixed parameter, last accepted point, normal and
// unit tangent, and the points and tangents held since the last emission.
struct Line {
  double fixed = 0.0;
  Vec p{}, n{}, t{};
  std::vector<double> pts, tans;
  // Outcome of the line's last trial in a sweep: step, sine of half the turning angle, chord
  // length, walk value. The limiting line's values also set the next sweep's first step.
  double step = 0.0, k = 0.0, L = 0.0, trial = 0.0;
  bool finished = false;
};

// Evaluates the surface at walk value w on a line: point, unit normal, unit
// walking tangent and the walking tangent's length.
int evalLine(const int32_t* blob, int direction, double fixed, double w, Vec& p, Vec& n, Vec& t, double* tlen) {
  double r[12] = {};
  const double u = direction == 1 ? w : fixed, v = direction == 1 ? fixed : w;
  const int st = SrfevlDblRetry(blob, u, v, 1, r);
  if (st != 0) return st;
  // The evaluator's row holds point, normal, u derivative and v derivative at offsets 0, 3, 6 and
  // 9. The length is taken before the tangent is normalised, because the walk needs it to notice a
  // collapsed start.
  for (int k = 0; k < 3; ++k) p[k] = r[k], n[k] = r[3 + k], t[k] = r[(direction == 1 ? 6 : 9) + k];
  *tlen = norm(t.data());
  unit(n.data());
  unit(t.data());
  return 0;
}

}  // namespace psrefitspacing_impl

void SgmHermitePointDistance(const double* segment, const double* p, double* distance, double* t, double* unitTangent) {
  using namespace psrefitspacing_impl;
  // Coarse samples, then Newton on (H - p) . H' = 0 within [0, 1].
  double best = 0.0, bestD = -1.0;
  double q[3], d1[3], d2[3];
  for (int i = 0; i <= 16; ++i) {
    const double s = i / 16.0;
    hermiteAt(segment, s, q, d1, d2);
    const double e[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double d = norm(e);
    if (bestD < 0.0 || d < bestD) bestD = d, best = s;
  }
  double s = best;
  for (int it = 0; it < 20; ++it) {
    hermiteAt(segment, s, q, d1, d2);
    const double e[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double f = dot(e, d1), fp = dot(d1, d1) + dot(e, d2);
    if (std::fabs(fp) < 1e-300) break;
    // The clamp lets the iteration settle on an end of the segment: a second step past 0 gives 0
    // again, and the zero change stops the loop.
    const double next = std::clamp(s - f / fp, 0.0, 1.0);
    if (std::fabs(next - s) < 1e-14) {
      s = next;
      break;
    }
    s = next;
  }
  hermiteAt(segment, s, q, d1, d2);
  const double e[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  double d = norm(e);
  if (d > bestD) {  // Newton left the coarse minimum's basin
    s = best;
    hermiteAt(segment, s, q, d1, d2);
    d = bestD;
  }
  *distance = d;
  *t = s;
  const double l = norm(d1);
  for (int k = 0; k < 3; ++k) unitTangent[k] = l > 0.0 ? d1[k] / l : 0.0;
}

void SgmHermiteSegmentDeviation(const double* points, double* unitTangents, int count, double* deviation,
                                int* deviationAt, double* cosine, int* cosineAt) {
  using namespace psrefitspacing_impl;
  *deviation = 0.0, *cosine = 1.0, *deviationAt = 1, *cosineAt = 1;
  if (count < 3) return;
  const double* last = points + 3 * (count - 1);
  double d1[3] = {unitTangents[0], unitTangents[1], unitTangents[2]};
  double d2[3] = {unitTangents[3 * (count - 1)], unitTangents[3 * (count - 1) + 1], unitTangents[3 * (count - 1) + 2]};
  double seg[12];
  HermiteSegmentFromEndsDbl(points, d1, last, d2, seg);
  for (int i = 1; i < count - 1; ++i) {
    double dist = 0.0, t = 0.0, ut[3];
    SgmHermitePointDistance(seg, points + 3 * i, &dist, &t, ut);
    double* ti = unitTangents + 3 * i;
    unit(ti);
    const double c = dot(ti, ut);
    if (dist > *deviation) *deviation = dist, *deviationAt = i + 1;
    if (c < *cosine) *cosine = c, *cosineAt = i + 1;
  }
}

int SgmSurfaceParamSpacing(int /*mode*/, const int32_t* blob, int direction, double tolerance, double angle,
                           const double* range, int maxCount, double* values, int* count) {
  using namespace psrefitspacing_impl;
  *count = 0;
  if (direction != 1 && direction != 2) return 3;
  // Works to 0.63 of the tolerance, but never finer than 1e-05: a tolerance of 0.01 becomes
  // 0.0063.
  const double e = std::max(std::fabs(tolerance) * 0.9 * 0.7, 1e-05);
  const double ca = std::fabs(std::cos(angle * kPi / 180.0));
  const double start = range[0], end = range[1];
  auto emit = [&](double w) {
    if (*count < maxCount) values[(*count)++] = w;
  };

  std::vector<Line> lines(kLines);
  for (int i = 0; i < kLines; ++i) {
    Line& ln = lines[static_cast<size_t>(i)];
    ln.fixed = i / 9.0;
    double tlen = 0.0;
    int attempts = 0;
    for (;;) {
      const int st = evalLine(blob, direction, ln.fixed, start, ln.p, ln.n, ln.t, &tlen);
      if (st != 0) return st;
      if (tlen > 1e-08) break;
      // Where ten tries find no usable tangent at the start, the range is left undivided and this
      // counts as success.
      if (++attempts >= 10) {
        *count = 0;
        emit(start), emit(end);
        return 0;
      }
      // The first three lines move up and the others down, so the lines at 0 and 1 stay inside the
      // square.
      ln.fixed += i <= 2 ? 0.01 : -0.01;
    }
    ln.pts.assign(ln.p.begin(), ln.p.end());
    ln.tans.assign(ln.t.begin(), ln.t.end());
  }
  emit(start);
  std::vector<double> walk = {start};
  double m = start, s = 0.34;

  for (int sweep = 0; sweep < 9999; ++sweep) {
    for (Line& ln : lines) {
      bool largeSeen = false;
      int attempts = 0;
      for (;;) {
        ln.trial = m + s;
        ln.finished = false;
        if (ln.trial >= end) ln.trial = end, ln.finished = true;
        Vec p, n, t;
        double tlen = 0.0;
        const int st = evalLine(blob, direction, ln.fixed, ln.trial, p, n, t, &tlen);
        if (st != 0) return st;
        const double d[3] = {p[0] - ln.p[0], p[1] - ln.p[1], p[2] - ln.p[2]};
        // The floor of 2e keeps the divisions by L defined when the point has hardly moved; such a
        // short chord also ends the shrinking below.
        const double L = std::max(norm(d), 2.0 * e);
        const double h = dot(d, ln.n.data());
        const double cosA = std::sqrt(std::fabs(L * L - h * h)) / L;
        const double cosB = dot(d, ln.t.data()) / L;
        const double cT = dot(ln.t.data(), t.data());
        // On a circular arc the tangent turns by twice the angle between chord and tangent, so
        // both chord angles are doubled to compare with cT. The branches take the smallest of the
        // three cosines, the strongest bend, as long as the doubled angle stays under about 89
        // degrees; otherwise the tangents decide.
        const double c2a = 2.0 * cosA * cosA - 1.0, c2b = 2.0 * cosB * cosB - 1.0;
        double k = 0.0;
        bool accept = false, large = false;
        if (cT > c2a && c2a > 0.01 && c2a < c2b) {
          k = std::fabs(h / L);
          if (c2a > 0.999999999) accept = true;
          large = cosA <= 0.5;
        } else if ((cT > c2a && c2a > 0.01) || (c2b > 0.01 && c2b < cT)) {
          if (c2b > 0.999999999) {
            accept = true;
          } else {
            k = cosB < 0.0 ? 0.49 : std::sqrt(std::fabs(1.0 - cosB * cosB));
            large = cosB < 0.7;
          }
        } else {
          if (cT > 0.999999999) {
            accept = true;
          } else {
            k = cT < 0.0 ? 0.49 : std::sqrt(std::fabs(1.0 - cT) / 2.0);
            large = cT < 0.7;
          }
        }
        // The first large turn on a line in a sweep replaces k by a fixed 0.49 and restarts the
        // attempt count, so a coarse first step gets more tries to shrink.
        if (!accept && large && !largeSeen) {
          largeSeen = true;
          k = 0.49;
          attempts = 0;
        }
        ++attempts;
        ln.k = k, ln.L = L;
        if (accept || attempts > 4 || s <= 0.0001 || L < 10.0 * e || k <= 0.0) break;
        // Radius of the arc with chord L and half-turn sine k; f is the chord whose sagitta is e,
        // relative to L. With L = 0.6, k = 0.3 and e = 0.01, R is 1, the sagitta about 0.046 and f
        // about 0.47, so a step of 0.34 shrinks to about 0.16.
        const double R = (L / 2.0) / k;
        if (R > 1000052.0) break;
        const double ratio = (R - e) / R;
        const double f = 2.0 * R * std::sqrt(std::fabs(1.0 - ratio * ratio)) / L;
        if (0.9 * R * (1.0 - std::sqrt(std::fabs(1.0 - k * k))) <= e || ratio > 0.999999999 || f > 0.99) break;
        s = std::max(std::fabs(f * s), 0.0001);
      }
      ln.step = s;
    }
    // The limiting line: the smallest usable step, the first line with it.
    int lim = -1;
    // A step down at the floor of 0.0001 does not compete. If no line has a usable step, the third
    // line leads with 0.0001.
    for (int i = 0; i < kLines; ++i) {
      const double st = lines[static_cast<size_t>(i)].step;
      if (st > 0.0001 && st < 1.0001 && (lim < 0 || st < lines[static_cast<size_t>(lim)].step)) lim = i;
    }
    double sweepStep = 0.0001;
    if (lim < 0)
      lim = 2;
    else
      sweepStep = lines[static_cast<size_t>(lim)].step;
    const Line& limiting = lines[static_cast<size_t>(lim)];
    m = limiting.trial;
    for (Line& ln : lines) {
      double tlen = 0.0;
      // Lines tried before the limiting one may have reached further, so all are evaluated again
      // at the common value m.
      const int st = evalLine(blob, direction, ln.fixed, m, ln.p, ln.n, ln.t, &tlen);
      if (st != 0) return st;
      ln.pts.insert(ln.pts.end(), ln.p.begin(), ln.p.end());
      ln.tans.insert(ln.tans.end(), ln.t.begin(), ln.t.end());
    }
    walk.push_back(m);
    const int held = static_cast<int>(lines[0].pts.size() / 3);
    if (held >= 3) {
      bool cut = held >= kHeld;
      for (Line& ln : lines) {
        if (cut) break;
        std::vector<double> tans = ln.tans;
        double dev = 0.0, cosv = 1.0;
        int devAt = 1, cosAt = 1;
        SgmHermiteSegmentDeviation(ln.pts.data(), tans.data(), held, &dev, &devAt, &cosv, &cosAt);
        if (dev > e / 2.0 || cosv < ca) cut = true;
      }
      if (cut) {
        // The segment still held up to the previous value, so that one is emitted. With 0, 0.2,
        // 0.4 and 0.6 walked and a failure at 0.6, 0.4 is emitted, and 0.4 and 0.6 stay as the
        // start of the next segment.
        emit(walk[walk.size() - 2]);
        for (Line& ln : lines) {
          ln.pts.erase(ln.pts.begin(), ln.pts.end() - 6);
          ln.tans.erase(ln.tans.begin(), ln.tans.end() - 6);
        }
        walk.erase(walk.begin(), walk.end() - 2);
        if (*count >= maxCount) return 0;
      }
    }
    if (limiting.finished) {
      emit(end);
      break;
    }
    // The next sweep's step from the limiting line's chord and sine.
    double next = 0.34;
    const double R = limiting.k > 0.0 ? std::fabs((limiting.L / 2.0) / limiting.k) : 0.0;
    if (limiting.k > 4.47214e-05 && R <= 1000052.0) {
      const double ratio = (R - e) / R;
      const double g = ratio >= 0.0 ? std::sqrt(std::fabs(1.0 - ratio * ratio)) : 1.0;
      const double f = std::fabs(2.0 * R * g / limiting.L);
      next = f > 2.0 ? 2.0 * sweepStep : f >= 0.67 ? f * sweepStep : 0.67 * sweepStep;
    }
    // A sweep starts with at most twice the last step: after 0.1 on a flat stretch, 0.34 is cut to
    // 0.2. The lower bound of 0.025 holds only for this first try; the lines may shrink it
    // further.
    s = std::clamp(std::min(next, 2.0 * sweepStep), 0.025, 0.34);
  }
  // Two values here mean that no cut was made. The derivatives across the walk are then compared
  // at both ends of the other parameter, and a cosine of 0.9 or less gives the five values 0,
  // 0.25, 0.5, 0.75 and 1.
  if (*count == 2) {
    double a[12] = {}, b[12] = {};
    int sa, sb;
    int off;
    if (direction == 2) {
      sa = SrfevlDblRetry(blob, 0.0, 0.5, 1, a), sb = SrfevlDblRetry(blob, 1.0, 0.5, 1, b), off = 6;
    } else {
      sa = SrfevlDblRetry(blob, 0.5, 0.0, 1, a), sb = SrfevlDblRetry(blob, 0.5, 1.0, 1, b), off = 9;
    }
    if (sa == 0 && sb == 0) {
      const double la = norm(a + off), lb = norm(b + off);
      if (la >= 1e-08 && lb >= 1e-08 && dot(a + off, b + off) / (la * lb) <= 0.9) {
        *count = 0;
        for (int i = 0; i < 5 && i < maxCount; ++i) values[(*count)++] = 0.25 * i;
      }
    }
  }
  return 0;
}
