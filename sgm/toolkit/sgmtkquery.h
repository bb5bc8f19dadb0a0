// Small queries of the toolkit on stored and given geometry: the deviation
// of two curves by id, which plan positions a surface covers, the
// iso-parametric curve of a surface, and single-precision fronts of the
// trimming-boundary kernels.
#pragma once

#include <cstdint>

// Deviation of two stored curves (SGM_CVCOMP; -1 until measured). A
// tolerance not above 0 is replaced by the geometry tolerance (0.005 when it
// cannot be read). 0, or the first failing read's status (reported).
int SgmCurveCompare(int curveId1, int curveId2, float tolerance, float* deviation);

// Of the n plan positions (X[i], Y[i]), the 1-based indices of those the
// surface of the label covers: the surface's nearest point to (X[i], Y[i],
// 0) lies within the geometry tolerance in plan and, on a trimmed surface,
// inside or on its trimming loops. status 0; the status of the label
// lookup or the surface read; 1 when the work memory is refused. Every
// argument by reference.
void QUERY_PTS_ON_SURF(const int* n, const int* label, const float* X, const float* Y, int* count, int* indices,
                       int* status);

// The iso-parametric curve (form 110, word 2 = 52054) of the surface with
// the selector at the value; 0.
int SgmCreateCurveOnSurface(int selector, float value, const int32_t* surface, int32_t* curve);

// Single-precision fronts of CLOSEST_POINT_TO_BOUNDARY_DBL and of the
// trimming-loop point search (over the trimming data of a trimmed surface;
// a surface without trimming data leaves the outputs as they are): u and v
// widened, the three real results rounded; 0.
int CLOSEST_POINT_TO_BOUNDARY(const int32_t* blob, const float* u, const float* v, float* bu, float* bv, float* bt,
                              int* loop, int* segment);
int TRIM_LOOP_POINT_EVAL_SHIM(const int32_t* blob, const float* u, const float* v, float* bu, float* bv, float* bt,
                              int* loop, int* segment);
// By-value entries of CLOSEST_POINT_TO_BOUNDARY and
// TRIM_LOOP_POINT_EVAL_SHIM.
int SgmClosestPointToBoundary(const int32_t* blob, float u, float v, float* bu, float* bv, float* bt, int* loop,
                              int* segment);
int TrimLoopPointEval(const int32_t* blob, float u, float v, float* bu, float* bv, float* bt, int* loop, int* segment);
