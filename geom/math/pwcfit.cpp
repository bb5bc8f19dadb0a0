/*
 * Fits piecewise-cubic curves through points. Tangent directions come first, from a repeated
 * adjustment in which an inner point is aimed by its neighbours and the ends follow from theirs. A
 * walk over the points may then pick a subset as break points, judging a span by how far its trial
 * cubic passes from the points it skips. The chosen points and tangents become Hermite segments,
 * written to a blob with a parameter per break point. Tangent lengths are set only when a segment
 * is built, from the chord and the directions at its ends.
 */
#include "geom/math/pwcfit.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geom/math/blobheader.h"
#include "geom/math/hermite.h"

namespace {

inline float pwcLen3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

inline void pwcNormaliseIfLong(float* v) {
  const float l = pwcLen3(v);
  if (l > 1e-6f)
    for (int c = 0; c < 3; ++c) v[c] /= l;
}

// Hermite segment from P to Q with the tangent lengths of the fit: the
// chord L, c the other end's direction along it; `strict` chooses c > 0
// (axis record) against c >= 0 for the first branch.
void pwcSegmentFrom(const float* p, const float* tp, const float* q, const float* tq, float l, const float* e,
                    bool strict, float* s) {
  const float cp = tp[0] * e[0] + tp[1] * e[1] + tp[2] * e[2];
  const float cq = tq[0] * e[0] + tq[1] * e[1] + tq[2] * e[2];
  // The length at one end depends on the direction at the other. With unit tangents c is a cosine:
  // along the chord (c = 1) the length is l, square to it 2l by either branch, and against it (c =
  // -1) the second branch gives 4l where the first would divide by zero.
  auto k = [&](float c) { return (strict ? c > 0.0f : c >= 0.0f) ? 2.0f * l / (1.0f + c) : 2.0f * l * (1.0f - c); };
  const float kp = k(cq), kq = k(cp);
  for (int c = 0; c < 3; ++c) {
    s[4 * c] = p[c];
    s[4 * c + 1] = q[c];
    s[4 * c + 2] = kp * tp[c];
    s[4 * c + 3] = kq * tq[c];
  }
}

void pwcPointOn(const float* s, double t, double* out) {
  for (int c = 0; c < 3; ++c) out[c] = HermiteValue(s + 4 * c, t);
}

void pwcCompact(float* list, float* companion, int* n, float tolerance) {
  const int lists = companion ? 2 : 1;
  std::vector<float> block;
  try {
    // A failed allocation leaves the lists and the count as they were.
    block.resize(static_cast<size_t>(3 * lists) * static_cast<size_t>(std::max(*n, 0)) + 10);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (*n <= 2) return;
  std::copy(list, list + 3 * *n, block.begin());
  if (companion) std::copy(companion, companion + 3 * *n, block.begin() + 3 * *n);
  const float* pts = block.data();
  const float* comp = block.data() + 3 * *n;
  const float tol2 = tolerance * tolerance;
  int kept = 1, last = 0;
  for (int k = 1; k < *n; ++k) {
    // Distances run from the last kept point, not from the previous one: at x = 0, 0.6, 1.2 with
    // tolerance 1 the second point goes and the third stays. The final point can be dropped like
    // the others.
    const float dx = pts[3 * k] - pts[3 * last], dy = pts[3 * k + 1] - pts[3 * last + 1],
                dz = pts[3 * k + 2] - pts[3 * last + 2];
    if (dx * dx + dy * dy + dz * dz > tol2) {
      for (int c = 0; c < 3; ++c) {
        list[3 * kept + c] = pts[3 * k + c];
        if (companion) companion[3 * kept + c] = comp[3 * k + c];
      }
      ++kept;
      last = k;
    }
  }
  *n = kept;
}

}  // namespace

namespace {

float stDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void stCross(const float* a, const float* b, float* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// v / |v|, or v unchanged when |v| <= 1e-6.
void stUnit(float* v) {
  const float l = pwcLen3(v);
  if (l > 1e-6f)
    for (int c = 0; c < 3; ++c) v[c] /= l;
}

// A direction k made perpendicular to the unit vector g: the in-plane
// perpendicular c = g x n when it is well defined (|c|^2 >= 0.01), turned
// to the side of k's projection, otherwise the projection itself.
void stPerpendicular(const float* g, const float* n, float* k) {
  float c[3];
  stCross(g, n, c);
  const float gk = stDot(g, k);
  float kp[3];
  for (int i = 0; i < 3; ++i) kp[i] = k[i] - gk * g[i];
  if (stDot(c, c) >= 0.01f) {
    const float sign = stDot(kp, c) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i) k[i] = sign * c[i];
  } else {
    for (int i = 0; i < 3; ++i) k[i] = kp[i];
  }
}

}  // namespace

void SPLINE_TANGENTS(const float* points, float* given, float* tangents, const int* flags, const int* m, float* work) {
  const int n = *m;
  if (n < 2) return;
  float* len = work;           // chord lengths, n - 1
  float* chord = work + n;     // unit chords, 3 (n - 1)
  float* dots = work + 4 * n;  // last old . new tangent per point
  auto flag = [&](int i) { return flags ? flags[i] : 0; };
  float* T = tangents;
  const float* P = points;
  for (int i = 0; i < n; ++i) {
    dots[i] = 1.0f;
    // A flagged point starts from its given tangent, which is normalised in the caller's array.
    // Flag 1 then keeps that tangent fixed, while flag 2 makes the tangent perpendicular to the
    // given vector.
    if (flag(i) != 0) {
      pwcNormaliseIfLong(given + 3 * i);
      for (int c = 0; c < 3; ++c) T[3 * i + c] = given[3 * i + c];
    } else {
      for (int c = 0; c < 3; ++c) T[3 * i + c] = 0.0f;
    }
  }
  for (int j = 0; j + 1 < n; ++j) {
    float d[3];
    for (int c = 0; c < 3; ++c) d[c] = P[3 * (j + 1) + c] - P[3 * j + c];
    float l = pwcLen3(d);
    // For points closer than 1e-6 a length of 1 avoids a division by zero and leaves a near-zero
    // chord vector.
    if (l < 1e-6f) l = 1.0f;
    len[j] = l;
    for (int c = 0; c < 3; ++c) chord[3 * j + c] = d[c] / l;
  }
  // End e from its neighbour f over chord j: the arc leaving P(f) along
  // T(f), reflected across the chord.
  auto endRule = [&](int e, int f, int j, bool constrain) {
    const float* tf = T + 3 * f;
    float mm = stDot(tf, chord + 3 * j);
    if (std::fabs(mm) < 1e-6f) mm = 1.0f;
    float k[3];
    // With chord (2, 0, 0) and tf = (0.6, 0.8, 0), mm is 0.6 and k is (1, -1.333, 0), which
    // normalises to (0.6, -0.8, 0), the tangent mirrored about the chord. A negative mm turns k
    // round, which the sign below undoes.
    for (int c = 0; c < 3; ++c) k[c] = (P[3 * (j + 1) + c] - P[3 * j + c]) - len[j] / (2.0f * mm) * tf[c];
    if (constrain && flag(e) == 2) {
      float nrm[3];
      stCross(tf, k, nrm);
      stPerpendicular(given + 3 * e, nrm, k);
    }
    stUnit(k);
    const float sign = mm < 0.0f ? -1.0f : 1.0f;
    for (int c = 0; c < 3; ++c) T[3 * e + c] = sign * k[c];
  };
  if (n == 2) {
    // With two points there is no inner point to adjust: one fixed end determines the other, and
    // with none fixed both take the chord direction. Ends with flag 2 are then made perpendicular
    // by removing the part along the given vector.
    const bool f0 = flag(0) == 1, f1 = flag(1) == 1;
    if (f0 && !f1) endRule(1, 0, 0, false);
    if (f1 && !f0) endRule(0, 1, 0, false);
    if (!f0 && !f1)
      for (int c = 0; c < 3; ++c) T[c] = T[3 + c] = chord[c];
    for (int i = 0; i < 2; ++i) {
      if (flag(i) != 2) continue;
      const float* g = given + 3 * i;
      const float gt = stDot(g, T + 3 * i);
      for (int c = 0; c < 3; ++c) T[3 * i + c] -= gt * g[c];
      stUnit(T + 3 * i);
    }
    return;
  }
  for (int pass = 1; pass <= 30; ++pass) {
    bool changed = false;
    for (int first : {1, 2}) {
      for (int d = first; d <= n - 2; d += 2) {  // 0-based interior points
        if (flag(d) == 1) continue;
        float v[2][3];
        for (int side = 0; side < 2; ++side) {
          const int c = side == 0 ? d - 1 : d + 1, j = side == 0 ? d - 1 : d;
          const float sigma = side == 0 ? 1.0f : -1.0f;
          const float* tc = T + 3 * c;
          float mm = std::clamp(stDot(chord + 3 * j, tc), -1.0f, 1.0f);
          float q = std::fabs(2.0f * mm + 1.0f);
          if (q < 1e-6f) q = 1.0f;
          // On the first pass a neighbour without a fixed tangent counts by its position alone.
          // Later the aim point is moved from the neighbour along its tangent: for a tangent along
          // the chord mm = 1 and q = 3, so it moves a third of the chord towards d.
          const float kappa = pass == 1 && flag(c) != 1 ? 0.0f : sigma * len[j] / q;
          for (int k = 0; k < 3; ++k) v[side][k] = P[3 * c + k] + kappa * tc[k] - P[3 * d + k];
          stUnit(v[side]);
        }
        float nt[3];
        // v[0] points backwards, so it is subtracted. Each side is weighted by the other side's
        // chord, which favours the nearer neighbour: chords of 1 before and 3 after give the
        // backward side weight 3 and the forward side weight 1.
        for (int k = 0; k < 3; ++k) nt[k] = len[d - 1] * v[1][k] - len[d] * v[0][k];
        if (flag(d) == 2) {
          float nrm[3];
          stCross(chord + 3 * d, chord + 3 * (d - 1), nrm);
          stPerpendicular(given + 3 * d, nrm, nt);
        }
        stUnit(nt);
        const float x = stDot(T + 3 * d, nt);
        dots[d] = x;
        // A dot product below 1 asks for another pass, so the loop goes on until no inner tangent
        // turns within float precision, or for 30 passes.
        if (x < 1.0f) changed = true;
        for (int k = 0; k < 3; ++k) T[3 * d + k] = nt[k];
      }
    }
    if (flag(0) != 1) endRule(0, 1, 0, true);
    if (flag(n - 1) != 1) endRule(n - 1, n - 2, n - 2, true);
    if ((n == 3 && flag(0) == 0 && flag(2) == 0) || !changed) break;
  }
}

void AXIS_RECORD_BUILD(const float* p, float* tp, const float* q, float* tq, float* segment) {
  pwcNormaliseIfLong(tp);
  pwcNormaliseIfLong(tq);
  float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  const float l = pwcLen3(d);
  if (l < 1e-6f) {
    for (int c = 0; c < 3; ++c) {
      segment[4 * c] = p[c], segment[4 * c + 1] = q[c];
      segment[4 * c + 2] = segment[4 * c + 3] = 0.0f;
    }
    return;
  }
  const float e[3] = {d[0] / l, d[1] / l, d[2] / l};
  pwcSegmentFrom(p, tp, q, tq, l, e, true, segment);
}

void PWC_SEGMENT_POINT_DISTANCE(const float* point, const float* segment, float* distance, float* points,
                                float* parameter) {
  const double p[3] = {point[0], point[1], point[2]};
  auto dist2 = [&](double t) {
    double c[3];
    pwcPointOn(segment, t, c);
    return (c[0] - p[0]) * (c[0] - p[0]) + (c[1] - p[1]) * (c[1] - p[1]) + (c[2] - p[2]) * (c[2] - p[2]);
  };
  // Start from the best of 11 samples (and 0.5 on ties), then Newton on
  // (C(t) - p) . C'(t) within [0, 1].
  double best = 0.5, bestD = dist2(0.5);
  for (int i = 0; i <= 10; ++i) {
    const double t = i / 10.0, d = dist2(t);
    if (d < bestD) best = t, bestD = d;
  }
  double t = best;
  for (int it = 0; it < 20; ++it) {
    double f = 0, df = 0;
    for (int c = 0; c < 3; ++c) {
      double pw[4];
      HermiteToPower(segment + 4 * c, pw);
      const double v = pw[3] + t * (pw[2] + t * (pw[1] + t * pw[0]));
      const double d1 = pw[2] + t * (2 * pw[1] + 3 * pw[0] * t), d2 = 2 * pw[1] + 6 * pw[0] * t;
      f += (v - p[c]) * d1;
      df += d1 * d1 + (v - p[c]) * d2;
    }
    // A slope that is not positive, or is NaN, gives no step towards a minimum, so the best t so
    // far stands.
    if (!(df > 0.0)) break;
    const double next = std::clamp(t - f / df, 0.0, 1.0);
    const double dn = dist2(next);
    // A step that raises the distance is refused, so the result is never farther than the best
    // sample.
    if (!(dn <= bestD)) break;
    const bool done = std::fabs(next - t) < 1e-12;
    t = next, bestD = dn;
    if (done) break;
  }
  double c[3];
  pwcPointOn(segment, t, c);
  *distance = static_cast<float>(std::sqrt(bestD));
  if (points)
    for (int k = 0; k < 3; ++k) {
      points[k] = static_cast<float>(c[k]);
      points[3 + k] = static_cast<float>(HermiteDerivative(segment + 4 * k, t));
    }
  if (parameter) *parameter = static_cast<float>(t);
}

void PWC_SEGMENT_FROM_POINTS_TANGENTS(const float* p, const float* tp, const float* q, const float* tq,
                                      float* segment) {
  float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  // The floor avoids 0 / 0 for coincident points: e is then zero and both tangents get a factor of
  // 2e-20. The tangents are not normalised here, so the length rule needs unit vectors from the
  // caller.
  const float l = std::max(pwcLen3(d), 1e-20f);
  const float e[3] = {d[0] / l, d[1] / l, d[2] / l};
  pwcSegmentFrom(p, tp, q, tq, l, e, false, segment);
}

void PWC_SELECT_BREAKPOINTS(const float* points, float* tangents, const int* n, const float* tolerance, int* indices,
                            int* count) {
  indices[0] = 1;
  const int np = *n;
  if (np <= 1) return;
  const float tol = std::max(std::fabs(*tolerance), 1e-6f);
  if (np == 2) {
    indices[1] = 2;
    *count = 2;
    return;
  }
  auto pt = [&](int i) { return points + 3 * (i - 1); };
  auto tg = [&](int i) { return tangents + 3 * (i - 1); };
  auto dist = [&](const float* a, const float* b) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return pwcLen3(d);
  };
  // Whether every interior point of the span s..j lies within the
  // tolerance of the trial segment.
  auto passes = [&](int s, int j) {
    float seg[12];
    AXIS_RECORD_BUILD(pt(s), tg(s), pt(j), tg(j), seg);
    for (int d = s + 1; d < j; ++d) {
      float dd;
      PWC_SEGMENT_POINT_DISTANCE(pt(d), seg, &dd, nullptr, nullptr);
      if (dd <= tol) continue;
      if (j == s + 2) {
        // One interior point: it ends the span only when it is far from
        // point s and not crowded against it relative to the span.
        const float fromS = dist(pt(s + 1), pt(s));
        // With tol = 0.01 and fromS = 0.5, the point ends a span of length 8, because 0.5 > 0.2
        // and 10 > 8; over a span of length 12 it is skipped.
        if (fromS > 20.0f * tol && 20.0f * fromS > dist(pt(s), pt(j))) return false;
        continue;
      }
      return false;
    }
    return true;
  };
  int c = 1, s = 1;
  for (;;) {
    // The span grows while every interior point passes: by doubling steps,
    // then by bisection between the last passing and the first failing end,
    // so that a long span costs its length times its logarithm.
    int end;
    if (!passes(s, s + 2)) {
      end = s + 1;
    } else {
      // From s = 1 the ends tried are 3, 4, 6, 10; if 10 fails, the search tries 8 and then 7 or
      // 9. good is only ever set to an end that passed, so the chosen span has itself been tested.
      int good = s + 2, step = 1, bad = 0;
      while (good < np) {
        const int trial = std::min(good + step, np);
        if (passes(s, trial)) {
          good = trial;
          step *= 2;
        } else {
          bad = trial;
          break;
        }
      }
      while (bad != 0 && bad - good > 1) {
        const int mid = good + (bad - good) / 2;
        if (passes(s, mid))
          good = mid;
        else
          bad = mid;
      }
      end = good;
    }
    indices[c++] = end;
    *count = c;
    if (end == np) return;
    s = end;
    // The last two points need no test, as none lies between them, and passes(s, s + 2) would read
    // beyond the list.
    if (s == np - 1) {
      indices[c++] = np;
      *count = c;
      return;
    }
  }
}

int PwcFitScratchWords(int n) {
  const int nn = std::max(n, 1);
  // These sizes must match the offsets in PWC_FIT_POINTS. For n = 100 the minimums apply, S = 1200
  // and M = 200, which gives 3800 words plus the tangent work area.
  const int S = std::max(3 * nn, 1200), M = std::max(nn, 200);
  return 3 * S + M + SplineTangentsWorkWords(nn);
}

void PWC_FIT_POINTS(const float* points, const int* n, const int* mode, int32_t* blob, float* realScratch,
                    int* intScratch, int* status, const float* tolerance, int* tangentFlags, float* givenTangents,
                    const int* origin) {
  *status = 1;
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 101, *origin, 0, nullptr, blob);
  const int np = *n;
  if (np < 2) return;
  const int S = std::max(3 * np, 1200), M = std::max(np, 200);
  float* copyTangents = realScratch;
  float* tangentsA = realScratch + S;
  // The integer area runs from 2S to 2S + M, a gap the real areas leave free, so both scratch
  // pointers may name the same memory.
  int* flagsOrIndices = intScratch + 2 * S;
  float* tangentsB = realScratch + 2 * S + M;
  float* work = realScratch + 3 * S + M;
  float* tangents;
  bool select = false;
  switch (*mode) {
    case 1:
      std::fill(flagsOrIndices, flagsOrIndices + np, 0);
      tangents = tangentsA;
      SPLINE_TANGENTS(points, copyTangents, tangents, flagsOrIndices, n, work);
      select = true;
      break;
    case 2:
      // Flags other than 0 and 1 are cleared in the caller's array, so the perpendicular
      // constraint of flag 2 has no effect in this mode.
      for (int i = 0; i < np; ++i)
        if (tangentFlags[i] != 0 && tangentFlags[i] != 1) tangentFlags[i] = 0;
      tangents = tangentsB;
      SPLINE_TANGENTS(points, givenTangents, tangents, tangentFlags, n, work);
      break;
    case 3:
      // Copied because SPLINE_TANGENTS normalises flagged tangents in place; the caller's list
      // stays as it was.
      std::copy(givenTangents, givenTangents + 3 * np, copyTangents);
      tangents = tangentsA;
      SPLINE_TANGENTS(points, copyTangents, tangents, tangentFlags, n, work);
      select = true;
      break;
    default:
      std::fill(flagsOrIndices, flagsOrIndices + np, 0);
      tangents = tangentsB;
      SPLINE_TANGENTS(points, copyTangents, tangents, flagsOrIndices, n, work);
      break;
  }
  int m = np;
  int* idx = flagsOrIndices;
  if (select) {
    PWC_SELECT_BREAKPOINTS(points, tangents, n, tolerance, idx, &m);
  } else {
    for (int i = 0; i < np; ++i) idx[i] = i + 1;
  }
  const int segs = m - 1;
  // Word 21 holds the segment count, then come segs + 1 parameters and 12 reals per segment. With
  // 2 segments the parameters take words 22 to 24, the segments 25 to 48, and the length is 49.
  const int paramWord = 22, segWord = 23 + segs;
  std::vector<float> lengths(static_cast<size_t>(segs));
  for (int k = 0; k < segs; ++k) {
    const int a = idx[k] - 1, b = idx[k + 1] - 1;
    float seg[12];
    PWC_SEGMENT_FROM_POINTS_TANGENTS(points + 3 * a, tangents + 3 * a, points + 3 * b, tangents + 3 * b, seg);
    GeomBlobSetReals(blob, segWord + 12 * k, seg, 12);
    const float t0[3] = {seg[2], seg[6], seg[10]}, t1[3] = {seg[3], seg[7], seg[11]};
    lengths[k] = pwcLen3(t0) + pwcLen3(t1);
  }
  GeomBlobSetReal(blob, paramWord, 0.0f);
  if (segs > 1) {
    double total = 0;
    for (float l : lengths) total += l;
    double run = 0;
    for (int k = 1; k < segs; ++k) {
      run += lengths[k - 1];
      // Summed tangent lengths of 1 and 3 put the inner break at 1 / 4 = 0.25. When the total is
      // at most 1e-6 the breaks are spaced evenly instead.
      const float p =
          total <= 1e-6 ? static_cast<float>(k) / static_cast<float>(segs) : static_cast<float>(run / total);
      GeomBlobSetReal(blob, paramWord + k, p);
    }
  }
  GeomBlobSetReal(blob, paramWord + segs, 1.0f);
  blob[21] = segs;
  blob[GEOM_BLOB_LENGTH] = 13 * segs + 23;
  *status = 0;
}

void PWC_BLOB_FROM_SEGMENTS(const int* n, const float* parameters, const float* segments, const int* transformFlag,
                            const float* matrix, const int* origin, int32_t* blob) {
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 103, *origin, *transformFlag, matrix, blob);
  const int segs = *n;
  blob[21] = segs;
  GeomBlobSetReals(blob, 22, parameters, segs + 1);
  GeomBlobSetReals(blob, 23 + segs, segments, 12 * segs);
  blob[GEOM_BLOB_LENGTH] = 13 * segs + 23;
}

void PWC_COMPACT_POINTS_TOL(float* list, int* n, const float* tolerance) { pwcCompact(list, nullptr, n, *tolerance); }
void PWC_COMPACT_POINT_LISTS_TOL(float* list, float* companion, int* n, const float* tolerance) {
  pwcCompact(list, companion, n, *tolerance);
}
// With tolerance 0 a point goes only when its squared distance from the last kept one is not above
// 0.
void PWC_COMPACT_POINTS(float* list, int* n) { pwcCompact(list, nullptr, n, 0.0f); }
void PWC_COMPACT_POINT_LISTS(float* list, float* companion, int* n) { pwcCompact(list, companion, n, 0.0f); }
