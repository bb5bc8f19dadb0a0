// Basis tables of the piecewise polynomial evaluators: the span search
// over breakpoints, the power basis of any order and the cubic Hermite,
// Bernstein and power bases with their derivatives, in double precision.
#pragma once

#include <cstdint>

// Span of t among n breakpoints (single reals): the first i with
// b(i) != b(i + 1) and t < b(i + 1), else n - 1; 0 for n < 2. A value on an
// inner breakpoint belongs to the span that starts there.
int FIND_SPAN(const int* n, const int32_t* breaks, const float* t);
// The same search with t compared in double precision, so that a value
// within a float step of a breakpoint keeps the side it lies on.
int FindSpanDbl(int n, const int32_t* breaks, double t);

// Power basis: rows 0..min(m, 3) of the k monomials 1, t, t^2, ... and
// their derivatives, row r at table[r k .. r k + k - 1]; nothing for k < 1.
void POWER_BASIS_DBL(const int* k, const double* t, const int* m, double* table);
// Cubic Hermite blending functions h1..h4 (value 1 at 0, value 1 at 1,
// slope at 0, slope at 1) and their derivatives: row r at table[4 r]; row 0
// always, rows 1..3 when rows is at least 2..4, the zero row 4 when rows is
// 5 or more.
void HermiteBasisDbl(double t, int rows, double* table);
// Cubic Bernstein functions (1 - t)^3, 3 t (1 - t)^2, 3 t^2 (1 - t), t^3 and
// their derivatives: row r (0..rows - 1, at most 4) at table[4 r].
void BezierBasisDbl(double t, int rows, double* table);
// Cubic power terms t^3, t^2, t, 1 and their derivatives: row r (0..rows -
// 1, at most 4) at table[4 r].
void CubicPowerTermsDbl(double t, int rows, double* table);

// By-reference cubic bases of the piecewise-cubic evaluators: 20 doubles,
// five rows of four (row r the r-th derivative at out[4 r]). A row count n
// of 1 to 4 fills rows 0 to n - 1 and leaves the others as they were; any
// other count fills all five, row 4 being zeros. t is not clamped.
//
// Hermite functions h1..h4: start value, end value, start tangent, end
// tangent.
void HERMITE_BASIS(const double* t, const int* n, double* out);
// Bernstein functions (1 - t)^3, 3 t (1 - t)^2, 3 t^2 (1 - t), t^3.
void BEZIER_BASIS(const double* t, const int* n, double* out);
// Monomial terms t^3, t^2, t, 1.
void CUBIC_POWER_TERMS(const double* t, const int* n, double* out);
// By-value entries of FIND_SPAN, HERMITE_BASIS and BEZIER_BASIS.
int FIND_SPAN_SHIM(int n, const int32_t* breaks, float t);
void HERMITE_BASIS_SHIM(double t, int n, double* out);
void BEZIER_BASIS_SHIM(double t, int n, double* out);
