// Single-precision helpers on 3-vectors, points and small row-major matrices;
// by-reference matrix entries (every argument by address, each returning 0);
// comparison of reals to significant digits; rectangular to cylindrical (2)
// or spherical (3) coordinates in degrees.
#pragma once

enum { MATH_VECTOR_TOO_SHORT = 4 };

float MathVecLength(const float v[3]);
float MathVecDot(const float a[3], const float b[3]);
// n must be 1 (use MathVecCrossN for several pairs).
void MathVecCross(const float a[3], const float b[3], float out[3], int n);
void MathVecCrossN(const float* a, const float* b, float* out, int n);
void MathVecAdd(const float* a, const float* b, float* out, int n);
void MathVecSubN(const float* a, const float* b, float* out, int n);
void MathVecScale(float factor, int n, float* values);
// 0, or 4 when the vector is too short to normalise (it is left cleaned).
int MathVecNormalize(float v[3]);
void MathMatColumnMean(const float* matrix, int rows, int columns, float* out);
float MathPointDistance(const float p[3], const float q[3]);
// Normalises the normal in place; its status, and the absolute distance when 0.
int MathPointPlaneDistance(const float point[3], const float planePoint[3], float normal[3], float* distance);
// Distance from the plane through p1, p2, p3; 0 for collinear points.
void MathPointPlane3Distance(const float p1[3], const float p2[3], const float p3[3], const float point[3],
                             float* distance);
int MathPointsCoincide(const float p[3], const float q[3], float tolerance, int* flag);
int MathPointAbovePlane(const float point[3], const float planePoint[3], const float normal[3]);

// Matrix services.
void MathMatTransposeF(const float* a, float* b, int rows, int columns);
void MathMatTransposeD(const double* a, double* b, int rows, int columns);
void MathMatTransposeSqF(float* a, int n);
void MathMatTransposeSqD(double* a, int n);
void MathMatIdentity(float* a, int n);
void MathMatIdentityD(double* a, int n);
void MathMatMultF(const float* a, const float* b, float* c, int l, int m, int n);
void MathMatMultDUnrolled(const double* a, const double* b, double* c, int l, int m, int n);
void MathMatAddF(const float* a, const float* b, float* c, int rows, int columns);
// By reference: c(i) = a(i) - b(i).
void MathVecSub(const int* n, const float* a, const float* b, float* c);
// By reference: converts rectangular points in place to cylindrical (type
// 2: r, theta, z) or spherical (type 3: rho, theta, phi) coordinates, the
// angles in radians; type 1 leaves them.
void MathRectToCurvilinear(float* points, const int* type, const int* n);

int MATH_MAT_TRANSPOSE(const float* a, float* b, const int* rows, const int* columns);
int MATH_MAT_TRANSPOSE_DBL(const double* a, double* b, const int* rows, const int* columns);
int MATH_MAT_TRANSPOSE_SQ(float* a, const int* n);
int MATH_MAT_TRANSPOSE_SQ_DBL(double* a, const int* n);
int MATH_MAT_IDENTITY(float* a, const int* n);
int MATH_MAT_IDENTITY_DBL(double* a, const int* n);
int MATH_MAT_MULT(const float* a, const float* b, float* c, const int* l, const int* m, const int* n);
int MATH_MAT_MULT_DBL(const double* a, const double* b, double* c, const int* l, const int* m, const int* n);
int MATH_MAT_ADD(const float* a, const float* b, float* c, const int* rows, const int* columns);
// Each point: minus the origin, times the 3 x 3 matrix, then to the frame
// type (`MathCoordConvert`, angles in degrees).
int MATH_GLOBAL_TO_LOCAL_POINTS(float* points, const float* origin, const float* matrix, const int* type, const int* n);
// 1 when a and b agree to the given number of significant digits.
int MathRealEqualDigits(const float* a, const float* b, const int* digits);
// As `MathRectToCurvilinear`, with the angles in degrees.
int MathCoordConvert(float* points, const int* type, const int* n);
// By reference: the n components whose magnitude is below *tol times the
// largest magnitude (the threshold rounded to the vector's precision), and
// those that are not numbers, become +0. Nothing for n of 0 or less.
void MATH_VEC_ZERO_SMALL(const int* n, const float* tol, float* v);
void MATH_VEC_ZERO_SMALL_DBL(const int* n, const double* tol, double* v);
// By reference: v (3 components) cleaned as MATH_VEC_ZERO_SMALL, then
// divided by its length (taken without underflow in a wider precision);
// 1 (v only cleaned) for a length that is not positive, else 0.
int MATH_VEC_CLEAN_UNIT(const float* tol, float* v);
int MATH_VEC_CLEAN_UNIT_DBL(const double* tol, double* v);
