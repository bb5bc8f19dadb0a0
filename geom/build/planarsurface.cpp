/*
 * Builds flat surfaces from curves by fitting a plane, bounding it and, for the trimmed form,
 * cutting it along the curves. The trimmed builder packs and chains its members into one
 * composite, has the plane fitted and sized around that composite, then projects the composite
 * into the plane's square as its loop. The caller's curve array is working space throughout and is
 * overwritten as the stages pass, so its content on return depends on how far the build came.
 */
#include "geom/build/planarsurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/compositecurve.h"
#include "geom/build/curvechain.h"
#include "geom/build/framed.h"
#include "geom/build/trimboundary.h"
#include "geom/build/trimsurface.h"
#include "geom/math/blobheader.h"
#include "geom/math/uvchain.h"

namespace {

constexpr int kPlaneWords = 28;

float planeDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// Projects the point and all eight box corners onto the plane and sizes a square around the
// farthest one. The normal must have unit length: the projection and the second axis are both
// computed without normalising.
void SGM_PLANE_IN_BOX(const float* plane, const float* point, const float* box, int32_t* blob, int* status) {
  const float* n = plane;
  const float d = plane[3];
  const auto project = [&](const float* x, float* q) {
    const float s = planeDot3(n, x) - d;
    for (int c = 0; c < 3; ++c) q[c] = x[c] - s * n[c];
  };
  float centre[3], far[3] = {};
  project(point, centre);
  // A negative R means no corner taken yet, so the first one is accepted even at distance 0.
  float R = -1.0f;
  for (int k = 0; k < 8; ++k) {
    // The bits of k choose between minimum and maximum: k = 5 gives x max, y min, z max.
    const float corner[3] = {box[(k & 1) ? 3 : 0], box[(k & 2) ? 4 : 1], box[(k & 4) ? 5 : 2]};
    float q[3];
    project(corner, q);
    const float dist = std::hypot(q[0] - centre[0], q[1] - centre[1], q[2] - centre[2]);
    // The 1e-6 margin keeps the earlier corner when two are equally far up to rounding, so the
    // first axis does not switch between them.
    if (R < 0.0f || dist > R + 1.0e-6f) R = dist, std::copy(q, q + 3, far);
  }
  // Written as a negated comparison so that a NaN distance is refused too, before the divisions by
  // R.
  if (!(R > 0.0f)) {
    *status = 1;
    return;
  }
  float a1[3] = {(far[0] - centre[0]) / R, (far[1] - centre[1]) / R, (far[2] - centre[2]) / R};
  float a2[3] = {n[1] * a1[2] - n[2] * a1[1], n[2] * a1[0] - n[0] * a1[2], n[0] * a1[1] - n[1] * a1[0]};
  float a3[3] = {n[0], n[1], n[2]};
  // With R = 10 the plane runs from -11 to 11 both ways, which leaves the farthest projected
  // corner at least 1 inside the edges.
  const float lower[2] = {-1.1f * R, -1.1f * R}, upper[2] = {1.1f * R, 1.1f * R};
  const int body = 1, none = 0;
  SGM_BUILD_PLANE_BLOB(lower, upper, &body, a1, a2, a3, centre, &none, nullptr, &none, blob, status);
}

void SGM_PLANE_THROUGH_CURVE(int32_t* curve, int32_t* plane, int* status) {
  float fit[6] = {};
  const int isCurve = 1;
  GeomBuildLeastSquaresPlane(curve, &isCurve, fit, status);
  if (*status != 0) return;
  // The fit gives a point in reals 0 to 2 and a normal in 3 to 5; the normal is brought to unit
  // length because SGM_PLANE_IN_BOX relies on it.
  const float len = std::sqrt(planeDot3(fit + 3, fit + 3));
  if (!(len > 0.0f)) {
    *status = 1;
    return;
  }
  const float n[4] = {fit[3] / len, fit[4] / len, fit[5] / len, 0.0f};
  float nd[4] = {n[0], n[1], n[2], planeDot3(fit, n)};
  // Starts inverted, minimum above maximum, as an empty box.
  float box[6] = {1.0e6f, 1.0e6f, 1.0e6f, -1.0e6f, -1.0e6f, -1.0e6f};
  GeomBuildCurveBox(curve, box);
  const float point[6] = {fit[0], fit[1], fit[2], 0.0f, 0.0f, 0.0f};
  SGM_PLANE_IN_BOX(nd, point, box, plane, status);
}

int SGM_BUILD_PLANAR_TRIMMED_SURFACE(const int* N, const int* stride, int32_t* curves, int32_t* blob) {
  const int n = *N;
  if (n > GEOM_PLANAR_MAX_CURVES) return GEOM_PLANAR_TOO_MANY;
  if (n < 1) return GEOM_PLANAR_NOT_CLOSED;
  const int room = n * *stride;
  // Pack the members to the front.
  std::vector<int> offsets(n + 1);
  int at = 0;
  for (int i = 0; i < n; ++i) {
    const int32_t* src = curves + static_cast<size_t>(i) * *stride;
    const int len = src[GEOM_BLOB_LENGTH];
    if (len < 1 || len > *stride) return GEOM_PLANAR_NOT_CLOSED;
    // The write position never passes the source, as no member is longer than the stride, so
    // members still to be moved stay intact; source and target may overlap, hence memmove. With
    // stride 100 and lengths 40 and 60 the second member moves from word 100 to 40, and the
    // offsets, counted from 1, become 1, 41 and 101.
    std::memmove(curves + at, src, sizeof(int32_t) * len);
    offsets[i] = at + 1;
    at += len;
  }
  offsets[n] = at + 1;
  const int L = at;
  std::vector<int> used(n), offsetCopy(n + 1);
  std::vector<float> starts(3 * n + 6), ends(3 * n), work(std::max(6 * n, L) + 1);
  int closed = 0, st = 0;
  float gap = 0.0f;
  SGM_CHAIN_MEMBER_CURVES(&n, offsets.data(), curves, used.data(), starts.data(), ends.data(), work.data(),
                          offsetCopy.data(), &closed, &st, &gap);
  if (st != 0 || closed == 0) return GEOM_PLANAR_NOT_CLOSED;
  // The composite of the chained members.
  std::vector<int32_t> composite(GeomCompositeCurveWords(n, L) + 8, 0);
  std::vector<float> breaks(n + 1);
  float total = -1.0f;
  const int none = 0, origin = GEOM_ORIGIN_OWN;
  SGM_BUILD_COMPOSITE_CURVE(&n, offsets.data(), curves, &none, nullptr, &origin, breaks.data(), &total,
                            composite.data());
  const int cw = composite[GEOM_BLOB_LENGTH];
  // Only the caller's copy is cut to the room; the steps below go on with the full composite.
  std::copy(composite.begin(), composite.begin() + std::min(cw, room), curves);
  std::vector<int32_t> plane(kPlaneWords, 0);
  SGM_PLANE_THROUGH_CURVE(composite.data(), plane.data(), &st);
  if (st != 0) return GEOM_PLANAR_NO_PLANE;
  // The composite into the plane's square as one loop.
  std::vector<int32_t> loop(composite.begin(), composite.begin() + cw);
  // The composite enters the projection at position 1 of this array and the segments come back
  // from its start, so the array is enlarged to take them.
  loop.resize(static_cast<size_t>(cw) + UV_SEGMENT_WORDS * (2 * GEOM_PROJECT_SEGMENT_ROOM * n + 64), 0);
  int loops = 1, positions[2] = {1, 0}, e = 0, flags[2] = {0, 0}, count = 0, pieces[2] = {0, 0}, status = -1;
  const int capacity = static_cast<int>(loop.size()), zero = 0, workWords = 0;
  std::vector<int> table(4 * (GEOM_PROJECT_SEGMENT_ROOM * n + 8), 0);
  float box[4];
  TRIM_BOUNDARY_PROJECT_TO_UV(&loops, positions, &capacity, loop.data(), plane.data(), &zero, &zero, &e, flags, &zero,
                              &workWords, nullptr, &count, box, pieces, table.data(), &status);
  if (status != TRIM_UV_OK || loops != 1 || count < 1) return GEOM_PLANAR_NOT_CLOSED;
  std::copy(loop.begin(), loop.begin() + std::min(UV_SEGMENT_WORDS * count, room), curves);
  // A bound outside [0, 1] falls back to the full end of its range: u from -0.002 to 0.98 becomes
  // 0 to 0.98.
  if (box[0] < 0.0f || box[0] > 1.0f) box[0] = 0.0f;
  if (box[2] < 0.0f || box[2] > 1.0f) box[2] = 0.0f;
  if (box[1] < 0.0f || box[1] > 1.0f) box[1] = 1.0f;
  if (box[3] < 0.0f || box[3] > 1.0f) box[3] = 1.0f;
  // Tested after the bounds are corrected; a loop this narrow in either direction is refused,
  // though its segments are already in the caller's array.
  if (std::fabs(box[1] - box[0]) <= 1.0e-5f || std::fabs(box[3] - box[2]) <= 1.0e-5f) return GEOM_PLANAR_THIN;
  std::vector<int> reversed(1);
  std::vector<float> segs(static_cast<size_t>(UV_SEGMENT_WORDS) * count);
  // The integer words hold the bit patterns of reals, so they are copied as bytes and not
  // converted.
  std::memcpy(segs.data(), loop.data(), sizeof(float) * segs.size());
  SGM_BUILD_TRIMMED_SURFACE(plane.data(), &loops, &count, pieces, table.data(), segs.data(), &box[0], &box[1], &box[2],
                            &box[3], &origin, &none, nullptr, reversed.data(), blob);
  return GEOM_PLANAR_OK;
}
