// Tessellated surfaces (forms 1036 and 1042): a triangulation whose vertices
// carry a model-space point and a parameter pair in the unit square.
// Evaluation finds the triangle holding (u, v) in the parameter plane,
// interpolates the point with its barycentric weights and forms the
// derivatives by differences.
//
// The record (the form data) as 32-bit words: 0 unread, 1 the triangle
// count n, 2 and 3 the byte offsets (from the record's start) of the vertex
// and triangle tables, 4 the triangle the search starts from (0-based; out
// of range means 0), which evaluation rewrites. A triangle has 56 bytes: its
// signed parameter-plane area as a double at byte 0 (at most 1e-25 marks it
// degenerate), vertex indices V0..V2 at words 7-9 and neighbours N0..N2 at
// words 10-12 (Ne across the edge from Ve to V(e+1); negative on the
// boundary). A form-1042 vertex has 48 bytes (x, y, z at bytes 8, 16, 24; u,
// v at 32, 40), a form-1036 vertex 40 (x, y, z at 0, 8, 16; u, v at 24, 32).
//
// The location routines print short diagnostics to standard output. Not
// re-entrant: evaluation writes word 4 of the record.
#pragma once

#include <cstdint>

constexpr int32_t SGM_SURFACE_FORM_TESSELLATED = 1036;
constexpr int32_t SGM_SURFACE_FORM_TESSELLATED_V2 = 1042;

// Point, normal (Su x Sv, not normalised) and derivatives at (u, v), both
// clamped into [0, 1], into the 21-double surface record: order 0 the
// point; 1 also N, Su, Sv; 2 also Suu, Svv; any other order also Suv.
// Status 0, or 1 when a location fails (out then partly filled).
void TesSrfEvlDbl_V2(int32_t* record, double u, double v, int order, double* out, int* status);
void TesSrfEvlDbl(int32_t* record, double u, double v, int order, double* out, int* status);

// The triangle holding (u, v) and the weights of its vertices: 0 when
// found, 1 when not ("2nd trial fails." printed).
int TesSrfGetTriForUV_V2(double u, double v, int32_t* record, int* triangle, double* weights);
int TesSrfGetTriForUV(double u, double v, int32_t* record, int* triangle, double* weights);

// The triangle and weights of (u, v) on an edge of the unit square, by a
// walk along the boundary edges of the triangulation: 0 when found, 1 when
// not. The outputs are cleared on entry.
int TesSrfGetTriForBndyUV_V2(double u, double v, int32_t* record, int* triangle, double* weights);
int TesSrfGetTriForBndyUV(double u, double v, int32_t* record, int* triangle, double* weights);

// The model-space point of a triangle at three vertex weights; returns 0.
int TesSrfTriPoint_V2(const double* weights, const int32_t* record, int triangle, double* point);
int TesSrfTriPoint(const double* weights, const int32_t* record, int triangle, double* point);

// Signed area of the parameter-plane triangle (a, b, c), positive when
// counter-clockwise.
double TesSrfTriArea_V2(double ua, double va, double ub, double vb, double uc, double vc);
double TesSrfTriArea(double ua, double va, double ub, double vb, double uc, double vc);

// By-value entries of the surface dispatcher; the tolerance is not used.
void SrfevlDblForm1036(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
void SrfevlDblForm1042(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
