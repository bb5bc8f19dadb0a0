// The patches of a bicubic Hermite grid (surface form 1003, kind 5): a grid
// of A x B points (doubles), per grid segment the derivatives along it at
// its two ends and per patch its four twists (single precision).
#pragma once

#include <cstdint>

// The 16 Hermite values of patch k (1-based, row by row, u fastest) per
// coordinate, 48 doubles x, y, z: rows P(., 0), P(., 1), Pv(., 0),
// Pv(., 1), each as (value at u = 0, at u = 1, Pu at u = 0, Pu at u = 1),
// the Pv rows with the twists in place of Pu. With convert not 0, the
// power-basis coefficients instead: value 4 a + b multiplies v^a u^b on
// the unit square. Returns 0, or 1 when the blob is not form 1003, its kind
// word is not 5, or k lies outside 1 .. (A - 1)(B - 1).
int BiCubicSfLdp(int convert, const int32_t* blob, int k, double* out);
// The same under the evaluators' name for the patch data of a bicubic
// surface: convert 0 gives the Hermite values.
int SgmCopyNameField(int convert, const int32_t* blob, int k, double* out);

// Evaluates a kind-5 grid at normalised (u, v): the patch of the grid-line
// parameters (words hl + 2 on) that holds the point, its Hermite form at the
// local parameters, derivatives by the normalised parameters, into the
// 21-double record of SrfevlDbl (order 0 point, 1 with the normal and first
// derivatives, 2 and 3 with the second ones). status 0, or 1 for a blob
// that is not such a grid or grid parameters that do not increase.
void SrfevlDblBicubicGrid(const int32_t* blob, double u, double v, int order, double* out, int* status);
