/*
 * Turns stretches of curves into rows of points, tangents, parameters and surface parameters
 * spaced to a chord tolerance. A SpanSource describes what is walked along and sourceEval gives
 * position and derivative for it, so one adaptive walk serves curve blobs, parameter-plane
 * segments and curve-on-surface records. The subdivision entries first cut a blob at its joints or
 * knots, sample piece by piece and drop the last row of each piece but the final one; composites
 * are placed and reversed after that. Output arrays travel in a SpanOut, where a null pointer
 * marks a kind the caller did not ask for.
 */
#include "geom/build/spansample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/knotbreaks.h"
#include "geom/build/polylinespans.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geopwherm.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geotessurf.h"
#include "geom/math/blobheader.h"
#include "geom/math/breakpoints.h"

namespace {

// Stands for a straight stretch in the radius estimates of spanWalk.
constexpr float kNoRadius = 2123.0f;
// Cosine from which two directions count as parallel, where the angle-based step estimate has
// nothing left to measure.
constexpr float kNearlyOne = 0.99999988f;
// Ends a walk that creeps along in tiny steps; the rows gathered so far are still delivered.
constexpr int kMaxSteps = 5000;
// Times one step may shrink for a chord that strays from the curve.
constexpr int kMaxShrinks = 8;

// One sample: point, tangent, parameter within the span, and surface parameters, which stay 0 for
// a plain curve blob.
struct SpanRow {
  float p[3];
  float t[3];
  float s;
  float uv[2];
};

// The output arrays of an entry; absent kinds are null.
struct SpanOut {
  float* points = nullptr;
  float* tangents = nullptr;
  float* pointTangents = nullptr;
  float* params = nullptr;
  float* uv = nullptr;
  bool hasParams() const { return params != nullptr; }
  // The arrays from row `row` (0-based) on.
  SpanOut from(int row) const {
    // Null arrays stay null, so the shifted copy asks for the same kinds of output.
    SpanOut o;
    const std::size_t r = static_cast<std::size_t>(row);
    if (points) o.points = points + 3 * r;
    if (tangents) o.tangents = tangents + 3 * r;
    if (pointTangents) o.pointTangents = pointTangents + 6 * r;
    if (params) o.params = params + r;
    if (uv) o.uv = uv + 2 * r;
    return o;
  }
  void write(int i, const SpanRow& w) const {
    const std::size_t r = static_cast<std::size_t>(i);
    for (int c = 0; c < 3; ++c) {
      if (points) points[3 * r + c] = w.p[c];
      if (tangents) tangents[3 * r + c] = w.t[c];
      if (pointTangents) pointTangents[6 * r + c] = w.p[c], pointTangents[6 * r + 3 + c] = w.t[c];
    }
    if (params) params[r] = w.s;
    if (uv) uv[2 * r] = w.uv[0], uv[2 * r + 1] = w.uv[1];
  }
};

double spanDot3(const float* a, const float* b) {
  return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] + static_cast<double>(a[2]) * b[2];
}

// What a span walks along: a curve blob, a parameter-plane segment on a
// surface, or a curve-on-surface record.
struct SpanSource {
  enum Kind { kBlob, kSegment, kRecord } kind = kBlob;
  const int32_t* blob = nullptr;
  // Segment.
  const float* seg = nullptr;
  // Borrowed from the caller, whose data must outlive the walk. It keeps pointing there even when
  // surfaceCopy is filled; sourceEval then picks the copy.
  const int32_t* surface = nullptr;
  // A direction wraps past 1 only when it is closed and the segment reaches over the seam;
  // extension lets values of 1 and above through to the surface.
  bool closedU = false, closedV = false, extension = false, seamU = false, seamV = false;
  // Record.
  int members = 0, iso = 0;
  float fixed = 0.0f;
  const int32_t* pwc = nullptr;
  // reversed reads the record from 1 down to 0; placed applies the 3 x 4 matrix A to the evaluated
  // result.
  bool reversed = false, placed = false;
  float A[12] = {};
  std::vector<int32_t> surfaceCopy;  // a composite trim member with its orientation word cleared
};

// Point, derivative and surface parameters at s; false on a failed
// evaluation.
bool sourceEval(const SpanSource& src, float s, float p[3], double d[3], float uv[2]) {
  const int one = 1;
  int st = 0;
  if (src.kind == SpanSource::kBlob) {
    float r[48];
    SGM_CURVE_EVALUATE(src.blob, &s, &one, r, &st);
    if (st == 1) return false;
    for (int c = 0; c < 3; ++c) p[c] = r[c], d[c] = r[3 + c];
    uv[0] = uv[1] = 0.0f;
    return true;
  }
  float r[24];
  if (src.kind == SpanSource::kSegment) {
    const double t = s, t2 = t * t, t3 = t2 * t;
    // Cubic Hermite weights in the order start value, end value, start derivative, end derivative,
    // matching the four reals per coordinate in the segment; dh holds their derivatives by t.
    const double h[4] = {2 * t3 - 3 * t2 + 1, -2 * t3 + 3 * t2, t * (t - 1) * (t - 1), t2 * (t - 1)};
    const double dh[4] = {6 * t2 - 6 * t, -6 * t2 + 6 * t, 3 * t2 - 4 * t + 1, 3 * t2 - 2 * t};
    const float* M = src.seg;
    double u = 0, v = 0, du = 0, dv = 0;
    for (int k = 0; k < 4; ++k) {
      u += M[k] * h[k], v += M[4 + k] * h[k];
      du += M[k] * dh[k], dv += M[4 + k] * dh[k];
    }
    // Past 1 there are three cases: 1.25 becomes 0.25 across a seam, stays 1.25 with extension,
    // and is held at 1 otherwise. du and dv are left as they are in all three.
    if (u >= 1.0) u = src.closedU && src.seamU ? u - 1.0 : (src.extension ? u : 1.0);
    if (v >= 1.0) v = src.closedV && src.seamV ? v - 1.0 : (src.extension ? v : 1.0);
    const float fu = static_cast<float>(u), fv = static_cast<float>(v);
    SGM_SURFACE_EVALUATE(src.surface, &fu, &fv, &one, r, &st);
    if (st == 1) return false;
    // Chain rule, with the surface's partial derivative by u at r + 6 and by v at r + 9.
    for (int c = 0; c < 3; ++c) p[c] = r[c], d[c] = r[6 + c] * du + r[9 + c] * dv;
    uv[0] = fu, uv[1] = fv;
    return true;
  }
  // The derivative of f(1 - s) by s is -f'(1 - s), hence the sign that goes with the mirrored
  // parameter.
  const float tp = src.reversed ? 1.0f - s : s;
  const double sign = src.reversed ? -1.0 : 1.0;
  const int32_t* surface = src.surfaceCopy.empty() ? src.surface : src.surfaceCopy.data();
  if (src.members == 2) {
    float w[4];
    PIECEWISE_CURVE_EVAL(src.pwc, &tp, &one, w, &st);
    if (st == 1) return false;
    float eu = w[0], ev = w[1];
    // Only the values handed to the surface are wrapped by one period. uv reports the curve's own
    // values, so a curve crossing the seam stays continuous there: 1.2 is evaluated at 0.2 and
    // reported as 1.2.
    if (src.closedU) eu = eu > 1.0f ? eu - 1.0f : (eu < 0.0f ? eu + 1.0f : eu);
    if (src.closedV) ev = ev > 1.0f ? ev - 1.0f : (ev < 0.0f ? ev + 1.0f : ev);
    SGM_SURFACE_EVALUATE(surface, &eu, &ev, &one, r, &st);
    if (st == 1) return false;
    for (int c = 0; c < 3; ++c) p[c] = r[c], d[c] = sign * (r[6 + c] * w[2] + r[9 + c] * w[3]);
    uv[0] = w[0], uv[1] = w[1];
  } else if (src.iso == 2) {
    SGM_SURFACE_EVALUATE(surface, &tp, &src.fixed, &one, r, &st);
    if (st == 1) return false;
    for (int c = 0; c < 3; ++c) p[c] = r[c], d[c] = sign * r[6 + c];
    uv[0] = s, uv[1] = src.fixed;
  } else {
    SGM_SURFACE_EVALUATE(surface, &src.fixed, &tp, &one, r, &st);
    if (st == 1) return false;
    for (int c = 0; c < 3; ++c) p[c] = r[c], d[c] = sign * r[9 + c];
    uv[0] = src.fixed, uv[1] = s;
  }
  if (src.placed) {
    // Each row of A reads all three components, so the results are built aside before they replace
    // p and d. The derivative is a direction and takes no translation.
    float q[3];
    double e[3];
    for (int k = 0; k < 3; ++k) {
      const float* row = src.A + 4 * k;
      q[k] = row[0] * p[0] + row[1] * p[1] + row[2] * p[2] + row[3];
      e[k] = row[0] * d[0] + row[1] * d[1] + row[2] * d[2];
    }
    for (int k = 0; k < 3; ++k) p[k] = q[k], d[k] = e[k];
  }
  return true;
}

// A sample at s with its unit tangent; false when the evaluation fails or,
// after the first sample, the tangent is shorter than 1e-20.
bool spanEval(const SpanSource& src, float s, bool first, SpanRow* row) {
  double d[3];
  if (!sourceEval(src, s, row->p, d, row->uv)) return false;
  const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!first && l < 1e-20) return false;
  // The floor on the length avoids a division by zero. A first sample with a vanishing derivative
  // therefore passes with a tangent shorter than 1, while later samples need a real direction
  // because the step control compares tangents.
  const double f = 1.0 / std::max(l, 1e-10);
  for (int c = 0; c < 3; ++c) row->t[c] = static_cast<float>(d[c] * f);
  row->s = s;
  return true;
}

// Deviation of m from the chord a-b of the parabola through a, m and b: 0
// when the foot of m lies at the start of the chord (within the fraction
// `nearStart`) or at its end (within `nearEnd`), or the chord is shorter
// than 1e-10.
double parabolaDeviation(const float* a, const float* m, const float* b, double nearStart, double nearEnd) {
  const float D[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double dd = spanDot3(D, D);
  if (dd < 1e-20) return 0.0;
  const float Q[3] = {m[0] - a[0], m[1] - a[1], m[2] - a[2]};
  const double u = spanDot3(Q, D) / dd;
  // These exits also keep u and 1 - u from being zero, as the loop below divides by both.
  if (std::fabs(1.0 - u) <= nearEnd || std::fabs(u) <= nearStart) return 0.0;
  double w2 = 0.0;
  for (int k = 0; k < 3; ++k) {
    // The parabola is the chord plus w * t * (1 - t), solved here for w from its passing through m
    // at t = u. Its bulge peaks at t = 1/2 with |w| / 4. For a = (0, 0, 0), b = (2, 0, 0), m =
    // (0.5, 0.3, 0), u is 0.25, w is (0, 1.6, 0) and the result 0.4, more than the 0.3 at m
    // itself.
    const double w = m[k] / (u * (1.0 - u)) - a[k] / u - b[k] / (1.0 - u);
    w2 += w * w;
  }
  return std::sqrt(w2) / 4.0;
}

// Distance of p from the segment a-b.
double segmentDistance(const float* a, const float* b, const float* p) {
  const double D[3] = {static_cast<double>(b[0]) - a[0], static_cast<double>(b[1]) - a[1],
                       static_cast<double>(b[2]) - a[2]};
  const double Q[3] = {static_cast<double>(p[0]) - a[0], static_cast<double>(p[1]) - a[1],
                       static_cast<double>(p[2]) - a[2]};
  const double dd = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
  // Clamping measures to the nearer end when the foot falls outside the chord; a chord of length
  // zero gives the distance to a.
  const double u = dd > 0.0 ? std::clamp((Q[0] * D[0] + Q[1] * D[1] + Q[2] * D[2]) / dd, 0.0, 1.0) : 0.0;
  double w2 = 0.0;
  for (int k = 0; k < 3; ++k) w2 += (Q[k] - u * D[k]) * (Q[k] - u * D[k]);
  return std::sqrt(w2);
}

// The largest distance from the chord a-b of the curve between them,
// measured at the quarter points of the parameter interval and at the
// given inner rows; 0 where an evaluation fails.
double chordDeviation(const SpanSource& src, const SpanRow& a, const SpanRow& b, const SpanRow* inner = nullptr) {
  double worst = 0.0;
  float lo = a.s;
  // An inner row splits the interval at its parameter, so the quarter points are taken on both
  // sides of it.
  const float ends[2] = {inner ? inner->s : b.s, b.s};
  for (int part = 0; part < (inner ? 2 : 1); ++part) {
    const float hi = ends[part];
    for (int q = 1; q <= 3; ++q) {
      SpanRow m;
      double d[3];
      const float at = lo + 0.25f * static_cast<float>(q) * (hi - lo);
      // A point that fails to evaluate is left out of the maximum, not treated as a deviation.
      if (sourceEval(src, at, m.p, d, m.uv)) worst = std::max(worst, segmentDistance(a.p, b.p, m.p));
    }
    lo = hi;
  }
  if (inner) worst = std::max(worst, segmentDistance(a.p, b.p, inner->p));
  return worst;
}

// Break-point sampling of a curve on a tessellated surface (form 110 with a
// parameter-plane curve on a surface of form 1036 or 1042): the samples
// start from the curve's own break values, dropping those that lie on the
// parabola through their neighbours, and every interval whose middle strays
// from the parabola through its ends by the tolerance or more is bisected,
// pass after pass. False when the curve is not such a curve (the walk then
// samples it); otherwise the rows (possibly none) are in `rows`.
bool breakPointSampling(const SpanSource& src, float s0, float s1, float tol, int room, std::vector<SpanRow>& rows) {
  const int32_t* blob = src.blob;
  if (blob[GEOM_BLOB_FORM] != SGM_CURVE_FORM_ON_SURFACE) return false;
  const int32_t* data = blob + blob[GEOM_BLOB_BODY_START] - 1;
  if (data[0] != 2 || data[1] < 1) return false;
  const int32_t* base = nullptr;
  if (SgmBlobResolveBaseF(data + data[1] - 1, &base) != 0 || base == nullptr) return false;
  if (base[0] != SGM_SURFACE_FORM_TESSELLATED && base[0] != SGM_SURFACE_FORM_TESSELLATED_V2) return false;
  // From here on the curve is claimed: returning true with fewer than two rows makes spanWalk
  // deliver nothing instead of walking the curve.
  rows.clear();
  const int nb = data[2];
  if (nb < 1 || room < 1) return true;
  std::vector<float> list(static_cast<std::size_t>(std::max(nb + 1, room)) + 2);
  GeomBlobGetReals(data, 3, list.data(), nb + 1);
  int n = nb + 1;
  const float w18 = GeomBlobReal(blob, 18), w19 = GeomBlobReal(blob, 19);
  const int reversed = blob[GEOM_BLOB_DIRECTION] != 0 ? 1 : 0, keep = 0;
  BREAKPOINTS_TO_RANGE(&n, list.data(), &w18, &w19, &reversed);
  BREAKPOINTS_TO_RANGE(&n, list.data(), &s0, &s1, &keep);
  if (n < 2) return true;
  // The inner values are read as fractions of [s0, s1] and turned back into parameters. The two
  // ends are set exactly so that rounding cannot move them.
  for (int i = 1; i + 1 < n; ++i) list[i] = s0 + (s1 - s0) * list[i];
  list[0] = s0, list[n - 1] = s1;
  // First pass.
  for (int i = 0; i < n; ++i) {
    SpanRow r;
    if (!spanEval(src, list[i], true, &r)) return true;
    if (rows.size() >= 2) {
      const SpanRow& a = rows[rows.size() - 2];
      const float D[3] = {r.p[0] - a.p[0], r.p[1] - a.p[1], r.p[2] - a.p[2]};
      const double dev = spanDot3(D, D) < 1e-20 ? 0.0 : parabolaDeviation(a.p, rows.back().p, r.p, 1e-5, 1e-5);
      // A triple whose outer points coincide counts as deviation 0, so its middle row goes too.
      // Only the latest row is tested against each new break.
      if (dev <= tol) rows.pop_back();
    }
    if (static_cast<int>(rows.size()) == room) return true;
    rows.push_back(r);
  }
  // Refinement passes.
  std::size_t start = 0;
  while (static_cast<int>(rows.size()) < room) {
    bool inserted = false;
    std::size_t firstInsert = 0;
    for (std::size_t i = start; i + 1 < rows.size();) {
      // a and b refer into rows, and an insertion can invalidate them, so no branch below uses
      // them after changing the list.
      const SpanRow& a = rows[i];
      const SpanRow& b = rows[i + 1];
      const float D[3] = {b.p[0] - a.p[0], b.p[1] - a.p[1], b.p[2] - a.p[2]};
      const double dd = spanDot3(D, D);
      if (dd <= 1e-20) {
        ++i;
        continue;
      }
      SpanRow m;
      float sm = 0.5f * (a.s + b.s);
      if (!spanEval(src, sm, true, &m)) return true;
      const float Q[3] = {m.p[0] - a.p[0], m.p[1] - a.p[1], m.p[2] - a.p[2]};
      const double u = spanDot3(Q, D) / dd;
      // The foot of the middle sample lies too near one end for a good parabola, so the parameter
      // is rescaled to bring the foot near the chord's middle. With u = 0.8 at half the interval,
      // f = 0.25 / 0.8 = 0.3125, which by proportion puts the foot at 0.5; the other side is
      // scaled from the end b in the same way.
      if (u > 0.75 || u < 0.25) {
        const double f = u > 0.75 ? 0.25 / u : 1.0 - 0.25 / (1.0 - u);
        sm = static_cast<float>(a.s + f * (b.s - a.s));
        if (!spanEval(src, sm, true, &m)) return true;
      }
      if (parabolaDeviation(a.p, m.p, b.p, 1e-20, 1e-20) < tol) {
        ++i;
        continue;
      }
      if (static_cast<int>(rows.size()) == room) return true;
      // Before the list grows, a neighbour is moved if the new sample makes it redundant: first a,
      // then b. The index tests spare the first and last row, so the ends of the stretch stay in
      // place.
      if (i >= 1 && parabolaDeviation(rows[i - 1].p, a.p, m.p, 1e-20, 1e-20) < tol) {
        rows[i] = m;
        ++i;
        continue;
      }
      if (i + 2 < rows.size() && parabolaDeviation(m.p, b.p, rows[i + 2].p, 1e-20, 1e-20) < tol) {
        rows[i + 1] = m;
        i += 2;
        continue;
      }
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, m);
      if (!inserted) firstInsert = i, inserted = true;
      if (static_cast<int>(rows.size()) == room) return true;
      i += 2;
    }
    // Only an insertion calls for another pass, which begins at the interval of this pass's first
    // insertion. Each further pass has thus been paid for with a row, so the room bounds the
    // number of passes.
    if (!inserted) break;
    start = firstInsert;
  }
  return true;
}

// The adaptive walk over [s0, s1]: rows written to out, at most room; the
// number written (0 when fewer than 2).
int spanWalk(const SpanSource& src, float s0, float s1, float tol, int room, const SpanOut& out) {
  if (s0 > s1 || room < 1) return 0;
  // The step control accepts deviation ratios up to 1.1; it works to the
  // tolerance over 1.1 so that the polygon stays within the tolerance.
  const float tp = std::max(std::fabs(tol), 1e-5f) / 1.1f;
  // A sample is dropped when the parabola through it and its neighbours
  // stays that close to their chord (only collinear ones for tol <= 0).
  const double dropTol = tol > 0.0f ? tol / 1.1 : tol;
  // The chord measurements use the size of tol with a floor of 1e-5, so a zero or negative tol
  // still gives a usable limit.
  const double tolAbs = std::max(std::fabs(tol), 1e-5f);
  // The largest step, kept between 0.05 and 0.34 of a unit parameter: tol 0.011 gives tp 0.01 and
  // h0 0.2.
  const float h0 = std::min(0.34f, std::max(0.05f, 20.0f * tp));
  float hmin = 1e-5f;
  float r = kNoRadius, rOld = kNoRadius, chord = 10.0f * std::fabs(tol);
  std::vector<SpanRow> rows;
  SpanRow P0;
  if (!spanEval(src, s0, true, &P0)) return 0;
  if (src.kind == SpanSource::kBlob && breakPointSampling(src, s0, s1, tol, room, rows)) {
    const int count = static_cast<int>(rows.size());
    if (count < 2) return 0;
    for (int i = 0; i < count; ++i) out.write(i, rows[static_cast<std::size_t>(i)]);
    return count;
  }
  rows.push_back(P0);
  // The estimates as they stood before each accepted sample, for a removal.
  struct Saved {
    float chord, r, rOld;
  };
  // Runs in step with rows: each entry holds the estimates from before the row of the same index
  // was added.
  std::vector<Saved> saved(1, {chord, r, rOld});
  float s = s0, h = h0, hAccepted = h0;
  int steps = 1;
  while (static_cast<int>(rows.size()) < room) {
    int retry = 0, shrinks = 0;
    bool forced = false, last = false, failed = false;
    SpanRow P1;
    float sp = 0.0f, L = 0.0f, sinT = 0.0f;
    // The step's estimate from the tangents can pass the tolerance inside
    // rational spans: the curve is measured against the chord, and a step
    // that strays shrinks with the square root of its excess.
    const auto tooFar = [&](const SpanRow& end) {
      // At the smallest step, or after the allowed number of shrinks, the step passes whatever its
      // deviation, so the retry loop cannot go on for ever.
      if (h <= hmin || shrinks >= kMaxShrinks) return false;
      const double dev = chordDeviation(src, P0, end);
      if (dev <= tolAbs) return false;
      ++shrinks;
      // The deviation of a chord grows about with the square of the step, hence the root; the
      // factor 0.8 aims a little inside the tolerance. A deviation of 3.2 tolerances halves the
      // step.
      h = std::max(hmin, static_cast<float>(h * std::sqrt(0.8 * tolAbs / dev)));
      return true;
    };
    while (true) {
      sp = s + h;
      last = false;
      if (sp >= s1) {
        // A full or suddenly longer step that would overrun the end is halved first, so the tail
        // is not covered by one coarse chord. With h = h0 = 0.34 and s1 = 1, a walk at s = 0.7
        // goes to 0.87, while one at s = 0.9 still overruns and is set to end exactly at 1.
        if (h == h0) h *= 0.5f;
        if (h > 2.0f * hAccepted) h *= 0.5f;
        sp = s + h;
        if (sp >= s1) sp = s1, last = true;
      }
      if (!spanEval(src, sp, false, &P1)) {
        // The walk stops here and the rows already accepted are delivered, ending short of s1.
        failed = true;
        break;
      }
      const float C[3] = {P1.p[0] - P0.p[0], P1.p[1] - P0.p[1], P1.p[2] - P0.p[2]};
      L = static_cast<float>(std::sqrt(spanDot3(C, C)));
      // Coincident points have no chord direction to divide out. The sample is accepted as
      // straight, and the previous chord length is kept for the next estimate.
      if (L < 1e-20f) {
        sinT = 0.0f;
        L = chord;
        break;
      }
      const double c = spanDot3(P0.t, P1.t);
      sinT = 1.0 - c * c > 0.0 ? static_cast<float>(std::sqrt(1.0 - c * c)) : 0.0f;
      const float Ch[3] = {C[0] / L, C[1] / L, C[2] / L};
      // c is the cosine between the two end tangents, a the better alignment of the chord with
      // either of them. On a plain bend the chord lies between the tangents and a exceeds c;
      // otherwise the curve swings across its chord and the second branch judges it by a.
      const double a = std::max(spanDot3(P0.t, Ch), spanDot3(P1.t, Ch));
      double ratio;
      bool force;
      if (a > c) {
        if (c > kNearlyOne) {
          if (!tooFar(P1)) break;
          continue;
        }
        const double d = c < 0.0 ? 1.0 - c : sinT;
        // An arc with chord L that turns by a small angle rises L * angle / 8 above its chord, so
        // ratio is the estimated rise over the tolerance: L = 0.4, sinT = 0.2 and tp = 0.001 give
        // 10. Beyond a right angle the sine falls again, so 1 - c takes its place.
        ratio = d * L / (8.0 * tp);
        force = c <= 0.5;
      } else {
        if (a >= kNearlyOne) {
          if (!tooFar(P1)) break;
          continue;
        }
        const double d = a < 0.0 ? 1.0 - a : (1.0 - a * a > 0.0 ? std::sqrt(1.0 - a * a) : 0.0);
        ratio = d * L / (4.0 * tp);
        force = a <= 0.7;
      }
      // A sharp turn, 60 degrees or more on a plain bend, makes the estimate unreliable. Once per
      // sample the step is therefore cut to a third or less, and the counter set to -3 leaves six
      // corrections instead of three.
      if (force && !forced) {
        forced = true;
        ratio = std::max(ratio, 9.0);
        retry = -3;
      }
      // The estimate is content or the step cannot get smaller; above the smallest step the
      // measured chord still has the last word.
      if (ratio < 1.1 || h == hmin) {
        if (h == hmin || !tooFar(P1)) break;
        continue;
      }
      // After the allowed corrections the estimate gives way and only the measured deviation can
      // shorten the step further.
      if (++retry > 3) {
        if (!tooFar(P1)) break;
        continue;
      }
      // The estimated rise also grows with the square of the step, so a ratio of 4 halves it.
      h = std::max(hmin, static_cast<float>(h / std::sqrt(ratio)));
    }
    if (failed) break;
    // The sample accepted last may lie on the parabola's chord.
    if (rows.size() >= 2 && parabolaDeviation(rows[rows.size() - 2].p, P0.p, P1.p, 1e-20, hmin) <= dropTol &&
        (tol <= 0.0f || chordDeviation(src, rows[rows.size() - 2], P1, &P0) <= tolAbs)) {
      // The row before the new sample has become redundant, so it is removed and the estimates go
      // back to what they were before it. P0 must follow rows.back(), since the next chord and
      // tangent comparison start from it.
      rows.pop_back();
      chord = saved.back().chord, r = saved.back().r, rOld = saved.back().rOld;
      saved.pop_back();
      P0 = rows.back();
    }
    if (static_cast<int>(rows.size()) == room) break;
    saved.push_back({chord, r, rOld});
    rows.push_back(P1);
    if (last) break;
    // Remembers the parameter step really made, which can be shorter than h at the end; the
    // overrun test above compares against it.
    hAccepted = sp - s;
    P0 = P1;
    s = sp;
    // The next step from the radius of curvature.
    chord = L;
    const float older = r;
    float cand;
    // Almost no turn: the radius is treated as unbounded and the largest step is proposed, still
    // subject to the growth limit below.
    if (sinT <= 4.472e-5f) {
      r = kNoRadius;
      rOld = older;
      cand = h0;
    } else {
      rOld = older;
      // For a small angle the radius is about chord over sine. On a chord of 0.001 or less this
      // quotient is too noisy, so the former radius is kept.
      if (L > 0.001f) r = std::fabs(L / sinT);
      // A jump in radius of about twofold makes extrapolation pointless, so the trend is dropped
      // and rr below becomes the current radius.
      if (rOld / r > 1.9f || rOld / r < 0.55f) rOld = r;
      const float rr = std::max(2.0f * r - rOld, 0.015f);
      // 2r - rOld carries the trend of the radius one step on. A chord of sqrt(8 * rr * tp) rises
      // tp above its arc, and h scales by that length over L: rr = 1, tp = 0.01, L = 0.2 and h =
      // 0.1 give 0.141.
      cand = std::min(h0, static_cast<float>(h * std::sqrt(rr * 8.0f * tp) / L));
    }
    // The step grows by at most half at a time, so one flat sample cannot make it leap over a
    // following bend.
    cand = std::min(cand, 1.5f * h);
    h = std::max(cand, hmin);
    ++steps;
    // A long walk gets a coarser smallest step, from 1e-5 to 1e-4 and then 1e-3, so that it still
    // reaches the end.
    if (steps == 1000 || steps == 2000) hmin *= 10.0f;
    if (steps > kMaxSteps) break;
  }
  int count = static_cast<int>(rows.size());
  if (count > 3 && count < room) {
    const SpanRow& a = rows[count - 2];
    const SpanRow& b = rows[count - 1];
    const float d[3] = {a.p[0] - b.p[0], a.p[1] - b.p[1], a.p[2] - b.p[2]};
    // The clamped last step can leave a tiny final chord. Closeness is judged by parameter when
    // parameters are delivered and by distance otherwise; on a merge the end row stays and the one
    // before it goes.
    const bool close = out.hasParams() ? std::fabs(a.s - b.s) <= 0.001f : std::sqrt(spanDot3(d, d)) < 1e-4;
    // Merged only while the chord from the sample before stays within the
    // tolerance.
    if (close && chordDeviation(src, rows[count - 3], b, &a) <= tolAbs)
      rows[count - 2] = rows[count - 1], rows.pop_back(), --count;
  }
  // A span needs at least two rows; with fewer, nothing is written at all.
  if (count < 2) return 0;
  for (int i = 0; i < count; ++i) out.write(i, rows[static_cast<std::size_t>(i)]);
  return count;
}

// The polyline kernels for form 108, by the entry's number.
int polylineSpan(int entry, float s0, float s1, const int32_t* blob, int room, const SpanOut& o) {
  int count = 0;
  // The entry number must agree with the arrays set in o, since each kernel is handed just its own
  // arrays. No tolerance is passed to these kernels.
  switch (entry) {
    case 1:
      GEOM_SPAN_CHORD_KERNEL_E1(&s0, &s1, blob, &room, o.pointTangents, &count);
      break;
    case 2:
      GEOM_SPAN_CHORD_KERNEL_E2(&s0, &s1, blob, &room, o.points, o.params, &count);
      break;
    case 3:
      GEOM_SPAN_CHORD_KERNEL_E3(&s0, &s1, blob, &room, o.params, &count);
      break;
    case 4:
      GEOM_SPAN_CHORD_KERNEL_E4(&s0, &s1, blob, &room, o.pointTangents, o.params, &count);
      break;
    case 5:
      GEOM_SPAN_CHORD_KERNEL_E5(&s0, &s1, blob, &room, o.points, o.tangents, &count);
      break;
    default:
      GEOM_SPAN_CHORD_KERNEL_E6(&s0, &s1, blob, &room, o.points, &count);
      break;
  }
  return count < 2 ? 0 : count;
}

// One span of a curve blob through the entry of the given number.
int blobSpan(int entry, float s0, float s1, float tol, const int32_t* blob, int room, const SpanOut& o) {
  if (blob[GEOM_BLOB_FORM] == SGM_CURVE_FORM_POLYLINE) return polylineSpan(entry, s0, s1, blob, room, o);
  SpanSource src;
  src.blob = blob;
  return spanWalk(src, s0, s1, tol, room, o);
}

SpanSource segmentSource(const float* seg, const int32_t* surface, int cu, int cv, int ext) {
  SpanSource src;
  src.kind = SpanSource::kSegment;
  src.seg = seg;
  src.surface = surface;
  src.closedU = cu != 0, src.closedV = cv != 0, src.extension = ext != 0;
  // Wrapping is enabled only when the box of the segment reaches past 1. A segment that merely
  // ends on the seam at 1 is thus held at 1 and does not jump to 0.
  src.seamU = src.closedU && (seg[8] > 1.0f || seg[9] > 1.0f);
  src.seamV = src.closedV && (seg[10] > 1.0f || seg[11] > 1.0f);
  return src;
}

// The record's source; false when its member count or iso code is not one
// it samples.
bool recordSource(const int32_t* record, SpanSource* src) {
  src->kind = SpanSource::kRecord;
  const int h = record[GEOM_BLOB_BODY_START];
  if (h < 2 || record[GEOM_BLOB_LENGTH] < h + 1) return false;
  const int32_t* data = record + h - 1;
  src->members = data[0];
  if (src->members != 1 && src->members != 2) return false;
  src->surface = data + data[1] - 1;
  // The carried surface lies whole inside the record, with its own counts inside it.
  const long long at = static_cast<long long>(h - 1) + data[1] - 1, length = record[GEOM_BLOB_LENGTH];
  if (data[1] < 1 || at + SGM_SURFACE_HEADER_LENGTH - 1 > length) return false;
  if (src->surface[1] < SGM_SURFACE_HEADER_LENGTH - 1 || at + src->surface[1] > length) return false;
  if (!SgmSurfaceFormDataFits(src->surface)) return false;
  // Two members: the parameter-plane segments (count, breakpoints, eight reals a segment).
  if (src->members == 2) {
    const long long m = data[2];
    // The member holds three leading words, m + 1 breakpoints and 8m reals, 9m + 4 words together:
    // 22 for two segments. The test m > length comes first and bounds the product.
    if (m < 1 || m > length || static_cast<long long>(h - 1) + m + 4 + 8 * m > length) return false;
  }
  src->closedU = src->surface[22] == 1, src->closedV = src->surface[23] == 1;
  if (src->members == 1) {
    src->iso = data[2];
    if (src->iso != 1 && src->iso != 2) return false;
    src->fixed = GeomBlobReal(data, 3);
  } else {
    src->pwc = data;
  }
  src->reversed = record[GEOM_BLOB_DIRECTION] != 0;
  src->placed = record[GEOM_BLOB_TRANSFORM] != 0;
  if (src->placed) GeomBlobGetReals(record, GEOM_BLOB_MATRIX, src->A, 12);
  if (src->surface[0] == SGM_SURFACE_FORM_COMPOSITE_TRIM && src->surface[1] > 5) {
    // The copy lets the orientation word be cleared for the evaluator without changing the
    // caller's record.
    src->surfaceCopy.assign(src->surface, src->surface + src->surface[1]);
    src->surfaceCopy[4] = 0;
  }
  return true;
}

// ---- the subdivision ---------------------------------------------------------

struct SpanPiece {
  float s0, s1;
  const int32_t* blob;
  int member;  // composite member (1-based), 0 otherwise
};

// The spans of a stretch of a curve blob (entries 1 to 6).
void blobSpans(float t0, float t1, const int32_t* blob, std::vector<SpanPiece>& spans, std::vector<float>& joints) {
  // For a composite, joints receives the member breakpoints in the blob's own parameter, which
  // joinSpans needs later; for the knot cuts further down it holds the cut list in the unit
  // parameter.
  spans.clear();
  const int form = blob[GEOM_BLOB_FORM];
  const float w18 = GeomBlobReal(blob, 18), w19 = GeomBlobReal(blob, 19);
  if (form == SGM_CURVE_FORM_COMPOSITE) {
    std::vector<const int32_t*> members;
    SgmCurveCompositeMembers(blob, &members);
    const int n = static_cast<int>(members.size());
    if (n == 0) return;
    joints.resize(static_cast<std::size_t>(n) + 1);
    GeomBlobGetReals(blob + blob[GEOM_BLOB_BODY_START] - 1, 1, joints.data(), n + 1);
    const float a = w18 + t0 * (w19 - w18), b = w18 + t1 * (w19 - w18);
    const float lo = std::min(a, b), hi = std::max(a, b);
    auto locate = [&](float x) {
      // Takes the first member whose upper joint reaches x, with a margin of 1e-5 so that a value
      // just past a joint through rounding stays with the earlier member.
      for (int k = 1; k <= n; ++k)
        if (joints[k] >= x || std::fabs(joints[k] - x) <= 1e-5f) return k;
      return n;
    };
    const int first = locate(lo), lastM = locate(hi);
    for (int k = first; k <= lastM; ++k) {
      const float w = joints[k] - joints[k - 1];
      float s0 = 0.0f, s1 = 1.0f;
      // Joint parameters become parameters local to the member: with joints 0, 1, 3 and lo = 2 the
      // second member starts at (2 - 1) / 2 = 0.5. A member of zero width keeps its full range
      // instead of dividing by zero.
      if (k == first) s0 = w != 0.0f ? (lo - joints[k - 1]) / w : 0.0f;
      if (k == lastM) s1 = w != 0.0f ? (hi - joints[k - 1]) / w : 1.0f;
      spans.push_back({s0, s1, members[static_cast<std::size_t>(k - 1)], k});
    }
    return;
  }
  if (form == SGM_CURVE_FORM_DOUBLE_POLY) {
    const int m = blob[blob[GEOM_BLOB_BODY_START] - 1];
    if (m < 1) return;
    const float step = 1.0f / static_cast<float>(m);
    // With m = 4 over the whole curve i1 is 4, and the limit to m keeps lastP at 4, so there are
    // four pieces of 0.25. The last piece ends at t1 itself, not at a summed value.
    const int i0 = static_cast<int>(static_cast<float>(m) * t0), i1 = static_cast<int>(static_cast<float>(m) * t1);
    const int first = std::min(m, i0 + 1), lastP = std::min(m, i1 + 1);
    float s = t0;
    for (int k = first; k <= lastP; ++k) {
      const float e = k == lastP ? t1 : s + step;
      spans.push_back({s, e, blob, 0});
      s = e;
    }
    return;
  }
  joints.assign(1, t0);
  if (form == SGM_CURVE_FORM_NURBS || form == SGM_CURVE_FORM_POLY) {
    std::vector<float> list(static_cast<std::size_t>(CURVE_KNOT_BREAKPOINTS_ROOM(blob)));
    int nb = 0;
    CURVE_KNOT_BREAKPOINTS(blob, &nb, list.data());
    if (nb > 2) {
      const float a = w18 + t0 * (w19 - w18), b = w18 + t1 * (w19 - w18);
      // A knot this close to either end is ignored, as it would cut off a sliver. The terms with
      // |a| and |b| keep the margin above float rounding when the parameters are large.
      const float eps = std::max({(b - a) * 1e-5f, std::fabs(a) * 1e-6f, std::fabs(b) * 1e-6f});
      for (int i = 1; i < nb - 1; ++i)
        if (list[i] > a + eps && list[i] < b - eps) joints.push_back((list[i] - w18) / (w19 - w18));
    }
  }
  joints.push_back(t1);
  for (std::size_t k = 0; k + 1 < joints.size(); ++k)
    if (!(joints[k] < t0 || joints[k + 1] > t1)) spans.push_back({joints[k], joints[k + 1], blob, 0});
}

// Samples the spans in order into the outputs and joins them; the number
// of rows delivered. `sample` samples one span: (piece, room left, outputs
// from the next row) -> rows written.
template <class Sample>
int joinSpans(const std::vector<SpanPiece>& spans, int room, const SpanOut& out, Sample&& sample,
              const int32_t* composite, const std::vector<float>& joints) {
  int count = 0;
  for (std::size_t k = 0; k < spans.size(); ++k) {
    const int left = room - count;
    const SpanOut o = out.from(count);
    int c = sample(spans[k], left, o);
    // A piece without rows is passed over, and the next one writes at the same place.
    if (c == 0) continue;
    if (composite && o.params) {
      const float w18 = GeomBlobReal(composite, 18), w19 = GeomBlobReal(composite, 19);
      const int m = spans[k].member;
      const float pa = joints[static_cast<std::size_t>(m - 1)], pb = joints[static_cast<std::size_t>(m)];
      // From the member's parameter to the composite's, then to the unit range: with joints 0, 1,
      // 3 and range 0 to 3, 0.5 in the second member is 2 and is stored as 0.667. This covers the
      // piece's last row too, which may yet be kept.
      for (int i = 0; i < c; ++i) o.params[i] = (pa + o.params[i] * (pb - pa) - w18) / (w19 - w18);
    }
    const bool final = k + 1 == spans.size();
    // The last row of a piece is the first of the next, so it is left to be overwritten: pieces of
    // 5 and 4 rows give 8.
    if (!final) --c;
    count = std::min(count + c, room);
    if (count == room) break;
    // One free row cannot hold another piece, which needs two. The joint row just dropped still
    // lies in that place, so counting it in fills the room with a valid row.
    if (room - count == 1 && !final) {
      count = room;
      break;
    }
  }
  return count;
}

// Placement and reversal of a composite onto the delivered rows (also when
// the rows filled the room before the last member).
void compositeFinish(const int32_t* blob, int count, const SpanOut& out) {
  if (blob[GEOM_BLOB_FORM] != SGM_CURVE_FORM_COMPOSITE || count <= 0) return;
  if (blob[GEOM_BLOB_TRANSFORM] != 0) {
    float A[12];
    GeomBlobGetReals(blob, GEOM_BLOB_MATRIX, A, 12);
    // Members are sampled without the composite's own placement, so it is applied here. Points
    // take the translation, tangents only the linear part, and tangents are not brought back to
    // unit length.
    auto place = [&](float* v, bool translate) {
      float q[3];
      for (int k = 0; k < 3; ++k)
        q[k] = A[4 * k] * v[0] + A[4 * k + 1] * v[1] + A[4 * k + 2] * v[2] + (translate ? A[4 * k + 3] : 0.0f);
      std::memcpy(v, q, sizeof q);
    };
    for (int i = 0; i < count; ++i) {
      const std::size_t r = static_cast<std::size_t>(i);
      if (out.points) place(out.points + 3 * r, true);
      if (out.tangents) place(out.tangents + 3 * r, false);
      if (out.pointTangents) place(out.pointTangents + 6 * r, true), place(out.pointTangents + 6 * r + 3, false);
    }
  }
  // Reversal comes after the joining, because the members were walked in ascending order. Rows
  // swap end for end, tangents change sign and a parameter p becomes 1 - p, so the parameters
  // ascend again.
  if (blob[GEOM_BLOB_DIRECTION] != 0) {
    auto reverse = [&](float* a, int width, float sign) {
      for (int i = 0, j = count - 1; i < j; ++i, --j)
        for (int c = 0; c < width; ++c) std::swap(a[width * i + c], a[width * j + c]);
      if (sign < 0.0f)
        for (int i = 0; i < count * width; ++i) a[i] = -a[i];
    };
    if (out.points) reverse(out.points, 3, 1.0f);
    if (out.tangents) reverse(out.tangents, 3, -1.0f);
    if (out.pointTangents) {
      // The sign is kept at 1 here, as -1 would negate the points along with the tangents; the
      // loop below flips only reals 3 to 5 of each row.
      reverse(out.pointTangents, 6, 1.0f);
      for (int i = 0; i < count; ++i)
        for (int c = 3; c < 6; ++c) out.pointTangents[6 * i + c] = -out.pointTangents[6 * i + c];
    }
    if (out.params) {
      reverse(out.params, 1, 1.0f);
      for (int i = 0; i < count; ++i) out.params[i] = 1.0f - out.params[i];
    }
  }
}

// Entries 1 to 6 of the subdivision.
int subdivideBlob(int entry, float t0, float t1, float tol, const int32_t* blob, int room, const SpanOut& out) {
  // A blob whose counts reach past its length gives no rows.
  if (!SgmCurveFormDataFits(blob)) return 0;
  std::vector<SpanPiece> spans;
  std::vector<float> joints;
  blobSpans(t0, t1, blob, spans, joints);
  const bool composite = blob[GEOM_BLOB_FORM] == SGM_CURVE_FORM_COMPOSITE;
  // The lambda binds the entry number and tolerance, so joinSpans needs to know only pieces and
  // rows. The composite pointer is null for other forms, which leaves their parameters as sampled.
  const int count = joinSpans(
      spans, room, out,
      [&](const SpanPiece& p, int left, const SpanOut& o) { return blobSpan(entry, p.s0, p.s1, tol, p.blob, left, o); },
      composite ? blob : nullptr, joints);
  if (composite) compositeFinish(blob, count, out);
  return count;
}

}  // namespace

// ---- span sampler entries ---------------------------------------------------

void GEOM_SPAN_CHORD_E1(const float* s0, const float* s1, const float* tol, const int32_t* blob, const int* room,
                        float* pointTangents, int* count) {
  // The number given to blobSpan has to match the arrays set here, because it selects the kernel
  // for polylines; the same holds for the five entries that follow.
  SpanOut o;
  o.pointTangents = pointTangents;
  *count = blobSpan(1, *s0, *s1, *tol, blob, *room, o);
}
void GEOM_SPAN_CHORD_E2(const float* s0, const float* s1, const float* tol, const int32_t* blob, const int* room,
                        float* points, float* params, int* count) {
  SpanOut o;
  o.points = points, o.params = params;
  *count = blobSpan(2, *s0, *s1, *tol, blob, *room, o);
}
void GEOM_SPAN_CHORD_E3(const float* s0, const float* s1, const float* tol, const int32_t* blob, const int* room,
                        float* params, int* count) {
  SpanOut o;
  o.params = params;
  *count = blobSpan(3, *s0, *s1, *tol, blob, *room, o);
}
void GEOM_SPAN_CHORD_E4(const float* s0, const float* s1, const float* tol, const int32_t* blob, const int* room,
                        float* pointTangents, float* params, int* count) {
  SpanOut o;
  o.pointTangents = pointTangents, o.params = params;
  *count = blobSpan(4, *s0, *s1, *tol, blob, *room, o);
}
void GEOM_SPAN_CHORD_E5(const float* s0, const float* s1, const float* tol, const int32_t* blob, const int* room,
                        float* points, float* tangents, int* count) {
  SpanOut o;
  o.points = points, o.tangents = tangents;
  *count = blobSpan(5, *s0, *s1, *tol, blob, *room, o);
}
void GEOM_SPAN_CHORD_E6(const float* s0, const float* s1, const float* tol, const int32_t* blob, const int* room,
                        float* points, int* count) {
  SpanOut o;
  o.points = points;
  *count = blobSpan(6, *s0, *s1, *tol, blob, *room, o);
}

void GEOM_SPAN_EVAL_E1(const float* s0, const float* s1, const float* tol, const int32_t* record, const int* room,
                       float* points, float* surfaceParams, int* count) {
  *count = 0;
  SpanSource src;
  // count is already 0, so a record that recordSource turns down yields no rows.
  if (!recordSource(record, &src)) return;
  SpanOut o;
  o.points = points, o.uv = surfaceParams;
  *count = spanWalk(src, *s0, *s1, *tol, *room, o);
}
void GEOM_SPAN_EVAL_E2(const float* s0, const float* s1, const float* tol, const float* segment, const int32_t* surface,
                       const int* closedU, const int* closedV, const int* extension, const int* room, float* points,
                       float* surfaceParams, int* count) {
  SpanOut o;
  // The segment's source is a temporary that lasts until spanWalk returns; it only points at the
  // caller's segment and surface.
  o.points = points, o.uv = surfaceParams;
  *count = spanWalk(segmentSource(segment, surface, *closedU, *closedV, *extension), *s0, *s1, *tol, *room, o);
}
void GEOM_SPAN_EVAL_E3(const float* s0, const float* s1, const float* tol, const float* segment, const int32_t* surface,
                       const int* closedU, const int* closedV, const int* extension, const int* room, float* points,
                       int* count) {
  SpanOut o;
  o.points = points;
  *count = spanWalk(segmentSource(segment, surface, *closedU, *closedV, *extension), *s0, *s1, *tol, *room, o);
}
void GEOM_SPAN_EVAL_E4(const float* s0, const float* s1, const float* tol, const float* segment, const int32_t* surface,
                       const int* closedU, const int* closedV, const int* extension, const int* room, float* params,
                       int* count) {
  SpanOut o;
  o.params = params;
  *count = spanWalk(segmentSource(segment, surface, *closedU, *closedV, *extension), *s0, *s1, *tol, *room, o);
}

void GEOM_SPAN_UNIFORM_POINTS(const float* s0, const float* s1, const int32_t* blob, int* count, float* points) {
  // count is read as the number of points wanted and stays so on success; below 2 there is no
  // interval to divide, and it is set to 0.
  const int k = *count;
  if (k < 2) {
    *count = 0;
    return;
  }
  const float step = (*s1 - *s0) / static_cast<float>(k - 1);
  const int zero = 0;
  for (int i = 0; i < k; ++i) {
    // The last point uses s1 itself, since s0 plus a multiple of step may miss it by rounding.
    const float t = i == k - 1 ? *s1 : *s0 + static_cast<float>(i) * step;
    float r[48];
    int st = 0;
    SGM_CURVE_EVALUATE(blob, &t, &zero, r, &st);
    // A failed evaluation leaves the point at the origin, so the row count and the positions of
    // the other points do not shift.
    for (int c = 0; c < 3; ++c) points[3 * i + c] = st == 1 ? 0.0f : r[c];
  }
}

// ---- subdivision entries ----------------------------------------------------

void GEOM_SPAN_SUBDIVIDE(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                         float* points, int* count) {
  // The subdivision entries number their outputs differently from the span entries: this one uses
  // number 6, and E2 to E6 use 5 down to 1. A wrong number would hand null arrays to a polyline
  // kernel.
  SpanOut o;
  o.points = points;
  *count = subdivideBlob(6, *t0, *t1, *tol, blob, *room, o);
}
void GEOM_SPAN_SUBDIVIDE_E2(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* points, float* tangents, int* count) {
  SpanOut o;
  o.points = points, o.tangents = tangents;
  *count = subdivideBlob(5, *t0, *t1, *tol, blob, *room, o);
}
void GEOM_SPAN_SUBDIVIDE_E3(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* pointTangents, float* params, int* count) {
  SpanOut o;
  o.pointTangents = pointTangents, o.params = params;
  *count = subdivideBlob(4, *t0, *t1, *tol, blob, *room, o);
}
void GEOM_SPAN_SUBDIVIDE_E4(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* params, int* count) {
  SpanOut o;
  o.params = params;
  *count = subdivideBlob(3, *t0, *t1, *tol, blob, *room, o);
}
void GEOM_SPAN_SUBDIVIDE_E5(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* points, float* params, int* count) {
  SpanOut o;
  o.points = points, o.params = params;
  *count = subdivideBlob(2, *t0, *t1, *tol, blob, *room, o);
}
int GeomSpanSubdivideE2(float t0, float t1, float tol, const int32_t* blob, int maximum, float* points, float* params,
                        int* count) {
  GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &tol, blob, &maximum, points, params, count);
  // Turns the row count into a status: 0 when rows were delivered, 1 when there are none.
  return *count > 0 ? 0 : 1;
}
void GEOM_SPAN_SUBDIVIDE_E6(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* pointTangents, int* count) {
  SpanOut o;
  o.pointTangents = pointTangents;
  *count = subdivideBlob(1, *t0, *t1, *tol, blob, *room, o);
}
void GEOM_SPAN_SUBDIVIDE_E7(const float* t0, const float* t1, const float* tol, const float* segment,
                            const int32_t* surface, const int* closedU, const int* closedV, const int* extension,
                            const int* room, float* params, int* count) {
  GEOM_SPAN_EVAL_E4(t0, t1, tol, segment, surface, closedU, closedV, extension, room, params, count);
}
void GEOM_SPAN_SUBDIVIDE_E8(const float* t0, const float* t1, const float* tol, const float* segment,
                            const int32_t* surface, const int* closedU, const int* closedV, const int* extension,
                            const int* room, float* points, int* count) {
  GEOM_SPAN_EVAL_E3(t0, t1, tol, segment, surface, closedU, closedV, extension, room, points, count);
}
void GEOM_SPAN_SUBDIVIDE_E9(const float* t0, const float* t1, const float* tol, const float* segment,
                            const int32_t* surface, const int* closedU, const int* closedV, const int* extension,
                            const int* room, float* points, float* surfaceParams, int* count) {
  GEOM_SPAN_EVAL_E2(t0, t1, tol, segment, surface, closedU, closedV, extension, room, points, surfaceParams, count);
}
void GEOM_SPAN_SUBDIVIDE_E10(const float* t0, const float* t1, const float* tol, const int32_t* record, const int* room,
                             float* points, float* surfaceParams, int* count) {
  GEOM_SPAN_EVAL_E1(t0, t1, tol, record, room, points, surfaceParams, count);
}
void GEOM_SPAN_SUBDIVIDE_E11(const float* t0, const float* t1, const int32_t* blob, int* count, float* points) {
  GEOM_SPAN_UNIFORM_POINTS(t0, t1, blob, count, points);
}

void PARAM_LIST_BISECT(const int* n, float* values, const int* maximum, const int* minimum, int* out) {
  int m = *n;
  // Each round puts a midpoint into every interval, so m becomes 2m - 1, until minimum is reached
  // or the next size would not stay below maximum. From 3 values with minimum 8 and maximum 20 it
  // goes to 5 and then 9. Fewer than two values are left alone.
  while (m >= 2 && 2 * m - 1 < *maximum && m < *minimum) {
    // Spreading from the back works in place, because each target index is at or beyond its source
    // and no unread value is overwritten. The odd places left between are then filled from their
    // two neighbours.
    for (int i = m - 1; i >= 0; --i) values[2 * i] = values[i];
    for (int i = 1; i < 2 * m - 1; i += 2) values[i] = 0.5f * (values[i - 1] + values[i + 1]);
    m = 2 * m - 1;
  }
  *out = m;
}
