// The orientation check of the six faces of a parametric solid: each face
// entry of the solid must carry the orientation code (0-7) that maps its
// stored surface onto the corresponding side of the solid's parameter cube.
// The sides, their edges and corners are rebuilt from the solid's own
// geometry and matched with the solid's vertex points and edge curves.
#pragma once

#include <cstdint>

#include "sgm/sgmmodify.h"

// The code a face entry should carry: the side surface (side blob) and the
// stored face (surface id) compared by their shared vertices (no collapsed
// edge, side surface open), their normals (no collapsed edge, both closed),
// their edge curves and normals (one collapsed edge) or their first
// derivatives at matching corners (two collapsed edges, or a closed side on
// an open face). sideEdges: four entries (curve id, 1, sense) of the side;
// sideCorners: its four corner vertex ids. Three or more collapsed edges,
// or nothing in common, give code 0. Status 0, 38000451 when a surface
// cannot be evaluated or the derivatives match no rotation, or the face's
// lookup status.
int SgmDbDetermineFaceOrient(int degenerateEdges, float tolerance, const int32_t* side, const int sideEdges[12],
                             int faceId, const int sideCorners[4], int* orientation);
