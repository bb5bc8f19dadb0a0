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

namespace {

// Newton steps on the foot-point condition from a guess inside the
// parameter square; false (nothing written) when they leave the square,
// meet a Hessian that is not positive definite or do not converge.
bool localFoot(const double* point, const int32_t* surface, double* uio, double* vio, double* r) {
  double u = *uio, v = *vio, w[SGM_SURFACE_RESULT_DOUBLES];
  for (int it = 0; it < 10; ++it) {
    int status = 0;
    SrfevlDbl(surface, u, v, 3, w, &status);
    if (status == 1) return false;
    double d[3];
    sub(w, point, d);
    const double* su = w + 6;
    const double* sv = w + 9;
    const double g0 = dot(d, su), g1 = dot(d, sv);
    const double h00 = dot(su, su) + dot(d, w + 12), h11 = dot(sv, sv) + dot(d, w + 15);
    const double h01 = dot(su, sv) + dot(d, w + 18);
    const double det = h00 * h11 - h01 * h01;
    if (!(h00 > 0.0) || !(det > 1e-24 * (h00 * h11 + 1e-300))) return false;
    const double du = -(h11 * g0 - h01 * g1) / det, dv = -(h00 * g1 - h01 * g0) / det;
    // Converged: the step left is below 1e-10 in the parameters, and the
    // evaluation at hand is returned with its parameters.
    if (std::fabs(du) + std::fabs(dv) <= 1e-10) {
      for (int k = 0; k < 12; ++k) r[k] = w[k];
      *uio = u, *vio = v;
      return true;
    }
    u += du, v += dv;
    if (u < 0.0 || u > 1.0 || v < 0.0 || v > 1.0) return false;
  }
  return false;
}

}  // namespace

void project(const double* point, const int32_t* surface, MemWordIndex prepared, double* u, double* v, double* r) {
  if (*u >= 0.0 && *u <= 1.0 && *v >= 0.0 && *v <= 1.0 && localFoot(point, surface, u, v, r)) return;
  SgmPointProjectToSurface(point, surface, prepared, u, v, r);
}

double geometryTolerance() {
  float tol = SGM_GEO_TOL_FALLBACK;
  if (SgmGetGeoTol(0, &tol) != 0 || !(tol > 0.0f)) tol = SGM_GEO_TOL_FALLBACK;
  return tol;
}

}  // namespace sgmix
