// Lengths of curves, areas of surfaces and volumes of solids, from their
// blobs or from the stored geometry by id. The integrals run by Gauss
// quadrature over the unit parameter ranges of the evaluators.
#pragma once

#include <cstdint>

// Statuses of a curve, surface or solid that cannot be evaluated.
constexpr int SGM_STS_CURVE_NOT_EVALUATED = 38000450;
constexpr int SGM_STS_SURFACE_NOT_EVALUATED = 38000451;
constexpr int SGM_STS_SOLID_NOT_EVALUATED = 38000452;

// Length of a curve: word 20 when it is positive (a known length), else the integral of
// |dP/dt| over t in [0, 1]; -1 when the curve cannot be evaluated.
double SgmBlobCurveLength(const int32_t* blob);
// Volume of a solid: the integral of |det(dP/du, dP/dv, dP/dw)| over the unit
// cube; -1 when the solid cannot be evaluated.
double SgmBlobSolidVolume(const int32_t* blob);

// The measures of stored geometry by id (single precision): 0; the blob
// read's status (38000003 for no blob); 38000450, 38000451 or 38000452 when
// the curve, surface or solid cannot be evaluated. The output is 0 on every
// failure.
int SgmGetCurveLength(int curveId, float* length);
int SgmGetSurfaceArea(int surfaceId, float* area);
int SgmGetSolidVolume(int solidId, float* volume);
