// Real roots of cubics and quadratics within an interval, in double and in
// single precision, and the parameters at which a parameter-space segment
// reaches a coordinate value. Every argument by reference.
//
// Status 0 when real roots were found (the count after the interval test may
// still be 0); -1 when there is no real root at all or the polynomial
// vanishes. A root r is kept when lo - tol <= r <= hi + tol and then
// clamped into [lo, hi]; roots come in the order they are computed.
#pragma once

// a t^3 + b t^2 + c t + d (coefficients a, b, c, d); tol is also the zero
// test of the leading coefficients.
void SOLVE_CUBIC_REAL(const double* coefficients, const double* lo, const double* hi, const double* tol, int* count,
                      double* roots, int* status);
// The single-precision solver works in double between its coefficients and
// its roots; both polish their roots by Newton steps on the cubic.
void SOLVE_CUBIC_SINGLE(const float* coefficients, const float* lo, const float* hi, const float* tol, int* count,
                        float* roots, int* status);
// a t^2 + b t + c; no interval filter.
void SOLVE_QUADRATIC_REAL(const double* a, const double* b, const double* c, const double* tol, int* count,
                          double* roots, int* status);
void SOLVE_QUADRATIC_SINGLE(const float* a, const float* b, const float* c, const float* tol, int* count, float* roots,
                            int* status);
// Parameters in [0, 1] at which cubic k (1: u, 2: v) of the segment equals
// value, and the other coordinate there.
void PWC_SOLVE_FOR_COORDINATE(const float* segment, const int* k, const float* value, int* count, float* otherValues,
                              float* parameters, const void* unused);
