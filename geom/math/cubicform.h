// Conversions between the coefficient forms of cubics, applied along one,
// two or three parameter directions. Forms, four values each: algebraic
// (a3, a2, a1, a0), Hermite (P(0), P(1), P'(0), P'(1)), Bezier (B0..B3) and
// four-point (P(0), P(1/3), P(2/3), P(1)). Arguments by reference; each
// returns the status it stores: 0, or -1 (nothing written) for a case
// outside 1 to 12. The output is distinct from the input.
#pragma once

constexpr int FEM_CUBIC_STS_BAD_CASE = -1;

// Cases: 1 Hermite to algebraic, 2 algebraic to Hermite, 3 Bezier to
// algebraic, 4 algebraic to Bezier, 5 four-point to algebraic, 6 algebraic
// to four-point, 7 four-point to Hermite, 8 Hermite to four-point,
// 9 four-point to Bezier, 10 Bezier to four-point, 11 Hermite to Bezier,
// 12 Bezier to Hermite.
constexpr int FEM_CUBIC_FOUR_POINT_TO_ALGEBRAIC = 5;

// *n groups of four values, each converted on its own.
int FEM_SHAPE_BICUBIC_COEFFS(const float* input, const int* kase, const int* n, float* output, int* status);
// *n blocks of 16 values read row by row (X[k][m] = value 4k + m, k along
// the first parameter): output block T^t X T.
int FEM_SHAPE_CUBIC_COEFFS(const float* input, const int* kase, const int* n, float* output, int* status);
// *n blocks of 64 values (value 16p + 4q + r): each direction converted.
int FEM_SHAPE_TENSOR_COEFFS(const float* input, const int* kase, const int* n, float* output, int* status);

// Entry (m, j) of the change-of-basis matrix of a case (m, j 0 to 3):
// output value j = sum over m of input value m times the entry.
double FemCubicFormEntry(int kase, int m, int j);
