// By-reference entries of the per-form evaluators and by-value shims of the
// by-reference evaluators and toolkit routines.
#include "geom/eval/evalshims.h"

#include "geom/eval/geoconic.h"
#include "geom/eval/geocubicseg.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geocurvespline.h"
#include "geom/eval/geoknots.h"
#include "geom/eval/geopwherm.h"
#include "geom/eval/geosolid.h"
#include "geom/eval/geosurfforms.h"
#include "geom/eval/geosurfgrid.h"
#include "geom/eval/geosurfmapped.h"
#include "geom/eval/geosurfpatch.h"
#include "geom/eval/geosurfspline.h"
#include "geom/eval/geotrimcross.h"
#include "geom/math/pwcfit.h"

// The form entries hand on the caller's own pointers, so result and status are written straight
// into the caller's storage. CrvevlDblForm101Shim reaches the evaluator through this entry, so a
// change here affects both conventions.
void CrvevlDblForm101(const int32_t* data, const double* t, const int* order, double* result, int* status) {
  HERMITE_PWC_EVAL_DBL(data, t, order, result, status);
}

void CrvevlDblForm102(const int32_t* data, const double* t, const int* order, double* result, int* status) {
  NURBS_CURVE_EVAL_DBL(data, t, order, result, status);
}

void CrvevlDblForm103(const int32_t* data, const double* t, const int* order, double* result, int* status) {
  POWER_PWC_EVAL_DBL(data, t, order, result, status);
}

void CrvevlDblForm104(const int32_t* data, const double* t, const int* order, double* result, int* status) {
  ARC_CURVE_EVAL_DBL(data, t, order, result, status);
}

void CrvevlDblForm106(const int32_t* data, const double* t, const int* order, double* result, int* status) {
  LINE_CURVE_EVAL_DBL(data, t, order, result, status);
}

void CrvevlDblForm107(const int32_t* data, const double* t, const int* order, double* result, int* status) {
  CONIC_CURVE_EVAL_DBL(data, t, order, result, status);
}

void CrvevlDblForm108(const int32_t* data, const double* t, const int* order, double* result, int* status) {
  POLYLINE_CURVE_EVAL_DBL(data, t, order, result, status);
}

void CrvevlDblForm109(const int32_t* data, const double* t, const int* order, double* result, int* status) {
  RATIONAL_BEZIER_PWC_EVAL_DBL(data, t, order, result, status);
}

// Without a status parameter this signature differs from the other curve forms, so the entry
// cannot share a function pointer type with them, and a caller that reports a status has to set it
// itself.
void CrvevlDblForm111(const int32_t* data, const double* t, const int* order, double* result) {
  BEZIER_SEGMENT_EVAL_DBL(data, t, order, result);
}

void CrvevlDblForm114(const int32_t* data, const double* t, const int* order, double* result, int* status) {
  DOUBLE_POLY_PWC_EVAL_DBL(data, t, order, result, status);
}

void CrvevlDblForm116(const int32_t* data, const double* t, const int* order, double* result, int* status) {
  POLY_PWC_EVAL_DBL(data, t, order, result, status);
}

// The order also sets the size of result. Order 21 is 10 (3 - 1) + 1: three members with first
// derivatives, so result needs 3 * 12 = 36 doubles, where the other curve forms need 12.
void CrvevlDblForm117(const int32_t* data, const double* t, const int* order, double* result, int* status) {
  CURVE_BUNDLE_EVAL_DBL(data, t, order, result, status);
}

// Does not evaluate the base curve: the caller fills base at the same t before calling, since a
// base taken at another t would offset the wrong point.
void CrvevlDblForm113Core(const int32_t* data, const double* t, const double* base, const int* order, double* result,
                          int* status) {
  OFFSET_CURVE_EVAL_DBL(data, t, base, order, result, status);
}

// Takes the whole record rather than form data, and hands it on unread; the kind is checked in the
// routine below, which reports through status.
void PIECEWISE_CURVE_EVAL_DBL(const int32_t* record, const double* t, const int* order, double* result, int* status) {
  UV_HERMITE_CURVE_EVAL_DBL(record, t, order, result, status);
}

// The caller evaluates the profile at S first. Both s and t are const here, unlike in
// SrfevlDblForm1022Core, so neither parameter comes back changed.
void SrfevlDblForm1004Core(const int32_t* data, const double* s, const double* t, const int* order,
                           const double* profile, const float* tol, double* work, int* status) {
  REVOLVED_SURFACE_EVAL_DBL(data, s, t, order, profile, tol, work, status);
}

// Has four outputs and no status: the two maps and the two positions are all the caller gets back.
void RULED_PARAM_MAP_DBL(const int32_t* data, const double* s, const int* order, double* map1, double* map2, int* pos1,
                         int* pos2) {
  RULED_UV_MAPS_EVAL_DBL(data, s, order, map1, map2, pos1, pos2);
}

// Runs the double-precision map and narrows its answer, so both precisions share one evaluation.
// The positions are integers and go straight to the caller without conversion.
void RULED_PARAM_MAP(const int32_t* data, const float* s, const int* order, float* map1, float* map2, int* pos1,
                     int* pos2) {
  // Widening is exact but does not restore lost digits: an S of 0.1f becomes about 0.1000000015,
  // so the maps can differ slightly from those of a double 0.1.
  const double t = *s;
  // Zeroed because the loop below copies four values whatever the order is; an entry the double
  // routine leaves unwritten then arrives as 0 instead of an indeterminate value.
  double m1[4] = {}, m2[4] = {};
  RULED_PARAM_MAP_DBL(data, &t, order, m1, m2, pos1, pos2);
  // The comma joins both assignments into the loop body. Each output must have room for four
  // floats, even at order 0.
  for (int k = 0; k < 4; ++k) map1[k] = static_cast<float>(m1[k]), map2[k] = static_cast<float>(m2[k]);
}

// Passes the tolerance by address as a float although the parameters and the work array are
// double.
void SOLID_HERMITE_EVAL_B(const int32_t* patch, const double* s, const double* t, const int* order, const float* tol,
                          double* work, int* status) {
  BICUBIC_HERMITE_PATCH_EVAL_DBL(patch, s, t, order, tol, work, status);
}

// s and t are not const, so the evaluator may rewrite them and a direct caller sees the change.
// Pass copies, as SrfevlDblForm1022CoreShim does, when the original values are needed afterwards.
void SrfevlDblForm1022Core(const int* ku, const int* kv, const int* rational, const int32_t* coeffs, double* s,
                           double* t, const int* order, const float* tol, double* work, int* status) {
  RATIONAL_POWER_PATCH_EVAL_DBL(ku, kv, rational, coeffs, s, t, order, tol, work, status);
}

void SolevlDblForm2003(const int32_t* data, const double* u, const double* v, const double* w, const int* order,
                       double* result, int* status) {
  BLOCK_SOLID_EVAL_DBL(data, u, v, w, order, result, status);
}

void SolevlDblForm2013(const int32_t* data, const double* u, const double* v, const double* w, const int* order,
                       double* result, int* status) {
  TRICUBIC_GRID_EVAL_DBL(data, u, v, w, order, result, status);
}

// The clamp on w reaches the caller: a w of 1.2 holds 1.0 after the call. The offset is const and
// keeps its value.
void REVOLVE_EVAL_DBL(const int32_t* axis, const double* offset, const double* surface, double* w, const int* order,
                      double* result, int* status) {
  REVOLVED_SOLID_EVAL_DBL(axis, offset, surface, w, order, result, status);
}

// The addresses of t and order are valid until this call returns, so the routines below may use
// them during the evaluation but must not keep them.
void CrvevlDblForm101Shim(const int32_t* data, double t, int order, double* result, int* status) {
  CrvevlDblForm101(data, &t, &order, result, status);
}

void CrvevlDblForm102Shim(const int32_t* data, double t, int order, double* result, int* status) {
  CrvevlDblForm102(data, &t, &order, result, status);
}

void CrvevlDblForm103Shim(const int32_t* data, double t, int order, double* result, int* status) {
  CrvevlDblForm103(data, &t, &order, result, status);
}

void CrvevlDblForm104Shim(const int32_t* data, double t, int order, double* result, int* status) {
  CrvevlDblForm104(data, &t, &order, result, status);
}

void CrvevlDblForm106Shim(const int32_t* data, double t, int order, double* result, int* status) {
  CrvevlDblForm106(data, &t, &order, result, status);
}

void CrvevlDblForm107Shim(const int32_t* data, double t, int order, double* result, int* status) {
  CrvevlDblForm107(data, &t, &order, result, status);
}

void CrvevlDblForm108Shim(const int32_t* data, double t, int order, double* result, int* status) {
  CrvevlDblForm108(data, &t, &order, result, status);
}

void CrvevlDblForm109Shim(const int32_t* data, double t, int order, double* result, int* status) {
  CrvevlDblForm109(data, &t, &order, result, status);
}

// Has no status to pass on, in line with CrvevlDblForm111.
void CrvevlDblForm111Shim(const int32_t* data, double t, int order, double* result) {
  CrvevlDblForm111(data, &t, &order, result);
}

void CrvevlDblForm114Shim(const int32_t* data, double t, int order, double* result, int* status) {
  CrvevlDblForm114(data, &t, &order, result, status);
}

void CrvevlDblForm116Shim(const int32_t* data, double t, int order, double* result, int* status) {
  CrvevlDblForm116(data, &t, &order, result, status);
}

// The packed order travels unchanged; the copy is not split into member count and derivative order
// here, so result must be sized from the full value.
void CrvevlDblForm117Shim(const int32_t* data, double t, int order, double* result, int* status) {
  CrvevlDblForm117(data, &t, &order, result, status);
}

// base stays a pointer because it is an array of 12 doubles; just t and order are copied.
void CrvevlDblForm113CoreShim(const int32_t* data, double t, const double* base, int order, double* result,
                              int* status) {
  CrvevlDblForm113Core(data, &t, base, &order, result, status);
}

void PIECEWISE_CURVE_EVAL_DBL_SHIM(const int32_t* record, double t, int order, double* result, int* status) {
  PIECEWISE_CURVE_EVAL_DBL(record, &t, &order, result, status);
}

// Unlike the curve shims, this one calls the evaluator directly, as there is no by-reference entry
// under the form name in between. The same holds for the shims of 1003, 1007, 1009, 1011, 1020 and
// the whole form 1022.
void SrfevlDblForm1001Shim(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  BSPLINE_SURFACE_EVAL_DBL(data, &s, &t, &order, &tol, work, status);
}

void SrfevlDblForm1003Shim(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  BICUBIC_GRID_SURFACE_EVAL_DBL(data, &s, &t, &order, &tol, work, status);
}

void SrfevlDblForm1007Shim(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  BEZIER_NET_SURFACE_EVAL_DBL(data, &s, &t, &order, &tol, work, status);
}

void SrfevlDblForm1009Shim(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  BICUBIC_BEZIER_PATCH_EVAL_DBL(data, &s, &t, &order, &tol, work, status);
}

// Has no tolerance argument, so its signature cannot be exchanged with those of the neighbouring
// surface shims.
void SrfevlDblForm1011Shim(const int32_t* data, double s, double t, int order, double* work, int* status) {
  COONS_SURFACE_EVAL_DBL(data, &s, &t, &order, work, status);
}

// order and noClamp are adjacent integers, so swapping them still compiles; keep the sequence
// order, noClamp, tol in step with the evaluator.
void SrfevlDblForm1020Shim(const int32_t* data, double s, double t, int order, int noClamp, float tol, double* work,
                           int* status) {
  PATCH_GRID_SURFACE_EVAL_DBL(data, &s, &t, &order, &noClamp, &tol, work, status);
}

// Takes the data of the whole form. SrfevlDblForm1022CoreShim is the one for a single patch, with
// its orders and coefficients already picked out and S and T local to it.
void SrfevlDblForm1022Shim(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  POWER_SPLINE_SURFACE_EVAL_DBL(data, &s, &t, &order, &tol, work, status);
}

// The profile sits between order and tolerance and must already hold the values at this same s.
void SrfevlDblForm1004CoreShim(const int32_t* data, double s, double t, int order, const double* profile, float tol,
                               double* work, int* status) {
  SrfevlDblForm1004Core(data, &s, &t, &order, profile, &tol, work, status);
}

void RULED_PARAM_MAP_DBL_SHIM(const int32_t* data, double s, int order, double* map1, double* map2, int* pos1,
                              int* pos2) {
  RULED_PARAM_MAP_DBL(data, &s, &order, map1, map2, pos1, pos2);
}

// S stays a float up to RULED_PARAM_MAP, which widens it; widening here as well would call for the
// double entry and double outputs.
void RULED_PARAM_MAP_SHIM(const int32_t* data, float s, int order, float* map1, float* map2, int* pos1, int* pos2) {
  RULED_PARAM_MAP(data, &s, &order, map1, map2, pos1, pos2);
}

void SOLID_HERMITE_EVAL_B_SHIM(const int32_t* patch, double s, double t, int order, float tol, double* work,
                               int* status) {
  SOLID_HERMITE_EVAL_B(patch, &s, &t, &order, &tol, work, status);
}

// The leading integers run a, b, d, c, not in alphabetical order, and the call keeps that
// sequence. All four are int, so the compiler would accept a reordering without complaint. The
// arrays, among them the basis, product and block buffers, remain the caller's.
void SrfevlDblForm1001CoreShim(int a, int b, int d, int c, const int32_t* uKnots, const int32_t* vKnots, double u,
                               double v, double* uBasis, double* vBasis, int coords, const int32_t* points,
                               const int32_t* weights, double* products, double* rationalProducts, int rational,
                               int three, double* block1, double* block2, int n, float tol, double* out) {
  SrfevlDblForm1001Core(&a, &b, &d, &c, uKnots, vKnots, &u, &v, uBasis, vBasis, &coords, points, weights, products,
                        rationalProducts, &rational, &three, block1, block2, &n, &tol, out);
}

// Here the copies of s and t matter, because the core takes them as writable pointers.
void SrfevlDblForm1022CoreShim(int ku, int kv, int rational, const int32_t* coeffs, double s, double t, int order,
                               float tol, double* work, int* status) {
  SrfevlDblForm1022Core(&ku, &kv, &rational, coeffs, &s, &t, &order, &tol, work, status);
}

// Mixes precisions: the segment is stored in floats, while t and the result are doubles.
void TRIM_LOOP_SEGMENT_EVAL_SHIM(const float* segment, double t, int order, double* result) {
  TRIM_LOOP_SEGMENT_EVAL(segment, &t, &order, result);
}

void SolevlDblForm2003Shim(const int32_t* data, double u, double v, double w, int order, double* result, int* status) {
  SolevlDblForm2003(data, &u, &v, &w, &order, result, status);
}

void SolevlDblForm2013Shim(const int32_t* data, double u, double v, double w, int order, double* result, int* status) {
  SolevlDblForm2013(data, &u, &v, &w, &order, result, status);
}

// Clamping happens on the local w: passing 1.2 evaluates at 1.0 and the caller still holds 1.2. A
// caller that needs the clamped value has to use REVOLVE_EVAL_DBL.
void REVOLVE_EVAL_DBL_SHIM(const int32_t* axis, double offset, const double* surface, double w, int order,
                           double* result, int* status) {
  REVOLVE_EVAL_DBL(axis, &offset, surface, &w, &order, result, status);
}

void TRIM_LOOP_CLASSIFY_SHIM(const int32_t* loops, double u, double v, int* code) {
  TRIM_LOOP_CLASSIFY(loops, &u, &v, code);
}

// boxes is an index, not a pointer, so it is copied and passed by address like u and v.
void TRIM_LOOP_CLASSIFY_B_SHIM(const int32_t* loops, double u, double v, MemWordIndex boxes, int* code) {
  TRIM_LOOP_CLASSIFY_B(loops, &u, &v, &boxes, code);
}

// Calls a classifier of its own for floats and does not widen u and v for the double one, so a
// point close to a loop need not get the same code from both.
void TRIM_LOOP_CLASSIFY_F_SHIM(const int32_t* loops, float u, float v, int* code) {
  TRIM_LOOP_CLASSIFY_F(loops, &u, &v, code);
}

void TRIM_LOOP_CLASSIFY_B_F_SHIM(const int32_t* loops, float u, float v, MemWordIndex boxes, int* code) {
  TRIM_LOOP_CLASSIFY_B_F(loops, &u, &v, &boxes, code);
}

void UNIFORM_KNOTS_SHIM(int m, int k, float* knots, int* status) { UNIFORM_KNOTS(&m, &k, knots, status); }

// flags stays a pointer because it is an array, while the count m is copied. given is writable
// like tangents and work, so its contents may change for the caller.
void SPLINE_TANGENTS_SHIM(const float* points, float* given, float* tangents, const int* flags, int m, float* work) {
  SPLINE_TANGENTS(points, given, tangents, flags, &m, work);
}

void CONIC_EVAL_SHIM(const float* record, float t, int order, float* result, int* status) {
  CONIC_EVAL(record, &t, &order, result, status);
}

// Calls the single-precision routine rather than narrowing the result of PIECEWISE_CURVE_EVAL_DBL,
// so a change to one precision does not carry over to the other.
void PIECEWISE_CURVE_EVAL_SHIM(const int32_t* record, float t, int order, float* result, int* status) {
  PIECEWISE_CURVE_EVAL(record, &t, &order, result, status);
}

void BEZIER_SEGMENT_EVAL_SHIM(const float* record, float t, int order, float* result) {
  BEZIER_SEGMENT_EVAL(record, &t, &order, result);
}

void CURVE_PARAM_CLAMP_EVAL_SHIM(const float* record, float t, int order, float* result) {
  CURVE_PARAM_CLAMP_EVAL(record, &t, &order, result);
}

void HERMITE_SPLINE_SURFACE_EVAL_SHIM(const int32_t* record, float u, float v, int order, float* result, int* status) {
  HERMITE_SPLINE_SURFACE_EVAL(record, &u, &v, &order, result, status);
}

void BEZIER_SOLID_EVAL_SHIM(const float* cell, float u, float v, float w, int order, float* result, int* status) {
  BEZIER_SOLID_EVAL(cell, &u, &v, &w, &order, result, status);
}

// With no scalar to copy, this forwards the pointers alone. tp, tq and segment are writable, so
// the routine can change the caller's own arrays through them.
void AXIS_RECORD_BUILD_SHIM(const float* p, float* tp, const float* q, float* tq, float* segment) {
  AXIS_RECORD_BUILD(p, tp, q, tq, segment);
}
