// Traced branches cut to the parts inside trimmed faces (form 1002): the
// branch's points are placed in each face's parameters, a point is inserted
// wherever a step of the branch crosses a trimming edge, and the index
// ranges of the pieces inside are returned.
//
// Points and tangents are 3 reals each; the arrays hold this branch and the
// later branches behind it (`total` points from the branch's first point
// on), and an inserted point moves everything behind it one place up, so
// the caller leaves room behind the last branch (TRACE_CLIP_MAX_INSERTS
// points at most are inserted per branch). Pieces are (first, last) pairs of
// 1-based indexes. Every argument is by reference.
#pragma once

#include <cstdint>

constexpr int TRACE_CLIP_MAX_INSERTS = 100;

// Fractions in [0, 1] along the straight segment from (u0, v0) to (u1, v1)
// of the face's unit parameters at which it crosses the face's trimming
// segments, sorted, a crossing met on two segments that meet there counted
// once; count their number (room for 64).
void TRIM_CROSSINGS_ON_UV_SEGMENT(const float* u0, const float* v0, const float* u1, const float* v1,
                                  const int32_t* face, int* count, float* fractions);

// Crossing of the straight parameter segment from (u0, v0) to (u1, v1)
// (the face's loop coordinates) with one 12-word trimming segment; miss 0
// and the crossing (u, v) when they cross.
void UV_SEGMENT_EDGE_INTERSECT(const float* segment, const float* u0, const float* v0, const float* u1, const float* v1,
                               float* u, float* v, int* miss);

// The branch on `other` cut to the trimmed face: with projection 1 the
// points are model points placed on the face by projection, with 0 their
// first two words are the face's (u, v). which: the face's surface number
// in the trace state (1 or 2), for its collapsed edges. A branch starting on
// a collapsed edge of the face is reversed (tangents negated).
void CLIP_BRANCH_TO_TRIMMED_FACE(const int32_t* other, const int32_t* face, int* count, const int* total, float* points,
                                 float* tangents, const int* projection, int* pieceCount, int* pieces,
                                 const int* which);

// A branch traced on the face alone, cut to the face as
// CLIP_BRANCH_TO_TRIMMED_FACE does; the collapsed edges are those of the
// single-surface group of the trace state.
void CLIP_SINGLE_SURFACE_BRANCH(const int32_t* face, int* count, const int* total, float* points, float* tangents,
                                const int* projection, int* pieceCount, int* pieces);

// The branch cut to the parts inside both faces a (the tracer's surface 1)
// and b (surface 2): inserted crossing points get a zero tangent and flag 0.
// A branch that starts on a loop of a and runs along it for more than 95
// percent of its points is one piece.
void CLIP_BRANCH_TO_TRIMMED_FACES(const int32_t* a, const int32_t* b, int* count, const int* total, float* points,
                                  int* flags, float* tangents, int* pieceCount, int* pieces);

// Points of the branch (model points) along the face's loop `loop`: from
// the first point on, pieces open where the branch comes within 25 x the
// geometry tolerance of the loop and close where it leaves, the ends moved
// onto the loop; along counts the points near it. Fewer than a quarter of
// the points along the loop undoes every move and gives along 1; a loop of
// more than 200 edges is not examined (along 1).
void BRANCH_ALONG_FACE_BOUNDARY(const int32_t* face, const int* count, float* points, const int* loop,
                                const int* startState, int* along, int* pieceCount, int* pieces);
