// Reversing the parametrisation of stored curves and surfaces without
// moving them in space, with everything that refers to it: the vertex
// order and the edge senses of the surfaces that use a curve, the edge
// order of a surface, and the parameters at which nodes are attached. The
// mirror entry reverses an entity found by label after a mirror
// transformation.
#pragma once

#include <cstdint>

constexpr int SGM_STS_USER_CANCEL = 4;
constexpr int SGM_ASK_REVERSE_WITH_LOADS = 38000302;
constexpr int SGM_ASK_REVERSE_ELEMENTS = 38000303;
constexpr int SGM_MSG_ELEMENTS_REVERSED = 38000304;
constexpr int SGM_STS_NODES_OVER_COUNT = 13000047;
constexpr int SGM_STS_NO_ATTACHED_NODES = 13000048;

// Called with the curve id before a curve is reversed; a non-zero result
// ends the reversal with it. Unset: 0.
using SgmReverseEntryFn = int (*)(int curveId);
// Called with the elements that lie on reversed geometry when the caller
// agreed to reverse them (flag 0); it sets *status.
using SgmReverseElementsFn = void (*)(int count, const int* elementIds, const int* shapes, int flag, int* status);
void SgmSetReverseHooks(SgmReverseEntryFn entry, SgmReverseElementsFn elements);
int SgmDbReverseEntryHook(int curveId);
void SgmDbReverseElementsHook(int count, const int* elementIds, const int* shapes, int flag, int* status);

// The nodes attached to a curve (one parameter each), a surface (two) or a
// solid (three): count in the room, out the number found; parameters packed
// node by node. flag the node-moved bit of the entity's mesh flags.
// 13000047 when more nodes than the room, 13000048 when none.
int SgmDbGetCurveNodeParams(int curveId, int* count, int* nodeIds, float* params, int* flag);
int SgmDbGetSurfaceNodeParams(int surfaceId, int* count, int* nodeIds, float* params, int* flag);
int SgmDbGetSolidNodeParams(int solidId, int* count, int* nodeIds, float* params, int* flag);
// Replaces every attachment of the entity by the given nodes (those that
// still exist) at the given parameters; the first failure.
int SgmDbSetCurveNodeParams(int curveId, int count, const int* nodeIds, const float* params);
int SgmDbSetSurfaceNodeParams(int surfaceId, int count, const int* nodeIds, const float* params);
int SgmDbSetSolidNodeParams(int solidId, int count, const int* nodeIds, const float* params);

// The curve's mesh seed follows a reversed curve: a ratio seed (type 2)
// becomes its inverse (0 stays), a table of n + 1 positions (type 4) runs
// backwards as 1 - p; types 1 and 3 stay; 13000219 for another type. A
// curve with mesh count 0 gives 0 without looking.
int SgmDbReverseCurveMeshSeed(int curveId);

// Lists the elements on the entity (kind 2-4) with their shapes, at most
// count, and unless a batch answer stands or ask is 0 asks (38000303)
// whether to reverse them: 3 accept for all, 1 this one, 4 cancel (status
// 4), 5 refuse for all, others refuse. reverseElements receives the choice.
int SgmDbAskReverseElements(int kind, int id, int ask, int count, int* reverseElements, int* acceptAll, int* refuseAll,
                            int* elementIds, int* shapes);
// Whether geometry that carries loads or boundary conditions is reversed:
// 0 go on, 2 leave this entity, 4 cancelled, other values failures.
int SgmDbAskReverseWithLoads(int kind, int id, int* acceptAll, int* refuseAll);

// Blob word 4 of a curve toggled (0 becomes 1, any other value 0).
int SgmCurveDirectionReversed(int direction);
// Surface orientation code exchanged 0-1, 2-6, 3-7, 4-5; other codes stay.
int SgmSurfaceOrientationReversed(int code);

// Reverses the stored curve whose current blob (read by the caller) is
// given; the blob leaves the call reversed, with its vertex order, mesh
// seed, the edge senses of its surfaces and its node parameters (u to
// 1 - u). With reverseElements the elements on a meshed curve go to the
// element hook after the user agreed. The status argument receives 0 or
// the failing status; a refused loads question leaves the curve, status 0.
void SgmDbReverseCurve(int curveId, int32_t* blob, int reverseElements, int* acceptAll, int* refuseAll, int* status);
// Reverses the stored surface: orientation code and closure words 22 and
// 23, the edge list (an untrimmed surface's edges in the order 3, 2, 1, 0;
// each loop of a trimmed one backwards with its senses flipped), the face
// orientation codes in the solids that use it, node parameters (u, v) to
// (v, u), and its elements as for a curve (message 38000304 names them).
void SgmDbReverseSurface(int surfaceId, int32_t* blob, int reverseElements, int* acceptAll, int* refuseAll,
                         int* status);
// Solid parametrisation code exchanged 0-24, 1-25; other codes stay.
int SgmSolidParamCodeReversed(int code);
// Orientation code of a face that lands at place (0-5) of a reversed
// solid; -1 for a place above 5.
int SgmSolidFaceOrientationReversed(int code, int place);
// Reverses a solid with a parametric definition, (u, v, w) to (v, u,
// 1 - w): code, words 24 and 25, faces 0-2, 1-3 and 4-5 exchanged with
// their orientation codes mapped, node parameters. Other solids stay; 0.
void SgmDbReverseSolid(int solidId, int32_t* blob, int* acceptAll, int* refuseAll, int* status);
// After a mirror: a curve (2), surface (3) or solid (4) found by label is
// reversed as above; a plane (174) or vector (175) has its normal or
// direction negated and is written again under its label. 1000052 for any
// other type.
int SgmDbMirrorReverse(int type, int* label);
