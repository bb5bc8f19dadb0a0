// Coons boundary records: the four sides of a region of a surface's
// parameter square, each a chain of UvCubics (the first 8 reals of a
// UvSegment) with a normalised parameter at every segment end, and the four
// corners. Words from 1: L (the record's length), then per side its segment
// count, its n + 1 parameters and its 8n reals, then the corners A, B, C, D
// as (u, v). Sides: 1 from A to B, 2 from B to C, 3 from D to C, 4 from A
// to D. Every argument by reference; status 0, or 1 when the corners do not
// meet within the tolerance (no record written).
#pragma once

#include <cstdint>

// Words of the record for a total of m segments.
constexpr int CoonsRecordWords(int m) { return 17 + 9 * m; }

// sides: the UvCubics of sides 1 to 4 one after the other; starts(1..5):
// side k holds segments starts(k) .. starts(k+1) - 1 (starts(1) taken as 1).
// Parameters from the accumulated tangent lengths of the segments.
void COONS_RECORD_FROM_SIDES(const float* sides, const int* starts, const float* tolerance, int32_t* record,
                             int* status);
// Parameters uniform over each side.
void COONS_RECORD_FROM_SIDES_UNIFORM(const float* sides, const int* starts, const float* tolerance, int32_t* record,
                                     int* status);
// Parameters given: element j + 1 is the parameter at the end of segment j
// (over all sides); each side's first is 0 and last 1.
void COONS_RECORD_FROM_SIDES_PARAMS(const float* params, const float* sides, const int* starts, const float* tolerance,
                                    int32_t* record, int* status);
// The corners A, B, C (end of side 3), D (start of side 3) when the side
// ends meet within the tolerance: B with the start of side 2, the end of
// side 2 with the end of side 3, the start of side 3 with the end of side 4,
// A with the start of side 4.
void COONS_CORNERS_CHECK(const float* sides, const int* starts, const float* tolerance, float* corners, int* status);
