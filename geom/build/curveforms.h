// Curve forms laid down from data the caller has: straight lines (106), the
// B-spline equivalent of a piecewise-cubic curve (102 from 101), piecewise
// Bernstein curves (109), double-precision polynomial pieces (114), offset
// curves that embed their base (113) and families of piecewise cubics on
// common break points (117). Every argument by reference; each sets word 1
// to the blob's length when it is complete.
#pragma once

#include <cstdint>

// Words of the blobs.
constexpr int GEOM_LINE_WORDS = 27;
constexpr int GeomPwcAsBsplineWords(int segments) { return 12 * segments + 33; }
constexpr int GeomBernsteinWords(int r, int k, int c, int n) { return 25 + r + k + c * n; }
constexpr int GeomBundleWords(int n, int m) { return n + 12 * (n - 1) * m + 23; }

void SGM_BUILD_FORM106_BLOB(const float* start, const float* end, const int* transformFlag, const float* matrix,
                            const int* origin, int32_t* blob);
// status 0; 1 the input is not form 101; 2 capacity below the input's
// length (nothing written in either case); 3 a segment could not be
// converted.
void SGM_CONVERT_PWC_BLOB(const int32_t* pwc, const int* capacity, int32_t* blob, int* status);
// n control points of c values (2: z = 0, 3, or 4 homogeneous) in r spans
// of order k; breaks (r + 1) normalised in place. status 1 (nothing
// written) when n is not r (k - 1) + 1 or a break, point or range end is not
// finite.
void SGM_BUILD_FORM109_BLOB(const int* n, const int* k, const int* c, const int* r, float* breaks, const float* points,
                            const int* transformFlag, const float* matrix, const float* t0, const float* t1,
                            const int* origin, int32_t* blob, int* status);
// C(k - 1, j), j = 0 .. k - 1, each row from the one before.
void BINOMIAL_ROW(const int* k, float* scratch, float* coefficients);
// m pieces, piece i with d(i) coefficients per coordinate (data: 3 d(i)
// doubles a piece, x then y then z); the range from local parameter
// t(1) of piece p(1) to t(2) of piece p(2).
void SGM_BUILD_FORM114_BLOB(const int* origin, const int* transformFlag, const float* matrix, const int* m,
                            const int* degrees, const double* data, const int* pieces, const float* locals,
                            int32_t* blob);
// kind 1 constant distance, 2 linearly varying (distance d1 at position p1
// to d2 at p2), 3 from a second curve; arcLength 1 lets the distance
// follow the arc-length fraction. status: that of the first failing check
// evaluation of the finished blob (at t = 0, 0.25, .., 1), else 0.
void SGM_BUILD_FORM113_BLOB(const int* origin, const int32_t* base, const int* kind, const int* arcLength,
                            const float* d1, const float* p1, const float* d2, const float* p2, const float* a,
                            const int32_t* second, const int* kind3, const float* t0, const float* t1,
                            const int* transformFlag, const float* matrix, int32_t* blob, int* status);
// m curves of n points each (3 reals a point, curve after curve); break
// parameters from the first curve's tangent lengths. status 1 (nothing
// written) when m < 1, n < 2 or a point is not finite.
void SGM_BUILD_FORM117_BLOB(const int* n, const int* m, const float* points, int32_t* blob, int* status);
