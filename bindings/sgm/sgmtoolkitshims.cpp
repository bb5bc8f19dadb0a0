// Value shims of the geometry toolkit's by-reference routines.
#include "bindings/sgm/sgmtoolkitshims.h"

#include "geom/build/spansample.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmbicubic.h"
#include "sgm/toolkit/sgmcurveforms.h"
#include "sgm/toolkit/sgmcurveproject.h"
#include "sgm/toolkit/sgmcurvewalk.h"
#include "sgm/toolkit/sgmlsqplane.h"
#include "sgm/toolkit/sgmsurfdev.h"
#include "sgm/toolkit/sgmsurfrefit.h"

// Lets callers pass plain values to toolkit routines that want addresses. A scalar input arrives
// as the shim's own parameter and the routine gets that parameter's address, which is valid only
// until the shim returns; anything the routine wrote there would be lost. Results therefore travel
// through the pointers the caller supplied, which are forwarded unchanged. The copying refit at
// the end works the other way round and reads its scalars from addresses.
void SurfaceNearestIterB(int32_t* curve, int32_t* surface, int closedU, int closedV, int poleDirection,
                         const int* poleFlags, const float* endPoints, float* work, float tolerance, int* sampleCount,
                         int* segmentCount, float* segments) {
  CURVE_PROJECT_ONTO_SURFACE_B(curve, surface, &closedU, &closedV, &poleDirection, poleFlags, endPoints, work,
                               &tolerance, sampleCount, segmentCount, segments);
}

void SurfacePointProjectE1(const int32_t* a, const int32_t* b, float tolerance, float threshold, float* result) {
  SURFACE_POINT_PROJECT_E1(a, b, &tolerance, &threshold, result);
}

// Nothing is returned, so the outcome has to be read from status. The room value is a private
// copy, while nu and nv are the caller's own cells.
void SurfaceSplitUv(const int32_t* blob, float tol, int room, int* nu, int* nv, float* list, int* status) {
  SURFACE_SPLIT_UV(blob, &tol, &room, nu, nv, list, status);
}

void CurveFitSegmentsB(int a, float b, const int32_t* surface, int word2, int matrixFlag, const float* matrix,
                       int32_t* blob) {
  CURVE_FIT_SEGMENTS_B(&a, &b, surface, &word2, &matrixFlag, matrix, blob);
}

void SurfaceToBicubicForm(const int32_t* surface, float* patch, float* deviation, int* status) {
  SURFACE_TO_BICUBIC_FORM(surface, patch, deviation, status);
}

void SolidToTricubicForm(const int32_t* solid, float* cell, float* deviation, int* status) {
  SOLID_TO_TRICUBIC_FORM(solid, cell, deviation, status);
}

void SgmNearestPointOnCurveShim2(const float* point, const int32_t* curve, float* u, float* nearest) {
  SGM_NEAREST_POINT_ON_CURVE_SHIM(point, curve, u, nearest);
}

void SgmNearestPointOnCurve(const float* point, const int32_t* curve, float* u, float* nearest) {
  SGM_NEAREST_POINT_ON_CURVE(point, curve, u, nearest);
}

// The same u and v cells carry the start in and the answer out. A caller looping over points must
// set both back to -1 before each call, unless the last answer is meant as the next start.
void SgmNearestPointOnSurfaceList(const float* point, const int32_t* blob, float* u, float* v, float* nearest) {
  SGM_MDPTSG_PT(point, blob, u, v, nearest);
}

void HermiteCoeffs2d(const float* segment, const float* line, int* hit, float* s, float* t) {
  HERMITE_COEFFS_2D(segment, line, hit, s, t);
}

// Here option1, option2 and tolerance are dereferenced before the call, so none of them may be
// null.
int SGM_SURFACE_REFIT_COPY(const int32_t* blob, const int* option1, const int* option2, const float* tolerance,
                           int32_t* buffer) {
  return SgmRefitSurfaceBlob(blob, *option1, *option2, *tolerance, buffer);
}
