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

// Statuses of the solid modeller's volume: the body is not found, its mass
// properties fail, the model's length scale cannot be read.
constexpr int SGM_STS_PS_BODY_NOT_FOUND = 31;
constexpr int SGM_STS_PS_MASS_PROPS_FAILED = 2;
constexpr int SGM_STS_PS_NO_SCALE = 11;

// The measures of stored geometry by id, in single precision. Every routine
// returns 0 or the status of its first failing step (13000097, 13000122 or
// 13000098 for an unknown curve, surface or solid id), which it prints as
// "sgm/toolkit/<routine> <line>: status = <status>" and tracks when
// AppIsOtherEdition() gives 0.
//
// The curve's cached length (blob word 20) as stored: -1 when it was never
// computed. The output is untouched on failure.
int SgmGetCurveLength(int curveId, float* length);
// The surface's cached area (word 26), else the area of its blob, computed
// and kept in the stored blob. -1 on failure; 38000451 (no report) when the
// area cannot be computed.
int SgmGetSurfaceArea(int surfaceId, float* area);
// The solid's cached volume (word 27, a NaN counting as unknown), else
// computed and kept in the stored blob: by the solid modeller for a solid of
// a modeller's model; by integrating the blob for a solid of its own
// definition (38000452 without a report when that fails); by integrating
// its boundary faces (VolSolW) for face-bounded forms 2002, 2010, 2011 and
// 2014 (1000025 when a work buffer cannot be had). Nothing is kept on
// failure.
int SgmGetSolidVolume(int solidId, float* volume);
// The volume of a solid linked to a solid-modeller body, as the modeller
// tools give it (PsSolidMassProps: the body's density attribute set to 1
// when not positive, the volume scaled by the placement): 0, 31 when the
// body tag cannot be read, 2 when the mass properties fail, 11 when the
// placement cannot be read. The modeller tools fill it at start-up; without
// it the volume answers 2.
using SgmSolidMassPropsFn = int (*)(int solidId, double* volume);
void SgmSetSolidMassPropsHook(SgmSolidMassPropsFn fn);
