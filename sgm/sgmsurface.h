// Surface evaluation: the double-precision dispatcher over surface forms
// 1001 to 1050, the analytic per-form evaluators, the single-precision
// front, the trimmed test, the surface property record, the projection of a
// point onto a surface, the sampled box and the classification of a
// parameter pair against the surface's domain.
//
// A surface blob holds its form in word 0, its length in word 1, the
// placement flag in word 3, the orientation code (0..7) in word 4, the
// header length h in word 5 (28), the 3 x 4 placement matrix in words 6 to
// 17, the ranges of its two internal parameters in words 18 to 21, the
// closed flags in words 22 and 23, the extrapolation flag in word 24 and the
// cached area in word 26; its form data D start at word h - 1.
#pragma once

#include <cstdint>

#include "sgm/sgmdbread.h"
#include "utilities/memory/membase.h"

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
constexpr int32_t SGM_SURFACE_FORM_VISION = 1021;
constexpr int32_t SGM_SURFACE_FORM_POWER_SPLINE = 1022;
constexpr int32_t SGM_SURFACE_FORM_COMPOSITE_TRIM = 1030;
constexpr int32_t SGM_SURFACE_FORM_REFERENCE = 1031;
constexpr int32_t SGM_SURFACE_FORM_SPHERE = 1032;
constexpr int32_t SGM_SURFACE_FORM_ELLIPSOID = 1038;
constexpr int32_t SGM_SURFACE_FORM_FRAME_CONE = 1039;
constexpr int32_t SGM_SURFACE_FORM_FRAME_SPHERE = 1040;
constexpr int32_t SGM_SURFACE_FORM_FRAME_TORUS = 1041;
constexpr int SGM_SURFACE_HEADER_LENGTH = 28;

// Result layout of SrfevlDbl and of the per-form work arrays: seven
// 3-vectors, point, normal (dP/du x dP/dv, not normalised), dP/du, dP/dv,
// d2P/du2, d2P/dv2, d2P/dudv.
constexpr int SGM_SURFACE_RESULT_DOUBLES = 21;

// Point and derivatives of a surface blob at (u, v). order <= 0 fills the
// point, 1 the point, normal and first derivatives, 2 adds the pure second
// derivatives, 3 or more the mixed one. status: 0; 1 (nothing written) for a
// bad form or orientation, a reference that cannot be followed, a form
// without an evaluator or a failed evaluation; 2 for a degenerate normal
// (result written).
void SrfevlDbl(const int32_t* blob, double u, double v, int order, double* result, int* status);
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
// By-reference entries.
void SGM_SURFACE_EVALUATE(const int32_t* blob, const float* u, const float* v, const int* order, float* result,
                          int* status);
int SRFEVL_DBL(const int32_t* blob, const double* u, const double* v, const int* order, double* result, int* status);

// 1 when the blob, after its references, is a trimmed surface, a CAD face or
// a composite trim surface (forms 1002, 1010, 1030); 0 otherwise or when a
// reference cannot be followed.
int SgmBlobIsTrimmed(const int32_t* blob);

// Surface property record in the by-reference memory pool: words (1-based
// at the handle) collapsed-edge direction, start flag, end flag, nu, nv, the
// nu u and nv v parameters, the 9 nu nv grid reals (for each v, for each u:
// P, dP/du, dP/dv), 4 reals per trimming loop (its parameter box) and the
// boundary vertex count. Released with MEM_FREE_REAL. status 0, or 1 (handle
// 0, nothing held) when memory or a grid evaluation fails.
void SgmGenSrfPrp(const int32_t* blob, MemWordIndex* handle, int* status);
void SGM_GEN_SRF_PRP(const int32_t* blob, MemWordIndex* handle, int* status);

// Nearest point of a surface to point (3 doubles): damped Gauss-Newton
// passes on the foot-point condition, with secant extrapolation, step
// limits, wrapping across closed seams and clamping to the parameter square.
// (u, v) in [-0.1, 1.1] serve as the start (for a surface that extrapolates,
// any pair but one holding -1), followed by a pass from a searched start:
// the property record's nearest grid node moved by one projection step (E9,
// handle not 0) or the nearest sample of an 11 x 11 grid (E10). Within
// 1e-6 of the point, or converged within 2e-4 (4e-4 near a seam), the
// evaluation there is returned; otherwise the nearer of the last and the
// best point seen, with the normal made unit. On return u and v are the
// parameters of the returned evaluation (12 doubles: point, normal, dP/du,
// dP/dv).
void MDPTSF_KERNEL_E9(const double* point, const int32_t* blob, const MemWordIndex* handle, double* u, double* v,
                      double* result);
void MDPTSF_KERNEL_E10(const double* point, const int32_t* blob, double* u, double* v, double* result);
int MDPTSF_KERNEL_E10_SHIM(const double* point, const int32_t* blob, double* u, double* v, double* result);
// Projection with the property record from SgmGenSrfPrp (0: none).
void SgmPointProjectToSurface(const double* point, const int32_t* blob, MemWordIndex genSrf, double* u, double* v,
                              double* result);

// Box of the surface (min x, y, z, max x, y, z) from nu x nv samples of its
// clamped parameter square, widened per axis by max(5 % of the extent, the
// geometry tolerance); all zero when no sample evaluates. nu, nv >= 2.
void SgmBoxsrf2(const int32_t* blob, int nu, int nv, float* box);
void SGM_BOXSRF2(const int32_t* blob, const int* nu, const int* nv, float* box);

// Parameter pair against the domain: 0 inside, 1 on the boundary, -1
// outside. Trimmed surfaces through their trimming loops (a CAD face through
// the solid modeller; -1 when the modeller cannot classify it); others
// against the unit square with tolerance 0.0001.
void SgmClassifyUvOnSurface(const int32_t* blob, double u, double v, int* result);

// Trimmed surfaces (form 1002), whose outer loop runs counter-clockwise
// and whose holes run clockwise in the base surface's parameters. The
// parameter pair, clamped to [0, 1], is classified against the trimming
// loops: code -10 on the boundary (within 0.00005 times the larger side of
// the trim box), else 0 inside and -20 outside by the side of the nearest
// boundary point's tangent, a scan-line crossing count deciding at corners
// and near the tangent line; 1 when the blob holds no trimming data; a
// blob without loops leaves the code as it was.
void IN_OUT_ON_DBL(const int32_t* blob, const double* u, const double* v, int* code);
// Scan-line crossing test of (u, v), box fractions clamped to [0, 1],
// against the trimming data (loop count, parent position, trim box, loops)
// that starts at data: -10 within 0.00005 of the box's sides of the nearest
// boundary point or of a crossing on the scan line, 0 inside (an odd number
// of crossings before the point), -20 outside or undecided after two scans.
void TRIM_LOOP_CLASSIFY(const int32_t* data, const double* u, const double* v, int* code);
int IN_OUT_ON_DBL_SHIM(const int32_t* blob, double u, double v, int* code);
// Nearest point (uo, vo) of the trimming boundary to (u, v), with the local
// parameter on its segment and the 1-based loop and segment. A surface that
// is not trimmed answers with the nearest side of the unit square (loop 1,
// sides 1 u = 0, 2 v = 1, 3 u = 1, 4 v = 0, t the coordinate along the
// side); a trimmed surface without readable loops (CAD faces, composite
// trim surfaces) with loop and segment 0.
void CLOSEST_POINT_TO_BOUNDARY_DBL(const int32_t* blob, const double* u, const double* v, double* uo, double* vo,
                                   double* t, int* loop, int* segment);
int CLOSEST_POINT_TO_BOUNDARY_SHIM(const int32_t* blob, double u, double v, double* uo, double* vo, double* t,
                                   int* loop, int* segment);
// Single-precision classification: the pair is widened and classified by
// IN_OUT_ON_DBL.
void IN_OUT_ON(const int32_t* blob, const float* u, const float* v, int* code);
int IN_OUT_ON_SHIM(const int32_t* blob, float u, float v, int* code);

// Kernel entries whose tolerance follows the size of the point and of the
// surface: max(min(1e-7 |point| + 1e-7 sqrt(A) + 1e-4 g, 0.1 sqrt(A)),
// 1e-12), A the surface area and g the geometry tolerance; otherwise as E9
// and E10.
void MDPTSF_KERNEL_E3(const double* point, const int32_t* blob, const MemWordIndex* handle, double* u, double* v,
                      double* result);
void MDPTSF_KERNEL_E4(const double* point, const int32_t* blob, double* u, double* v, double* result);
// Area of a surface: word 26 when it is not negative, else integrated over
// the unit parameter square (the blob is not written); -1 when the surface
// cannot be evaluated.
double SgmBlobSurfaceArea(const int32_t* blob);

// Nearest point of a surface to point (3 floats), every argument by
// reference. u and v (floats) are the start on entry (see the kernel) and
// the parameters found on return. The 12-value entries return the point,
// the normal and the first derivatives there; the _PT entries the point
// alone. MDPTSF entries keep the kernel's answer; MDPTSG entries move an
// answer outside the trimming loops of a trimmed surface (form 1002) to the
// nearest boundary point. Entries with X take a property record handle; Q
// entries use the size-dependent tolerance.
void SGM_NEAREST_POINT_ON_SURFACE(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSFX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                 float* result);
void SGM_MDPTSFQ(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSFQX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                  float* result);
void SGM_NEAREST_POINT_ON_SURFACE1(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSGX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                 float* result);
void SGM_MDPTSGQ(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSGQX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                  float* result);
void SGM_MDPTSF_PT(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSFX_PT(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                    float* result);
void SGM_MDPTSFQ_PT(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSFQX_PT(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                     float* result);
void SGM_MDPTSG_PT(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSGX_PT(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                    float* result);
void SGM_MDPTSGQ_PT(const float* point, const int32_t* blob, float* u, float* v, float* result);

// Nearest point of a parameter-space curve (form 110 holding 2-coordinate
// Hermite segments) to the surface parameters (u, v): (u, v) is carried
// through the orientation code (0..7, others as 0) into the parameter box
// (x0, x1, y0, y1) and the point found is carried back. Outputs (uo, vo),
// the local parameter t on the segment and the 1-based segment, written on
// status 0 only; status 1 for a curve that is not of that kind, 2 when no
// segment comes within 10 of the point.
void UV_CURVE_NEAREST_POINT_DBL(const int32_t* curve, const int* code, const float* box, const double* u,
                                const double* v, double* uo, double* vo, double* t, int* segment, int* status);
