// Boundary curves of surfaces and the planarity flag. Edge k of a surface,
// with corners 0 (u, v) = (0, 0), 1 (0, 1), 2 (1, 1), 3 (1, 0): edge 0 is
// u = 0 (corner 0 to 1), 1 is v = 1 (1 to 2), 2 is u = 1 (3 to 2), 3 is
// v = 0 (0 to 3); as (fixed parameter, value): (1, 0), (2, 1), (1, 1),
// (2, 0), parameter 1 being u and 2 v.
#pragma once

#include <cstdint>

constexpr int SGM_STS_NOT_PATCH = 1000052;

// Words of the iso-parametric curve on a surface of `surfaceWords` words.
constexpr int SgmForm110Words(int surfaceWords) { return surfaceWords + 26; }
// The iso-parametric curve-on-surface (form 110, kind 1) at a constant u
// (kind 1) or v (kind 2): a 22-word curve header with the surface's company
// code, the data 1, the offset (plus one) of an embedded copy of the
// surface, the kind and the value, then the surface copy at an even word.
void SGM_CREATE_FORM110_BLOB(const int* kind, const float* value, const int32_t* surface, const int* company,
                             const int* unused, int32_t* scratch, int32_t* out);
// The blob of edge 0-3 of a surface: sign 1 the form-110 curve, any other
// sign the cubic (form 111) edge of a bicubic Bezier patch (form 1009).
// An edge outside 0-3 builds nothing. Returns 0.
int SgmDbBuildSurfaceEdgeCurve(int edge, float tolerance, int sign, const int32_t* surface, int32_t* out);
// The cubic (33-word form 111) iso-curve of a form-1009 patch at the fixed
// parameter (1 u, anything else v) and value, in the patch's oriented and
// trimmed parameters, over the other parameter's trim range: 0, 38000003
// for a missing blob, 1000052 for another form, -1 for an orientation code
// above 7.
int SgmDbBuildPatchEdgeCurve(float tolerance, int fixed, float value, const int32_t* surface, int unused, int32_t* out);
// Planarity flag (1 planar, 0 not) of a surface within the tolerance: the
// control net of forms 1001 and 1009 where it gives a plane, else a
// Gauss grid of samples against the tangent plane at (0.5, 0.5). 0, or
// 38000451 when a sample cannot be evaluated.
int SgmCalcSurfacePlanar(const int32_t* surface, float tolerance, int* flag);
// Replaces the embedded surface copy of a stored form-110 edge curve by a
// reference to the stored surface that carries the copy's orientation,
// ranges, flags and placement, and records the curve as lying on the
// surface. 0, 38000003 for a blob that is not a form-110 curve carrying a
// surface, or the status of the database step that failed.
int SgmDbBindEdgeCurveToSurface(int curveId, const int32_t* edge, int surfaceId);
// The reverse for a stored edge curve bound to the surface: its reference
// is replaced by a copy of the surface's current geometry seen through the
// reference's header, so the curve keeps its place when the surface
// changes. 38002000 when the curve is not such an edge.
int SgmDbUnbindEdgeCurveFromSurface(int curveId, int surfaceId);
