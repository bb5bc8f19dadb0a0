// A surface split by a closed curve that lies inside it: the surface with
// the curve as a hole (outer loop the whole parameter square) and the piece
// inside the curve. Loops are UvSegment records (12 reals, tracesplitloops.h)
// in groups: the outer loop four groups of one side each, the inner loop one
// group per piece of the curve (one for a simple curve, one per member of a
// composite curve, form 105). Every argument by reference.
#pragma once

#include <cstdint>

// Work area offsets (reals) and the room a caller gives.
constexpr int SPLIT_HOLE_OUTER_AT = 10000;
constexpr int SPLIT_HOLE_INNER_AT = 10048;
// Segments one projected curve or member may give.
constexpr int SPLIT_HOLE_PIECE_SEGMENTS = 420;
// Reals of the work area for a curve of `pieces` pieces (members).
constexpr long SplitHoleWorkReals(int pieces) { return SPLIT_HOLE_INNER_AT + 12L * SPLIT_HOLE_PIECE_SEGMENTS * pieces; }

// Builds the holed surface (trimmed over the unit square, word 2 52054, no
// placement) and stores it as a trimmed surface with label ids[0] and the
// four answers of writeArgs; then the inside piece: with exactly four
// pieces the four-sided surface stored as a surface with label ids[1]
// (a store that answers 1000040 or 1000064 ends the split with that
// status; another failure, or a build failure, goes on), else the trimmed
// surface over the inner loop's box stored as a trimmed surface with
// ids[1]. Each blob is built at the start of result. closedU, closedV: the
// surface's words 22 and 23; prop1 the collapsed-edge direction and prop2
// its two flags (words 1 to 3 of the surface property record), handed to
// the projection. count: the stored pieces (0 on entry). status 0; 1 for a
// curve without segments in the square (nothing built) or an inner loop not
// wider than paramTol in u or in v (the holed surface built and stored); a
// member's extraction status above 0; a builder's or store's status.
void SPLIT_SURFACE_BY_HOLE(int* ids, int* writeArgs, const int32_t* curve, const int32_t* surface, const int* closedU,
                           const int* closedV, const int* prop1, const int* prop2, const float* paramTol, float* work,
                           int* count, int32_t* result, int* status);
// The same two pieces built one after the other in result (the inside
// piece always trimmed, from result + result[1]); nothing stored.
void SPLIT_SURFACE_BY_HOLE_BUILD(const int32_t* curve, const int32_t* surface, const int* closedU, const int* closedV,
                                 const int* prop1, const int* prop2, const float* paramTol, float* work,
                                 int32_t* result, int* status);
