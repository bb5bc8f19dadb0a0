// Vectors at points of a curvilinear coordinate frame.
#pragma once

// Turns n vectors (3 values each, in place) given in the local cylindrical
// (type 2) or spherical (type 3) basis at each point into the frame's
// rectangular components. The points are in frame coordinates with angles in
// degrees: (r, theta, z) or (r, theta from the z axis, phi). Type 1 leaves
// the vectors as they are.
void MathCurvilinearVectorsToRect(const float* points, int type, int n, float* vectors);
