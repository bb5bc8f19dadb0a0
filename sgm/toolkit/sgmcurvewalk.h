// Walking along a curve by arc length, the crossing of a parameter-plane
// cubic with a straight segment, surface points at listed parameters, and
// two forwarders. Every argument by reference.
#pragma once

#include <cstdint>

// Codes of MOV_ON_CRV.
constexpr int MOV_ON_CRV_CONVERGED = 0;
constexpr int MOV_ON_CRV_END_REACHED = -1;
constexpr int MOV_ON_CRV_NO_CONVERGENCE = 1;
constexpr int MOV_ON_CRV_EVAL_FAILED = 2;
constexpr int MOV_ON_CRV_ZERO_LENGTH = 3;
constexpr int MOV_ON_CRV_ZERO_SPEED = 4;

// The parameter t at arc length ds from us, forward (direction 1, towards
// 1) or backward (towards 0), by safeguarded Newton steps on the arc length
// integrated over every span, within the bracket from us to the end, until
// the length is within eps or the bracket closes to neighbouring floats;
// totl estimates the whole length. At most maxit iterations. point is the curve point at t for statuses 0, -1
// and 1. Statuses: 0 converged; -1 the end reached first (t at the end,
// residual the length left over); 1 no convergence (three report lines on
// standard output); 2 an evaluation failed or a span could not be
// measured; 3 |totl| <= 1e-20 (nothing written); 4 zero speed.
void MOV_ON_CRV(const int32_t* curve, const float* us, const int* direction, const float* ds, const float* totl,
                const int* maxit, const float* eps, float* point, float* t, float* residual, int* iterations,
                int* status);

// Where the cubic segment (u block, v block: start, end, start tangent, end
// tangent) crosses the line from (x0, y0) to (x1, y1): of its crossings at
// segment parameters t in [0, 1], the one nearest the line's start; hit 1
// when that lies on the line (0 <= s <= 1), else 0 (also for no crossing or
// a line of zero length).
void HERMITE_COEFFS_2D(const float* segment, const float* line, int* hit, float* s, float* t);

// The surface at n parameter pairs (u, v) into records as SURFACE_POINT_GRID
// (mode 0 point; 1 point and unit normal; 2 also u, v; another mode like 1
// with ncomp >= 6). A failed evaluation (status 1) ends the list there with
// status 0; another failed evaluation gives the normal (0, 0, 1). status 1
// for a mode and ncomp that do not agree (nothing written) or a normal of
// zero length (the list ends there).
void SURFACE_POINTS_AT_PARAMS(const int32_t* surface, const int* n, const float* params, const int* ncomp,
                              const int* mode, float* records, int* status);

// Forwarders: SRFTES2 (a stub that reports its call and computes nothing)
// and SGM_NEAREST_POINT_ON_CURVE.
int SRFTES2_SHIM(const void* a1, const void* a2, const void* a3, const void* a4, const void* a5, const void* a6,
                 const void* a7, const void* a8);
void SGM_NEAREST_POINT_ON_CURVE_SHIM(const float* point, const int32_t* curve, float* u, float* nearest);
