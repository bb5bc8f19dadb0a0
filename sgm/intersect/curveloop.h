// A closed curve added to a trimmed surface (form 1002) as one more
// trimming loop: the curve is projected onto the base surface, cut into
// runs (member curves) at seams and collapsed-edge jumps, checked to stay
// inside the trimmed region, and the face is rebuilt with the new loop as
// a hole. Edge segments are 12-real records (u cubic, v cubic in Hermite
// form, box). Every argument by reference.
#pragma once

#include <cstdint>

// Segments a single projection may give (room per curve or composite piece).
constexpr int TS_PROJECT_MAX_SEGMENTS = 420;
// Most runs a chain is cut into.
constexpr int TS_CHAIN_MAX_RUNS = 100;

// Statuses of TS_ADD_CURVE_LOOP.
constexpr int TS_LOOP_OK = 0;
constexpr int TS_LOOP_BAD_INPUT = 1;
constexpr int TS_LOOP_APPEND_FAILED = 2;
constexpr int TS_LOOP_SEAM_FAILED = 3;
constexpr int TS_LOOP_NORMALISE_FAILED = 4;
constexpr int TS_LOOP_OUTSIDE = 5;

// Cuts a chain of count segments into runs where, on a surface closed in
// u (v), a segment's start value is farther from the previous segment's end
// value than half the larger extent of the two in that parameter. split 1
// when a cut was made; more than TS_CHAIN_MAX_RUNS runs give nruns 0.
void TRIM_CHAIN_SPLIT_AT_SEAMS(const int* closedU, const int* closedV, const int* count, const float* segments,
                               int* nruns, int* runLengths, int* split);
// The first segment i >= 2 starting more than 0.75 from the end of segment
// i - 1: first = i - 1, second = count - i + 1, split 1; else all three 0.
void TRIM_CHAIN_SPLIT_AT_JUMP(const int* count, const float* segments, int* first, int* second, int* split);
// Joins a chain to the segment before it on a surface closed in u (else v,
// else nothing): reversed when its end meets that segment's end, else
// shifted in that parameter by the gap.
void TRIM_CHAIN_ALIGN_PIECE(const int* closedU, const int* closedV, const int* count, float* segments,
                            const float* previous);

// status 0 when every projected segment, sampled at 51 parameters, lies
// inside the trimmed region of blob (strictly inside when the face has
// loops already and is not closed; not outside otherwise); 1 otherwise,
// and 1 when on a closed face exactly two segment ends touch the seam.
void TS_CURVE_INSIDE_CHECK(const int* nloopsPlusOne, const int32_t* blob, const float* segs, const int* nseg,
                           int* status);

// Words out needs for the face rebuilt with nseg more segments in nruns
// more runs.
int TsAddCurveLoopWords(const int32_t* blob, int nseg, int nruns);

// The face blob with the curve (form 105: piece by piece) as a new loop in
// out (room for TsAddCurveLoopWords words): nruns runs of runLengths
// segments, nseg in all, in segs (room for TS_PROJECT_MAX_SEGMENTS per
// curve or piece). kind and flags: the base surface's collapsed edges (0
// none, 1 the edges u = 0 and 1, 2 v = 0 and 1; whether the edge at 0 and
// at 1 collapse). status TS_LOOP_*; out is left alone on failure.
void TS_ADD_CURVE_LOOP(const int32_t* blob, const int32_t* curve, const int* kind, const int* flags, int32_t* out,
                       int* nruns, int* nseg, int* runLengths, float* segs, int* status);
