// B-spline curves of order k interpolating n points: the basis functions
// by the Cox-de Boor recursion, the collocation system solved for the three
// coordinates, and the open and closed drivers. Every argument by
// reference; knots t(1) .. t(n + k) are 1-based in the comments.
#pragma once

#include <cstdint>

// Row k of the k x k triangle (rows one after another) holds the k basis
// values non-zero at t; value j belongs to control point offset + j. The
// span a is the first with t(a) < t(a + 1) and t(a) <= t < t(a + 1), else
// the largest a with t(a) < t, else n + k - 1; offset = a - k. Values below
// 1e-6 in magnitude are set to 0; zero-width knot intervals drop out.
void SGM_BSPLINE_BASIS(const int* n, const int* k, const float* knots, const float* t, float* triangle, int* offset);

// Solves the dense n x n system (by columns; its first and last rows are
// divided by their sums) for count right-hand sides (columns of n). The
// drivers below solve their banded collocation systems the same way
// (rows scaled alike, the same tolerance) in O(n k^2). status 0, or 1
// when a row or pivot falls below the tolerance. The matrix is left
// scaled; right-hand sides are not changed.
void SGM_SOLVE_MULTI_RHS(float* matrix, float* solutions, const float* rhs, const int* n, const int* count,
                         const float* tolerance, int* status);

// Closed curves: the caller has extended points and knots. Collocation at
// the Greville abscissae g(i) = (t(i + 1) + ... + t(i + k - 1)) / (k - 1);
// the points become the control points and the knots are mapped so that
// [g(k), g(n - k + 1)] becomes [0, 1] (when it is not empty). status 1 for
// n < k, k < 2 or a singular system (points and knots as given).
void SGM_BSPLINE_INTERPOLATE_CLOSED(const int* n, const int* k, float* points, float* knots, int* status);

// Open curves: with knotFlag or tangentFlag set the knots come from the
// chord lengths of the n - k + 2 points from point (k - 2) / 2 + 1 (mode
// tangentFlag), clamped with k - 1 zeros and ones; else the caller's.
// Collocation at 0, the interior Greville abscissae and 1; the curve
// blob (form 102, or its power form 116 when the logical preference 305 is
// set or cannot be read) takes GeomBsplineCurveBlobWords(n, k, 3, 0)
// words. status 1 for n < k, k < 2, coincident end points of an end chord
// when the knots are computed, or a singular system (no blob).
void SGM_BSPLINE_CURVE_THROUGH_POINTS(const int* n, const int* k, const int* knotFlag, const float* points,
                                      const int* tangentFlag, float* knots, int32_t* blob, int* status);
