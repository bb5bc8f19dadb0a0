// The pieces of a trimming loop on a closed surface joined end to start
// across the seam: each piece that does not start where the one before it
// ends is moved by one period (and turned round where needed) in a closed
// direction. Every argument by reference.
#pragma once

// Loop L (1 to n; its records from record 1 of segments) has pieceCounts[L
// - 1] pieces, piece k of count(L, k) = table[(k - 1) n + L - 1] records.
// For piece k = 2 .. on that does not meet the previous end within the
// squared tolerance 0.0001: in u (closedU 1) and then in v (closedV 1) the
// first of start + 1, end + 1 (turned), start - 1, end - 1 (turned) that
// lands within 0.0001 of the previous end moves the piece's records by that
// period when its new start meets that end. A piece that no v case joins
// ends the walk with the box (100, -100, 100, -100); in u it is left where
// it is. When some piece moved by -1 in a direction, the whole loop moves
// by +1 in it. box: the extent of the records' boxes (words 9-12), (0, 0,
// 0, 0) for L outside 1 to n.
void UV_LOOP_JOIN_PIECES_ACROSS_SEAM(const int* n, const int* L, const int* pieceCounts, const int* table,
                                     const int* closedU, const int* closedV, float* segments, float* box);

// Loop L of a surface closed in one direction (closedU or closedV 1) whose
// pieces could not be chained: the pieces are moved by whole periods in the
// closed direction so that each lies next to the one before it in the
// cover of the square. From piece 1 on, the piece (and the period) whose
// start or end comes nearest the last placed end is placed next; two ends
// on the same collapsed side (edgeDirection 1: u = 0 with flag F0 >= 1 or u
// = 1 with F1 > 0; 2 the same in v; edgeFlags F0, F1) count as meeting
// wherever they lie along it. The loop then moves by a whole period so
// that its box starts in [0, 1) less 0.001, and box (UvBox) receives the
// extent of its records. The pieces keep their order and direction.
void UV_LOOP_SETTLE_ONE_CLOSED(const int* n, const int* L, const int* pieceCounts, const int* table, const int* closedU,
                               const int* closedV, const int* edgeDirection, const int* edgeFlags, float* segments,
                               float* box);
// The same for a surface closed in both directions: the periods of both
// directions are tried, and no side collapses.
void UV_LOOP_SETTLE_BOTH_CLOSED(const int* n, const int* L, const int* pieceCounts, const int* table, float* segments,
                                float* box);
