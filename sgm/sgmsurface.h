// Surface services over the evaluators of geom/eval/geosurface.h: the
// surface property record, the projection of a point onto a surface, the
// sampled box, the classification of a parameter pair against the surface's
// domain and the surface area.
#pragma once

#include <cstdint>

#include "geom/eval/geosurface.h"
#include "geom/eval/geouvcurve.h"
#include "sgm/sgmdbread.h"
#include "utilities/memory/membase.h"

// What the property record takes from the layers above the geometry
// services, filled at start-up; an empty entry answers as a failure.
struct SgmSurfacePropertyHooks {
  // The toolkit's break parameters within tol: nu values in u, then nv in
  // v, at most room together; status non-zero when they cannot be found.
  void (*surfaceSplitUv)(const int32_t* blob, const float* tol, const int* room, int* nu, int* nv, float* list,
                         int* status) = nullptr;
  // The solid-modeller tools' first n boundary vertices of a CAD face: x, y,
  // z, u, v (doubles) a vertex.
  void (*faceVertices)(const int32_t* blob, int n, double* out) = nullptr;
};
void SgmSetSurfacePropertyHooks(const SgmSurfacePropertyHooks& hooks);
SgmSurfacePropertyHooks SgmGetSurfacePropertyHooks();

// Surface property record in the by-reference memory pool: words (1-based
// at the handle) collapsed-edge direction, start flag, end flag, nu, nv, the
// nu u and nv v parameters, the 9 nu nv grid reals (for each v, for each u:
// P, dP/du, dP/dv), 4 reals per trimming loop (its parameter box), the
// boundary vertex count V and, for a CAD face with V above 0, from the next
// 8-byte aligned word, x, y, z, u, v (doubles) per vertex from the
// solid-modeller tools. The u and v lists are the break parameters within
// 5 g + 0.01 sqrt(area) (g the geometry tolerance), the surface's sample
// parameters and every joint of its patches or spans, each distinct value
// kept however many there are; a list of the collapsing direction with
// fewer than 11 breaks is made 11 equal steps; without the collapsed-edge
// scan or the breaks both lists are the 11 values k / 10 with the joints.
// A collapsed edge moves its end parameter half way in; 0 and 1 are kept
// off the grid (min(0.01, half the next), max(0.99, half way from the
// previous)). Released with MEM_FREE_REAL. status 0; 1 (handle 0, nothing
// held) when memory, a grid evaluation or the vertices fail; the boundary
// vertex count's status.
void SgmGenSrfPrp(const int32_t* blob, MemWordIndex* handle, int* status);
// Boundary vertices of a surface: a CAD face (1010) those of the database
// surface tied to its model tag; 4 for form 1035 and for a surface that is
// not trimmed; a trimmed surface the sum of its loops' segment counts. 0,
// 1 for a missing argument, or the failing lookup's status.
int SgmBlobBoundaryVertexCount(const int32_t* blob, int* count);
int SGM_BLOB_BOUNDARY_VERTEX_COUNT(const int32_t* blob, int* count);
void SGM_GEN_SRF_PRP(const int32_t* blob, MemWordIndex* handle, int* status);
// As SGM_GEN_SRF_PRP; a CAD face (1010) with boundary vertices also holds,
// after the vertex count and from the next 8-byte aligned word, 5 doubles
// per vertex of the stored surface: the vertex projected onto the face and
// moved to its nearest boundary point, x, y, z, u, v (10 V + 1 more words).
// status 1 (handle 0) also when a vertex cannot be read or projected.
void SGM_GEN_SRF_PRP_FACE(const int* surfaceId, const int32_t* blob, MemWordIndex* handle, int* status);

// Nearest point of a surface to point (3 doubles): damped Gauss-Newton
// passes on the foot-point condition, with secant extrapolation, step
// limits, wrapping across closed seams and clamping to the parameter square.
// (u, v) in [-0.1, 1.1] serve as the start (for a surface that extrapolates,
// any pair but one holding -1), followed by a pass from a searched start:
// the property record's nearest grid node moved by one projection step (E9,
// handle not 0) or the nearest sample of an 11 x 11 grid (E10). Within
// 1e-6 of the point, or converged within 2e-4 (4e-4 near a seam), the
// evaluation there is returned; otherwise the nearer of the last and the
// best point seen, with the normal made unit. On return u and v are the
// parameters of the returned evaluation (12 doubles: point, normal, dP/du,
// dP/dv).
void MDPTSF_KERNEL_E9(const double* point, const int32_t* blob, const MemWordIndex* handle, double* u, double* v,
                      double* result);
void MDPTSF_KERNEL_E10(const double* point, const int32_t* blob, double* u, double* v, double* result);
int MDPTSF_KERNEL_E10_SHIM(const double* point, const int32_t* blob, double* u, double* v, double* result);
// The seam side of the kernel for a direction (1 u, 2 v) closed in the
// blob: a parameter s near the seam (other the other parameter) becomes the
// seam value on the side towards which the point lies in the tangent plane
// there (1 for a start below 0.9 whose point lies beyond the seam at 0, 0
// for one above 0.9 whose point lies beyond the seam at 1); otherwise s is
// left alone. Every argument by reference.
void MDPTSF_SEAM_SIDE(const double* point, const int32_t* blob, const int* direction, const double* other, double* s);
// Projection with the property record from SgmGenSrfPrp (0: none).
void SgmPointProjectToSurface(const double* point, const int32_t* blob, MemWordIndex genSrf, double* u, double* v,
                              double* result);

// Box of the surface (min x, y, z, max x, y, z) from nu x nv samples of its
// clamped parameter square, widened per axis by max(5 % of the extent, the
// geometry tolerance); all zero when no sample evaluates. nu, nv >= 2.
void SgmBoxsrf2(const int32_t* blob, int nu, int nv, float* box);
void SGM_BOXSRF2(const int32_t* blob, const int* nu, const int* nv, float* box);

// Parameter pair against the domain: 0 inside, 1 on the boundary, -1
// outside. Trimmed surfaces through their trimming loops (a CAD face through
// the solid modeller; -1 when the modeller cannot classify it); others
// against the unit square with tolerance 0.0001.
void SgmClassifyUvOnSurface(const int32_t* blob, double u, double v, int* result);

// Trimmed surfaces (form 1002), whose outer loop runs counter-clockwise
// and whose holes run clockwise in the base surface's parameters. The
// parameter pair, clamped to [0, 1], is classified against the trimming
// loops: code -10 on the boundary (within 0.00005 times the larger side of
// the trim box), else 0 inside and -20 outside by the side of the nearest
// boundary point's tangent, a scan-line crossing count deciding at corners
// and near the tangent line; 1 when the blob holds no trimming data; a
// blob without loops leaves the code as it was.
void IN_OUT_ON_DBL(const int32_t* blob, const double* u, const double* v, int* code);
// Scan-line crossing test of (u, v), box fractions clamped to [0, 1],
// against the trimming data (loop count, parent position, trim box, loops)
// that starts at data: -10 within 0.00005 of the box's sides of the nearest
// boundary point or of a crossing on the scan line, 0 inside (an odd number
// of crossings before the point), -20 outside or undecided after two scans.
void TRIM_LOOP_CLASSIFY(const int32_t* data, const double* u, const double* v, int* code);
int IN_OUT_ON_DBL_SHIM(const int32_t* blob, double u, double v, int* code);
// Nearest point (uo, vo) of the trimming boundary to (u, v), with the local
// parameter on its segment and the 1-based loop and segment. A surface that
// is not trimmed answers with the nearest side of the unit square (loop 1,
// sides 1 u = 0, 2 v = 1, 3 u = 1, 4 v = 0, t the coordinate along the
// side); a trimmed surface without readable loops (CAD faces, composite
// trim surfaces) with loop and segment 0.
void CLOSEST_POINT_TO_BOUNDARY_DBL(const int32_t* blob, const double* u, const double* v, double* uo, double* vo,
                                   double* t, int* loop, int* segment);
int CLOSEST_POINT_TO_BOUNDARY_SHIM(const int32_t* blob, double u, double v, double* uo, double* vo, double* t,
                                   int* loop, int* segment);
// Single-precision classification: the pair is widened and classified by
// IN_OUT_ON_DBL.
void IN_OUT_ON(const int32_t* blob, const float* u, const float* v, int* code);
int IN_OUT_ON_SHIM(const int32_t* blob, float u, float v, int* code);

// Kernel entries whose tolerance follows the size of the point and of the
// surface: max(min(1e-7 |point| + 1e-7 sqrt(A) + 1e-4 g, 0.1 sqrt(A)),
// 1e-12), A the surface area and g the geometry tolerance; otherwise as E9
// and E10.
void MDPTSF_KERNEL_E3(const double* point, const int32_t* blob, const MemWordIndex* handle, double* u, double* v,
                      double* result);
void MDPTSF_KERNEL_E4(const double* point, const int32_t* blob, double* u, double* v, double* result);
// Area of a surface: word 26 when it is not negative; for a face of the
// solid modeller (form 1010) the modeller tools' area (SgmPsSurfaceAreaF)
// when they give one; else integrated over the unit parameter square (the
// blob is not written: its holder caches the area); -1 when the surface
// cannot be evaluated.
double SgmBlobSurfaceArea(const int32_t* blob);

// Nearest point of a surface to point (3 floats), every argument by
// reference. u and v (floats) are the start on entry (see the kernel) and
// the parameters found on return. The 12-value entries return the point,
// the normal and the first derivatives there; the _PT entries the point
// alone. MDPTSF entries keep the kernel's answer; MDPTSG entries move an
// answer outside the trimming loops of a trimmed surface (form 1002) to the
// nearest boundary point. Entries with X take a property record handle; Q
// entries use the size-dependent tolerance.
void SGM_NEAREST_POINT_ON_SURFACE(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSFX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                 float* result);
void SGM_MDPTSFQ(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSFQX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                  float* result);
void SGM_NEAREST_POINT_ON_SURFACE1(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSGX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                 float* result);
void SGM_MDPTSGQ(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSGQX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                  float* result);
void SGM_MDPTSF_PT(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSFX_PT(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                    float* result);
void SGM_MDPTSFQ_PT(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSFQX_PT(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                     float* result);
void SGM_MDPTSG_PT(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SGM_MDPTSGX_PT(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                    float* result);
void SGM_MDPTSGQ_PT(const float* point, const int32_t* blob, float* u, float* v, float* result);
