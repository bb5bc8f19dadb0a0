// Curve sampling within a chord tolerance.
//
// The span sampler walks one span [s0, s1] of what is sampled (a curve
// blob, a cubic segment in a surface's parameter plane, or a curve-on-
// surface record) with a step that adapts to the curve's turning, so that
// the polygon through the samples stays within the tolerance, and writes
// for each sample the rows its entry asks for, from row 1, at most room.
// Curves of form 108 go to the polyline kernels of geom/build/polylinespans.h.
//
// The subdivision cuts a stretch [t0, t1] of a curve into spans at its
// natural joints (the members of a composite curve, the equal pieces of a
// form-114 curve, the tangent breaks of a knot-based curve), samples each
// span and joins them: consecutive spans share their joint sample. A
// composite's placement and reversal are put onto the result.
//
// Rows: points (x, y, z), unit tangents (3), point-tangent rows (6),
// parameters (the normalised curve parameter) and surface parameters (u, v).
// Every argument by reference; count 0 means nothing could be sampled
// (fewer than two samples are never delivered).
//
// A parameter-plane segment is 12 reals: u as a cubic Hermite (start, end,
// start tangent, end tangent), v the same, then the segment's u extent
// (min, max) and v extent (min, max): u and v beyond 1 on a surface closed
// in that direction whose extent passes 1 are taken across the seam; beyond
// 1 on an open surface they are held at 1 unless the extension flag is set.
//
// A curve-on-surface record is laid out like a curve blob of form 110: word
// 3 and words 6-17 its placement, word 4 its reversal flag, the header
// length H in word 5 (1-based start of its data); the data hold the member
// count (1 or 2), the 1-based position of the surface member, then for one
// member the iso code (1: u fixed, v runs; 2: v fixed, u runs) and the fixed
// value, for two members a piecewise parameter curve (PIECEWISE_CURVE_EVAL)
// that starts with the member count.
#pragma once

#include <cstdint>

// ---- the span sampler ------------------------------------------------------
void GEOM_SPAN_CHORD_E1(const float* s0, const float* s1, const float* tol, const int32_t* blob, const int* room,
                        float* pointTangents, int* count);
void GEOM_SPAN_CHORD_E2(const float* s0, const float* s1, const float* tol, const int32_t* blob, const int* room,
                        float* points, float* params, int* count);
void GEOM_SPAN_CHORD_E3(const float* s0, const float* s1, const float* tol, const int32_t* blob, const int* room,
                        float* params, int* count);
void GEOM_SPAN_CHORD_E4(const float* s0, const float* s1, const float* tol, const int32_t* blob, const int* room,
                        float* pointTangents, float* params, int* count);
void GEOM_SPAN_CHORD_E5(const float* s0, const float* s1, const float* tol, const int32_t* blob, const int* room,
                        float* points, float* tangents, int* count);
void GEOM_SPAN_CHORD_E6(const float* s0, const float* s1, const float* tol, const int32_t* blob, const int* room,
                        float* points, int* count);
void GEOM_SPAN_EVAL_E1(const float* s0, const float* s1, const float* tol, const int32_t* record, const int* room,
                       float* points, float* surfaceParams, int* count);
void GEOM_SPAN_EVAL_E2(const float* s0, const float* s1, const float* tol, const float* segment, const int32_t* surface,
                       const int* closedU, const int* closedV, const int* extension, const int* room, float* points,
                       float* surfaceParams, int* count);
void GEOM_SPAN_EVAL_E3(const float* s0, const float* s1, const float* tol, const float* segment, const int32_t* surface,
                       const int* closedU, const int* closedV, const int* extension, const int* room, float* points,
                       int* count);
void GEOM_SPAN_EVAL_E4(const float* s0, const float* s1, const float* tol, const float* segment, const int32_t* surface,
                       const int* closedU, const int* closedV, const int* extension, const int* room, float* params,
                       int* count);
// count (in: samples wanted, at least 2) points at equally spaced parameters
// from s0 to s1; count 0 for fewer than 2 wanted.
void GEOM_SPAN_UNIFORM_POINTS(const float* s0, const float* s1, const int32_t* blob, int* count, float* points);

// ---- the subdivision of a stretch ------------------------------------------
void GEOM_SPAN_SUBDIVIDE(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                         float* points, int* count);
// Points (3 reals) and unit tangents (3 reals) of the samples, at most room.
void GEOM_SPAN_SUBDIVIDE_E2(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* points, float* tangents, int* count);
void GEOM_SPAN_SUBDIVIDE_E3(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* pointTangents, float* params, int* count);
// Parameters of the samples, at most room.
void GEOM_SPAN_SUBDIVIDE_E4(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* params, int* count);
// Points and parameters of the samples, at most room.
void GEOM_SPAN_SUBDIVIDE_E5(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* points, float* params, int* count);
// By-value form of GEOM_SPAN_SUBDIVIDE_E5 (start, end and tolerance by
// value, at most maximum samples): status 0, or 1 when nothing could be
// sampled (count 0).
int GeomSpanSubdivideE2(float t0, float t1, float tol, const int32_t* blob, int maximum, float* points, float* params,
                        int* count);
void GEOM_SPAN_SUBDIVIDE_E6(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* pointTangents, int* count);
void GEOM_SPAN_SUBDIVIDE_E7(const float* t0, const float* t1, const float* tol, const float* segment,
                            const int32_t* surface, const int* closedU, const int* closedV, const int* extension,
                            const int* room, float* params, int* count);
void GEOM_SPAN_SUBDIVIDE_E8(const float* t0, const float* t1, const float* tol, const float* segment,
                            const int32_t* surface, const int* closedU, const int* closedV, const int* extension,
                            const int* room, float* points, int* count);
void GEOM_SPAN_SUBDIVIDE_E9(const float* t0, const float* t1, const float* tol, const float* segment,
                            const int32_t* surface, const int* closedU, const int* closedV, const int* extension,
                            const int* room, float* points, float* surfaceParams, int* count);
void GEOM_SPAN_SUBDIVIDE_E10(const float* t0, const float* t1, const float* tol, const int32_t* record, const int* room,
                             float* points, float* surfaceParams, int* count);
void GEOM_SPAN_SUBDIVIDE_E11(const float* t0, const float* t1, const int32_t* blob, int* count, float* points);

// As long as 2n - 1 stays below maximum, inserts the midpoint between every
// two neighbours (n becomes 2n - 1), stopping once n reaches minimum; out is
// the final n (values needs room for it).
void PARAM_LIST_BISECT(const int* n, float* values, const int* maximum, const int* minimum, int* out);
