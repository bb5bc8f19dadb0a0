// Evaluation frames on geometry: for the elements of an application region
// on curves, surfaces, edges of surfaces or faces of solids, one frame and
// one value direction per evaluation location, and the frame routines of
// each kind of geometry. A frame is three unit vectors e1, e2, e3 written
// one after the other (nine reals). Every argument by address, arrays by
// their first element. Locations on a geometry are three reals: the
// parameter t on a curve, (u, v) on a surface.
#pragma once

#include <cstdint>

// Statuses of the frame routines.
constexpr int LBC_STS_CURVE_FRAMES = 30001428;
constexpr int LBC_STS_SURFACE_FRAMES = 30001429;
constexpr int LBC_STS_SOLID_FACE_FRAMES = 30001430;
// The curve has no usable orientation definition.
constexpr int LBC_STS_NO_ORIENTATION = 29002030;

// Per element, its frames (the 3 x 3 matrix whose columns are e1, e2, e3,
// row by row) and value directions (the sign times e2 on curves and edges,
// e3 on surfaces and faces), one per location: one location per element
// when the mode record's first word is 2 (the mean of the natural
// coordinates of its nodes), else one per node. Geometry kind: 2 curve,
// 3 surface, 149 edge of a surface, 146 face of a solid (the sub-geometry
// ids name the edge's curve or the face). In one-location mode an element
// on a surface closed in u or v (its record's closure words, or the
// closure found by LBC_TRIM_SURFACE_EVAL) takes the surface point nearest
// to its first reference point instead of the mean. Nodes (target 123)
// give nothing.
// 0, or -1 after a failure (the outputs of earlier elements stay).
int LBC_UNEVAL_GET_LOCS(const int* modeRecord, const int* targetType, const int* elementCount, const void* unread4,
                        const int* entityIds, const int* faceEdge, const int* givenNodeCounts, const int* givenNodes,
                        const int* refPointCounts, const float* refPoints, const int* geometryKind,
                        const int* geometryIds, const int* subGeometryIds, float* frames, float* directions);

// The closure of a surface record in u (*flag1) and v (*flag2), found by
// evaluating it at opposite edges: 1 closed, else 0. Always 0.
int LBC_TRIM_SURFACE_EVAL(const std::int32_t* record, int* flag1, int* flag2);

// Points and unit tangents (3 reals each) of the curve at the locations'
// parameters. 0 or LBC_STS_CURVE_FRAMES.
int LBC_CURVE_POINTS(const int* curveId, const int* count, const float* locations, float* points, float* tangents);
// Points and frames of the curve: e1 the tangent, e3 = e1 x v and e2 = e3 x
// e1 (unit) for the orientation vector v of the curve's property region
// (word 6, else 4101: a vector, a frame's x axis, the direction to a node
// or a vector field). Without either word a beam region under the default
// analysis code 20 takes e3 = (0, 0, -1), e2 = e1 x e3. A definition of
// another kind makes no frames: *count becomes 0, status 0.
// LBC_STS_NO_ORIENTATION without a usable definition, else 0 or
// LBC_STS_CURVE_FRAMES.
int LBC_CURVE_FRAMES(const int* curveId, int* count, const float* locations, float* points, float* frames);
// Points and, with derivative flag 1, frames of the surface: e1 along u, e3
// the normal, e2 = e3 x e1. 0 or LBC_STS_SURFACE_FRAMES.
int LBC_SURFACE_FRAMES(const int* surfaceId, const int* derivativeFlag, const int* count, const float* locations,
                       float* points, float* frames);
// Frames along an edge of a surface (the curve's parameters, at most 100):
// e1 the curve's tangent in the sense of its use in the face's loops.
// The uses of edges in loops are not available in this system, so this
// answers LBC_STS_SURFACE_FRAMES.
int LBC_SURFACE_EDGE_FRAMES(const int* surfaceId, const int* curveId, const int* count, const float* locations,
                            float* points, float* frames);
// Frames on a face of a solid: the face's surface frames, turned (e3
// negated, e2 = e3 x e1) where the face is used against its normal. 0 or
// LBC_STS_SOLID_FACE_FRAMES.
int LBC_SOLID_FACE_FRAMES(const int* solidId, const int* faceId, const int* count, const float* locations,
                          float* points, float* frames);
