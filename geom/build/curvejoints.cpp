/*
 * Collects the parameters at which a curve's stored pieces meet and tests them for corners.
 * GeomCurveJointParams starts cjBlobJoints, which has cjDataJoints read the form's data and then
 * maps the values through the blob's range and direction. Composites, offsets and projections send
 * their embedded curves back through cjBlobJoints, so an inner curve's range is applied before the
 * outer one's. GeomCurveCorners evaluates the curve on both sides of each joint in its interval
 * and keeps those where the derivative jumps.
 */
#include "geom/build/curvejoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geocurvespline.h"
#include "geom/math/blobheader.h"

namespace {

// Nesting of composites, offsets, projections and references followed.
constexpr int kCjDepth = 8;
// Samples of a parameter-plane segment searched for crossings of a value.
constexpr int kCjCrossSamples = 16;

// The word's bits are copied into a float, as a pointer cast would break the aliasing rules;
// widening to double is exact.
double cjReal(const int32_t* w, long long i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

const int32_t* cjData(const int32_t* blob) { return blob + blob[GEOM_BLOB_BODY_START] - 1; }

// The blob's own parameter of the evaluator's value T, through its range
// and direction; false where the range is empty or not finite.
bool cjOwn(const int32_t* blob, double T, double* t) {
  // Inverts the range mapping: with range 0.2 to 0.6, the value 0.3 is t = 0.25 for direction 0
  // and t = 0.75 for the other direction.
  const double r0 = GeomBlobReal(blob, GEOM_BLOB_RANGE), r1 = GeomBlobReal(blob, GEOM_BLOB_RANGE + 1);
  const double d = blob[GEOM_BLOB_DIRECTION] == 0 ? r1 - r0 : r0 - r1;
  if (!(d != 0.0) || !std::isfinite(d)) return false;
  *t = (T - (blob[GEOM_BLOB_DIRECTION] == 0 ? r0 : r1)) / d;
  return std::isfinite(*t);
}

void cjBlobJoints(const int32_t* blob, GeomSurfaceJointsFn fn, int depth, std::vector<double>* out);

// Where the parameter-plane chain of a curve on a surface (data of kind 2)
// crosses the surface's joints, as values of the chain's parameter.
void cjChainCrossings(const int32_t* data, const std::vector<double>& ju, const std::vector<double>& jv,
                      std::vector<double>* T) {
  // Segment i, counted from 1, runs between the breaks at words 2 + i and 3 + i.
  const int m = data[2];
  const int order = 0;
  auto uvAt = [&](double x, double* uv) {
    int st = 0;
    double r[8] = {};
    UV_HERMITE_CURVE_EVAL_DBL(data, &x, &order, r, &st);
    uv[0] = r[0], uv[1] = r[1];
    return st == 0 && std::isfinite(r[0]) && std::isfinite(r[1]);
  };
  for (int i = 1; i <= m; ++i) {
    const double a = cjReal(data, 2 + i), b = cjReal(data, 3 + i);
    if (!(b > a)) continue;
    std::vector<double> xs(kCjCrossSamples + 1), us(xs.size()), vs(xs.size());
    bool ok = true;
    for (int k = 0; k <= kCjCrossSamples; ++k) {
      // Just inside the segment at its ends, so that its own cubic is read.
      const double s = std::clamp(static_cast<double>(k) / kCjCrossSamples, 1e-12, 1.0 - 1e-12);
      xs[k] = a + (b - a) * s;
      double uv[2];
      ok = ok && uvAt(xs[k], uv);
      us[k] = uv[0], vs[k] = uv[1];
    }
    // One failed or non-finite sample drops the crossings of the whole segment; its bounds are
    // stored separately by cjDataJoints.
    if (!ok) continue;
    for (int dir = 0; dir < 2; ++dir) {
      const std::vector<double>& values = dir == 0 ? us : vs;
      for (const double c : dir == 0 ? ju : jv) {
        for (int k = 0; k < kCjCrossSamples; ++k) {
          double fa = values[k] - c, fb = values[k + 1] - c;
          // A sample lying exactly on the joint value is taken as it stands. In the interval
          // before it the product of the two differences is 0, not negative, so the crossing is
          // not counted twice.
          if (fa == 0.0) {
            T->push_back(xs[k]);
            continue;
          }
          if (!(fa * fb < 0.0)) continue;
          double lo = xs[k], hi = xs[k + 1];
          for (int it = 0; it < 80 && hi - lo > 0.0; ++it) {
            const double mid = 0.5 * (lo + hi);
            // Bisection has run out of doubles once the midpoint no longer falls strictly between
            // the bounds.
            if (mid <= lo || mid >= hi) break;
            double uv[2];
            if (!uvAt(mid, uv)) break;
            // lo stays on the side whose difference has the sign of fa, so the crossing remains
            // between lo and hi.
            if ((uv[dir] - c) * fa > 0.0)
              lo = mid, fa = uv[dir] - c;
            else
              hi = mid;
          }
          T->push_back(0.5 * (lo + hi));
          (void)fb;
        }
      }
    }
  }
}

// The joints of a blob's form data as values of its evaluator's parameter
// (before the blob's range maps them).
void cjDataJoints(const int32_t* blob, GeomSurfaceJointsFn fn, int depth, std::vector<double>* T) {
  // The outermost blob has depth 0. Deeper nesting than the limit yields no joints instead of an
  // error, which also ends the recursion on it.
  if (depth > kCjDepth) return;
  const int32_t* base = blob;
  // A reference takes the joints straight from the data of the curve it names; the range applied
  // later is the reference's own, not that of the named curve.
  if (blob[GEOM_BLOB_FORM] == SGM_CURVE_FORM_REFERENCE &&
      (!SgmCurveFormDataFits(blob) || GeomEvalBaseCurve(blob, &base) != 0 || base == nullptr))
    return;
  if (base[GEOM_BLOB_LENGTH] < SGM_CURVE_HEADER_LENGTH || !SgmCurveFormDataFits(base)) return;
  const long long words = SgmCurveDataWords(base);
  const int32_t* d = cjData(base);
  // Stored values d[from .. from + n - 1] as they stand.
  auto stored = [&](long long from, long long n) {
    // A run that would leave the data is dropped whole, never cut short.
    if (from < 0 || n < 1 || from + n > words) return;
    for (long long i = 0; i < n; ++i) T->push_back(cjReal(d, from + i));
  };
  switch (base[GEOM_BLOB_FORM]) {
    case SGM_CURVE_FORM_HERMITE:
      stored(1, static_cast<long long>(d[0]) + 1);
      break;
    case SGM_CURVE_FORM_POWER: {
      // The evaluator runs its parameter over the breaks from the first to
      // the last.
      const long long m = d[0];
      if (m < 1 || m + 2 > words) break;
      const double b1 = cjReal(d, 1), span = cjReal(d, m + 1) - b1;
      if (!(span != 0.0)) break;
      // Only the inner breaks are taken, scaled to the evaluator's 0 to 1: with breaks from 2 to
      // 6, a break at 3 becomes 0.25.
      for (long long i = 2; i <= m; ++i) T->push_back((cjReal(d, i) - b1) / span);
      break;
    }
    case SGM_CURVE_FORM_BUNDLE:
      stored(2, static_cast<long long>(d[0]) + 1);
      break;
    case SGM_CURVE_FORM_NURBS:
      // There are as many knots as points plus order, behind four leading words, the layout that
      // SGM_CONVERT_PWC_BLOB writes.
      stored(4, static_cast<long long>(d[0]) + d[1]);
      break;
    case SGM_CURVE_FORM_POLYLINE:
      if (d[0] >= 3) stored(2, d[1]);
      break;
    case SGM_CURVE_FORM_RATIONAL_BEZIER:
      stored(3, static_cast<long long>(d[1]) + 1);
      break;
    case SGM_CURVE_FORM_POLY:
      stored(3, d[1]);
      break;
    case SGM_CURVE_FORM_DOUBLE_POLY: {
      const long long m = d[0];
      if (m < 1 || m > words) break;
      // No breaks are stored for this form; four pieces meet at 0.25, 0.5 and 0.75.
      for (long long j = 1; j < m; ++j) T->push_back(static_cast<double>(j) / static_cast<double>(m));
      break;
    }
    case SGM_CURVE_FORM_COMPOSITE: {
      if (!SgmCompositeDataFits(d, words)) break;
      const int n = d[0];
      for (int i = 1; i <= n; ++i) {
        const double b = cjReal(d, i), h = cjReal(d, i + 1) - b;
        T->push_back(b);
        std::vector<double> own;
        cjBlobJoints(d + d[n + 1 + i] - 1, fn, depth + 1, &own);
        // A member's own 0 to 1 is laid over its span of the composite: a joint at 0.4 in a member
        // from 0.5 to 0.75 lands at 0.6.
        for (const double s : own) T->push_back(b + s * h);
      }
      T->push_back(cjReal(d, n + 1));
      break;
    }
    case SGM_CURVE_FORM_OFFSET: {
      std::vector<double> own;
      // d[0] is the base's start counted from 1, and the base's joints hold unchanged for the
      // offset.
      cjBlobJoints(d + d[0] - 1, fn, depth + 1, &own);
      T->insert(T->end(), own.begin(), own.end());
      break;
    }
    case SGM_CURVE_FORM_PROJECTED: {
      std::vector<double> own;
      cjBlobJoints(d + (d[0] == 1 ? 5 : 8), fn, depth + 1, &own);
      T->insert(T->end(), own.begin(), own.end());
      break;
    }
    case SGM_CURVE_FORM_ON_SURFACE: {
      const int kind = d[0];
      if (kind == 2 || kind == 12) stored(3, static_cast<long long>(d[2]) + 1);
      // The surface's joints along the curve: a carried surface only.
      if (fn == nullptr || (kind != 1 && kind != 2)) break;
      std::vector<double> ju, jv;
      if (!fn(d + d[1] - 1, &ju, &jv)) break;
      if (kind == 1) {
        // A curve of kind 1 takes one of the two joint lists directly as its parameters, the v
        // values when d[2] is 1.
        const std::vector<double>& along = d[2] == 1 ? jv : ju;
        T->insert(T->end(), along.begin(), along.end());
      } else {
        cjChainCrossings(d, ju, jv, T);
      }
      break;
    }
    default:
      break;
  }
}

void cjBlobJoints(const int32_t* blob, GeomSurfaceJointsFn fn, int depth, std::vector<double>* out) {
  out->clear();
  if (blob[GEOM_BLOB_LENGTH] < SGM_CURVE_HEADER_LENGTH) return;
  std::vector<double> T;
  cjDataJoints(blob, fn, depth, &T);
  for (const double x : T) {
    double t = 0.0;
    // The curve's ends are no joints, so 0 and 1 themselves are excluded. Non-finite values must
    // go before the sort, which needs a proper ordering.
    if (std::isfinite(x) && cjOwn(blob, x, &t) && t > 0.0 && t < 1.0) out->push_back(t);
  }
  std::sort(out->begin(), out->end());
  // Only exactly equal values are merged, which the sort has made neighbours; values that differ
  // by rounding both remain.
  out->erase(std::unique(out->begin(), out->end()), out->end());
}

}  // namespace

std::vector<double> GeomCurveJointParams(const int32_t* blob, GeomSurfaceJointsFn surfaceJoints) {
  std::vector<double> out;
  cjBlobJoints(blob, surfaceJoints, 0, &out);
  return out;
}

std::vector<GeomCurveCorner> GeomCurveCorners(const int32_t* blob, double t0, double t1,
                                              GeomSurfaceJointsFn surfaceJoints) {
  const std::vector<double> joints = GeomCurveJointParams(blob, surfaceJoints);
  std::vector<GeomCurveCorner> out;
  const double lo = std::min(t0, t1), hi = std::max(t0, t1);
  for (size_t i = 0; i < joints.size(); ++i) {
    const double t = joints[i];
    if (!(t > lo && t < hi)) continue;
    // One-sided derivatives a millionth of the nearer neighbour's distance
    // into each side, kept clear of the parameter's rounding.
    const double before = i > 0 ? joints[i - 1] : 0.0, after = i + 1 < joints.size() ? joints[i + 1] : 1.0;
    // For a joint at 0.5 with neighbours 0.25 and 1 the step is 2.5e-7. Neighbours are taken from
    // the whole curve, not from the interval asked for, so a sample may lie just outside t0 to t1.
    const double h = std::max(1e-6 * std::min(t - before, after - t), 1e-14);
    double a[12] = {}, b[12] = {};
    int sa = 0, sb = 0;
    CrvevlDbl(blob, t - h, 1, a, &sa);
    CrvevlDbl(blob, t + h, 1, b, &sb);
    if (sa == 1 || sb == 1) continue;
    const double la = std::hypot(a[3], a[4], a[5]), lb = std::hypot(b[3], b[4], b[5]);
    if (!(la > 0.0 && lb > 0.0) || !std::isfinite(la) || !std::isfinite(lb)) continue;
    const double jump = std::hypot(a[3] - b[3], a[4] - b[4], a[5] - b[5]);
    // The vectors themselves are compared, not their directions: parallel derivatives of lengths 1
    // and 2 count as a corner too.
    if (!(jump > 1e-3 * std::max(la, lb))) continue;
    GeomCurveCorner c{t, {a[3], a[4], a[5]}, {b[3], b[4], b[5]}};
    out.push_back(c);
  }
  // Only the order is turned round; left still belongs to the smaller t.
  if (t1 < t0) std::reverse(out.begin(), out.end());
  return out;
}
