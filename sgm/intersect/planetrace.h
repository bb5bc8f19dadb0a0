// Branches of the intersection of a plane with a surface traced into
// chains of records: start points where iso-parameter lines cross the
// plane, a walk along the intersection from each unused start, and one
// extra branch through the starts where the plane touches the surface.
//
// Plane: (a, b, c, d) for a x + b y + c z = d. Record by mode: 1 (width 2)
// u, v; 2 (width 6) point and unit tangent; 3 (width 9) as 2 and the unit
// surface normal; 4 (width 6) u, v, 0, du, dv, 0. The point of a record is
// the mid-point of the surface point and its projection onto the plane.
// Every argument is by reference; the routines fill and read the
// single-surface group of TraceState.
#pragma once

#include <cstdint>

// The chains of the plane's intersection with the surface: at most
// maxPoints records in all (records needs room for 2 x maxPoints) and
// maxChains chains. Starts are every crossing of the grid's iso-lines
// and, on a B-spline surface, of the sides of pieces of every span
// (PlaneSplineSpanStarts), walked from once the grid's are used up unless
// a chain traced passes them. tangential 1 when a remaining grid start is
// a tangential contact. status 0 (also with nothing found), 1 mode and
// width disagree, 2 the span search reached its bound on work (nothing
// traced), 3 more chains than maxChains.
void PLANE_SURFACE_TRACE(const float* plane, const int32_t* surface, const float* tol, const int* maxPoints,
                         const int* maxChains, const int* mode, const int* width, int* chains, int* chainCounts,
                         int* count, float* records, int* tangential, int* status);

// The same traced into parameter records of double precision: width 8,
// u, v, the remainder of u, du, dv, 0, the remainder of v, 0 (u is the
// first word plus the third as doubles, v the second plus the seventh),
// which resolve a narrow knot span that single precision cannot.
constexpr int kPlaneTraceFineMode = 5;
constexpr int kPlaneTraceFineWidth = 8;
void PlaneSurfaceTraceFine(const float* plane, const int32_t* surface, const float* tol, const int* maxPoints,
                           const int* maxChains, int* chains, int* chainCounts, int* count, float* records,
                           int* tangential, int* status);

// Box test and the single-surface group of TraceState: closure,
// collapsed edges, poles on the plane, extrapolation. status 1 when the
// plane misses the surface's widened box.
void PLANE_SURFACE_PREPARE(const float* plane, const int32_t* surface, int* status);

// Start points (u, v pairs) with duplicates removed, those on collapsed
// edges dropped, and the next one to walk from (1-based, 0 for none).
void PLANE_START_POINTS_MERGE(int* count, float* pairs, const float* plane, const int32_t* surface, int* flags);
void PLANE_START_POINTS_DROP_POLES(int* count, float* pairs, int* flags, const int* degenerate, const int* collapsed);
void PLANE_NEXT_START_POINT(const int* count, const float* pairs, const int* used, const int* tangential, int* next);

// Appends one record of the mode's layout behind count records (at most
// room): the evaluation (point, normal, Su, Sv) with the surface point's
// projection onto the plane and the parameter state (u, v, du, dv); the
// record is left out when it repeats the last within 1e-6 or, once records
// exist, the surface point lies more than 10 x the small tolerance from its
// projection. full is 1 when the room was used up.
void PLANE_TRACE_APPEND(const float* evaluation, const float* projection, const float* state, float* records,
                        const int* room, const int* mode, const int* width, int* count, int* full);
// The walk along the plane/surface intersection from start point `start`
// (1-based) in direction +1 or -1 with the step of the trace state, records
// appended from records on until the walk leaves the parameter square (on
// its edge), reaches a start point (marked used; closed 1 when it is the
// walk's own) or the room is used up; written their number, and the room
// less them.
void PLANE_WALK(const float* plane, const int32_t* surface, const int* count, const int* start, const float* pairs,
                int* used, const int* tangential, const int* direction, int* room, const int* mode, const int* width,
                float* records, int* written, int* closed);
// One branch from the next start point (PLANE_NEXT_START_POINT), marked
// used: walked forwards, and unless it closes on its start while some start
// is unused or an edge collapses, reversed and walked backwards behind
// itself. At most room records of the mode's width from records on;
// written receives their number (0 when no start point is left).
void PLANE_TRACE_BRANCH(const float* plane, const int32_t* surface, const int* count, const float* pairs, int* used,
                        const int* tangential, const int* room, const int* mode, const int* width, float* records,
                        int* written);
// The branch through the listed tangential start points: when their
// parameter box is at most 0.1 wide in one direction, the straight
// parameter segment between the two extreme points along the other
// (both marked used) sampled within 10 x the small tolerance, at most 401
// records and room; written 0 for fewer than two records.
void PLANE_TRACE_TANGENTIAL_BRANCH(const float* plane, const int32_t* surface, const int* count, const float* pairs,
                                   int* used, const int* room, const int* mode, const int* width, float* records,
                                   int* written);
