// Least-squares planes of point lists, curves and surfaces: the moment sums
// of the points (or their integrals along the curve or over the surface)
// give four candidate planes, and the one whose check points lie closest
// wins. Every argument by reference. A plane is a point on it and its unit
// normal (6 reals).
#pragma once

#include <cstdint>

// Moments (x^2, y^2, z^2, xy, xz, yz, x, y, z, 1) summed over n points.
void LSQ_PLANE_POINT_SUMS(const int* n, const float* points, float* moments);
// The moments of a curve point (point and derivative, 6 reals) times its arc
// element, and of a surface point (point, normal, the two tangents: 12
// reals) times its area element.
void LSQ_PLANE_CURVE_MOMENTS(const float* sample, float* moments);
void LSQ_PLANE_SURFACE_MOMENTS(const float* sample, float* moments);
// Solves the symmetric 3 x 3 system (row by row) in place of rhs; singular
// 1 (rhs zeroed) only for a zero determinant; one of magnitude below 1e-20
// is raised to 1e-20 with its sign.
void LSQ_PLANE_SOLVE(const double* matrix, double* rhs, int* singular);
// Check points of a curve (kind 1: its start, and each sampling span's
// middle and end) or a surface (the distinct points of a grid of its break
// parameters, at most cap); m the number delivered.
void LSQ_PLANE_SAMPLE(const int32_t* blob, const int* kind, const int* cap, int* m, float* points);
// Break parameters of a surface within the tolerance: nu values along u
// then nv along v, room in all. Through the modeller tools' break-value
// routine (SRF_PARAM_BREAKS_B) when they are there, with its first
// non-zero status; otherwise the span subdivision of the middle iso-lines
// (status 0).
void SURFACE_SPLIT_UV(const int32_t* blob, const float* tol, const int* room, int* nu, int* nv, float* list,
                      int* status);

// The plane of n points (shifted to the first and restored): status 0, 1
// when there are no points or no usable candidate.
void LSQ_PLANE_FIT(const int* n, float* points, float* plane, int* status);
// The plane of a curve (isCurve nonzero) or surface blob: status 0; 1 for a
// failed start evaluation, zero measure or no usable candidate; -1 for a
// straight curve. The blob is moved to its start point for the computation
// and put back.
void LEAST_SQUARES_PLANE(int32_t* blob, const int* isCurve, float* plane, int* status);
