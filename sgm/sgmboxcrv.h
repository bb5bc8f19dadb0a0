// Axis-aligned box of a curve blob, found by sampling the curve within the
// geometry tolerance (or at eleven evenly spaced parameters where the
// sampling gives too little) and widened per axis.
#pragma once

#include <cstdint>

// Enlarges box (xmin, ymin, zmin, xmax, ymax, zmax) so that it holds the
// curve's sample box widened by 2.5 % of its extent per axis, at least by
// the geometry tolerance when atLeastTolerance. A curve with no evaluable
// sample leaves the box as it was.
void SgmBoxcrvSampled(const int32_t* blob, float* box, bool atLeastTolerance);
// SgmBoxcrvSampled with the 2.5 % margin alone.
void SgmBoxcrv(const int32_t* blob, float* box);
// By-reference entry of SgmBoxcrv.
void SGM_BOXCRV(const int32_t* blob, float* box);
