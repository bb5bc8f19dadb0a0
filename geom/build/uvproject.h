// Samples of a curve in space carried into a surface's unit parameter
// square: each point is replaced by the parameters (u, v, 0) of the nearest
// surface point and each first derivative by the direction (du, dv, 0) it
// takes in the square, with the parameters kept consistent at degenerate
// edges (where the surface collapses to a point) and across closed seams.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// The degenerate-edge record: edge direction (0 none, 1 the edges u = 0
// and u = 1, 2 the edges v = 0 and v = 1) and the flags of the edge at 0
// and of the edge at 1.
struct UvEdgeRecord {
  int direction = 0;
  int flagAt0 = 0;
  int flagAt1 = 0;
};

// Projects the n samples in order, in place: points (3 floats each) become
// (u, v, 0); derivatives (3 floats each) become (du, dv, 0) where flags[i]
// is set to 1, and are not to be read where it is 0. The surface's closure
// flags (words 22, 23) and no-clamp flag (word 24) steer the start guesses
// and the seam repairs; word 24 is cleared around single projections next
// to a degenerate edge and always put back. handle seeds the nearest-point
// search. Returns 0, or 1 (nothing changed) when no nearest-point search
// is installed.
int UvSamplesProject(int32_t* surface, MemWordIndex handle, const UvEdgeRecord& edges, int n, float* points,
                     float* derivatives, int* flags);
