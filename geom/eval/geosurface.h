// Surface evaluation: the double-precision dispatcher over surface forms
// 1001 to 1050, the analytic per-form evaluators, the single-precision
// front and the trimmed test.
//
// A surface blob holds its form in word 0, its length in word 1, the
// placement flag in word 3, the orientation code (0..7) in word 4, the
// header length h in word 5 (28), the 3 x 4 placement matrix in words 6 to
// 17, the ranges of its two internal parameters in words 18 to 21, the
// closed flags in words 22 and 23, the extrapolation flag in word 24 and the
// cached area in word 26; its form data D start at word h - 1.
#pragma once

#include <cstdint>

#include "geom/eval/geosurfutil.h"

constexpr int32_t SGM_SURFACE_FORM_FIRST = 1001;
constexpr int32_t SGM_SURFACE_FORM_LAST = 1050;
constexpr int32_t SGM_SURFACE_FORM_BSPLINE = 1001;
constexpr int32_t SGM_SURFACE_FORM_TRIMMED = 1002;
constexpr int32_t SGM_SURFACE_FORM_PATCH_NETWORK = 1003;
constexpr int32_t SGM_SURFACE_FORM_REVOLUTION = 1004;
constexpr int32_t SGM_SURFACE_FORM_RULED = 1005;
constexpr int32_t SGM_SURFACE_FORM_TABULATED = 1006;
constexpr int32_t SGM_SURFACE_FORM_BEZIER_NET = 1007;
constexpr int32_t SGM_SURFACE_FORM_BEZIER_PATCH = 1009;
constexpr int32_t SGM_SURFACE_FORM_CAD_FACE = 1010;
constexpr int32_t SGM_SURFACE_FORM_COONS = 1011;
constexpr int32_t SGM_SURFACE_FORM_OFFSET = 1012;
constexpr int32_t SGM_SURFACE_FORM_PLANE = 1013;
constexpr int32_t SGM_SURFACE_FORM_CYLINDER = 1014;
constexpr int32_t SGM_SURFACE_FORM_CONE = 1015;
constexpr int32_t SGM_SURFACE_FORM_TORUS = 1016;
constexpr int32_t SGM_SURFACE_FORM_POWER_GRID = 1020;
constexpr int32_t SGM_SURFACE_FORM_VISION = 1021;
constexpr int32_t SGM_SURFACE_FORM_POWER_SPLINE = 1022;
constexpr int32_t SGM_SURFACE_FORM_TWO_RAIL_SWEEP = 1027;
constexpr int32_t SGM_SURFACE_FORM_COMPOSITE_TRIM = 1030;
constexpr int32_t SGM_SURFACE_FORM_REFERENCE = 1031;
constexpr int32_t SGM_SURFACE_FORM_SPHERE = 1032;
constexpr int32_t SGM_SURFACE_FORM_ELLIPSOID = 1038;
constexpr int32_t SGM_SURFACE_FORM_FRAME_CONE = 1039;
constexpr int32_t SGM_SURFACE_FORM_FRAME_SPHERE = 1040;
constexpr int32_t SGM_SURFACE_FORM_FRAME_TORUS = 1041;
constexpr int SGM_SURFACE_HEADER_LENGTH = 28;

// Point and derivatives of a surface blob at (u, v). order <= 0 fills the
// point, 1 the point, normal and first derivatives, 2 adds the pure second
// derivatives, 3 or more the mixed one. status: 0; 1 (nothing written) for a
// bad form or orientation, a reference that cannot be followed, a form
// without an evaluator or a failed evaluation; 2 for a degenerate normal
// (result written).
void SrfevlDbl(const int32_t* blob, double u, double v, int order, double* result, int* status);
// The caller's (u, v) at which SrfevlDbl evaluates the blob's own unit
// parameters (s, t) under orientation code 0 to 7 (the inverse of its
// mapping; other codes leave the pair as it is).
void SrfevlCallerParams(int code, float* u, float* v);
// Whether a surface blob holds its whole header, starts its form data
// inside its stated length (word 1) and holds there the form data its
// evaluator reads: counts, knots, breakpoints, control points, patch
// directories, tessellation tables, and every nested curve or surface blob
// whole inside it with its own data fitting (SgmCurveFormDataFits for
// curves). Forms evaluated elsewhere (faces of the solid modeller,
// composite trim surfaces, references) answer true once the header fits.
bool SgmSurfaceFormDataFits(const int32_t* blob);
// The same check in constant work for a power grid (form 1020), also one
// nested in another form: its counts and cell directory only, each cell's
// entry being checked by the evaluation that reads it
// (SrfevlDblForm1020InWords). The evaluator's own check.
bool SgmSurfaceFormDataFitsForEvaluation(const int32_t* blob);
// Whether a surface blob's placement, parameter ranges and the reals of its
// form data (knots, breakpoints, weights, control points, patch
// coefficients, the constants of analytic forms, the trimming box and the
// parent of a trimmed surface, the curves of swept and extruded forms) are
// all finite; false as well when its data do not fit
// (SgmSurfaceFormDataFits).
bool SgmSurfaceRealsFinite(const int32_t* blob);
// Normal through the cofactor matrix of the linear part of a 3 x 4
// placement matrix (12 single-precision reals); returns 0.
int SrfevlDblTransformNormal(const int32_t* matrix, double* normal);

// The degenerate-normal recovery shared by the analytic forms: the normal
// of a full work array (vectors 2 to 6 set) is formed, and where it is
// shorter than tol replaced by a substitute from the second derivatives
// toward the collapsed edge, scaled to length 0.0001; status 0, or 2 when
// no substitute can be formed.
void SrfevlDblRecoverNormal(double* work, double s, double t, float tol, int* status);

// Per-form evaluators: form data, S, T in the form's own parameters, order,
// degeneracy tolerance, 21-double work array, status.
void SrfevlDblForm1006(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1012(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1014(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1015(const int32_t* data, double s, double t, int order, double* work, int* status);
void SrfevlDblForm1016(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1032(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1038(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1039(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1040(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1041(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
// Trimmed surface: the sub-rectangle of the base surface; the two no-clamp
// flags are accepted and not used.
void SrfevlDblForm1002(const int32_t* data, double s, double t, int order, int flag1, int flag2, double* work,
                       int* status);

// Single-precision front: 3, 12, 18 or 21 floats for orders 0, 1, 2, 3 or
// more; nothing written on status 1.
void SgmSurfaceEvaluate(const int32_t* blob, float u, float v, int order, float* result, int* status);
// By-reference entries; they return 0, the outcome in the status.
int SGM_SURFACE_EVALUATE(const int32_t* blob, const float* u, const float* v, const int* order, float* result,
                         int* status);
int SRFEVL_DBL(const int32_t* blob, const double* u, const double* v, const int* order, double* result, int* status);

// 1 when the blob, after its references, is a trimmed surface, a CAD face or
// a composite trim surface (forms 1002, 1010, 1030); 0 otherwise or when a
// reference cannot be followed.
int SgmBlobIsTrimmed(const int32_t* blob);
