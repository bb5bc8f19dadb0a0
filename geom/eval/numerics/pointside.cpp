/*
 * Decides whether a point is on, inside or outside a set of faces from the nearest foot point
 * found and the sign of the offset from it along the normal there, and maps curve points to
 * surface parameters. The searches come from the hook table, fetched on each call, and a missing
 * search hook is tested for before use. The single precision classifier compares plain distances.
 * The double precision one compares squared distances and treats foot points on a border or
 * trimming boundary separately, because the offset there need not follow the normal.
 */
#include "geom/eval/numerics/pointside.h"

#include <cmath>

#include "geom/eval/numerics/surfsearchhooks.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geotol.h"
#include "geom/eval/geosurface.h"
#include "utilities/message/message.h"
#include "utilities/sys/app.h"

namespace {

constexpr int kSideExtrapolateWord = 24;
constexpr int kWarning = 2, kCaller = 38000000;

template <typename A, typename B>
double dot3(const A* a, const B* b) {
  return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] + static_cast<double>(a[2]) * b[2];
}

// A surface whose word 24 is 1 is handled like a trimmed one, so its foot point also goes through
// the face test.
bool trimmedFace(const int32_t* blob) {
  const int32_t form = blob[0];
  return form == SGM_SURFACE_FORM_TRIMMED || form == SGM_SURFACE_FORM_CAD_FACE ||
         form == SGM_SURFACE_FORM_COMPOSITE_TRIM || blob[kSideExtrapolateWord] == 1;
}

// The comparison is exact: a parameter of 0.9999 still counts as interior.
bool onBorder(double u, double v) { return u == 0.0 || u == 1.0 || v == 0.0 || v == 1.0; }

}  // namespace

void POINT_CLASSIFY_NEAREST_SURFACE(const float* point, const int* n, const int32_t* words, const int* offsets,
                                    const float* tol, int* result) {
  const SurfSearchHooks& h = SurfSearchGetHooks();
  // The start value is also a limit: a face at a distance of 10000 or more is not taken up, and
  // the zero offset then gives a side of 0, which reads as inside.
  double best = 10000.0;
  float offset[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
  for (int i = 0; h.nearest && i < *n; ++i) {
    const int32_t* blob = words + offsets[i] - 1;
    float u = -1.0f, v = -1.0f, r[12] = {};
    h.nearest(point, blob, &u, &v, r);
    const float d3[3] = {point[0] - r[0], point[1] - r[1], point[2] - r[2]};
    const double d = std::sqrt(dot3(d3, d3));
    // The strict comparison lets the earlier face win when two are equally far.
    if (d < best) {
      best = d;
      for (int c = 0; c < 3; ++c) offset[c] = d3[c], normal[c] = r[3 + c];
    }
  }
  if (best <= *tol) {
    *result = POINT_SIDE_ON;
    return;
  }
  *result = dot3(offset, normal) > 0.0 ? POINT_SIDE_OUTSIDE : POINT_SIDE_INSIDE;
}

void POINT_CLASSIFY_NEAREST_FACE(const float* point, const int* n, const int32_t* words, const int* offsets,
                                 const int* reverse, const int* faceIds, const float* tol, int* result) {
  const SurfSearchHooks& h = SurfSearchGetHooks();
  if (*n < 1) {
    *result = POINT_SIDE_INSIDE;
    return;
  }
  const double p[3] = {point[0], point[1], point[2]};
  const double t = *tol;
  double bestK = 1e21, bestDot = 0.0, bestOffset[3] = {0, 0, 0}, bestNormal[3] = {0, 0, 0};
  int bestMark = 0, bestFace = 0;
  for (int i = 0; h.nearestDouble && i < *n; ++i) {
    const int32_t* blob = words + offsets[i] - 1;
    double u = -1.0, v = -1.0, r[12] = {};
    h.nearestDouble(p, blob, faceIds[i], &u, &v, r);
    double off[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]}, nrm[3] = {r[3], r[4], r[5]};
    double k = dot3(off, off), d = 0.0;
    int mark = 0;
    // For an interior foot point the distance alone decides, and d stays 0. On a border the offset
    // may be oblique to the normal, so its component d is needed to judge whether the sign means
    // anything.
    if (!onBorder(u, v)) {
      if (!(k < bestK)) continue;
    } else {
      d = dot3(off, nrm);
      if (k > t && std::fabs(d) < 0.01 * t) continue;
      const bool nearer = k < bestK;
      // Two faces meeting at an edge can give the same foot point; the normal better aligned with
      // the offset then gives the clearer sign. With equal k, a held d of 0.2 gives way to a new d
      // of -0.9. An interior candidate (bestMark 0) is replaced only by a nearer one.
      const bool tie = bestMark == 1 && std::fabs(k - bestK) < t * t && std::fabs(d) > std::fabs(bestDot);
      if (!nearer && !tie) continue;
      mark = 1;
    }
    // The foot point lies on the surface but off the face, so it is replaced by a boundary point.
    // Offset, normal and k must all be taken again there, since the earlier ones belong to a point
    // outside the face.
    if (trimmedFace(blob) && h.pointOnFace && h.pointOnFace(blob, u, v, faceIds[i]) == -1) {
      if (!h.closestBoundaryPoint) continue;
      double ub = u, vb = v;
      h.closestBoundaryPoint(blob, u, v, &ub, &vb);
      const int order = 1;
      int status = 0;
      double e[12] = {};
      SRFEVL_DBL(blob, &ub, &vb, &order, e, &status);
      if (status != 0) continue;
      for (int c = 0; c < 3; ++c) off[c] = p[c] - e[c], nrm[c] = e[3 + c];
      k = dot3(off, off);
      d = dot3(off, nrm);
      // The moved point has to win again with its new distance; the tie rule is not applied to it.
      if (k >= bestK || (k > t && std::fabs(d) < 0.01 * t)) continue;
      mark = 1;
    }
    bestK = k;
    bestDot = d;
    bestMark = mark;
    bestFace = i;
    for (int c = 0; c < 3; ++c) bestOffset[c] = off[c], bestNormal[c] = nrm[c];
  }
  if (std::sqrt(bestK) <= t) {
    *result = POINT_SIDE_ON;
    return;
  }
  const double side = dot3(bestOffset, bestNormal);
  // A reversed face has its normal pointing into the solid, so the meaning of the sign swaps: a
  // side of 0.5 is outside normally and inside when flipped.
  const bool flipped = reverse[bestFace] != 0;
  *result = (side > 0.0 && !flipped) || (side <= 0.0 && flipped) ? POINT_SIDE_OUTSIDE : POINT_SIDE_INSIDE;
}

int SgmCurveParamsToSurfaceUV(const int32_t* curve, const int32_t* surface, int n, const float* params, float* pairs) {
  const SurfSearchHooks& h = SurfSearchGetHooks();
  if (n <= 0) return 0;
  if (!h.nearest) return 1;
  float tol = SGM_CURVE_UV_DEFAULT_TOLERANCE;
  if (SgmGetGeoTol(0, &tol) != 0) tol = SGM_CURVE_UV_DEFAULT_TOLERANCE;
  const bool trimmed = SgmBlobIsTrimmed(surface) != 0;
  for (int i = 0; i < n; ++i) {
    float xyz[12] = {};
    int status = 0;
    SgmCurveEvaluate(curve, params[i], 0, xyz, &status);
    if (status != 0) return SGM_STS_CURVE_EVAL_FAILED;
    float u = -1.0f, v = -1.0f, r[12] = {};
    h.nearest(xyz, surface, &u, &v, r);
    const float d[3] = {xyz[0] - r[0], xyz[1] - r[1], xyz[2] - r[2]};
    if (std::sqrt(dot3(d, d)) > tol && AppIsOtherEdition() == 0)
      (void)MsgToFormC(SGM_MSG_SURFACE_POINT_FAR, kWarning, kCaller, nullptr, nullptr, 0, nullptr);
    // Each point is moved here without first asking whether it is already on the face; without the
    // boundary service the plain foot point is kept.
    if (trimmed && h.closestBoundaryPoint) {
      double ub = u, vb = v;
      h.closestBoundaryPoint(surface, u, v, &ub, &vb);
      u = static_cast<float>(ub);
      v = static_cast<float>(vb);
    }
    pairs[2 * i] = u;
    pairs[2 * i + 1] = v;
  }
  return 0;
}
