/*
 * Adapts the general curve and surface integrators to density-weighted mass properties. A routine
 * picks an integrand and its number of sums, one of two local helpers integrates it with the field
 * and frame passed straight through, and the sums are then divided by the mass or scaled into a
 * tensor. The routines with pointer arguments do the work, and the SgmCalc entries take the
 * addresses of their value arguments and forward them. Results are written after the integration
 * has succeeded, so a status of 1 leaves the caller's arrays as they were.
 */
#include "sgm/toolkit/sgmmassfield.h"

#include <algorithm>

#include "sgm/sgmmassprop.h"
#include "sgm/toolkit/sgmintegcurve.h"

namespace {

// Shared by both helpers, so a change here alters the accuracy and cost of curves and surfaces
// alike.
constexpr int kFieldPoints = 9;

// The curve's sums of the integrand (m values), one piece per span; the
// integration's status.
int fieldCurve(const int32_t* curve, SgmCurveIntegrand fn, int m, const int* field, const float* frame, float* sums) {
  // The integrator reads its settings through pointers, hence the named locals; k asks for one
  // piece.
  const int n = kFieldPoints, k = 1, close = 0;
  // Starts the sums at zero so that they hold defined values even when the integration stops
  // early.
  std::fill(sums, sums + m, 0.0f);
  return INTEG_CURVE(curve, fn, &n, &k, &close, &m, field, frame, sums);
}

// The surface's sums over the unit square as one cell; the field's status.
int fieldSurface(const int32_t* surface, SgmSampleIntegrand fn, int m, const int* field, const float* frame,
                 float* sums) {
  const int n = kFieldPoints, k = 1;
  // The surface integrator reports through its last argument, not through a return value as the
  // curve one does.
  int st = 0;
  INTEG_SURFACE(surface, fn, &n, &k, &m, field, frame, sums, &st);
  return st;
}

}  // namespace

int CRV_CENTROID_FIELD(const int32_t* curve, const int* field, const float* frame, float* moments, float* length,
                       float* centroid) {
  // Slots 0 to 2 receive the first moments and slot 3 the weighted length that divides them.
  float sums[4];
  if (fieldCurve(curve, CRV_INTEGRAND_CENTROID, 4, field, frame, sums) != 0) return 1;
  std::copy(sums, sums + 3, moments);
  *length = sums[3];
  const int three = 3;
  // Moments (2, 4, 0) with a weighted length of 2 give the centroid (1, 2, 0). Moments and length
  // are already stored here, so they stay available when the division is refused.
  return INTEG_DIVIDE_BY_MASS(moments, length, &three, centroid);
}

int SRF_CENTROID_FIELD(const int32_t* surface, const int* field, const float* frame, const float* /*trimTol*/,
                       float* moments, float* area, float* centroid) {
  float sums[4];
  if (fieldSurface(surface, SRF_INTEGRAND_CENTROID, 4, field, frame, sums) != 0) return 1;
  std::copy(sums, sums + 3, moments);
  *area = sums[3];
  const int three = 3;
  return INTEG_DIVIDE_BY_MASS(moments, area, &three, centroid);
}

int CRV_REVOLVED_CENTROID_FIELD(const int32_t* curve, const int* field, const float* frame, const int* k, const int* j,
                                float* moments, float* mass, float* centroid) {
  // The selector yields null for an axis pair it does not serve, which must be tested before the
  // pointer reaches the integrator.
  const SgmCurveIntegrand fn = SgmCurveRevolvedCentroidIntegrand(*k, *j);
  if (fn == nullptr) return 1;
  float sums[2];
  if (fieldCurve(curve, fn, 2, field, frame, sums) != 0) return 1;
  // A shell of revolution has its centroid on the axis, so the two other coordinates are zero and
  // one moment is enough.
  std::fill(moments, moments + 3, 0.0f);
  std::fill(centroid, centroid + 3, 0.0f);
  // Axis numbers count from 1: k = 3 fills moments[2], and the division below works on that single
  // slot.
  moments[*k - 1] = sums[0];
  *mass = sums[1];
  const int one = 1;
  return INTEG_DIVIDE_BY_MASS(moments + *k - 1, mass, &one, centroid + *k - 1);
}

int CRV_INERTIA_FIELD(const int32_t* curve, const int* field, const float* frame, const float* rho, float* tensor) {
  // Six sums suffice because the tensor is symmetric; rho enters in the scaling afterwards, not in
  // the integration.
  float sums[6];
  if (fieldCurve(curve, CRV_INTEGRAND_INERTIA, 6, field, frame, sums) != 0) return 1;
  INERTIA_TENSOR_SCALE(sums, rho, tensor);
  return 0;
}

int SRF_INERTIA_FIELD(const int32_t* surface, const int* field, const float* frame, const float* rho,
                      const float* /*trimTol*/, float* tensor) {
  float sums[6];
  if (fieldSurface(surface, SRF_INTEGRAND_INERTIA, 6, field, frame, sums) != 0) return 1;
  INERTIA_TENSOR_SCALE(sums, rho, tensor);
  return 0;
}

// Here k and j come before the field, unlike in the revolved centroid routine. All three are int
// pointers, so a swapped order would still compile.
int CRV_REVOLVED_INERTIA_FIELD(const int32_t* curve, const int* k, const int* j, const int* field, const float* frame,
                               const float* rho, float* tensor) {
  const SgmCurveIntegrand fn = SgmCurveRevolvedInertiaIntegrand(*k, *j);
  if (fn == nullptr) return 1;
  // Rotational symmetry makes the two moments across the axis equal and the products zero, so two
  // sums determine the tensor once k is known.
  float sums[2];
  if (fieldCurve(curve, fn, 2, field, frame, sums) != 0) return 1;
  REVOLVE_MOMENTS(sums, rho, k, tensor);
  return 0;
}

int SgmCalcCurveCentroidField(const int32_t* curve, int field, const float* frame, float* moments, float* length,
                              float* centroid) {
  return CRV_CENTROID_FIELD(curve, &field, frame, moments, length, centroid);
}

int SgmCalcSurfaceCentroidField(const int32_t* surface, int field, const float* frame, float trimTol, float* moments,
                                float* area, float* centroid) {
  return SRF_CENTROID_FIELD(surface, &field, frame, &trimTol, moments, area, centroid);
}

int SgmCalcCurveRevolvedCentroidField(const int32_t* curve, int field, const float* frame, int k, int j, float* moments,
                                      float* mass, float* centroid) {
  return CRV_REVOLVED_CENTROID_FIELD(curve, &field, frame, &k, &j, moments, mass, centroid);
}

int SgmCalcCurveInertiaField(const int32_t* curve, int field, const float* frame, float rho, float* tensor) {
  return CRV_INERTIA_FIELD(curve, &field, frame, &rho, tensor);
}

int SgmCalcSurfaceInertiaField(const int32_t* surface, int field, const float* frame, float rho, float trimTol,
                               float* tensor) {
  return SRF_INERTIA_FIELD(surface, &field, frame, &rho, &trimTol, tensor);
}

int SgmCalcCurveRevolvedInertiaField(const int32_t* curve, int k, int j, int field, const float* frame, float rho,
                                     float* tensor) {
  return CRV_REVOLVED_INERTIA_FIELD(curve, &k, &j, &field, frame, &rho, tensor);
}
