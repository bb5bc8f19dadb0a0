#include "sgm/intersect/ixcommon.h"

#include "geom/eval/sgmcurve.h"
#include "geom/eval/sgmgeotol.h"
#include "geom/eval/sgmsurface.h"
#include "sgm/sgmsurface.h"

namespace sgmix {

bool curveD1(const int32_t* curve, double t, double* r) {
  double w[12] = {};
  int status = 0;
  CrvevlDbl(curve, t, 1, w, &status);
  if (status == 1) return false;
  for (int k = 0; k < 6; ++k) r[k] = w[k];
  return true;
}

bool surfaceD1(const int32_t* surface, double u, double v, double* r) {
  double w[SGM_SURFACE_RESULT_DOUBLES] = {};
  int status = 0;
  SrfevlDbl(surface, u, v, 1, w, &status);
  if (status == 1) return false;
  for (int k = 0; k < 12; ++k) r[k] = w[k];
  return true;
}

void project(const double* point, const int32_t* surface, MemWordIndex prepared, double* u, double* v, double* r) {
  SgmPointProjectToSurface(point, surface, prepared, u, v, r);
}

double geometryTolerance() {
  float tol = SGM_GEO_TOL_FALLBACK;
  if (SgmGetGeoTol(0, &tol) != 0 || !(tol > 0.0f)) tol = SGM_GEO_TOL_FALLBACK;
  return tol;
}

}  // namespace sgmix
