// Evaluation locations of the FEM entities of a load or boundary condition:
// a node's own position, or the locations of an element, element face or
// element edge. By-reference convention: every argument by address, arrays
// by their first element.
#pragma once

// Entity type of a node; 153, 154 and 1154 name element faces and edges,
// other types the element itself.
constexpr int LBC_ENTITY_NODE = 123;
// The mode that fills the two integer outputs.
constexpr int LBC_FEM_LOCS_WITH_NODES = 3;

// For n entities (types, ids and sub-entity ids, n each; the sub-entity id
// is the face or edge number), in one running sequence of locations:
// locationCounts[i], per location its coordinates (3 reals), a vector (3
// reals: the normal or direction when *normalsFlag is -1, else 0) and the 9
// mapping derivatives. In mode 3 also, per location, its node position in
// the element (0 when it is not a node of it) and its node id; a node
// entity gives itself with position 0. Other modes leave those two arrays
// unwritten. mode and *normalsFlag are those of LBC_EVAL_ELEM_LOCS.
// 0, or -1 after a reported failure (a missing node or element included).
int LBC_FEM_LOCS(const int* mode, const int* normalsFlag, const int* n, const int* types, const int* ids,
                 const int* subIds, int* locationCounts, float* coords, float* vectors, int* positions, int* nodeIds,
                 float* derivatives, const int* last);
