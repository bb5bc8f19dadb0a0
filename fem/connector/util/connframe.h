// Connector frames: the orthonormal frame of a connector from a reference
// point, its two end points and the element it attaches to; the local axes
// of a coordinate frame at a point; square patches around a connector's
// ends; and small packed integer fields. Arguments by address.
#pragma once

// Frame rows: x along the connector, y, z. Status 0, or 1 when the second
// axis cannot be formed (frame not written). The size tolerance is computed
// (1e-4 x the element size) when the size mode is below 1. Axis mode not 0:
// y from the global axis least aligned with x; axis mode 0 or above: y and
// z from the coordinate frame's local y at element node 1 (axis mode 1
// keeps the global choice), and name receives "MDG". The last two
// arguments are not read.
void FEM_CONN_AXIS_FRAME(int* status, const int* sizeMode, const int* nodeCount, const double a[3], const double bc[6],
                         const double* nodes, double frame[9], double* sizeTolerance, const int* axisMode,
                         const int* frameId, char name[3], const void* unused1, const void* unused2);
// Columns: the frame's local unit axes at the point, in global components
// (rectangular, cylindrical or spherical); the identity for frame id 0 or
// below or a frame that cannot be read.
void FEM_CONN_FRAME_AXES_AT(const int* frameId, const double point[3], double axes[9]);
// Per end: frame rows e1 (the reference direction V in the end's plane), e2
// = n x e1 and n; patch corners end + x e1 + y e2 for (x, y) = (-s, -s),
// (s, -s), (s, s), (-s, s).
void FEM_CONN_PATCH_SQUARES(const double v[3], const double* halfSize, const double endA[3], const double endB[3],
                            const double normalA[3], const double normalB[3], double patchA[12], double patchB[12],
                            double frameA[9], double frameB[9]);
// Up to 8 fields of 5 bits, 6 bits apart, from two words: count 3 gives 3
// from the first word, otherwise 4, and counts above 4 n - 4 more from the
// second. Returns n.
int FEM_CONN_UNPACK_FIELDS(const int* count, const int words[2], int values[8]);
