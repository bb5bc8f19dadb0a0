// A surface closed in one parameter split by a curve that crosses its seam:
// the curve's image in the parameter square (UvSegment records in pieces,
// from the curve's start to its end) falls into part A, up to the first
// piece that ends on a seam side, and part B, the rest; with closing walks
// along the sides of the square they bound three regions, each built and
// stored by SPLIT_REGION_STORE. Sides: 1 u = 0, 2 v = 1, 3 u = 1, 4 v = 0.
// Every argument by reference.
#pragma once

#include <cstdint>

// Reals the work area (the untouched copy of the segments) needs, and the
// segments the segment array must have room for.
constexpr long SplitSeamWorkReals(int segCount) { return 12L * segCount; }
constexpr int SplitSeamSegmentRoom(int segCount) { return segCount + 16; }

// ids: the labels of the three regions (in/out as the surface writers take
// them); writeArgs: their four answers. tol is not used. startSide and
// endSide: where the curve starts and ends; orient: the surface's word 4;
// closedU, closedV: its words 22 and 23 (the seam is at u when closedU is
// 1, else at v; a piece end within 0.0001 of 0 or 1 lies on a seam side).
// segs: room for SplitSeamSegmentRoom segments, overwritten region by region;
// result: room for a region's blob. count: the regions stored. status 1
// (nothing stored) for more than two piece ends on the seam, no piece but
// the last ending on it, or a curve that starts on the seam side where
// part A ends and does not end on the side across from it; the chaining's
// or the region store's non-zero status (the regions stored before it
// stay); 0 after the third region.
void SPLIT_SURFACE_ACROSS_SEAM(int* ids, int* writeArgs, const int32_t* surface, const float* tol, const int* startSide,
                               const int* endSide, const int* segCount, const int* pieceCount, const int* pieceCounts,
                               const int* orient, const int* closedU, const int* closedV, float* segs, float* work,
                               int* count, int32_t* result, int* status);
