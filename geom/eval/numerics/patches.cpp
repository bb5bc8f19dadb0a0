// Patches from curves and corners, and closest approach of segments.
#include "geom/eval/numerics/patches.h"

#include <cmath>

#include "geom/eval/numerics/cubicforms.h"
#include "geom/math/hermite.h"

namespace {

inline float patDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float patDist(const float* a, const float* b) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(patDot(d, d));
}
// Each coordinate takes four floats of a segment, with the start and end values first, so only
// entries 0 and 1 of each group are read.
void patEnds(const float* seg, float p0[3], float p1[3]) {
  for (int c = 0; c < 3; ++c) p0[c] = seg[4 * c], p1[c] = seg[4 * c + 1];
}
// The comparison is written so that a NaN parameter falls through to 0.
float patClamp(float x) { return x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f; }

}  // namespace

// Projects x onto the unbounded line through q1 and q2, so s may lie outside 0 to 1. With q1 =
// (0,0,0), q2 = (4,0,0) and x = (1,2,0), w.d is -4 and h is 16, giving s = 0.25 and distance 2.
void POINT_LINE_CLOSEST(const float* q1, const float* q2, const float* x, const float* tol, float* s, float* distance,
                        int* degenerate) {
  const float d[3] = {q2[0] - q1[0], q2[1] - q1[1], q2[2] - q1[2]};
  const float w[3] = {q1[0] - x[0], q1[1] - x[1], q1[2] - x[2]};
  const float h = patDot(d, d);
  // tol is compared with the squared length here. On this exit s is left unwritten and the
  // distance of 0 means nothing, so callers must test degenerate first.
  if (h <= *tol) {
    *distance = 0.0f, *degenerate = 1;
    return;
  }
  *s = -patDot(w, d) / h;
  const float r[3] = {w[0] + *s * d[0], w[1] + *s * d[1], w[2] + *s * d[2]};
  *distance = std::sqrt(patDot(r, r));
  *degenerate = 0;
}

void LINE_LINE_CLOSEST(const float* q1, const float* q2, const float* q3, const float* q4, const float* tol,
                       int* parallel, float* s, float* t, float* distance) {
  const float d1[3] = {q2[0] - q1[0], q2[1] - q1[1], q2[2] - q1[2]};
  // Taken from q4 to q3, so that the gap between the two lines is w + s d1 + t d2 and both
  // unknowns enter with a plus sign.
  const float d2[3] = {q3[0] - q4[0], q3[1] - q4[1], q3[2] - q4[2]};
  const float w[3] = {q1[0] - q3[0], q1[1] - q3[1], q1[2] - q3[2]};
  const float a = patDot(d1, d1), c = patDot(d2, d2), b = patDot(d1, d2);
  const float D = a * c - b * b;
  // D is also 0 when either segment has no length, so that case is reported as parallel too. s, t
  // and distance stay as the caller left them.
  if (std::fabs(D) < *tol) {
    *parallel = 1;
    return;
  }
  const float wd1 = patDot(w, d1), wd2 = patDot(w, d2);
  *s = (b * wd2 - c * wd1) / D;
  *t = (b * wd1 - a * wd2) / D;
  const float r[3] = {w[0] + *s * d1[0] + *t * d2[0], w[1] + *s * d1[1] + *t * d2[1], w[2] + *s * d1[2] + *t * d2[2]};
  *distance = std::sqrt(patDot(r, r));
  *parallel = 0;
}

void SEGMENT_SEGMENT_ENDS(const float* q1, const float* q2, const float* q3, const float* q4, const float* tol,
                          float* s, float* t, float* distance) {
  const float* ends[2] = {q1, q2};
  const float* others[2] = {q3, q4};
  // The negative start makes the first end pair count whatever its distance.
  float best = -1.0f;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const float d = patDist(ends[i], others[j]);
      if (best < 0.0f || d < best) best = d, *s = static_cast<float>(i), *t = static_cast<float>(j);
    }
  // End points projected onto the other line.
  for (int i = 0; i < 2; ++i) {
    float p = 0.0f, d = 0.0f;
    int deg = 1;
    POINT_LINE_CLOSEST(q3, q4, ends[i], tol, &p, &d, &deg);
    // Without the deg test, the 0 distance of a zero-length segment would beat every real
    // candidate. p may overshoot the segment by tol, which SEGMENT_SEGMENT_CLOSEST clamps
    // afterwards.
    if (deg == 0 && p >= -*tol && p <= 1.0f + *tol && d < best) best = d, *s = static_cast<float>(i), *t = p;
  }
  for (int j = 0; j < 2; ++j) {
    float p = 0.0f, d = 0.0f;
    int deg = 1;
    POINT_LINE_CLOSEST(q1, q2, others[j], tol, &p, &d, &deg);
    if (deg == 0 && p >= -*tol && p <= 1.0f + *tol && d < best) best = d, *s = p, *t = static_cast<float>(j);
  }
  *distance = best;
}

// The distance is not recomputed after the final clamp, so it can belong to parameters up to tol
// outside the segments. parallel keeps the answer of the line test even when the ends decide.
void SEGMENT_SEGMENT_CLOSEST(const float* q1, const float* q2, const float* q3, const float* q4, const float* tol,
                             int* parallel, float* s, float* t, float* distance) {
  *s = 0.0f, *t = 0.0f;
  LINE_LINE_CLOSEST(q1, q2, q3, q4, tol, parallel, s, t, distance);
  const bool inside = *parallel == 0 && *s > -*tol && *s<1.0f + *tol&& * t> - *tol && *t < 1.0f + *tol;
  if (!inside) SEGMENT_SEGMENT_ENDS(q1, q2, q3, q4, tol, s, t, distance);
  *s = patClamp(*s), *t = patClamp(*t);
}

// Compares the gap between the two joins start-start and end-end with the gap between the
// crosswise joins. For curves running the same way along opposite sides of a unit square, the
// first gap is 1 and the diagonals meet at 0, so b is kept.
void CURVE_PAIR_ORIENT(const float* a, float* b, const float* tol, int* reversed) {
  float a0[3], a1[3], b0[3], b1[3];
  patEnds(a, a0, a1);
  patEnds(b, b0, b1);
  int par = 0;
  float s, t, d1 = 0.0f, d2 = 0.0f;
  SEGMENT_SEGMENT_CLOSEST(a0, b0, a1, b1, tol, &par, &s, &t, &d1);
  SEGMENT_SEGMENT_CLOSEST(a0, b1, a1, b0, tol, &par, &s, &t, &d2);
  *reversed = 0;
  // A tie leaves b alone; otherwise b is reversed in place, in the caller's own array.
  if (d2 > d1) {
    const int three = 3;
    HERMITE_CUBIC_REVERSE(b, &three);
    *reversed = 1;
  }
}

void RULED_PATCH_FROM_TWO_CURVES(const float* a, float* b, const int* orient, float* patch) {
  if (*orient != 0) {
    const float tol = 1e-6f;
    int reversed = 0;
    CURVE_PAIR_ORIENT(a, b, &tol, &reversed);
  }
  for (int c = 0; c < 3; ++c) {
    float* P = patch + 16 * c;
    for (int i = 0; i < 4; ++i) {
      P[i] = a[4 * c + i];
      P[4 + i] = b[4 * c + i];
      // Equal end derivatives of b - a reduce the cubic across the patch to a straight line from a
      // to b.
      P[8 + i] = P[12 + i] = b[4 * c + i] - a[4 * c + i];
    }
  }
}

// Corners are expected in order around the patch: the sides 0 to 3 and 1 to 2 then run the same
// way.
void BILINEAR_PATCH_FROM_CORNERS(const float* C, float* patch) {
  float a[12], b[12];
  const int three = 3, one = 1;
  HERMITE_LINE_FROM_POINTS(C, C + 9, a, &three);
  HERMITE_LINE_FROM_POINTS(C + 3, C + 6, b, &three);
  RULED_PATCH_FROM_TWO_CURVES(a, b, &one, patch);
}

void BICUBIC_PATCH_THROUGH_THREE_CURVES(float* c1, float* c2, float* c3, const int* orient, const float* s,
                                        float* patch, int* status) {
  const float tol = 1e-6f;
  const int three = 3;
  if (*orient != 0) {
    int r = 0;
    CURVE_PAIR_ORIENT(c1, c2, &tol, &r);
    // Must follow the first call, since c3 is matched to c2 as already turned.
    CURVE_PAIR_ORIENT(c2, c3, &tol, &r);
  }
  float samples[3][12];
  HERMITE_CUBIC_THIRDS(c1, samples[0], &three);
  HERMITE_CUBIC_THIRDS(c2, samples[1], &three);
  HERMITE_CUBIC_THIRDS(c3, samples[2], &three);
  float grid[48];
  for (int j = 0; j < 4; ++j) {
    // The three curves' points at sample j, per coordinate (0, s, 1).
    float values[9], power[12], across[12];
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) values[3 * c + k] = samples[k][4 * c + j];
    QUADRATIC_FROM_THREE_POINTS(values, s, power, status);
    // The patch is still unwritten here, but c2 and c3 may already have been reversed.
    if (*status != 0) return;
    CUBIC_POWER_TO_FOUR_POINTS(power, across, &three);
    // The index across the curves runs fastest and the sample along them is the row.
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 4; ++i) grid[16 * c + i + 4 * j] = across[4 * c + i];
  }
  BICUBIC_POINTS_TO_HERMITE(grid, patch, &three);
  *status = 0;
}

void BICUBIC_PATCH_THROUGH_FOUR_CURVES(float* curves, const int* orient, float* patch) {
  const float tol = 1e-6f;
  const int three = 3;
  if (*orient != 0)
    for (int k = 1; k < 4; ++k) {
      int r = 0;
      CURVE_PAIR_ORIENT(curves + 12 * (k - 1), curves + 12 * k, &tol, &r);
    }
  float grid[48];
  for (int k = 0; k < 4; ++k) {
    float samples[12];
    HERMITE_CUBIC_THIRDS(curves + 12 * k, samples, &three);
    // Here the index along the curve runs fastest, the opposite of the three-curve grid, hence the
    // transposition at the end.
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 4; ++i) grid[16 * c + i + 4 * k] = samples[4 * c + i];
  }
  BICUBIC_POINTS_TO_HERMITE(grid, patch, &three);
  PWC_TRANSFORM_SEGMENTS(patch, &three);
}

// n counts 4 x 4 blocks, not patches: one patch takes three, one per coordinate.
void PWC_TRANSFORM_SEGMENTS(float* patches, const int* n) {
  for (int k = 0; k < *n; ++k) {
    float* P = patches + 16 * k;
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) {
        const float x = P[i + 4 * j];
        P[i + 4 * j] = P[j + 4 * i];
        P[j + 4 * i] = x;
      }
  }
}
