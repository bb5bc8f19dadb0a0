#include "sgm/toolkit/sgmisoline.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/sgmsurfretry.h"
#include "geom/math/sgmvecdbl.h"

namespace {

struct IsoPoint {
  double S[3], N[3], T[3];
  double w;
};

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool evalIso(const int32_t* surface, bool vRuns, double fixed, double w, IsoPoint* p) {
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
void writeOut(int kind, bool single, bool vRuns, double fixed, const IsoPoint& p, int i, void* out1, void* out2) {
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

int SgmTraceIsoLine(int kind, int precision, const int32_t* surface, int direction, double fixed, double start,
                    double end, double tolerance, int room, int* count, void* out1, void* out2) {
  *count = 0;
  if (kind < 0 || kind > 4) return 1;
  const bool single = precision == 1, vRuns = direction == 1;
  const double t = std::max(0.9 * std::fabs(tolerance), 1e-6);
  const double hmax = std::min(0.34, std::max(0.05, 20.0 * t));
  double h = hmax;
  IsoPoint old, A, nw;
  if (!evalIso(surface, vRuns, fixed, start, &old)) return 1;
  writeOut(kind, single, vRuns, fixed, old, 0, out1, out2);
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
      final = false;
      if (wn >= end) {
        if (overshoots == 0 && h == hmax) h *= 0.5;
        ++overshoots;
        wn = old.w + h;
        if (wn >= end) wn = end, final = true;
      }
      if (!evalIso(surface, vRuns, fixed, wn, &nw)) {
        if (!final) return 1;
        if (lastChord < 1e-5 && *count > 2) --*count;
        return 0;
      }
      const double d[3] = {nw.S[0] - old.S[0], nw.S[1] - old.S[1], nw.S[2] - old.S[2]};
      c = std::sqrt(dot(d, d));
      if (c < 1e-10) {
        final = true;
        c = 1e-10;
        s = 0.0;
        break;
      }
      const double a = dot(old.N, d);
      const double cosT = std::sqrt(std::max(std::fabs(c * c - a * a), 1e-10)) / c, sinT = std::fabs(a) / c;
      const double C1 = 2 * cosT * cosT - 1, C2 = dot(old.T, nw.T);
      const double zeta = dot(d, old.T) / c, C3 = 2 * zeta * zeta - 1;
      s = sinT;
      enum { kC1, kC2, kC3 } rule;
      if (C1 < C2 && C1 > 0.01)
        rule = C3 <= C1 ? kC3 : kC1;
      else
        rule = C3 < C2 && C3 > 0.01 ? kC3 : kC2;
      bool steep = false;
      if (rule == kC1) {
        if (C1 > 0.999999999) break;
        steep = !(cosT > 0.5);
      } else if (rule == kC3) {
        if (C3 > 0.999999999) break;
        s = zeta < 0 ? 1 - zeta : std::sqrt(std::fabs(1 - zeta * zeta));
        steep = zeta < 0.7;
      } else {
        if (C2 > 0.999999999) break;
        s = C2 < 0 ? 1 - C2 : std::sqrt((1 - C2) / 2);
        steep = C2 < 0.7;
      }
      if (steep && !steepSeen) steepSeen = true, s = 0.49, retry = 0;
      ++retry;
      const double r = s > 0.0 ? (c / 2) / s : 1e300;
      if (retry > 3 || h <= 0.0001 || r > 1000055.0) break;
      if (0.9 * (r - r * std::sqrt(std::fabs(1 - s * s))) <= t || (r - t) / r > 0.999999999) break;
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
    if (*count >= 2) {
      const double L[3] = {nw.S[0] - A.S[0], nw.S[1] - A.S[1], nw.S[2] - A.S[2]};
      const double Q[3] = {old.S[0] - A.S[0], old.S[1] - A.S[1], old.S[2] - A.S[2]};
      const double l2 = dot(L, L);
      const double f = l2 > 0.0 ? dot(Q, L) / l2 : 0.0;
      const double e[3] = {Q[0] - f * L[0], Q[1] - f * L[1], Q[2] - f * L[2]};
      replaced = dot(e, e) <= tolerance * tolerance;
    }
    if (!replaced) {
      A = old;
      ++*count;
    }
    writeOut(kind, single, vRuns, fixed, nw, *count - 1, out1, out2);
    lastChord = c;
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
      const double q = 2 * r * std::sqrt(std::max(1 - ((r - t) / r) * ((r - t) / r), 1e-20)) / c;
      h = q > 2 ? 2 * hp : (q < 0.67 ? 0.67 * hp : q * hp);
    }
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
