// Axis-aligned box of a curve blob, found by sampling the curve at eleven
// evenly spaced parameters and widened by 2.5 % of its extent per axis.
#pragma once

#include <cstdint>

// Enlarges box (xmin, ymin, zmin, xmax, ymax, zmax) so that it holds the
// curve's widened sample box. A curve with no evaluable sample leaves the
// box as it was.
void SgmBoxcrv(const int32_t* blob, float* box);
// By-reference entry of SgmBoxcrv.
void SGM_BOXCRV(const int32_t* blob, float* box);
