// Surface forms that the dispatcher hands on past its own switch: the
// surface in cylindrical coordinates (1019) and the faces held by the
// solid modeller (1010, 1035) and composite trim surfaces (1030, 1034),
// which a higher layer evaluates through the table below. Every evaluator fills the 21-double work array of SrfevlDbl
// in its own parameters (S, T) and sets the status: 0, 1 failure (nothing
// written), 2 degenerate normal.
#pragma once

#include <cstdint>

#include "geom/eval/geosurfmapped.h"

constexpr int32_t SGM_SURFACE_FORM_CYLINDRICAL = 1019;
constexpr int32_t SGM_SURFACE_FORM_MDC_SCULPTURED = 1033;
constexpr int32_t SGM_SURFACE_FORM_ORDINARY_COMPOSITE_TRIM = 1034;
constexpr int32_t SGM_SURFACE_FORM_MDC_PARENT = 1035;

// Evaluators of the forms held elsewhere. An empty entry answers status 1.
struct GeomEvalSurfaceFormHooks {
  // A face of the solid modeller (forms 1010 and 1035): the resolved blob,
  // the order, S and T in the blob's stored ranges and the work array; 0,
  // or nonzero when the face cannot be evaluated. The blob's range words may
  // be rewritten to the face's parameter box.
  int (*modellerFace)(const int32_t* blob, int order, double s, double t, double* work) = nullptr;
  // A composite trim surface (forms 1030 and 1034): the resolved blob, S,
  // T, the order, the work array and the status (0, 2, or another value
  // for no point). The blob's member cache and work area are written.
  void (*compositeTrim)(const int32_t* blob, double s, double t, int order, double* work, int* status) = nullptr;
};
void GeomEvalSetSurfaceFormHooks(const GeomEvalSurfaceFormHooks& hooks);

// Evaluates the forms of this header for the dispatcher: `blob` is the
// resolved surface blob, flag1 and flag2 the no-clamp flags of S and T.
// Returns false for a form no evaluator serves (1031, 1033, 1043 to 1050
// and any other left to the dispatcher), status untouched.
bool SrfevlDblMoreForms(const int32_t* blob, double s, double t, int order, float tol, double* work, int* status);

// Form 1019: the form-1003 data read as (radius, angle, height).
void SrfevlDblForm1019(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);

// Surfaces built from nested curves, a base surface or a solid.
constexpr int32_t SGM_SURFACE_FORM_FILLET = 1017;
constexpr int32_t SGM_SURFACE_FORM_FENCE = 1023;
constexpr int32_t SGM_SURFACE_FORM_ON_SOLID = 1024;
constexpr int32_t SGM_SURFACE_FORM_EXTRUDED = 1026;

// Form 1017: curves A, B and D from word 0, each at T; P = A + cos S R +
// sin S (D x R) with R = B - A. A radius shorter than sqrt(tol) takes the
// normal from the mixed derivative at the T edges; status 2 elsewhere and
// for a final |N|^2 <= tol.
void SrfevlDblForm1017(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
// Form 1023: the base surface (word 3, or word (word 3) - 1 for sub-type 5)
// along the side of its parameter square the sub-type names (1 u = 0, 2
// v = 1, 3 u = 1, 4 v = 0; 5 a curve of cubic segments in (u, v)), offset
// along its unit normal by w1 + (w2 - w1) T (words 1 and 2). P_SS is the
// base's second derivative along the side, without normal terms.
void SrfevlDblForm1023(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
// Form 1024: a solid at one fixed parameter (word 0 R: R mod 10 = 1 u, 2 v,
// 3 w fixed, the others S and T in cyclic order; R below 10 the solid inline
// at word (word 2) - 1, R 11 to 19 the id of a stored solid there), fixed
// value word 1. A plain six-face solid (form 2006) fixed at 0 or 1 is
// evaluated on its face surface.
void SrfevlDblForm1024(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
// Form 1026: the profile curve (word 8) about the axis through A (words 0
// to 2) along D (words 3 to 5), moved by T D, its radial part scaled by
// 1 + (m - 1) T (word 6) and turned through theta T (word 7).
void SrfevlDblForm1026(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);

// Surfaces through curves: the generalized Coons surface, the surface
// interpolating section curves and the surface swept along a curve's
// normal direction.
constexpr int32_t SGM_SURFACE_FORM_GENERALIZED_COONS = 1018;
constexpr int32_t SGM_SURFACE_FORM_CURVE_INTERPOLATING = 1025;
constexpr int32_t SGM_SURFACE_FORM_SWEEP_NORMAL = 1028;
constexpr int SGM_SURFACE_MAX_SECTIONS = 100;

// Form 1018: four Hermite cubic records of 12 reals (x, y, z coefficients:
// start value, end value, start slope, end slope) at words 0, 12, 24 and 36
// (R1, R2 by T; R3, R4 by S), a bicubic Hermite correction patch of 48 reals
// at word 48 and four curves from word 96 (C1, C2 by T; C3, C4 by S), with
// the Hermite basis a of S and b of T:
// P = a0 C1 + a1 C2 + a2 R1 + a3 R2 + b0 C3 + b1 C4 + b2 R3 + b3 R4 - Q.
void SrfevlDblForm1018(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
// Form 1025: n sections (word 0, at most 100; more gives status -1) at the
// increasing parameters of words 1 to n, then per section the end slopes a
// and b of its parameter map (two reals) and its curve blob. Section k is
// taken at h1(S) + a h3(S) + b h4(S); across the sections P follows the
// cubic spline through their points at the section parameters, with the
// spline's slopes (zero curvature at the ends) and Hermite segments between
// neighbours. The normal stands only when also |P_T| exceeds the geometry
// tolerance.
void SrfevlDblForm1025(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
// Form 1028: radii r0 and r1 (words 0, 1) and a bundle of a curve C and a
// direction curve D from word 2: P = C(S) + T rho(T) D(S) / |D(S)| with
// rho = (1 - T) r0 + T r1; all derivatives are the partial derivatives of
// that point. Status 1 for |D| < 1e-10.
void SrfevlDblForm1028(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);

// The stored solid with this id, for form 1024: 0 and the blob, or a
// failure status. Filled by the layer that holds the geometry records; an
// empty entry answers 1.
using GeomEvalSolidByIdFn = int (*)(int id, const int32_t** blob);
void GeomEvalSetSolidById(GeomEvalSolidByIdFn fn);
