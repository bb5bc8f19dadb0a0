// Single Hermite bicubic patches: the patch bounded by four curves, its
// collapsed edges, straight iso-curves, and the section of the patch by a
// plane between the two points where the plane crosses its boundary.
//
// A curve is one Hermite space segment of 12 reals (x, y and z records of
// value at 0, value at 1, derivative at 0, derivative at 1); a patch three
// coordinate patches of 16 reals, each by columns (P00, P10, Pu00, Pu10),
// (P01, P11, Pu01, Pu11), (Pv00, Pv10, Puv00, Puv10), (Pv01, Pv11, Puv01,
// Puv11); a plane four reals (nx, ny, nz, d) for n . X = d. Every argument
// by reference, single precision.
#pragma once

// The patch of four boundary curves given in any order and direction:
// chained into a closed loop from curve 1 (or cut back to their mutual
// corners where they cross instead of meeting), curves 3 and 4 reversed,
// then joined. The curves are reordered, reversed and trimmed in place.
// status 0, or 1 when they close into no loop.
void BICUBIC_PATCH_FROM_BOUNDARY(float* curves, const float* tol, float* patch, int* status);
// Chains the four curves into a closed loop starting with curve 1; failed 1
// when the chain is incomplete or does not close.
void BOUNDARY_LOOP_ORDER(float* curves, const float* tol, int* failed);
// Replaces each of the n curves by the cubic between its corners with its
// neighbours, the corners being the single crossings of consecutive curves
// (the last with the first); failed 1 when two consecutive curves do not
// cross exactly once within the tolerance.
void BOUNDARY_LOOP_TRIM_AT_CORNERS(float* curves, const int* n, const float* tol, int* failed);
// The patch of four curves in loop order whose last two are already
// reversed: curve 1 the edge u = 0, 2 the edge v = 1, 3 the edge u = 1, 4
// the edge v = 0; twists the averages of the cross-boundary differences.
void BOUNDARY_CURVES_TO_PATCH(const float* curves, float* patch);
// The single crossing of two Hermite space segments: the closest pair of
// points when it lies within tol (count 1, the mid-point, the parameters on
// both and error 0), else count 0.
void SEGMENT_PAIR_POINT_INTERSECT(const float* a, const float* b, const float* tol, int* count, float* point, float* sa,
                                  float* sb, int* error);

// Edges 1 (u = 0), 2 (v = 1), 3 (u = 1), 4 (v = 0) that collapse to a
// point, in order: count and their numbers.
void BICUBIC_DEGENERATE_EDGES(const float* patch, const float* tol, int* count, int* edges);
// 1 when both tangents and the chord of the segment are at most tol long.
int PWC_SEGMENT_IS_POINT(const float* segment, const float* tol);
// 1 when the iso-curve (direction 1: u = s; otherwise v = s) is straight:
// its chord and the polygon through its points at 0, 1/3, 2/3 and 1 agree
// to 4 digits.
int BICUBIC_ISO_CURVE_IS_STRAIGHT(const float* patch, const int* direction, const float* s);
// 1 when x and y agree to k decimal digits.
int REAL_EQUAL_DIGITS(const float* x, const float* y, const int* k);

// The section of the patch by the plane as one Hermite segment from the
// first to the second of exactly two boundary crossings, its tangents the
// section directions N x n pointing into the patch at the first and out of
// it at the second; with the flag, also the matching segment in the
// parameter plane (third coordinate 0). found 0 (outputs unwritten) when the
// plane crosses the boundary in other than two points, an edge lies in the
// plane or is crossed more than once, or a tangent degenerates.
void PLANE_PATCH_SECTION(const float* plane, const float* patch, const int* paramFlag, float* segment,
                         float* paramSegment, int* found);
