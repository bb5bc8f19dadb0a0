// The relation of two planes, each given by a point and a normal of any
// length: intersecting (with the angle between them or their common line),
// parallel (with the signed distance) or degenerate. Single precision,
// every argument by reference.
#pragma once

// angle (degrees, 0 to 90) of intersecting planes, distance of P2 from
// plane 1 along N1 for parallel ones (both 0 otherwise); status 0
// intersecting, 1 parallel (|N1 x N2| below tol), 2 a normal shorter than
// tol (plane 1's tested first).
void GET_PLANE_PLANE_INFO(const float* p1, const float* n1, const float* p2, const float* n2, const float* tol,
                          float* angle, float* distance, int* status);
// The line of two intersecting planes: X its point nearest to P1 and Y = X
// + N1 x N2 (X - N1 x N2 with flip set). status as above, 2 also when the
// line's point cannot be solved; only the status is written unless 0 (X
// holds the solver's values then).
void PLANE_PLANE_LINE(const float* p1, const float* n1, const float* p2, const float* n2, const float* tol,
                      const int* flip, float* x, float* y, int* status);
