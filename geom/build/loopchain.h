// Loops of boundary curves given in the base surface's parameters (u in x,
// v in y) prepared for a surface built from them: the curves of a loop put
// head to tail, curves whose ends miss each other joined, and the outer
// loop closed along a degenerate edge of the parameter box (a pole), at
// curve level and at segment level. Every argument by reference.
#pragma once

#include <cstdint>

// Words a straight curve takes in a loop (27, padded to an even count).
constexpr int GEOM_POLE_CURVE_WORDS = 28;

// Makes the end of the first curve meet the start of the second in x-y
// (index < 0: the second is turned round first) by Newton steps on the
// parameters near the first's end (within 0.7 .. 1.3) and the second's
// start (-0.3 .. 0.3), moving their range words there and clearing their
// cached lengths. status 0; 1 the steps leave the intervals or do not
// converge in 25; 2 the end tangents are nearly parallel or a curve more
// than doubles its length (both ranges restored).
void CURVE_JOIN_2D(const int* index, int32_t* first, int32_t* second, const float* tolerance, int* status);

// The n curves of one loop (positions: n + 1 one-based word positions, the
// last one past the end) put head to tail in place, joined with
// CURVE_JOIN_2D where the nearest end lies beyond the join tolerance. used
// (n), starts (3 n), ends (3 n), tangents (6 n), saved (the loop's words)
// and savedPositions (n + 1) are scratch.
void SGM_CHAIN_LOOP_CURVES(const int* n, int* positions, int32_t* curves, int* used, float* starts, float* ends,
                           float* tangents, int32_t* saved, int* savedPositions);

// Inserts at the front of the outer loop a straight curve along each
// degenerate edge of the box that the loop reaches at two parameter values
// more than 0.01 apart (none when a curve already runs along it). box: u
// min, u max, v min, v max; kind 1 the u edges, 2 the v edges; flags: low
// and high edge degenerate. curvesPerLoop(1), positions (one more entry a
// curve) and curves (28 words more a curve) grow; loops is the loop count.
void SGM_CLOSE_OUTER_LOOP_AT_POLES(const float* box, const int* kind, const int* flags, const int* loops,
                                   int* curvesPerLoop, int* positions, int32_t* curves, int* savedPositions,
                                   float* starts, float* ends);

// The same at segment level in the unit square: one straight segment, as
// an edge of its own, along each degenerate edge that the loop's edges
// touch at two values more than 0.001 apart. edgeCounts: the segment count
// of each edge of the loop (room for two more); segments: room for two
// more records.
void UV_LOOP_ADD_POLE_SEGMENTS(int* edges, int* edgeCounts, const int* kind, const int* flags, int* segmentCount,
                               float* segments, const float* box);
