/*
 * Finds how far a step along a surface can go before it meets the edge of the unit parameter
 * square, the caller's limit or a trimming curve. The exported function wraps stepLimit, which
 * projects the 3-D step onto the surface tangents, picks a factor from the square and the limit,
 * and only then tests the shortened segment against the trimming loops. Each loop segment becomes
 * a cubic in its own parameter whose roots are its meetings with the step line. No state is kept
 * between calls.
 */
#include "fields/orient/fldsteplimit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurftrim.h"

namespace {

// Crossings closer to the start than this fraction of the step are the
// point the step leaves from.
constexpr double kStepLimitStartBand = 1e-9;
// An interval no longer than 1 is down to about 2^-60 after this many halvings, finer than doubles
// resolve near 1.
constexpr int kStepLimitBisections = 60;

double stepLimitReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

void stepLimitCross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

double stepLimitDot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Power-basis coefficients (t^3, t^2, t, 1) of a Hermite coordinate (words
// P0 P1 T0 T1).
void stepLimitHermite(const int32_t* w, double k[4]) {
  const double p0 = stepLimitReal(w, 0), p1 = stepLimitReal(w, 1), t0 = stepLimitReal(w, 2), t1 = stepLimitReal(w, 3);
  k[0] = 2 * p0 - 2 * p1 + t0 + t1;
  k[1] = -3 * p0 + 3 * p1 - 2 * t0 - t1;
  k[2] = t0;
  k[3] = p0;
}

double stepLimitPoly(const double k[4], double t) { return ((k[0] * t + k[1]) * t + k[2]) * t + k[3]; }

// Roots of the cubic k in [0, 1] where it changes sign (or vanishes at a
// breakpoint): bisection on each interval on which it is monotonic.
void stepLimitRoots(const double k[4], std::vector<double>* roots) {
  roots->clear();
  // Breakpoints: 0, the derivative's roots inside (0, 1) in order, 1.
  double breaks[4] = {0.0, 1.0, 1.0, 1.0};
  int n = 1;
  const double qa = 3 * k[0], qb = 2 * k[1], qc = k[2];
  const auto addBreak = [&breaks, &n](double t) {
    if (t > 0.0 && t < 1.0) breaks[n++] = t;
  };
  // A negative discriminant means the cubic has no turning point, so [0, 1] stays one interval.
  if (qa != 0.0) {
    const double disc = qb * qb - 4 * qa * qc;
    if (disc >= 0.0) {
      const double sq = std::sqrt(disc);
      const double r1 = (-qb - sq) / (2 * qa), r2 = (-qb + sq) / (2 * qa);
      addBreak(std::min(r1, r2));
      addBreak(std::max(r1, r2));
    }
  } else if (qb != 0.0) {
    addBreak(-qc / qb);
  }
  breaks[n++] = 1.0;
  for (int i = 0; i + 1 < n; ++i) {
    double lo = breaks[i], hi = breaks[i + 1];
    double flo = stepLimitPoly(k, lo);
    const double fhi = stepLimitPoly(k, hi);
    // A monotonic piece that starts at zero has no second root, so the rest of it is skipped. A
    // cubic that is zero throughout yields just 0 and 1.
    if (flo == 0.0) {
      roots->push_back(lo);
      continue;
    }
    // A zero at the right end is left to the next interval's start, or to the check at 1 after the
    // loop, so it is not recorded twice.
    if ((flo < 0.0) == (fhi < 0.0) || fhi == 0.0) continue;
    for (int it = 0; it < kStepLimitBisections; ++it) {
      const double mid = 0.5 * (lo + hi);
      const double fm = stepLimitPoly(k, mid);
      if ((fm < 0.0) == (flo < 0.0)) {
        lo = mid, flo = fm;
      } else {
        hi = mid;
      }
    }
    roots->push_back(0.5 * (lo + hi));
  }
  if (stepLimitPoly(k, 1.0) == 0.0) roots->push_back(1.0);
}

// Fraction (0, 1] of the segment a -> b (trimming box fractions) at its
// nearest crossing with the trimming loops; 2 when there is none.
double stepLimitTrimCrossing(const SgmTrimData& trim, const double a[2], const double b[2]) {
  // A box with almost no width is scaled by 1 instead, which keeps the divisions below finite.
  const double du = std::fabs(trim.umax - trim.umin) >= 1e-20 ? trim.umax - trim.umin : 1.0;
  const double dv = std::fabs(trim.vmax - trim.vmin) >= 1e-20 ? trim.vmax - trim.vmin : 1.0;
  const double d[2] = {b[0] - a[0], b[1] - a[1]};
  const double len2 = d[0] * d[0] + d[1] * d[1];
  double best = 2.0;
  if (len2 == 0.0) return best;
  std::vector<double> roots;
  for (const SgmTrimLoopData& loop : trim.loop)
    for (int s = 0; s < loop.count; ++s) {
      // A segment takes twelve words: the first four give u and the next four v.
      const int32_t* seg = loop.segments + 12 * s;
      double hu[4], hv[4], xu[4], xv[4], f[4];
      stepLimitHermite(seg, hu);
      stepLimitHermite(seg + 4, hv);
      for (int i = 0; i < 4; ++i) xu[i] = hu[i] / du, xv[i] = hv[i] / dv;
      // The shift to the box origin touches only the constant term: u = 3 in a box from 2 to 4
      // gives 3/2 - 2/2 = 0.5.
      xu[3] -= trim.umin / du, xv[3] -= trim.vmin / dv;
      // Side of the step line: d x (x(t) - a).
      for (int i = 0; i < 4; ++i) f[i] = d[0] * xv[i] - d[1] * xu[i];
      f[3] -= d[0] * a[1] - d[1] * a[0];
      stepLimitRoots(f, &roots);
      for (double t : roots) {
        // Roots lie on the endless line through a and b, so the point is projected to see where it
        // falls. With a = (0.2, 0.5), b = (0.6, 0.5) and a crossing at (0.3, 0.5), this is 0.1 *
        // 0.4 / 0.16 = 0.25.
        const double along = ((stepLimitPoly(xu, t) - a[0]) * d[0] + (stepLimitPoly(xv, t) - a[1]) * d[1]) / len2;
        if (along > kStepLimitStartBand && along <= 1.0 && along < best) best = along;
      }
    }
  return best;
}

int stepLimit(const int32_t* surface, double u, double v, const float* step, double limit, double* factor, double uv[2],
              int* boundary) {
  double r[SGM_SURFACE_RESULT_DOUBLES];
  int st = 0;
  SrfevlDbl(surface, u, v, 1, r, &st);
  if (st == 1) return 1;
  const double* su = r + 6;
  const double* sv = r + 9;
  if (stepLimitDot(su, su) == 0.0 || stepLimitDot(sv, sv) == 0.0) return 1;
  double n[3], t[3];
  stepLimitCross(su, sv, n);
  const double nn = stepLimitDot(n, n);
  if (nn == 0.0) return 1;
  // step = du su + dv sv (its normal part dropped): du = (step x sv).n / |n|^2,
  // dv = (su x step).n / |n|^2.
  const double s[3] = {step[0], step[1], step[2]};
  stepLimitCross(s, sv, t);
  const double du = stepLimitDot(t, n) / nn;
  stepLimitCross(su, s, t);
  const double dv = stepLimitDot(t, n) / nn;

  // From p = 0.25, d = 0.5 reaches 1 at factor 1.5, and d = -0.5 reaches 0 at factor 0.5.
  const auto reach = [](double p, double d) {
    if (d > 0.0) return (1.0 - p) / d;
    if (d < 0.0) return -p / d;
    return static_cast<double>(FLD_STEP_FACTOR_FREE);
  };
  // A start already outside the square and heading outwards gives a negative factor, raised here
  // to 0.
  double f = std::max(0.0, std::min(reach(u, du), reach(v, dv)));
  *boundary = 1;
  if (f > limit) f = limit, *boundary = 0;

  const int32_t* base = nullptr;
  SgmTrimData trim;
  // The order matters: the base surface must be found before its trimming data is read. If either
  // fails, the factor found so far stands.
  if (SgmBlobIsTrimmed(surface) && DbGetBaseSurfaceDefn(surface, &base) == 0 && SgmTrimDataOf(base, &trim)) {
    double a[2], b[2];
    SgmTrimUvToBox(base, u, v, &a[0], &a[1]);
    SgmTrimUvToBox(base, u + f * du, v + f * dv, &b[0], &b[1]);
    const double along = stepLimitTrimCrossing(trim, a, b);
    // The crossing is a fraction of the already limited segment, hence the product: 0.8 cut at
    // 0.25 becomes 0.2.
    if (along <= 1.0) f *= along, *boundary = 1;
  }
  *factor = f;
  uv[0] = u + f * du;
  uv[1] = v + f * dv;
  return 0;
}

}  // namespace

int FLD_SURFACE_STEP_LIMIT(const int32_t* surface, const float* u, const float* v, const float* step,
                           const float* limit, float* factor, float* uv, int* boundary) {
  // Results collect in locals and the outputs are written after the last input is read, so uv may
  // share storage with u and v.
  double f = 0.0, next[2] = {*u, *v};
  int flag = 0;
  const int st = stepLimit(surface, *u, *v, step, *limit, &f, next, &flag);
  if (st != 0) f = 0.0, next[0] = *u, next[1] = *v, flag = 0;
  *factor = static_cast<float>(f);
  uv[0] = static_cast<float>(next[0]);
  uv[1] = static_cast<float>(next[1]);
  *boundary = flag;
  return st;
}
