// Numerics of the interval classification of parameter points against the
// trimming loops of a surface: where one coordinate of a 12-word cubic
// Hermite trimming segment (u: P0 P1 T0 T1, v: P0 P1 T0 T1, then the
// segment's u and v range; single-precision reals) takes a value, the
// nearest point of a loop of such segments, and the sort of rows of doubles
// by one column.
#pragma once

#include <cstdint>

// Roots t of coordinate k (1 u, 2 v) of the segment equal to value, with
// tol clamped to [1e-10, 1e-4]: up to 3 roots in [-tol, 1 + tol], those at
// or below 0 set to 0 and those at or above 1 set to 1, in the order found.
// table: 0-2 the other coordinate at each root, 3-5 its derivative, 6-8
// the derivative of coordinate k. 0 roots found (or a quadratic without
// real roots, count 0); 1 k not 1 or 2 or no root in range; -1 the segment
// lies along the line (count 2, roots 0 and 1).
int SgmTrimSegmentLineRoots(const int32_t* segment, int k, double value, double tol, int* count, double* table,
                            double* roots);

// Nearest point (X, Y) of a loop of m segments to (A, B) and the segment
// k (from 1) it lies on: 0 when it lies inside a segment, 1 when it is a
// segment end (or m <= 0: X = A, Y = B, k = 0).
int SgmTrimLoopClosestPoint(const int32_t* segments, int m, double A, double B, double* X, double* Y, int* k);

// Sorts *n rows of a doubles (1 <= a <= 21) ascending by column key (from
// 1). With merge non-zero a row whose key lies within tol above the key of
// the row before it is removed, the last row kept is replaced by the last
// sorted row and *n becomes the count kept. 0 after sorting, 1 when nothing
// was done (n <= 1, key outside 1..a or a outside 1..21).
int SgmSortRowsByColumn(int merge, int key, double* rows, int* n, int a, double tol);
