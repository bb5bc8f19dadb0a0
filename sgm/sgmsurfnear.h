// Nearest points on trimmed surfaces by their boundary vertices, and the
// vertex count of a surface. Every argument by reference unless stated.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// Vertices of a surface: 4 for an untrimmed surface (and form 1035), the
// sum of the trimming loops' edge counts for a trimmed one, the database's
// count for a CAD face tied to a stored surface. 0, 1 for a null argument,
// or the status of the failed query (the count then 0). By value.
int SgmBlobSurfaceVertexCount(const int32_t* blob, int* count);

// Candidates (x, y, z, u, v per vertex, doubles): the start of every
// trimming edge of a trimmed surface evaluated on its parent (u, v as
// fractions of the trimming box, exchanged under orientation code 1), or
// the corners (0, 0), (0, 1), (1, 1), (1, 0) of an untrimmed one. The C
// entry takes the edges of one loop (1-based) only; C and D drop a point
// closer than the geometry tolerance to an earlier one.
void TRIM_VERTEX_CANDIDATES_B(const int32_t* blob, int* count, double* candidates);
void TRIM_VERTEX_CANDIDATES_C(const int32_t* blob, const int* loop, int* count, double* candidates);
void TRIM_VERTEX_CANDIDATES_D(const int32_t* blob, int* count, double* candidates);
// As the B entry; a CAD face takes the candidates stored in its sample
// grid, or projects the points of the stored face's vertices onto the
// surface. Status 0, 2 when memory fails, or a failed read's status.
void TRIM_VERTEX_CANDIDATES(const int* face, const int32_t* blob, const MemWordIndex* grid, int* count,
                            double* candidates, int* status);

// The first candidate strictly nearest to point: its u, v and distance
// (1e10 and u, v untouched without candidates); status 1 when the distance
// exceeds the tolerance, else 0.
void FIND_CLOSEST_CANDIDATE_POINT_DBL(const int* count, const double* point, const double* candidates,
                                      const double* tolerance, double* u, double* v, double* distance, int* status);

// Nearest point of a trimmed surface: a surface without vertices by the
// minimum-distance kernel from (u, v) and a move onto the trimmed region;
// otherwise the nearest vertex candidate. Status 0 within the tolerance, 1
// beyond it, 2 when memory fails, 3 when the vertex count cannot be had,
// or the failed final evaluation's status.
void NEAREST_POINT_ON_TRIMMED_SURFACE(const int* face, const int32_t* blob, const MemWordIndex* grid,
                                      const double* point, const double* tolerance, double* u, double* v,
                                      double* distance, int* status);
void NEAREST_POINT_ON_TRIMMED_SURFACE_B(const int32_t* blob, const double* point, const double* tolerance, double* u,
                                        double* v, double* distance, int* status);
