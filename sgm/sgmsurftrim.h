// Trimming data of a trimmed surface (form 1002): loops of 12-word Hermite
// segments in the base surface's parameters (u values P0, P1, T0, T1, then
// v values, then the segment's u and v range), inside the trim box.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/eval/geotrimcross.h"

struct SgmTrimData : TrimLoopSet {
  const int32_t* edges = nullptr;  // per loop: edge count, then segments per edge
};

// The trimming data of a form-1002 blob; false for another form or data
// that do not fit the blob's length.
bool SgmTrimDataOf(const int32_t* blob, SgmTrimData* trim);
// (u, v) of the surface in the internal parameters of its trimming: the
// blob's orientation code (word 4) applied, then the ranges of words 18 to 21.
void SgmTrimUvToBox(const int32_t* blob, double u, double v, double* c, double* d);
// Moves (u, v), first clamped to [0, 1], to the nearest point of the outer
// loop when it lies outside that loop (holes are not considered).
void SgmTrimOuterLoopPoint(const int32_t* blob, double* u, double* v);
