// Flat surfaces out of curves: a bounded plane (form 1013) fitted through
// one curve and covering it, and a trimmed plane (form 1002) bounded by up
// to 20 curves that chain into one closed loop. Every argument by
// reference.
#pragma once

#include <cstdint>

// Most curves a planar trimmed surface takes.
constexpr int GEOM_PLANAR_MAX_CURVES = 20;

// Results of SGM_BUILD_PLANAR_TRIMMED_SURFACE.
enum GeomPlanarStatus {
  GEOM_PLANAR_OK = 0,
  GEOM_PLANAR_TOO_MANY = 1,
  GEOM_PLANAR_NO_MEMORY = 2,
  GEOM_PLANAR_NOT_CLOSED = 3,
  GEOM_PLANAR_NO_PLANE = 4,
  GEOM_PLANAR_THIN = 5,
};

// The bounded plane centred at the point projected onto the plane (unit
// normal n and offset d: n . x = d; point: 3 reals, 3 more not read), its
// first axis towards the projected corner of the box (min x y z, max x y z)
// farthest from it (a later corner only when more than 1e-6 farther; R its
// distance), second axis n x first, third n, over [-1.1 R, 1.1 R] in both
// parameters. status: that of the plane builder, 1 (nothing written) when
// every corner projects onto the point.
void SGM_PLANE_IN_BOX(const float* plane, const float* point, const float* box, int32_t* blob, int* status);

// The least-squares plane of the curve bounded to cover its box. status 0;
// 1 when the fitted normal has zero length; else the plane fit's status.
void SGM_PLANE_THROUGH_CURVE(int32_t* curve, int32_t* plane, int* status);

// N curves (curve i at word (i - 1) stride + 1 of curves, each of its own
// length) packed to the front of the array, chained end to start into a
// composite curve, a plane fitted through it and the composite projected
// into the plane's parameter square as the single trimming loop of a
// trimmed plane written to blob. On return the array holds the packed
// members (status 3), the composite (status 4) or the loop's UvSegment
// records (status 0 and 5), each as far as the N x stride words hold it.
// Result: GeomPlanarStatus; 3 also when the composite cannot be put into
// the plane's square.
int SGM_BUILD_PLANAR_TRIMMED_SURFACE(const int* N, const int* stride, int32_t* curves, int32_t* blob);
