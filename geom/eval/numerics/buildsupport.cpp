// Support routines of the curve and surface builders.
#include "geom/eval/numerics/buildsupport.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers yes-or-no questions about lines, loops and polygons, splits and samples cubic segments,
// and conditions points, parameters and index ranges. The routines share no state and need no
// order among themselves; several rewrite the caller's arrays in place. UV_LOOP_POLYGON writes the
// (u, v) pairs that POINT_IN_POLYGON_WINDING reads, so a loop of n segments can be tested with a
// count of 3 n + 1.
inline float bsDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void bsCross(const float* a, const float* b, float* c) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  c[0] = x, c[1] = y, c[2] = z;
}
constexpr float kBsPi = 3.14159265f;

}  // namespace

int LINE_PAIR_CROSSING_TEST(const float* A, const float* B, const float* C, const float* D) {
  const float d1[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
  const float d2[3] = {D[0] - C[0], D[1] - C[1], D[2] - C[2]};
  const float w[3] = {A[0] - C[0], A[1] - C[1], A[2] - C[2]};
  float n[3], a[3], b[3];
  bsCross(d1, d2, n);
  const float nn = bsDot(n, n);
  // nn is the squared length of d1 x d2, so parallel lines and a zero-length AB or CD leave before
  // the divisions.
  if (nn <= 1e-12f) return 0;
  bsCross(d1, w, a);
  bsCross(w, d2, b);
  // s is the fraction along CD, r the fraction from A away from B. With A = (0,0,0), B = (1,0,0),
  // C = (-0.5,-1,0), D = (-0.5,1,0), nn is 4 and s = r = 2 / 4 = 0.5, so the result is 1.
  const float s = bsDot(a, n) / nn, r = bsDot(b, n) / nn;
  return s > 0.001f && s < 0.999f && r > 0.001f && r < 0.999f ? 1 : 0;
}

int UV_LOOP_IS_CLOCKWISE(const int* n, const float* seg) {
  float sum = 0.0f;
  for (int k = 0; k < *n; ++k) {
    const float* s = seg + 12 * k;
    const float us = s[0], ue = s[1], tus = s[2], tue = s[3], vs = s[4], ve = s[5], tvs = s[6], tve = s[7];
    // u dv - v du at the segment's two ends; integrated round a loop it gives twice the signed
    // area, positive when counter-clockwise.
    const float f0 = us * tvs - vs * tus, f1 = ue * tve - ve * tue;
    const float U = (3 * us + ue + (tus + tue) / 2) / 4, V = (3 * vs + ve + (tvs + tve) / 2) / 4;
    const float U1 = (6 * (ue - us) - tus - tue) / 4, V1 = (6 * (ve - vs) - tvs - tve) / 4;
    sum += (f0 + 4 * (U * V1 - V * U1) + f1) / 6;
  }
  // An empty loop leaves the sum at 0 and counts as clockwise.
  return sum <= 0.0f ? 1 : 0;
}

void ARRAY_COPY_BACKWARD(const int* source, int* destination, const int* n) {
  // Going down from the end lets destination overlap source from above, as when a list moves up
  // one place.
  for (int k = *n - 1; k >= 0; --k) destination[k] = source[k];
}

int QUAD_OPPOSITE_SIDE(const int* side) { return *side < 3 ? *side + 2 : *side - 2; }

void PWC_SEGMENT_SPLIT_AT(float* seg, const float* tp, float* second) {
  const float t = *tp;
  if (t == 0.0f || t == 1.0f) {
    std::copy(seg, seg + 12, second);
    return;
  }
  for (int c = 0; c < 3; ++c) {
    float* x = seg + 4 * c;
    const float p0 = x[0], p1 = x[1], t0 = x[2], t1 = x[3];
    const float a = 2 * (p0 - p1) + t0 + t1, b = 3 * (p1 - p0) - 2 * t0 - t1;
    const float P = ((a * t + b) * t + t0) * t + p0, T = (3 * a * t + 2 * b) * t + t0;
    float* y = second + 4 * c;
    // Tangents refer to each piece's own 0..1 parameter and shrink with its share. The line from 0
    // to 1 with tangents 1, cut at 0.25, gives (0, 0.25, 0.25, 0.25) and (0.25, 1, 0.75, 0.75).
    y[0] = P, y[1] = p1, y[2] = T * (1.0f - t), y[3] = t1 * (1.0f - t);
    x[1] = P, x[2] = t0 * t, x[3] = T * t;
  }
}

void UV_LOOP_POLYGON(const int* n, const float* seg, float* pts) {
  int at = 0;
  for (int k = 0; k < *n; ++k) {
    const float* s = seg + 12 * k;
    // The segment's end is not written here but left to the next segment's start, so consecutive
    // segments must join.
    pts[at++] = s[0], pts[at++] = s[4];
    pts[at++] = s[0] + s[2] / 4, pts[at++] = s[4] + s[6] / 4;
    pts[at++] = s[1] - s[3] / 4, pts[at++] = s[5] - s[7] / 4;
  }
  if (*n > 0) {
    const float* s = seg + 12 * (*n - 1);
    pts[at++] = s[1], pts[at++] = s[5];
  }
}

void POINT_IN_POLYGON_WINDING(const float* p, const float* poly, const int* count, const float* tol, int* result) {
  const int n = *count;
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float* a = poly + 2 * i;
    const float* b = poly + 2 * ((i + 1) % n);
    const float da = std::hypot(a[0] - p[0], a[1] - p[1]), db = std::hypot(b[0] - p[0], b[1] - p[1]);
    if (da <= *tol || db <= *tol) {
      *result = 0;
      return;
    }
    float aa = std::atan2(a[1] - p[1], a[0] - p[0]), bb = std::atan2(b[1] - p[1], b[0] - p[0]);
    if (aa < 0) aa += 2 * kBsPi;
    if (bb < 0) bb += 2 * kBsPi;
    float c = bb - aa;
    // Half a turn means the point lies on the edge between a and b. The tolerance, a distance
    // above, serves here as an angle in radians.
    if (std::fabs(std::fabs(c) - kBsPi) < *tol) {
      *result = 0;
      return;
    }
    // Takes the shorter way round: from 350 to 10 degrees c is -340 and becomes +20.
    if (c < -kBsPi) c += 2 * kBsPi;
    if (c > kBsPi) c -= 2 * kBsPi;
    sum += c;
  }
  // The sum of turns is 2 pi times the winding number.
  *result = std::fabs(sum) >= 1.0f ? 1 : -1;
}

void POINTS_NORMALIZE_TO_100(float* pts, const int* mp, const int* cp, const float* tol, float* scale, float* work) {
  const int m = *mp, c = *cp;
  if (m <= 0 || c <= 0) {
    *scale = 1.0f;
    return;
  }
  for (int k = 0; k < c; ++k) work[k] = pts[k];
  float e = 0.0f;
  for (int k = 0; k < c; ++k) {
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < m; ++i) {
      float& x = pts[i * c + k];
      x -= work[k];
      lo = std::fmin(lo, x), hi = std::fmax(hi, x);
    }
    const float range = hi - lo;
    // A first coordinate without spread starts the maximum at 1, so e is not zero when all points
    // coincide.
    e = k == 0 ? (range <= *tol ? 1.0f : range) : std::fmax(e, range);
  }
  *scale = 100.0f / e;
  for (int i = 0; i < 3 * m && i < m * c; ++i) pts[i] *= *scale;
}

void VEC_REMOVE_COMPONENT(const float* a, const float* b, float* r) {
  // Takes out the whole component only when b has unit length.
  const float d = bsDot(a, b);
  for (int k = 0; k < 3; ++k) r[k] = a[k] - d * b[k];
}

void FRAME_FROM_DIRECTION_AND_REFERENCE(const float* o, const float* t, const float* ref, float* M) {
  float d[3] = {t[0] - o[0], t[1] - o[1], t[2] - o[2]};
  const float len = std::sqrt(bsDot(d, d));
  if (len <= 1e-6f)
    d[0] = 0.0f, d[1] = 0.0f, d[2] = 1.0f;
  else
    for (float& x : d) x /= len;
  float* c1 = M;
  float* c2 = M + 3;
  float* c3 = M + 6;
  for (int k = 0; k < 3; ++k) c3[k] = d[k];
  float perp[3];
  VEC_REMOVE_COMPONENT(ref, d, perp);
  const float lp = std::sqrt(bsDot(perp, perp));
  if (lp > 1e-6f) {
    for (int k = 0; k < 3; ++k) c2[k] = perp[k] / lp;
    bsCross(c2, c3, c1);
    return;
  }
  // The reference is zero or along d, so the first column is taken across d in the x-z plane; for
  // d along y that vector vanishes and the x axis serves.
  const float h = std::sqrt(d[0] * d[0] + d[2] * d[2]);
  if (h <= 1e-6f)
    c1[0] = 1.0f, c1[1] = 0.0f, c1[2] = 0.0f;
  else
    c1[0] = d[2] / h, c1[1] = 0.0f, c1[2] = -d[0] / h;
  bsCross(c3, c1, c2);
}

float VEC3_NORM_OF_COMPONENTS(const float* x, const float* y, const float* z) {
  return std::sqrt(*x * *x + *y * *y + *z * *z);
}

int ARRAYS_EQUAL_WITHIN(const float* a, const float* b, int rows, int columns, float tol) {
  // The comparison is negated so that a NaN counts as a difference; empty arrays are equal.
  for (long i = 0; i < static_cast<long>(rows) * columns; ++i)
    if (!(std::fabs(a[i] - b[i]) <= tol)) return 0;
  return 1;
}

void PARAM_LIST_BISECT_UNTIL(const int* count, float* list, const int* capacity, const int* wanted, int* result) {
  int b = *count;
  // Each pass turns b values into 2 b - 1: 3 values with 6 wanted and capacity 10 go to 5, then 9,
  // while capacity 9 stops at 5.
  while (b >= 2 && b < *wanted && 2 * b - 1 < *capacity) {
    // From the end down, so every value moves once.
    for (int i = b - 1; i >= 0; --i) {
      list[2 * i] = list[i];
      if (i > 0) list[2 * i - 1] = 0.0f;
    }
    for (int i = 1; i < 2 * b - 1; i += 2) list[i] = (list[i - 1] + list[i + 1]) / 2.0f;
    b = 2 * b - 1;
  }
  *result = b;
}

int INDEX_RANGES_REFINE(int* n, int* ranges, const int* m, const int* second) {
  const int n1 = *n, n2 = *m;
  if (n1 <= 0) return *n = 0;
  const int last = ranges[2 * (n1 - 1) + 1];
  int ends[20];
  int count = 0, prev = 0, i = 0, j = 0;
  while (j < n2 && count < 20) {
    const int e2 = second[2 * j + 1];
    if (e2 > last) break;
    const int e1 = i < n1 ? ranges[2 * i + 1] : last;
    const int e = std::min(e1, e2);
    // An end found in both lists is stored once: upper ends 4, 10 and 6, 10 merge to 4, 6, 10,
    // hence the ranges (1,4), (5,6), (7,10).
    if (e > prev) ends[count++] = e, prev = e;
    if (e1 == e) ++i;
    if (e2 == e) ++j;
  }
  if (prev < last && count < 20) ends[count++] = last;
  int lower = 1;
  for (int k = 0; k < count; ++k) {
    ranges[2 * k] = lower, ranges[2 * k + 1] = ends[k];
    lower = ends[k] + 1;
  }
  *n = count;
  return count;
}
