// The centre of an arc of given radius through two points, in the plane
// through the first point normal to an axis, and the homogeneous transform
// of points and Hermite curve, patch and volume data. Every argument by
// reference; matrices 4 x 4, stored by columns.
#pragma once

// Centre of the arc from P1 to P2 with the radius, on the left of the chord
// seen against the axis; half the angle the chord subtends and half the
// chord. status 0; 1 (centre not written) for an axis shorter than 1e-6,
// points closer in the plane than the geometry tolerance, a radius at most
// 1e-20 in size or below the tolerance, or a radius below half the chord.
void GET_ARC_CENTER_3D(const float* p1, const float* p2, const float* radius, const float* axis, float* centre,
                       float* halfAngle, float* halfChord, int* status);
// The rotation that turns D - P1 into the third axis (identity and status 1
// when it is shorter than 1e-6).
void ARC3D_FRAME(const float* p1, const float* d, float* matrix, int* status);
// The planar arc centre (x and y) of A and B in the rotated frame; the half
// chord written in every case.
void ARC3D_CHECK(const float* a, const float* b, const float* radius, float* centre, float* halfAngle, float* halfChord,
                 int* status);
// Transforms n items of dimension r (1 point, 2 curve segment of 4 vectors,
// 3 bicubic patch of 16, 4 tricubic volume of 64; each item its x values,
// then its y values, then its z values) in place: corner positions take
// the translation, derivative vectors only the rotation. n <= 0 or r
// outside 1 to 4 leaves the data as it is.
void XFORM_HERMITE_DATA(float* data, const int* n, const int* r, const float* matrix);
void XFORM_HERMITE_DATA_DBL(double* data, const int* n, const int* r, const double* matrix);
