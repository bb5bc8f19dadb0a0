// B-spline basis functions and their derivatives on one knot span, in
// double precision.
#pragma once

#include <vector>

// The knot span of x among the n + p + 1 knots of n control points of
// degree p: the first s (0-based, s from p to n - 1) with
// knots[s] < knots[s + 1] and knots[s] <= x < knots[s + 1]; the last non-empty
// span at or before n - 1 when x lies beyond; -1 when the domain is empty.
int BsplineFindSpan(int n, int p, const double* knots, double x);

// Values and derivatives up to order p of the p + 1 basis functions of
// degree p that are non-zero on span s at x: ders[q][j] is the q-th
// derivative of the function of control point s - p + j. Knot differences
// of magnitude up to 1e-8 count as empty and basis values below 1e-8 are
// set to 0.
void BsplineBasisDerivatives(int s, double x, int p, const double* knots, std::vector<std::vector<double>>& ders);
