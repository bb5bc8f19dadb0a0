// Points and vectors given in a coordinate frame, turned into global
// rectangular coordinates. Frame types: 1 rectangular (x, y, z), 2
// cylindrical (radius, angle in degrees, height), 3 spherical (radius, polar
// angle from the third axis, azimuth, both in degrees). The matrix is nine
// floats, row k the direction of axis k in global coordinates. Other types are
// taken as rectangular.
#pragma once

// In place: each of the count points (three floats) becomes origin + its
// rectangular coordinates rotated by the matrix.
void DrFrameToGlobalPoints(float* points, const float origin[3], const float matrix[9], int type, int count);
// The same for vectors, without the origin.
void DrFrameToGlobalVectors(float* vectors, const float matrix[9], int type, int count);
