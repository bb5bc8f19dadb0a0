// Projection of a point onto a 3-, 4-, 6- or 8-node shell element by Newton
// iteration on its natural coordinates (closest point, or along a
// direction), the coordinate-frame table of the direction modes, and the
// tangents and normal of a shell element at a natural point.
//
// The FEM_CONN_ routines take every argument by address; coordinates are
// doubles, three per node in node order.
#pragma once

constexpr int CONN_PROJ_OK = 0;
constexpr int CONN_PROJ_NO_CONVERGENCE = 1;
constexpr int CONN_PROJ_OUTSIDE = 2;
constexpr int CONN_PROJ_SINGULAR = 3;
constexpr int CONN_PROJ_CLOSEST = -1;

// Status: 0 inside the element (within the natural tolerance bands), 1 the
// last starting point did not converge, 2 the last converged point lies
// outside, 3 singular iteration matrix; in a frame direction mode also the
// frame lookup's 1, 3 or 4. Direction modes: -1 closest point, 0 along z,
// above 0 along the third axis of that frame, below -1 along `direction`.
// The size tolerance is computed (0.01 x the element size) when the size
// mode is below 1. Outputs are those of the last evaluation.
void FEM_CONN_PROJECT_SOLVE(int* status, const int* sizeMode, const int* directionMode, const int* nodeCount,
                            const float* naturalTolerance, const double* nodes, const double* point, double* projected,
                            double* direction, double* tangentR, double* tangentS, double* shapeValues,
                            double* sizeTolerance);

// Frame by id from the frame table: 0, or 1 empty table, 2 negative id,
// 3 id not in the table, 4 type not 1 to 3 (type written, nothing else).
// Frame 0 is the global frame.
void FEM_CONN_FRAME_LOOKUP(int* status, const int* frameId, int* type, double origin[3], double matrix[9]);
// Bisection for key in the first column of n rows of w ints: 0 with the
// 1-based position of the row's first int, or 1 with the position of the
// first greater row (n * w + 1 past the end; unwritten for an empty table).
int FEM_CONN_FIND_ID(const int* key, const int* table, const int* width, const int* rows, int* position);

// Fills the frame table: rows of (frame id ascending, type, unused,
// 1-based position of the frame's 12 doubles in data: origin, then the
// 3 x 3 matrix row by row). count 0 empties it. The table is copied.
void FemConnFrameTableSet(int count, const int* rows, const double* data, int dataCount);

// Tangents (unnormalised) and unit normal of a shell element (shape 3 or
// 4; node coordinates three singles per node) at a natural point:
// quadrilaterals (xi, eta) in [0, 1], triangles area coordinates. 0, or -1
// (outputs untouched) for a shape or node count without a set.
int FemConnUProjectPoint(int shape, int nodeCount, const float* nodes, const float natural[3], float normal[3],
                         float* tangent1, float* tangent2);
