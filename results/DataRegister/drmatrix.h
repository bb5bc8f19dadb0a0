// Matrix and vector routines of the results numerics beside those of
// geom/math: products of matrices stored by rows, double differences, points
// moved into a frame, and the node lookup and edge classification of
// parametric points. Single-precision results follow the single-precision
// rule (magnitudes below 1.1754944e-38 become 0, larger than 3.4028235e38
// saturate).
#pragma once

// C (rows x columns) = A (rows x inner) . B (inner x columns), all stored by
// columns: the by-reference reading of a matrix, through the row-major
// products of geom/math.
void MathMatMultColsF(const float* a, const float* b, float* c, int rows, int inner, int columns);
void MathMatMultColsD(const double* a, const double* b, double* c, int rows, int inner, int columns);
// C (rows x columns) = A (rows x inner) . B (inner x columns), all by rows.
void MathMatMultRowsF(const float* a, const float* b, float* c, int rows, int inner, int columns);
void MathMatMultRowsD(const double* a, const double* b, double* c, int rows, int inner, int columns);
// By reference: c(i) = a(i) - b(i), i = 1..n.
void MathVecSubD(const int* n, const double* a, const double* b, double* c);
// By reference: each point p becomes M (p - origin), M 3 x 3 stored by
// columns, then the frame type's coordinates (2 cylindrical, 3 spherical,
// angles in degrees; 1 leaves them rectangular).
void MathGlobalToLocalPoints(float* points, const float* origin, const float* matrix, const int* type,
                             const int* count);
// The twin of `MathGlobalToLocalPoints` with the angles in radians
// (`MathRectToCurvilinear`), and its plain-call form.
void MathGlobalToLocalPointsRad(float* points, const float* origin, const float* matrix, const int* type,
                                const int* count);
void MathGlobalToLocalPointsRadP(float* points, const float* origin, const float* matrix, int type, int count);
// By reference: the 1-based node number of the element node at parametric
// coordinates c_1..c_d (d = 1, 2, 3) of an element of `order` nodes per edge
// (2 to 4; 2 or 3 for d = 3), each coordinate matched to 2 significant
// digits. 0, or 1 when a coordinate matches no node position (or d or the
// order is not one of these).
int MathParamNodeLookup(const float* coordinates, int* node, const int* dimension, const int* order);
// By reference: the edge of the unit parametric square on which the n points
// (u, v at points[i * leading], points[i * leading + 1]) lie: edge code (1
// v = 0, 2 u = 1, 3 v = 1, 4 u = 0, 0 none), the parametric direction along
// it (1 u, 2 v) and its orientation (+1 or -1). Returns 0.
int MathParamEdgeClassify(const int* n, const float* points, const int* leading, int* edge, int* direction,
                          float* orientation);
