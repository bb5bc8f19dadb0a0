// Evaluation locations of the elements of a load or boundary condition: the
// points of each element, face or edge in model coordinates, with the
// normals and the mapping derivatives there. By-reference convention: every
// argument by address, arrays by their first element; 0, or -1 after a
// reported failure.
#pragma once

// Most given nodes taken per element.
constexpr int LBC_EVAL_MAX_GIVEN = 8;
// Normals flag asking for the vectors and mapping derivatives.
constexpr int LBC_EVAL_WITH_NORMALS = -1;

// For each of the n elements (topology ids and element ids, n each), the
// evaluation locations of the element (sub-entity code 0), of one of its
// faces (17) or of one of its edges (18, 1018), the face or edge numbers
// given per element. givenCounts[e] nodes of element e (its corner nodes,
// at most 8 read) follow one another in givenSecond and givenPositions (the
// 1-based positions of the nodes in their element). mode 2 asks for one
// location at the centre; other modes for the nodes of the face, edge or
// element, less the nodes whose id is 0.
// Writes locationCounts[e] and, per location in one running sequence: its
// coordinates (3), a vector (3; with *normalsFlag == -1 the normal or
// direction, a face normal pointing away from the element's centre, else
// 0), its node id and node position (0 when the location is not a node),
// and the 9 mapping derivatives (with *normalsFlag == -1, else 0) stored
// by component: x along u, v and w, then y, then z.
int LBC_EVAL_ELEM_LOCS(const int* mode, const int* n, const int* topologyIds, const int* elemIds, const int* subCode,
                       const int* faceEdge, const int* givenCounts, const int* givenSecond, const int* givenPositions,
                       const int* normalsFlag, int* locationCounts, float* coords, float* vectors, int* nodeIds,
                       int* positions, float* derivatives, const int* unused);
