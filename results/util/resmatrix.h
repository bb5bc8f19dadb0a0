// By-reference point and matrix routines of the results utilities, each in
// single and double precision: curvilinear points to rectangular, vector
// sums and the transposed matrix product. Every argument is by reference;
// matrices are stored by columns.
#pragma once

// kind 1 leaves the points; 2 cylindrical (r, theta in degrees, z); any other
// kind spherical (r, theta from the z axis, phi, in degrees). Nothing for a
// count below 1.
void MathCurvilinearToRect(float* points, const int* kind, const int* count);
void MathCurvilinearToRectD(double* points, const int* kind, const int* count);
// c(i) = a(i) + b(i), i = 1..n.
void MathVecAdd(const int* n, const float* a, const float* b, float* c);
void MathVecAddD(const int* n, const double* a, const double* b, double* c);
// C (m x k) = transpose(A) . B with A n x m and B n x k; the sums are kept in
// double precision. Nothing when m or k is below 1.
void MathMatMult(const float* a, const float* b, float* c, const int* n, const int* m, const int* k);
void MathMatMultD(const double* a, const double* b, double* c, const int* n, const int* m, const int* k);
