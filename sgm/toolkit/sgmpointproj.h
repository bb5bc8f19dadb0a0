// Orthogonal projections of a point onto a plane and onto a line.
#pragma once

// Plane a x + b y + c z = d (plane = a, b, c, d; the normal taken as given,
// of length 1): Q = P - (a x + b y + c z - d) (a, b, c).
void PrjPt2Pln(const float* point, const float* plane, float* projected);
// Line through linePoint along direction (any length; a length below 1e-12
// counts as 1e-12): the foot Q and the distance from P to Q.
void PrjPt2Vec(const float* point, const float* linePoint, const float* direction, float* projected, float* distance);
