// Where a splitting curve lying on an untrimmed surface enters and leaves
// the surface's parameter square (sides 1 u = 0, 2 v = 1, 3 u = 1, 4 v = 0),
// with the side strips the crossings are found against and the piecewise
// cubic that rebuilds a closed curve from its seam crossing. Every argument
// by reference.
#pragma once

#include <cstdint>

// Finds the sides on which the curve starts and ends (startSide, endSide;
// 0 when not found) and trims the curve's used range (words 18, 19) to its
// first and last side crossings; an open curve that stops short of the sides
// has its range widened by 1.5 K / L of its length at both ends (K the
// longest side edge, L the curve length) and is tried again. Collapsed sides
// are never examined; on a surface closed in one parameter the seam sides
// are examined for a closed curve only, and a closed curve crossing the seam
// once is rebuilt as a piecewise cubic that starts and ends at the crossing
// (the curve buffer needs room for four times its length in words), its end
// side the opposite seam side. Word 4 of the curve is set to 0.
// status 0 success; 1 no memory, the curve runs along a side within twice
// the geometry tolerance, or the rebuilt curve would be more than four times
// as long; 2 fewer than two crossings inside the square (closed = 1 for a
// closed curve, which the caller cuts as a hole).
void SPLIT_CURVE_LOCATE_SIDES(int32_t* curve, const int32_t* surface, const float* paramTol, int* startSide,
                              int* endSide, int* closed, int* status);

// The strip (form 1023) standing on side `side` of the surface: the surface
// moved along its normal by lower to upper across the strip. result needs
// the surface's length + 31 words; status that of the strip's evaluation at
// (0.5, 0.5), after which its closure words 22 and 23 are set.
void SIDE_STRIP_SURFACE_BUILD(const int32_t* surface, const int* side, const float* lower, const float* upper,
                              const int* word2, int32_t* result, int* status);

// A piecewise cubic curve (form 101) through the n points (three reals each)
// with the directions of their tangents (made unit in place), keeping the
// points that a fit within tol needs; work receives their indices (n words),
// result the blob (22 + 13 n words at most). Breakpoints follow the
// segments' tangent lengths.
void PWC_FIT_POINTS_TANGENTS(const int* n, const float* points, float* tangents, const float* tol, int* work,
                             int32_t* result);
