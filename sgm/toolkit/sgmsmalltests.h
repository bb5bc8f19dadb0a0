// Small geometric tests and constructions: a square plane covering a box
// seen along a normal, whether a curve is straight or planar, the crossings
// of a 2-D segment with a polyline, and one display constant handed to
// every display property.
#pragma once

#include <cstdint>

// A planar surface (form 1013) in the plane (nx, ny, nz, d) (n . x = d, n
// unit) centred on the projection of point (written back into point),
// spanning -R to R both ways, R 1.1 times the distance to the farthest
// projected corner of the box (min x, y, z, max x, y, z; corners x fastest,
// an earlier corner kept unless a later one is farther by more than 1e-6);
// its first axis towards that corner. status: the builder's; 1 (blob not
// written) when every projected corner lies within 1e-6 of the point. By
// reference.
void PLANE_SURFACE_OVER_BOX(const float* plane, float* point, const float* box, int32_t* blob, int* status);

// From 21 points at t = 0, 0.05, ..., 1: straight 1 when every point lies
// within 0.001745 rad of the first chord's direction seen from the start;
// else straight 0, the plane (n, e) with n . x + e = 0 through the start
// and the first point off the line, and planar 1 when every later point
// lies within the geometry tolerance of it. A straight curve leaves the
// plane unwritten. By reference.
void CURVE_LINEAR_PLANAR_TEST(const int32_t* curve, int* straight, int* planar, float* plane);

// Points where the segment p0-p1 crosses the polyline of n points (2 reals
// each), at fractions strictly between 0.01 and 0.99 along p0-p1, exact
// repeats of a fraction dropped, at most 25 (crossings holds 25 points);
// the number written.
int SEGMENT_POLYLINE_CROSSINGS(const float* p0, const float* p1, int n, const float* polyline, float* crossings);

// Hands the auto-subdivision constant to the graphics display for every
// display property of the model.
void SgmApplyDisplayProps(float constant);
