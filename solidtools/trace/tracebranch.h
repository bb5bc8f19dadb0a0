// Tracing one branch of an intersection curve: from a start point, in one
// direction, until a bound, the start point again, a point where the
// surfaces touch, or a full output.
#pragma once

#include <cstdint>

// Two surfaces. count: in, non-zero when the other trace of the same start
// has recorded the start point; out, the records written from output on (at
// most capacity, record mode and width of SS_TRACE_RECORD_POINT). closed: 1
// when the branch came back to its start. iStart may become the start's
// twin across a seam. A branch of one point, or of two points whose first
// four record values lie within the geometry tolerance, gives count 0. A
// turning point where the surfaces touch ends the trace with the contact
// point in place of the last record. The march also ends after
// max(1000, 50 x capacity) steps.
void SS_TRACE_BRANCH(const int32_t* surface1, const int32_t* surface2, const int* nStart, int* iStart,
                     const float* starts, int* visited, const int* spare1, const int* direction, const int* capacity,
                     const int* mode, const int* width, const int* spare2, float* output, int* count, int* closed);

// A surface and a plane (a, b, c, d, unit normal): the first turning of the
// curve is passed; from the second on the contact point is appended. The
// end tests of one or two points run on the first trace of a start only.
void SP_TRACE_BRANCH(const float* plane, const int32_t* surface, const int* nStart, int* iStart, const float* starts,
                     int* visited, const int* spare, const int* direction, const int* capacity, const int* mode,
                     const int* width, float* output, int* count, int* closed);
