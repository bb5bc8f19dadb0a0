/*
 * Finds the nearest point of a range of trimming loops to a point given in loop-box fractions. The
 * point is scaled to box units, the loops are walked in storage order, and segment boxes discard
 * what lies beyond the current search radius. Segments that remain get a full nearest-point
 * search, and the winner of each loop is refined by Newton steps before it competes with the other
 * loops. The winning loop and segment are remembered in file-level variables, which only set the
 * starting radius of the next call.
 */
#include "geom/eval/geotrimnear.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "geom/eval/geobasis.h"
#include "geom/eval/geouvcurve.h"

namespace {

// Search start kept between calls (1-based; 0 none).
int gTnLastLoop = 0, gTnLastSegment = 0;

float tnWordReal(const int32_t* w, int i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

// Point, first and second derivative of a segment at t.
void tnSegmentAt(const int32_t* seg, double t, double q[2], double d1[2], double d2[2]) {
  double h[20];
  // The basis is read in groups of four weights: value from h[0], first derivative from h[4],
  // second from h[8], each in the word order P0 P1 T0 T1.
  HermiteBasisDbl(t, 3, h);
  for (int c = 0; c < 2; ++c) {
    const int32_t* w = seg + 4 * c;
    double s0 = 0, s1 = 0, s2 = 0;
    for (int j = 0; j < 4; ++j) {
      const double k = tnWordReal(w, j);
      s0 += h[j] * k, s1 += h[4 + j] * k, s2 += h[8 + j] * k;
    }
    q[c] = s0, d1[c] = s1, d2[c] = s2;
  }
}

struct TnRefined {
  double t = 0.0, dist = 0.0, x = 0.0, y = 0.0;
};

// Newton steps on the squared distance from t0, t kept in [0, 1].
TnRefined tnRefine(const int32_t* seg, double t0, double A, double B) {
  TnRefined r;
  double t = std::clamp(t0, 0.0, 1.0), q[2], d1[2], d2[2];
  for (int it = 0; it < 10; ++it) {
    tnSegmentAt(seg, t, q, d1, d2);
    const double ex = q[0] - A, ey = q[1] - B;
    const double f = d1[0] * ex + d1[1] * ey;
    // f is half the derivative of the squared distance, so a value near zero means the offset is
    // square to the curve and t is settled.
    if (std::fabs(f) <= 1e-5) break;
    const double fp = d1[0] * d1[0] + d1[1] * d1[1] + d2[0] * ex + d2[1] * ey;
    if (std::fabs(fp) <= 1e-10) break;
    t = std::clamp(t - f / fp, 0.0, 1.0);
    // The last step moves t without another pass to evaluate it, so the point is computed again
    // here; otherwise x, y and dist would belong to the previous t.
    if (it == 9) tnSegmentAt(seg, t, q, d1, d2);
  }
  r.t = t, r.x = q[0], r.y = q[1], r.dist = std::hypot(q[0] - A, q[1] - B);
  return r;
}

double tnSegmentDistance(const int32_t* seg, double A, double B, double* t) {
  float words[8];
  std::memcpy(words, seg, sizeof words);
  const double p[2] = {A, B};
  double d = 0.0, near[2];
  HERMITE_SEGMENT_NEAREST_POINT(p, words, &d, near, t);
  return d;
}

}  // namespace

void HERMITE_SEGMENT_NEAREST_POINT(const double* p, const float* segment, double* distance, double* nearest, double* t,
                                   int* status) {
  if (status) *status = 0;
  int32_t w[8];
  std::memcpy(w, segment, sizeof w);
  // The whole segment is searched: the best of nine samples, refined alone,
  // missed a minimum between two samples that lost to a farther one.
  const UvSegmentFoot f = UvHermiteSegmentsNearest(w, 1, p[0], p[1]);
  if (f.segment == 0) {
    // Data or a point that is not finite: the start and its distance.
    double q[2], d1[2], d2[2];
    tnSegmentAt(w, 0.0, q, d1, d2);
    *distance = std::hypot(q[0] - p[0], q[1] - p[1]), *t = 0.0, nearest[0] = q[0], nearest[1] = q[1];
    return;
  }
  *distance = f.distance, *t = f.t, nearest[0] = f.u, nearest[1] = f.v;
  if (status && !f.settled) *status = 1;
}

void HERMITE_SEGMENT_CLOSEST_POINT_2D(const double* point, const float* segment, double* distance, double* foot,
                                      double* t, int* status) {
  HERMITE_SEGMENT_NEAREST_POINT(point, segment, distance, foot, t, status);
}

void TrimLoopPointEvalRange(const int32_t* data, int first, int last, double a, double b, double* x, double* y,
                            double* t, int* loop, int* segment) {
  const int loops = std::max(0, data[0]);
  const double umin = tnWordReal(data, 2), umax = tnWordReal(data, 3), vmin = tnWordReal(data, 4),
               vmax = tnWordReal(data, 5);
  const double du = umax - umin, dv = vmax - vmin;
  // A box side of zero length divides by 1, so the result on that axis is a plain offset and not a
  // fraction.
  const double nu = du != 0.0 ? du : 1.0, nv = dv != 0.0 ? dv : 1.0;
  const double A = umin + a * du, B = vmin + b * dv;
  // Clipped to the stored loop count, since the walks below read a segment count for each loop up
  // to last.
  last = std::min(last, loops);
  // Initial radius: the distance to the last result's segment, else
  // unbounded.
  double C = std::numeric_limits<double>::infinity();
  {
    const int32_t* p = data + 6;
    for (int l = 1; l <= last; ++l) {
      const int m = std::max(0, *p);
      // The remembered indices may come from other trimming data, so they are used only if they
      // name a segment inside the requested range here.
      if (l == gTnLastLoop && l > first && gTnLastSegment >= 1 && gTnLastSegment <= m) {
        double ts = 0.0;
        // A distance to any segment in the range bounds the answer from above. The added 0.01 lets
        // that same segment still pass the strict comparison with C when it is the nearest.
        C = tnSegmentDistance(p + 1 + 12 * (gTnLastSegment - 1), A, B, &ts) + 0.01;
        break;
      }
      p += 1 + 12 * m;
    }
  }
  int bestLoop = 0, bestSeg = 0;
  double bestT = 0.0, X = 0.0, Y = 0.0;
  const int32_t* p = data + 6;
  for (int l = 0; l < last; ++l) {
    const int m = std::max(0, *p);
    const int32_t* segs = p + 1;
    p += 1 + 12 * m;
    if (l < first || m == 0) continue;
    double S = C + 0.01, candT = 0.0;
    int cand = -1;
    for (int s = 0; s < m; ++s) {
      const int32_t* seg = segs + 12 * s;
      const double su0 = tnWordReal(seg, 8), su1 = tnWordReal(seg, 9), sv0 = tnWordReal(seg, 10),
                   sv1 = tnWordReal(seg, 11);
      if (A - su1 > S || su0 - A > S || B - sv1 > S || sv0 - B > S) continue;
      const bool outU = A < su0 || A > su1, outV = B < sv0 || B > sv1;
      // Diagonally outside the box, the nearest box point is a corner. For a unit box, point (1.3,
      // 1.4) and S 0.45, the side gaps 0.3 and 0.4 both pass, but the corner distance 0.5 rules
      // the segment out.
      if (outU && outV) {
        const double cu = A < su0 ? su0 : su1, cv = B < sv0 ? sv0 : sv1;
        if (std::hypot(A - cu, B - cv) > S) continue;
      }
      double ts = 0.0;
      const double d = tnSegmentDistance(seg, A, B, &ts);
      if (d < S || std::isnan(d)) cand = s, candT = ts, S = d;
    }
    if (cand < 0) continue;
    TnRefined r = tnRefine(segs + 12 * cand, candT, A, B);
    int seg = cand;
    if (r.t == 0.0 || r.t == 1.0) {
      // The loop closes on itself, so neighbours wrap: with 4 segments, t 0 on index 0 leads to (0
      // + 3) % 4 = 3, and t 1 on index 3 leads back to 0.
      const int other = r.t == 0.0 ? (cand + m - 1) % m : (cand + 1) % m;
      const TnRefined r2 = tnRefine(segs + 12 * other, candT, A, B);
      if (!(r2.dist > r.dist)) r = r2, seg = other;
    }
    // Strict, so on equal distances the earlier loop is kept.
    if (r.dist < C) {
      C = r.dist;
      bestLoop = l + 1, bestSeg = seg + 1, bestT = r.t, X = r.x, Y = r.y;
    }
  }
  // A call that finds nothing leaves the remembered start as it was.
  if (bestLoop > 0) gTnLastLoop = bestLoop, gTnLastSegment = bestSeg;
  *x = (X - umin) / nu, *y = (Y - vmin) / nv;
  *t = bestT, *loop = bestLoop, *segment = bestSeg;
}

void TRIM_LOOP_POINT_EVAL(const int32_t* data, const double* u, const double* v, double* x, double* y, double* t,
                          int* loop, int* segment) {
  TrimLoopPointEvalRange(data, 0, data[0], *u, *v, x, y, t, loop, segment);
}
