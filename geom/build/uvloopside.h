// Puts a trimming loop on the side of a closed surface's seam where a space
// point lies: the point's surface parameters come from the surface nearest
// point of the builders' table. Every argument by reference.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// When the point's parameters lie outside the box in a closed direction,
// the chain ends of the first pieceCount pieces of the group (records: the
// group's first record, the first group's loops) are compared with them; when
// the mirror of the nearest end across the seam is at least as near, the
// last loop of group 1 is mirrored and box recomputed over the pieces.
void UV_LOOP_SIDE_BY_POINT(const int* G, const int32_t* surface, const float* point, const MemWordIndex* prepared,
                           const int* closedU, const int* closedV, float* box, const int* group, const int* pieceCount,
                           const int* lastLoop, const int* loopSizes, float* records);
