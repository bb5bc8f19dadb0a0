// The start point and the steps of the surface minimum-distance search: a
// grid search over the surface's parameters that tries one linearised step
// towards the point at every grid point, the step along one parameter from
// a chord corrected by the circle through its end tangents, and the
// nearest point on one boundary edge of the parameter square with the
// plane that separates the inside of the surface from the outside. Every
// argument by reference; none keeps state between calls.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// The side of the parameter square that collapses to a point, sampled at
// eleven points per side within the geometry tolerance: direction 1 for a
// side of constant u, 2 of constant v, 0 none; atZero and atOne flag the
// sides at parameter 0 and 1 of that direction. status 0, or 1 when an
// evaluation fails (outputs 0).
void SURFACE_UV_BOX_SCAN(const int32_t* surface, int* direction, int* atZero, int* atOne, int* status);

// Start (u, v) of the nearest-point search for the point (3 reals) from the
// prepared grid record at pool index m (words m + 3, m + 4: nu, nv; from
// m + 5 the u list, the v list, then per grid point, v outer, u inner, the
// point and the u and v derivatives). distance: that of the start found
// (1e18 for an empty grid).
void MDPTSF_INITIAL_GUESS(const float* point, const int32_t* surface, const MemWordIndex* m, float* u, float* v,
                          float* distance);
// The same without a record: the cached surface's record when there is
// one, else a grid of the surface's break parameters (the default grid
// 0, 0.1, .. 1 when they cannot be had, eleven values along a collapsing
// direction) evaluated on the way. A failing grid evaluation gives
// (0.5, 0.5) and the distance sqrt(1000).
void MDPTSF_START_POINTS(const float* point, const int32_t* surface, float* u, float* v, float* distance);

// Parameter offset along direction 1 (u) or 2 (v) from (u, v) towards the
// point's foot: the chord between the evaluations at -h and +h, scaled by
// the circle through their tangents. step is not written when an
// evaluation fails.
void MDPTSF_NEWTON_STEP(const double* point, const int32_t* surface, const double* u, const double* v, const double* h,
                        const int* direction, double* step);
// Nearest point of the edge (1 u = 0, -1 u = 1, 2 v = 0, -2 v = 1) to the
// point from (u, v), which end on the edge; plane: the edge point and the
// unit normal towards the inside of the surface; distance: the point's
// signed distance from it (positive inside); record: the last evaluation
// (SrfevlDbl's layout at max(order, 1)) with its normal made unit. status
// 0, -1 when the foot is a corner and the point lies beyond the edge's end,
// 1 when an evaluation fails (plane and distance not written).
void MDPTSF_NEWTON_STEP_B(const double* point, const int32_t* surface, double* u, double* v, const int* edge,
                          double* plane, double* distance, const int* order, double* record, int* status);
