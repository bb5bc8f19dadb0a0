/*
 * Chooses unit tangents for a sequence of points and builds cubic Hermite segments between pairs
 * of ends. Directions the caller prescribes are normalised in its own array, interior tangents are
 * relaxed from their neighbours over repeated passes, and open end tangents follow from circle
 * arcs. The segment builders take two points with directions and derive derivative lengths from
 * the angles to the chord, so tangents found for neighbouring points can be fed to them directly.
 * No state is kept between calls; scratch comes from the caller.
 */
#include "geom/eval/geohermseq.h"

#include <cmath>
#include <initializer_list>

namespace {

double hermSeqDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double hermSeqLength(const double* a) { return std::sqrt(hermSeqDot(a, a)); }

void hermSeqCross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Divides by the length, a length below 1e-6 counting as 1.
void hermSeqUnit(double* a) {
  double len = hermSeqLength(a);
  if (len < 1e-6) len = 1.0;
  for (int c = 0; c < 3; ++c) a[c] /= len;
}

// Tangent at the far end of a circle arc through `from` and `to` that
// leaves `from` along the unit t; L and c the chord length and unit chord
// from `from` to `to`. `forward` false gives the tangent at `from` of the
// arc arriving at `to` along t.
void hermSeqCircleTangent(const double* from, const double* to, const double* t, double L, const double* c,
                          bool forward, double* out) {
  double d = hermSeqDot(t, c);
  if (std::fabs(d) < 1e-6) d = 1.0;
  // The end tangents of an arc meet at an apex h = L / (2d) along t, and the other tangent runs
  // from that apex to the far point. For a chord from (0, 0) to (2, 0) and t = (0.6, 0.8), h =
  // 1.667, the apex is (1, 1.333) and the result (0.6, -0.8).
  const double h = L / (2.0 * d);
  for (int k = 0; k < 3; ++k) out[k] = forward ? to[k] - (from[k] + h * t[k]) : (to[k] - h * t[k]) - from[k];
  hermSeqUnit(out);
  // With t pointing against the chord, h is negative and the apex lies behind, so the difference
  // comes out reversed.
  if (d < 0.0)
    for (int k = 0; k < 3; ++k) out[k] = -out[k];
}

// Tangent of a point with a prescribed plane: projected onto the plane
// normal to the unit g and normalised.
void hermSeqProject(const double* g, double* t) {
  const double d = hermSeqDot(g, t);
  for (int k = 0; k < 3; ++k) t[k] -= d * g[k];
  hermSeqUnit(t);
}

}  // namespace

// Needs 5n - 4 doubles of work: 46 for n = 10. A count outside the accepted range returns with
// nothing written. For a point with a prescribed plane, `given` holds the plane's normal, not a
// tangent.
void PointSequenceTangentsDbl(const double* points, double* given, double* tangents, const int* flags, int n,
                              double* work) {
  if (n < 2 || n > SGM_SEQUENCE_MAX_POINTS) return;
  double* len = work;              // n - 1 chord lengths
  double* chord = work + (n - 1);  // n - 1 unit chords
  // Cosine between each point's new and previous tangent.
  double* conv = chord + 3 * (n - 1);
  auto P = [&](int i) { return points + 3 * i; };
  auto T = [&](int i) { return tangents + 3 * i; };
  for (int i = 0; i < n; ++i) {
    conv[i] = 1.0;
    double* g = given + 3 * i;
    if (flags[i] == SGM_TANGENT_FREE) {
      T(i)[0] = T(i)[1] = T(i)[2] = 0.0;
      continue;
    }
    const double gl = hermSeqLength(g);
    if (gl > 1e-6)
      for (int c = 0; c < 3; ++c) g[c] /= gl;
    for (int c = 0; c < 3; ++c) T(i)[c] = g[c];
  }
  for (int i = 0; i + 1 < n; ++i) {
    double* c = chord + 3 * i;
    for (int k = 0; k < 3; ++k) c[k] = P(i + 1)[k] - P(i)[k];
    len[i] = hermSeqLength(c);
    // Coincident neighbours count as a distance of 1, which keeps the divisions and the weights
    // below finite.
    if (len[i] < 1e-6) len[i] = 1.0;
    for (int k = 0; k < 3; ++k) c[k] /= len[i];
  }
  auto planeRule = [&](int i) {
    if (flags[i] == SGM_TANGENT_IN_PLANE) hermSeqProject(given + 3 * i, T(i));
  };
  // End points that are not given: circle tangents from their neighbours.
  auto ends = [&]() {
    if (flags[0] != SGM_TANGENT_GIVEN) {
      hermSeqCircleTangent(P(0), P(1), T(1), len[0], chord, false, T(0));
      planeRule(0);
    }
    if (flags[n - 1] != SGM_TANGENT_GIVEN) {
      hermSeqCircleTangent(P(n - 2), P(n - 1), T(n - 2), len[n - 2], chord + 3 * (n - 2), true, T(n - 1));
      planeRule(n - 1);
    }
  };
  // Two open ends would each need the other's tangent, so both start from the chord; with one
  // given, the arc rule supplies the other.
  if (n == 2) {
    const bool g0 = flags[0] == SGM_TANGENT_GIVEN, g1 = flags[1] == SGM_TANGENT_GIVEN;
    if (g0 && g1) return;
    if (g0 || g1) {
      ends();
      return;
    }
    for (int k = 0; k < 3; ++k) T(0)[k] = T(1)[k] = chord[k];
    planeRule(0);
    planeRule(1);
    return;
  }
  for (int pass = 1; pass <= 30; ++pass) {
    bool converged = true;
    for (int sweep = 1; sweep <= 2; ++sweep) {
      // Odd interior points go first, then even ones, so a sweep reads only neighbours it does not
      // change, and the second sweep already uses the first one's results.
      for (int i = sweep; i < n - 1; i += 2) {
        if (flags[i] == SGM_TANGENT_GIVEN) continue;
        double q[2][3];
        for (int side = 0; side < 2; ++side) {
          const int j = side == 0 ? i - 1 : i + 1;
          const int span = side == 0 ? i - 1 : i;
          const double* c = chord + 3 * span;
          double d = hermSeqDot(T(j), c);
          d = d < -1.0 ? -1.0 : (d > 1.0 ? 1.0 : d);
          double den = std::fabs(2.0 * d + 1.0);
          if (den < 1e-6) den = 1.0;
          // Step along the neighbour's tangent to an inner control point: a third of the chord
          // when the tangent follows it (d = 1).
          double h = len[span] / den;
          // Open neighbours have no usable tangent yet, so the first pass aims at the neighbouring
          // point itself.
          if (pass == 1 && flags[j] != SGM_TANGENT_GIVEN) h = 0.0;
          const double sign = side == 0 ? 1.0 : -1.0;
          for (int k = 0; k < 3; ++k) q[side][k] = P(j)[k] + sign * h * T(j)[k] - P(i)[k];
          hermSeqUnit(q[side]);
        }
        double t[3];
        // q[0] points back and q[1] forward, so their weighted difference runs along the curve.
        // Crossed lengths favour the nearer neighbour: with 1 behind and 3 ahead, the backward
        // direction weighs 3.
        for (int k = 0; k < 3; ++k) t[k] = len[i - 1] * q[1][k] - len[i] * q[0][k];
        if (flags[i] == SGM_TANGENT_IN_PLANE) {
          const double* g = given + 3 * i;
          double x[3], gx[3];
          hermSeqCross(chord + 3 * (i - 1), chord + 3 * i, x);
          hermSeqCross(g, x, gx);
          // gx lies along the line where the prescribed plane meets the plane of the two chords.
          // It is too short to trust when the chords are nearly collinear or the planes nearly
          // coincide; t is then projected instead.
          if (hermSeqDot(gx, gx) >= 0.01) {
            const double s = hermSeqDot(gx, t) < 0.0 ? -1.0 : 1.0;
            for (int k = 0; k < 3; ++k) t[k] = s * gx[k];
          } else {
            hermSeqProject(g, t);
          }
        }
        hermSeqUnit(t);
        conv[i] = hermSeqDot(t, T(i));
        // Allows a turn of about 4.5e-5 radians.
        if (conv[i] < 0.999999999) converged = false;
        for (int k = 0; k < 3; ++k) T(i)[k] = t[k];
      }
    }
    // Must follow the sweeps, since the arcs start from the tangents just found next to the ends.
    ends();
    if (converged) break;
    // Here the middle tangent came from the chords alone, and that first result is kept.
    if (n == 3 && flags[0] != SGM_TANGENT_GIVEN && flags[2] != SGM_TANGENT_GIVEN) break;
  }
}

// Normalises d1 and d2 in place. Coincident ends give zero derivatives.
void HermiteSegmentFromEndsDbl(const double* a, double* d1, const double* b, double* d2, double* matrix) {
  for (double* d : {d1, d2}) {
    const double l = hermSeqLength(d);
    if (l > 1e-10)
      for (int k = 0; k < 3; ++k) d[k] /= l;
  }
  double c[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double L = hermSeqLength(c);
  double l0 = 0.0, l1 = 0.0;
  if (L >= 1e-10) {
    for (double& x : c) x /= L;
    const double as = hermSeqDot(d2, c), ae = hermSeqDot(d1, c);
    // Each length depends on the angle at the opposite end: L for a direction along the chord, 2L
    // at a right angle, 4L when opposed. For equal angles up to a right angle the segment's
    // midpoint falls on the circle arc.
    l0 = as > 0.0 ? 2.0 * L / (1.0 + as) : 2.0 * L * (1.0 - as);
    l1 = ae > 0.0 ? 2.0 * L / (1.0 + ae) : 2.0 * L * (1.0 - ae);
  }
  for (int k = 0; k < 3; ++k) {
    // One row per coordinate: start, end, start derivative, end derivative.
    matrix[4 * k] = a[k];
    matrix[4 * k + 1] = b[k];
    matrix[4 * k + 2] = l0 * d1[k];
    matrix[4 * k + 3] = l1 * d2[k];
  }
}

void PointSequenceTangentsShim(const double* points, double* given, double* tangents, const int* flags, int n,
                               double* work) {
  PointSequenceTangentsDbl(points, given, tangents, flags, n, work);
}

void HermiteSegmentFromEndsShim(const double* a, double* d1, const double* b, double* d2, double* matrix) {
  HermiteSegmentFromEndsDbl(a, d1, b, d2, matrix);
}

// Single-precision counterpart with a coarser limit of 1e-6 for short directions and chords; sums
// run in double and are rounded when stored.
void HERMITE_SEGMENT_FROM_ENDS(const float* a, float* d1, const float* b, float* d2, float* matrix) {
  for (float* d : {d1, d2}) {
    const double l = std::sqrt(static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] +
                               static_cast<double>(d[2]) * d[2]);
    if (static_cast<float>(l) > 1e-6f)
      for (int k = 0; k < 3; ++k) d[k] = static_cast<float>(d[k] / l);
  }
  double c[3] = {static_cast<double>(b[0]) - a[0], static_cast<double>(b[1]) - a[1], static_cast<double>(b[2]) - a[2]};
  const double L = hermSeqLength(c);
  double l0 = 0.0, l1 = 0.0;
  if (!(static_cast<float>(L) < 1e-6f)) {
    for (double& x : c) x /= L;
    double as = 0.0, ae = 0.0;
    for (int k = 0; k < 3; ++k) as += d2[k] * c[k], ae += d1[k] * c[k];
    l0 = as > 0.0 ? 2.0 * L / (1.0 + as) : 2.0 * L * (1.0 - as);
    l1 = ae > 0.0 ? 2.0 * L / (1.0 + ae) : 2.0 * L * (1.0 - ae);
  }
  for (int k = 0; k < 3; ++k) {
    matrix[4 * k] = a[k];
    matrix[4 * k + 1] = b[k];
    matrix[4 * k + 2] = static_cast<float>(l0 * d1[k]);
    matrix[4 * k + 3] = static_cast<float>(l1 * d2[k]);
  }
}
