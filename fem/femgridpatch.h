// Tensor-product patches fitted to grids of values: the basis of one
// direction and the evaluation of a patch at a parameter pair or triple.
//
// Basis orders: 2 (1 - t; t), 3 (1 - t^2; t^2; t - t^2), any other order 4
// (cubic Hermite: 2t^3 - 3t^2 + 1; 3t^2 - 2t^3; t^3 - 2t^2 + t; t^3 - t^2).
// The first two functions of each order are the end values at t = 0 and 1.
#pragma once

// The order actually used for a requested order: 2, 3 or 4.
int FemGridOrder(int order);
// The basis functions of the order at t; the number written (2 to 4).
int FemGridBasis(float t, int order, float* basis);

// A patch description: the orders of the directions followed by the number
// of components d, {nbu, nbv, d} for two parameters and {nbu, nbv, nbw, d}
// for three. Coefficients are a column-major (nbu nbv [nbw]) x d matrix;
// coefficient i + j nbu (+ k nbu nbv), 0-based, belongs to the product of
// the i-th u, j-th v (and k-th w) functions.
void FemGridPatchEval2(const float* coefficients, const int* description, const float* uv, float* point);
void FemGridPatchEval3(const float* coefficients, const int* description, const float* uvw, float* point);
