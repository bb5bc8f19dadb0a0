/*
 * Fits a chain of cubic segments through ordered (u, v) points with tangents, and can turn a
 * finished chain round. Both public builders run the same routine, which normalises the tangents,
 * selects break points, builds one segment between each two neighbouring break points and then
 * adjusts its tangents and box. They differ in that one caps cubics at 1, while the other limits
 * the number of segments by loosening the tolerance.
 */
#include "geom/math/uvpwc.h"

#include <algorithm>
#include <cmath>

#include "geom/math/hermite.h"
#include "geom/math/pwcfit.h"

namespace {

void uvpwcBuild(bool capping, int np, const float* points, float* tangents, float* tolerance, int closedU, int closedV,
                int noClamp, int* indices, int maxSegments, int* count, float* segments) {
  *count = 0;
  if (np < 2) return;
  if (np == 2 && std::hypot(points[3] - points[0], points[4] - points[1]) < 1e-8) return;
  for (int i = 0; i < np; ++i) {
    float* t = tangents + 3 * i;
    const float l = std::sqrt(t[0] * t[0] + t[1] * t[1]);
    // Just the u and v parts are scaled; the third word keeps its value. A zero tangent is left
    // alone to avoid dividing by 0.
    if (l != 0.0f) t[0] /= l, t[1] /= l;
  }
  int m = 0;
  if (maxSegments <= 0) {
    PWC_SELECT_BREAKPOINTS(points, tangents, &np, tolerance, indices, &m);
  } else {
    bool ok = false;
    for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
      PWC_SELECT_BREAKPOINTS(points, tangents, &np, tolerance, indices, &m);
      // The limit itself is not allowed: with a limit of 4, at most 3 segments pass. Each miss
      // raises the caller's tolerance, so after five misses it is 3125 times the first value and
      // count stays 0.
      if (m - 1 < maxSegments)
        ok = true;
      else
        *tolerance *= 5.0f;
    }
    if (!ok) return;
  }
  const int N = m - 1;
  if (N <= 0) return;
  for (int k = 0; k < N; ++k) {
    // The selected indices count from 1, and neighbouring segments share a break point, so m break
    // points give m - 1 segments.
    const int a = indices[k] - 1, b = indices[k + 1] - 1;
    float* s = segments + 12 * k;
    PWC_SEGMENT_FROM_POINTS_TANGENTS(points + 3 * a, tangents + 3 * a, points + 3 * b, tangents + 3 * b, s);
    float* u = s;
    float* v = s + 4;
    // Along the bound 1: a nearly parallel end tangent runs exactly along it.
    if (u[0] >= 0.9999f && u[1] >= 0.9999f)
      for (int e = 2; e <= 3; ++e)
        if (v[e] != 0.0f && std::fabs(u[e]) <= 0.01f) u[e] = 0.0f;
    if (v[0] >= 0.9999f && v[1] >= 0.9999f)
      for (int e = 2; e <= 3; ++e)
        if (u[e] != 0.0f && std::fabs(v[e]) <= 0.01f) v[e] = 0.0f;
    float box[4];
    if (noClamp != 0) {
      box[0] = std::min(u[0], u[1]), box[1] = std::max(u[0], u[1]);
      box[2] = std::min(v[0], v[1]), box[3] = std::max(v[0], v[1]);
    } else {
      // A and B are the inner Bezier control values next to the start: u = 0.9 with tangent 0.6
      // gives 1.1, which calls for a cap in an open direction.
      const float A = u[0] + u[2] / 3.0f, B = v[0] + v[2] / 3.0f;
      float umin = std::max(std::min(u[0], u[1]), 0.0f), umax = std::min(std::max(u[0], u[1]), 1.0f);
      float vmin = std::max(std::min(v[0], v[1]), 0.0f), vmax = std::min(std::max(v[0], v[1]), 1.0f);
      if (capping && A > 1.0f && closedU == 0) HERMITE_CUBIC_CAP_AT_ONE(u);
      if (capping && B > 1.0f && closedV == 0) HERMITE_CUBIC_CAP_AT_ONE(v);
      umin = std::max(std::min(A, umin), 0.0f), umax = std::min(std::max(A, umax), 1.0f);
      vmin = std::max(std::min(B, vmin), 0.0f), vmax = std::min(std::max(B, vmax), 1.0f);
      // Taken after the cap at the start side, so that it sees the cubic as that step left it. C
      // and D enter the box without clipping: u from 0.2 to 0.5 with end tangent 2.4 gives C =
      // -0.3, and that becomes the box minimum.
      const float C = u[1] - u[3] / 3.0f;
      if (capping && C > 1.0f && closedU == 0) HERMITE_CUBIC_CAP_AT_ONE(u);
      const float D = v[1] - v[3] / 3.0f;
      if (capping && D > 1.0f && closedV == 0) HERMITE_CUBIC_CAP_AT_ONE(v);
      box[0] = std::min(C, umin), box[1] = std::max(C, umax);
      box[2] = std::min(D, vmin), box[3] = std::max(D, vmax);
    }
    for (int i = 0; i < 4; ++i) s[8 + i] = box[i];
  }
  *count = N;
}

}  // namespace

void PWC_BUILD_FROM_POINTS(const int* n, const float* points, float* tangents, const float* tolerance,
                           const int* closedU, const int* closedV, const int* noClamp, int* indices, int* count,
                           float* segments) {
  // The local copy keeps the caller's tolerance unchanged.
  float tol = *tolerance;
  uvpwcBuild(true, *n, points, tangents, &tol, *closedU, *closedV, *noClamp, indices, 0, count, segments);
}

void PWC_BUILD_FROM_POINTS_MAX(const int* n, const float* points, float* tangents, float* tolerance, const int* closedU,
                               const int* closedV, const int* noClamp, int* indices, const int* maxSegments, int* count,
                               float* segments) {
  // At least 1 is passed because 0 or less would mean no limit.
  uvpwcBuild(false, *n, points, tangents, tolerance, *closedU, *closedV, *noClamp, indices, std::max(*maxSegments, 1),
             count, segments);
}

void PWC_CURVE_REVERSE(const float* segments, float* reversed, const int* n) {
  for (int i = 0; i < *n; ++i) PWC_SEGMENT_REVERSE(segments + 12 * (*n - 1 - i), reversed + 12 * i);
}
