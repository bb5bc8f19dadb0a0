// Solid evaluation: the double-precision dispatcher over solid forms 2001 to
// 2020, the per-form evaluators of the tricubic Bezier cell (2001), the
// scaled block (2003), the solid lofted through sections (2004), the solid
// bounded by six faces (2006), the swept surface (2008), the grid of
// Bezier cells (2013) and the solids built on one surface (2005, 2007, 2009,
// 2014), and the inverse map from a point to the solid's natural
// coordinates.
//
// A solid blob holds its form in word 0, its length in word 1, the
// placement flag in word 3, the parametrization code (0, 1, 24, 25) in word
// 4, the header length h in word 5, the 3 x 4 placement matrix in words 6 to
// 17 and the ranges of its three parameters in words 18 to 23 (single
// precision); its form data start at word h - 1.
#pragma once

#include <cstdint>

constexpr int32_t SGM_SOLID_FORM_FIRST = 2001;
constexpr int32_t SGM_SOLID_FORM_LAST = 2020;
constexpr int32_t SGM_SOLID_FORM_BEZIER_CELL = 2001;
constexpr int32_t SGM_SOLID_FORM_BLOCK = 2003;
constexpr int32_t SGM_SOLID_FORM_LOFT = 2004;
constexpr int32_t SGM_SOLID_FORM_REVOLVED = 2005;
constexpr int32_t SGM_SOLID_FORM_SIX_FACES = 2006;
constexpr int32_t SGM_SOLID_FORM_SCREW = 2007;
constexpr int32_t SGM_SOLID_FORM_SWEEP = 2008;
constexpr int32_t SGM_SOLID_FORM_THICKENED = 2009;
constexpr int32_t SGM_SOLID_FORM_CELL_GRID = 2013;
constexpr int32_t SGM_SOLID_FORM_SURFACE_BY_ID = 2014;
constexpr int32_t SGM_SOLID_FORM_PRIMITIVE = 2018;
constexpr int SGM_SOLID_HEADER_LENGTH = 25;

// Result layout of SolevlDbl and of the form evaluators: eleven 3-vectors,
// point; d/du, d/dv, d/dw; d2/dudv, d2/dudw, d2/dvdw; d2/du2, d2/dv2,
// d2/dw2; d3/dudvdw. Order 0 writes vector 0, 1 vectors 0-3, 2 vectors 0-6,
// 3 vectors 0-9, 4 or more all eleven.
constexpr int SGM_SOLID_RESULT_DOUBLES = 33;

// Point and derivatives of a solid blob at (u, v, w), each clamped to
// [0, 1]. The parametrization code decides which stored direction each
// parameter drives (codes 1 and 24 exchange u and v, codes 24 and 25 run w
// backwards); references (form 2012) are followed; the derivatives are
// carried to (u, v, w) and through the placement. status: 0; 1 for a form
// or code out of range, a form without an evaluator or a reference that
// cannot be followed; a form evaluator's positive status passes through.
void SolevlDbl(const int32_t* blob, double u, double v, double w, int order, double* result, int* status);

// Single-precision front of SolevlDbl: on status 0 the first
// min(3 order + 1, 11) vectors (none for a negative order) are rounded into
// result; on a positive status nothing is written.
void SgmSolidEvaluate(const int32_t* blob, float u, float v, float w, int order, float* result, int* status);
// By-reference entry of SgmSolidEvaluate; returns 0.
int SGM_SOLID_EVALUATE(const int32_t* blob, const float* u, const float* v, const float* w, const int* order,
                       float* result, int* status);

// Per-form evaluators: form data, the mapped parameters, order, result in
// the layout above (with respect to those parameters), status 0 or 1.
//
// 2001: 192 reals, for x, y, z a 4 x 4 x 4 Bernstein net, u fastest. The
// Bernstein basis of each direction is kept between calls and reused while
// the parameter stays within 5e-6 of the one it was computed for.
void SolevlDblForm2001(const int32_t* data, double u, double v, double w, int order, double* result, int* status);
// 2004: section count n (2 to 25, else status 1), the ascending section
// parameters, the n section surfaces: a cubic Hermite blend across the
// sections in w through tangents of the section points; the derivatives in
// u and v blend the two sections that bound w linearly.
void SolevlDblForm2004(const int32_t* data, double u, double v, double w, int order, double* result, int* status);
// 2003 (by reference): extents a, b, c; the box (u a, v b, w c).
void BLOCK_SOLID_EVAL_DBL(const int32_t* data, const double* u, const double* v, const double* w, const int* n,
                          double* out, int* status);
// 2013 (by reference): breakpoint counts nu, nv, nw, the u, v and w
// breakpoints, then (nu - 1)(nv - 1)(nw - 1) Bezier cells of 192 reals, u
// fastest. The cell holding (u, v, w) (a point on an inner breakpoint
// belongs to the cell starting there) is evaluated at its local parameters
// and the derivatives are scaled to (u, v, w). Status 1 for a cell edge of
// length at most 1e-20 or fewer than two breakpoints, nothing written.
void TRICUBIC_GRID_EVAL_DBL(const int32_t* data, const double* u, const double* v, const double* w, const int* n,
                            double* out, int* status);
// 2006: six face surfaces (u = 0, u = 1 over (v, w); v = 0, v = 1 over
// (w, u); w = 0, w = 1 over (u, v)), then eight corners (0,0,0), (0,1,0),
// (1,1,0), (1,0,0), (0,0,1), (0,1,1), (1,1,1), (1,0,1): the trilinearly
// blended transfinite solid of the faces.
void SolevlDblForm2006(const int32_t* data, double u, double v, double w, int order, double* result, int* status);
// 2008: kind (0 moving frame, 1 translation), origin O, for kind 0 the axes
// E1, E2, E3, the end scale k, the profile surface and the path curve (for
// kind 0 a bundle whose second member gives the up direction). The profile
// point S(u, v) relative to O is scaled by 1 + w (k - 1) and carried along
// the path, in the path's frame for kind 0.
void SolevlDblForm2008(const int32_t* data, double u, double v, double w, int order, double* result, int* status);

// Solids built on one surface, evaluated at (q1, q2) with order 3 whatever
// the order asked.
//
// 2005: axis point A, unit axis direction D, start and end angle, then the
// surface blob: the surface turned about the axis through the angle range
// in w.
void SolevlDblForm2005(const int32_t* data, double u, double v, double w, int order, double* result, int* status);
// 2007: axis point A, axis vector D (direction and the translation at
// w = 1), end scale k, total angle, then the surface blob: the surface's
// radial part about the axis scaled by 1 + w (k - 1) and turned through w
// times the angle, moved by w D. Status 1 for |D| < 1e-10.
void SolevlDblForm2007(const int32_t* data, double u, double v, double w, int order, double* result, int* status);
// 2009: the thicknesses at the surface's parameter corners (0, 0), (0, 1),
// (1, 1), (1, 0), then the surface blob: S + w t(u, v) n with the unit
// normal n. Status 1 for a surface normal shorter than 1e-10.
void SolevlDblForm2009(const int32_t* data, double u, double v, double w, int order, double* result, int* status);
// 2014: word 3 the kind (2005 or 2007), word 4 the surface id, then from
// word 5 the kind's axis data; other kinds status 1, a surface that cannot
// be read the status of the read.
void SolevlDblForm2014(const int32_t* data, double u, double v, double w, int order, double* result, int* status);
// The revolved solid (by reference) from the axis data and the surface
// record (21 doubles) at (u, v): w is clamped to [0, 1] in place and the
// angle is taken at w - offset. Status 0.
void REVOLVED_SOLID_EVAL_DBL(const int32_t* data, const double* offset, const double* surface, double* w, const int* n,
                             double* out, int* status);
// The screw sweep body of form 2007 at sweep parameter b - a.
void SolidSweepSurfaceEvalDbl(const int32_t* data, double a, const double* surface, double b, int order, double* out,
                              int* status);
// The stored surface of an id evaluated by SrfevlDbl; a failed read
// returns its status.
void SgmEvalSurfaceById(int id, double u, double v, int order, double* result, int* status);

// Natural coordinates of a point in a solid, every argument by reference:
// point[3], the blob, u, v, w (in: the start when all lie in [0, 1], else
// the centre is used; out: the parameters found) and the point of the solid
// there. Newton steps on the solid's first derivatives; where the
// derivative matrix is singular, steps on iso-parametric surfaces. The
// tolerance follows the size of the point, the derivatives and the
// geometry tolerance; the _E2 entry uses 1e-6. When the point is not met
// the nearest point seen is returned.
void SOLID_XYZ_TO_UVW(const float* point, const int32_t* blob, float* u, float* v, float* w, float* result);
void SOLID_XYZ_TO_UVW_E2(const float* point, const int32_t* blob, float* u, float* v, float* w, float* result);

// One tricubic Bezier cell in single precision (192 reals, the layout of
// form 2001) at (u, v, w), each clamped to [0, 1]: result receives the
// point, then by the order the first derivatives (1), the mixed second
// derivatives uv, uw, vw (2) and the pure second derivatives (3 or more),
// ten triplets at most. status: 0.
void BEZIER_SOLID_EVAL(const float* cell, const float* u, const float* v, const float* w, const int* order,
                       float* result, int* status);
// Local steps towards the point of a solid nearest to `point` on the
// iso-parameter surface where parameter `selector` (1 u, 2 v, 3 w) is
// `pinned`: result starts as `start` with the pinned parameter replaced and
// the free two (clamped to [0, 1]) move by Gauss-Newton steps on the
// solid's derivatives in them, towards the nearest local minimum of the
// distance.
void SolidPinnedIsoSteps(const int32_t* blob, const int* selector, const float* pinned, const float* point,
                         const float* start, float* result);
