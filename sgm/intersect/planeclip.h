// A chain traced where a plane cuts a trimmed surface (form 1002), cut to
// the runs inside the trimming loops. Where the chain crosses a loop a
// chain point is moved onto the crossing (a loop vertex when one lies
// there) or a point is inserted, so that each run begins and ends on the
// boundary. A chain that begins on a collapsed edge is turned round; one
// that reaches a collapsed edge stops there. Every argument by reference.
#pragma once

#include <cstdint>

// The free sample (u, v of 5-real records x, y, z, u, v) nearest to the
// parameter segment from (u0, v0) to (u1, v1), strictly inside it: its
// (u, v) and the segment parameter t, marked used. status 1 when the
// segment is a point, there is none within the tolerance, or t is not
// within (0.0001, 0.9999). swap exchanges each sample's u and v.
void TRIM_SAMPLE_ON_SEGMENT(const float* from, const float* to, const int* ne, const float* samples, int* used,
                            const float* tolerance, const int* swap, float* u, float* v, float* t, int* status);
// The free sample nearest to a point in space: its (u, v) and distance;
// status 0 (sample marked used) when within the tolerance, else 1.
void TRIM_SAMPLE_NEAREST(const float* point, const float* tolerance, const int* ne, const float* samples, int* used,
                         float* u, float* v, float* distance, int* status);

// plane (a, b, c, d): the cutting plane a x + b y + c z = d. count
// points (3D points with mode3d 1, (u, v, 0) with 0) and tangents, with
// room for TRACE_CLIP_MAX_INSERTS more behind them; count and total grow by
// the inserted points. runs: (first, last) 1-based pairs of the inside
// runs. Reads the collapsed edges of the single-surface group of the trace
// state.
void PLANE_TRACE_CLIP_TO_TRIM(const float* plane, const int32_t* surface, int* count, int* total, float* points,
                              float* tangents, const int* mode3d, int* nruns, int* runs);
