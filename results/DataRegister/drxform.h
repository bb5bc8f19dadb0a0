// Frame transform routines: point lists moved between a rectangular (1),
// cylindrical (2) or spherical (3) frame and the global frame, and the 4 x 4
// matrices of frame changes. Every argument is by reference; a rotation is
// nine reals stored by columns (column k the frame's axis k, which is row k
// of a frame's stored axes), a 4 x 4 matrix sixteen reals stored by columns.
// Curvilinear coordinates take their angles in degrees.
#pragma once

// The points, in the frame's coordinates, become rectangular, then
// rotation . p; nothing for a count of 0 or less.
void DR_XFORM_POINTS(float* points, const float* rotation, const int* type, const int* count);
void DR_XFORM_POINTS_D(double* points, const double* rotation, const int* type, const int* count);
// The same, then plus the origin.
void DR_XFORM_POINTS_ORIGIN(float* points, const float* origin, const float* rotation, const int* type,
                            const int* count);
void DR_XFORM_POINTS_ORIGIN_D(double* points, const double* origin, const double* rotation, const int* type,
                              const int* count);
// The frame-change matrix of frames A and B, for row vectors: rotation B is
// transposed in place (the caller's array changes); M = rotation A .
// transpose(rotation B); words 4r + c of the result = word 3r + c of M; words
// 3, 7, 11 = (-origin A) . M + origin B; word 15 = 1, the rest 0.
void DR_FRAME_TO_FRAME_MATRIX(const float* originA, const float* rotationA, const float* originB, float* rotationB,
                              float* result);
void DR_FRAME_TO_FRAME_MATRIX_D(const double* originA, const double* rotationA, const double* originB,
                                double* rotationB, double* result);
// The global-to-frame matrix [transpose(R) | -transpose(R) origin].
void DR_GLOBAL_TO_FRAME_MATRIX(const float* origin, const float* rotation, float* result);
void DR_GLOBAL_TO_FRAME_MATRIX_D(const double* origin, const double* rotation, double* result);
// The inverse of a rigid 4 x 4 frame matrix: [transpose(R) | -transpose(R) v].
void DR_INVERT_FRAME_MATRIX(const float* matrix, float* result);
// The frame-to-global matrix [R | origin].
void DR_FRAME_TO_GLOBAL_MATRIX(const float* origin, const float* rotation, float* result);
void DR_FRAME_TO_GLOBAL_MATRIX_D(const double* origin, const double* rotation, double* result);
// Global points into the frame's coordinates (angles in degrees): rotation is
// transposed in place (the caller's array changes), then each point p becomes
// transpose(rotation) . (p - origin), converted to the frame type.
void DR_POINTS_TO_CURVILINEAR(float* points, const int* type, const float* origin, float* rotation, const int* count);
// Shows the elements of the list (class 11) as one message: 1000141 for
// several, 1000140 for one, 1000160 for none. 0, or the status of building
// the list's text (then shown as an error and no message follows).
int DR_REPORT_ENTITY_MESSAGE(const int* count, const int* ids);
