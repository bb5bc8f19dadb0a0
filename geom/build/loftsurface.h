// Surfaces lofted through 2 to 100 curves (form 1025): the curves are the
// u sections, their order the v direction. Body from word 27: the section
// count n, the v parameter of each section, then per section the speeds
// |du/ds| at its two ends (s the arc-length fraction) and the whole curve
// blob. Every argument by reference.
#pragma once

#include <cstdint>

// Distance between two Hermite space segments (12 reals: x, y, z blocks of
// value at 0, value at 1, derivative at 0, derivative at 1): the nearest of
// 11 samples of one projected onto the other, refined when its square
// exceeds 1e-7; the parameters and points of the closest pair.
void SEGMENT_PAIR_DISTANCE(const float* a, const float* b, float* distance, float* s, float* t, float* pa, float* pb);

// Turns curves round (direction word to 1 minus itself) so that all run
// the way the first does: open curves by which pair of rails between the
// ends of neighbours lies further apart, closed ones (any curve whose ends
// meet within the geometry tolerance) by LOFT_CLOSED_CURVES_ORIENT. status
// 0, or 1 when a curve cannot be evaluated.
void LOFT_CURVES_ORIENT(const int* n, int32_t* curves, int* status);
// Closed curves: curve i is turned when, with d the step between the start
// points of curve i - 1 and curve i, d x T and d x U (T, U their start
// tangents) point opposite ways.
void LOFT_CLOSED_CURVES_ORIENT(const int* n, int32_t* curves, int* status);

// Words the surface takes: 28 + 3 n + the curves' words.
int SgmLoftSurfaceSize(int n, int curveWords);

// byDistance 1 spaces the v parameters by the distances between the
// curves' arc-length mid points, else evenly; curveWords must be the sum of
// the curves' length words. Closure flags: closed in u when every section
// closes, in v when the first and last sections meet at the parameter 0.5
// (within the geometry tolerance). status 0; 1 for n outside 2 to 100, a
// curveWords that is not the curves' total or a curve blob too short to be
// one, or a curve that cannot be evaluated or measured; 2 when neighbouring
// sections' mid points coincide. Nothing is written on failure.
void LOFT_SURFACE_THROUGH_CURVES(const int* n, int32_t* curves, const int* byDistance, const int* curveWords,
                                 const int* origin, const int* transformFlag, const float* matrix, int32_t* blob,
                                 int* status);
