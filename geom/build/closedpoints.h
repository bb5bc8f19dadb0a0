// Closed point lists made ready for the B-spline curve builder: the list is
// extended round its closure and given a knot vector whose spacing follows
// the chord lengths of the closed polygon, so that the curve built from it
// closes on itself. Every argument by reference.
#pragma once

// Words the extended list of m distinct points of order k takes in the
// scratch of POINT_LIST_CHORD_PARAMS_B (points, then knots).
constexpr int GeomClosedListWords(int m, int k) { return 4 * (m + 2 * k - 1) + k; }

// count in: the points of a closed list, the last standing for the first
// (m = count - 1 distinct points, m >= 2); out: N, the points of the
// extended list. Parameters c(1) = 0 .. c(m + 1) = 1 of the closed polygon
// P1 .. Pm, P1 come from CHORD_LENGTH_PARAMS with mode r (1 when r is not
// 1 to 3; the tangents at P1 along P2 - Pm) and run on periodically
// (c(i + m) = c(i) + 1).
// q = 0, the points as control points of a periodic B-spline of order k:
// N = m + k - 1 control points P1 .. Pm, P1 .. P(k - 1) and the knots
// t(j) = c(j - k + 1) (extended), so that t(k) = 0, t(N + 1) = 1 and the
// curve over [0, 1] is one whole period.
// q non-zero, the points to be interpolated: N = m + 2k - 1 points, k - 1
// of the closed list before P1 and k - 1 after its closing P1 (P1 at
// indices k and m + k), with the knots t(j) = c(j - k + 1 - k / 2) (for
// odd k the mean of c(j - k + 1 - (k + 1) / 2) and the next), so that the
// Greville abscissae follow the parameters of the points; SGM_BSPLINE_INTERPOLATE_CLOSED then
// turns them into control points and knots whose range [0, 1] runs from P1
// round to P1.
// scratch out: 3N reals of points, then N + k knots
// (GeomClosedListWords(m, k) words). Nothing is written for m < 2 or k < 2
// (count then 0).
void POINT_LIST_CHORD_PARAMS_B(int* count, const int* k, const float* points, float* scratch, const int* q,
                               const int* r);
