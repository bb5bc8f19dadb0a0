#include "sgm/intersect/curvesurface.h"

#include <cmath>
#include <vector>

#include "sgm/intersect/ixcommon.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmsurface.h"
#include "utilities/memory/mempool.h"

using namespace sgmix;

namespace {

// Angle test of a curve against a surface: |C' . N| / (|C'| |N|).
double alongness(const double* c1, const double* n) {
  const double a = norm(c1), b = norm(n);
  if (a <= 0.0 || b <= 0.0) return 1.0;
  return std::fabs(dot(c1, n)) / (a * b);
}

int refineCrossing(const int32_t* curve, const int32_t* surface, MemWordIndex prepared, double ta, double tb,
                   double tol, double* uio, double* vio, double* tio) {
  // Start values from three samples of the interval.
  double best = 1000.0;
  const double h = (tb - ta) / 2.0;
  const double samples[3] = {ta, ta + h, tb};
  for (double ts : samples) {
    double c[6], f[12], u = -1.0, v = -1.0;
    if (!curveD1(curve, ts, c)) continue;
    project(c, surface, prepared, &u, &v, f);
    const float foot[3] = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2])};
    float tn = static_cast<float>(ts), near[3];
    SGM_NEAREST_POINT_ON_CURVE(foot, curve, &tn, near);
    const double nd[3] = {near[0], near[1], near[2]};
    const double d = dist(f, nd);
    if (d < best && ta <= tn && tn <= tb) {
      best = d;
      *tio = tn, *uio = u, *vio = v;
    }
  }
  double t = *tio, u = *uio, v = *vio;
  int status = 0, k = 0, restarts = 0;
  double last[3] = {t, u, v};
  for (int guard = 0; guard < 200; ++guard) {
    double c[6], s[12], r[3];
    if (!curveD1(curve, t, c) || !surfaceD1(surface, u, v, s)) break;
    sub(s, c, r);
    const double rl = norm(r);
    if (rl <= tol && (k >= 5 || rl <= 0.02 * tol)) {
      status = 1;
      break;
    }
    ++k;
    bool exhausted = k > 10;
    if (!exhausted) {
      const double* c1 = c + 3;
      double su[3], sv[3];
      for (int q = 0; q < 3; ++q) su[q] = -s[6 + q], sv[q] = -s[9 + q];
      // A derivative shorter than tol: the normal stands in for it and the
      // parameter stays.
      const bool degU = norm(s + 6) <= tol, degV = norm(s + 9) <= tol;
      double nu[3] = {s[3], s[4], s[5]};
      const double* colU = degU ? nu : su;
      const double* colV = (degV && !degU) ? nu : sv;
      const double det = det3(c1, colU, colV);
      if (std::fabs(det) < 1e-20 || (degU && degV)) {
        const double g = dot(c1, r);
        t = g > 0 ? t + (tb - t) / 2.0 : t + (ta - t) / 2.0;
        ++k;
        continue;
      }
      const double dt = det3(r, colU, colV) / det;
      const double du = degU ? 0.0 : det3(c1, r, colV) / det;
      const double dv = degV ? 0.0 : det3(c1, colU, r) / det;
      t = std::min(std::max(t + dt, ta), tb);
      u = clamp01(u + du), v = clamp01(v + dv);
      const double ch[3] = {t - last[0], u - last[1], v - last[2]};
      last[0] = t, last[1] = u, last[2] = v;
      if (k >= 2 && norm(ch) <= 1e-6) exhausted = true;
      if (!exhausted) continue;
      if (!curveD1(curve, t, c) || !surfaceD1(surface, u, v, s)) break;
      sub(s, c, r);
    }
    if (norm(r) <= tol) {
      status = 1;
      break;
    }
    if (++restarts >= 4) break;
    t = ta + (tb - ta) / (restarts + 1);
    k = 0;
  }
  *tio = t, *uio = u, *vio = v;
  return status;
}

// Records crossing (t, u, v) with its tangent flag.
void recordHit(const int32_t* curve, const int32_t* surface, double t, double u, double v, float* hits, int* count,
               int* tangent) {
  double c[6], s[12];
  int flag = 0;
  if (curveD1(curve, t, c) && surfaceD1(surface, u, v, s)) flag = alongness(c + 3, s + 3) <= 0.02 ? 1 : 0;
  float* h = hits + 3 * *count;
  h[0] = static_cast<float>(t), h[1] = static_cast<float>(u), h[2] = static_cast<float>(v);
  tangent[*count] = flag;
  ++*count;
}

void tangentRun(const int32_t* curve, const int32_t* surface, int room, double* t, double u, double v, double tol,
                float* hits, int* count, int* tangent) {
  recordHit(curve, surface, *t, u, v, hits, count, tangent);
  if (*count < room) {
    const double t0 = *t, h = (1.0 - t0) / 4.0;
    double pu = u, pv = v;
    // Distance of the curve point at x to its foot; (fu, fv) the foot.
    auto off = [&](double x, double* fu, double* fv) {
      double c[6], f[12];
      if (!curveD1(curve, x, c)) return 1e30;
      *fu = pu, *fv = pv;
      project(c, surface, 0, fu, fv, f);
      pu = *fu, pv = *fv;
      return dist(c, f);
    };
    bool ended = false;
    double fu = u, fv = v;
    for (int i = 1; i <= 4 && !ended; ++i) {
      const double ti = t0 + i * h;
      if (off(ti, &fu, &fv) <= tol) continue;
      // The bracket [lo, hi] closes on the exit from both sides; once it is
      // narrower than tol its on-surface end is the exit.
      double lo = t0, hi = ti, lu = u, lv = v;
      for (int guard = 0; guard < 200; ++guard) {
        const double mid = (lo + hi) / 2.0;
        double mu, mv;
        const bool offSurface = off(mid, &mu, &mv) > tol;
        if (offSurface) {
          hi = mid;
        } else {
          lo = mid, lu = mu, lv = mv;
        }
        if (hi - lo <= tol) {
          const double lastT = hits[3 * (*count - 1)];
          if (std::fabs(lo - lastT) > 0.01) recordHit(curve, surface, lo, lu, lv, hits, count, tangent);
          break;
        }
      }
      ended = true;
    }
    if (!ended) recordHit(curve, surface, 1.0, fu, fv, hits, count, tangent);
  }
  *t = hits[3 * (*count - 1)];
}

}  // namespace

void REFINE_CURVE_SURFACE_CROSSING_P(const int32_t* curve, const int32_t* surface, const MemWordIndex* prepared,
                                     const float* ta, const float* tb, const float* /*sa*/, const float* /*sb*/,
                                     const float* tol, float* u, float* v, float* tOut, int* status) {
  double uu = *u, vv = *v, tt = *tOut;
  *status = refineCrossing(curve, surface, prepared ? *prepared : 0, *ta, *tb, *tol, &uu, &vv, &tt);
  *u = static_cast<float>(uu), *v = static_cast<float>(vv), *tOut = static_cast<float>(tt);
}

void REFINE_CURVE_SURFACE_CROSSING(const int32_t* curve, const int32_t* surface, const float* ta, const float* tb,
                                   const float* sa, const float* sb, const float* tol, float* u, float* v, float* tOut,
                                   int* status) {
  const MemWordIndex none = 0;
  REFINE_CURVE_SURFACE_CROSSING_P(curve, surface, &none, ta, tb, sa, sb, tol, u, v, tOut, status);
}

void CURVE_SURFACE_TANGENT_RUN(const int32_t* curve, const int32_t* surface, const int* room, float* t, const float* u,
                               const float* v, const float* tol, float* hits, int* count, int* tangent) {
  double tt = *t;
  tangentRun(curve, surface, *room, &tt, *u, *v, *tol, hits, count, tangent);
  *t = static_cast<float>(tt);
}

void INTERSECT_CURVE_SURFACE(const int32_t* curve, const int32_t* surface, const float* tolIn, const int* maxHitsIn,
                             int* count, float* hits, int* tangent) {
  const double tol = *tolIn;
  const int maxHits = *maxHitsIn;
  *count = 0;
  if (maxHits < 1) return;
  const double delta = std::max(0.1 * geometryTolerance(), 0.00001);
  MemWordIndex prepared = 0;
  int prepStatus = 1;
  SgmGenSrfPrp(surface, &prepared, &prepStatus);
  if (prepStatus != 0) prepared = 0;

  double t = 0.0, u = -1.0, v = -1.0, s = 0.0, e = 0.0, d[3] = {}, dl = 0.0, w = 0.0;
  double tp = 0.0, sp = 0.0, ep = 0.0, dp[3] = {}, dlp = 0.0, wp = 0.0;
  int state = 0, i = 1, halvings = 0;
  bool firstPass = true;
  double savedT = 0.0, savedS = 0.0, savedD[3] = {}, savedDl = 0.0;
  for (int guard = 0; guard < 5000; ++guard) {
    double c[6], f[12];
    if (!curveD1(curve, t, c) || norm(c + 3) < tol) break;
    if (firstPass) u = -1.0, v = -1.0;
    project(c, surface, prepared, &u, &v, f);
    if (norm(f + 3) < 1e-6) break;
    sub(f, c, d);
    dl = norm(d);
    bool stop = false, update = true;
    // Records (tr, u, v); false when the march ends.
    auto record = [&](double tr) {
      const int before = *count;
      recordHit(curve, surface, tr, u, v, hits, count, tangent);
      double cc[6], ss[12];
      if (!curveD1(curve, tr, cc) || !surfaceD1(surface, u, v, ss) || norm(cc + 3) <= 1e-20 || norm(ss + 3) <= 1e-20) {
        *count = before;
        state = 0;
        return t < 1.0;
      }
      state = 1;
      if (*count >= maxHits) return false;
      t = tr, s = 0.0;
      if (t >= 0.999) return false;
      e = 0.0;
      return true;
    };
    if (dl > delta) {
      s = dot(d, f + 3) / norm(f + 3);
      e = dot(d, c + 3);
      if (firstPass || sp == 0.0) {
        state = 0;
      } else if (s * sp < 0.0) {
        double ru = u, rv = v, rt = t;
        if (refineCrossing(curve, surface, prepared, tp, t, tol, &ru, &rv, &rt) == 1) {
          u = ru, v = rv;
          stop = !record(rt);
        } else {
          state = 0;
        }
      } else {
        const bool suspect = e * ep <= -tol || dot(d, dp) <= 0.1 * dl * dlp;
        if (suspect && halvings < 4) {
          if (halvings == 0) savedT = t, savedS = s, savedDl = dl, savedD[0] = d[0], savedD[1] = d[1], savedD[2] = d[2];
          ++halvings;
          t = (tp + t) / 2.0;
          firstPass = false;
          continue;
        }
        if (suspect) {
          t = savedT, s = savedS, dl = savedDl;
          for (int q = 0; q < 3; ++q) d[q] = savedD[q];
          if (t == 1.0) break;
        }
        halvings = 0;
        state = 0;
      }
      if (!stop && state != 1 && t == 1.0) stop = true;
    } else if (state != 0) {
      t += w;
      if (t < 1.0 - tol) {
        firstPass = false;
        continue;
      }
      if (*count > 0) {
        const float* lh = hits + 3 * (*count - 1);
        const double dd = (t - lh[0]) * (t - lh[0]) + (u - lh[1]) * (u - lh[1]) + (v - lh[2]) * (v - lh[2]);
        if (dd <= tol) break;
      }
      if (*count < maxHits) recordHit(curve, surface, std::min(t, 1.0), u, v, hits, count, tangent);
      break;
    } else if (alongness(c + 3, f + 3) <= 0.0175) {
      tangentRun(curve, surface, maxHits - *count, &t, u, v, tol, hits, count, tangent);
      if (*count >= maxHits) {
        *count = maxHits;
        break;
      }
      if (t >= 0.9999) break;
      s = e = 0.0;
      state = -1;
    } else {
      state = 1;
      if (*count == maxHits) break;
      stop = !record(t);
    }
    if (stop) break;
    if (!update) continue;
    // Step update.
    if (++i > 50) break;
    if (i > 2 && state == 0) {
      w = dl >= dlp ? 0.1 : -wp * dl / (dl - dlp);
    } else if (state == -1) {
      w = 0.1;
      state = 0;
    } else {
      w = 0.001;
    }
    w = std::min(std::max(w, 0.001), 0.2);
    tp = t, sp = s, ep = e, dlp = dl, wp = w;
    for (int q = 0; q < 3; ++q) dp[q] = d[q];
    t = std::min(t + w, 1.0);
    firstPass = false;
  }
  if (prepared != 0) MEM_FREE_REAL(&prepared);
}

void INTERSECT_CURVE_CURVE_L1(const int32_t* curve, const int32_t* surface, const float* paramTol, const int* maxCount,
                              int* n, float* results, int* status) {
  *n = 0;
  *status = 0;
  if (surface[0] < SGM_SURFACE_FORM_FIRST || surface[0] > SGM_SURFACE_FORM_LAST) {
    *status = 1;
    return;
  }
  const int room = *maxCount;
  if (room < 1) return;
  std::vector<int> tangent(static_cast<size_t>(room));
  INTERSECT_CURVE_SURFACE(curve, surface, paramTol, &room, n, results, tangent.data());
}
