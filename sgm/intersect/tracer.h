// Intersection branches of two surfaces traced into point records: start
// points where iso-parameter lines of one surface meet the other, a march
// along each branch from an unused start, and one extra branch through the
// starts where the surfaces touch.
//
// Start record: 4 reals, (u, v) on surface 1 then (u, v) on surface 2, with
// a tangential flag (the normals nearly parallel there) and a used flag.
// Point record by mode: 1 (width 4) the four parameters; 2 (width 6) the
// mid-point of the two surface points and the unit tangent of the branch;
// 3 (width 12) as 2, then the unit normals of surface 1 and surface 2.
// Every argument is by reference; reals are single precision, and the
// routines read and write the shared TraceState.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// Records one iso-line may add.
constexpr int TRACE_ISO_LINE_ROOM = 10;

// The intersection of a plane (form 1013, affine over its parameter
// square) with a surface that is neither a plane nor trimmed, traced by the
// plane tracer over that surface and clipped to the plane's parameter
// square, in the records and statuses of TRACE_SURFACE_INTERSECTION (mode
// and width already checked). false, with nothing written, for any other
// pair.
bool TracePlaneSurfaceIntersection(const int32_t* s1, const int32_t* s2, const float* tol, const int* maxPoints,
                                   const int* maxBranches, const int* mode, int* branchCount, int* branchCounts,
                                   int* pointCount, float* records, int* tangential, int* status);

// Branches of the intersection of two surfaces. branchCounts needs room for
// maxBranches; records for 2 x maxPoints records of the width (a branch
// may hold its forward and backward march). A plane and a surface go
// through TracePlaneSurfaceIntersection. Starts come from iso-lines of
// both surfaces on every knot line and inside every knot span, so the
// search grows with the spans and keeps every start it finds.
// tangential: 1 when a start point of the final list is a tangential
// contact. status 0 (also with no intersection), 1 mode and width
// disagree, 2 the plane tracer's start list overflowed, 3 more branches
// than maxBranches (the earlier ones stay), 4 ten retries with a longer or
// shorter step did not fit the branches in maxPoints (nothing is returned).
void TRACE_SURFACE_INTERSECTION(const int32_t* s1, const int32_t* s2, const float* tol, const int* maxPoints,
                                const int* maxBranches, const int* mode, const int* width, int* branchCount,
                                int* branchCounts, int* pointCount, float* records, int* tangential, int* status);

// Fills the two-surface group of TraceState: step 10 x the geometry
// tolerance, closure and extrapolation flags and collapsed edges (from the
// surfaces' collapsed-edge scan). status 1 when the surfaces' widened boxes
// are apart.
void TRACE_PREPARE_SURFACES(const int32_t* s1, const int32_t* s2, const float* tol, int* status);

// The property record (SgmGenSrfPrp) of surface `which` (1 or 2) of the
// prepared pair, built on first use and kept in TraceState until
// SgmTraceReleaseGeneralData; 0 when it cannot be built.
MemWordIndex SgmTraceGeneralData(int which, const int32_t* surface);

// Starts along the iso-line d = 1 (u = t) or d = 2 (v = t) of surface m
// where it meets the other surface: at most 10 records written from
// records (4 reals each) with their tangential flags; count the number.
void ISO_LINE_START_POINTS(const int32_t* s1, const int32_t* s2, const int* m, const int* d, const float* t, int* count,
                           float* records, int* tangential);

// Removes repeated starts: a start whose four parameters are within 0.1 of
// a kept one (not across the seam of a closed parameter) and whose surface
// points are within the step is dropped, or replaces the kept one when only
// it has a parameter exactly 0 or 1.
void TRACE_STARTS_MERGE(int* count, float* records, const int32_t* s1, const int32_t* s2, int* tangential);

// Drops the starts on collapsed edges of either surface.
void TRACE_STARTS_DROP_AT_POLES(int* count, float* records, int* tangential, const int* degenerate1,
                                const int* collapsed1, const int* degenerate2, const int* collapsed2);

// Step from the spread of points of a surface: max(0.02 x the largest
// distance between two of them, the geometry tolerance); 10 x the
// tolerance for fewer than two. The first entry takes the starts' (u, v)
// of surface `which`, the second (u, v) pairs. scratch holds 3 reals a
// point.
void TRACE_STEP_FROM_STARTS(const int* which, const int32_t* surface, const int* count, const float* records,
                            float* scratch, float* step);
void TRACE_STEP_FROM_UV(const int32_t* surface, const int* count, const float* uv, float* scratch, float* step);

// The first start neither used nor tangential and not near a pole, else
// the last such start near a pole; 0 when none (1-based index).
void TRACE_NEXT_START(const int* count, const float* records, const int* used, const int* tangential, int* chosen);

// One branch from the next start: the forward march reversed, then the
// backward march; a closed forward march is the whole branch.
void TRACE_BRANCH(const int32_t* s1, const int32_t* s2, const int* count, const float* records, int* used,
                  const int* tangential, const int* room, const int* mode, const int* width, const int* aux, float* out,
                  int* outCount);

// Reverses n records in place; with a width other than 4 their tangents
// (words 4 to 6) change sign.
void POINT_RECORDS_REVERSE(const int* n, const int* width, float* records);

// The branch through tangential starts lying in a narrow strip of one
// surface: a straight parameter segment between the outermost starts of
// that surface, its samples projected onto the other surface.
void TRACE_TANGENTIAL_BRANCH(const int32_t* s1, const int32_t* s2, const int* count, const float* records, int* used,
                             const int* room, const int* mode, const int* width, const int* unused, float* out,
                             int* outCount);

// Marches along the branch through start `index` in direction +1 or -1,
// storing records and marking the starts it passes used; closed is 1 when
// it came back to its start.
void TRACE_MARCH(const int32_t* s1, const int32_t* s2, const int* count, const int* index, const float* records,
                 int* used, const int* tangential, const int* direction, const int* room, const int* mode,
                 const int* width, const int* aux, float* out, int* outCount, int* closed);

// Appends the record of one traced point (evaluations of both surfaces, 12
// reals each: point, normal, dP/du, dP/dv; param: u1, v1, du1, dv1, u2,
// v2, du2, dv2) unless its surface points are more than 10 x the small
// tolerance apart or it repeats the last record within 1e-6; stop is 1
// once the room is used up.
void TRACE_STORE_POINT(const float* eval1, const float* eval2, const float* param, float* out, const int* room,
                       const int* mode, const int* width, int* outCount, int* stop);

// Moves a point where the surfaces touch onto both, in at most 10 passes.
void TRACE_REFINE_TANGENTIAL_POINT(const int32_t* s1, const int32_t* s2, float* u1, float* v1, float* u2, float* v2);

// Sign change of the signed distance from the iso-line of surface m to the
// other surface between running parameters a and b: the crossing in
// crossing, found 1, and the foot's (u, v) in ou, ov.
void ISO_LINE_ROOT_REFINE(const int32_t* s1, const int32_t* s2, const int* m, const int* d, const float* t,
                          const float* a, const float* b, const float* da, const float* db, float* ou, float* ov,
                          float* crossing, int* found);

// Follows an iso-line lying along the intersection from running parameter
// s, appending start records (up to room) while it stays on the other
// surface; s returns where it left the surface (or 1).
void ISO_LINE_FOLLOW_INTERSECTION(const int32_t* s1, const int32_t* s2, const int* m, const int* d, const float* t,
                                  const int* room, float* s, float* ou, float* ov, float* records, int* count,
                                  int* tangential);
