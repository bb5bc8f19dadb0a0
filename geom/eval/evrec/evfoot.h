// Foot points of a point on a power-form cubic curve, bicubic patch or
// polynomial solid: the undamped Newton iteration, the scaled-pivot linear
// solve it steps with, the positive-definiteness test of its result, the
// squared-distance objectives and the power-form evaluators. Single
// precision, every argument by reference, matrices stored by columns.
#pragma once

#include "geom/eval/geopowerform.h"

// Residual routine of the Newton iteration: x (n), F (n, out), J (n x n,
// out, only when *flag != 0), *status (0 success).
using NewtonResidualFn = void (*)(const float* x, float* F, float* J, const int* flag, int* status);

// Newton iteration on F(x) = 0 from the estimate in x. work holds n n + n
// reals (the Jacobian, then the residual); step, pivot and scale n each.
// Convergence (sum of F(i)^2 < tol^2) is accepted after *minIter steps.
// *status 0 converged, 1 failed.
void NONLINEAR_SOLVE_NEWTON(float* x, const int* n, NewtonResidualFn residual, const float* tol, float* work,
                            float* step, int* pivot, float* scale, const int* minIter, const int* maxIter, int* iter,
                            int* status);
// A x = b by Gaussian elimination with scaled partial pivoting (A and b
// overwritten); *status 0 solved, 1 singular under the pivot tolerance.
void SOLVE_LINEAR_SCALED_PIVOT(float* A, float* x, float* b, const int* n, const float* tol, int* pivot, float* scale,
                               int* status);
// 1 when the leading principal minors of order 1 to min(n, 3) all exceed
// the tolerance, else 0.
int MATRIX_LEADING_MINORS_POSITIVE(const float* A, const int* n, const float* tol);
float DETERMINANT_3X3(const float* A);

// Power-form evaluators (the cubic with its derivatives is CUBIC_CURVE_DERIV
// of geopowerform.h). A cubic coordinate has 4 coefficients (t^3, t^2, t,
// 1); a bicubic coordinate 16 by columns, entry (i, j) multiplying
// u^(4-i) v^(4-j); a solid coordinate four bicubic slices, slice k
// multiplying w^(4-k), of which an order p solid uses the trailing p
// positions in each direction.
void CUBIC_CURVE_TANGENT(const float* coeffs, const float* t, float* tangent);
void BICUBIC_POWER_EVAL(const float* coeffs, const float* u, const float* v, const int* n, float* point);
void BICUBIC_POWER_EVAL_D2(const float* coeffs, const float* u, const float* v, const int* n, float* point, float* su,
                           float* sv, float* suu, float* suv, float* svv);
float BICUBIC_PARTIAL_U(const float* coeffs, const float* u, const float* v);
float BICUBIC_PARTIAL_V(const float* coeffs, const float* u, const float* v);
void BICUBIC_POINT_AND_PARTIALS(const float* coeffs, const float* u, const float* v, const int* n, float* point,
                                float* su, float* sv);
void TRIVARIATE_POWER_EVAL_D2(const int* order, const float* coeffs, const float* u, const float* v, const float* w,
                              const int* n, float* p, float* su, float* sv, float* sw, float* suu, float* suv,
                              float* suw, float* svv, float* svw, float* sww);
void TRICUBIC_POINT_BY_SLICES(const float* coeffs, const float* u, const float* v, const float* w, const int* n,
                              float* point);
void TRICUBIC_POINT_AND_PARTIALS(const float* coeffs, const float* u, const float* v, const float* w, const int* n,
                                 float* point, float* su, float* sv, float* sw);
void TRICUBIC_EVAL_SECOND_ORDER(const float* coeffs, const float* u, const float* v, const float* w, const int* n,
                                float* p, float* su, float* sv, float* sw, float* suu, float* suv, float* suw,
                                float* svv, float* svw, float* sww);
// Plane (nx, ny, nz, d) through three points; (0, 0, 1, 0) and status 1
// when they are collinear within 0.00001.
void PLANE_FROM_THREE_POINTS(const float* p1, const float* p2, const float* p3, float* plane, int* status);

// The geometry of the current search: the target point subtracted from the
// constant terms. 12, 48 and 192 reals.
float* FootPointCurveBlock();
float* FootPointPatchBlock();
float* FootPointSolidBlock();
// Fills a block from the geometry's coefficients (3 coordinates) and the
// target point.
void FootPointLoadCurve(const float* coeffs, const float* target);
void FootPointLoadPatch(const float* coeffs, const float* target);
void FootPointLoadSolid(const float* coeffs, const float* target);

// Objectives: the gradient F and the matrix H of the squared distance from
// the loaded geometry to its target.
void CURVE_FOOT_POINT_RESIDUAL(const float* x, float* F, float* H, const int* flag, int* status);
void PATCH_FOOT_POINT_RESIDUAL(const float* x, float* F, float* H, const int* flag, int* status);
void SOLID_FOOT_POINT_RESIDUAL_LINEAR(const float* x, float* F, float* H, const int* flag, int* status);
void SOLID_FOOT_POINT_RESIDUAL_QUADRATIC(const float* x, float* F, float* H, const int* flag, int* status);
void SOLID_FOOT_POINT_RESIDUAL_CUBIC(const float* x, float* F, float* H, const int* flag, int* status);
