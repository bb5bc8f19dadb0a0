// Reversing the parametrisation of stored curves and surfaces without
// moving them in space, with everything that refers to it: the vertex
// order and the edge senses of the surfaces that use a curve, the edge
// order of a surface, and the parameters at which nodes are attached. The
// mirror entry reverses an entity found by label after a mirror
// transformation.
#pragma once

#include <cstdint>

// Blob word 4 of a curve toggled (0 becomes 1, any other value 0).
int SgmCurveDirectionReversed(int direction);
// Surface orientation code exchanged 0-1, 2-6, 3-7, 4-5; other codes stay.
int SgmSurfaceOrientationReversed(int code);

// Reverses the stored curve whose current blob (read by the caller) is
// given; the blob leaves the call reversed. The status argument receives
// 0 or the failing status. Elements on the curve are not renumbered.
void SgmDbReverseCurve(int curveId, int32_t* blob, int reverseElements, int* acceptAll, int* refuseAll, int* status);
// Reverses the stored surface: orientation code and closure words 22 and
// 23, the edge list (an untrimmed surface's edges in the order 3, 2, 1, 0;
// each loop of a trimmed one backwards with its senses flipped), node
// parameters (u, v) to (v, u).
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
