/*
 * Walks one iso-parameter line of a surface from parameter 0 to 1 in adaptive steps and collects
 * the points where it meets a plane. Each step turns the line into a sample whose signed plane
 * value and rate, compared with the previous sample, decide whether to refine a bracketed root,
 * halve back towards a possible touch, or step on. A sample already on the plane is recorded alone
 * or, where the line runs along the plane, passed to the stretch search. Results go into the
 * caller's arrays behind a running count.
 */
#include "sgm/intersect/planeiso.h"

#include <algorithm>
#include <cmath>

#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/tracestate.h"

using namespace sgmix;

namespace {

// A sample of the line at walk parameter t: the evaluation, the derivative
// along the line, the offset to the plane and its measures.
struct Sample {
  // For plane (0, 0, 1, 2) and a surface point at z = 5, o = (0, 0, -3), delta = 3 and s = -3, so
  // s is positive on the side where n . P < d. rate is positive while the line approaches the
  // plane and negative while it leaves.
  double t = 0.0, r[12] = {}, o[3] = {}, delta = 0.0, s = 0.0, rate = 0.0;
  // Stays null when the evaluation fails, so ok must be tested first.
  const double* d = nullptr;
  bool ok = false;
};

// Keeps the plane and surface pointers without copying the data, so both must outlive it.
struct Line {
  const float* plane;
  const int32_t* surface;
  int direction;
  double param;
  double n[3];
  double nn;
  Line(const float* p, const int32_t* s, int dir, double prm) : plane(p), surface(s), direction(dir), param(prm) {
    for (int k = 0; k < 3; ++k) n[k] = p[k];
    nn = norm(n);
  }
  void uv(double t, double* u, double* v) const {
    *u = direction == 1 ? param : t;
    *v = direction == 1 ? t : param;
  }
  Sample at(double t) const {
    Sample x;
    x.t = t;
    double u, v;
    uv(t, &u, &v);
    x.ok = surfaceD1(surface, u, v, x.r);
    if (!x.ok) return x;
    x.d = direction == 1 ? x.r + 9 : x.r + 6;
    const double f = dot(n, x.r) - plane[3];
    for (int k = 0; k < 3; ++k) x.o[k] = -f * n[k];
    x.delta = norm(x.o);
    x.s = nn > 0.0 ? dot(x.o, n) / nn : 0.0;
    x.rate = dot(x.o, x.d);
    return x;
  }
  // sin of the angle between the surface normal and n; -1 when the normal
  // vanishes.
  double sine(const Sample& x) const {
    const double nl = norm(x.r + 3);
    if (nl <= 1e-20 || nn <= 0.0) return -1.0;
    double c[3];
    cross(x.r + 3, n, c);
    return norm(c) / (nl * nn);
  }
};

// Expects fa and fb to be s at a and b with opposite signs. On failure *root is left untouched, so
// callers preset it.
bool refine(const Line& line, double a, double b, double fa, double fb, double* root) {
  const double small = SgmTraceState().smallTolerance;
  // Regula falsi start, then Newton steps on the plane value kept inside
  // the interval.
  double lo = std::min(a, b), hi = std::max(a, b);
  // With a = 0, b = 0.1, fa = 3 and fb = -1 the start is 0.1 * 3 / 4 = 0.075.
  double t = fa != fb ? a + (b - a) * fa / (fa - fb) : 0.5 * (a + b);
  t = std::min(std::max(t, lo), hi);
  for (int k = 0; k <= 20; ++k) {
    const Sample x = line.at(t);
    if (!x.ok) return false;
    if (x.s * x.s <= 0.01 * small * small) {
      *root = t;
      return true;
    }
    const double slope = line.nn > 0.0 ? -dot(line.n, x.d) / line.nn : 0.0;  // d s / d t
    double next = slope != 0.0 ? t - x.s / slope : 0.5 * (lo + hi);
    // The negated test also catches a NaN, which would pass a plain out-of-range comparison.
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    // Keep the bracket on the side of the sign change.
    const Sample ends = line.at(lo);
    if (ends.ok && (ends.s > 0) == (x.s > 0))
      lo = t;
    else
      hi = t;
    t = next;
  }
  return false;
}

// Does not check room: callers must do so first. kept stays false, and nothing is written, when
// the evaluation fails or the surface normal vanishes.
void recordAt(const Line& line, double t, float* pairs, int* flags, int* count, bool* kept) {
  const TraceState& st = SgmTraceState();
  *kept = false;
  if (!st.extrapolate) t = clamp01(t);
  const Sample x = line.at(t);
  if (!x.ok) return;
  const double nl = norm(x.r + 3);
  if (nl <= 1e-20) return;
  double u, v;
  line.uv(t, &u, &v);
  pairs[2 * *count] = static_cast<float>(u), pairs[2 * *count + 1] = static_cast<float>(v);
  const double sine = line.sine(x);
  flags[*count] = std::fabs(nl - 0.0001) <= 0.00001 || sine <= 0.05 ? 1 : 0;
  ++*count;
  *kept = true;
}

}  // namespace

float FLOAT_EPSILON() {
  // volatile forces every value to be stored in single precision; with wider intermediates the
  // halving could run past 2^-23.
  volatile float e = 1.0f;
  while (static_cast<float>(1.0f + e * 0.5f) > 1.0f) e = e * 0.5f;
  return e;
}

void PLANE_ISO_ROOT_REFINE(const float* plane, const int32_t* surface, const int* direction, const float* param,
                           const float* from, const float* to, const float* dFrom, const float* dTo, float* t,
                           int* found) {
  // When refinement fails, t returns the from value with found 0.
  const Line line(plane, surface, *direction, *param);
  double root = *from;
  *found = refine(line, *from, *to, *dFrom, *dTo, &root) ? 1 : 0;
  *t = static_cast<float>(root);
}

void PLANE_ISO_RUN_ROOTS(const float* plane, const int32_t* surface, const int* direction, const float* param,
                         const int* room, float* t, float* pairs, int* count, int* flags) {
  const Line line(plane, surface, *direction, *param);
  const double small = SgmTraceState().smallTolerance;
  auto add = [&](double at) {
    if (*room <= 0 || *count >= *room) return;
    const Sample x = line.at(at);
    if (!x.ok) return;
    double u, v;
    line.uv(at, &u, &v);
    pairs[2 * *count] = static_cast<float>(u), pairs[2 * *count + 1] = static_cast<float>(v);
    const double sine = line.sine(x);
    // The lower bound keeps the -1 of an undefined angle from counting as tangential.
    flags[*count] = sine >= 0.0 && sine <= 0.02 ? 1 : 0;
    ++*count;
  };
  double run = *t;
  add(run);
  while (run < 1.0) {
    const double next = std::min(run + 0.05, 1.0);
    const Sample x = line.at(next);
    if (x.ok && x.delta <= small) {
      run = next;
      continue;
    }
    // lo stays on the plane and hi off it or unevaluable; a 0.05 stride shrinks below 1e-7 in 19
    // halvings. Taking lo as the end keeps the reported point within tolerance.
    double lo = run, hi = next;
    for (int k = 0; k < 40 && hi - lo > 1e-7; ++k) {
      const double mid = 0.5 * (lo + hi);
      const Sample m = line.at(mid);
      if (m.ok && m.delta <= small)
        lo = mid;
      else
        hi = mid;
    }
    run = lo;
    break;
  }
  // A stretch that never advanced gives one point, not the same point twice.
  if (run > *t) add(run);
  *t = static_cast<float>(run);
}

void PlaneIsoLineRootsInRoom(const float* plane, int direction, float param, const int32_t* surface, int room,
                             int* count, float* pairs, int* flags) {
  const TraceState& st = SgmTraceState();
  const double small = st.smallTolerance;
  const double eps = st.floatEpsilon > 0.0f ? st.floatEpsilon : FLOAT_EPSILON();
  const Line line(plane, surface, direction, param);
  *count = 0;
  double t = 0.0, h = 0.0, hPrev = 0.0;
  Sample prev;
  bool havePrev = false, recorded = false, afterRun = false;
  int samples = 0, halvings = 0;
  double firstHalved = -1.0;
  double lastRecorded = -1.0;
  // samples counts steps forward, while guard also counts the halvings, which go back without
  // using up a sample.
  for (int guard = 0; guard < 1000 && samples < 100; ++guard) {
    Sample x = line.at(t);
    if (!x.ok) return;
    const double dl = norm(x.d);
    if (dl < small) return;
    // The parameter step that moves the point about five tolerances: small = 0.001 and a
    // derivative of length 10 give 0.0005.
    const double dt = 5.0 * small / dl;
    bool stepFromRecord = false;
    if (x.delta > 0.1 * small) {
      recorded = false;
      if (havePrev && x.s * prev.s < 0.0) {
        double root = t;
        if (refine(line, prev.t, t, prev.s, x.s, &root)) {
          bool kept = false;
          if (*count >= room) return;
          recordAt(line, root, pairs, flags, count, &kept);
          if (kept) {
            lastRecorded = root;
            t = root;
            x = line.at(t);
            havePrev = false;  // the sign and rate memory is cleared
            recorded = true;
            stepFromRecord = true;
          }
        }
      } else if (havePrev && (x.rate * prev.rate <= -small || dot(x.o, prev.o) <= 0.1 * prev.delta * x.delta) &&
                 halvings < 4) {
        // The distance turned from falling to rising without a sign change, so the line may have
        // touched the plane in between. From prev.t = 0.2 and t = 0.3 the tries are 0.25, 0.225,
        // 0.2125 and 0.20625, as long as the turn persists.
        if (halvings == 0) firstHalved = t;
        ++halvings;
        t = 0.5 * (t + prev.t);
        continue;
      } else if (halvings > 0) {
        // No halving landed on the plane: the scan resumes from the first.
        halvings = 0;
        if (firstHalved >= 1.0) return;
        t = firstHalved;
        x = line.at(t);
        if (!x.ok) return;
      }
      if (!stepFromRecord && t >= 1.0) return;
    } else if (recorded) {
      // Stepping over the point just recorded.
      const double step = dt <= eps ? 2.0 * eps : dt;
      t = std::min(t + step, 1.0);
      ++samples;
      if (t < 1.0 - small) continue;
      if (std::fabs(t - lastRecorded) > small && *count < room) {
        bool kept = false;
        recordAt(line, t, pairs, flags, count, &kept);
      }
      return;
    } else {
      double c[3];
      cross(x.r + 3, line.n, c);
      const double nl = norm(x.r + 3);
      // c is along the intersection of the tangent plane with the plane, so the measure is small
      // when the line follows it or the surface is tangent there. The preset 1.0 sends a vanished
      // normal to the single-point case.
      double measure = 1.0;
      if (nl > 1e-20 && line.nn > 0.0) {
        double q[3];
        cross(x.d, c, q);
        measure = norm(q) / (nl * line.nn);
      }
      if (measure <= 0.0175) {
        // The stretch search counts from zero in shifted arrays: with room 10 and count 3 it gets
        // 7 places, starting at pairs + 6.
        const int left = room - *count;
        float ft = static_cast<float>(t);
        int added = 0;
        PLANE_ISO_RUN_ROOTS(plane, surface, &direction, &param, &left, &ft, pairs + 2 * *count, &added, flags + *count);
        *count += added;
        if (*count >= room) return;
        t = ft;
        if (t >= 0.9999) return;
        havePrev = false;
        afterRun = true;
        x = line.at(t);
      } else {
        if (*count >= room) return;
        bool kept = false;
        recordAt(line, t, pairs, flags, count, &kept);
        if (kept) {
          lastRecorded = t;
          havePrev = false;
          recorded = true;
          stepFromRecord = true;
        }
      }
    }
    // Step.
    if (afterRun) {
      h = 0.1;
    } else if (samples < 2 || stepFromRecord) {
      h = dt;
    } else if (havePrev && x.delta < prev.delta) {
      // Secant estimate of the remaining way: a distance falling from 3 to 2 over 0.04 gives 2 *
      // 0.04 / 1 = 0.08.
      h = x.delta * hPrev / (prev.delta - x.delta);
    } else {
      h = 0.1;
    }
    afterRun = false;
    // The cap is applied last, so 0.1 wins even when dt is larger.
    h = std::min(std::max(h, dt), 0.1);
    if (t >= 1.0) return;
    prev = x;
    havePrev = !stepFromRecord;  // a record clears the sign and rate memory
    hPrev = h;
    halvings = 0;
    ++samples;
    t = std::min(t + h, 1.0);
  }
}

void PLANE_ISO_LINE_ROOTS(const float* plane, const int* direction, const float* param, const int32_t* surface,
                          int* count, float* pairs, int* flags) {
  // pairs must hold 20 floats and flags 10 ints.
  PlaneIsoLineRootsInRoom(plane, *direction, *param, surface, PLANE_ISO_LINE_ROOM, count, pairs, flags);
}
