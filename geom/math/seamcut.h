// Parameter-space samples of a curve on a closed surface cut at the seams:
// samples next to a jump across the seam are put onto it, seam points are
// added near the two ends, and the list is cut into pieces at every
// interior jump; a list that runs along the seam is pinned to one side.
// Samples and tangents are (u, v, w) triples with room for 10 more.
#pragma once

// Most pieces a pass may make.
constexpr int UV_SEAM_MAX_PIECES = 100;

// One pass across the seam of direction 1 (u) or 2 (v): n in/out, the piece
// table ((first, last) pairs, room for 100) and its count out. inserted
// (2 ints, out) receives the 1-based positions of the samples the pass
// inserted (0 for none). Returns 0, or 1 when more than 100 pieces would be
// needed.
int UvSamplesSeamPass(int direction, int* n, float* points, float* tangents, float tolerance, int* table, int* count,
                      int* inserted);
// Replaces the a intervals of A by their overlaps with the b intervals of B
// (pairs of 1-based indices); A needs room for a + b pairs.
void INTERVAL_LIST_INTERSECT(int* a, int* A, const int* b, const int* B);
// Both passes as the closure flags ask (a flag exactly 1), the tables
// combined (intersected when both run, the u table renumbered for the
// samples the v pass inserted): the pieces in table (room for 200 pairs).
// Returns 0, or 1 when a pass fails.
int UvSamplesCutAtSeams(int closedU, int closedV, int* n, float* points, float* tangents, float tolerance, int* table,
                        int* count);
