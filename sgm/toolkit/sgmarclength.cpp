/*
 * Measures curves and converts between parameters and arc-length fractions. The length comes from
 * word 20 of the blob or is integrated and stored there, so a blob passed in may be changed. Both
 * conversions sample the curve into an ArcPolyline, build its cumulative chord lengths and place
 * points by projecting them onto the chord of their span. The by-label routines read a copy of the
 * curve, convert on it and scale between fractions and lengths.
 */
#include "sgm/toolkit/sgmarclength.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmmassprop.h"
#include "sgm/toolkit/sgmtkreport.h"

namespace {

constexpr int kArcCapacity = 1000;

// The curve's point at t (order 0); the evaluator's status.
int arcPointAt(const int32_t* blob, float t, float p[3]) {
  float r[48];
  int st = 0;
  const int order = 1;
  SGM_CURVE_EVALUATE(blob, &t, &order, r, &st);
  if (st > 0) return st;
  std::memcpy(p, r, 3 * sizeof(float));
  return 0;
}

// The products are formed in double so that squares of very short float chords do not underflow to
// zero.
double arcDot3(const float* a, const float* b) {
  return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] + static_cast<double>(a[2]) * b[2];
}

// The samples' polygon: points, parameters, chord lengths and cumulative
// lengths (index 0 based; chord[k] from sample k - 1 to k).
struct ArcPolyline {
  std::vector<float> P, t;
  std::vector<double> chord, cum;
  int m = 0;
  double T = 0.0;
  bool sample(const int32_t* blob, float c) {
    try {
      // Room for the full capacity is set aside before sampling; the sampler then reports in m how
      // many entries it filled. build must follow, as it is what fills chord, cum and T.
      P.assign(3 * kArcCapacity, 0.0f), t.assign(kArcCapacity, 0.0f);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const float t0 = 0.0f, t1 = 1.0f;
    const int room = kArcCapacity;
    GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &c, blob, &room, P.data(), t.data(), &m);
    return true;
  }
  void build() {
    chord.assign(static_cast<std::size_t>(std::max(m, 1)), 0.0);
    cum.assign(static_cast<std::size_t>(std::max(m, 1)), 0.0);
    for (int k = 1; k < m; ++k) {
      const float d[3] = {P[3 * k] - P[3 * k - 3], P[3 * k + 1] - P[3 * k - 2], P[3 * k + 2] - P[3 * k - 1]};
      chord[k] = std::sqrt(arcDot3(d, d));
      cum[k] = cum[k - 1] + chord[k];
    }
    // With fewer than two samples there is no chord and T is 0, which the conversions test before
    // they divide by it.
    T = m >= 2 ? cum[m - 1] : 0.0;
  }
  // Distance along span k (samples k, k + 1) of the projection of q onto
  // its chord, unclamped.
  double along(int k, const float* q) const {
    const double l = chord[k + 1];
    // A span of coincident samples has no direction to project on, so the distance is taken as 0
    // instead of dividing by a vanishing length.
    if (l <= 1e-20) return 0.0;
    const float d[3] = {P[3 * k + 3] - P[3 * k], P[3 * k + 4] - P[3 * k + 1], P[3 * k + 5] - P[3 * k + 2]};
    const float w[3] = {q[0] - P[3 * k], q[1] - P[3 * k + 1], q[2] - P[3 * k + 2]};
    return arcDot3(w, d) / l;
  }
};

// Shared set-up: tolerance g, length L and chord tolerance c.
void arcConversionSetup(int32_t* blob, float* g, float* L, float* c) {
  *g = SgmToolkitGeoTol();
  *L = SgmCurveLengthFromBlob(blob);
  *c = (*g + 0.0005f * std::max(*L, 0.0f)) / 2.0f;
}

// Reads the curve with the label into a copy; the lookup's status.
int arcReadCurveByLabel(int label, std::vector<int32_t>& copy) {
  int id = 0;
  if (int st = DbGetCurveIdFromLabel(label, &id)) return st;
  int size = 0, st = 0;
  SgmDbGetBlobSize(2, id, &size, &st);
  if (st != 0) return st;
  if (size <= 0) return 1;
  try {
    copy.assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  SgmDbGetCurve(id, size, copy.data(), &st);
  return st;
}

}  // namespace

float SgmCurveLengthFromBlob(int32_t* blob) {
  // A blob that is no curve whose counts lie inside it has no length.
  if (!SgmCurveFormDataFits(blob)) return -1.0f;
  const float cached = GeomBlobReal(blob, 20);
  // A NaN in word 20 is handed back as it is; only a negative value there leads to a new
  // integration.
  if (cached >= 0.0f || std::isnan(cached)) return cached;
  // Every stored piece (knot span, segment, member) integrated on its own.
  const double length = SgmCurveLengthBySpans(blob);
  // The negated test also turns a NaN result into -1, and word 20 is then left alone.
  if (!(length >= 0.0)) return -1.0f;
  const float value = static_cast<float>(length);
  // Storing the length saves the next call on this blob the integration. The by-label routines
  // gain from it, since they ask for the length and the conversion then asks again.
  GeomBlobSetReal(blob, 20, value);
  return value;
}

void SGM_CURVE_CONVERT_U_TO_S(int32_t* blob, const int* n, const float* u, float* s, int* status) {
  *status = 0;
  if (!SgmCurveFormDataFits(blob)) {
    *status = 1;
    return;
  }
  float g, L, c;
  arcConversionSetup(blob, &g, &L, &c);
  // A curve without a length (one that cannot be evaluated, or whose
  // length does not settle) has no fractions.
  if (L < 0.0f) {
    *status = 1;
    return;
  }
  const int count = std::max(*n, 0);
  // A curve shorter than the tolerance is too small to measure along, so parameter and fraction
  // are taken as equal.
  if (L < g) {
    std::copy(u, u + count, s);
    return;
  }
  ArcPolyline pl;
  for (int attempt = 0;; ++attempt) {
    if (!pl.sample(blob, c)) {
      *status = 1;
      return;
    }
    if (pl.m == 0) {
      *status = 1;
      return;
    }
    // A full array may mean that sampling stopped early, so the result is not used. The chord
    // tolerance grows tenfold and sampling is repeated up to three times before giving up.
    if (pl.m < kArcCapacity) break;
    if (attempt == 3) {
      *status = 1;
      return;
    }
    c *= 10.0f;
  }
  pl.build();
  if (std::fabs(pl.T) <= 1e-20) {
    std::copy(u, u + count, s);
    return;
  }
  const int m = pl.m;
  int k = 0;  // span, 0-based: samples k and k + 1
  float prevU = 0.0f, prevS = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float x = u[i];
    // The ends map to themselves exactly, without rounding, and also reset the span from which the
    // next search starts.
    if (x == 0.0f || x == 1.0f) {
      s[i] = x;
      k = x == 0.0f ? 0 : m - 2;
      prevU = prevS = x;
      continue;
    }
    if (x == prevU) {
      s[i] = prevS;
      continue;
    }
    // The search starts from the last span, so sorted input walks the samples only once, while
    // unsorted input still works because the search can go either way. With samples at 0, 0.25,
    // 0.5 and 1 and k = 0, x = 0.3 stops at j = 2 and gives span 1.
    if (x > prevU) {
      int j = k;
      while (j <= m - 2 && !(x < pl.t[static_cast<std::size_t>(j)])) ++j;
      k = j <= m - 2 ? std::max(j - 1, 0) : m - 2;
    } else {
      int j = k;
      while (j >= 0 && !(pl.t[static_cast<std::size_t>(j)] < x)) --j;
      k = std::max(j, 0);
    }
    float q[3];
    if (int st = arcPointAt(blob, x, q); st > 0) {
      *status = st;
      return;
    }
    const double l = pl.chord[static_cast<std::size_t>(k) + 1];
    // The projection of a bulging curve point can fall beyond the chord's ends; clamping keeps the
    // fraction within its own span.
    const double d = l <= 1e-20 ? 0.0 : std::clamp(pl.along(k, q), 0.0, l);
    s[i] = static_cast<float>((pl.cum[static_cast<std::size_t>(k)] + d) / pl.T);
    prevU = x, prevS = s[i];
  }
}

void SGM_CURVE_CONVERT_S_TO_U(int32_t* blob, const int* n, const float* s, float* u, int* status) {
  *status = 0;
  if (!SgmCurveFormDataFits(blob)) {
    *status = 1;
    return;
  }
  float g, L, c;
  arcConversionSetup(blob, &g, &L, &c);
  if (L < 0.0f) {
    *status = 1;
    return;
  }
  const int count = std::max(*n, 0);
  // The tolerance is shared out over the n values, so longer lists are solved more tightly: g =
  // 0.01 and four values give 0.0025 each.
  const double e = count > 0 ? g / count : g;
  ArcPolyline pl;
  if (!pl.sample(blob, c)) {
    *status = 1;
    return;
  }
  pl.build();
  if (pl.T < g) {
    std::copy(s, s + count, u);
    return;
  }
  const int m = pl.m;
  int k = 0, prevK = -1;
  double prevA = 0.0;
  for (int i = 0; i < count; ++i) {
    const float x = s[i];
    if (x == 0.0f || x == 1.0f) {
      u[i] = x;
      k = x == 0.0f ? 0 : m - 2;
      prevA = x == 0.0f ? 0.0 : pl.T;
      prevK = k;
      continue;
    }
    // The target a is a length along the polygon, and delta is its distance from the previous
    // target, whose sign picks the search direction.
    const double a = x * pl.T, delta = a - prevA;
    const float b = i > 0 ? u[i - 1] : 0.0f;
    // A repeated fraction returns the previous parameter unchanged; b is 0 for the first value,
    // matching the starting prevA of 0.
    if (delta == 0.0) {
      u[i] = b;
      continue;
    }
    if (delta > 0.0) {
      int j = k;
      while (j <= m - 2 && !(a < pl.cum[static_cast<std::size_t>(j)])) ++j;
      k = j <= m - 2 ? std::max(j - 1, 0) : m - 2;
    } else {
      int j = k;
      while (j >= 0 && !(pl.cum[static_cast<std::size_t>(j)] < a)) --j;
      k = std::max(j, 0);
    }
    k = std::min(k, m - 2);
    const std::size_t ks = static_cast<std::size_t>(k);
    const double l = pl.chord[ks + 1], w = pl.t[ks + 1] - pl.t[ks];
    // The search interval: the span, narrowed to the side of the previous
    // parameter that the target lies on when it stays in the same span.
    double x0, lo = pl.t[ks] + 1e-5, hi = pl.t[ks + 1] + 1e-5;
    if (k == prevK && l > 0.0) {
      // Within the same span the first guess moves on from the previous answer at the span's mean
      // rate of parameter per length; otherwise it is interpolated from the span's start.
      x0 = b + w * delta / l;
      if (delta > 0.0)
        lo = b + 1e-5;
      else
        hi = b;
    } else {
      x0 = pl.t[ks] + (l > 0.0 ? w * (a - pl.cum[ks]) / l : 0.0);
    }
    const double want = a - pl.cum[ks];
    double best = 1000.0, bestU = 0.0, last = 1000.0;
    float cur = static_cast<float>(std::clamp(x0, lo, hi));
    bool seenPos = false, seenNeg = false;
    for (int it = 0; it < 25; ++it) {
      float r[48];
      int st = 0;
      const int order = 1;
      SGM_CURVE_EVALUATE(blob, &cur, &order, r, &st);
      if (st > 0) {
        *status = st;
        return;
      }
      // The residual is positive when the point lies too far along the chord. Its sign moves hi or
      // lo to the current parameter, so the interval keeps closing around the target.
      const double res = pl.along(k, r) - want;
      last = std::fabs(res);
      if (res >= 0.0)
        hi = cur, seenPos = true;
      else
        lo = cur, seenNeg = true;
      if (last < best) best = last, bestU = cur;
      if (last <= e) break;
      // Words 3 to 5 are the first derivative. Its length is the rate used in the Newton step, so
      // a vanishing one stops the conversion.
      const double speed = std::sqrt(arcDot3(r + 3, r + 3));
      if (speed <= 1e-6) {
        *status = 1;
        return;
      }
      double step;
      float next;
      // Newton steps run until residuals of both signs have been seen. From then on the target is
      // bracketed and the interval is halved, which cannot overshoot.
      if (!(seenPos && seenNeg)) {
        step = res / speed;
        next = static_cast<float>(std::clamp(cur - step, lo, hi));
        if (next == cur) break;
      } else {
        step = (hi - lo) / 2.0;
        next = static_cast<float>(std::clamp(lo + step, lo, hi));
        if (next == static_cast<float>(lo)) break;
      }
      cur = next;
      if (std::fabs(step) < 1e-5) break;
    }
    // An earlier iterate wins if it was strictly closer than the last one evaluated; otherwise the
    // current parameter is used, including a final small step that was not evaluated.
    u[i] = best < last ? static_cast<float>(bestU) : cur;
    prevA = a;
    prevK = k;
  }
}

void CURVE_PARM_TO_ARC(const int* label, const int* n, const float* u, float* lengths, int* status) {
  if (*n <= 0) {
    *status = 1;
    return;
  }
  std::vector<int32_t> copy;
  if ((*status = arcReadCurveByLabel(*label, copy)) != 0) return;
  const float L = SgmCurveLengthFromBlob(copy.data());
  // The fraction is measured on the polygon and scaled by the integrated length: 0.25 on a curve
  // of length 80 gives 20. A negative L makes the conversion fail, so it is never used as a scale.
  SGM_CURVE_CONVERT_U_TO_S(copy.data(), n, u, lengths, status);
  if (*status == 0)
    for (int i = 0; i < *n; ++i) lengths[i] *= L;
}

void CURVE_ARC_TO_PARM(const int* label, const int* n, const float* lengths, float* u, int* status) {
  if (*n <= 0) {
    *status = 1;
    return;
  }
  std::vector<int32_t> copy;
  if ((*status = arcReadCurveByLabel(*label, copy)) != 0) return;
  const float L = SgmCurveLengthFromBlob(copy.data());
  // Written as a negated test so that a NaN length is refused too, before it is used as a divisor.
  if (!(L > 1e-6f)) {
    *status = 1;
    return;
  }
  std::vector<float> s(static_cast<std::size_t>(*n));
  for (int i = 0; i < *n; ++i) s[static_cast<std::size_t>(i)] = lengths[i] / L;
  SGM_CURVE_CONVERT_S_TO_U(copy.data(), n, s.data(), u, status);
}

void CURVE_POLYLINE_LENGTH(const int32_t* blob, const void*, const int* n, const int* clear, const float* u0,
                           const float* u1, float* length) {
  // At least the result word is cleared, even for clear = 0. The sum is stored only at the end, so
  // a failed evaluation leaves 0 and no partial length.
  for (int i = 0; i < std::max(*clear, 1); ++i) length[i] = 0.0f;
  if (*n < 1) return;
  const float h = (*u1 - *u0) / static_cast<float>(*n);
  float a[3], b[3];
  if (arcPointAt(blob, *u0, a) != 0) return;
  double total = 0.0;
  for (int i = 1; i <= *n; ++i) {
    // Each parameter is computed from u0 and not by repeated addition, so rounding does not build
    // up over many steps.
    if (arcPointAt(blob, *u0 + static_cast<float>(i) * h, b) != 0) return;
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    total += std::sqrt(arcDot3(d, d));
    std::memcpy(a, b, sizeof a);
  }
  *length = static_cast<float>(total);
}

int SgmCurveConvertSToU(int32_t* blob, int n, const float* s, float* u) {
  int status = 0;
  SGM_CURVE_CONVERT_S_TO_U(blob, &n, s, u, &status);
  return status;
}

int SgmCurveConvertUToS(int32_t* blob, int n, const float* u, float* s) {
  int status = 0;
  SGM_CURVE_CONVERT_U_TO_S(blob, &n, u, s, &status);
  return status;
}
