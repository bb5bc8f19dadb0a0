// Assembly of trimming loops from pieces (chains of UvSegment records):
// ordering the pieces into one closed chain, testing which loops start
// inside another, and moving pieces across the seam. The pieces of a loop
// lie one after the other in the segment array; the piece-count table holds
// count(loop, piece) at entry (piece - 1) * ld + loop (1-based). A piece
// end table holds per piece: start u, start v, end u, end v. Every argument
// by reference.
#pragma once

// Control polygon of a loop of n segments: per segment its start, start +
// start tangent / 4 and end - end tangent / 4, then the last end: 3n + 1
// points of 2 reals.
void UV_LOOP_CONTROL_POLYGON(const int* n, const float* segments, float* points);
// Winding test of (u, v) against a closed polygon of count points: 0 within
// the tolerance of a vertex or on an edge (its angle within the tolerance of
// pi), else 1 when the summed angle is at least 1 in magnitude (inside),
// else -1.
void UV_POINT_WINDING_TEST(const float* point, const float* polygon, const int* count, const float* tolerance,
                           int* result);
// Among the pieces that run along a seam line (both ends within 0.0001 of
// the same 0 or 1 in a closed direction; at most 10), a later piece with an
// end that meets an end of an earlier one across the seam is moved to the
// earlier one's side in the end table.
void UV_SEAM_PIECES_SORT(const int* pieceCounts, const int* ld, const int* loop, const int* pieceCount,
                         const float* segments, float* ends, const int* closedU, const int* closedV);
// Orders the np pieces of a loop into one chain (order out, pieces turned in
// the end table where they run backwards): result 0 closed loop, 1 the
// pieces do not chain, 2 they chain but the loop stays open.
void UV_PIECES_CHAIN_LOOP(const int* ld, const int* loop, const int* segmentCount, const int* np,
                          const int* pieceCounts, const float* segments, float* ends, int* order, const int* closedU,
                          const int* closedV, int* result);
// The candidates (start points of the records at 1-based word positions of
// the candidate array) that lie inside the loop of n segments; status 1
// without scratch memory.
void UV_LOOPS_INSIDE_LOOP(const int* n, const float* segments, const int* candidates, const int* positions,
                          const float* candidateSegments, int* insideCount, int* inside, int* status);
// Moves the pieces of a loop that start across the seam of direction 1 (u)
// or 2 (v) by +1; result 1 when pieces that touch the low side of the seam
// were moved to meet the ones at the high side.
void UV_SEAM_PIECES_SHIFT(const int* ld, const int* np, const int* pieceCounts, const int* direction,
                          const void* unused, float* segments, float* ends, int* result);
