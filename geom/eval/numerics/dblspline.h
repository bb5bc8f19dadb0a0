// Double-precision B-spline surfaces built from composite bicubic Bezier
// nets: the knot vectors of a net made of Bezier spans, the form-1001 blob
// tagged "Dbl " that holds such a surface, and its evaluation.
//
// Blob: the 28-word surface header (word 27 "Dbl "), then from word 28: nu,
// nv, ku, kv, rational flag, the u and v break-point counts, three zeros,
// the alignment pad (1 when the doubles would start at an odd word), two
// zero words, then after the pad the doubles: u break-points, v
// break-points, nu + ku u knots, nv + kv v knots, nu nv weights (rational
// only), nu nv control points (x, y, z; u index fastest). Length 41 + pad +
// 2 (number of doubles) words.
//
// KNOT_PATTERN keeps its span tables in process-wide storage between a
// pass-1 call and the release call; nothing here is reentrant.
#pragma once

#include <cstdint>

namespace facerefit {

constexpr int DBL_SPLINE_MAX_ORDER = 16;
constexpr int KNOT_PATTERN_MAX_GROUPS = 200;

// Words a blob needs for these counts and orders (an upper bound; the
// break-point counts are at most n + k).
int SplineSurfaceDblMaxWords(int nu, int nv, int ku, int kv, int rational);

// Writes the blob of the net (nu x nv control points, u fastest; nu nv
// weights when rational). Given knots (a count of at least n + k) are
// taken as they are; otherwise the knots come from the Bezier span pattern
// of the longest row (u) and column (v), and the break-points are re-spaced
// once by the lengths of the surface's first derivatives at the span ends.
// Returns 0, 1 for bad counts, orders or pointers (nothing written), or the
// failure status of KNOT_PATTERN. The span tables are released on return.
int SPLINE_SURFACE_BUILD_DBL(int frame, int nu, int nv, int ku, int kv, int rational, const double* weights,
                             const double* points, int nGivenU, const double* uKnots, int nGivenV, const double* vKnots,
                             int32_t* blob);

// Knot vector of one direction (1 u, 2 v; 3 releases the span tables).
// Pass 1: with nGiven == n + k the given knots are scaled to [0, 1] and
// their distinct values (closer than 1e-5 count as one) are the
// break-points; otherwise the n points (3 doubles each) are walked as
// Bezier spans of k points, a span end coinciding (within 1e-4) with the
// next point starting a new group of k knots, and the knots of group j get
// j / m (m spans), the break-points 0, 1/m, ..., 1. Pass 2 maps the knots of
// group j onto the caller's break-point j (both scaled to [0, 1]). Returns
// 0; 3 after printing "ERROR 3 -- CANNOT SOLVE KNOT PATTERN" when the
// points do not form Bezier spans (or n, k are unusable); 4 in pass 2 when
// the break-point count is not m + 1 or pass 1 has not run.
int KNOT_PATTERN(int direction, int pass, const double* points, int n, int k, double* knots, int nGiven, double* breaks,
                 int* nBreaks);

// Tensor-product B-spline evaluation (rational when weights is non-null)
// at (u, v), u taking the span after an interior knot and v the span
// before it. out receives 7 vectors of 3 doubles: point, (unused), Su, Sv,
// Suu, Svv, Suv, as far as order asks (0 point, 1 first derivatives, 2 with
// Suu and Svv, 3 or more with Suv). Returns 0, 1 for a zero weight sum.
int BSPLINE_SURFACE_EVAL_DBL(int nu, int nv, int ku, int kv, const double* uKnots, const double* vKnots,
                             const double* weights, const double* points, double u, double v, int order, double* out);

// Evaluates the blob at (u, v) clamped to [0, 1]: out as above with vector
// 1 the normal Su x Sv (reversed by a non-zero word 4), mapped through the
// placement when word 3 is set. A normal shorter than 5e-5 is taken again
// 1e-4 further towards (0.5, 0.5), keeping the first point. Status 0, 1 for
// a blob that is not such a surface, 2 when the normal stays degenerate.
void SPLINE_SURFACE_EVAL_DBL(const int32_t* blob, double u, double v, int order, double* out, int* status);

}  // namespace facerefit
