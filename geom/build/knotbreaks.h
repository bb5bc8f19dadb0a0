// Break points of spline curves from their knots.
#pragma once

#include <cstdint>
#include <vector>

// The break-point list of a B-spline (form 102) or power-form (116) curve:
// 0, the interior knots at which the tangent turns by 0.15 radians or more
// (turns beyond a right angle measured by their supplement), and 1, from
// every distinct knot value however many. Other forms and data that do not
// fit the blob give (0, 1). The knots are evaluated where they lie on the
// curve's range and direction (header words 18, 19 and 4) and listed as
// knot values. list needs room for CURVE_KNOT_BREAKPOINTS_ROOM(blob)
// values. Every argument by reference.
void CURVE_KNOT_BREAKPOINTS(const int32_t* blob, int* count, float* list);

// The room the break-point list of the blob may need: its knot values and
// one more, 2 at least.
int CURVE_KNOT_BREAKPOINTS_ROOM(const int32_t* blob);

// The list within room values: status 0 and the list, or status 1 and
// count the room the list needs when room is short, the list untouched.
void CURVE_KNOT_BREAKPOINTS_E1(const int32_t* blob, const int* room, int* count, float* list, int* status);

// The distinct interior knot values of a B-spline (form 102) or power-form
// (116) curve, as parameters of the curve's own range and direction, in the
// knots' order: every one, however near its neighbours. Empty for other
// forms and data that do not fit the blob.
std::vector<double> CurveInteriorKnotParams(const int32_t* blob);
