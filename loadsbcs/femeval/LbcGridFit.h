// Least-squares fitting of tensor-product patches to values on regular
// grids of two or three parameters, with the filling of missing grid values
// and the largest error of a fit. By-reference routines; matrices are
// single precision and column-major, grid values are records of d reals with
// the first grid index fastest.
#pragma once

// 1 when a and b agree to the digits (both within the zero tolerance, the
// first real of the record, count as equal), else 0.
int LBC_REAL_EQUAL(const float* a, const float* b, const int* digits, const float* zeroToleranceRecord);

// Fills the records whose first component holds the null value by linear
// interpolation between their neighbours: the edges first, then the interior.
// *failure becomes 1 when an edge record has no neighbour on one side.
void LBC_GRID_FILL_NULLS(float* values, const int* nu, const int* nv, const int* d, int* failure);
void LBC_GRID_FILL_NULLS3(float* values, const int* nu, const int* nv, const int* nw, const int* d, int* failure);

// Rows of tensor-product basis values, one per point (parameters u, v [, w]
// per point): a (points x basis count) matrix.
void LBC_GRID_BASIS(const float* params, const int* points, const int* nbu, const int* nbv, const int* basisCount,
                    float* basis);
void LBC_GRID_BASIS3(const float* params, const int* points, const int* nbu, const int* nbv, const int* nbw,
                     const int* basisCount, float* basis);
// The nbu x nbv x nbw products of the directions' basis values at (u, v, w).
void MATH_TENSOR_WEIGHTS3(const float* u, const float* v, const float* w, const int* nbu, const int* nbv,
                          const int* nbw, float* weights);

// A^T A (n x n) and A^T B (n x k) of an m x n A and an m x k B.
void MATH_MAT_ATA(const float* a, const int* m, const int* n, float* ata);
void MATH_MAT_ATB(const float* a, const float* b, const int* m, const int* n, const int* k, float* atb);

// Fixes the corner coefficients of the normal equations to the corner
// records of the grid values (four corners; eight for three parameters).
void LBC_FIX_CORNERS(const float* values, const int* nu, const int* nv, const int* d, const int* nbu,
                     const int* basisCount, float* normal, float* rhs);
void LBC_FIX_CORNERS3(const float* values, const int* nu, const int* nv, const int* nw, const int* d, const int* nbu,
                      const int* nbv, const int* basisCount, float* normal, float* rhs);

// Solves A X = B (A n x n and B n x m, both destroyed) by elimination with
// scaled partial pivoting; *singular 1 when a row scale or a pivot is below
// 1.0e-6 (X is then unset).
void MATH_SOLVE_SCALED_PIVOT(float* a, float* x, float* b, const int* n, const int* m, int* permutation, int* singular);

// The square root of the largest squared distance between the patch (see
// fem/femgridpatch.h for the description) and the grid records at the
// points' parameters.
void LBC_FIT_ERROR(const float* coefficients, const int* description, const int* points, const float* params,
                   const float* values, const int* d, float* largest);
void LBC_FIT_ERROR3(const float* coefficients, const int* description, const int* points, const float* params,
                    const float* values, const int* d, float* largest);
