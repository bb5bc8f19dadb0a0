// Positions on an element (face, edge, node position; 1-based, 0 for none)
// carried from the element's old node list to its new one, as equivalencing
// and node reordering change it.
#pragma once

#include <cstdint>

// Each output equals its input when the element, its topology or the entity
// in the new list cannot be found. Returns 0.
int DbEquivMapElemPositions(int32_t elemId, const int32_t* oldNodes, const int32_t* newNodes, int face, int edge,
                            int nodePosition, int* faceOut, int* edgeOut, int* nodePositionOut);
// The same mapping under the name the region consistency code and the
// results copy call it by.
int DbMapElemPositions(int32_t elementId, const int32_t* oldNodes, const int32_t* newNodes, int faceNo, int edgeNo,
                       int nodePos, int* newFaceNo, int* newEdgeNo, int* newNodePos);
