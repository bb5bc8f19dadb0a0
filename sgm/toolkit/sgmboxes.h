// Sampled axis-aligned boxes (min x, y, z, max x, y, z) of curves and
// surfaces, widened by a margin. Every argument by reference.
#pragma once

#include <cstdint>

// The box of a curve from its samples within the geometry tolerance (11
// equal parameter steps for closed curves, curves of two samples and those
// the sampler cannot sample), widened per axis by 2.5 % of its extent and at
// least the tolerance. A curve that cannot be evaluated gives the empty box
// (1e36 ... -1e36).
void SGM_BOXCRV2(const int32_t* blob, float* box);
// The box of a surface from a 5 x 5 grid of its parameter square (points of
// a trimmed surface outside its outer loop taken on the loop), widened per
// axis by 5 % of its extent and at least the tolerance; all zeros when no
// grid point can be evaluated.
void SGM_BOXSRF(const int32_t* blob, float* box);
