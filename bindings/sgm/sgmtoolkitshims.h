// Value shims of the geometry toolkit's by-reference routines: each takes
// the routine's arguments in the same order, the scalars the routine reads
// by value, and passes those as the address of a copy; the rest pass
// through. Each returns what its routine returns.
#pragma once

#include <cstdint>

// A curve projected into a surface's parameter square
// (CURVE_PROJECT_ONTO_SURFACE_B).
void SurfaceNearestIterB(int32_t* curve, int32_t* surface, int closedU, int closedV, int poleDirection,
                         const int* poleFlags, const float* endPoints, float* work, float tolerance, int* sampleCount,
                         int* segmentCount, float* segments);
// The largest distance of surface a from surface b (SURFACE_POINT_PROJECT_E1).
void SurfacePointProjectE1(const int32_t* a, const int32_t* b, float tolerance, float threshold, float* result);
// The break parameters of a surface within tol (SURFACE_SPLIT_UV).
void SurfaceSplitUv(const int32_t* blob, float tol, int room, int* nu, int* nv, float* list, int* status);
// A form-110 curve blob on a surface (CURVE_FIT_SEGMENTS_B).
void CurveFitSegmentsB(int a, float b, const int32_t* surface, int word2, int matrixFlag, const float* matrix,
                       int32_t* blob);
// Bezier forms of a surface and a solid (SURFACE_TO_BICUBIC_FORM,
// SOLID_TO_TRICUBIC_FORM).
void SurfaceToBicubicForm(const int32_t* surface, float* patch, float* deviation, int* status);
void SolidToTricubicForm(const int32_t* solid, float* cell, float* deviation, int* status);
// Nearest points on a curve (SGM_NEAREST_POINT_ON_CURVE_SHIM and
// SGM_NEAREST_POINT_ON_CURVE).
void SgmNearestPointOnCurveShim2(const float* point, const int32_t* curve, float* u, float* nearest);
void SgmNearestPointOnCurve(const float* point, const int32_t* curve, float* u, float* nearest);
// The trimming-aware nearest point of a surface (SGM_MDPTSG_PT): u and v
// start at -1 for no start and return the parameters of the nearest point
// of the face, whose three coordinates go to nearest; an answer outside the
// trimming loops of a trimmed surface moves to the nearest boundary point.
void SgmNearestPointOnSurfaceList(const float* point, const int32_t* blob, float* u, float* v, float* nearest);
// The crossing of a planar Hermite segment with a line (HERMITE_COEFFS_2D).
void HermiteCoeffs2d(const float* segment, const float* line, int* hit, float* s, float* t);

// By-reference entry of the copying surface refit (SgmRefitSurfaceBlob):
// options and tolerance read from their addresses; the refit's status.
int SGM_SURFACE_REFIT_COPY(const int32_t* blob, const int* option1, const int* option2, const float* tolerance,
                           int32_t* buffer);
