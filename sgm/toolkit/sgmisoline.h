// Iso-parameter lines of a surface traced in double precision: points whose
// polygon stays within a chord tolerance of the line, with a step predicted
// from the curvature measured between consecutive points, shrunk where its
// sagitta is too large, and points on the chord of their neighbours dropped.
#pragma once

#include <cstdint>

// Output kinds: 0 points (out1); 1 points (out1) and unit tangents along the
// line (out2); 2 values of the running parameter (out1); 3 (u, v) (out1); 4
// points (out1) and running values (out2). precision 1: the outputs are
// floats, otherwise doubles. direction 1: v runs from start to end at u =
// fixed; otherwise u runs at v = fixed. At most `room` points. Returns 0
// when the end was reached; 1 for a kind outside 0-4, a failed evaluation
// before the end, or the room filled first (count then says what was
// written).
int SgmTraceIsoLine(int kind, int precision, const int32_t* surface, int direction, double fixed, double start,
                    double end, double tolerance, int room, int* count, void* out1, void* out2);
// By-reference entry.
int SGM_TRACE_ISO_LINE(const int* kind, const int* precision, const int32_t* surface, const int* direction,
                       const double* fixed, const double* start, const double* end, const double* tolerance,
                       const int* room, int* count, void* out1, void* out2);

// ---- iso-line sampling in single precision ---------------------------------
// dir 1: u = fixed and v runs from start to end; dir 2: v = fixed and u runs.
// Rows from row 1: points (3 reals), unit tangents along the running
// parameter (3), running values (1). Every argument by reference.
//
// n points at equal steps of the running parameter (nothing for n <= 1;
// stops at a failed evaluation).
void SURFACE_GRID_EVAL_E1(const int* dir, const float* fixed, const float* start, const float* end,
                          const int32_t* surface, const int* n, float* points);
// Samples placed so that the polygon stays within the chord tolerance, at
// most room; count 0 for room < 2, start > end or a failed first sample.
void SURFACE_GRID_EVAL_E2(const int* dir, const float* fixed, const float* start, const float* end, const float* tol,
                          const int32_t* surface, const int* room, float* points, float* tangents, int* count);
void SURFACE_GRID_EVAL_E3(const int* dir, const float* fixed, const float* start, const float* end, const float* tol,
                          const int32_t* surface, const int* room, float* params, int* count);
void SURFACE_GRID_EVAL_E4(const int* dir, const float* fixed, const float* start, const float* end, const float* tol,
                          const int32_t* surface, const int* room, float* points, float* params, int* count);
// Points of the double-precision trace (SgmTraceIsoLine, kind 0).
void POINT_DBL_FORWARD(const int* dir, const float* fixed, const float* start, const float* end, const float* tol,
                       const int32_t* surface, const int* room, float* points, int* count);
