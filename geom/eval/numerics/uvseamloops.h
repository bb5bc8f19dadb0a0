// Trimming loops in the parameter square of a surface closed in u or v:
// segments split and clipped at a coordinate value, loops cut where they
// reach or cross a boundary line, shifted by one period, and mirrored
// across the seam. Records are UvSegment records (geom/math/uvchain.h).
// Single precision, every argument by reference.
//
// Loop tables: G groups; loopCounts[g] loops and segCounts[g] records in
// group g, the groups' records one after the other in the record array; the
// loop-size table has leading dimension G, entry (g, i) (1-based) at
// (i - 1) G + g - 1 the record count of loop i of group g. The caller leaves
// room for the records and loop entries a routine adds.
//
// Direction flag d: with d = 1 a cut value applies to v and the boundary
// lines tested are those of u; otherwise the reverse.
#pragma once

// Splits a record at t: the record keeps 0..t, second gets t..1, both boxes
// recomputed. t exactly 0 or 1 copies the record and changes nothing else.
void UV_SEGMENT_SPLIT_AT(float* record, const float* t, float* second);
// Keeps the parts of n records on one side of the line coordinate = c
// (v when d = 1, else u): side 1 values >= c, side 0 values <= c. Output
// count out; status 1 when a crossing cannot be solved (output as far as
// written), else 0.
void UV_SEGMENTS_CLIP_AT(const int* d, const void* unused, const float* c, const int* side, const float* records,
                         const int* n, float* out, int* outCount, int* status);
// Cuts the head (up to the head value) and the tail (from the tail value)
// of a chain of n records in v (d = 1) or u; the head value is c1 when the
// chain starts rising in that coordinate, else c2. Output: head records,
// then tail records (room for 2 n). Status 1 when a crossing cannot be
// solved or no record reaches the head value.
void UV_SEGMENTS_HEAD_AND_TAIL(const int* d, const void* unused, const float* c1, const float* c2, const float* records,
                               const int* n, float* out, int* headCount, int* tailCount, int* status);
// Union of the box words of n records, from (1e10, -1e10, 1e10, -1e10).
void UV_SEGMENTS_BOX(const int* n, const float* records, float* box);

// Cuts the loops of group g into pieces ending on the boundary lines of u
// (d = 1) or v, then splits pieces where a record crosses such a line
// (records and loop entries inserted; at most 200 pieces). status 0, or 1
// when a crossing could not be solved (tables consistent as far as done).
void UV_LOOPS_CUT_AT_BOUNDARY(const int* G, const int* g, int* loopCounts, int* loopSizes, int* segCounts, const int* d,
                              const void* unused, float* records, int* status);
// Rebuilds group 1 from its loops: a loop with a record on a boundary line
// of u (d = 1) or v is clipped at c on side (UV_SEGMENTS_CLIP_AT); another
// loop is kept whole when its minimum in the cut coordinate lies on the kept
// side. The result replaces group 1 and the last group (an empty group the
// caller provides, groupCount >= 2) is dropped. Status 1 on a failed
// clip or fewer than two groups (tables unchanged).
void UV_LOOPS_CLIP_AT_VALUE(const int* G, int* groupCount, int* loopCounts, int* loopSizes, int* segCounts,
                            const int* d, const void* unused, float* records, const float* c, const int* side,
                            int* status);
// As UV_LOOPS_CLIP_AT_VALUE with the boundary loops cut by
// UV_SEGMENTS_HEAD_AND_TAIL into a head loop and a tail loop, every other
// loop kept.
void UV_LOOPS_HEAD_AND_TAIL(const int* G, int* groupCount, int* loopCounts, int* loopSizes, int* segCounts,
                            const int* d, const void* unused, float* records, const float* c1, const float* c2,
                            int* status);
// Shifts the loops of group g lying wholly before the reference box by +1
// in a closed direction; box out covers the group's records.
void UV_LOOPS_SHIFT_AND_BOX(const int* G, const int* g, const int* loopCounts, const int* loopSizes,
                            const int* segCounts, const int* closedU, const int* closedV, const float* refBox,
                            float* records, float* box);
// Among the n loops of a group (records: the group's first record; loop
// ends: start u, start v, end u, end v per loop) those on a seam line of u
// (d = 1) or v; of two that match, directly or end to start, the later is
// mirrored across the seam. Nothing is done for more than 10 seam loops.
void UV_SEAM_LOOPS_MIRROR(const int* G, const int* g, const void* unused, const int* n, const int* loopSizes,
                          float* records, float* loopEnds, const int* d);

// Chains the loops of group g (pieces, each from a start to an end point)
// by shifting pieces across gaps of one period; box out over the group, the
// group moved into the square when it lies wholly beyond a side. A gap of
// another size gives the box (100, -100, 100, -100).
void UV_PIECES_CHAIN(const int* G, const int* g, const int* loopCounts, const int* loopSizes, float* records,
                     float* box);
// The same chaining across the seams of the closed directions: of a gap of
// one period the piece with the smaller values is moved by +1.
void UV_PIECES_CHAIN_CLOSED(const int* G, const int* g, const int* loopCounts, const int* loopSizes, const int* closedU,
                            const int* closedV, float* records, float* box);
// Moves n records by one period towards the point (u its first, v its third
// real) when the point lies outside the box in a closed direction.
void UV_LOOP_SHIFT_BY_POINT(const float* point, const float* box, const int* n, float* records, const int* closedU,
                            const int* closedV);
// Mirrors loop k of group g (records: the group's first record) across the
// seam: u on a surface closed in u, else v.
void UV_LOOP_MIRROR(const int* G, const int* g, const int* k, const int* loopSizes, const int* closedU,
                    const int* closedV, float* records);
