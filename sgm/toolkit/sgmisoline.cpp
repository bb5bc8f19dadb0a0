/*
 * Walks along one surface parameter while the other stays fixed, keeping the points needed to
 * follow the line. One tracer works in double precision (SgmTraceIsoLine) and one in float
 * (isoGridAdaptive); the other entries hand over to them, except SURFACE_GRID_EVAL_E1, which
 * samples evenly by itself. Both tracers repeat one cycle: try a step, shrink it while the bend is
 * too strong, drop the previous point if the new chord passes close to it, then predict the next
 * step from the measured radius. A dropped point's output slot is taken by the new point, so the
 * arrays fill without gaps.
 */
#include "sgm/toolkit/sgmisoline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfretry.h"
#include "geom/math/geovecdbl.h"

namespace {

// Position, unit surface normal and unit tangent along the running parameter, whose value is w.
// The normal serves only to measure the chord against the tangent plane.
struct IsoPoint {
  double S[3], N[3], T[3];
  double w;
};

double isoDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The tangent comes from the v derivative (r[9] on) when v runs and from the u derivative (r[6]
// on) otherwise. Statuses 0 and 2 both count as success; on any other status *p keeps its old
// contents.
bool isoEval(const int32_t* surface, bool vRuns, double fixed, double w, IsoPoint* p) {
  double r[24] = {};
  const double u = vRuns ? fixed : w, v = vRuns ? w : fixed;
  const int st = SrfevlDblRetryShim(surface, u, v, 1, r);
  if (st != 0 && st != 2) return false;
  for (int k = 0; k < 3; ++k) p->S[k] = r[k], p->N[k] = r[3 + k], p->T[k] = vRuns ? r[9 + k] : r[6 + k];
  SgmVecNormalize(p->N);
  SgmVecNormalize(p->T);
  p->w = w;
  return true;
}

// Writes point p's outputs at position i (from 0).
void isoWriteOut(int kind, bool single, bool vRuns, double fixed, const IsoPoint& p, int i, void* out1, void* out2) {
  // The kind is already limited to 0 to 4 by the caller, so the default branch is kind 4. out2 is
  // touched only when nb is above 0, so it may be null for kinds 0, 2 and 3.
  double a[3] = {}, b[3] = {};
  int na = 0, nb = 0;
  switch (kind) {
    case 0:
      std::copy(p.S, p.S + 3, a), na = 3;
      break;
    case 1:
      std::copy(p.S, p.S + 3, a), na = 3;
      std::copy(p.T, p.T + 3, b), nb = 3;
      break;
    case 2:
      a[0] = p.w, na = 1;
      break;
    case 3:
      a[0] = vRuns ? fixed : p.w, a[1] = vRuns ? p.w : fixed, na = 2;
      break;
    default:
      std::copy(p.S, p.S + 3, a), na = 3;
      b[0] = p.w, nb = 1;
      break;
  }
  for (int k = 0; k < na; ++k) {
    if (single)
      static_cast<float*>(out1)[na * i + k] = static_cast<float>(a[k]);
    else
      static_cast<double*>(out1)[na * i + k] = a[k];
  }
  for (int k = 0; k < nb; ++k) {
    if (single)
      static_cast<float*>(out2)[nb * i + k] = static_cast<float>(b[k]);
    else
      static_cast<double*>(out2)[nb * i + k] = b[k];
  }
}

}  // namespace

// In each pass `old` is the last accepted point, `nw` the trial point and `A` the kept point
// before `old`. The outer loop accepts one point per pass; the inner loop shrinks h until the
// trial passes. Points are written as soon as they are accepted, so count and the arrays agree on
// every return.
int SgmTraceIsoLine(int kind, int precision, const int32_t* surface, int direction, double fixed, double start,
                    double end, double tolerance, int room, int* count, void* out1, void* out2) {
  *count = 0;
  if (kind < 0 || kind > 4) return 1;
  const bool single = precision == 1, vRuns = direction == 1;
  // The working tolerance is a tenth tighter than the one asked for, and its floor of 1e-6 lets a
  // tolerance of 0 still give a usable step. For tolerance 0.01, t is 0.009 and hmax 0.18.
  const double t = std::max(0.9 * std::fabs(tolerance), 1e-6);
  const double hmax = std::min(0.34, std::max(0.05, 20.0 * t));
  double h = hmax;
  IsoPoint old, A, nw;
  if (!isoEval(surface, vRuns, fixed, start, &old)) return 1;
  isoWriteOut(kind, single, vRuns, fixed, old, 0, out1, out2);
  *count = 1;
  if (*count >= room) return 1;
  A = old;
  int overshoots = 0;
  bool reached = false;
  double lastChord = 1.0;
  while (true) {
    int retry = 0;
    bool steepSeen = false, final = false;
    double c = 0.0, s = 0.0;
    while (true) {
      double wn = old.w + h;
      // A shrunk step may no longer reach the end, so the flag is decided anew for each trial.
      final = false;
      if (wn >= end) {
        // The first full step that would reach the end is halved, so the last stretch is not
        // covered in one jump: from 0.9 with h = 0.18 and end 1, the trial goes to 0.99. Other
        // overshoots are cut to land exactly on the end.
        if (overshoots == 0 && h == hmax) h *= 0.5;
        ++overshoots;
        wn = old.w + h;
        if (wn >= end) wn = end, final = true;
      }
      if (!isoEval(surface, vRuns, fixed, wn, &nw)) {
        // Failure at the end value itself still closes the trace with status 0 and the points
        // found so far.
        if (!final) return 1;
        if (lastChord < 1e-5 && *count > 2) --*count;
        return 0;
      }
      const double d[3] = {nw.S[0] - old.S[0], nw.S[1] - old.S[1], nw.S[2] - old.S[2]};
      c = std::sqrt(isoDot(d, d));
      // A trial that does not move in space ends the trace. The length 1e-10 is under the 1e-5
      // limit below, so this duplicate is dropped again once more than two points exist.
      if (c < 1e-10) {
        final = true;
        c = 1e-10;
        s = 0.0;
        break;
      }
      // On a circular arc the chord makes half the turning angle with the tangent. C1 (chord
      // against tangent plane) and C3 (chord against old tangent) therefore double their angle by
      // 2cos² - 1, which makes them comparable with C2, the cosine between the two tangents. A
      // chord 0.1 rad off the tangent gives C3 = cos 0.2 = 0.980.
      const double a = isoDot(old.N, d);
      const double cosT = std::sqrt(std::max(std::fabs(c * c - a * a), 1e-10)) / c, sinT = std::fabs(a) / c;
      const double C1 = 2 * cosT * cosT - 1, C2 = isoDot(old.T, nw.T);
      const double zeta = isoDot(d, old.T) / c, C3 = 2 * zeta * zeta - 1;
      s = sinT;
      enum { kC1, kC2, kC3 } rule;
      // The smallest cosine means the sharpest bend and decides the step. A C1 of 0.01 or less is
      // passed over, and so is a C3 that low when it is weighed against C2.
      if (C1 < C2 && C1 > 0.01)
        rule = C3 <= C1 ? kC3 : kC1;
      else
        rule = C3 < C2 && C3 > 0.01 ? kC3 : kC2;
      bool steep = false;
      if (rule == kC1) {
        // The piece is practically straight, so it is accepted before a radius is formed from a
        // near-zero sine. The other two rules have the same exit.
        if (C1 > 0.999999999) break;
        steep = !(cosT > 0.5);
      } else if (rule == kC3) {
        if (C3 > 0.999999999) break;
        // s is the sine of half the turning angle. For a chord that points backwards that sine
        // would fall again, so 1 - zeta, which is above 1, is used to keep the measure growing.
        s = zeta < 0 ? 1 - zeta : std::sqrt(std::fabs(1 - zeta * zeta));
        steep = zeta < 0.7;
      } else {
        if (C2 > 0.999999999) break;
        s = C2 < 0 ? 1 - C2 : std::sqrt((1 - C2) / 2);
        steep = C2 < 0.7;
      }
      // The first steep bend of a pass is treated as s = 0.49 whatever was measured, and the
      // retries start over. steepSeen lets this happen once per pass, which keeps the loop finite.
      if (steep && !steepSeen) steepSeen = true, s = 0.49, retry = 0;
      ++retry;
      const double r = s > 0.0 ? (c / 2) / s : 1e300;
      // After three shrinks, at the step floor or on a nearly flat arc, the trial is taken as it
      // is, even with a sagitta above t.
      if (retry > 3 || h <= 0.0001 || r > 1000055.0) break;
      if (0.9 * (r - r * std::sqrt(std::fabs(1 - s * s))) <= t || (r - t) / r > 0.999999999) break;
      // Longest chord whose sagitta is t on the same radius. With c = 0.2 and s = 0.1, r is 1 and
      // the sagitta 0.005; for t = 0.001 the new s is sqrt(1 - 0.999²) = 0.0447, the chord 0.0894,
      // and h is scaled by 0.447.
      s = std::sqrt(1 - ((r - t) / r) * ((r - t) / r));
      const double ok = 2 * r * s;
      if (ok / c > 0.99) {
        c = ok;
        break;
      }
      h = std::max(std::fabs(h * ok / c), 0.0001);
    }
    // Accept the new point; the old one goes when it lies on the chord.
    bool replaced = false;
    // With a single point so far, `old` is the start and must stay. Otherwise its distance from
    // the chord A to nw is found by projection; when it is dropped, A stays and nw takes its slot.
    if (*count >= 2) {
      const double L[3] = {nw.S[0] - A.S[0], nw.S[1] - A.S[1], nw.S[2] - A.S[2]};
      const double Q[3] = {old.S[0] - A.S[0], old.S[1] - A.S[1], old.S[2] - A.S[2]};
      const double l2 = isoDot(L, L);
      const double f = l2 > 0.0 ? isoDot(Q, L) / l2 : 0.0;
      const double e[3] = {Q[0] - f * L[0], Q[1] - f * L[1], Q[2] - f * L[2]};
      replaced = isoDot(e, e) <= tolerance * tolerance;
    }
    if (!replaced) {
      A = old;
      ++*count;
    }
    isoWriteOut(kind, single, vRuns, fixed, nw, *count - 1, out1, out2);
    lastChord = c;
    // Tested before the room check, so an end point that fills the last slot still returns 0.
    if (final) {
      reached = true;
      break;
    }
    old = nw;
    const double hp = h;
    const double r = s > 0.0 ? std::fabs(c / 2 / s) : 1e300;
    if (s <= 0.000044721 || r > 1000055.0) {
      h = hmax;
    } else {
      // q compares the chord that would have sagitta t with the one just made. The change is
      // limited on both sides: q = 3 gives 2 * hp, q = 0.5 gives 0.67 * hp.
      const double q = 2 * r * std::sqrt(std::max(1 - ((r - t) / r) * ((r - t) / r), 1e-20)) / c;
      h = q > 2 ? 2 * hp : (q < 0.67 ? 0.67 * hp : q * hp);
    }
    // Even after a straight piece the step at most doubles, unless the floor is larger. The floor
    // of 0.0051 holds for the first trial of a pass; retries may go down to 0.0001.
    h = std::max(std::min({h, 2 * hp, hmax}), 0.0051);
    if (*count >= room) return 1;
  }
  if (lastChord < 1e-5 && *count > 2) --*count;
  return reached ? 0 : 1;
}

int SGM_TRACE_ISO_LINE(const int* kind, const int* precision, const int32_t* surface, const int* direction,
                       const double* fixed, const double* start, const double* end, const double* tolerance,
                       const int* room, int* count, void* out1, void* out2) {
  return SgmTraceIsoLine(*kind, *precision, surface, *direction, *fixed, *start, *end, *tolerance, *room, count, out1,
                         out2);
}

namespace {

constexpr float kIsoNearlyOne = 0.99999988f;

// hp and Rp keep the step and radius in force at this sample, so they can be taken back when the
// sample after it is dropped.
struct IsoGridRow {
  float p[3], t[3], w;
  float hp, Rp;
};

// Point and unit tangent of the iso-line at w; false on a failed
// evaluation or (for a tangent) one shorter than `minTangent`.
bool isoGridEval(const int32_t* surface, int dir, float fixed, float w, double minTangent, IsoGridRow* row) {
  const float u = dir == 1 ? fixed : w, v = dir == 1 ? w : fixed;
  float r[24];
  int st = 0;
  const int one = 1;
  SGM_SURFACE_EVALUATE(surface, &u, &v, &one, r, &st);
  if (st == 1) return false;
  const float* d = dir == 1 ? r + 9 : r + 6;
  const double l =
      std::sqrt(static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] + static_cast<double>(d[2]) * d[2]);
  // The start is evaluated with minTangent 0, so a vanishing derivative is accepted there and
  // gives a zero tangent. Derivatives shorter than 1e-10 give tangents below unit length, because
  // the divisor is held at 1e-10.
  if (l < minTangent) return false;
  const double f = 1.0 / std::max(l, 1e-10);
  for (int k = 0; k < 3; ++k) row->p[k] = r[k], row->t[k] = static_cast<float>(d[k] * f);
  row->w = w;
  return true;
}

double isoDotf(const float* a, const float* b) {
  return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] + static_cast<double>(a[2]) * b[2];
}

// The adaptive body of entries 2 to 4: rows into the given arrays.
void isoGridAdaptive(int dir, float fixed, float start, float end, float tol, const int32_t* surface, int room,
                     float* points, float* tangents, float* params, int* count) {
  *count = 0;
  // start equal to end passes this test and yields one row, since the first trial then does not
  // move.
  if (room < 2 || start > end) return;
  const float t = std::max(std::fabs(tol), 1e-5f);
  // a and b limit chord times sine. A chord d on radius R has sagitta about d² / 8R and meets the
  // tangent at an angle of sine d / 2R, so d times that sine is 4 sagittas; the angle between the
  // tangents is twice as large, hence b = 2a. Tolerance 0.01 gives a = 0.0398 and b = 0.0796.
  float a = t <= 1.0f ? 4 * t - 2 * t * t : 4 * t;
  a = std::min(a, 0.25f);
  const float b = 2 * a;
  const float h0 = std::min(0.34f, std::max(0.05f, 20.0f * t));
  float h = h0, hp = h0;
  std::vector<IsoGridRow> rows;
  IsoGridRow P;
  auto write = [&](int i, const IsoGridRow& r) {
    for (int k = 0; k < 3; ++k) {
      if (points) points[3 * i + k] = r.p[k];
      if (tangents) tangents[3 * i + k] = r.t[k];
    }
    if (params) params[i] = r.w;
  };
  // Merges the last two samples when they nearly coincide: the last one overwrites the one before,
  // so the final value survives. Parameter values are compared when no points are asked for,
  // positions otherwise. With fewer than four samples nothing is merged.
  auto finish = [&]() {
    const int n = *count;
    if (n < 4) return;
    const IsoGridRow& x = rows[n - 2];
    const IsoGridRow& y = rows[n - 1];
    if (params && !points) {
      if (std::fabs(x.w - y.w) <= 1e-5f) write(n - 2, y), --*count;
      return;
    }
    const float d[3] = {x.p[0] - y.p[0], x.p[1] - y.p[1], x.p[2] - y.p[2]};
    if (std::sqrt(isoDotf(d, d)) < 1e-4) {
      write(n - 2, y);
      --*count;
      for (int i = 0; i < *count; ++i)
        for (int k = 0; k < 3; ++k)
          if (std::fabs(points[3 * i + k]) <= 1e-20f) points[3 * i + k] = 1e-20f;
    }
  };
  if (!isoGridEval(surface, dir, fixed, start, 0.0, &P)) return;
  // R starts large, as on a straight line, so the first radius measured on a clear bend is used
  // without extrapolation.
  float R = 2123.0f, Rp = 0.0f;
  P.hp = hp, P.Rp = Rp;
  rows.push_back(P);
  write(0, P);
  *count = 1;
  // Each pass adds one sample even when it drops the previous one, so room limits the passes as
  // well as the rows.
  for (int pass = 1; pass < room; ++pass) {
    int retry = 0;
    bool sharpSeen = false, last = false;
    IsoGridRow Q;
    float q = 0.0f, d = 0.0f, sinA = 0.0f;
    while (true) {
      q = P.w + h;
      last = false;
      if (q >= end) {
        if (h == h0) h *= 0.5f;
        if (h > 2 * hp) h *= 0.5f;
        q = P.w + h;
        if (q >= end) q = end, last = true;
      }
      if (!isoGridEval(surface, dir, fixed, q, 1e-20, &Q)) return finish();
      const float c[3] = {Q.p[0] - P.p[0], Q.p[1] - P.p[1], Q.p[2] - P.p[2]};
      d = static_cast<float>(std::sqrt(isoDotf(c, c)));
      if (d < 1e-20f) return finish();
      const double cosA = isoDotf(P.t, Q.t);
      sinA = 1 - cosA * cosA > 0 ? static_cast<float>(std::sqrt(1 - cosA * cosA)) : 0.0f;
      const float cd[3] = {c[0] / d, c[1] / d, c[2] / d};
      const double cosB = isoDotf(cd, P.t);
      const double sinB = 1 - cosB * cosB > 0 ? std::sqrt(1 - cosB * cosB) : 0.0;
      double ratio;
      bool sharp;
      // The larger angle decides. With tolerance 0.01, a chord of 0.4 on radius 1 has sinA = 0.392
      // and ratio 0.392 * 0.4 / 0.0796 = 1.97, a sagitta of about twice the tolerance. Sagitta
      // grows with the square of the step, so h is divided by sqrt(1.97) = 1.40.
      if (cosB > cosA) {
        if (cosA > kIsoNearlyOne) break;
        ratio = (cosA < 0 ? 1 - cosA : sinA) * d / b;
        sharp = cosA <= 0.5;
      } else {
        if (cosB >= kIsoNearlyOne) break;
        ratio = (cosB < 0 ? 1 - cosB : sinB) * d / a;
        sharp = cosB <= 0.7;
      }
      // The first sharp bend of a pass cuts h to a third or less, down to the floor, and allows
      // six shrinks from here instead of three.
      if (sharp && !sharpSeen) sharpSeen = true, ratio = std::max(ratio, 9.0), retry = -3;
      if (ratio < 1.1 || h == 1e-5f) break;
      if (++retry > 3) break;
      h = std::max(static_cast<float>(h / std::sqrt(ratio)), 1e-5f);
      hp = h;
    }
    // The previous sample goes when it lies within tol of the chord.
    if (*count >= 2) {
      const IsoGridRow& M = rows[*count - 2];
      const float L[3] = {Q.p[0] - M.p[0], Q.p[1] - M.p[1], Q.p[2] - M.p[2]};
      const float X[3] = {P.p[0] - M.p[0], P.p[1] - M.p[1], P.p[2] - M.p[2]};
      const double l2 = isoDotf(L, L);
      double dist = 0.0;
      if (l2 >= 1e-20) {
        const double f = isoDotf(X, L) / l2;
        const double e[3] = {X[0] - f * L[0], X[1] - f * L[1], X[2] - f * L[2]};
        dist = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
      }
      if (dist <= tol) {
        P = M;
        hp = M.hp, Rp = M.Rp;
        rows.pop_back();
        --*count;
      }
    }
    Q.hp = hp, Q.Rp = Rp;
    rows.resize(static_cast<std::size_t>(*count));
    rows.back().hp = hp, rows.back().Rp = Rp;
    rows.push_back(Q);
    write(*count, Q);
    ++*count;
    if (last) return finish();
    P = Q;
    hp = h;
    Rp = R;
    if (sinA - 4.472e-5f > 0.0f) {
      // Chords of 0.001 or less are too short to measure a radius, so the last R stays in use.
      if (d > 0.001f && std::fabs(sinA) >= 1e-20f) R = std::fabs(d / sinA);
      const float r = Rp / R;
      // A radius that changed by about a factor of two gives no usable trend. Otherwise the trend
      // is extended: Rp = 1.2 and R = 1 give Re = 0.8. sqrt(b * Re) is then the chord that just
      // meets the tolerance.
      if (r > 1.9f || r < 0.55f) Rp = R;
      const float Re = std::max(2 * R - Rp, 0.015f);
      h = std::min(static_cast<float>(h * std::sqrt(b * Re) / d), h0);
    } else {
      R = 2123.0f;
      h = h0;
    }
    h = std::min(h, 1.5f * hp);
    h = std::max(h, 1e-5f);
  }
  finish();
}

}  // namespace

void SURFACE_GRID_EVAL_E1(const int* dir, const float* fixed, const float* start, const float* end,
                          const int32_t* surface, const int* n, float* points) {
  // One point would make the step divide by zero. With n = 3 from 0 to 1 the values are 0, 0.5 and
  // 1.
  if (*n <= 1) return;
  const float step = (*end - *start) / static_cast<float>(*n - 1);
  for (int i = 0; i < *n; ++i) {
    const float w = *start + static_cast<float>(i) * step;
    const float u = *dir == 1 ? *fixed : w, v = *dir == 1 ? w : *fixed;
    float r[24];
    int st = 0;
    const int zero = 0;
    SGM_SURFACE_EVALUATE(surface, &u, &v, &zero, r, &st);
    if (st == 1) return;
    std::copy(r, r + 3, points + 3 * i);
  }
}

void SURFACE_GRID_EVAL_E2(const int* dir, const float* fixed, const float* start, const float* end, const float* tol,
                          const int32_t* surface, const int* room, float* points, float* tangents, int* count) {
  isoGridAdaptive(*dir, *fixed, *start, *end, *tol, surface, *room, points, tangents, nullptr, count);
}

void SURFACE_GRID_EVAL_E3(const int* dir, const float* fixed, const float* start, const float* end, const float* tol,
                          const int32_t* surface, const int* room, float* params, int* count) {
  isoGridAdaptive(*dir, *fixed, *start, *end, *tol, surface, *room, nullptr, nullptr, params, count);
}

void SURFACE_GRID_EVAL_E4(const int* dir, const float* fixed, const float* start, const float* end, const float* tol,
                          const int32_t* surface, const int* room, float* points, float* params, int* count) {
  isoGridAdaptive(*dir, *fixed, *start, *end, *tol, surface, *room, points, nullptr, params, count);
}

void POINT_DBL_FORWARD(const int* dir, const float* fixed, const float* start, const float* end, const float* tol,
                       const int32_t* surface, const int* room, float* points, int* count) {
  // Precision 1 makes the double trace write floats, so points can be passed as out1; kind 0
  // writes nothing to out2.
  const int kind = 0, single = 1, direction = *dir == 1 ? 1 : 0;
  const double f = *fixed, s = *start, e = *end, t = *tol;
  SGM_TRACE_ISO_LINE(&kind, &single, surface, &direction, &f, &s, &e, &t, room, count, points, nullptr);
}
