// Curve/curve intersection. A planar curve is swept along its plane's
// normal into a wall that the other curve is intersected with; crossings
// where the two curves really come within the tolerance are kept, and a
// closest-points pass of the two curves confirms, refines or replaces them.
// Two non-planar curves are met through the closest points of their chords.
// Every argument by reference; points are three reals; curve parameters run
// from 0 to 1.
#pragma once

#include <cstdint>

// Most results of INTERSECT_CURVE_CURVE: params, dists, points1 and points2
// must hold this many.
constexpr int CURVE_CURVE_MAX_RESULTS = 10;

// Results k = 0 .. count - 1: params (t1, t2) at 2k and 2k + 1, the
// distance of the pair in dists[k], the points on curve1 and curve2. n
// sizes the crossing search (at least 10 crossings are searched). Both
// blobs are changed during the call and restored before it returns; count
// is at least 1 on return: a caller knows the curves do not meet by
// dists[0] exceeding its tolerance.
void INTERSECT_CURVE_CURVE(int32_t* curve1, int32_t* curve2, const float* tol, const int* n, int* count, float* params,
                           float* dists, float* points1, float* points2);

// The wall S(u, v) = C(u) + v (point - C(0)) of form 1006 at surface (room
// for 30 + the curve's length words). word2, matrixFlag and matrix go to
// the header. status 0, or the status of the evaluation of C(0) (nothing
// written).
void BUILD_EXTRUSION_SURFACE(const float* point, const int32_t* curve, const int* word2, const int* matrixFlag,
                             const float* matrix, int32_t* surface, int* status);

// Closest points of the chords C1(0) C1(1) and C2(0) C2(1) when they lie
// within both chords; otherwise the nearest of the four end points of one
// curve to the other curve. status 1 (nothing else written) when the chords
// are parallel (|a x b|^2 < eps), else 0.
void CURVE_CHORD_CLOSEST_POINTS(const int32_t* curve1, const int32_t* curve2, const float* eps, float* dist, float* t1,
                                float* t2, float* point1, float* point2, int* status);
