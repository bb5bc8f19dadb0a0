// Crossings of iso-parameter lines of a surface with a plane: the start
// points of the plane/surface tracer. A plane is four reals (a, b, c, d)
// for a x + b y + c z = d, n = (a, b, c) used as given. Every argument is
// by reference; the routines read the small tolerance, the float epsilon
// and the extrapolation flag of the single-surface group of TraceState.
#pragma once

#include <cstdint>

// Records one iso-line may add.
constexpr int PLANE_ISO_LINE_ROOM = 10;

// The single-precision machine epsilon (2^-23).
float FLOAT_EPSILON();

// Walks the line u = param (direction 1, in v) or v = param (direction 2,
// in u) from 0 to 1 and records the (u, v) where it meets the plane, at
// most 10, with tangential flags (1 when the surface normal lies within
// about 3 degrees of n); stretches lying in the plane give their two ends.
void PLANE_ISO_LINE_ROOTS(const float* plane, const int* direction, const float* param, const int32_t* surface,
                          int* count, float* pairs, int* flags);

// The same scan with room for `room` points: the tracer passes room for
// every point the scan's samples can record (PLANE_ISO_SCAN_MOST).
void PlaneIsoLineRootsInRoom(const float* plane, int direction, float param, const int32_t* surface, int room,
                             int* count, float* pairs, int* flags);
// Points one scan can record: two for each of its at most 1000 samples
// and halvings.
constexpr int PLANE_ISO_SCAN_MOST = 2000;

// The walk parameter in [from, to] where the line crosses the plane, the
// signed distances at the ends given: found 1 when the squared distance
// there is at most 0.01 x the small tolerance squared.
void PLANE_ISO_ROOT_REFINE(const float* plane, const int32_t* surface, const int* direction, const float* param,
                           const float* from, const float* to, const float* dFrom, const float* dTo, float* t,
                           int* found);

// The line lies in the plane at walk parameter t: records (at most room)
// the start and the end of the stretch in the plane with their tangential
// flags (1 when |N x n| / (|N| |n|) <= 0.02); t returns where the stretch
// ends, count grows by the points recorded.
void PLANE_ISO_RUN_ROOTS(const float* plane, const int32_t* surface, const int* direction, const float* param,
                         const int* room, float* t, float* pairs, int* count, int* flags);
