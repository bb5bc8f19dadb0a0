// Surface blobs laid down from data the caller has computed: surfaces of
// revolution (form 1004), offset surfaces (1012), piecewise Bezier
// surfaces (1007) and surfaces tiled by power-form patches (1020). Each
// writes the header (the caller's origin, transform flag and placement),
// the body from word 27 (28 for form 1020), word 1 and the closure flags of
// the finished surface. Every argument by reference.
#pragma once

#include <cstdint>

// Axis point, axis direction, start and end angle, then the profile curve
// (its parameter runs along u, the angle along v). status 0.
void SGM_BUILD_REVOLVED_SURFACE(const float* startAngle, const float* endAngle, const int32_t* profile,
                                const float* axisPoint, const float* axisDirection, const int* transformFlag,
                                const float* matrix, const int* origin, int32_t* blob, int* status);

// The base surface offset along its normal by distance. status 1 and
// nothing written when the base is trimmed (forms 1002, 1010, 1030), else 0.
void SGM_BUILD_OFFSET_SURFACE(const int* origin, const int32_t* base, const float* distance, const int* transformFlag,
                              const float* matrix, int32_t* blob, int* status);

// Orders ou, ov, span counts su, sv, d coordinates (3, or 4 with a weight);
// the span boundaries are normalised in place to run from 0 to 1; the net
// holds N = ((ou - 1) su + 1)((ov - 1) sv + 1) points of d reals, u
// fastest. unused1 to unused4 are not read. status 1 and nothing written
// for another N, a coordinate count other than 3 or 4, or boundaries
// whose first and last coincide; else 0.
void SGM_BUILD_BEZIER_SPAN_SURFACE(const int* N, const int* ou, const int* ov, const int* d, const int* su,
                                   const int* sv, float* uBounds, float* vBounds, const float* net,
                                   const int* transformFlag, const float* matrix, const void* unused1,
                                   const void* unused2, const void* unused3, const void* unused4, const int* origin,
                                   int32_t* blob, int* status);

// m x n patches (patch k = (i - 1) n + j), sizes nu(k), nv(k) in pairs,
// each patch's 3 nu nv doubles one after another in data; the body starts
// at word 28 (header word 5 = 29) so that the doubles lie on 8-byte
// boundaries when the blob does. The area is stored as the cached area.
void SGM_BUILD_PATCH_GRID_SURFACE(const int* origin, const int* transformFlag, const float* matrix, const int* m,
                                  const int* n, const int* sizes, const double* data, const double* area,
                                  int32_t* blob);

// The face of a solid (forms 2001-2020) on which u, v or w (direction 1, 2
// or 3) equals value, as a surface on the solid (form 1024) carrying the
// solid inline: the other two parameters run along the surface's u and v in
// cyclic order (v, w for u fixed; w, u for v; u, v for w). The blob takes
// 28 + 3 + the solid's words. status 0, or 1 (nothing written) for another
// direction or a blob of no solid form.
void SURFACE_FROM_EVALUATIONS_B(const int32_t* solid, const int* direction, const float* value, int32_t* blob,
                                int* status);
// The same blob, evaluated once at (0.5, 0.5) (order 1): the area word
// (26) takes the length of the normal there, or 0 when the evaluation
// fails, and status takes the evaluation's status (1 failed, 2 no normal);
// the blob is complete either way. status 1 and nothing written for a bad
// direction or a blob of no solid form.
void SURFACE_FROM_EVALUATIONS_A(const int32_t* solid, const int* direction, const float* value, int32_t* blob,
                                int* status);
// The parameters of the point of a solid nearest to `point` (3 floats) on
// the iso-parameter surface where parameter `selector` (1 u, 2 v, 3 w) is
// `pinned`: result (u, v, w) starts as `start` with the pinned parameter
// replaced; the surface of SURFACE_FROM_EVALUATIONS_A over the free two in
// cyclic order is searched from there by the builders' nearest-point entry
// (its global start search taking over from a start that ends away from
// the point), which leaves its 12 results (point, normal, derivatives in
// the free two) in work. Without room for that surface, or for a selector
// other than 1 to 3 or a blob of no solid form, the full inversion
// SOLID_XYZ_TO_UVW from that start gives all three and its point in work;
// without a nearest-point entry, SolidPinnedIsoSteps moves the free two.
// work holds 12 floats.
void SOLID_PINNED_UVW_SEARCH(const int32_t* solid, const int* selector, const float* pinned, const float* point,
                             const float* start, float* work, float* result);
// Face 1 to 6 of a solid: u = 0, u = 1, v = 0, v = 1, w = 0, w = 1. status
// 1 (nothing written) for another face number, else that of
// SURFACE_FROM_EVALUATIONS_B.
void SGM_SOLID_FACE_SURFACE(const int32_t* solid, const int* face, int32_t* blob, int* status);
