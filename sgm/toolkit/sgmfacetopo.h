// Loops and edges of faces: the edges per loop and the number of loops
// that a face's edge uses name, and where an edge's data lie in the loop
// table of a trimmed-surface blob.
#pragma once

#include <cstdint>

// counts[l - 1] = the number of edge uses of the face in loop l, for l = 1
// to m (uses in other loops not counted). The counts are cleared first, also
// when the lookup fails; the status of the lookup.
int SgmDbSurfaceEdgesPerLoop(int faceId, int m, int* counts);
// The highest loop number among the face's edge uses (0 without uses); the
// status of the lookup (loops not written on failure).
int SgmDbSurfaceNumLoops(int faceId, int* loops);

// Data words first .. last (from 1 within loop k) of edge j of loop k in the
// loop table of a trimmed surface (forms 1002, 1030); a solid-modeller face
// (1010) answers first = last = j. 0; 1 when the loop or the edge does not
// exist or the blob holds no loop table. k below 1 returns 0 with the outputs
// untouched. Every argument by reference.
int TRIM_LOOP_EDGE_OFFSET(const int32_t* blob, const int* k, const int* j, int* first, int* last);
