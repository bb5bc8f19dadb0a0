// Chains of parameter-space segments in a surface's unit parameter square.
// A UvSegment is 12 reals: the Hermite cubics of u (1-4) and v (5-8) and
// the segment's box min u, max u, min v, max v (9-12). A UvBox is four
// reals in the same order. Every argument by reference.
#pragma once

constexpr int UV_SEGMENT_WORDS = 12;
// Room the run-lengths table of UV_CHAIN_SPLIT_AT_JUMPS needs.
constexpr int UV_CHAIN_MAX_RUNS = 101;

// Splits a chain where it jumps across a seam of a closed direction (a gap
// larger than half the larger span of the two segments): run count and run
// lengths (room for 101) out; split flag 1 when a jump was found. More than
// 100 jumps give a run count of 0.
void UV_CHAIN_SPLIT_AT_JUMPS(const int* closedU, const int* closedV, const int* n, const float* segments, int* runCount,
                             int* runLengths, int* split);
// The first gap wider than 0.75 between consecutive segments: lengths of the
// two parts and found 1, or all 0.
void UV_CHAIN_FIND_BIG_JUMP(const int* n, const float* segments, int* first, int* second, int* found);
// Moves segments and box by +1 in u (closed u exactly 1) or else in v when
// the box starts below -0.0001 in that direction.
void UV_SEGMENTS_SHIFT_INTO_UNIT(const int* n, float* segments, float* box, const int* closedU, const int* closedV);
// Makes a chain continue the previous segment in the closed direction:
// reversed when its end meets the previous end, else shifted by the gap.
void UV_CHAIN_ALIGN(const int* closedU, const int* closedV, const int* n, float* segments, const float* previous);
// Reverses the chain in place; status 0, or 1 (chain unchanged) without
// scratch memory.
void UV_CHAIN_REVERSE(const int* n, float* segments, int* status);
// Writes each segment's box from the Bezier control values of its u and v
// cubics and returns the union (starting from min 1e9, max -1e9).
void SEGMENT_TABLE_SCAN(const int* n, float* segments, float* box);
// Cuts a 12-real record of three Hermite cubics at t: the record keeps 0..t,
// second receives t..1; t exactly 0 or 1 copies the record unchanged.
void PWC_SEGMENT_SPLIT(float* record, const float* t, float* second);
// Signed area (counter-clockwise positive) that a closed loop of m
// segments encloses in (u, v), from the Hermite data of its cubics.
double UvLoopSignedArea(int m, const float* segments);
// 1 when that area is zero, negative or not a number; 0 when positive.
int TRIM_LOOP_IS_CLOCKWISE(const int* m, const float* segments);
