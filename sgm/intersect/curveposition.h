// How a curve lies on a trimmed surface (form 1002): a closed curve inside
// the face, or a cut from one boundary member curve to another, trimmed to
// the part between its first and last boundary crossings. Boundary
// crossings are found against ribbons: narrow surfaces standing on a
// member curve of a trimming loop along the surface normal. Every argument
// by reference; loops, members and edge segments count from 1.
#pragma once

#include <cstdint>

// Words a ribbon or an extracted member curve of the face needs at most.
int TsFaceScratchWords(const int32_t* face);

// Loop-wide numbers of the first and last edge segment of member curve
// `member` of loop `loop`. Returns 0, or 1 when the face is not trimmed or
// the loop or member does not exist. A CAD face (form 1010) answers the
// member's number for both.
int SGM_COMPOSITE_LOCATE_MEMBER(const int32_t* face, const int* loop, const int* member, int* first, int* last);

// Member curve `member` of loop `loop` as a model-space curve (form 110) in
// curve (room for TsFaceScratchWords words), by the geometry services'
// edge extraction: on the base surface placed as the face is (form 1002),
// the members of a loop taken in reverse order and the curve marked
// reversed when the face's orientation word is set; on the whole face,
// unplaced, for a composite trimmed surface (form 1030), its loops those
// of its member 0; a CAD face's (1010) stored edge curve. Returns 0, or 1
// when the member does not exist or its curve would not fit.
int SGM_DB_EXT_EDG_TS(const int32_t* face, const int* loop, const int* member, int32_t* curve);

// The member curve that holds loop-wide edge segment `edge`; status 0, or 1
// when no member does.
void TS_LOOP_MEMBER_OF_EDGE(const int32_t* face, const int* loop, const int* edge, int* member, int* status);

// The ribbon (form 1023 of sub-type 5) along member `member` of loop `loop`,
// running from lo to hi along the base surface's unit normal, in ribbon
// (room for TsFaceScratchWords words). status 0; 1 for a face that is not
// trimmed, a missing member or a member of no extent in the parameter
// plane; the evaluation status of the ribbon at (0.5, 0.5) otherwise.
void TS_EDGE_RIBBON_SURFACE(const int32_t* face, const int* loop, const int* member, const float* lo, const float* hi,
                            const int* word2, int32_t* ribbon, int* status);

// Classifies the curve on the face. interior 1: a closed curve to be
// treated as lying inside the face. Otherwise startMember and endMember
// name the member curves of loop 1 on which the curve starts and ends, and
// an open curve's parameter range (words 18 and 19) is cut to the part
// between its first and last boundary crossings. status 0; 1 for a curve
// that coincides with a boundary curve, fewer than two crossings,
// crossings outside the curve's range widened by a tenth at each end, an
// end off the boundary or an edge no member holds. After such a failure
// the curve keeps the widened range.
void TS_CURVE_CLASSIFY(int32_t* curve, const int32_t* face, const float* eps, int* startMember, int* endMember,
                       int* interior, int* status);
// The same for closed curves inside the face only: an open curve, or one
// that touches the boundary, gives status 1. The curve is never changed.
void TS_CURVE_CLASSIFY_KEEP(int32_t* curve, const int32_t* face, const float* eps, int* startMember, int* endMember,
                            int* interior, int* status);
