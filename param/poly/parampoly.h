// Polynomial representation of an element over its natural coordinates:
// the element's nodes placed on the complete Lagrange grid of its topology
// (order p = grid points per direction, dimension d) and the coefficients of
// the polynomial through that grid. Arguments by reference, reals single
// precision, lists 1-based.
//
// Coefficient block: 3 sub-blocks of 4^d values (x, y, z). Within one, the
// coefficient of xi^i eta^j zeta^k lies at (3-k)*16 + (3-j)*4 + (3-i) in 3-D,
// (3-j)*4 + (3-i) in 2-D and 3-i in 1-D: highest powers first, constant
// last; powers the order does not reach are 0.
#pragma once

constexpr int PARAM_POLY_STS_ORDER_ONE = 2;
constexpr int PARAM_POLY_MAX_GRID = 64;

// Grid of the element of topology *topology: node j (0-based) whose
// nodeIndex[j] is non-zero is node nodeIndex[j] of coords (three reals
// each, 1-based). A corner the element lacks repeats the corner before it;
// with order above 2 and dimension above 1 the other lacking grid points
// follow from the completion rules. The grid receives 3 reals per filled
// point (p^d points; points of a 1-D element left empty are not written).
// 0, the layout status (-999 for an unknown topology, or a database
// status), or 2 for an order-1 topology. The second argument is unused.
int PARAM_ELEM_POLY_FIT(const int* topology, const int* unused, const int* nodeIndex, const float* coords, float* grid,
                        int* order, int* dimension);
// Coefficients of an order 2 or 3 grid of dimension 1 (C), 2 (B) or 3 (A);
// the block (12, 48 or 192 values) is zeroed first and stays so for another
// order. Return 0. The second argument is unused.
int PARAM_CORNER_POLY_C(const int* order, const int* unused, const float* grid, float* coeffs);
int PARAM_CORNER_POLY_B(const int* order, const int* unused, const float* grid, float* coeffs);
int PARAM_CORNER_POLY_A(const int* order, const int* unused, const float* grid, float* coeffs);
// Coefficients of an order-4 grid of dimension *dimension (1 to 3) through
// the four-point cubic conversion: 0, or -1 for another dimension.
int PARAM_COEFFS_BY_DIM(const float* grid, const int* dimension, float* coeffs);

// Grid numbers (1-based) of the complete grid of (dimension, order) in
// lexicographic order of their natural positions (first coordinate
// fastest): p^d of them into numbers. False for a grid without a layout.
bool ParamPolyGridOrder(int dimension, int order, int* numbers);
