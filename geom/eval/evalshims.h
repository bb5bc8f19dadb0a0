// The per-form evaluators under their form names in the by-reference
// convention, and by-value shims of the by-reference evaluators and
// toolkit routines.
//
// A by-reference entry takes every argument by address and calls the
// routine that holds the form's evaluation. A shim takes integers and reals
// by value, keeps a copy of each in its frame (single-precision reals stay
// single precision, doubles stay double) and passes the copies' addresses
// with the pointer arguments untouched: a routine that writes through a
// parameter (clamping it in place) changes the shim's copy, never its
// caller's value. A shim of a routine that returns a value returns it;
// neither kind checks or reports anything of its own.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// Curve forms (form data, t, order, result of 12 doubles, status): 101
// Hermite segments, 102 rational B-spline, 103 power segments, 104 arc, 106
// line, 107 conic, 108 polyline, 109 rational Bezier segments, 114
// double-precision monomial segments, 116 monomial segments, 117 bundle
// (order 10 (K - 1) + derivative order asks for K members, a block of 12
// doubles each); 111 one Bezier cubic, without a status.
void CrvevlDblForm101(const int32_t* data, const double* t, const int* order, double* result, int* status);
void CrvevlDblForm102(const int32_t* data, const double* t, const int* order, double* result, int* status);
void CrvevlDblForm103(const int32_t* data, const double* t, const int* order, double* result, int* status);
void CrvevlDblForm104(const int32_t* data, const double* t, const int* order, double* result, int* status);
void CrvevlDblForm106(const int32_t* data, const double* t, const int* order, double* result, int* status);
void CrvevlDblForm107(const int32_t* data, const double* t, const int* order, double* result, int* status);
void CrvevlDblForm108(const int32_t* data, const double* t, const int* order, double* result, int* status);
void CrvevlDblForm109(const int32_t* data, const double* t, const int* order, double* result, int* status);
void CrvevlDblForm111(const int32_t* data, const double* t, const int* order, double* result);
void CrvevlDblForm114(const int32_t* data, const double* t, const int* order, double* result, int* status);
void CrvevlDblForm116(const int32_t* data, const double* t, const int* order, double* result, int* status);
void CrvevlDblForm117(const int32_t* data, const double* t, const int* order, double* result, int* status);
// Offset curve (form 113) from its data, t, the base curve's point and
// first three derivatives at t (12 doubles), order, result, status.
void CrvevlDblForm113Core(const int32_t* data, const double* t, const double* base, const int* order, double* result,
                          int* status);
// Parameter-plane piecewise Hermite record of a curve on a surface (kind 2
// or 12; status 1 for another kind): u, v and their derivatives.
void PIECEWISE_CURVE_EVAL_DBL(const int32_t* record, const double* t, const int* order, double* result, int* status);

// Surface of revolution (form 1004) from its data, S, T, order, the
// profile's point and derivatives at S (12 doubles), tolerance, the
// 21-double work array of SrfevlDbl and status.
void SrfevlDblForm1004Core(const int32_t* data, const double* s, const double* t, const int* order,
                           const double* profile, const float* tol, double* work, int* status);
// Parameter maps of a ruled surface (form 1005) at S: the two curve
// parameters with their first three derivatives (4 doubles each) and the
// 1-based word positions of the two curves.
void RULED_PARAM_MAP_DBL(const int32_t* data, const double* s, const int* order, double* map1, double* map2, int* pos1,
                         int* pos2);
// The same in single precision: S, and the two maps (4 reals each).
void RULED_PARAM_MAP(const int32_t* data, const float* s, const int* order, float* map1, float* map2, int* pos1,
                     int* pos2);
// Bicubic Hermite correction patch of a generalized Coons surface (form
// 1018) into the work-array layout.
void SOLID_HERMITE_EVAL_B(const int32_t* patch, const double* s, const double* t, const int* order, const float* tol,
                          double* work, int* status);
// One rational power patch of form 1022: orders ku, kv, rational flag, the
// patch's coefficients, the local S and T, order, tolerance, work, status.
void SrfevlDblForm1022Core(const int* ku, const int* kv, const int* rational, const int32_t* coeffs, double* s,
                           double* t, const int* order, const float* tol, double* work, int* status);

// Solid forms 2003 (block) and 2013 (grid of Bezier cells): form data, u,
// v, w, order, result in the layout of SolevlDbl, status.
void SolevlDblForm2003(const int32_t* data, const double* u, const double* v, const double* w, const int* order,
                       double* result, int* status);
void SolevlDblForm2013(const int32_t* data, const double* u, const double* v, const double* w, const int* order,
                       double* result, int* status);
// Revolution of a surface record (21 doubles) about the axis data: angle
// offset, w clamped to [0, 1] in place, order, result, status.
void REVOLVE_EVAL_DBL(const int32_t* axis, const double* offset, const double* surface, double* w, const int* order,
                      double* result, int* status);

// By-value shims of the per-form evaluators.
void CrvevlDblForm101Shim(const int32_t* data, double t, int order, double* result, int* status);
void CrvevlDblForm102Shim(const int32_t* data, double t, int order, double* result, int* status);
void CrvevlDblForm103Shim(const int32_t* data, double t, int order, double* result, int* status);
void CrvevlDblForm104Shim(const int32_t* data, double t, int order, double* result, int* status);
void CrvevlDblForm106Shim(const int32_t* data, double t, int order, double* result, int* status);
void CrvevlDblForm107Shim(const int32_t* data, double t, int order, double* result, int* status);
void CrvevlDblForm108Shim(const int32_t* data, double t, int order, double* result, int* status);
void CrvevlDblForm109Shim(const int32_t* data, double t, int order, double* result, int* status);
void CrvevlDblForm111Shim(const int32_t* data, double t, int order, double* result);
void CrvevlDblForm114Shim(const int32_t* data, double t, int order, double* result, int* status);
void CrvevlDblForm116Shim(const int32_t* data, double t, int order, double* result, int* status);
void CrvevlDblForm117Shim(const int32_t* data, double t, int order, double* result, int* status);
void CrvevlDblForm113CoreShim(const int32_t* data, double t, const double* base, int order, double* result,
                              int* status);
void PIECEWISE_CURVE_EVAL_DBL_SHIM(const int32_t* record, double t, int order, double* result, int* status);

// Surface forms (form data, S, T, order, tolerance, work, status); 1003
// holds sub-types 1 to 4, 1011 has no tolerance, 1020 takes the no-clamp
// flag (header word 24) before the tolerance.
void SrfevlDblForm1001Shim(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1003Shim(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1007Shim(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1009Shim(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1011Shim(const int32_t* data, double s, double t, int order, double* work, int* status);
void SrfevlDblForm1020Shim(const int32_t* data, double s, double t, int order, int noClamp, float tol, double* work,
                           int* status);
void SrfevlDblForm1022Shim(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1004CoreShim(const int32_t* data, double s, double t, int order, const double* profile, float tol,
                               double* work, int* status);
void RULED_PARAM_MAP_DBL_SHIM(const int32_t* data, double s, int order, double* map1, double* map2, int* pos1,
                              int* pos2);
void RULED_PARAM_MAP_SHIM(const int32_t* data, float s, int order, float* map1, float* map2, int* pos1, int* pos2);
void SOLID_HERMITE_EVAL_B_SHIM(const int32_t* patch, double s, double t, int order, float tol, double* work,
                               int* status);
void SrfevlDblForm1001CoreShim(int a, int b, int d, int c, const int32_t* uKnots, const int32_t* vKnots, double u,
                               double v, double* uBasis, double* vBasis, int coords, const int32_t* points,
                               const int32_t* weights, double* products, double* rationalProducts, int rational,
                               int three, double* block1, double* block2, int n, float tol, double* out);
void SrfevlDblForm1022CoreShim(int ku, int kv, int rational, const int32_t* coeffs, double s, double t, int order,
                               float tol, double* work, int* status);
void TRIM_LOOP_SEGMENT_EVAL_SHIM(const float* segment, double t, int order, double* result);

void SolevlDblForm2003Shim(const int32_t* data, double u, double v, double w, int order, double* result, int* status);
void SolevlDblForm2013Shim(const int32_t* data, double u, double v, double w, int order, double* result, int* status);
void REVOLVE_EVAL_DBL_SHIM(const int32_t* axis, double offset, const double* surface, double w, int order,
                           double* result, int* status);

// By-value shims of the trimming-loop classifiers (loops, u, v, optional
// loop-box block, out code).
void TRIM_LOOP_CLASSIFY_SHIM(const int32_t* loops, double u, double v, int* code);
void TRIM_LOOP_CLASSIFY_B_SHIM(const int32_t* loops, double u, double v, MemWordIndex boxes, int* code);
void TRIM_LOOP_CLASSIFY_F_SHIM(const int32_t* loops, float u, float v, int* code);
void TRIM_LOOP_CLASSIFY_B_F_SHIM(const int32_t* loops, float u, float v, MemWordIndex boxes, int* code);

// By-value shims of the single-precision toolkit routines.
void UNIFORM_KNOTS_SHIM(int m, int k, float* knots, int* status);
void SPLINE_TANGENTS_SHIM(const float* points, float* given, float* tangents, const int* flags, int m, float* work);
void CONIC_EVAL_SHIM(const float* record, float t, int order, float* result, int* status);
void PIECEWISE_CURVE_EVAL_SHIM(const int32_t* record, float t, int order, float* result, int* status);
void BEZIER_SEGMENT_EVAL_SHIM(const float* record, float t, int order, float* result);
void CURVE_PARAM_CLAMP_EVAL_SHIM(const float* record, float t, int order, float* result);
void HERMITE_SPLINE_SURFACE_EVAL_SHIM(const int32_t* record, float u, float v, int order, float* result, int* status);
void BEZIER_SOLID_EVAL_SHIM(const float* cell, float u, float v, float w, int order, float* result, int* status);
void AXIS_RECORD_BUILD_SHIM(const float* p, float* tp, const float* q, float* tq, float* segment);
