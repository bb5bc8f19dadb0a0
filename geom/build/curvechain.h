// Comparing two curves and chaining member curves: the deviation between
// two curves with the sense in which the second runs, and the members of a
// set of curves put end to start into one chain, turned round as needed,
// with the start member chosen at a free end or a corner. Every argument by
// reference.
#pragma once

#include <cstdint>

// The largest distance from samples of one curve to the other (-1 before
// any), samples within tol of the other curve at the same (possibly
// mirrored) parameter not searched further; reversed 1 when B runs against
// A (decided at the end points).
void SGM_CVCOMP(const int32_t* a, const int32_t* b, const float* tol, float* deviation, int* reversed);
// As SGM_CVCOMP, stopping at the first sample whose distance passes limit;
// samples within limit are not searched.
void SGM_CVCOMP1(const int32_t* a, const int32_t* b, const float* tol, const float* limit, float* deviation,
                 int* reversed);
// As SGM_CVCOMP; the fourth argument is not read.
void SGM_CVCOMP2(const int32_t* a, const int32_t* b, const float* tol, const float* unused, float* deviation,
                 int* reversed);

// Puts the n members (offsets: n + 1 one-based word positions in members)
// into one chain in place, turning members by their direction word. used
// (n), starts (3 n), ends (3 n), work (max(6 n, offsets(n + 1) - 1)) and
// offsetCopy (n + 1) are scratch; a complete chain leaves the two points of
// its closing test in the first six reals of starts, sets closed (1 when
// the chain's end lies within the geometry tolerance of its start) and gap
// (their distance). status 0; 1 the members cannot be chained; else the
// status of an evaluation that failed.
void SGM_CHAIN_MEMBER_CURVES(const int* n, int* offsets, int32_t* members, int* used, float* starts, float* ends,
                             float* work, int* offsetCopy, int* closed, int* status, float* gap);
// The member at which a chain starts: the first with a free end, else the
// first whose start makes a corner (over one degree) with the member it
// meets, else member 1. tangents: start and end tangent of each member.
void SGM_CHAIN_START_MEMBER(const int* n, const float* tolerance, const float* starts, const float* ends,
                            const float* tangents, int* start);
