/*
 * Builds a bicubic Hermite patch from four boundary cubics, tests patches for collapsed edges and
 * straight iso-curves, and cuts a patch with a plane. Construction first orders the curves into a
 * loop, trims them at their crossings only if that fails, then reverses two of them and joins the
 * edges; the caller's curves are rewritten on the way. The section reduces each patch edge to a
 * cubic equation, then joins the two crossings found. No state is kept between calls.
 */
#include "geom/intersect/patchsection.h"

#include <cmath>

#include "geom/eval/numerics/cubicforms.h"
#include "geom/eval/numerics/segpair.h"
#include "geom/eval/geohermseq.h"
#include "geom/math/cubicroots.h"
#include "geom/math/hermite.h"

namespace {

constexpr int kThree = 3;

float* curveAt(float* curves, int i) { return curves + 12 * i; }

// The test is per coordinate, so points up to tol times the square root of 3 apart can pass.
bool pointsWithin(const float* a, const float* b, float tol) {
  for (int c = 0; c < 3; ++c)
    if (std::fabs(a[c] - b[c]) > tol) return false;
  return true;
}

// Hermite basis and its derivative at t.
void basis(double t, double* h, double* d) {
  const double t2 = t * t, t3 = t2 * t;
  h[0] = 2 * t3 - 3 * t2 + 1, h[1] = -2 * t3 + 3 * t2, h[2] = t3 - 2 * t2 + t, h[3] = t3 - t2;
  d[0] = 6 * t2 - 6 * t, d[1] = -6 * t2 + 6 * t, d[2] = 3 * t2 - 4 * t + 1, d[3] = 3 * t2 - 2 * t;
}

// Point, dP/du and dP/dv of the patch.
void patchEval(const float* patch, double u, double v, double* p, double* su, double* sv) {
  double hu[4], du[4], hv[4], dv[4];
  basis(u, hu, du);
  basis(v, hv, dv);
  for (int k = 0; k < 3; ++k) {
    const float* P = patch + 16 * k;
    p[k] = su[k] = sv[k] = 0.0;
    for (int r = 0; r < 4; ++r)
      for (int s = 0; s < 4; ++s) {
        // r picks the u basis function and s the v one, so a column of four words shares one v
        // function.
        const double x = P[r + 4 * s];
        p[k] += hu[r] * hv[s] * x;
        su[k] += du[r] * hv[s] * x;
        sv[k] += hu[r] * dv[s] * x;
      }
  }
}

void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const double* a) { return std::sqrt(dot(a, a)); }

}  // namespace

void SEGMENT_PAIR_POINT_INTERSECT(const float* a, const float* b, const float* tol, int* count, float* point, float* sa,
                                  float* sb, int* error) {
  *count = 0, *error = 0;
  float distance = 0.0f, s = 0.0f, t = 0.0f, pa[3], pb[3];
  int unsettled = 0;
  SEGMENT_PAIR_CLOSEST_SAMPLES(a, b, &distance, &s, &t, pa, pb, &unsettled);
  // The second search and the test after it work in squared distance, hence the square here and of
  // the tolerance below.
  float d2 = distance * distance;
  const int iterations = 30;
  SEGMENT_PAIR_CLOSEST_POINTS(a, b, &d2, &s, &t, pa, pb, &iterations);
  // Written negated so that a NaN distance counts as a miss. On a miss point, sa and sb are left
  // unwritten.
  if (!(d2 <= *tol * *tol)) {
    // A pair farther than the tolerance from a search that did not settle
    // does not show that the segments miss each other.
    *error = unsettled;
    return;
  }
  *count = 1;
  *sa = s, *sb = t;
  for (int c = 0; c < 3; ++c) point[c] = 0.5f * (pa[c] + pb[c]);
}

void BOUNDARY_LOOP_ORDER(float* curves, const float* tol, int* failed) {
  float starts[12], ends[12];
  const int four = 4;
  PWC_SEGMENT_ENDPOINTS(&four, curves, starts, ends);
  // starts + 9 and ends + 9 are the fourth curve's end points. If that curve touches curve 1 only
  // at its end, reversing curve 1 moves the contact to its start, where the last curve of the loop
  // has to close.
  if (!pointsWithin(starts, starts + 9, *tol) && !pointsWithin(starts, ends + 9, *tol))
    HERMITE_CUBIC_REVERSE(curves, &kThree);
  int ids[4] = {1, 2, 3, 4}, chainFailed = 0, closed = 0;
  PWC_CURVE_REORDER(curves, &four, ids, tol, &chainFailed, &closed);
  *failed = chainFailed == 0 && closed == 1 ? 0 : 1;
}

// Works in two passes: all corners are found before any curve is rewritten, since each curve takes
// part in two crossings. An early return therefore reports failure with the curves unchanged.
void BOUNDARY_LOOP_TRIM_AT_CORNERS(float* curves, const int* n, const float* tol, int* failed) {
  *failed = 1;
  const int count = *n;
  if (count < 2) return;
  // Corner k joins curve k - 1 (cyclically) and curve k: its point and its
  // parameters on both.
  struct Corner {
    float point[3], onPrev, onNext;
  };
  Corner corners[16];
  if (count > 16) return;
  for (int k = 0; k < count; ++k) {
    const int prev = (k + count - 1) % count;
    int hits = 0, error = 0;
    SEGMENT_PAIR_POINT_INTERSECT(curveAt(curves, prev), curveAt(curves, k), tol, &hits, corners[k].point,
                                 &corners[k].onPrev, &corners[k].onNext, &error);
    if (hits != 1 || error != 0) return;
  }
  for (int i = 0; i < count; ++i) {
    float* c = curveAt(curves, i);
    const Corner& before = corners[i];
    const Corner& after = corners[(i + 1) % count];
    // Curve i runs from corner i to corner i + 1, so it is the next curve at the first and the
    // previous one at the second. a may exceed b; the new curve then runs against the old one.
    const float a = before.onNext, b = after.onPrev;
    float samples[12];
    // The end samples are the shared corner points, not points of this curve, so that neighbouring
    // curves meet in the same values.
    for (int k = 0; k < 3; ++k) samples[4 * k] = before.point[k], samples[4 * k + 3] = after.point[k];
    for (int q = 1; q <= 2; ++q) {
      // Inner samples sit at thirds of the kept range: a = 0.1 and b = 0.7 give 0.3 and 0.5.
      const float t = a + (b - a) * static_cast<float>(q) / 3.0f;
      float values[3];
      HERMITE_CUBIC_EVAL(c, &t, &kThree, values);
      for (int k = 0; k < 3; ++k) samples[4 * k + q] = values[k];
    }
    // The curve is overwritten only now, after both inner samples have been read from it.
    FOUR_POINTS_TO_HERMITE(samples, c, &kThree);
  }
  *failed = 0;
}

void BOUNDARY_CURVES_TO_PATCH(const float* curves, float* patch) {
  for (int k = 0; k < 3; ++k) {
    float* P = patch + 16 * k;
    for (int i = 0; i < 16; ++i) P[i] = 0.0f;
    const float* c1 = curves + 4 * k;
    const float* c2 = curves + 12 + 4 * k;
    const float* c3 = curves + 24 + 4 * k;
    const float* c4 = curves + 36 + 4 * k;
    // Edge v = 1 first, so that the corner (0, 1) is curve 1's end.
    for (int i = 0; i < 4; ++i) P[i + 4] = c2[i];
    // Adjacent edges share a corner word and the later write wins: (0, 1) comes from curve 1, (1,
    // 1) from curve 3, and (0, 0) and (1, 0) from curve 4.
    for (int i = 0; i < 4; ++i) P[4 * i] = c1[i];
    for (int i = 0; i < 4; ++i) P[1 + 4 * i] = c3[i];
    for (int i = 0; i < 4; ++i) P[i] = c4[i];
    const float pu00 = P[2], pu10 = P[3], pu01 = P[6], pu11 = P[7];
    const float pv00 = P[8], pv10 = P[9], pv01 = P[12], pv11 = P[13];
    // Each twist averages the change of Pu across v with the change of Pv across u. At (0, 0), Pu
    // going from 1 to 3 and Pv from 2 to 4 give 0.5 (2 + 2) = 2.
    P[10] = 0.5f * ((pu01 - pu00) + (pv10 - pv00));
    P[11] = 0.5f * ((pu11 - pu10) + (pv10 - pv00));
    P[14] = 0.5f * ((pu01 - pu00) + (pv11 - pv01));
    P[15] = 0.5f * ((pu11 - pu10) + (pv11 - pv01));
  }
}

void BICUBIC_PATCH_FROM_BOUNDARY(float* curves, const float* tol, float* patch, int* status) {
  *status = 0;
  int failed = 0;
  BOUNDARY_LOOP_ORDER(curves, tol, &failed);
  if (failed) {
    const int four = 4;
    BOUNDARY_LOOP_TRIM_AT_CORNERS(curves, &four, tol, &failed);
    if (failed) {
      *status = 1;
      return;
    }
  }
  // Around the loop, curves 3 and 4 run towards decreasing v and u. The patch wants opposite edges
  // to run the same way, so both are turned before joining.
  HERMITE_CUBIC_REVERSE(curveAt(curves, 2), &kThree);
  HERMITE_CUBIC_REVERSE(curveAt(curves, 3), &kThree);
  BOUNDARY_CURVES_TO_PATCH(curves, patch);
}

int PWC_SEGMENT_IS_POINT(const float* segment, const float* tol) {
  double chord = 0.0, t0 = 0.0, t1 = 0.0;
  for (int k = 0; k < 3; ++k) {
    const float* r = segment + 4 * k;
    chord += static_cast<double>(r[1] - r[0]) * (r[1] - r[0]);
    t0 += static_cast<double>(r[2]) * r[2];
    t1 += static_cast<double>(r[3]) * r[3];
  }
  const double t = *tol;
  // The chord alone is not enough: a segment that leaves its start and loops back to it has no
  // chord but long tangents.
  return std::sqrt(chord) <= t && std::sqrt(t0) <= t && std::sqrt(t1) <= t ? 1 : 0;
}

void BICUBIC_DEGENERATE_EDGES(const float* patch, const float* tol, int* count, int* edges) {
  *count = 0;
  for (int e = 1; e <= 4; ++e) {
    float segment[12];
    BICUBIC_PATCH_EDGE(patch, &e, &kThree, segment);
    if (PWC_SEGMENT_IS_POINT(segment, tol)) edges[(*count)++] = e;
  }
}

int REAL_EQUAL_DIGITS(const float* x, const float* y, const int* k) {
  // The power of ten turns k digits into a relative tolerance of 10^-k. With k = 4, 1 and 1.00005
  // give 0.5 and agree, while 1 and 1.0002 give 2 and do not. Against zero the same tolerance is
  // absolute.
  const float f = std::pow(10.0f, static_cast<float>(*k));
  if (*x == *y) return 1;
  if (*x == 0.0f) return std::fabs(*y * f) <= 1.0f ? 1 : 0;
  if (*y == 0.0f) return std::fabs(f * *x) <= 1.0f ? 1 : 0;
  return std::fabs(f * (1.0f - *y / *x)) <= 1.0f ? 1 : 0;
}

int BICUBIC_ISO_CURVE_IS_STRAIGHT(const float* patch, const int* direction, const float* s) {
  const float params[4] = {0.0f, 0.3333333f, 0.6666666f, 1.0f};
  float q[4][3];
  for (int i = 0; i < 4; ++i) {
    const float u = *direction == 1 ? *s : params[i];
    const float v = *direction == 1 ? params[i] : *s;
    BICUBIC_HERMITE_EVAL(patch, &u, &v, &kThree, q[i]);
  }
  auto length = [&q](int a, int b) {
    double d = 0.0;
    for (int c = 0; c < 3; ++c) d += static_cast<double>(q[a][c] - q[b][c]) * (q[a][c] - q[b][c]);
    return std::sqrt(d);
  };
  const float chord = static_cast<float>(length(0, 3));
  // The polygon is as long as the chord only when the points lie in order on one line. For a chord
  // of 3 with the inner points 0.01 off it, the polygon is about 3.0001 and still passes; at 0.1
  // off it is about 3.01 and fails. A curve shrunk to a point has both lengths 0 and passes.
  const float polygon = static_cast<float>(length(0, 1) + length(1, 2) + length(2, 3));
  const int digits = 4;
  return REAL_EQUAL_DIGITS(&chord, &polygon, &digits);
}

void PLANE_PATCH_SECTION(const float* plane, const float* patch, const int* paramFlag, float* segment,
                         float* paramSegment, int* found) {
  *found = 0;
  const double n[3] = {plane[0], plane[1], plane[2]};
  struct Hit {
    double p[3], t[3], uv[3], tuv[3];
  };
  Hit hits[2];
  int count = 0;
  // Edges in the order u = 0, u = 1, v = 0, v = 1 (edge numbers 1, 3, 4, 2).
  const int order[4] = {1, 3, 4, 2};
  for (int e : order) {
    float records[12], power[12];
    BICUBIC_PATCH_EDGE(patch, &e, &kThree, records);
    HERMITE_TO_CUBIC_POWER(records, power, &kThree);
    double g[4];
    // Putting the edge into n . X gives one cubic in the edge parameter, highest power first; the
    // constant term is last, so the plane's d comes off g[3].
    for (int i = 0; i < 4; ++i) g[i] = n[0] * power[i] + n[1] * power[4 + i] + n[2] * power[8 + i];
    g[3] -= plane[3];
    const double lo = 0.0, hi = 1.0, tol = 1e-6;
    double roots[3];
    int rootCount = 0, status = 0;
    SOLVE_CUBIC_REAL(g, &lo, &hi, &tol, &rootCount, roots, &status);
    if (status != 0) {
      // No real root at all is no crossing; a vanishing cubic is an edge in
      // the plane.
      if (std::fabs(g[0]) <= tol && std::fabs(g[1]) <= tol && std::fabs(g[2]) <= tol && std::fabs(g[3]) <= tol) return;
      continue;
    }
    // With several crossings on one edge, two hits could not be paired without ambiguity, so the
    // section is given up.
    if (rootCount > 1) return;
    if (rootCount == 0) continue;
    const double r = roots[0];
    const bool alongV = e == 1 || e == 3;  // edges u = 0 and u = 1 run in v
    const double u = e == 1 ? 0.0 : e == 3 ? 1.0 : r, v = e == 4 ? 0.0 : e == 2 ? 1.0 : r;
    double p[3], su[3], sv[3], N[3];
    patchEval(patch, u, v, p, su, sv);
    cross(su, sv, N);
    // A crossing at a patch corner turns up on two edges. The u edges come first, so a v edge
    // drops a hit within 1e-4 (1e-8 squared) of one already stored.
    if (!alongV && count > 0) {
      bool repeat = false;
      for (int h = 0; h < count; ++h) {
        double d2 = 0.0;
        for (int c = 0; c < 3; ++c) d2 += (p[c] - hits[h].p[c]) * (p[c] - hits[h].p[c]);
        repeat = repeat || d2 <= 1e-8;
      }
      if (repeat) continue;
    }
    // Tested after the repeat check, so that a corner found again does not count as a third
    // crossing.
    if (count == 2) return;
    Hit& hit = hits[count];
    double T[3];
    cross(N, n, T);
    const double tl = norm(T);
    // The product is short when the plane is tangent to the patch or the patch normal vanishes;
    // neither gives a section direction. N and n are not normalised, so the limit scales with both
    // lengths.
    if (tl < 1e-6) return;
    for (double& c : T) c /= tl;
    // Direction of T in the parameter plane; its component across the edge
    // decides which way it points.
    const double nn = norm(N);
    // If T = x su + y sv, then T x sv = x N and su x T = y N. The projections on N thus give the
    // signs and the ratio of x and y.
    double a[3], b[3];
    cross(T, sv, a);
    cross(su, T, b);
    const double tu = nn > 0.0 ? dot(a, N) / nn : 0.0, tv = nn > 0.0 ? dot(b, N) / nn : 0.0;
    const double across = alongV ? tu : tv;
    if (across == 0.0) return;
    const bool atZero = e == 1 || e == 4;
    // Inside the patch lies towards larger parameters on the edges at 0 and towards smaller ones
    // on the edges at 1, so the sign turns there.
    const double inward = atZero ? across : -across;
    const bool wantInward = count == 0;
    // The first hit must point in and the second out, so that the segment runs through the patch.
    // On edge u = 1 with across = 0.4, inward is -0.4: as first hit T is flipped, as second it is
    // kept.
    const double sign = (inward > 0.0) == wantInward ? 1.0 : -1.0;
    for (int c = 0; c < 3; ++c) hit.p[c] = p[c], hit.t[c] = sign * T[c];
    if (*paramFlag) {
      if (nn < 1e-6) return;
      hit.uv[0] = u, hit.uv[1] = v, hit.uv[2] = 0.0;
      hit.tuv[0] = sign * tu, hit.tuv[1] = sign * tv, hit.tuv[2] = 0.0;
    }
    ++count;
  }
  if (count != 2) return;
  float a[3], b[3], d1[3], d2[3];
  for (int c = 0; c < 3; ++c) {
    a[c] = static_cast<float>(hits[0].p[c]), b[c] = static_cast<float>(hits[1].p[c]);
    d1[c] = static_cast<float>(hits[0].t[c]), d2[c] = static_cast<float>(hits[1].t[c]);
  }
  // The end tangents handed over are unit vectors, whatever the distance between the two hits.
  HERMITE_SEGMENT_FROM_ENDS(a, d1, b, d2, segment);
  if (*paramFlag) {
    for (int c = 0; c < 3; ++c) {
      a[c] = static_cast<float>(hits[0].uv[c]), b[c] = static_cast<float>(hits[1].uv[c]);
      d1[c] = static_cast<float>(hits[0].tuv[c]), d2[c] = static_cast<float>(hits[1].tuv[c]);
    }
    HERMITE_SEGMENT_FROM_ENDS(a, d1, b, d2, paramSegment);
  }
  *found = 1;
}
