// Boundaries of CAD faces (form 1010) whose trimming does not come as
// ordinary loops, in the form the exact conversion hands to the trimmed-
// surface builder: a face without loops (a closed surface used whole) and a
// band of a surface closed in one direction, bounded by two loops round its
// two ends, both get the boundary of the whole unit square.
#pragma once

#include <cstdint>

#include "solidtools/pstools/psexact.h"

// The unit square, counter-clockwise from (0, 0), as one loop of four
// straight edges of one segment each, with the face's own parameter box.
// mode 0 asks the database first: a face with loops gives 3. 0; 1 not form
// 1010; 2 no kernel tag.
int PSFace2TrimSfLoopLessFace(int mode, const int32_t* face, PsFaceBoundary* boundary);

// Statuses of the two-loop test.
constexpr int PS_TWO_LOOPS_NOT_CAD_FACE = 1;
constexpr int PS_TWO_LOOPS_NO_TAG = 2;
constexpr int PS_TWO_LOOPS_CLOSURE = 3;
constexpr int PS_TWO_LOOPS_NOT_TWO = 4;
constexpr int PS_TWO_LOOPS_NOT_CLOSED = 5;
constexpr int PS_TWO_LOOPS_FIT = 6;
constexpr int PS_TWO_LOOPS_NOT_OPPOSITE = 7;
constexpr int PS_TWO_LOOPS_LOOPLESS = 8;

// A face on a surface closed in exactly one direction whose two loops lie at
// opposite ends of the other direction (eight of the eleven samples of each
// loop curve project beyond the area-dependent margin from the middle)
// gets the unit-square boundary. mode 0 requires exactly two loops in the
// database. 0 or one of the statuses above (a surface that cannot be
// obtained counts as closed in neither direction).
int PSFace2TrimSfTwoOuterLoops(int mode, const int32_t* face, PsFaceBoundary* boundary);
