/*
 * Small independent helpers on planes, curves and 2-D segments, with no state shared between them.
 * The plane builder projects a point and the box corners onto the plane and sizes the square by
 * the farthest one. The curve test samples the curve evenly and compares the samples with the
 * first chord, then with a plane. The crossing test intersects a segment with the polyline's edges
 * in turn and collects distinct hits.
 */
#include "sgm/toolkit/sgmsmalltests.h"

#include <cfloat>
#include <cmath>

#include "db/fem/group/displayprop.h"
#include "geom/build/framed.h"
#include "geom/eval/geocurve.h"
#include "geom/math/segintersect.h"
#include "sgm/toolkit/sgmtkreport.h"
#include "utilities/sys/stubs.h"

namespace {

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// c must not be the same array as a or b, since its components are written while the inputs are
// still read.
void cross3(const float* a, const float* b, float* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

void PLANE_SURFACE_OVER_BOX(const float* plane, float* point, const float* box, int32_t* blob, int* status) {
  const float* n = plane;
  const float d = plane[3];
  auto project = [&](const float* c, float* out) {
    // e is the signed distance from the plane, which holds only for a normal of unit length.
    const float e = dot3(n, c) - d;
    for (int k = 0; k < 3; ++k) out[k] = c[k] - n[k] * e;
  };
  float p[3];
  project(point, p);
  for (int k = 0; k < 3; ++k) point[k] = p[k];
  float far[3] = {0, 0, 0}, largest = 0.0f;
  bool found = false;
  for (int c = 0; c < 8; ++c) {
    // The bits of c choose minimum or maximum per axis: c = 5 takes max x, min y and max z.
    const float corner[3] = {box[(c & 1) ? 3 : 0], box[(c & 2) ? 4 : 1], box[(c & 4) ? 5 : 2]};
    float q[3];
    project(corner, q);
    const float dist =
        std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]));
    if (dist > largest + 1e-6f) largest = dist, far[0] = q[0], far[1] = q[1], far[2] = q[2], found = true;
  }
  if (!found) {
    // No corner away from the point: no direction for the first axis.
    *status = 1;
    return;
  }
  const float R = 1.1f * largest;
  float u[3] = {(far[0] - p[0]) / R, (far[1] - p[1]) / R, (far[2] - p[2]) / R}, v[3], normal[3] = {n[0], n[1], n[2]};
  cross3(n, u, v);
  const float lower[2] = {-R, -R}, upper[2] = {R, R}, noMatrix[12] = {};
  const int dataWord = 1, noPlacement = 0, word24 = 0;
  SGM_BUILD_PLANE_BLOB(lower, upper, &dataWord, u, v, normal, p, &noPlacement, noMatrix, &word24, blob, status);
}

void CURVE_LINEAR_PLANAR_TEST(const int32_t* curve, int* straight, int* planar, float* plane) {
  const float g = SgmToolkitGeoTol();
  *straight = 1, *planar = 1;
  float P[21][3] = {};
  for (int i = 0; i <= 20; ++i) {
    const float t = static_cast<float>(i) * 0.05f;
    float r[12] = {};
    int st = 0;
    SgmCurveEvaluate(curve, t, 0, r, &st);
    P[i][0] = r[0], P[i][1] = r[1], P[i][2] = r[2];
  }
  // The first chord's direction (from the first point off the start).
  float dir[3] = {0, 0, 0};
  // If all samples coincide with the start, first ends at 21, the second loop does not run, and
  // the curve counts as straight and planar.
  int first = 1;
  for (; first <= 20; ++first) {
    const float w[3] = {P[first][0] - P[0][0], P[first][1] - P[0][1], P[first][2] - P[0][2]};
    const float len = std::sqrt(dot3(w, w));
    if (len > 0.0f) {
      for (int k = 0; k < 3; ++k) dir[k] = w[k] / len;
      break;
    }
  }
  float n[3] = {0, 0, 0}, e = 0.0f;
  for (int i = first + 1; i <= 20; ++i) {
    const float w[3] = {P[i][0] - P[0][0], P[i][1] - P[0][1], P[i][2] - P[0][2]};
    if (*straight == 1) {
      const float len = std::sqrt(dot3(w, w));
      if (len == 0.0f) continue;
      // Rounding can push the cosine just past 1, for which acos would return NaN.
      const float c = std::fmax(-1.0f, std::fmin(1.0f, dot3(dir, w) / len));
      if (std::acos(c) <= 0.001745f) continue;
      *straight = 0;
      // The plane is fixed once, by the first sample off the line; from then on straight is 0 and
      // samples are tested only against this plane. Its offset is e = -n . P[0], so that n . x + e
      // is the signed distance.
      cross3(dir, w, n);
      const float nl = std::sqrt(dot3(n, n));
      for (float& x : n) x /= nl;
      e = -dot3(n, P[0]);
      for (int k = 0; k < 3; ++k) plane[k] = n[k];
      plane[3] = e;
    }
    if (std::fabs(dot3(n, P[i]) + e) > g) {
      *planar = 0;
      return;
    }
  }
}

int SEGMENT_POLYLINE_CROSSINGS(const float* p0, const float* p1, int n, const float* polyline, float* crossings) {
  if (n < 2) return 0;
  float kept[25];
  int count = 0;
  for (int j = 0; j + 1 < n && count < 25; ++j) {
    float t = 0.0f, s = 0.0f;
    if (LINE_INTERSECT_2D(p0, p1, polyline + 2 * j, polyline + 2 * j + 2, &t, &s) != 1) continue;
    // Hits near the ends of p0-p1 are dropped, so a polyline that merely touches an end point does
    // not count as crossing.
    if (!(t > 0.01f && t < 0.99f)) continue;
    bool repeat = false;
    // A vertex lying on the segment can be hit by both edges that meet there. FLT_MIN is so small
    // that in this range only equal fractions count as repeats.
    for (int k = 0; k < count && !repeat; ++k) repeat = std::fabs(t - kept[k]) < FLT_MIN;
    if (repeat) continue;
    kept[count] = t;
    crossings[2 * count] = p0[0] + t * (p1[0] - p0[0]);
    crossings[2 * count + 1] = p0[1] + t * (p1[1] - p0[1]);
    ++count;
  }
  return count;
}

void SgmApplyDisplayProps(float) {
  if (DbCountDisplayProps() != 0) return;
  DbDisplayPropRecord record{};
  // The graphics display is absent from this build: its entry reports the
  // call and keeps nothing.
  while (DbGetAllDisplayProps(&record) == 0) GaDisplayAutosubdivconstSet();
}
