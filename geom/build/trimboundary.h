// The boundary curves of a face turned into closed trimming loops in the
// unit parameter square of its surface: every curve (every member of a
// composite) fitted as UvSegment records, cut where it jumps across a seam,
// the outer loop chained, moved into the square and closed along collapsed
// boundaries, every inner loop reconciled with the seam, placed and checked
// to start inside the outer loop. Every argument by reference.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// Status codes of the loop builder.
constexpr int TRIM_UV_OK = 0;
constexpr int TRIM_UV_NO_SEGMENT = 2;
constexpr int TRIM_UV_INNER_STRUCTURE = 3;
constexpr int TRIM_UV_RECONCILE = 4;
constexpr int TRIM_UV_NOT_INSIDE = 5;
constexpr int TRIM_UV_NO_ROOM = 7;

// n: in the number of curves (the outer one first), out the number of
// loops. positions: in the 1-based word position of each curve blob in
// curves, out the number of records of each loop (room for n + 1).
// capacity: words of curves; out, curves receives the records of all loops
// one after the other (12 reals each; status 7 and the curves kept when it
// is too small). surface: its no-clamp word is changed around projections
// and put back. handle: the surface-property block. wholeSquare non-zero:
// the boundary of the unit square is the outer loop and every curve an
// inner one. segmentCount, box (UvBox of all records), pieces (per loop)
// and pieceCounts (count(loop, piece) at (piece - 1) n + loop) out. status:
// 0; 2 a curve gave no segment or the outer loop could not be chained; 3 an
// inner loop could not be chained; 4 an inner loop could not be reconciled
// with the seam; 5 an inner loop does not start inside the outer loop; 7
// no room for the result.
void TRIM_BOUNDARY_TO_UV_FIXED(int* n, int* positions, const int* capacity, int32_t* curves, int32_t* surface,
                               const MemWordIndex* handle, const int* wholeSquare, int* segmentCount, float* box,
                               int* pieces, int* pieceCounts, int* status);
// The same, first narrowing the surface's parameter ranges (words 18-21)
// to a small outer boundary: a direction in which the outer curve covers
// less than a tenth of the square is cut down to about its extent; the
// property block is then built again (the old one released; handle
// replaced), the area word and the closure flags renewed. When the block
// cannot be built the ranges are put back and the old block kept.
void TRIM_BOUNDARY_TO_UV(int* n, int* positions, const int* capacity, int32_t* curves, int32_t* surface,
                         MemWordIndex* handle, const int* wholeSquare, int* segmentCount, float* box, int* pieces,
                         int* pieceCounts, int* status);
// The twin that projects each curve onto the surface (through the
// builders' projection entry) instead of fitting it. The closure flags and
// the degenerate-edge record (edgeDirection, edgeFlags: 2 ints) come as
// arguments; the record is renewed when the ranges are narrowed (which is
// tried unless in whole-square mode: a direction in which the outer curve's
// extent, from CURVE_UV_EXTENT_ON_SURFACE, covers more than nothing and
// less than a tenth is cut down to about it; area and closure flags stay).
// Otherwise as TRIM_BOUNDARY_TO_UV_FIXED, except: a loop 1 whose pieces do
// not chain on a closed surface has its pieces joined across the seam
// (and, with a degenerate edge, moved across it); loop 1 is not moved back
// by a period; every inner curve or member is one piece that leaves the
// box alone; inner loops are not placed against the outer box; a single
// loop of three pieces gets no fourth. Status 4 for any failure to
// reconcile an inner loop with the seam. The work area is not read.
void TRIM_BOUNDARY_PROJECT_TO_UV(int* n, int* positions, const int* capacity, int32_t* curves, int32_t* surface,
                                 const int* closedU, const int* closedV, int* edgeDirection, int* edgeFlags,
                                 const int* wholeSquare, const int* workCapacity, float* work, int* segmentCount,
                                 float* box, int* pieces, int* pieceCounts, int* status);
// The outer loop (loop 1 of n, np pieces, piece p of count(1, p) =
// table[(p - 1) n] records from record 1) of a composite outer curve whose
// seamPiece-th piece runs along the seam at 0 of the closed direction (u
// when closedU is 1, else v): the piece is moved across the seam (by +1)
// when the rest of the loop lies nearer the seam at 1 than the one at 0,
// or, when the rest lies within the square, when the point q (the first
// inner curve's middle, projected onto the surface through the
// nearest-point entry) lies beyond the box of the rest towards the seam at
// 1. box (UvBox) grows by the moved piece.
// segmentCount is the number of records of the loop.
void UV_LOOP_SEAM_PIECE_FIX(const int* n, int32_t* surface, const float* q, const MemWordIndex* handle,
                            const int* closedU, const int* closedV, float* box, const int* np, const int* seamPiece,
                            const int* segmentCount, const int* table, float* segments);
// The parameter extent (min u, min v, max u, max v) of a curve on the
// surface: samples within ten times the geometry tolerance (the 21 at
// 0, 0.05, .., 1 when fewer) projected in order through the nearest-point
// entry into samples (u, v, 0 each; room for 400); an end sample on a
// collapsed side takes its other parameter from a sample further in. A
// curve that jumps by more than 0.75 across the seam of a closed direction
// (also between its last and first sample) covers the whole square;
// otherwise the samples' extent widened by a quarter on each side within
// [0, 1]. The surface's no-clamp word is cleared near a collapsed side and
// put back.
void CURVE_UV_EXTENT_ON_SURFACE(int32_t* surface, const int* closedU, const int* closedV, const int* edgeDirection,
                                const int* edgeFlags, const int32_t* curve, float* samples, float* extent);
// The parameter extent (min u, min v, max u, max v) of a curve projected
// onto a surface, from samples within ten times the geometry tolerance;
// status 1 when the curve gives no samples or no search is installed.
void CURVE_UV_EXTENT_FROM_PROPERTIES(int32_t* surface, const MemWordIndex* handle, const int32_t* curve, float* extent,
                                     int* status);
// Moves a loop (n records, its box) by one period in each closed direction
// where its box starts below the outer box (+1) or beyond it (-1).
void UV_LOOP_PLACE_IN_BOX(float* loopBox, const float* outerBox, const int* n, float* segments, const int* closedU,
                          const int* closedV);
