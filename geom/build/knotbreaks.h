// Break points of spline curves from their knots.
#pragma once

#include <cstdint>

// Largest number of knot values the break-point list is taken from.
constexpr int GEOM_KNOT_BREAKPOINTS_MAX = 1000;

// The break-point list of a B-spline (form 102) or power-form (116) curve:
// 0, the interior knots at which the tangent turns by 0.15 radians or more
// (turns beyond a right angle measured by their supplement), and 1. Other
// forms and more than 1000 knot values give (0, 1). The knots are
// evaluated where they lie on the curve's range and direction (header words
// 18, 19 and 4) and listed as knot values. list needs room for 1002 values. Every argument by reference.
void CURVE_KNOT_BREAKPOINTS(const int32_t* blob, int* count, float* list);
