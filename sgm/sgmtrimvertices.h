// Loop vertices of a surface: the start point of every trimming edge of a
// trimmed surface, or the distinct corners of an untrimmed one's parameter
// square, as five-word records (x, y, z, u, v) with u and v normalised to
// the trimming window; and the vertex nearest to a point. Every argument
// by reference.
#pragma once

#include <cstdint>

// Number of trimming loops and of the edges of loop i (from 1) of a
// trimmed surface; 0 for any other surface.
int SGM_DBQ_TS_NLPS(const int32_t* blob);
int SGM_DBQ_EDLP(const int32_t* blob, const int* loop);
// Sum of the edge counts of all trimming loops.
void EDGE_LOOP_COUNT(const int32_t* blob, int* count);
// The loop vertices into records (room for 5 words per trimming edge, or 4
// records for an untrimmed surface); points closer than 0.005 to a kept
// one are dropped, and so are vertices where the surface cannot be
// evaluated; a trimming table that runs past the blob ends the list.
void TRIM_LOOP_SAMPLE(const int32_t* blob, int* n, float* records);
// The vertex nearest to point: its u, v and distance; status 0 when it lies
// within the tolerance, 1 when farther or when there is none (distance 1e10,
// u and v untouched), 2 when the surface has no edges.
void TRIM_LOOP_SAMPLE_DRIVER(const int32_t* blob, const float* point, const float* tolerance, float* u, float* v,
                             float* distance, int* status);
