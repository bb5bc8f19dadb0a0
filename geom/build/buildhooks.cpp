/*
 * Gives the build code fixed entry points to operations that are plugged in at run time.
 * GeomBuildSetHooks fills one shared table, and the wrappers look up their entry on each call, so
 * the table has to be set before results from the real operations are expected. Where an entry is
 * null, some wrappers compute a substitute by quadrature, sampling or a unit-square test, and
 * others report failure or a neutral value. The numeric substitutes work over curve and surface
 * parameters from 0 to 1.
 */
#include "geom/build/buildhooks.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfbreaks.h"
#include "geom/eval/geosurfutil.h"
#include "geom/math/blobheader.h"
#include "geom/eval/geotol.h"

namespace {

// Shared by the wrappers below, which test an entry for null before calling it.
GeomBuildHooks gGeomBuildHooks;

// Gauss-Legendre nodes and weights on [0, 1], 8 points.
constexpr double kBuildGaussNodes[8] = {0.019855071751231856, 0.10166676129318664, 0.2372337950418355,
                                        0.4082826787521751,   0.5917173212478249,  0.7627662049581645,
                                        0.8983332387068134,   0.9801449282487681};
// Weight i belongs to node i. The weights sum to 1, so a sum over a cell only has to be scaled by
// the size of that cell.
constexpr double kBuildGaussWeights[8] = {0.05061426814518813, 0.11119051722668724, 0.15685332293894363,
                                          0.18134189168918100, 0.18134189168918100, 0.15685332293894363,
                                          0.11119051722668724, 0.05061426814518813};

}  // namespace

// The whole table is replaced, not merged: an entry left null in the new set goes back to its
// fallback even if it was set before.
void GeomBuildSetHooks(const GeomBuildHooks& hooks) { gGeomBuildHooks = hooks; }

// Hands out the hook itself, which may be null, so the caller has to test it before calling.
GeomSurfaceJointsFn GeomBuildSurfaceJoints() { return gGeomBuildHooks.surfaceJoints; }

float GeomBuildGeometryTolerance() {
  float tol = GEOM_BUILD_DEFAULT_TOLERANCE;
  // Only a return of 0 makes tol usable; otherwise the default is returned, whatever the call left
  // in tol.
  if (SgmGetGeoTol(0, &tol) == 0) return tol;
  return GEOM_BUILD_DEFAULT_TOLERANCE;
}

double GeomBuildSurfaceArea(const int32_t* blob) {
  if (gGeomBuildHooks.surfaceArea) return gGeomBuildHooks.surfaceArea(blob);
  const float cached = GeomBlobReal(blob, GEOM_SURFACE_AREA);
  // A value of 0 or more counts as known, including the area that SGM_BUILD_BSPLINE_SURFACE_DBL
  // stores; a negative one leads to integration. The hook, when set, takes precedence over this
  // value.
  if (cached >= 0.0f) return cached;
  // 4 x 4 cells of 8 x 8 Gauss points over the unit square.
  double area = 0.0;
  double result[SGM_SURFACE_RESULT_DOUBLES];
  for (int cu = 0; cu < 4; ++cu)
    for (int cv = 0; cv < 4; ++cv)
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
          // Maps a node into its cell: cu = 1 with the first node gives u = (1 + 0.01986) / 4 =
          // 0.25496.
          const double u = (cu + kBuildGaussNodes[i]) / 4.0, v = (cv + kBuildGaussNodes[j]) / 4.0;
          int status = 0;
          SrfevlDbl(blob, u, v, 1, result, &status);
          // Only status 1 abandons the integral, and -1 cannot be mistaken for an area. Other
          // status values still contribute their point.
          if (status == 1) return -1.0;
          const double* n = result + 3;
          // The length of the vector in result[3] to result[5] is taken as area per unit of u and
          // v. The division by 16 is the size of one cell, 1/4 by 1/4.
          area +=
              kBuildGaussWeights[i] * kBuildGaussWeights[j] / 16.0 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        }
  return area;
}

int GeomBuildSurfaceRefitCopy(const int32_t* blob, int option1, int option2, float tolerance, int32_t* buffer,
                              int capacity) {
  // Reported as a failed refit, which makes bsBuildSurface keep its B-spline after both tries.
  if (!gGeomBuildHooks.surfaceRefitCopy) return 1;
  return gGeomBuildHooks.surfaceRefitCopy(blob, option1, option2, tolerance, buffer, capacity);
}

int GeomBuildSixFaceSolidRefit(const int32_t* solid, float tolerance, float* deviation, int32_t* buffer, int capacity) {
  // Without the hook neither deviation nor buffer is written, so they may be read only after a
  // return of 0.
  if (!gGeomBuildHooks.sixFaceSolidRefit) return 1;
  return gGeomBuildHooks.sixFaceSolidRefit(solid, tolerance, deviation, buffer, capacity);
}

double GeomBuildCurveLength(const int32_t* blob) {
  if (gGeomBuildHooks.curveLength) return gGeomBuildHooks.curveLength(blob);
  const float cached = GeomBlobReal(blob, GEOM_CURVE_LENGTH);
  if (cached >= 0.0f) return cached;
  // 16 spans of 8 Gauss points.
  double length = 0.0, result[12];
  for (int c = 0; c < 16; ++c)
    for (int i = 0; i < 8; ++i) {
      int status = 0;
      CrvevlDbl(blob, (c + kBuildGaussNodes[i]) / 16.0, 1, result, &status);
      // Stricter than the surface area: any non-zero status ends the sum with -1.
      if (status != 0) return -1.0;
      // Integrates the length of the first derivative, result[3] to result[5]; 1/16 is the width
      // of one span.
      length += kBuildGaussWeights[i] / 16.0 *
                std::sqrt(result[3] * result[3] + result[4] * result[4] + result[5] * result[5]);
    }
  return length;
}

int GeomBuildSurfaceNearestPoint(const float* point, const int32_t* blob, MemWordIndex handle, float* u, float* v,
                                 float* result) {
  // A return of 1 means that u, v and result were not touched. The hook itself returns nothing, so
  // 0 says only that it was called.
  if (!gGeomBuildHooks.surfaceNearestPoint) return 1;
  gGeomBuildHooks.surfaceNearestPoint(point, blob, handle, u, v, result);
  return 0;
}

int GeomBuildTrimLoopEdgeCount(const int32_t* blob, int loop) {
  // The -1 keeps "not available" distinct from a loop with no edges.
  return gGeomBuildHooks.trimLoopEdgeCount ? gGeomBuildHooks.trimLoopEdgeCount(blob, loop) : -1;
}

int GeomBuildTrimLoopEdgeCurve(const int32_t* blob, int loop, int member, int32_t* curve) {
  return gGeomBuildHooks.trimLoopEdgeCurve ? gGeomBuildHooks.trimLoopEdgeCurve(blob, loop, member, curve) : 1;
}

int GeomBuildSurfaceProperties(const int32_t* blob, MemWordIndex* handle) {
  *handle = 0;
  // The handle was cleared first, so the caller sees 0 rather than an old value when there is no
  // hook.
  if (!gGeomBuildHooks.surfaceProperties) return 1;
  return gGeomBuildHooks.surfaceProperties(blob, handle);
}

void GeomBuildCurveNearestPoint(const float* point, const int32_t* blob, float* u, float* near) {
  if (gGeomBuildHooks.curveNearestPoint) {
    gGeomBuildHooks.curveNearestPoint(point, blob, u, near);
    return;
  }
  // Returns the distance from the point to the curve at t and leaves the curve point in q.
  const auto at = [blob, point](double t, double* q) {
    double r[12] = {};
    int st = 0;
    CrvevlDbl(blob, t, 0, r, &st);
    for (int c = 0; c < 3; ++c) q[c] = r[c];
    return std::sqrt((r[0] - point[0]) * (r[0] - point[0]) + (r[1] - point[1]) * (r[1] - point[1]) +
                     (r[2] - point[2]) * (r[2] - point[2]));
  };
  // Sampling comes first because the distance may have several local minima, while the search
  // below narrows down just one. The samples lie 0.01 apart.
  constexpr int kSamples = 101;
  double q[3], best = HUGE_VAL;
  int bi = 0;
  for (int i = 0; i < kSamples; ++i) {
    const double d = at(static_cast<double>(i) / (kSamples - 1), q);
    if (d < best) best = d, bi = i;
  }
  // The bracket reaches one sample to either side of the best: sample 37 gives [0.36, 0.38], and
  // sample 0 is cut to [0, 0.01].
  double lo = std::max(0, bi - 1) / double(kSamples - 1), hi = std::min(kSamples - 1, bi + 1) / double(kSamples - 1);
  // Each pass drops the outer third on the side of the larger distance. After 50 passes a width of
  // 0.02 has shrunk to about 3e-11, well below float resolution near 1.
  for (int it = 0; it < 50; ++it) {
    const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
    if (at(a, q) < at(b, q))
      hi = b;
    else
      lo = a;
  }
  const double t = 0.5 * (lo + hi);
  // q still holds the last trial point of the search, so the curve is evaluated again at the final
  // parameter.
  at(t, q);
  *u = static_cast<float>(t);
  for (int c = 0; c < 3; ++c) near[c] = static_cast<float>(q[c]);
}

int GeomBuildDeleteUnassociatedGeometry() {
  return gGeomBuildHooks.deleteUnassociatedGeometry ? gGeomBuildHooks.deleteUnassociatedGeometry() : 0;
}

int GeomBuildClassifyUvOnSurface(const int32_t* blob, double u, double v) {
  if (gGeomBuildHooks.classifyUvOnSurface) return gGeomBuildHooks.classifyUvOnSurface(blob, u, v);
  constexpr double margin = 0.0001;
  // Outside gives -1, the border band 1 and the interior 0: with v = 0.5, u = 1.00005 is on the
  // border and u = 1.001 is outside. The negated test also sends NaN to -1.
  if (!(u >= -margin && u <= 1.0 + margin && v >= -margin && v <= 1.0 + margin)) return -1;
  if (u <= margin || u >= 1.0 - margin || v <= margin || v >= 1.0 - margin) return 1;
  return 0;
}

int SGM_GET_PREF_FLAG(const int* id) {
  int value = 0;
  // A preference that cannot be read counts as set, so callers get 1 both without a hook and when
  // the hook fails.
  if (!gGeomBuildHooks.logicalPreference || gGeomBuildHooks.logicalPreference(*id, &value) != 0) return 1;
  return value;
}

void GeomBuildSurfaceUvBoxScan(const int32_t* surface, int* direction, int* atZero, int* atOne, int* status) {
  *direction = *atZero = *atOne = 0;
  if (gGeomBuildHooks.surfaceUvBoxScan) {
    gGeomBuildHooks.surfaceUvBoxScan(surface, direction, atZero, atOne, status);
    return;
  }
  int flags[2] = {0, 0};
  // The flags go into a local array first, so after a failure atZero and atOne keep the zeros set
  // above.
  SURFACE_COLLAPSED_EDGES(surface, direction, flags, status);
  if (*status != 0) {
    *direction = 0;
    return;
  }
  *atZero = flags[0], *atOne = flags[1];
}

void GeomBuildCurveBox(const int32_t* blob, float* box) {
  if (gGeomBuildHooks.curveBox) {
    gGeomBuildHooks.curveBox(blob, box);
    return;
  }
  // The box is only widened, with minima in words 0 to 2 and maxima in 3 to 5, so the caller must
  // initialise it. It encloses 21 sample points; the curve may bulge beyond it between them.
  for (int i = 0; i <= 20; ++i) {
    float p[12];
    int st = 0;
    SgmCurveEvaluate(blob, static_cast<float>(i) / 20.0f, 0, p, &st);
    if (st == 1) continue;
    for (int c = 0; c < 3; ++c) box[c] = std::min(box[c], p[c]), box[3 + c] = std::max(box[3 + c], p[c]);
  }
}

void GeomBuildSampleTolerance(float* list, int* count) {
  if (gGeomBuildHooks.sampleTolerance) {
    gGeomBuildHooks.sampleTolerance(list, count);
    return;
  }
  if (*count < 2) return;
  std::sort(list, list + *count);
  int kept = 1;
  // Each value is compared with the last one kept, not with its neighbour: 0.3, 0.30005, 0.30012
  // keeps 0.3 and 0.30012. The list must be sorted for this to work.
  for (int i = 1; i < *count; ++i)
    if (list[i] - list[kept - 1] > 0.0001f) list[kept++] = list[i];
  *count = kept;
}

void GeomBuildCurveProjectOntoSurface(int32_t* curve, int32_t* surface, const int* closedU, const int* closedV,
                                      const int* poleDirection, const int* poleFlags, int* segmentCount,
                                      float* segments) {
  *segmentCount = 0;
  // The count is already 0 here, so a missing hook looks like a projection without segments.
  if (!gGeomBuildHooks.curveProjectOntoSurface) return;
  gGeomBuildHooks.curveProjectOntoSurface(curve, surface, closedU, closedV, poleDirection, poleFlags, nullptr,
                                          segmentCount, segments);
}

int GeomBuildTrimUvInOutOn(int mode, const int32_t* surface, double u, double v, double tol, double* uo, double* vo) {
  if (gGeomBuildHooks.trimUvInOutOn) {
    int nu = 0, nv = 0;
    return gGeomBuildHooks.trimUvInOutOn(mode, surface, u, v, tol, &nu, &nv, nullptr, uo, vo);
  }
  *uo = std::clamp(u, 0.0, 1.0), *vo = std::clamp(v, 0.0, 1.0);
  // 0 means the point was already in the unit square and 1 that it was moved: u = 1.2 comes back
  // as 1 with a return of 1. mode and tol play no part in this fallback.
  return (*uo == u && *vo == v) ? 0 : 1;
}

void GeomBuildLeastSquaresPlane(int32_t* blob, const int* isCurve, float* plane, int* status) {
  *status = 1;
  // Status starts as 1, so only the hook can report success.
  if (gGeomBuildHooks.leastSquaresPlane) gGeomBuildHooks.leastSquaresPlane(blob, isCurve, plane, status);
}

void GeomBuildSurfaceIsoLineBreaks(const int* dir, const float* fixed, const float* start, const float* end,
                                   const float* tol, const int32_t* surface, const int* room, float* params,
                                   int* count) {
  if (gGeomBuildHooks.surfaceIsoLineBreaks) {
    gGeomBuildHooks.surfaceIsoLineBreaks(dir, fixed, start, end, tol, surface, room, params, count);
    return;
  }
  *count = 0;
  // The fallback treats the line as one unbroken piece and returns just its two ends, or nothing
  // when there is no room for both.
  if (*room < 2) return;
  params[0] = *start, params[1] = *end;
  *count = 2;
}

void GeomBuildPickListNextPoint(const char* caller, int callerLength, const char* pick, int pickLength, int* first,
                                const int* show, int* done, int* handle, float point[3], int* status) {
  // Without a hook only status is set; the handle, done flag and point keep the caller's values.
  if (gGeomBuildHooks.pickListNextPoint) {
    gGeomBuildHooks.pickListNextPoint(caller, callerLength, pick, pickLength, first, show, done, handle, point, status);
    return;
  }
  *status = 1;
}

void GeomBuildPickListEndCreation(int* status, const int* handle, const char* caller, int callerLength, const int* show,
                                  int* done) {
  // Without a hook done is set to 1, so a caller that loops until done will stop; status is left
  // as it was.
  if (gGeomBuildHooks.pickListEndCreation) {
    gGeomBuildHooks.pickListEndCreation(status, handle, caller, callerLength, show, done);
    return;
  }
  *done = 1;
}
