// Piecewise cubics in a surface's (u, v) parameter square through ordered
// points with tangents: a chain of UvSegment records (u cubic, v cubic,
// box). Every argument by reference.
#pragma once

// Builds N segments through the break points selected within the tolerance
// (indices out): tangents are normalised in the (u, v) plane in place;
// segments along the bound u = 1 (v = 1) keep it where the tangent runs
// nearly along it; without the no-clamp flag, u and v cubics of a direction
// that is not closed are capped at 1 and the boxes kept within [0, 1] at
// their start side. N = 0 for fewer than 2 points or two coincident ones.
void PWC_BUILD_FROM_POINTS(const int* n, const float* points, float* tangents, const float* tolerance,
                           const int* closedU, const int* closedV, const int* noClamp, int* indices, int* count,
                           float* segments);
// As PWC_BUILD_FROM_POINTS without caps, the tolerance multiplied by 5 in
// place (up to 5 selections) until fewer than maxSegments segments result;
// N = 0 when none does.
void PWC_BUILD_FROM_POINTS_MAX(const int* n, const float* points, float* tangents, float* tolerance, const int* closedU,
                               const int* closedV, const int* noClamp, int* indices, const int* maxSegments, int* count,
                               float* segments);
// reversed (a different array) = the chain run the other way, boxes kept.
void PWC_CURVE_REVERSE(const float* segments, float* reversed, const int* n);
