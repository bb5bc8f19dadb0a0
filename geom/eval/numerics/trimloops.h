// Loop tables of a trimmed surface (form 1002): read from the blob into
// loose tables, and a loop's member counts appended to them. Every argument
// by reference. The member segment counts are a K x C matrix by columns (K
// the loop capacity, C the member capacity).
#pragma once

#include <cstdint>

// The 1-based word index of the embedded base surface (form 1002), else 1.
void TS_BASE_SURFACE_INDEX(const int32_t* blob, int* index);
// *nloops: the loop capacity K in, the loop count out. Reading stays within
// the blob's stated length (word 1).
void TS_LOOP_TABLES_READ(const int32_t* blob, int* nloops, int* loopSegCounts, int* loopMemberCounts,
                         int* memberSegCounts, float* segments, const int* memberCap, float* umin, float* umax,
                         float* vmin, float* vmax, int* word2, int* hasTransform, float* matrix, int* baseIndex);
void TS_LOOP_TABLES_READ_200(const int32_t* blob, int* nloops, int* loopSegCounts, int* loopMemberCounts,
                             int* memberSegCounts, float* segments, float* umin, float* umax, float* vmin, float* vmax,
                             int* word2, int* hasTransform, float* matrix, int* baseIndex);
// Appends a loop of nmembers member curves with the given segment counts:
// 1 when scratch memory cannot be had (nothing changed), else 0.
int TS_LOOP_APPEND(int* nloops, int* loopSegCounts, int* loopMemberCounts, const int* memberCap, int* memberSegCounts,
                   const int* nmembers, const int* newCounts);
// Appends one row of member counts to the matrix only (capacity 200, or
// memberCap); 1 when |mode| is not 1.
int TS_MEMBER_COUNTS_APPEND(int* nloops, int* memberSegCounts, const int* nmembers, const int* newCounts,
                            const int* loopMemberCounts, int* scratch, const int* mode);
int TS_MEMBER_COUNTS_APPEND_N(int* nloops, const int* memberCap, int* memberSegCounts, const int* nmembers,
                              const int* newCounts, const int* loopMemberCounts, int* scratch, const int* mode);
