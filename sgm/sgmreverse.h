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
// Entity type 2 curve or 3 surface found by label: reversed as above.
// 1000052 for any other type.
int SgmDbMirrorReverse(int type, int* label);
