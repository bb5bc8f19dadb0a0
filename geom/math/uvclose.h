// Closing a trimming loop in the unit parameter square: along a collapsed
// boundary (a pole) by one straight record, and across the seam of a closed
// direction by wrapping the parts beyond 1 back into the square and adding
// three straight records along the square's boundary.
#pragma once

// Row L (1-based) of the piece-count table (leading dimension ld) holds the
// loop's np pieces, the segment array its nseg records in piece order.
// edgeDirection 1 (u = 0 and u = 1 may collapse) or 2 (v), edgeFlags the
// low and high boundary's collapse flags (positive: collapses); closedU,
// closedV the closure flags; box the loop's UvBox. The caller leaves room
// for the added records (two along collapsed boundaries; one per record
// crossing the seam plus three) and for np + 3 pieces in row L. A surface
// closed in u whose edge direction is not 2 only has its box emptied. Every
// argument by reference.
void UV_LOOP_CLOSE_ALONG_BOUNDARY(const int* ld, const int* loop, int* np, int* pieceCounts, const int* edgeDirection,
                                  const int* edgeFlags, const int* closedU, const int* closedV, int* nseg,
                                  float* segments, float* box);
