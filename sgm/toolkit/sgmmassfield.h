// Mass properties of curves and surfaces under a density field: every
// Gauss sample weighted by the field's value at the sample point expressed
// in the frame (a 4 x 4 matrix by columns), 9 points per direction, one
// piece per span (curves: between break points at tolerance 0.01; surfaces:
// the unit square as one cell, a trimmed surface over its trimmed region).
// The field values come from the entry the field layer installs for line
// integrals. By-reference routines, then their value-argument entries.
#pragma once

#include <cstdint>

// Centroids: 0; -1 for a weighted measure that is not positive (centroid
// untouched); 1 when a sample point does not evaluate, and for the surface
// form when a sample's field value fails.
int CRV_CENTROID_FIELD(const int32_t* curve, const int* field, const float* frame, float* moments, float* length,
                       float* centroid);
// trimTol: the trimmed region's tolerance (0.005 when not positive); the
// strip integration of the trimmed region works without one.
int SRF_CENTROID_FIELD(const int32_t* surface, const int* field, const float* frame, const float* trimTol,
                       float* moments, float* area, float* centroid);
// The k coordinate of the centroid of the shell swept by revolving the
// curve, drawn in the plane of axes k and j, about axis k; 1 for another
// pair (nothing written).
int CRV_REVOLVED_CENTROID_FIELD(const int32_t* curve, const int* field, const float* frame, const int* k, const int* j,
                                float* moments, float* mass, float* centroid);
// Inertia tensors about the origin (Ixx, Ixy, Ixz, Iyy, Iyz, Izz, products
// negated) times rho: 1 (tensor untouched) when a sample point does not
// evaluate, for the surface form also when a sample's field value fails, and
// for the revolved form for another pair; else 0.
int CRV_INERTIA_FIELD(const int32_t* curve, const int* field, const float* frame, const float* rho, float* tensor);
int SRF_INERTIA_FIELD(const int32_t* surface, const int* field, const float* frame, const float* rho,
                      const float* trimTol, float* tensor);
int CRV_REVOLVED_INERTIA_FIELD(const int32_t* curve, const int* k, const int* j, const int* field, const float* frame,
                               const float* rho, float* tensor);

int SgmCalcCurveCentroidField(const int32_t* curve, int field, const float* frame, float* moments, float* length,
                              float* centroid);
int SgmCalcSurfaceCentroidField(const int32_t* surface, int field, const float* frame, float trimTol, float* moments,
                                float* area, float* centroid);
int SgmCalcCurveRevolvedCentroidField(const int32_t* curve, int field, const float* frame, int k, int j, float* moments,
                                      float* mass, float* centroid);
int SgmCalcCurveInertiaField(const int32_t* curve, int field, const float* frame, float rho, float* tensor);
int SgmCalcSurfaceInertiaField(const int32_t* surface, int field, const float* frame, float rho, float trimTol,
                               float* tensor);
int SgmCalcCurveRevolvedInertiaField(const int32_t* curve, int k, int j, int field, const float* frame, float rho,
                                     float* tensor);
