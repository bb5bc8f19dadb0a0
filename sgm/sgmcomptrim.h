// Composite trim surfaces (forms 1030 and 1034): one surface over a
// carrier (a base surface and a projection direction d) whose point at
// (S, T) is where the line through the base point along d meets one of its
// member surfaces, gaps between members bridged within limits.
//
// Geometry data words: 2 offset of the projection record (6 doubles, the
// direction d in doubles 3 to 5), 3 offset of the projection work area (8
// doubles: the predicted start, then the last three hits, newest first), 4
// the record count n, 5 the offset c of the member cache and record table,
// 7 the gap tolerance (single, at least 1e-5). c + 4 the cached member
// number, c + 5 its offset, c + 6 its inline flag, c + 7 its surface id,
// c + 8 to c + 11 its box; record j (10 words) from c + 12 + 10 j: 0 inline
// flag, 2 surface id, 3 offset of the inline blob (record 0: the base), 6 to
// 9 the member's box in (S, T). The cache and work area are written.
#pragma once

#include <cstdint>

#include "geom/eval/geosurfmore.h"

// A member of a composite trim surface could not be read.
constexpr int SGM_MSG_COMPOSITE_MEMBER_MISSING = 38000136;

// Line through origin o along unit d against the member: starting at (0.5,
// 0.5) (mode 0) or at the work area's predicted start (mode 1), the member
// parameters where the line meets it. result: the member's 21-double record
// (to second derivatives for order >= 2); nearest: the member point and its
// distance from the line. code 0 hit, negative a miss, 3 the line runs
// along the member, positive a failure. The work area is updated (mode 1:
// newest hit first, the next start predicted quadratically and clipped to
// [0, 1]; mode 0: every entry set to the hit).
void CompTrimProjectToMember(int mode, const double* projection, const int32_t* member, int order, double* work,
                             double* result, double* nearest, int* code);
// The evaluator: status 0, 2 (degenerate normal) or 3 (no point: the
// dispatcher reports 1). Order 11 is order 1 without the gap filling.
void CompTrimSrfevlDbl(const int32_t* blob, double s, double t, int order, double* work, int* status);
// The text the last evaluation composed (an error or a gap warning), empty
// when none.
const char* CompTrimLastText();
// The gap last reported and where.
double CompTrimLastGap(double point[3]);
