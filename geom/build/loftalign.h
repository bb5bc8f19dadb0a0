// Corner alignment of neighbouring surfaces before a loft: each surface of
// the sequence is given the orientation code (header word 4) under which its
// parameter-square corners lie opposite those of its neighbour, and the
// first is turned so that its normal points towards the second.
#pragma once

#include <cstdint>

// Gives a surface the orientation of code (0 to 7) applied on top of the
// one it has: afterwards it evaluates at (u, v) as it did before at the
// point the code maps (u, v) to. Returns 0, or 1 (nothing changed) for a
// code or a stored orientation outside 0 to 7.
int GeomSurfaceReorient(int32_t* blob, int code);

// n surfaces one after another in surfaces, surface i starting at the
// 1-based word offsets[i - 1]. collapsed 1 (surface 1 has a collapsed edge)
// walks the pairs from the last surface backwards. status 0; 1 no
// acceptable correspondence, more than one collapsed edge left after the
// retry on the inner corners, or a failed evaluation; 2 collapsed edges of
// neighbours that do not line up. Every argument by reference.
void LOFT_SURFACES_ORIENT(const int* n, int32_t* surfaces, const int* offsets, const int* collapsed, int* status);
