// Vectors given in the local basis of a curvilinear frame, turned into the
// frame's rectangular components.
#pragma once

// By reference: for each of the *n points (frame coordinates: radius, angle
// in degrees, height for type 2; radius, polar angle, azimuth in degrees for
// type 3), the vector at the same index becomes its rectangular components.
// Type 1 (rectangular) leaves the vectors.
void MathCurvilinearVectorsToRect(const float* points, const int* type, const int* n, float* vectors);
